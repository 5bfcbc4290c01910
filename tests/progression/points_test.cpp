/*
 * Checks how stat, skill and buff points are earned, capped, spent and restored, comparing the
 * fields in memory with the stored keys and the HUD. Level-ups and the Add calls raise the counts,
 * IncreaseStat and IncreaseSkill turn them into levels, and the Restore calls read them back.
 * packIndexOrganization ties these together: its first entry is the played record and the later
 * ones are the herd slots, so slot n is found at position n + 1. The digit before the name in a
 * key such as 03AvailableStatPoints is the record, not the slot. Snapshots taken before and after
 * a call show that nothing else was written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "platform/hud/layout_grid.h"
#include "platform/physics/collider.h"
#include "progression/sim_fixture.h"

namespace {

using progression_test::SimScene;

// How many points a horse holds at level L with nothing spent, counted from the qualifying levels:
// stat points at 3, 6, ..., 90; buff points at 5, 8, ..., 62; skill points at 10, 20, ..., 50.
int QualifyingLevels(int first, int step, int last, int level) {
    int n = 0;
    // Taking the smaller of level and last freezes the count once the schedule has ended. For buff
    // points at level 100 the loop runs 5, 8, ..., 62 and gives 20; a level below first gives 0.
    for (int l = first; l <= std::min(level, last); l += step)
        ++n;
    return n;
}

// The labels must exist before the first level-up, because their texts are compared along the way.
TEST(PointSchedule, FromLevelOneToOneHundredAsStoredKeys) {
    SimScene g;
    g.Label("statPointsAvailable");
    g.Label("skillPointsAvailableLabel");
    g.Label("buff_PointsAvailable");
    g.sm->curExperience = 0;
    const SaveKeys k = g.Keys();
    // The level is read after each level-up, so the expected counts include the level just
    // reached. The loop relies on LevelUp raising curLevel.
    while (g.sm->curLevel < 100) {
        g.LevelUp();
        const int level = g.sm->curLevel;
        SCOPED_TRACE(level);
        const int stat = QualifyingLevels(3, 3, 90, level);
        const int buff = QualifyingLevels(5, 3, 62, level);
        const int skill = QualifyingLevels(10, 10, 50, level);
        // A key appears with its first point and never before.
        EXPECT_EQ(g.Has(k.Played("AvailableStatPoints")), stat > 0);
        EXPECT_EQ(g.Has(k.Played("AvailableBuffPoints")), buff > 0);
        EXPECT_EQ(g.Has(k.Played("AvailableSkillPoints")), skill > 0);
        EXPECT_EQ(g.Int(k.Played("AvailableStatPoints")), stat);
        EXPECT_EQ(g.Int(k.Played("AvailableBuffPoints")), buff);
        EXPECT_EQ(g.Int(k.Played("AvailableSkillPoints")), skill);
        EXPECT_EQ(g.sm->availableStatPoints, stat);
        // The label is compared only once a point of its kind has been earned; before that the
        // test makes no demand on its text.
        if (stat > 0) {
            EXPECT_EQ(g.Text("statPointsAvailable"), "+" + std::to_string(stat));
        }
        if (skill > 0) {
            EXPECT_EQ(g.Text("skillPointsAvailableLabel"), "+" + std::to_string(skill));
        }
        if (buff > 0) {
            EXPECT_EQ(g.Text("buff_PointsAvailable"), "+" + std::to_string(buff));
        }
    }
    // Literal keys and totals back up the loop, which takes both from helpers: 90 / 3 = 30 stat
    // points, 20 buff points and 5 skill points.
    EXPECT_EQ(g.Int("00AvailableStatPoints"), 30);
    EXPECT_EQ(g.Int("00AvailableBuffPoints"), 20);
    EXPECT_EQ(g.Int("00AvailableSkillPoints"), 5);
    EXPECT_EQ(g.Int("00WolfLevel"), 100);
}

// Points already spent count against the caps exactly like unspent ones.
TEST(PointSchedule, SpentPointsCountTowardsTheCaps) {
    // A row starts at level from with the given upgrades already bought and levels up until to.
    // The starting level itself earns nothing, since the first level-up leads to from + 1.
    struct Case {
        const char* what;
        int stats[4];
        int skills[3];
        int buffEffect, buffDuration;
        int from, to;
        int stat, skill, buff; // unspent points at the end
    };
    // The bought amounts exceed what the starting level would have earned, so the cap and not the
    // schedule has to stop the points. By level 49 only 15 buff points are due, yet 19 are spent.
    // Kinds that are not near their cap go on as usual: from 19 to 30 stat points still come at
    // 21, 24, 27 and 30.
    const Case cases[] = {
        // 29 stat points spent: the 30th comes at the next qualifying level (51), none at 54.
        {"stats", {10, 10, 9, 0}, {0, 0, 0}, 0, 0, 50, 54, 1, 0, 1},
        {"stats full", {10, 10, 10, 0}, {0, 0, 0}, 0, 0, 50, 54, 0, 0, 1},
        // Four skill levels bought: one more point at 20, then none at 30.
        {"skills", {0, 0, 0, 0}, {3, 1, 0}, 0, 0, 19, 30, 4, 1, 4},
        // 19 buff upgrades bought: one more point at 50, none at 53.
        {"buffs", {0, 0, 0, 0}, {0, 0, 0}, 10, 9, 49, 53, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene for each row keeps points and stored keys from leaking into the next.
        SimScene g;
        // Stats are arrays indexed by record, and record 0 is the played one here. The skill
        // levels below are single values for the played horse.
        g.sm->stat_1_EffectIncreaseAmount[0] = c.stats[0];
        g.sm->stat_2_EffectIncreaseAmount[0] = c.stats[1];
        g.sm->stat_3_EffectIncreaseAmount[0] = c.stats[2];
        g.sm->stat_4_EffectIncreaseAmount[0] = c.stats[3];
        g.sm->skillLevel1 = c.skills[0];
        g.sm->skillLevel2 = c.skills[1];
        g.sm->skillLevel3 = c.skills[2];
        g.sm->buffEffectIncreaseAmount = c.buffEffect;
        g.sm->buffDurationIncreaseAmount = c.buffDuration;
        g.sm->curLevel = c.from;
        g.sm->curExperience = 0;
        // The level was set by hand, so the experience needed for the next one has to be brought
        // in line with it.
        g.sm->experienceToNextLevel = SimManager::ExperienceForLevel(c.from);
        while (g.sm->curLevel < c.to)
            g.LevelUp();
        EXPECT_EQ(g.sm->availableStatPoints, c.stat);
        EXPECT_EQ(g.sm->availableSkillPoints, c.skill);
        EXPECT_EQ(g.sm->availableBuffPoints, c.buff);
        EXPECT_EQ(g.Int("00AvailableStatPoints"), c.stat);
    }
}

// The Add calls take a herd slot, which is translated to a record before the store is touched.
TEST(AddPoints, AHerdMemberPointGoesOnlyToItsRecordInTheStore) {
    SimScene g;
    g.Label("statPointsAvailable").text = "+0";
    g.sm->packIndexOrganization = {0, 3, 1, 2, 4, 5}; // herd slot 0 holds record 3
    g.store.SetInt("03AvailableStatPoints", 4);
    g.sm->AddStatPoint(0);
    g.sm->AddSkillPoint(1);
    g.sm->AddBuffPoint(1);
    EXPECT_EQ(g.Int("03AvailableStatPoints"), 5);
    // Slot 1 is position 2 of the organization, which holds record 1. A missing key counts as 0,
    // so the first point stores 1.
    EXPECT_EQ(g.Int("01AvailableSkillPoints"), 1);
    EXPECT_EQ(g.Int("01AvailableBuffPoints"), 1);
    // The played horse's field, key and label all stay as they were, because none of the slots
    // used above leads to record 0.
    EXPECT_EQ(g.sm->availableStatPoints, 0);
    EXPECT_FALSE(g.Has("00AvailableStatPoints"));
    EXPECT_EQ(g.Text("statPointsAvailable"), "+0");

    // Herd slots beyond the herd change nothing; a tampered count neither wraps nor goes below zero.
    auto before = g.Snapshot();
    // Slot 4 is the last one, at position 5. Slot 5 would already read position 6, one past the
    // six entries.
    g.sm->AddStatPoint(5);
    g.sm->AddStatPoint(99);
    EXPECT_EQ(g.Snapshot(), before);
    g.store.SetInt("01AvailableStatPoints", INT_MAX);
    g.store.SetInt("02AvailableStatPoints", -8);
    g.sm->AddStatPoint(1); // herd slot 1 holds record 1
    g.sm->AddStatPoint(2); // herd slot 2 holds record 2
    // Adding to INT_MAX would overflow, so the count stays there. The -8 is treated as 0 before
    // the point is added, which gives 1.
    EXPECT_EQ(g.Int("01AvailableStatPoints"), INT_MAX);
    EXPECT_EQ(g.Int("02AvailableStatPoints"), 1);
}

// Supplies the widgets that spending updates. GoogleTest builds a new fixture for each test, so
// each starts with its own scene and store contents.
class Spending : public ::testing::Test {
protected:
    void SetUp() override {
        for (int n = 1; n <= 4; ++n) {
            g.Row("stat_" + std::to_string(n) + "_IncreaseSprites", 10);
            g.Label("stat_" + std::to_string(n) + "_effectAmountLabel");
        }
        for (int n = 1; n <= 3; ++n)
            g.Row("skill_" + std::to_string(n) + "_LevelSprites", 3);
        g.Label("statPointsAvailable");
        g.Label("skillPointsAvailableLabel");
        platform::GameObject& grid = g.Widget("skillGrid");
        grid.AddComponent<platform::LayoutGrid>();
        for (int n = 1; n <= 3; ++n) {
            // The buttons are children of the grid and start hidden, so the grid's count later
            // tells how many have been revealed.
            platform::GameObject& button =
                g.scene.CreateObject("Ability" + std::to_string(n), &grid.transform());
            platform::RequireWidget(button);
            platform::Hud::Of(g.scene).Register("skillButton" + std::to_string(n), button);
            button.SetActive(false);
        }
    }
    // One press on each of the four stats and three skills, for the tests in which all of them
    // must be refused.
    void PressAll() {
        g.sm->IncreaseStat(1);
        g.sm->IncreaseStat(2);
        g.sm->IncreaseStat(3);
        g.sm->IncreaseStat(4);
        g.sm->IncreaseSkill(1);
        g.sm->IncreaseSkill(2);
        g.sm->IncreaseSkill(3);
    }
    SimScene g;
};

TEST_F(Spending, WithNoPointsNothingChanges) {
    g.sm->availableStatPoints = 0;
    g.sm->availableSkillPoints = 0;
    // The snapshot also catches a key written with an unchanged value of 0, which comparing the
    // fields alone would miss.
    auto before = g.Snapshot();
    const std::string pips = g.Pips("stat_1_IncreaseSprites");
    PressAll();
    EXPECT_EQ(g.Snapshot(), before);
    EXPECT_EQ(g.sm->stat_1_EffectIncreaseAmount[0], 0);
    EXPECT_EQ(g.sm->skillLevel1, 0);
    EXPECT_EQ(g.Pips("stat_1_IncreaseSprites"), pips);
    // A direct subtraction with none left does not go below zero either.
    g.sm->SubtractStatPoint();
    g.sm->SubtractSkillPoint();
    EXPECT_EQ(g.sm->availableStatPoints, 0);
    EXPECT_EQ(g.Snapshot(), before);
}

TEST_F(Spending, AtTheCapNothingChanges) {
    g.sm->curPackIndex = 2;
    g.sm->packIndexOrganization = {2, 1, 0, 3, 4, 5};
    // Pointers are used so that the writes reach the real arrays. Only record 2, the played one,
    // is filled to 10.
    for (auto* stat : {&g.sm->stat_1_EffectIncreaseAmount, &g.sm->stat_2_EffectIncreaseAmount,
                       &g.sm->stat_3_EffectIncreaseAmount, &g.sm->stat_4_EffectIncreaseAmount})
        (*stat)[2] = 10;
    g.sm->skillLevel1 = g.sm->skillLevel2 = g.sm->skillLevel3 = 3;
    // Points are on hand, so only the caps can be the reason for refusing, and a refused press
    // must not use up a point.
    g.sm->availableStatPoints = 3;
    g.sm->availableSkillPoints = 3;
    auto before = g.Snapshot();
    PressAll();
    EXPECT_EQ(g.Snapshot(), before);
    EXPECT_EQ(g.sm->availableStatPoints, 3);
    EXPECT_EQ(g.sm->availableSkillPoints, 3);
    EXPECT_EQ(g.sm->stat_3_EffectIncreaseAmount[2], 10);
}

TEST_F(Spending, AStatPointRaisesThePlayedRecordsStat) {
    // Played record 4 has changed places with record 0, so code that used position 0 as the record
    // would raise the wrong horse's stat.
    g.sm->curPackIndex = 4;
    g.sm->packIndexOrganization = {4, 1, 2, 3, 0, 5};
    g.sm->availableStatPoints = 2;
    g.sm->stat_2_EffectIncreaseAmount[4] = 6;
    auto before = g.Snapshot();
    g.sm->IncreaseStat(2);
    EXPECT_EQ(g.sm->stat_2_EffectIncreaseAmount[4], 7);
    EXPECT_EQ(g.sm->stat_2_EffectIncreaseAmount[0], 0);
    EXPECT_EQ(g.sm->availableStatPoints, 1);
    auto after = g.Snapshot();
    // Fields were set in memory only, so neither key existed before. The two new ones are the
    // raised stat and the remaining points.
    EXPECT_EQ(after.size(), before.size() + 2);
    EXPECT_EQ(g.Int("04Stat_2_EffectIncreaseAmount"), 7);
    EXPECT_EQ(g.Int("04AvailableStatPoints"), 1);
    // Seven bought steps out of ten: Pips writes x for a lit sprite and a dot for an unlit one.
    EXPECT_EQ(g.Pips("stat_2_IncreaseSprites"), "xxxxxxx...");
    EXPECT_EQ(g.Text("stat_2_effectAmountLabel"), "+7");
    EXPECT_EQ(g.Text("statPointsAvailable"), "+1");
}

TEST_F(Spending, ASkillPointRaisesTheSkillAndShowsItsButton) {
    g.sm->availableSkillPoints = 1;
    g.sm->IncreaseSkill(2);
    EXPECT_EQ(g.sm->skillLevel2, 1);
    EXPECT_EQ(g.Int("00Skill_2_Level"), 1);
    EXPECT_EQ(g.Int("00AvailableSkillPoints"), 0);
    EXPECT_EQ(g.Pips("skill_2_LevelSprites"), "x..");
    EXPECT_EQ(g.Text("skillPointsAvailableLabel"), "+0");
    platform::Hud& hud = platform::Hud::Of(g.scene);
    EXPECT_TRUE(hud.Find("skillButton2")->activeSelf());
    EXPECT_FALSE(hud.Find("skillButton1")->activeSelf());
    // Only the revealed button takes a place in the grid; the two hidden ones are left out of the
    // layout.
    EXPECT_EQ(hud.Find<platform::LayoutGrid>("skillGrid")->laidOutCount(), 1);
}

// The collider starts disabled and must stay so through the first two levels, since only the third
// switches it on.
TEST_F(Spending, TheThirdLevelOfEnhancedSensesEnablesItsTrigger) {
    auto& senses = g.scene.CreateObject("Senses").AddComponent<platform::SphereCollider>();
    senses.SetIsTrigger(true);
    senses.SetEnabled(false);
    g.sm->ability1Level3Collider = &senses;
    g.sm->availableSkillPoints = 3;
    g.sm->IncreaseSkill(1);
    g.sm->IncreaseSkill(1);
    EXPECT_FALSE(senses.enabled());
    g.sm->IncreaseSkill(1);
    EXPECT_TRUE(senses.enabled());
    EXPECT_EQ(g.Pips("skill_1_LevelSprites"), "xxx");

    // A restore for a horse without the skill never takes it away before the scene reloads.
    g.sm->packIndexOrganization = {1, 0, 2, 3, 4, 5};
    g.sm->curPackIndex = 1;
    // The three levels were saved under record 0. Record 1 has no skill key, so the restore reads
    // 0 and replaces the level in memory, which also hides the button.
    g.sm->RestoreSkillPoints();
    EXPECT_EQ(g.sm->skillLevel1, 0);
    EXPECT_TRUE(senses.enabled());
    EXPECT_FALSE(platform::Hud::Of(g.scene).Find("skillButton1")->activeSelf());
}

// Stored values are brought into range as they are read: negative ones become 0, stats stop at 10
// and skills at 3, and text where a number belongs counts as 0.
TEST_F(Spending, RestoreReadsEveryRecordAndDistrustsTheStore) {
    g.sm->packIndexOrganization = {1, 0, 2, 3, 4, 5};
    g.sm->curPackIndex = 1;
    g.store.SetInt("01AvailableStatPoints", -3);
    g.store.SetInt("01Stat_1_EffectIncreaseAmount", 50);
    g.store.SetInt("01Stat_3_EffectIncreaseAmount", 4);
    g.store.SetString("01Stat_4_EffectIncreaseAmount", "seven");
    g.store.SetInt("00Stat_2_EffectIncreaseAmount", 8);
    g.store.SetInt("05Stat_4_EffectIncreaseAmount", -2);
    g.store.SetInt("01AvailableSkillPoints", 2);
    g.store.SetInt("01Skill_1_Level", 2);
    g.store.SetInt("01Skill_3_Level", 9);
    auto before = g.Snapshot();
    g.sm->RestoreStatPoints();
    g.sm->RestoreSkillPoints();
    // The corrected values live in memory only; the odd ones stay in the store as they were.
    EXPECT_EQ(g.Snapshot(), before); // reading never rewrites the save
    EXPECT_EQ(g.sm->availableStatPoints, 0);
    EXPECT_EQ(g.sm->stat_1_EffectIncreaseAmount[1], 10);
    EXPECT_EQ(g.sm->stat_3_EffectIncreaseAmount[1], 4);
    EXPECT_EQ(g.sm->stat_4_EffectIncreaseAmount[1], 0);
    // Record 0 is not the played one, yet its stat is loaded too, as the array keeps the stats of
    // the whole pack.
    EXPECT_EQ(g.sm->stat_2_EffectIncreaseAmount[0], 8);
    EXPECT_EQ(g.sm->stat_4_EffectIncreaseAmount[5], 0);
    EXPECT_EQ(g.Pips("stat_1_IncreaseSprites"), "xxxxxxxxxx");
    // The row shows the played record 1, which has no such key, and not the 8 just loaded for
    // record 0.
    EXPECT_EQ(g.Pips("stat_2_IncreaseSprites"), "..........");
    EXPECT_EQ(g.Pips("stat_3_IncreaseSprites"), "xxxx......");
    EXPECT_EQ(g.Text("stat_3_effectAmountLabel"), "+4");
    EXPECT_EQ(g.Text("statPointsAvailable"), "+0");
    EXPECT_EQ(g.sm->availableSkillPoints, 2);
    EXPECT_EQ(g.sm->skillLevel1, 2);
    EXPECT_EQ(g.sm->skillLevel2, 0);
    EXPECT_EQ(g.sm->skillLevel3, 3);
    EXPECT_EQ(g.Pips("skill_3_LevelSprites"), "xxx");
    EXPECT_EQ(g.Text("skillPointsAvailableLabel"), "+2");
    platform::Hud& hud = platform::Hud::Of(g.scene);
    // A button is visible from skill level 1 upwards: the restored levels are 2, 0 and 3, so only
    // the middle one stays hidden.
    EXPECT_TRUE(hud.Find("skillButton1")->activeSelf());
    EXPECT_FALSE(hud.Find("skillButton2")->activeSelf());
    EXPECT_TRUE(hud.Find("skillButton3")->activeSelf());
}

} // namespace
