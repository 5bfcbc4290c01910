/*
 * Checks how a look-at component turns an animal toward a goal, either by a fraction of the
 * remaining turn per frame or in one snap. LookScene lays out the pair with the goal 90 degrees to
 * the right and leaves the target unset, so a test chooses mode and target, runs frames and
 * measures the angle left. GoalMover shifts the goal within a frame to pin the order of hooks.
 */
#include <gtest/gtest.h>

#include "platform/scene.h"
#include "support/bare_scene.h"
#include "world/smooth_look_at.h"

using namespace platform;

namespace {

struct LookScene : support::BareScene {
    GameObject& animal = scene.CreateObject("Animal");
    GameObject& goal = scene.CreateObject("Goal");
    // Members are initialised in declaration order, so animal has to stay above look, which is
    // added to it.
    SmoothLookAt& look = animal.AddComponent<SmoothLookAt>();

    LookScene() { goal.transform().SetPosition(Vec3(10, 0, 0)); } // 90 degrees to the animal's right
    float AngleToGoal() const {
        Vec3 to = goal.transform().position() - animal.transform().position();
        // Compares whole rotations, so a wrong pitch or roll counts as well as a wrong heading.
        return math::Angle(animal.transform().rotation(), math::LookRotation(to));
    }
};

// Moves its object's goal during the frame step: the look-at must follow it in the same frame.
class GoalMover : public Component {
public:
    GameObject* goal = nullptr;
    Vec3 to{0.0f};
    void Update() override { goal->transform().SetPosition(to); }
};

TEST(SmoothLookAt, WithoutTargetOrWhenDisabledNothingTurns) {
    for (bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "smooth" : "snap");
        LookScene w;
        w.look.smooth = smooth;
        w.animal.transform().SetEulerAngles(Vec3(0, 30, 0));
        w.scene.Frame(0.02f);
        EXPECT_NEAR(w.animal.transform().eulerAngles().y, 30.0f, 1e-3f);

        w.look.target = &w.goal;
        w.look.SetEnabled(false);
        w.scene.Frame(0.02f);
        EXPECT_NEAR(w.animal.transform().eulerAngles().y, 30.0f, 1e-3f);
    }
}

TEST(SmoothLookAt, SmoothTurnCoversFrameTimeTimesDampingOfTheRemainingTurn) {
    LookScene w;
    w.look.target = &w.goal;
    float before = w.AngleToGoal();
    w.scene.Frame(0.02f); // 0.02 s x damping 6: 12 % of the way
    EXPECT_NEAR(w.AngleToGoal(), before * 0.88f, 0.05f);
    EXPECT_NEAR(w.animal.transform().eulerAngles().y, 90.0f * 0.12f, 0.05f);
}

TEST(SmoothLookAt, AFractionOfOneOrMoreReachesTheLookRotationInOneFrame) {
    // At damping 6 these give fractions of 1 and 1.5; uncapped, the second would swing past the
    // goal to 135 degrees.
    for (float dt : {1.0f / 6.0f, 0.25f}) {
        SCOPED_TRACE(dt);
        LookScene w;
        w.look.target = &w.goal;
        w.scene.Frame(dt);
        EXPECT_NEAR(w.AngleToGoal(), 0.0f, 0.05f);
    }
}

TEST(SmoothLookAt, SnapFacesTheTargetAndStaysThere) {
    LookScene w;
    w.look.smooth = false;
    w.look.target = &w.goal;
    for (int i = 0; i < 3; ++i) {
        w.scene.Frame(0.02f);
        SCOPED_TRACE(i);
        EXPECT_NEAR(w.AngleToGoal(), 0.0f, 0.05f);
    }
}

TEST(SmoothLookAt, FollowsAGoalMovedByAFrameHookOfTheSameFrame) {
    LookScene w;
    w.look.smooth = false;
    w.look.target = &w.goal;
    // A look-at that ran before this hook would still face the goal's old place, at 90 degrees.
    auto& mover = w.goal.AddComponent<GoalMover>();
    mover.goal = &w.goal;
    mover.to = Vec3(0, 0, -10); // behind the animal
    w.scene.Frame(0.02f);
    EXPECT_NEAR(w.animal.transform().eulerAngles().y, 180.0f, 0.05f);
}

TEST(SmoothLookAt, ATargetOnTheSameSpotOrGoneLeavesTheRotation) {
    LookScene w;
    w.animal.transform().SetEulerAngles(Vec3(0, 45, 0));
    w.look.target = &w.goal;
    // With both at the same point the direction has zero length and gives no heading, so the turn
    // of 45 must stay.
    w.goal.transform().SetPosition(w.animal.transform().position());
    w.scene.Frame(0.02f);
    EXPECT_NEAR(w.animal.transform().eulerAngles().y, 45.0f, 1e-3f);

    w.scene.Destroy(w.goal);
    w.scene.Frame(0.02f);
    w.scene.Frame(0.02f);
    EXPECT_FALSE(w.look.target);
    EXPECT_NEAR(w.animal.transform().eulerAngles().y, 45.0f, 1e-3f);
}

} // namespace
