// The scenario files under tests/scenarios, each played through the headless host on a fresh save and held
// to its expected dump lines. A file NAME.txt is a script as `wildmane run --script` takes it; NAME.expected
// has one JSON object per dump the script makes, naming only the members that must be there with those
// values (objects match member by member, arrays element by element; a float within 1e-4 of its size);
// NAME.setup.json, if there, gives the seed and the store keys to start from: {"seed": 2, "store": {...}}
// (a whole number is stored as an int, any other number as a float).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/host.h"
#include "platform/store/key_value_store.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kDir = fs::path(WM_SOURCE_DIR) / "tests" / "scenarios";

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> ScenarioNames() {
    std::vector<std::string> names;
    if (fs::is_directory(kDir))
        for (const fs::directory_entry& e : fs::directory_iterator(kDir))
            if (e.path().extension() == ".txt")
                names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every difference between what is expected and what was dumped, one line each, by JSON pointer.
void Compare(const json& expected, const json& actual, const std::string& at, std::vector<std::string>& out) {
    auto differ = [&] { out.push_back(at + ": expected " + expected.dump() + ", got " + actual.dump()); };
    if (expected.is_object()) {
        if (!actual.is_object())
            return differ();
        for (const auto& [key, value] : expected.items()) {
            if (!actual.contains(key))
                out.push_back(at + "/" + key + ": missing");
            else
                Compare(value, actual[key], at + "/" + key, out);
        }
    } else if (expected.is_array()) {
        if (!actual.is_array() || actual.size() != expected.size())
            return differ();
        for (size_t i = 0; i < expected.size(); ++i)
            Compare(expected[i], actual[i], at + "/" + std::to_string(i), out);
    } else if (expected.is_number_float() || (expected.is_number() && actual.is_number_float())) {
        if (!actual.is_number())
            return differ();
        double e = expected.get<double>();
        double a = actual.get<double>();
        if (std::abs(a - e) > 1e-4 * std::max(1.0, std::abs(e)))
            differ();
    } else if (expected != actual) {
        differ();
    }
}

class ScenarioFile : public testing::TestWithParam<std::string> {};

TEST_P(ScenarioFile, DumpsWhatItsExpectedLinesSay) {
    const std::string name = GetParam();
    const fs::path expectedPath = kDir / (name + ".expected");
    ASSERT_TRUE(fs::exists(expectedPath)) << name << ".txt has no " << name << ".expected";

    support::TempDir dir{"wm-scenario-file-"};
    std::unique_ptr<platform::KeyValueStore> store = platform::OpenSqliteStore(dir.File("save.db"));
    uint64_t seed = 1;
    if (fs::path setupPath = kDir / (name + ".setup.json"); fs::exists(setupPath)) {
        json setup = json::parse(Read(setupPath));
        seed = setup.value("seed", uint64_t{1});
        const json keys = setup.value("store", json::object());
        for (const auto& [key, value] : keys.items()) {
            if (value.is_number_integer())
                store->SetInt(key, value.get<int>());
            else if (value.is_number())
                store->SetFloat(key, value.get<float>());
            else
                store->SetString(key, value.get<std::string>());
        }
    }

    std::vector<json> dumps;
    {
        app::HeadlessHost host(*store, seed);
        dumps = support::RunScenario(host, Read(kDir / (name + ".txt")));
    }

    std::vector<json> expected;
    std::istringstream lines(Read(expectedPath));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#')
            expected.push_back(json::parse(line));
    ASSERT_EQ(dumps.size(), expected.size()) << name << ": dumps made and lines expected";
    for (size_t i = 0; i < dumps.size(); ++i) {
        std::vector<std::string> differences;
        Compare(expected[i], dumps[i], "", differences);
        for (const std::string& d : differences)
            ADD_FAILURE() << name << ".expected, dump " << i + 1 << ": " << d;
    }
}

INSTANTIATE_TEST_SUITE_P(TestsScenarios, ScenarioFile, testing::ValuesIn(ScenarioNames()),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(ScenarioFiles, TheFolderHoldsScenarios) {
    EXPECT_FALSE(ScenarioNames().empty()) << kDir;
}

// The comparison itself: what must differ does, and only what is named is held.
TEST(ScenarioFiles, ExpectedLinesHoldOnlyWhatTheyName) {
    struct Case {
        const char* what;
        const char* expected;
        const char* actual;
        size_t differences;
    };
    const Case cases[] = {
        {"unnamed members are free", R"({"a": 1})", R"({"a": 1, "b": 2})", 0},
        {"a nested member differs", R"({"s": {"a": 1}})", R"({"s": {"a": 2}})", 1},
        {"a missing member", R"({"s": {"c": 1}})", R"({"s": {"a": 2}})", 1},
        {"an array of another length", R"({"p": [1, 2]})", R"({"p": [1, 2, 3]})", 1},
        {"a float within tolerance", R"({"x": 0.1})", R"({"x": 0.10000001})", 0},
        {"a float off", R"({"x": 0.1})", R"({"x": 0.11})", 1},
        {"an int expected, a float dumped", R"({"x": 3})", R"({"x": 3.5})", 1},
        {"a string for a number", R"({"x": "3"})", R"({"x": 3})", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> out;
        Compare(json::parse(c.expected), json::parse(c.actual), "", out);
        EXPECT_EQ(out.size(), c.differences);
    }
}

} // namespace
