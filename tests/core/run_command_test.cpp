/*
 * Runs the `run` command end to end on a fresh save file, then checks the JSON it prints. A short
 * script dumps the HUD, the store and the state, so the founder's name can be compared across all
 * three.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "slot_fixture.h"

namespace {

using nlohmann::json;

// `wildmane run` on a save file nobody has played: the real scene, its first-run pages and a named founder.
TEST(RunCommand, ANewSaveFileStartsTheGameWithItsFirstRunPages) {
    slot_test::SaveFile file;
    std::string script = (file.dir() / "first.txt").string();
    std::ofstream(script) << "wait 1\ndump hud\ndump store\ndump state\n";
    app::RunOptions options;
    options.savePath = file.path();
    options.scriptPath = script;
    std::ostringstream out, err;
    ASSERT_EQ(app::RunCommand(options, out, err), 0) << err.str();

    std::istringstream lines(out.str());
    std::string line;
    std::vector<json> dumps;
    while (std::getline(lines, line))
        dumps.push_back(json::parse(line));
    // Each dump is one line of JSON with its section under its own name, in script order. The
    // ASSERT ends the test here on a wrong count, because `dumps[2]` below would otherwise read
    // past the vector.
    ASSERT_EQ(dumps.size(), 3u) << out.str();
    const json& hud = dumps[0]["hud"];
    const json& store = dumps[1]["store"];
    const json& state = dumps[2]["state"];
    EXPECT_TRUE(hud["instructionsPanels[0]"]["visible"]);
    EXPECT_TRUE(hud["customizationPanel"]["visible"]);
    ASSERT_TRUE(store.contains("00AnimalName"));
    EXPECT_FALSE(store["00AnimalName"].get<std::string>().empty());
    EXPECT_EQ(hud["customize_WolfNameLabel"]["text"], store["00AnimalName"]);
    EXPECT_EQ(state["animalNames"][0], store["00AnimalName"]);
    EXPECT_EQ(state["curLevel"], 1);
}

} // namespace
