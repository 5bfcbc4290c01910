#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/hud/widget.h"
#include "platform/physics/rigidbody.h"
#include "support/game.h"

using support::Game;

namespace {

// The goal in the world pays once per ball that enters it, and only for a ball.
TEST(GoalInTheWorld, ABallRolledIntoTheGoalScoresAndAnythingElseDoesNot) {
    Game g;
    g.Start();
    g.Frames(10);
    platform::GameObject* ball = g.scene().Find("SoccerBall");
    ASSERT_NE(ball, nullptr);
    SimManager& sm = g.sm();
    int before = sm.curExperience;

    // The horse itself walking through the goal is no goal.
    g.Place(platform::Vec3(20, 0.2f, 52));
    g.horse().transform().SetPosition(platform::Vec3(20, 0.2f, 55));
    g.Frames(10);
    EXPECT_EQ(sm.curExperience, before);
    g.Place(platform::Vec3(0, 0.2f, -10));

    auto* body = ball->GetComponent<platform::Rigidbody>();
    body->SetVelocity(platform::Vec3(0, 0, 16));
    g.Seconds(3);
    EXPECT_EQ(sm.curExperience, before + 100);
    EXPECT_NE(sm.experienceGainLabel->text.find("Goal Scored!"), std::string::npos);
    EXPECT_EQ(platform::AudioSystem::Of(g.scene()).PlayCountOf("goalCheer"), 1u);
}

} // namespace
