/*
 * Takes scenario text through its two stages: ParseScenario turns it into commands, and
 * HeadlessHost::RunScenario plays those against a store and writes one JSON line per dump to a
 * stream, which the tests read back. A failure in either stage arrives as a ScenarioError carrying
 * the script line, while RunCommand reports through an exit code and its error stream. Where a
 * host is built, its store is declared first, so it is destroyed after the host that works on it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/host.h"
#include "app/scenario.h"
#include "app/store_command.h"
#include "core/sim_manager.h"
#include "platform/hud/hud.h"
#include "platform/hud/widget.h"
#include "platform/store/key_value_store.h"
#include "player/player_controller.h"
#include "support/temp_dir.h"

namespace {

TEST(ScenarioParser, MalformedLinesStopWithTheirLineNumber) {
    struct Case {
        const char* text;
        int line;
        const char* fragment;
    };
    const Case cases[] = {
        {"wait 1\nfly 3\n", 2, "unknown command 'fly'"},
        {"# comment\n\nwait\n", 3, "usage: wait SECONDS"},
        {"wait abc\n", 1, "expects a number"},
        {"wait -1\n", 1, "non-negative"},
        {"frames 2.5\n", 1, "whole"},
        {"stick 2 0\n", 1, "[-1, 1]"},
        {"key Q down\n", 1, "unknown key"},
        {"key W sideways\n", 1, "'down' or 'up'"},
        {"press Bad-Name\n", 1, "not an entry point"},
        {"dump everything\n", 1, "store, hud, state or events"},
        {"drag 1 2 3 4\n", 1, "usage: drag"},
        {"teleport 1 2 nan\n", 1, "expects a number"},
        // Numbers a cast or a frame loop would choke on are refused where they are written.
        {"wait 1e30\n", 1, "wait's seconds must lie in [0, 10000000], got '1e30'"},
        {"wait 1e9\n", 1, "wait's seconds"},
        {"frames 1e30\n", 1, "frames' count must lie in [0, 600000000]"},
        {"frames 9.3e18\n", 1, "frames' count"},
        {"drag 640 300 1e30 300 0.2\n", 1, "drag's pixels must lie in [-100000, 100000], got '1e30'"},
        {"drag 640 300 1e39 300 0.2\n", 1, "drag's pixels"},
        {"drag 1 2 3 4 1e30\n", 1, "drag's seconds"},
        {"tap -1e6 0\n", 1, "tap's pixels"},
        {"teleport 1e300 -1e300 1e300\n", 1, "teleport's coordinates must lie in [-100000, 100000]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            app::ParseScenario(c.text);
            // Reached only when the parser accepts the text. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const app::ScenarioError& e) {
            EXPECT_EQ(e.line(), c.line);
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(c.line) + ":", 0), 0u);
        }
    }
}

TEST(ScenarioParser, MessagesQuoteOnlyAShortPrefixOfAHugeToken) {
    const std::string huge(10 * 1024 * 1024, '7');
    std::string accented;
    for (int i = 0; i < 100000; ++i)
        accented += "\xc3\xa4"; // two bytes a letter: the cut must not split one
    // The oversized token stands in turn as the verb, a number, an entry name, a key and a
    // coordinate. The trailing x makes the second one malformed instead of merely too large.
    const std::string cases[] = {"fly" + huge, "wait " + huge + "x", "press " + accented,
                                 "key " + huge + " down", "teleport 1 2 " + huge};
    for (const std::string& text : cases) {
        // Twelve bytes also end on a whole letter in the accented case: six for "press " and three
        // letters of two bytes.
        SCOPED_TRACE(text.substr(0, 12));
        try {
            app::ParseScenario(text);
            ADD_FAILURE() << "no error";
        } catch (const app::ScenarioError& e) {
            const std::string what = e.what();
            EXPECT_LT(what.size(), 200u) << what.substr(0, 200);
            EXPECT_NE(what.find("..."), std::string::npos) << what;
            // dump() throws on invalid UTF-8 by default, so it serves as the check that no letter
            // was cut in half.
            EXPECT_NO_THROW(nlohmann::json(what).dump()) << "the message stays valid UTF-8";
        }
    }
    platform::MemoryStore store;
    app::HeadlessHost host(store, 1);
    std::ostringstream out;
    try {
        // Parsing happens inside the try as well, so a ScenarioError from either stage is held to
        // the same length.
        host.RunScenario(app::ParseScenario("call " + std::string(1 << 20, 'A') + "\n"), out);
        ADD_FAILURE() << "no error";
    } catch (const app::ScenarioError& e) {
        EXPECT_LT(std::string(e.what()).size(), 200u);
    }
}

TEST(ScenarioParser, TheLargestNumbersAllowedStillParse) {
    // The limits are inclusive at both ends. At 60 frames a second, 10000000 seconds come to
    // exactly 600000000 frames, so the two largest durations agree.
    auto cmds = app::ParseScenario("wait 10000000\nframes 600000000\ndrag -100000 0 100000 720 10000000\n"
                                   "teleport -100000 0 100000\n");
    ASSERT_EQ(cmds.size(), 4u);
    EXPECT_EQ(cmds[1].args[0], 600000000.0);
}

TEST(ScenarioParser, AcceptsEveryVerb) {
    auto cmds = app::ParseScenario("wait 0.5 # trailing comment\nframes 3\npress Attack\nhold StartEating\n"
                                   "release StartEating\ncall ForceGainXP\nstick -1 0.5\nkey Back down\n"
                                   "tap 640 360\ndrag 1 2 3 4 0.5\nteleport 1 2 3\ndump store\n");
    ASSERT_EQ(cmds.size(), 12u);
    EXPECT_EQ(cmds[0].verb, app::ScenarioCommand::Verb::Wait);
    EXPECT_DOUBLE_EQ(cmds[0].args[0], 0.5);
    EXPECT_EQ(cmds[7].word, "Back");
    EXPECT_TRUE(cmds[7].down);
    EXPECT_EQ(cmds[11].line, 12);
}

// Each call starts from an empty in-memory store, so nothing carries over between runs and only
// the script and seed can tell them apart. The summary goes to the same stream and is therefore
// compared too.
std::string RunHost(const std::string& script, uint64_t seed) {
    platform::MemoryStore store;
    app::HeadlessHost host(store, seed);
    std::ostringstream out;
    host.RunScenario(app::ParseScenario(script), out);
    host.PrintSummary(out);
    return out.str();
}

TEST(HeadlessHost, SameSeedAndScriptGiveIdenticalOutput) {
    const std::string script = "wait 3\ndump state\nteleport 5 0 5\nwait 20\ndump state\ndump store\n";
    std::string a = RunHost(script, 7);
    std::string b = RunHost(script, 7);
    EXPECT_EQ(a, b);
    // Two empty outputs would also be equal, so these make sure the dumps were really printed.
    EXPECT_NE(a.find("{\"state\":"), std::string::npos);
    EXPECT_NE(a.find("{\"store\":"), std::string::npos);
}

TEST(HeadlessHost, RuntimeFailuresNameTheLine) {
    platform::MemoryStore store;
    app::HeadlessHost host(store, 1);
    std::ostringstream out;
    try {
        host.RunScenario(app::ParseScenario("wait 0.1\ncall NoSuchEntry\n"), out);
        ADD_FAILURE() << "no error";
    } catch (const app::ScenarioError& e) {
        EXPECT_EQ(e.line(), 2);
    }
}

TEST(HeadlessHost, DumpStoreKeepsTypes) {
    platform::MemoryStore store;
    // Keys the game itself never writes, so start-up cannot change them.
    store.SetInt("TestInt", 3);
    store.SetFloat("TestFloat", 0.1f);
    store.SetString("TestString", "Comet");
    app::HeadlessHost host(store, 1);
    std::ostringstream out;
    host.RunScenario(app::ParseScenario("dump store\n"), out);
    // parse() rejects trailing text, so the single dump has to be all that the script prints.
    nlohmann::json j = nlohmann::json::parse(out.str());
    EXPECT_TRUE(j["store"]["TestInt"].is_number_integer());
    EXPECT_TRUE(j["store"]["TestFloat"].is_number_float());
    // Widened to a double, 0.1f would print as 0.10000000149011612.
    EXPECT_EQ(j["store"]["TestFloat"].dump(), "0.1");
    EXPECT_EQ(j["store"]["TestString"], "Comet");
}

// Every dump prints a float as the shortest decimal that reads back as it: the horse's own fields, the hub's
// and the HUD's alike.
TEST(HeadlessHost, DumpsPrintFloatsAsTheirShortestDecimal) {
    platform::MemoryStore store;
    app::HeadlessHost host(store, 1);
    host.RunFrames(2);
    SimManager& sm = *SimManager::instance;
    sm.curPlayer->critChanceModifier = 0.1f;
    sm.curPlayer->eatCompletionAmount = 0.3f;
    sm.healthAmount = 0.7f;
    platform::Hud::Of(host.scene()).Find<platform::Slider>("hungerSlider")->SetValue(0.1f);
    std::ostringstream out;
    // The script holds dumps and no waits, so it asks for no frames in which the game could change
    // the values just set.
    host.RunScenario(app::ParseScenario("dump state\ndump hud\n"), out);
    const std::string text = out.str();
    // The comma after each number pins its end: 0.10000000149011612 also begins with 0.1 but would
    // not match.
    for (const char* field : {"\"critChanceModifier\":0.1,", "\"eatCompletionAmount\":0.3,",
                              "\"healthAmount\":0.7,", "\"hungerSlider\":{\"value\":0.1,"})
        EXPECT_NE(text.find(field), std::string::npos) << field;
    EXPECT_EQ(text.find("0000000"), std::string::npos) << "no float printed through its double";
}

// Saved text is not always UTF-8 (a tampered save, a name from an old keyboard): every dump prints it with
// U+FFFD for each bad byte, as the store tool does, instead of failing the run.
TEST(HeadlessHost, DumpsReplaceBytesThatAreNotUtf8) {
    support::TempDir temp{"wm_dump_utf8_"};
    const std::string path = temp.File("save.db");
    // 0xff can occur nowhere in UTF-8. The replacement takes three bytes, so the eight bytes here
    // are shown as ten. A hex escape runs on through any hex digits, so the letter after it must
    // not be one.
    const std::string bad = "Bra\xffmble";
    const std::string shown = "Bra\xef\xbf\xbdmble";
    {
        // The inner scope closes this store before the file is opened again, so the host reads the
        // bytes back from disk.
        auto store = platform::OpenSqliteStore(path);
        // A slot already played, so start-up keeps the founder's name.
        store->SetInt("0CustomizedWolf", 1);
        store->SetInt("0SeenInstructions", 1);
        store->SetString("0SavedGameName", bad);
        store->SetString("00AnimalName", bad);
        store->SetString("Bad\xfeKey", "x");
    }
    auto store = platform::OpenSqliteStore(path);
    app::HeadlessHost host(*store, 1);
    std::ostringstream out;
    ASSERT_NO_THROW(
        host.RunScenario(app::ParseScenario("wait 0.5\ndump store\ndump state\ndump hud\n"), out));
    std::vector<nlohmann::json> dumps;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        dumps.push_back(nlohmann::json::parse(line)); // strict: throws on bad UTF-8
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_EQ(dumps[0]["store"]["00AnimalName"], shown);
    EXPECT_TRUE(dumps[0]["store"].contains("Bad\xef\xbf\xbdKey"));
    EXPECT_EQ(dumps[1]["state"]["animalNames"][0], shown);
    EXPECT_EQ(dumps[2]["hud"]["customize_WolfNameLabel"]["text"], shown);
    EXPECT_EQ(store->GetString("00AnimalName"), bad) << "the save itself keeps its bytes";
    std::ostringstream toolOut, toolErr;
    // The tool prints the keys at the top level, without the "store" member that wraps them in a
    // scenario dump.
    ASSERT_EQ(app::RunStoreCommand({"dump", path}, toolOut, toolErr), 0) << toolErr.str();
    EXPECT_EQ(nlohmann::json::parse(toolOut.str())["00AnimalName"], shown) << "the store tool agrees";
}

TEST(RunCommand, ReportsBadFilesClearly) {
    namespace fs = std::filesystem;
    support::TempDir temp{"wm_run_test_"};
    const fs::path& dir = temp.path();
    std::ostringstream out, err;
    app::RunOptions opts;
    opts.savePath = (dir / "save.db").string();
    opts.scriptPath = (dir / "missing.txt").string();
    EXPECT_EQ(app::RunCommand(opts, out, err), 2);
    EXPECT_NE(err.str().find("cannot read scenario file"), std::string::npos);

    {
        // The scope closes the stream, which flushes the text to disk before RunCommand opens the
        // file.
        std::ofstream garbage(dir / "bad.db", std::ios::binary);
        garbage << "this is not a save file at all, just some text that goes on for a while....";
    }
    // With the missing script still set, the run could stop there again and never show how a bad
    // save is reported. The exit codes differ: 2 for the unreadable script, 1 for the save.
    opts.scriptPath.clear();
    opts.savePath = (dir / "bad.db").string();
    opts.seconds = 1;
    // Drops the first run's message, so the search below sees only what the second run wrote.
    err.str("");
    EXPECT_EQ(app::RunCommand(opts, out, err), 1);
    EXPECT_NE(err.str().find("bad.db"), std::string::npos);
}

} // namespace
