/*
 * Pins down the conventions of the math helpers: axis directions, angle ranges, clamping and
 * tolerances. Results are compared through ExpectVec or as the angle between two rotations,
 * because float trigonometry is not exact.
 */
#include <gtest/gtest.h>

#include "platform/math.h"

using namespace platform;
using namespace platform::math;

namespace {

void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Positive yaw turns forward from +z towards +x, positive pitch tips it down, and roll leaves it
// unchanged.
TEST(Math, EulerRotatesTheForwardAxisInTheGameFrame) {
    struct Case {
        Vec3 euler;
        Vec3 forward;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}},    {{0, 90, 0}, {1, 0, 0}},  {{0, 180, 0}, {0, 0, -1}},
        {{0, 270, 0}, {-1, 0, 0}}, {{90, 0, 0}, {0, -1, 0}}, {{-90, 0, 0}, {0, 1, 0}},
        {{0, 0, 90}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        ExpectVec(Euler(c.euler) * kForward, c.forward);
    }
    // Roll turns up toward -x (positive roll about +Z).
    ExpectVec(Euler(0, 0, 90) * kUp, {-1, 0, 0});
}

TEST(Math, EulerReadsBackInZeroTo360) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 270, 180}, {350, 45, 0}, {30, 300, 200}};
    for (const Vec3& e : cases) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
        Vec3 back = ToEuler(Euler(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Same rotation, whichever equivalent angles come back.
        EXPECT_LT(Angle(Euler(back), Euler(e)), 0.1f); // float acos near 1 is coarse
    }
    // Negative angles come back wrapped: -10 reads as 350 and -90 as 270.
    ExpectVec(ToEuler(Euler(-10, -90, 0)), {350, 270, 0}, 1e-3f);
}

TEST(Math, LookRotationTurnsForwardOntoTheDirection) {
    // Takes in directions of any length, as well as straight up and down, where world up gives no
    // hint for the roll.
    const Vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}, {0, -1, 0}, {-3, 0.5f, 2}};
    for (const Vec3& d : dirs) {
        SCOPED_TRACE(testing::Message() << d.x << "," << d.y << "," << d.z);
        Quat q = LookRotation(d);
        ExpectVec(q * kForward, Normalized(d));
    }
    // Up stays as close to world up as it can.
    ExpectVec(LookRotation({1, 0, 0}) * kUp, {0, 1, 0});
    // Degenerate input gives the identity.
    EXPECT_LT(Angle(LookRotation({0, 0, 0}), kIdentity), 1e-3f);
}

TEST(Math, ScalarHelpers) {
    // LerpAngle takes the short way and does not wrap: 350 + 20 * 0.5 = 360. DeltaAngle from 10 to
    // 350 is 340, which wraps to -20.
    EXPECT_FLOAT_EQ(LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(DeltaAngle(10.0f, 350.0f), -20.0f);
    // The raw result is (5 - 2) / (4 - 2) = 1.5, clamped to 1. An empty range gives 0 instead of a
    // division by zero.
    EXPECT_FLOAT_EQ(InverseLerp(2.0f, 4.0f, 5.0f), 1.0f);
    EXPECT_FLOAT_EQ(InverseLerp(2.0f, 2.0f, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ(Lerp(0.0f, 10.0f, 1.5f), 10.0f);
    ExpectVec(ProjectOnPlane({1, 2, 3}, {0, 1, 0}), {1, 0, 3});
    EXPECT_FLOAT_EQ(WrapAngle360(-90.0f), 270.0f);
}

// Halfway from 350 to 10 is 0; the long way round would give 180.
TEST(Math, SlerpAndLerpTakeTheShortWay) {
    Quat a = Euler(0, 350, 0), b = Euler(0, 10, 0);
    ExpectVec(ToEuler(Slerp(a, b, 0.5f)), {0, 0, 0}, 1e-3f);
    ExpectVec(ToEuler(Lerp(a, b, 0.5f)), {0, 0, 0}, 1e-3f);
}

TEST(Math, ColoursCompareWithinTolerance) {
    // A difference of about 0.000001 counts as equal, and one of 0.0001 does not.
    EXPECT_TRUE(ApproximatelyEqual({1, 1, 1, 1}, {1, 1, 1, 0.999999f}));
    EXPECT_FALSE(ApproximatelyEqual({1, 1, 1, 1}, {1, 1, 1, 0.9999f}));
}

} // namespace
