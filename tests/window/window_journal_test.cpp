// A run in the window, recorded, replays headless with the same dumps: the window host adds drawing and
// sound, never anything the game sees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/host.h"
#include "app/window_host.h"
#include "support/temp_dir.h"

namespace {

// Keeps only the lines that open with a brace, so other messages of the two hosts don't enter the
// comparison. Each line gets its newline back, which makes a missing one at the end harmless.
std::string DumpLines(const std::string& out) {
    std::istringstream in(out);
    std::string line, dumps;
    while (std::getline(in, line))
        if (!line.empty() && line[0] == '{')
            dumps += line + "\n";
    return dumps;
}

TEST(WindowJournal, ARecordedWindowRunReplaysHeadlessWithTheSameDumps) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    support::TempDir dir("wm_window_journal_");
    const std::string script = dir.File("walk.txt");
    // The stream is a temporary, closed at the end of this statement, so the script is on disk
    // before the run reads it.
    std::ofstream(script) << "call EndInstructions\ncall ToggleHUDPanel\nwait 1\nstick 0 1\nwait 2\n"
                             "dump state\nkey Space down\nframes 2\nkey Space up\nstick 0.5 1\nwait 1\n"
                             "stick 0 0\ndump state\ndump events\n";
    app::PlayOptions play;
    play.savePath = dir.File("window.db");
    play.seed = 5;
    play.scriptPath = script;
    play.frames = 300;
    play.paced = false;
    play.ignoreDevices = true;
    play.sound = false;
    play.recordPath = dir.File("run.journal");
    std::ostringstream windowOut, windowErr;
    int code = app::PlayCommand(play, windowOut, windowErr);
    // Only exit code 3 skips the test; other nonzero codes fail it below.
    if (code == 3)
        GTEST_SKIP() << "no X server for the window tests: " << windowErr.str();
    ASSERT_EQ(code, 0) << windowErr.str();
    // Two empty strings would compare equal at the end, so the window run must have dumped
    // something.
    ASSERT_NE(DumpLines(windowOut.str()), "");

    // No script or seed is set here: the replay gets only the journal and a save path.
    app::RunOptions run;
    run.savePath = dir.File("headless.db"); // a new save, as the window's was before its run
    run.replayPath = play.recordPath;
    std::ostringstream headlessOut, headlessErr;
    ASSERT_EQ(app::RunCommand(run, headlessOut, headlessErr), 0) << headlessErr.str();
    EXPECT_EQ(headlessErr.str(), "") << "the save was the recorded one";
    EXPECT_EQ(DumpLines(headlessOut.str()), DumpLines(windowOut.str()));
}

} // namespace
