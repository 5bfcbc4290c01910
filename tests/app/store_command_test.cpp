/*
 * Runs the store command in process and checks its exit code, output and error text against real
 * SQLite files in a temporary directory. Tests pass argument vectors to RunStore, and the fixture
 * gives them a path where no file exists until something writes one. Commands share nothing but
 * that file, so a get sees just what earlier commands left on disk. Success is 0; an absent key, a
 * missing file or a file that is no database gives 1; bad usage or a rejected value gives 2.
 */
#include "app/store_command.h"
#include "platform/store/key_value_store.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using support::ReadBytes;

class TempDir : public support::TempDir {
public:
    TempDir() : support::TempDir("wm_store_cmd_") {}
};

struct Result {
    int code;
    std::string out;
    std::string err;
};

// The streams are new for each call, so out and err hold the text of this one command.
Result RunStore(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int code = app::RunStoreCommand(args, out, err);
    return {code, out.str(), err.str()};
}

class StoreCommandTest : public ::testing::Test {
protected:
    // The space in the name makes these tests cover paths that contain one.
    std::string Path() const { return dir_.File("slot 1.db"); }
    TempDir dir_;
};

TEST_F(StoreCommandTest, DumpPrintsOneTypedJsonObject) {
    // 0.1 and 1/3 have no exact binary form, denorm_min and max are the ends of the range, and
    // 16777216 is a whole number that must still be dumped as a float.
    const std::vector<float> floats = {
        0.1f,  1.0f / 3.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(),
        -2.5f, 16777216.0f};
    {
        // The block lets go of the store before the command opens the same file.
        auto store = platform::OpenSqliteStore(Path());
        // Written as a subtraction because 2147483648 does not fit an int, so the lowest int has
        // no plain literal.
        store->SetInt("coins", -2147483647 - 1);
        store->SetInt("level", 12);
        for (size_t i = 0; i < floats.size(); ++i) {
            store->SetFloat("f" + std::to_string(i), floats[i]);
        }
        store->SetString("name", "Comet \"the swift\"\n\xe2\x9c\x93");
        store->SetString("digits", "12");
    }
    Result r = RunStore({"dump", Path()});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');

    nlohmann::json dump = nlohmann::json::parse(r.out);
    ASSERT_TRUE(dump.is_object());
    // Four named keys and six floats make 10. The count comes before the lookups because
    // operator[] on a mutable json object inserts a null for a key it lacks.
    EXPECT_EQ(dump.size(), 4 + floats.size());
    EXPECT_TRUE(dump["coins"].is_number_integer());
    EXPECT_EQ(dump["coins"].get<int64_t>(), -2147483648LL);
    EXPECT_EQ(dump["level"].get<int64_t>(), 12);
    EXPECT_EQ(dump["name"], "Comet \"the swift\"\n\xe2\x9c\x93");
    EXPECT_TRUE(dump["digits"].is_string()) << "a string of digits stays a string";
    for (size_t i = 0; i < floats.size(); ++i) {
        const auto& value = dump["f" + std::to_string(i)];
        ASSERT_TRUE(value.is_number_float()) << i << ": " << value;
        // The text is read as a double and narrowed to float; comparing bits demands the exact
        // stored value, with no tolerance for lost digits.
        EXPECT_EQ(std::bit_cast<uint32_t>(static_cast<float>(value.get<double>())),
                  std::bit_cast<uint32_t>(floats[i]))
            << value;
    }
    // Floats print as the short decimal a player typed, not the widened double's digits.
    EXPECT_EQ(dump["f0"].dump(), "0.1");
}

TEST_F(StoreCommandTest, DumpOfEmptyStoreIsEmptyObject) {
    // Setting and then deleting one key leaves a file that exists but holds nothing; without a
    // file, dump would fail with 1.
    ASSERT_EQ(RunStore({"set", Path(), "x", "int", "1"}).code, 0);
    ASSERT_EQ(RunStore({"delete", Path(), "x"}).code, 0);
    Result r = RunStore({"dump", Path()});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json::object());
}

TEST_F(StoreCommandTest, SetThenGetRoundTrips) {
    // The printed column is the form get writes, which may differ from the input: -1e-3 comes back
    // as -0.001.
    const struct {
        const char* type;
        std::string value;
        std::string printed;
    } cases[] = {
        {"int", "42", "42"},
        {"int", "-2147483648", "-2147483648"},
        {"int", "2147483647", "2147483647"},
        {"float", "0.1", "0.1"},
        {"float", "-1e-3", "-0.001"},
        {"float", "3.4028235e38", "3.4028235e+38"},
        {"string", "hello world", "hello world"},
        {"string", "'); DROP TABLE x; --", "'); DROP TABLE x; --"},
        {"string", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.value);
        // Every case writes the same key, so each set also has to replace the previous value and
        // type. The apostrophe in the key would break SQL text that pasted it in unescaped.
        Result set = RunStore({"set", Path(), "it's a key", c.type, c.value});
        ASSERT_EQ(set.code, 0) << set.err;
        Result get = RunStore({"get", Path(), "it's a key"});
        EXPECT_EQ(get.code, 0) << get.err;
        EXPECT_EQ(get.out, c.printed + "\n");
    }
    // The last set replaced the value's type as well.
    EXPECT_EQ(platform::OpenSqliteStore(Path())->GetInt("it's a key", -1), -1);
}

TEST_F(StoreCommandTest, DeleteRemovesKeyAndAbsentKeysAreReported) {
    ASSERT_EQ(RunStore({"set", Path(), "a", "int", "1"}).code, 0);
    ASSERT_EQ(RunStore({"set", Path(), "b", "int", "2"}).code, 0);
    EXPECT_EQ(RunStore({"delete", Path(), "a"}).code, 0);

    for (const auto& args :
         std::vector<std::vector<std::string>>{{"get", Path(), "a"}, {"delete", Path(), "a"}}) {
        Result r = RunStore(args);
        EXPECT_EQ(r.code, 1) << args[0];
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find("'a'"), std::string::npos) << r.err;
    }
    // The neighbouring key survives, so delete removed one row and not the whole store.
    EXPECT_EQ(RunStore({"get", Path(), "b"}).out, "2\n");
}

TEST_F(StoreCommandTest, BadNumbersAreRejectedWithoutTouchingTheStore) {
    ASSERT_EQ(RunStore({"set", Path(), "n", "int", "7"}).code, 0);
    // Comparing the file's bytes also catches a rejected set that rewrites the file while leaving
    // n at 7.
    const std::string before = ReadBytes(Path());
    // The ints include one step past each end of the 32-bit range, and 1e39 exceeds the largest
    // float, about 3.4e38. The rest are partial numbers, stray text, or nan and inf, which are not
    // finite.
    const struct {
        const char* type;
        const char* value;
    } cases[] = {
        {"int", "12abc"}, {"int", "2147483648"}, {"int", "-2147483649"}, {"int", ""},   {"int", " 5"},
        {"int", "1.5"},   {"int", "0x10"},       {"float", "1.5x"},      {"float", ""}, {"float", "nan"},
        {"float", "inf"}, {"float", "1e39"},     {"float", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " '" + c.value + "'");
        Result r = RunStore({"set", Path(), "n", c.type, c.value});
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(std::string("'") + c.value + "'"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadBytes(Path()), before);
    EXPECT_EQ(RunStore({"get", Path(), "n"}).out, "7\n");

    const std::string fresh = dir_.File("never.db");
    // The value has to be parsed before the store is opened, since opening it for a set creates
    // the file.
    EXPECT_EQ(RunStore({"set", fresh, "n", "int", "12abc"}).code, 2);
    EXPECT_FALSE(fs::exists(fresh)) << "a rejected value must not create the file";
}

TEST_F(StoreCommandTest, MissingFileIsReportedAndNotCreated) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"get", Path(), "k"}, {"delete", Path(), "k"}, {"dump", Path()}}) {
        Result r = RunStore(args);
        EXPECT_EQ(r.code, 1) << args[0];
        EXPECT_NE(r.err.find(Path()), std::string::npos) << r.err;
        // Checked after each command, so a file created by one is blamed on it and cannot change
        // what the next one meets.
        EXPECT_FALSE(fs::exists(Path())) << args[0];
    }
    // set is how a store comes into being.
    EXPECT_EQ(RunStore({"set", Path(), "k", "string", "v"}).code, 0);
    EXPECT_EQ(RunStore({"get", Path(), "k"}).out, "v\n");
}

TEST_F(StoreCommandTest, CorruptFileIsNamedAndLeftUntouched) {
    // The text does not begin with SQLite's header string, so the content itself must be refused.
    const std::string bytes = "this was never a save file\n" + std::string(5000, '\x7f');
    {
        // Binary mode keeps the newline as one byte, and leaving the block flushes the stream
        // before any command reads the file.
        std::ofstream out(Path(), std::ios::binary);
        out << bytes;
    }
    // Set belongs here too: it may create a missing file but must not replace one it cannot read.
    for (const auto& args : std::vector<std::vector<std::string>>{{"get", Path(), "k"},
                                                                  {"set", Path(), "k", "int", "1"},
                                                                  {"delete", Path(), "k"},
                                                                  {"dump", Path()}}) {
        Result r = RunStore(args);
        EXPECT_EQ(r.code, 1) << args[0];
        EXPECT_TRUE(r.out.empty()) << args[0];
        EXPECT_NE(r.err.find(Path()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("not an SQLite database"), std::string::npos) << r.err;
        EXPECT_EQ(ReadBytes(Path()), bytes) << args[0];
    }
}

TEST_F(StoreCommandTest, BadUsagePrintsUsage) {
    // These cover no command, an unknown one, too few and too many arguments, and a set with the
    // right count but an unsupported type.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"get"},
        {"get", Path()},
        {"get", Path(), "k", "extra"},
        {"set", Path(), "k", "int"},
        {"set", Path(), "k", "double", "1.0"},
        {"delete", Path()},
        {"dump"},
        {"dump", Path(), Path()},
    };
    for (const auto& args : cases) {
        Result r = RunStore(args);
        EXPECT_EQ(r.code, 2) << (args.empty() ? "(none)" : args[0]) << " x" << args.size();
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    // Even the malformed set commands stopped before opening the store.
    EXPECT_FALSE(fs::exists(Path()));
}

} // namespace
