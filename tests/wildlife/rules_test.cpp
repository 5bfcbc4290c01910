// The pure rules of wild animals: level scaling, distance bands, poison ticks and the pace draw.
#include <gtest/gtest.h>

#include "wildlife/enemy_aggressive_script.h"
#include "wildlife/enemy_idle_behavior.h"

namespace {

using Band = EnemyAggressiveScript::Distance;
using Pace = EnemyIdleBehavior::Speed;

// Level is counted from 1, so level 1 leaves the base value unchanged. The division keeps its
// fraction: at level 2, health 80 becomes (1 / 6 + 1) x 80 = 93.33 and rounds up to 94, where
// whole-number division would leave 80.
TEST(WildRules, HealthDamageAndExperienceScaleWithTheLevelRoundedUp) {
    struct Case {
        int level;
        int health80, health100; // ceil(((L - 1) / 6 + 1) x base)
        int damage9, damage5;    // ceil(((L - 1) x 0.25 + 1) x base)
        int exp250, exp150;      // ceil(((L - 1) / 100 + 1) x base)
    };
    // Levels 7 and 101 give exact results, such as (6 / 6 + 1) x 80 = 160 health and (100 / 100 +
    // 1) x 250 = 500 experience. A tiny floating-point excess before the rounding up would show
    // there as one too many.
    const Case cases[] = {
        {1, 80, 100, 9, 5, 250, 150},          {2, 94, 117, 12, 7, 253, 152},
        {4, 120, 150, 16, 9, 258, 155},        {7, 160, 200, 23, 13, 265, 159},
        {10, 200, 250, 30, 17, 273, 164},      {11, 214, 267, 32, 18, 275, 165},
        {51, 747, 934, 122, 68, 375, 225},     {100, 1400, 1750, 232, 129, 498, 299},
        {101, 1414, 1767, 234, 130, 500, 300}, {200, 2734, 3417, 457, 254, 748, 449},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(EnemyAggressiveScript::ScaledHealth(c.level, 80), c.health80);
        EXPECT_EQ(EnemyAggressiveScript::ScaledHealth(c.level, 100), c.health100);
        EXPECT_EQ(EnemyAggressiveScript::ScaledDamage(c.level, 9), c.damage9);
        EXPECT_EQ(EnemyAggressiveScript::ScaledDamage(c.level, 5), c.damage5);
        EXPECT_EQ(EnemyAggressiveScript::ScaledExperience(c.level, 250), c.exp250);
        EXPECT_EQ(EnemyAggressiveScript::ScaledExperience(c.level, 150), c.exp150);
    }
}

// The edges move with the reach: tooclose ends at reach, close at reach + 1 and medium at reach +
// 5. With reach 4.5, a distance of 5.5 is still close and 9.5 still medium, while 9.6 is far.
TEST(WildRules, DistanceBandsCloseAtTheirUpperEdge) {
    struct Case {
        float d, reach;
        Band band;
    };
    const Case cases[] = {
        {0.0f, 3.0f, Band::tooclose}, {3.0f, 3.0f, Band::tooclose}, {3.01f, 3.0f, Band::close},
        {4.0f, 3.0f, Band::close},    {4.01f, 3.0f, Band::medium},  {8.0f, 3.0f, Band::medium},
        {8.01f, 3.0f, Band::far},     {13.0f, 3.0f, Band::far},     {5.5f, 4.5f, Band::close},
        {9.5f, 4.5f, Band::medium},   {9.6f, 4.5f, Band::far},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "d " << c.d << " reach " << c.reach);
        EXPECT_EQ(EnemyAggressiveScript::BandFor(c.d, c.reach), c.band);
    }
}

// The hundredth is cut off, not rounded, so 299 gives 2 and only 300 gives 3. The clamp comes on
// top: 0 and -50 are lifted to 1, and 99999 is held at 200.
TEST(WildRules, PoisonTicksAHundredthOfTheHitKeptBetweenOneAndTwoHundred) {
    const std::pair<int, int> cases[] = {{0, 1},   {1, 1},   {199, 1}, {200, 2},     {250, 2},
                                         {299, 2}, {300, 3}, {-50, 1}, {20000, 200}, {99999, 200}};
    for (auto [hit, tick] : cases) {
        SCOPED_TRACE(hit);
        EXPECT_EQ(EnemyAggressiveScript::PoisonTick(hit), tick);
    }
}

// The draw r is passed in rather than made inside, so both edges can be hit exactly. The lower
// edge is open and the upper one closed: 0.2 already walks and 0.6 still walks.
TEST(WildRules, PaceDrawRunsBelowTheRunningChanceAndWalksUpToTheWalkingChance) {
    struct Case {
        float r, running, walking;
        bool alwayRun;
        Pace pace;
    };
    // With both chances at 0, a draw of 0.0 still walks, because 0 < 0 fails but 0 <= 0 holds.
    // alwayRun overrides the draw altogether.
    const Case cases[] = {
        {0.0f, 0.2f, 0.6f, false, Pace::normal},  {0.199f, 0.2f, 0.6f, false, Pace::normal},
        {0.2f, 0.2f, 0.6f, false, Pace::slow},    {0.6f, 0.2f, 0.6f, false, Pace::slow},
        {0.601f, 0.2f, 0.6f, false, Pace::still}, {0.999f, 0.2f, 0.6f, false, Pace::still},
        {0.999f, 0.2f, 0.6f, true, Pace::normal}, {0.6f, 0.2f, 0.6f, true, Pace::normal},
        {0.3f, 0.0f, 0.0f, false, Pace::still},   {0.0f, 0.0f, 0.0f, false, Pace::slow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "r " << c.r << " run " << c.running << " walk " << c.walking
                                        << (c.alwayRun ? " alwayRun" : ""));
        EXPECT_EQ(EnemyIdleBehavior::ChoosePace(c.r, c.running, c.walking, c.alwayRun), c.pace);
    }
}

} // namespace
