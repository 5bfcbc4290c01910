/*
 * Checks the easing curves, which turn progress from 0 to 1 into an eased value, and the table
 * that maps numbers to them. Some tests walk the whole table through kEaseCount and EaseFromIndex,
 * so an added curve is covered at once; if it ends at zero, overshoots or bounces, it must also
 * join the exceptions written in those loops. Others compare chosen points or follow the shape of
 * Shake.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "platform/tween/easing.h"

using namespace platform;

namespace {

// Makes an owned string, so names can be joined with + and stored in a set.
std::string Name(Ease e) {
    return std::string(EaseName(e));
}

TEST(Easing, EveryCurveStartsAtZeroAndEndsExactly) {
    for (int i = 0; i < kEaseCount; ++i) {
        Ease e = EaseFromIndex(i);
        SCOPED_TRACE(Name(e));
        // Exact equality is meant: the usual exponential 2^(10t - 10) gives about 0.001 at t = 0,
        // so such a curve needs its start handled apart.
        EXPECT_EQ(ApplyEase(e, 0.0f), 0.0f);
        EXPECT_EQ(ApplyEase(e, 1.0f), e == Ease::Shake ? 0.0f : 1.0f);
        // Progress outside [0, 1] is clamped rather than extrapolated.
        EXPECT_EQ(ApplyEase(e, -0.5f), 0.0f);
        EXPECT_EQ(ApplyEase(e, 3.0f), ApplyEase(e, 1.0f));
        EXPECT_EQ(ApplyEase(e, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    }
}

TEST(Easing, ValuesAtChosenProgress) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Expected values follow the curve formulas. InExpo at 0.5 is 2^-5 = 0.03125; Shake fits (1 -
    // t) * sin(6 * pi * t), so at 0.25 it is 0.75 * -1 = -0.75.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::InOutSine, 0.25f, 0.1464466f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InOutSine, 0.75f, 0.8535534f},
        {Ease::InSine, 0.5f, 0.2928932f},
        {Ease::OutSine, 0.5f, 0.7071068f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutCubic, 0.75f, 0.9375f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.5f, 0.5f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.5f, 0.5f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        // First peak of the wobble, a quarter of a swing in, already decayed by 1/12.
        {Ease::Shake, 1.0f / 12.0f, 11.0f / 12.0f},
        {Ease::Shake, 0.25f, -0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.ease) + " at " + std::to_string(c.t));
        EXPECT_NEAR(ApplyEase(c.ease, c.t), c.expected, 2e-6f);
    }
}

TEST(Easing, CurvesThatNeitherOvershootNorBounceNeverTurnBack) {
    for (int i = 0; i < kEaseCount; ++i) {
        Ease e = EaseFromIndex(i);
        if (e == Ease::InBack || e == Ease::OutBack || e == Ease::InOutBack || e == Ease::OutBounce ||
            e == Ease::Shake)
            continue;
        SCOPED_TRACE(Name(e));
        float previous = 0.0f;
        for (int s = 1; s <= 1000; ++s) {
            float v = ApplyEase(e, static_cast<float>(s) / 1000.0f);
            // The slack of 1e-6 forgives float rounding between neighbouring steps. ASSERT leaves
            // the test at the first bad step, which spares up to a thousand repeated failures.
            ASSERT_GE(v, previous - 1e-6f) << "at step " << s;
            ASSERT_LE(v, 1.0f);
            previous = v;
        }
    }
}

TEST(Easing, ShakeSwingsBothWaysAndDiesDown) {
    float firstHalf = 0.0f;
    float lastTenth = 0.0f;
    bool below = false;
    bool above = false;
    for (int s = 1; s < 1000; ++s) {
        float t = static_cast<float>(s) / 1000.0f;
        float v = ApplyEase(Ease::Shake, t);
        below = below || v < -0.1f;
        above = above || v > 0.1f;
        if (t < 0.5f)
            firstHalf = std::max(firstHalf, std::fabs(v));
        if (t > 0.9f)
            lastTenth = std::max(lastTenth, std::fabs(v));
    }
    EXPECT_TRUE(below && above);
    // The first peak, 11/12 near t = 1/12, clears 0.8; past t = 0.9 the factor 1 - t holds the
    // swing under 0.1.
    EXPECT_GT(firstHalf, 0.8f);
    EXPECT_LT(lastTenth, 0.1f);
}

TEST(Easing, NumberedTableMapsDataSettingsAndReadsStrangersAsLinear) {
    struct Case {
        int index;
        Ease expected;
    };
    // kEaseCount is the first index past the table, so it checks the upper edge, as -1 checks the
    // lower.
    const Case cases[] = {
        {0, Ease::Linear},          {1, Ease::InOutSine},    {2, Ease::InSine}, {3, Ease::OutSine},
        {6, Ease::InOutQuad},       {9, Ease::InOutCubic},   {20, Ease::Shake}, {-1, Ease::Linear},
        {kEaseCount, Ease::Linear}, {1000000, Ease::Linear},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EaseFromIndex(c.index), c.expected) << c.index;

    std::set<std::string> names;
    for (int i = 0; i < kEaseCount; ++i) {
        // Index and enumerator value must agree, so reordering the enum would change what numbers
        // in data mean.
        EXPECT_EQ(static_cast<int>(EaseFromIndex(i)), i);
        names.insert(Name(EaseFromIndex(i)));
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(kEaseCount)) << "every entry has its own name";

    // A value cast from outside the table still eases, as linear.
    auto stranger = static_cast<Ease>(77);
    EXPECT_FLOAT_EQ(ApplyEase(stranger, 0.3f), 0.3f);
    EXPECT_EQ(EaseName(stranger), "Linear");
}

} // namespace
