// Death and the reset: the camera that watches a fall, and what the reset puts back.
#include <gtest/gtest.h>

#include <cmath>

#include "player/chase_camera.h"
#include "player/game_fixture.h"
#include "player/smooth_follow_camera.h"

using platform::Vec3;

TEST(DeathFall, AFollowCameraWatchesTheFallAndTheResetHandsBackToTheOrbitCamera) {
    player_test::Game g;
    g.Start();
    PlayerController& horse = g.horse();
    SmoothFollowCamera* watcher = horse.deathFallCamera.Get();
    ASSERT_NE(watcher, nullptr);
    EXPECT_FALSE(watcher->enabled());

    g.Place(Vec3(150, -14, 150), 3); // inside the death pit's zone
    ASSERT_TRUE(g.manager().playerIsDying);
    EXPECT_TRUE(watcher->enabled());
    EXPECT_FALSE(horse.myCamController->enabled());
    g.Seconds(1.0);
    platform::Transform& cam = watcher->transform();
    Vec3 toHorse = horse.transform().position() - cam.position();
    float length = std::sqrt(toHorse.x * toHorse.x + toHorse.y * toHorse.y + toHorse.z * toHorse.z);
    ASSERT_GT(length, 0.1f);
    Vec3 forward = cam.forward();
    float facing = (forward.x * toHorse.x + forward.y * toHorse.y + forward.z * toHorse.z) / length;
    EXPECT_GT(facing, 0.99f) << "the camera looks at the falling horse";
    EXPECT_GT(cam.position().y, horse.transform().position().y) << "from above";

    g.Seconds(3.6);
    ASSERT_FALSE(g.manager().playerIsDying);
    EXPECT_FALSE(watcher->enabled());
    EXPECT_TRUE(horse.myCamController->enabled());
}
