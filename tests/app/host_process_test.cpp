// The `wildmane` binary as a player meets it: bad command lines, saves that cannot be written, and a disk
// that fills up before the save is finished.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/key_value_store.h"
#include "support/host_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class HostProcessTest : public ::testing::Test {
protected:
    HostProcessTest() {
        fs::create_directories(dataHome());
        fs::create_directories(dir_.path() / "home");
        fs::create_directories(dir_.path() / "folder");
    }
    fs::path dataHome() const { return dir_.path() / "data"; }
    std::string Save() const { return dir_.File("save.db"); }
    std::string Folder() const { return dir_.File("folder"); }

    // The default save would land in the test's own folders, never the machine's.
    support::HostResult Run(std::vector<std::string> args, std::optional<rlim_t> fileSizeLimit = {}) {
        support::HostProcess p;
        p.args = std::move(args);
        p.env = {{"XDG_DATA_HOME", dataHome().string()}, {"HOME", dir_.File("home")}};
        p.fileSizeLimit = fileSizeLimit;
        return support::RunHostProcess(p);
    }

    support::TempDir dir_{"wm_host_process_"};
};

TEST_F(HostProcessTest, BadCommandLinesAreRefusedBeforeAnythingIsPlayedOrWritten) {
    const struct {
        std::vector<std::string> args;
        const char* fragment;
    } cases[] = {
        {{"fly"}, "unknown command 'fly'"},
        {{"run", "--save", "", "--seconds", "0"}, "--save needs the path of a save file"},
        {{"run", "--save", Folder(), "--seconds", "0"}, "is a folder"},
        {{"play", "--save", Folder(), "--frames", "1"}, "is a folder"},
        {{"run", "--save", Save(), "--seconds", "nan"}, "--seconds must be a number from 0 to 10000000"},
        {{"run", "--save", Save(), "--seconds", "inf"}, "--seconds must be a number"},
        {{"run", "--save", Save(), "--seconds", "1e8"}, "--seconds must be a number"},
        {{"run", "--save", Save(), "--seconds", "-1"}, "--seconds must be a number"},
        {{"run", "--save", Save(), "--seconds", "3s"}, "got '3s'"},
        {{"run", "--save", Save(), "--seed", "18446744073709551616"},
         "--seed must be a whole number from 0 to 18446744073709551615, got '18446744073709551616'"},
        {{"run", "--save", Save(), "--seed", "-1"}, "--seed must be a whole number"},
        {{"run", "--save", Save(), "--seed", "1.5"}, "--seed must be a whole number"},
        {{"run", "--save", Save(), "--script", Folder()}, "it is a folder"},
        {{"run", "--save", Save(), "--script", ""}, "--script needs the path of a scenario file"},
        {{"run", "--save", Save(), "--script", dir_.File("missing.txt")}, "cannot read scenario file"},
        {{"run", "--save", Save(), "--seconds"}, "--seconds"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += "'" + a + "' ";
        SCOPED_TRACE(line);
        support::HostResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "nothing was played";
        EXPECT_FALSE(fs::exists(Save()));
        EXPECT_TRUE(fs::is_empty(dataHome())) << "the default save was touched";
    }
}

TEST_F(HostProcessTest, TheWidestValuesAllowedStillPlay) {
    support::HostResult r =
        Run({"run", "--save", Save(), "--seed", "18446744073709551615", "--seconds", "0.1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Played 6 frames"), std::string::npos) << r.out;
}

// The log of a save is written from its start, while finishing the save writes the file's own pages: with a
// file-size limit just below the pages the game changes, play goes well and only the last write fails, as
// when the disk fills up during play.
TEST_F(HostProcessTest, ASaveThatCannotBeFinishedIsReportedWithItsPathAndNothingIsLost) {
    uintmax_t limit = 0;
    {
        auto store = platform::OpenSqliteStore(Save());
        store->SetString("Pad", std::string(100000, 'x'));
        store->Checkpoint();
        limit = fs::file_size(Save());
        // Keys that sort with the game's own, so that the pages holding them are the file's last ones.
        for (char c = 'a'; c <= 'z'; ++c)
            store->SetString(std::string("0") + c, std::string(700, 'y'));
    }
    ASSERT_GT(fs::file_size(Save()), limit + 4096);

    support::HostResult r = Run({"run", "--save", Save(), "--seconds", "0"}, static_cast<rlim_t>(limit));
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("could not be finished"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(Save()), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Played"), std::string::npos) << "the failure came after play";

    auto store = platform::OpenSqliteStore(Save(), platform::StoreAccess::Inspect);
    EXPECT_FALSE(store->GetString("00AnimalName").empty()) << "what the game saved in play is kept";
    EXPECT_EQ(store->GetString("0q"), std::string(700, 'y'));
}

TEST_F(HostProcessTest, ASaveThatCannotBeWrittenIsReportedBeforePlayBegins) {
    // The open connection keeps the log and its index, so the game can read the save but not add to it.
    // (Reading the file's bytes here would drop this connection's locks, so its content is compared.)
    auto keeper = platform::OpenSqliteStore(Save());
    keeper->SetString("00AnimalName", "Comet");
    const auto before = keeper->All();
    support::HostResult r = Run({"run", "--save", Save(), "--seconds", "1"}, 4096);
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(Save()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cannot be written"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "nothing was played";
    EXPECT_TRUE(keeper->All() == before);
    keeper.reset();
    EXPECT_TRUE(platform::OpenSqliteStore(Save(), platform::StoreAccess::Inspect)->All() == before);
}

} // namespace
