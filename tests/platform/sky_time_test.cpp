/*
 * Drives a Sky clock by whole scene frames and checks where the hour lands, which sunrise and
 * sunset events fire on the way, and how bright the sky is at chosen hours. The expected hours,
 * days and logs are worked out by hand from the frame length and the length of a day. The log
 * stays empty until Listen subscribes to both events, so it has to be called before the frames
 * whose events matter. A World starts at noon unless told otherwise, which makes sunset the first
 * event to expect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/sky/sky.h"
#include "support/bare_scene.h"

using namespace platform;

namespace {

constexpr float kFrame = 0.02f;

struct World : support::BareScene {
    Sky& sky;
    std::vector<std::string> log; // "rise@6", "set@18": each event with the hour it saw

    explicit World(float startHour = 12.0f) : sky(scene.AddSystem<Sky>(startHour)) {}

    void Listen() {
        sky.Subscribe(SunEvent::Sunrise, [this] { log.push_back("rise@" + Hour()); });
        sky.Subscribe(SunEvent::Sunset, [this] { log.push_back("set@" + Hour()); });
    }
    // Rounded to a whole hour, so float error around a crossing (17.9999 or 18.0001) still logs as
    // 18.
    std::string Hour() const { return std::to_string(static_cast<int>(std::lround(sky.hour()))); }
    void Run(int frames, float dt = kFrame) {
        for (int i = 0; i < frames; ++i)
            scene.Frame(dt);
    }
};

std::vector<std::string> Alternating(int pairs) {
    std::vector<std::string> out;
    for (int i = 0; i < pairs; ++i) {
        out.push_back("set@18");
        out.push_back("rise@6");
    }
    return out;
}

TEST(Sky, ShortDaysFireEachSunriseAndSunsetOnce) {
    World w;
    ASSERT_TRUE(w.sky.SetDayLengthMinutes(0.3f)); // 18 s a day: 900 frames
    w.Listen();
    w.Run(5 * 900 + 100); // five days from noon, ending mid-afternoon
    EXPECT_EQ(w.log, Alternating(5));
    EXPECT_EQ(w.sky.sunriseCount(), 5);
    EXPECT_EQ(w.sky.sunsetCount(), 5);
    EXPECT_EQ(w.sky.day(), 5);
    EXPECT_NEAR(w.sky.hour(), 12.0f + 24.0f * 100.0f / 900.0f, 1e-3f);
}

TEST(Sky, AFrameSpanningManyCrossingsFiresEachInOrder) {
    World w;
    ASSERT_TRUE(w.sky.SetDayLengthMinutes(Sky::kMinDayLengthMinutes)); // 0.6 s a day
    w.scene.time().timeScale = 100.0f;
    w.Listen();
    w.Run(1, 0.1f); // 10 scaled seconds: from noon of day 0 to 4 a.m. of day 17
    // Sunsets fall on days 0 to 16 and sunrises on days 1 to 16, so one sunset is left without a
    // partner; day 17 stops two hours before its dawn.
    std::vector<std::string> expected = Alternating(16);
    expected.push_back("set@18");
    EXPECT_EQ(w.log, expected);
    EXPECT_NEAR(w.sky.hour(), 4.0f, 1e-3f);
    EXPECT_EQ(w.sky.day(), 17);
}

TEST(Sky, DayLengthChangesMidRunKeepCrossingsExact) {
    World w(5.0f);
    w.Listen();
    ASSERT_TRUE(w.sky.SetDayLengthMinutes(0.3f));
    w.Run(900); // the herd sleeps through a quick day: sunrise and sunset
    // 900 frames brought the clock back to 5.0. The new length must change the pace from here on,
    // not reinterpret time already run, or the hour would jump.
    ASSERT_TRUE(w.sky.SetDayLengthMinutes(25.0f));
    w.Run(1500); // 30 s of a 25 minute day is 0.48 hours
    EXPECT_EQ(w.log, (std::vector<std::string>{"rise@6", "set@18"}));
    EXPECT_NEAR(w.sky.hour(), 5.48f, 1e-3f);
}

TEST(Sky, SubscribersMayComeAndGoDuringEvents) {
    World w(17.9f);
    ASSERT_TRUE(w.sky.SetDayLengthMinutes(0.3f));
    // One pointer-sized capture keeps the callback inside its std::function, where moving the list
    // would pull it out from under itself.
    struct Shared {
        Sky& sky;
        std::vector<std::string> log;
        SkyToken once;
        SkyToken later;
    } shared{w.sky, {}, {}, {}};
    // Sunset is 0.1 hours away, 0.075 s at this pace, so this runs in the fourth frame and changes
    // the subscriber list from within its own dispatch.
    shared.once = w.sky.Subscribe(SunEvent::Sunset, [&s = shared] {
        s.sky.Subscribe(SunEvent::Sunset, [&s] { s.log.push_back("added"); }); // hears the next one
        for (int i = 0; i < 16; ++i)
            s.sky.Subscribe(SunEvent::Sunrise, [] {});
        s.log.push_back("once");
        EXPECT_TRUE(s.sky.Unsubscribe(s.once));
        EXPECT_TRUE(s.sky.Unsubscribe(s.later)); // still pending in this very dispatch: it must not run
    });
    shared.later = w.sky.Subscribe(SunEvent::Sunset, [&s = shared] { s.log.push_back("later"); });
    SkyToken dawn = w.sky.Subscribe(SunEvent::Sunrise, [&s = shared] { s.log.push_back("dawn"); });
    EXPECT_EQ(w.sky.subscriberCount(), 3u);

    w.Run(20); // past the first sunset
    EXPECT_EQ(shared.log, (std::vector<std::string>{"once"}));
    // Three at the start, minus once and later, plus the added sunset listener and sixteen empty
    // sunrise ones.
    EXPECT_EQ(w.sky.subscriberCount(), 18u);

    EXPECT_TRUE(w.sky.Unsubscribe(dawn));
    EXPECT_FALSE(w.sky.Unsubscribe(dawn));
    EXPECT_FALSE(w.sky.Unsubscribe(SkyToken{}));
    w.Run(900); // a whole day later: one more sunrise, no longer heard, and one more sunset
    EXPECT_EQ(shared.log, (std::vector<std::string>{"once", "added"}));
    EXPECT_FALSE(w.sky.Subscribe(SunEvent::Sunrise, nullptr)) << "an empty callback subscribes nothing";
}

TEST(Sky, SettingTheHourJumpsWithoutFiring) {
    World w;
    w.Listen();
    struct Case {
        float set;
        float expected;
    };
    // Hours wrap into 0 up to but not including 24: 25 becomes 1, -1 becomes 23, and 24 becomes 0.
    const Case cases[] = {{20.0f, 20.0f}, {25.0f, 1.0f}, {-1.0f, 23.0f}, {6.0f, 6.0f}, {24.0f, 0.0f}};
    for (const Case& c : cases) {
        w.sky.SetHour(c.set);
        EXPECT_NEAR(w.sky.hour(), c.expected, 1e-4f) << c.set;
    }
    // NaN is ignored, and the hour keeps the 0 left by the last case above; reordering the cases
    // changes this expectation.
    w.sky.SetHour(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(w.sky.hour(), 0.0f);
    EXPECT_TRUE(w.log.empty());
    EXPECT_EQ(w.sky.day(), 0);

    // Sitting exactly on sunrise is not crossing it; the next crossing is sunset.
    ASSERT_TRUE(w.sky.SetDayLengthMinutes(0.3f));
    w.sky.SetHour(6.0f);
    w.Run(460); // a little over half a day
    EXPECT_EQ(w.log, (std::vector<std::string>{"set@18"}));
}

TEST(Sky, AJumpInsideACallbackEndsThatFramesCrossings) {
    World w;
    ASSERT_TRUE(w.sky.SetDayLengthMinutes(Sky::kMinDayLengthMinutes));
    w.scene.time().timeScale = 100.0f;
    int sunsets = 0;
    w.sky.Subscribe(SunEvent::Sunset, [&] {
        ++sunsets;
        // Without the jump this frame would hold 17 sunsets. Setting the hour also drops what is
        // left of the frame, since the clock still reads 8 afterwards.
        w.sky.SetHour(8.0f);
    });
    w.Run(1, 0.1f);
    EXPECT_EQ(sunsets, 1);
    EXPECT_NEAR(w.sky.hour(), 8.0f, 1e-4f);
}

TEST(Sky, DaylightIsDarkAtNightFullByDayAndSmoothBetween) {
    World w;
    ASSERT_TRUE(w.sky.SetSunHours(6.0f, 18.0f));
    ASSERT_TRUE(w.sky.SetTwilightHours(1.0f));
    struct Case {
        float hour;
        float expected;
    };
    // The one-hour twilight is centred on sunrise, from 5.5 to 6.5, and eased as 3t^2 - 2t^3: at
    // 5.75 t is 0.25, giving 0.1875 - 0.03125 = 0.15625. Sunset mirrors it.
    const Case cases[] = {
        {0.0f, 0.0f},  {3.0f, 0.0f},  {5.5f, 0.0f},  {5.75f, 0.15625f},  {6.0f, 0.5f},  {6.5f, 1.0f},
        {12.0f, 1.0f}, {17.5f, 1.0f}, {18.0f, 0.5f}, {18.25f, 0.15625f}, {18.5f, 0.0f}, {23.99f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(w.sky.DaylightAt(c.hour), c.expected, 1e-5f) << c.hour;

    // Bounded everywhere, and rising through the morning without a step.
    float previous = 0.0f;
    for (int m = 0; m < 24 * 60; ++m) {
        float h = static_cast<float>(m) / 60.0f;
        float d = w.sky.DaylightAt(h);
        ASSERT_GE(d, 0.0f);
        ASSERT_LE(d, 1.0f);
        if (h <= 12.0f) {
            ASSERT_GE(d, previous) << h;
            // The easing is steepest at its middle, 1.5 per hour or 0.025 per minute, so 0.05
            // leaves room for rounding while a jump would fail.
            ASSERT_LE(d - previous, 0.05f) << h;
        }
        previous = d;
    }

    w.sky.SetHour(12.0f);
    EXPECT_EQ(w.sky.daylight(), 1.0f);
    EXPECT_TRUE(w.sky.isDay());
    w.sky.SetHour(2.0f);
    EXPECT_EQ(w.sky.daylight(), 0.0f);
    EXPECT_FALSE(w.sky.isDay());
}

TEST(Sky, TwilightWrapsMidnightAndNeverOutgrowsDayOrNight) {
    World w;
    ASSERT_TRUE(w.sky.SetSunHours(0.2f, 12.0f));
    ASSERT_TRUE(w.sky.SetTwilightHours(1.0f));
    // Dawn runs from -0.3 to 0.7, and 23.9 counts as -0.1: t is 0.2 and 0.12 - 0.016 = 0.104.
    EXPECT_NEAR(w.sky.DaylightAt(23.9f), 0.104f, 1e-5f) << "dawn begins before midnight";
    EXPECT_NEAR(w.sky.DaylightAt(0.2f), 0.5f, 1e-5f);

    ASSERT_TRUE(w.sky.SetSunHours(11.0f, 13.0f));
    ASSERT_TRUE(w.sky.SetTwilightHours(6.0f));
    // Six hours are asked for and two are kept, so dawn ends exactly at noon, where dusk begins,
    // and full daylight is still reached.
    EXPECT_EQ(w.sky.twilightHours(), 2.0f) << "limited by the two-hour day";
    EXPECT_EQ(w.sky.DaylightAt(12.0f), 1.0f);
    EXPECT_EQ(w.sky.DaylightAt(0.0f), 0.0f);

    // With no ramp the sunrise hour already counts as day and the sunset hour as night.
    ASSERT_TRUE(w.sky.SetTwilightHours(0.0f)); // a hard switch
    EXPECT_EQ(w.sky.DaylightAt(10.99f), 0.0f);
    EXPECT_EQ(w.sky.DaylightAt(11.0f), 1.0f);
    EXPECT_EQ(w.sky.DaylightAt(13.0f), 0.0f);
}

TEST(Sky, BadSettingsAreRefusedAndKeepTheOldOnes) {
    World w;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float minutes : {0.0f, -3.0f, nan, std::numeric_limits<float>::infinity()})
        EXPECT_FALSE(w.sky.SetDayLengthMinutes(minutes)) << minutes;
    EXPECT_EQ(w.sky.dayLengthMinutes(), Sky::kDefaultDayLengthMinutes);
    // Tiny but positive lengths are accepted and raised to the minimum, unlike the zero, negative
    // and non-finite ones above.
    EXPECT_TRUE(w.sky.SetDayLengthMinutes(0.0001f));
    EXPECT_EQ(w.sky.dayLengthMinutes(), Sky::kMinDayLengthMinutes);

    struct Hours {
        float sunrise;
        float sunset;
    };
    for (Hours h : {Hours{18, 6}, Hours{6, 6}, Hours{-1, 18}, Hours{6, 24}, Hours{nan, 18}})
        EXPECT_FALSE(w.sky.SetSunHours(h.sunrise, h.sunset)) << h.sunrise << "-" << h.sunset;
    EXPECT_EQ(w.sky.sunriseHour(), 6.0f);
    EXPECT_EQ(w.sky.sunsetHour(), 18.0f);
    EXPECT_FALSE(w.sky.SetTwilightHours(-1.0f));
    EXPECT_FALSE(w.sky.SetTwilightHours(nan));
    EXPECT_EQ(w.sky.DaylightAt(nan), 0.0f);

    // A NaN start hour has no old value to keep, so the default is used.
    World unset(nan);
    EXPECT_EQ(unset.sky.hour(), Sky::kDefaultStartHour);
}

TEST(Sky, OfFindsOrAddsTheScenesSky) {
    Input input;
    HostRecord host;
    Scene scene(0, 1, input, host, nullptr);
    Sky& sky = Sky::Of(scene);
    EXPECT_EQ(&Sky::Of(scene), &sky);
    EXPECT_EQ(sky.hour(), Sky::kDefaultStartHour);
}

} // namespace
