// The real game on a real save file, driven by a scenario through the headless host.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/host.h"
#include "app/scenario.h"
#include "core/sim_manager.h"
#include "platform/store/key_value_store.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// Ends each copy with a newline, so the result can be joined straight onto the other lines of a
// scenario script. With zero times the text is empty.
std::string Repeat(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += line + "\n";
    return text;
}

// Missing widgets and widgets without text come back as two different markers instead of an
// exception, so a failed comparison tells which of the two happened.
std::string Text(const json& hud, const std::string& field) {
    if (!hud.contains(field))
        return "<missing>";
    return hud[field].value("text", std::string("<no text>"));
}

// One store outlives two hosts in turn. The first host earns the points and is destroyed at the
// end of its block, so whatever the second host knows must have come through the store.
TEST(LevelTenScenario, ForceGainXPToLevelTenLeavesTheKeysAndTextsOfTheLevels) {
    support::TempDir dir{"wm-exp-"};
    std::unique_ptr<platform::KeyValueStore> store = platform::OpenSqliteStore(dir.File("save.db"));
    {
        app::HeadlessHost host(*store, 7);
        // 1000 a call with at most one level a call: levels 2..9 need 29430 in all, so the 29th call reaches
        // level 9 and the 30th level 10 with 30000 - 29430 - 5863 = 570 left of the 6595 that 10 needs; the
        // level-10 achievement then adds its 1000 once the level-up is over.
        std::vector<json> dumps = support::RunScenario(
            host, "wait 0.25\ndump store\n" + Repeat("call ForceGainXP", 29) +
                      "dump state\ncall ForceGainXP\ndump store\ndump hud\ndump state\n");
        // Each dump command yields one entry, in script order. The assertion leaves the test
        // before the indexing below could run past the end of the vector.
        ASSERT_EQ(dumps.size(), 5u);
        const json& before = dumps[0]["store"];
        const json& atNine = dumps[1]["state"];
        const json& after = dumps[2]["store"];
        const json& hud = dumps[3]["hud"];
        const json& state = dumps[4]["state"];

        // Checked separately so that level 10 is known to come with the 30th call and not earlier.
        EXPECT_EQ(atNine["curLevel"], 9);
        EXPECT_EQ(state["curLevel"], 10);
        EXPECT_EQ(state["curExperience"], 1570);
        EXPECT_EQ(state["experienceToNextLevel"], 6595);

        // Exactly these keys came in or changed, and none went.
        const json expected = {{"00WolfExperience", 1570},   {"00WolfLevel", 10},
                               {"0Achievement8", 1},         {"00AvailableStatPoints", 3},
                               {"00AvailableBuffPoints", 2}, {"00AvailableSkillPoints", 1}};
        // Starts as an empty object rather than null and gathers whatever differs. Comparing it
        // whole means an unexpected key fails the test just as a missing one does.
        json changed = json::object();
        for (auto& [key, value] : after.items())
            if (!before.contains(key) || before[key] != value)
                changed[key] = value;
        // The three stat points come from levels 3, 6 and 9, the two buff points from 5 and 8, and
        // the skill point from 10.
        EXPECT_EQ(changed, expected);
        // The loop above walks only the later dump, so a key that vanished would go unnoticed
        // without this second pass.
        for (auto& [key, value] : before.items())
            EXPECT_TRUE(after.contains(key)) << key << " was deleted";

        EXPECT_EQ(Text(hud, "experienceLabel"), "1,570/6,595");
        // The slider holds a fraction, here about 0.23806. The default of -1 cannot pass if the
        // value is absent.
        EXPECT_NEAR(hud["experienceSlider"].value("value", -1.0), 1570.0 / 6595.0, 1e-5);
        EXPECT_EQ(Text(hud, "stats_levelLabel"), "10");
        EXPECT_EQ(Text(hud, "stats_experienceLabel"), "1,570/6,595");
        // Health is taken from the state dump, so this checks that label and state agree, not a
        // fixed amount.
        EXPECT_EQ(Text(hud, "stats_healthLabel"),
                  SimManager::GetCommaString(state["curHealth"].get<int>()) + "/" +
                      SimManager::GetCommaString(state["maxHealth"].get<int>()));
        EXPECT_EQ(Text(hud, "stats_critLabel"), "%5");
        EXPECT_EQ(Text(hud, "stats_dodgeLabel"), "%5");
        EXPECT_EQ(Text(hud, "stats_defenseLabel"), "%0");
        EXPECT_EQ(Text(hud, "stats_speedLabel"), "%0");
        EXPECT_EQ(Text(hud, "statPointsAvailable"), "+3");
        EXPECT_EQ(Text(hud, "skillPointsAvailableLabel"), "+1");
        // Earned points are still unspent here, so each of the four rows must show ten unlit
        // sprites and an effect of zero.
        for (int n = 1; n <= 4; ++n) {
            std::string row = "stat_" + std::to_string(n) + "_IncreaseSprites";
            EXPECT_EQ(Text(hud, "stat_" + std::to_string(n) + "_effectAmountLabel"), "+0");
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(hud[row + "[" + std::to_string(i) + "]"]["sprite"], "toggleNormal") << row << i;
        }
        // A waiting skill point alone shows no button; a skill level has to be bought first, as
        // the second half does.
        for (int n = 1; n <= 3; ++n)
            EXPECT_FALSE(hud["skillButton" + std::to_string(n)]["visible"].get<bool>()) << n;
        EXPECT_EQ(Text(hud, "announcementLabel"), "LEVEL UP!");
        EXPECT_EQ(Text(hud, "experienceGainLabel"), "+1000 EXP Achievement Earned!");
        // The division keeps its fraction: 9 / 5 + 1 is 2.8, and 2.5 times that is 7. A
        // whole-number division would give 5.
        EXPECT_EQ(Text(hud, "stats_attackLabel"), "7"); // 2.5 x (9 / 5 + 1), truncated
    }

    // The next start on the same file resumes at level 10 with the points waiting on the panels, and they
    // can be spent there.
    {
        app::HeadlessHost host(*store, 7);
        std::vector<json> dumps = support::RunScenario(
            host, "wait 0.25\ndump hud\ncall IncreaseStat1\ncall IncreaseSkill2\ndump hud\ndump store\n");
        ASSERT_EQ(dumps.size(), 3u);
        // This dump was taken before any spending, so it shows only what was restored from the
        // store.
        EXPECT_EQ(Text(dumps[0]["hud"], "stats_levelLabel"), "10");
        EXPECT_EQ(Text(dumps[0]["hud"], "experienceLabel"), "1,570/6,595");
        EXPECT_EQ(Text(dumps[0]["hud"], "statPointsAvailable"), "+3");
        const json& hud = dumps[1]["hud"];
        const json& saved = dumps[2]["store"];
        EXPECT_EQ(Text(hud, "statPointsAvailable"), "+2");
        EXPECT_EQ(Text(hud, "stat_1_effectAmountLabel"), "+1");
        EXPECT_EQ(hud["stat_1_IncreaseSprites[0]"]["sprite"], "toggleLit");
        // The neighbour of the lit sprite stays unlit, which pins the row to exactly one bought
        // step.
        EXPECT_EQ(hud["stat_1_IncreaseSprites[1]"]["sprite"], "toggleNormal");
        EXPECT_EQ(Text(hud, "skillPointsAvailableLabel"), "+0");
        EXPECT_EQ(hud["skill_2_LevelSprites[0]"]["sprite"], "toggleLit");
        EXPECT_TRUE(hud["skillButton2"]["visible"].get<bool>());
        EXPECT_EQ(saved["00Stat_1_EffectIncreaseAmount"], 1);
        EXPECT_EQ(saved["00AvailableStatPoints"], 2);
        EXPECT_EQ(saved["00Skill_2_Level"], 1);
        // Spending the last point leaves the key in the store with 0.
        EXPECT_EQ(saved["00AvailableSkillPoints"], 0);
    }
}

} // namespace
