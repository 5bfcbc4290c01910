// The sun's course through the day and night, the sky clock the world sets up, and the rain holder that
// rides over the camera.
#include <gtest/gtest.h>

#include "platform/render/light.h"
#include "platform/sky/sky.h"
#include "support/bare_scene.h"
#include "support/game.h"
#include "world/day_night_cycle.h"
#include "world/rain_conrtoller.h"

using platform::Vec3;

TEST(DayNightCycle, TheSunRisesAtSunriseStandsHighestHalfwayAndSetsAtSunset) {
    struct Case {
        float hour;
        float elevation;
    };
    // Sunrise 6, sunset 19: a 13-hour day and an 11-hour night.
    const Case cases[] = {{6.0f, 0.0f},     {12.5f, 90.0f}, {19.0f, 180.0f}, {0.5f, 270.0f},
                          {5.99f, 359.84f}, {30.0f, 0.0f},  {-23.5f, 270.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        EXPECT_NEAR(DayNightCycle::SunElevation(c.hour, 6.0f, 19.0f), c.elevation, 0.01f);
    }
}

TEST(DayNightCycle, TheWorldStartsItsClockAtEightAndTheSunShinesDownAtNoonAndUpAtNight) {
    support::Game g;
    g.Start();
    platform::Sky& sky = platform::Sky::Of(g.scene());
    EXPECT_NEAR(sky.hour(), 8.0f, 0.01f);
    EXPECT_FLOAT_EQ(sky.dayLengthMinutes(), 25.0f);
    EXPECT_FLOAT_EQ(sky.sunriseHour(), 6.0f);
    EXPECT_FLOAT_EQ(sky.sunsetHour(), 19.0f);
    platform::Light* sun = g.sm().gameDirLight.Get();
    ASSERT_NE(sun, nullptr);

    sky.SetHour(12.5f);
    g.Frames(1);
    EXPECT_NEAR(sun->transform().forward().y, -1.0f, 1e-3f);
    EXPECT_NEAR(sun->intensity, 1.0f, 1e-4f);

    sky.SetHour(7.0f); // morning light comes from the east
    g.Frames(1);
    EXPECT_LT(sun->transform().forward().x, -0.5f);
    EXPECT_LT(sun->transform().forward().y, 0.0f);

    sky.SetHour(0.5f);
    g.Frames(1);
    EXPECT_GT(sun->transform().forward().y, 0.99f);
    EXPECT_NEAR(sun->intensity, 0.1f, 1e-4f);
}

TEST(RainConrtoller, FollowsTheMainCameraInXAndZAndKeepsItsOwnHeight) {
    support::BareScene w;
    platform::GameObject& camera = w.scene.CreateObject("Camera");
    camera.SetTag("MainCamera");
    platform::GameObject& holder = w.scene.CreateObject("RainHolder");
    holder.transform().SetPosition(Vec3(0.0f, 3.0f, 0.0f));
    holder.AddComponent<RainConrtoller>();
    camera.transform().SetPosition(Vec3(12.0f, 40.0f, -7.0f));
    w.scene.Frame(0.02f);
    EXPECT_EQ(holder.GetComponent<RainConrtoller>()->_Player.Get(), &camera);
    Vec3 p = holder.transform().position();
    EXPECT_FLOAT_EQ(p.x, 12.0f);
    EXPECT_FLOAT_EQ(p.y, 3.0f);
    EXPECT_FLOAT_EQ(p.z, -7.0f);

    camera.SetActive(false); // a camera gone since the start leaves the rain where it is
    w.scene.Destroy(camera);
    w.scene.Frame(0.02f);
    w.scene.Frame(0.02f);
    EXPECT_FLOAT_EQ(holder.transform().position().x, 12.0f);
}
