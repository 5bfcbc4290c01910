// The herd members' rules that are plain arithmetic: distance bands, gait draws, treat walks, strength.
#include <gtest/gtest.h>

#include "herd/mate_aggressive_script.h"
#include "herd/mate_behavior_controller.h"
#include "herd/mate_death_timer.h"
#include "herd/mate_follow_behavior.h"
#include "herd/mate_idle_behavior.h"

namespace {

using Band = MateFollowBehavior::Distance;
using Gait = MateIdleBehavior::Speed;

// The template's follow distance: 30 of it stays below the 12-unit wander hand-over.
constexpr float kF = 0.3f;

// Each bound belongs to the nearer band. With f at 0.3, a distance of 18.01 is toofar but 18 is
// still far, and 9.01 is far but 9 no longer is. From 9 down the surrounding flag decides: 0.31 is
// close with it and tooclose without it, while 0 is tooclose either way.
TEST(HerdRules, DistanceBandsAtTheirEdges) {
    struct Case {
        float d;
        bool surrounding;
        Band band;
    };
    const Case cases[] = {
        {60 * kF + 0.01f, false, Band::toofar}, {60 * kF, false, Band::far},
        {30 * kF + 0.01f, false, Band::far},    {30 * kF, false, Band::tooclose},
        {kF + 0.01f, false, Band::tooclose},    {kF + 0.01f, true, Band::close},
        {30 * kF, true, Band::close},           {kF, true, Band::tooclose},
        {0.0f, true, Band::tooclose},           {0.0f, false, Band::tooclose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "d=" << c.d << " surrounding=" << c.surrounding);
        EXPECT_EQ(MateFollowBehavior::BandFor(c.d, kF, c.surrounding), c.band);
    }
    // Handed to wandering at 30 f, a member is well inside the 12 units that hand it back.
    EXPECT_LT(MateFollowBehavior::kFarBands * kF, MateIdleBehavior::kFollowHandOverDistance);
}

TEST(HerdRules, WanderingDrawTable) {
    struct Case {
        int r;
        bool water;
        Gait gait;
    };
    // The rows sit on the edges of the draw ranges, 1 and 6 for slow, 7 and 9 for still, so a
    // bound shifted by one fails. Water changes the outcome of draw 0, which turns from normal to
    // still.
    const Case cases[] = {
        {0, false, Gait::normal}, {0, true, Gait::still},  {1, false, Gait::slow},  {1, true, Gait::slow},
        {6, false, Gait::slow},   {7, false, Gait::still}, {9, false, Gait::still}, {9, true, Gait::still},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "r=" << c.r << " water=" << c.water);
        EXPECT_EQ(MateIdleBehavior::GaitFor(c.r, c.water), c.gait);
    }
}

// The time is a tenth of the distance, held between the two limits: 12 units take 1.2 s, 3 units
// would take 0.3 s and are raised to 0.5, and 30 units would take 3 s and are cut to 2.
TEST(HerdRules, TreatWalkTakesAtLeastHalfASecondAndAtMostTwo) {
    EXPECT_FLOAT_EQ(MateBehaviorController::TreatTravelTime(30.0f), 2.0f);
    EXPECT_FLOAT_EQ(MateBehaviorController::TreatTravelTime(3.0f), 0.5f);
    EXPECT_FLOAT_EQ(MateBehaviorController::TreatTravelTime(12.0f), 1.2f);
    EXPECT_FLOAT_EQ(MateBehaviorController::TreatTravelTime(0.0f), 0.5f);
}

TEST(HerdRules, StrengthFollowsLevelAndStatPoints) {
    struct Case {
        int level;
        int attackStat, speedStat, critStat;
        int damage;
        float speed;
    };
    // Speed is 10 plus 0.01 for each level above the first, so level 100 gives 10.99. Damage
    // starts at 2 and gains 2 per five levels, so level 11 gives 6. Ten attack points double the 4
    // of level 6 to 8.
    const Case cases[] = {
        {1, 0, 0, 0, 2, 10.0f},  {5, 0, 0, 0, 4, 10.04f},    {6, 0, 0, 0, 4, 10.05f},
        {11, 0, 0, 0, 6, 10.1f}, {100, 0, 0, 0, 42, 10.99f}, {6, 10, 0, 0, 8, 10.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " attack stat " << c.attackStat);
        MateAggressiveScript a;
        a.UpdateStatBoosters(3, c.attackStat, c.speedStat, c.critStat);
        a.UpdateStatsForLevel(c.level);
        EXPECT_EQ(a.attackDamage, c.damage);
        EXPECT_FLOAT_EQ(a.movementSpeed, c.speed);
        EXPECT_FALSE(a.dead);
    }
    MateAggressiveScript a;
    // Ten points bring either modifier to 2. No level is applied here, so the values are read
    // straight after the boosters are set.
    a.UpdateStatBoosters(0, 0, 10, 10);
    EXPECT_FLOAT_EQ(a.attackSpeedModifier, 2.0f);
    EXPECT_FLOAT_EQ(a.critChanceModifier, 2.0f);
}

TEST(HerdRules, CountdownReadsWholeMinutesAndSeconds) {
    struct Case {
        float left;
        const char* text;
    };
    // Fractions are cut, not rounded: 29.983 reads 0:29. Seconds are padded to two digits and
    // minutes are not, and a countdown that has run slightly below zero still reads 0:00.
    const Case cases[] = {{30.0f, "0:30"}, {29.983f, "0:29"}, {27.5f, "0:27"}, {9.99f, "0:09"},
                          {0.5f, "0:00"},  {75.0f, "1:15"},   {-0.02f, "0:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(MateDeathTimer::FormatTime(c.left), c.text) << c.left;
}

} // namespace
