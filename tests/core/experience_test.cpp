/*
 * Checks how experience turns into levels, saved keys, ranks and on-screen figures in SimManager.
 * Most tests build a SimScene, set manager fields by hand, call one operation and read back the
 * fields, labels and stored keys. A gain first takes the howl bonus, then feeds the horse and a
 * fifth to each herd member, and a filled bar raises a level. Records and slots differ:
 * packIndexOrganization maps pack slot to record, entry 0 being the played horse and entry n + 1
 * herd slot n. Keys start with the save slot and then the record, so "23WolfLevel" is slot 2,
 * record 3.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/hud/hud_tween.h"
#include "progression/sim_fixture.h"

namespace {

using progression_test::SimScene;

TEST(ExperienceCurves, MatchTheRequirementTable) {
    struct Row {
        int level;
        int played;
        int member;
    };
    // The member column is a straight line, 500 * level + 500, so level 10 gives 5500 and level
    // 100 gives 50500. The played column is a curve and has to be compared row by row.
    const Row rows[] = {
        {1, 1000, 1000},    {2, 1460, 1500},     {3, 1983, 2000},      {4, 2553, 2500},    {5, 3159, 3000},
        {10, 6595, 5500},   {15, 10507, 8000},   {20, 14765, 10500},   {30, 24071, 15500}, {50, 44986, 25500},
        {75, 74238, 38000}, {99, 104760, 50000}, {100, 106076, 50500},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        EXPECT_EQ(SimManager::ExperienceForLevel(r.level), r.played);
        EXPECT_EQ(SimManager::MateExperienceForLevel(r.level), r.member);
    }
    // Stored levels outside the game's range never give a nonsense or undefined requirement.
    EXPECT_EQ(SimManager::ExperienceForLevel(0), 1000);
    EXPECT_EQ(SimManager::ExperienceForLevel(-7), 1000);
    // The member requirement must stop growing by level 200; multiplying INT_MAX by 500 would
    // overflow an int.
    EXPECT_EQ(SimManager::MateExperienceForLevel(INT_MAX), SimManager::MateExperienceForLevel(200));
}

// Covers the places where grouping can slip: zero, exactly three digits, the first comma at 1000,
// and both ends of int. INT_MIN has no positive counterpart in int, so its digits cannot come from
// simply negating the amount.
TEST(GetCommaString, GroupsThousandsFromTheRight) {
    const std::pair<int, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {12345, "12,345"},
        {106076, "106,076"},
        {1234567, "1,234,567"},
        {INT_MAX, "2,147,483,647"},
        // Negative amounts keep their sign outside the groups instead of gaining a stray comma.
        {-123, "-123"},
        {-1234, "-1,234"},
        {INT_MIN, "-2,147,483,648"},
    };
    for (auto [amount, text] : cases)
        EXPECT_EQ(SimManager::GetCommaString(amount), text) << amount;
}

// One gain raises at most one level, even when the surplus would fill the next bar too. Level 1
// needs 1000, so 5000 leaves 4000 at level 2, although level 2 needs only 1460.
TEST(GainExperience, ALargeGainRaisesOneLevelAndKeepsTheSurplus) {
    SimScene g;
    g.sm->curExperience = 0;
    g.sm->GainExperience(5000, "");
    EXPECT_EQ(g.sm->curLevel, 2);
    EXPECT_EQ(g.sm->curExperience, 4000);
    EXPECT_EQ(g.sm->experienceToNextLevel, 1460);

    // The kept surplus is spent by the next gain, however small: 4000 + 1 - 1460 = 2541, which
    // again exceeds the new requirement of 1983 and waits for another gain.
    g.sm->GainExperience(1, "");
    EXPECT_EQ(g.sm->curLevel, 3);
    EXPECT_EQ(g.sm->curExperience, 4001 - 1460);
    EXPECT_EQ(g.sm->experienceToNextLevel, 1983);
    EXPECT_EQ(g.Int("00WolfLevel"), 3);
    EXPECT_EQ(g.Int("00WolfExperience"), 2541);
}

TEST(GainExperience, WritesUnderThePlayedRecordOfTheSlot) {
    SimScene g;
    // Slot 2 and record 3 give the prefix "23". The organization puts record 3 in pack slot 0, in
    // agreement with curPackIndex, and the missing "20WolfLevel" shows that the pack slot is not
    // used as the record.
    g.sm->savedGameIndex = 2;
    g.sm->packIndexOrganization = {3, 1, 2, 0, 4, 5};
    g.sm->curPackIndex = 3;
    g.sm->curExperience = 0;
    g.sm->GainExperience(1200, "");
    EXPECT_EQ(g.Int("23WolfLevel"), 2);
    EXPECT_EQ(g.Int("23WolfExperience"), 200);
    EXPECT_FALSE(g.Has("20WolfLevel"));
}

TEST(GainExperience, AtLevelOneHundredTheBarStaysFull) {
    SimScene g;
    platform::Label& bar = g.Label("experienceLabel");
    platform::Slider& slider = g.Widget("experienceSlider").AddComponent<platform::Slider>();
    platform::Label& gain = g.Label("experienceGainLabel");
    g.sm->curLevel = 100;
    g.sm->experienceToNextLevel = SimManager::ExperienceForLevel(100);
    // Only 76 points are missing from the full bar of 106076, so a gain of 500 is cut to fit. The
    // floating text still shows the full 500, and no level key is written because no level was
    // gained.
    g.sm->curExperience = 106000;
    g.sm->GainExperience(500, " Goal Scored!");
    EXPECT_EQ(g.sm->curLevel, 100);
    EXPECT_EQ(g.sm->curExperience, 106076);
    EXPECT_EQ(g.Int("00WolfExperience"), 106076);
    EXPECT_FALSE(g.Has("00WolfLevel"));
    EXPECT_EQ(bar.text, "106,076/106,076");
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    EXPECT_EQ(gain.text, "+500 EXP Goal Scored!");
}

TEST(GainExperience, TheFloatingTextRestartsItsTweens) {
    SimScene g;
    platform::GameObject& label = g.Widget("experienceGainLabel");
    label.AddComponent<platform::Label>();
    auto& fade = label.AddComponent<platform::TweenAlpha>();
    auto& rise = label.AddComponent<platform::TweenPosition>();
    // Both tweens are moved off their start first, one finished and one midway, so a factor of 0
    // afterwards can only come from a restart.
    fade.Sample(1.0f);
    rise.Sample(0.6f);
    g.sm->GainExperience(100, "");
    EXPECT_FLOAT_EQ(fade.factor(), 0.0f);
    EXPECT_FLOAT_EQ(rise.factor(), 0.0f);
    EXPECT_TRUE(fade.isRunning());
    EXPECT_TRUE(rise.isRunning());
}

TEST(GainExperience, TamperedExperienceNearTheLimitNeverWraps) {
    SimScene g;
    // Adding 1000 here, or the member's share of 200 below, would pass INT_MAX, and signed
    // overflow is undefined. The sum has to be limited before the level's requirement is taken
    // off.
    g.sm->curExperience = INT_MAX - 5;
    g.AddMember(0, 3);
    g.sm->mateCurExperience[0] = INT_MAX - 1;
    g.sm->GainExperience(1000, "");
    EXPECT_EQ(g.sm->curLevel, 2);
    EXPECT_GT(g.sm->curExperience, 0);
    EXPECT_GT(g.sm->mateCurExperience[0], 0);
}

// A negative amount is ignored as a whole: it neither lowers the total nor drives it below zero.
TEST(GainExperience, NegativeGainsChangeNothing) {
    SimScene g;
    g.sm->curExperience = 300;
    g.sm->GainExperience(-5000, "");
    EXPECT_EQ(g.sm->curExperience, 300);
    EXPECT_EQ(g.sm->curLevel, 1);
}

TEST(GainExperience, TheExperienceHowlAddsItsBonusBeforeTheShare) {
    struct Case {
        int effect;
        int gain;
        int paid;
    };
    // bonus = whole part of (E * 0.005 + 0.05) * gain, in single precision: at E = 10 the factor is just
    // under 0.1, so 800 earns 79, not 80.
    const Case cases[] = {{0, 150, 157}, {10, 800, 879}, {4, 40, 42}, {0, 19, 19}};
    // With E = 4 the factor is 0.07, so 40 earns 2.8, cut to 2, and 42 is paid. The member then
    // gets 42 / 5 = 8. For 150 the share is 157 / 5 = 31, where a share taken before the bonus
    // would be 30. Every payment stays below the 1000 of level 1, so no level-up disturbs the
    // totals.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        SimScene g;
        platform::Label& text = g.Label("experienceGainLabel");
        g.AddMember(0, 1);
        g.sm->curExperience = 0;
        g.sm->howlBuffIsActive = true;
        g.sm->activeHowlBuffIndex = 1;
        g.sm->buffEffectIncreaseAmount = c.effect;
        g.sm->GainExperience(c.gain, "");
        EXPECT_EQ(g.sm->curExperience, c.paid);
        EXPECT_EQ(g.sm->mateCurExperience[0], c.paid / 5);
        EXPECT_EQ(text.text, "+" + std::to_string(c.paid) + " EXP");
    }
    // The gain is exactly the level 1 requirement, so any bonus wrongly added would be left over
    // as a total above 0.
    SimScene other;
    other.sm->curExperience = 0;
    other.sm->howlBuffIsActive = true;
    other.sm->activeHowlBuffIndex = 2; // another howl: no bonus
    other.sm->GainExperience(1000, "");
    EXPECT_EQ(other.sm->curExperience, 0); // the level-up took all of it
    EXPECT_EQ(other.sm->curLevel, 2);
}

TEST(HerdShare, AFifthOfEveryGainGoesToEachMemberUnderItsRecord) {
    SimScene g;
    g.sm->packIndexOrganization = {0, 4, 2, 3, 1, 5}; // herd slot 0 holds record 4
    g.AddMember(0, 1);
    g.AddMember(3, 7); // herd slot 3 holds record 1
    g.sm->GainExperience(150, "");
    EXPECT_EQ(g.sm->mateCurExperience[0], 30);
    EXPECT_EQ(g.sm->mateCurExperience[3], 30);
    EXPECT_EQ(g.Int("04WolfExperience"), 30);
    EXPECT_EQ(g.Int("01WolfExperience"), 30);
    // Empty herd slots get nothing and nothing is written for them.
    EXPECT_EQ(g.sm->mateCurExperience[1], 1);
    EXPECT_FALSE(g.Has("02WolfExperience"));

    // The share is a whole-number division, so 4 / 5 gives nothing and the member's total stays at
    // 30.
    g.sm->GainExperience(4, "");
    EXPECT_EQ(g.sm->mateCurExperience[0], 30);
    EXPECT_EQ(g.Int("04WolfExperience"), 30);
}

TEST(HerdShare, AMemberLevelsUpOnceItsBarFillsAndStopsAtOneHundred) {
    SimScene g;
    g.AddMember(0, 1);
    g.AddMember(1, 100);
    // Ten points short of full, a share of 1000 would overshoot by 990; the total must stop at
    // 50500 and the level at 100.
    g.sm->mateCurExperience[1] = SimManager::MateExperienceForLevel(100) - 10;
    g.sm->GainExperience(5000, ""); // 1000 each
    EXPECT_EQ(g.sm->mateCurrentLevel[0], 2);
    EXPECT_EQ(g.sm->mateCurExperience[0], 0);
    EXPECT_EQ(g.sm->mateExperienceToNextLevel[0], 1500);
    EXPECT_EQ(g.Int("01WolfLevel"), 2);
    EXPECT_EQ(g.sm->mateCurrentLevel[1], 100);
    EXPECT_EQ(g.sm->mateCurExperience[1], 50500);
    EXPECT_EQ(g.Int("02WolfExperience"), 50500);
}

TEST(GainLevel, RefillsAndAnnouncesAndRaisesTheHighestLevel) {
    SimScene g;
    platform::Label& announcement = g.Label("announcementLabel");
    g.sm->hungerAmount = 0.2f;
    g.sm->energyAmount = 0.1f;
    g.sm->curLevel = 4;
    g.sm->experienceToNextLevel = SimManager::ExperienceForLevel(4);
    // Gaining the whole requirement of level 4 fills the bar from any starting total that is not
    // negative.
    g.sm->GainExperience(SimManager::ExperienceForLevel(4), "");
    EXPECT_EQ(announcement.text, "LEVEL UP!");
    EXPECT_EQ(g.sm->highestWolfLevel, 5);
    EXPECT_FLOAT_EQ(g.sm->hungerAmount, 1.0f);
    EXPECT_FLOAT_EQ(g.sm->energyAmount, 1.0f);
    EXPECT_EQ(g.sm->curHealth, g.sm->maxHealth);
    ASSERT_FALSE(g.host.events.empty());
    EXPECT_EQ(g.host.events.back().second, "the horse reached level 5");
}

TEST(GainLevel, APlayedFoalGrowsUpAtFifteen) {
    SimScene g;
    g.sm->packIndexOrganization = {2, 1, 0, 3, 4, 5};
    g.sm->curPackIndex = 2;
    g.store.SetInt("02WolfAge", 1);
    g.sm->curLevel = 14;
    g.sm->experienceToNextLevel = SimManager::ExperienceForLevel(14);
    g.sm->GainExperience(SimManager::ExperienceForLevel(14), "");
    EXPECT_EQ(g.sm->curLevel, 15);
    EXPECT_EQ(g.Int("02WolfAge"), 0);
    // The age must remain stored as 0, not be removed: a grown horse keeps its key, while the
    // founder below has none.
    EXPECT_TRUE(g.Has("02WolfAge"));

    // The founder never changes its stored age.
    SimScene founder;
    founder.sm->curLevel = 14;
    founder.sm->experienceToNextLevel = SimManager::ExperienceForLevel(14);
    founder.sm->GainExperience(SimManager::ExperienceForLevel(14), "");
    EXPECT_FALSE(founder.Has("00WolfAge"));
}

// An achievement that a level-up completes pays its experience after the level-up, so the level it
// reaches gets its points once and the next level its own.
TEST(GainLevel, AchievementExperienceIsPaidAfterTheLevelUp) {
    SimScene g;
    platform::Label& text = g.Label("experienceGainLabel");
    g.sm->gameAchievements.resize(26);
    // Level 10 needs 6595, so the 7000 paid on reaching it also buys level 11 and leaves 405.
    g.sm->gameAchievements[8].experienceGain = 7000; // enough for level 11 as well
    g.sm->curExperience = 0;
    while (g.sm->curLevel < 9)
        g.LevelUp();
    EXPECT_EQ(g.Int("00AvailableSkillPoints"), 0);

    // The order matters here: if the reward were paid while level 10 was still being handled, the
    // nested level-up could give one level's points twice or skip the other's.
    g.LevelUp(); // to 10, which completes achievement 8
    EXPECT_EQ(g.sm->curLevel, 11);
    EXPECT_EQ(g.sm->curExperience, 7000 - SimManager::ExperienceForLevel(10));
    EXPECT_EQ(g.Int("0Achievement8"), 1);
    EXPECT_TRUE(g.sm->gameAchievements[8].isCompleted);
    EXPECT_EQ(text.text, "+7000 EXP Achievement Earned!");
    EXPECT_EQ(g.Int("00AvailableSkillPoints"), 1); // level 10
    EXPECT_EQ(g.Int("00AvailableBuffPoints"), 3);  // levels 5, 8 and 11
    EXPECT_EQ(g.Int("00AvailableStatPoints"), 3);  // levels 3, 6 and 9
    EXPECT_EQ(g.Int("00WolfLevel"), 11);
    EXPECT_EQ(g.Int("00WolfExperience"), g.sm->curExperience);
    // Level 10 finished before level 11 began.
    std::vector<std::string> levels;
    for (const auto& e : g.host.events)
        if (e.second.rfind("the horse reached level", 0) == 0)
            levels.push_back(e.second);
    ASSERT_GE(levels.size(), 2u);
    EXPECT_EQ(levels[levels.size() - 2], "the horse reached level 10");
    EXPECT_EQ(levels.back(), "the horse reached level 11");

    // Paid once per slot: a later completion pays nothing.
    g.sm->gameAchievements[8].isCompleted = false;
    // Only the flag in memory was cleared; the stored "0Achievement8" is still 1, so paying once
    // must not depend on the flag alone.
    g.sm->CheckAchievement(8);
    EXPECT_EQ(g.sm->curLevel, 11);
    EXPECT_EQ(g.sm->curExperience, 7000 - SimManager::ExperienceForLevel(10));
}

TEST(StatsPanel, ShowsLevelHealthExperienceAndTheStatFigures) {
    struct Case {
        int s2, s3, s4;
        int effect;
        bool growl;
        int growlIndex;
        const char *crit, *dodge, *defense, *speed;
    };
    // Crit and dodge are both 5 + 0.5 * s4, defence is s2 and speed is s3. In the growl 3 row, E =
    // 10 adds 10 to the stat before halving: 5 + 0.5 * (5 + 10) = 12.5, while dodge stays at 7.5.
    // In the growl 2 row, E = 1 adds 5.5 to defence: 2 + 5.5 = 7.5.
    const Case cases[] = {
        {0, 0, 0, 0, false, 0, "%5", "%5", "%0", "%0"},
        {3, 4, 5, 0, false, 0, "%7.5", "%7.5", "%3", "%4"},
        {0, 0, 1, 0, false, 0, "%5.5", "%5.5", "%0", "%0"},
        {10, 10, 10, 0, false, 0, "%10", "%10", "%10", "%10"},
        // Growl 3 adds E * 0.5 + 5 to the crit stat, growl 2 to defence; others change neither.
        {0, 0, 5, 10, true, 3, "%12.5", "%7.5", "%0", "%0"},
        {2, 0, 0, 1, true, 2, "%5", "%5", "%7.5", "%0"},
        {2, 0, 5, 1, true, 1, "%7.5", "%7.5", "%2", "%0"},
        {2, 0, 5, 1, false, 3, "%7.5", "%7.5", "%2", "%0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.crit) + " " + c.defense);
        SimScene g;
        for (const char* f :
             {"stats_critLabel", "stats_dodgeLabel", "stats_defenseLabel", "stats_speedLabel"})
            g.Label(f);
        // The stat arrays are indexed by record, so the played record 1 reads entry 1 even though
        // it stands in pack slot 0.
        g.sm->curPackIndex = 1;
        g.sm->packIndexOrganization = {1, 0, 2, 3, 4, 5};
        g.sm->stat_2_EffectIncreaseAmount[1] = c.s2;
        g.sm->stat_3_EffectIncreaseAmount[1] = c.s3;
        g.sm->stat_4_EffectIncreaseAmount[1] = c.s4;
        g.sm->stat_4_EffectIncreaseAmount[0] = 9; // another record's stats never show
        g.sm->buffEffectIncreaseAmount = c.effect;
        g.sm->growlBuffIsActive = c.growl;
        g.sm->activeGrowlBuffIndex = c.growlIndex;
        g.sm->UpdateStatsPanel();
        EXPECT_EQ(g.Text("stats_critLabel"), c.crit);
        EXPECT_EQ(g.Text("stats_dodgeLabel"), c.dodge);
        EXPECT_EQ(g.Text("stats_defenseLabel"), c.defense);
        EXPECT_EQ(g.Text("stats_speedLabel"), c.speed);
    }

    SimScene g;
    for (const char* f :
         {"stats_levelLabel", "stats_healthLabel", "stats_experienceLabel", "stats_attackLabel"})
        g.Label(f);
    g.sm->curLevel = 37;
    g.sm->curHealth = 1250;
    g.sm->maxHealth = 12000;
    g.sm->curExperience = 1250;
    // This is not level 37's requirement: the panel prints the stored field and does not work it
    // out again from the level.
    g.sm->experienceToNextLevel = 1460;
    g.sm->UpdateStatsPanel();
    EXPECT_EQ(g.Text("stats_levelLabel"), "37");
    EXPECT_EQ(g.Text("stats_healthLabel"), "1,250/12,000");
    EXPECT_EQ(g.Text("stats_experienceLabel"), "1,250/1,460");
    EXPECT_EQ(g.Text("stats_attackLabel"), ""); // no horse in this scene: left as it is

    PlayerController& horse = g.scene.CreateObject("Horse").AddComponent<PlayerController>();
    g.sm->curPlayer = &horse;
    horse.attackDamage = 27;
    g.sm->UpdateStatsPanel();
    EXPECT_EQ(g.Text("stats_attackLabel"), "27");
}

// The attack figure is the horse's own, recomputed by its level-up and by the strength stat.
TEST(StatsPanel, TheAttackFigureFollowsTheLevelAndStrength) {
    // These figures fit level / 2 + 2 cut to a whole number: level 11 gives 7.5, shown as 7.
    const std::pair<int, const char*> byLevel[] = {{2, "3"}, {11, "7"}, {50, "27"}, {100, "52"}};
    for (auto [level, attack] : byLevel) {
        SCOPED_TRACE(level);
        SimScene g;
        g.Label("stats_attackLabel");
        // The horse must be attached before the levels are gained, since its own level-up computes
        // the attack figure.
        g.sm->curPlayer = &g.scene.CreateObject("Horse").AddComponent<PlayerController>();
        g.sm->curExperience = 0;
        while (g.sm->curLevel < level)
            g.LevelUp();
        EXPECT_EQ(g.Text("stats_attackLabel"), attack);
    }
    SimScene g;
    g.Label("stats_attackLabel");
    g.sm->curPlayer = &g.scene.CreateObject("Horse").AddComponent<PlayerController>();
    g.sm->curExperience = 0;
    while (g.sm->curLevel < 11)
        g.LevelUp();
    // Levels 3, 6 and 9 have earned only three stat points by now, so the points for ten upgrades
    // are set by hand. 7.5 * 1.1 = 8.25 shows as 8, while scaling the already cut 7 would give
    // 7.7.
    g.sm->availableStatPoints = 10;
    for (int i = 0; i < 10; ++i)
        g.sm->IncreaseStat(2);
    EXPECT_EQ(g.Text("stats_attackLabel"), "8"); // modifier 1.1 at level 11
}

TEST(CheckHighestWolfLevel, TakesTheHighestOfTheHorseAndTheHerd) {
    SimScene g;
    g.sm->curLevel = 12;
    EXPECT_EQ(g.sm->CheckHighestWolfLevel(), 12);
    // Slot 4 is the last herd slot, so the search has to run to the end of the herd.
    g.sm->mateCurrentLevel[4] = 40;
    EXPECT_EQ(g.sm->CheckHighestWolfLevel(), 40);
    EXPECT_EQ(g.sm->highestWolfLevel, 40);
}

// Supplies the four ranks, each with a name and an availability flag per gender, index 0 male and
// 1 female. All flags start true.
class Ranks : public ::testing::Test {
protected:
    void SetUp() override {
        const char* names[4][2] = {
            {"Colt", "Filly"}, {"Stallion", "Mare"}, {"Guard", "Guard"}, {"Lead", "Lead"}};
        for (auto& pair : names)
            g.sm->possiblePackRanks.push_back({{pair[0], pair[1]}, {true, true}});
    }
    SimScene g;
};

// Each pair of levels sits on both sides of a threshold: 15, 30 and 60 open ranks 1, 2 and 3.
TEST_F(Ranks, FollowTheMinimumLevels) {
    const std::pair<int, int> levels[] = {{1, 0},  {14, 0}, {15, 1}, {29, 1},
                                          {30, 2}, {59, 2}, {60, 3}, {100, 3}};
    for (auto [level, rank] : levels) {
        g.sm->curLevel = level;
        g.sm->RefreshRanks();
        EXPECT_EQ(g.sm->packRanks[0], rank) << level;
    }
}

TEST_F(Ranks, OnlyTheFirstRecordAtSixtyLeads) {
    // Record 0 takes the top rank, so record 2 falls back to rank 2 despite its higher level.
    // packRanks is indexed by record, not by pack slot.
    g.sm->curLevel = 65;            // record 0
    g.sm->mateCurrentLevel[0] = 20; // record 1
    g.sm->mateCurrentLevel[1] = 70; // record 2
    g.sm->RefreshRanks();
    EXPECT_EQ(g.sm->packRanks, (std::array<int, 6>{3, 1, 2, 0, 0, 0}));

    // Played as record 2 (now in pack slot 0), the lower record still leads.
    g.sm->packIndexOrganization = {2, 1, 0, 3, 4, 5};
    // Herd slot 1 now holds record 0, so its level of 65 goes into mateCurrentLevel[1] and the
    // horse's 70 belongs to record 2. The expected ranks are therefore unchanged.
    g.sm->curPackIndex = 2;
    g.sm->curLevel = 70;
    g.sm->mateCurrentLevel[1] = 65;
    g.sm->RefreshRanks();
    EXPECT_EQ(g.sm->packRanks, (std::array<int, 6>{3, 1, 2, 0, 0, 0}));
    // Every refresh starts over: lowering the leader hands the top rank on.
    g.sm->mateCurrentLevel[1] = 40;
    // Record 0 at 40 now earns only rank 2, which leaves the top rank to record 2 at 70. Were the
    // availability flag not reset on each refresh, nobody could take it.
    g.sm->RefreshRanks();
    EXPECT_EQ(g.sm->packRanks, (std::array<int, 6>{2, 1, 3, 0, 0, 0}));
}

TEST_F(Ranks, TheLeadingRankIsTrackedPerGender) {
    g.sm->playerGenderIndex = 1;
    g.sm->curLevel = 60;
    g.sm->mateCurrentLevel[0] = 60;
    g.sm->possiblePackRanks[3].isAvailable[0] = false; // a stale male flag has no say for a mare
    g.sm->RefreshRanks();
    EXPECT_EQ(g.sm->packRanks[0], 3);
    EXPECT_EQ(g.sm->packRanks[1], 2);
    EXPECT_FALSE(g.sm->possiblePackRanks[3].isAvailable[1]);
}

// With no rank data loaded, the rank list is empty and gender 7 lies outside the two flags, so
// neither may be used as an index; level 90 still gives rank 0.
TEST(RanksWithoutData, EveryoneIsRankZero) {
    SimScene g;
    g.sm->curLevel = 90;
    g.sm->playerGenderIndex = 7; // tampered
    g.sm->RefreshRanks();
    EXPECT_EQ(g.sm->packRanks, (std::array<int, 6>{}));
}

} // namespace
