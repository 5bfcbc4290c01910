// The weather on the real scene: the draw table at its edges, what a thunderstorm brings and where, the
// flood's water level, the rain sound's fades, and the schedule that keeps the weather changing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/particles/particle_system.h"
#include "platform/sky/weather.h"
#include "support/game.h"

using platform::Atmosphere;
using platform::CloudCover;
using platform::Vec3;
using Quality = SimManager::GraphicsQuality;

namespace {

// Drives the weather of a started game through its SimManager and reads the results back from the
// sky, particle effects, sounds, water plane and event log. WeatherGame starts the scene in its
// constructor, so every test begins with a running world of its own and shares no state with the
// others. Tests that pass a number to ApplyWeather pick the weather band directly, while the parts
// of a thunderstorm stay random and are repeated or counted. Flags are read right after a call,
// but water level and volume change over time and need frames to run first.
struct WeatherGame : support::Game {
    WeatherGame() { Start(); }
    platform::WeatherController& sky() { return *sm().myWeatherController; }
    static bool Shown(const platform::Ref<platform::ParticleSystem>& effect) {
        // A missing effect counts as hidden. Activity is asked of the whole hierarchy, so an
        // effect under a switched-off parent is hidden too.
        return effect && effect->gameObject().activeInHierarchy();
    }
    bool RainShown() { return !sm().rainParticles.empty() && Shown(sm().rainParticles.front()); }
    size_t Tornadoes() { return scene().FindObjectsWithTag("Tornado").size(); }
    float WaterLevel() { return sm().waterPlane->transform().position().y; }
    // Minutes of scene time in frames and physics steps of a third of a second, for what only counts time.
    void LongSeconds(double s) {
        // The physics step is stretched to the frame length, so minutes of scene time don't cost
        // many small steps per frame, and it is put back at the end for later calls at normal
        // speed. The 1e-6 slack stops rounding from adding a frame. Whole frames can overshoot:
        // 119.5 seconds takes 359 frames and ends near 119.67.
        platform::Time& time = scene().time();
        float step = time.fixedDeltaTime;
        time.fixedDeltaTime = 1.0f / 3.0f;
        double until = time.time + s;
        while (time.time + 1e-6 < until)
            scene().Frame(1.0f / 3.0f);
        time.fixedDeltaTime = step;
    }
    std::vector<double> WeatherChangeTimes() {
        std::vector<double> times;
        for (const auto& [at, text] : scene().host().events)
            if (text.rfind("weather: ", 0) == 0)
                times.push_back(at);
        return times;
    }
};

} // namespace

// Each row draws at or just inside the edge of a band, such as 0.5999 and 0.6, so a shifted limit
// or a swapped comparison shows up. Rows with an earlier draw check what the new weather ends and
// what it leaves standing.
TEST(WeatherDraw, EachBandOfTheDrawBringsItsWeatherAndFogOnlyAtHighQuality) {
    struct Case {
        const char* what;
        std::vector<float> before; // earlier draws, after a fair start
        float r;
        Quality quality;
        Atmosphere atmosphere;
        CloudCover clouds;
        bool rain, snow, fog;
    };
    const auto M = Quality::medium, H = Quality::high, L = Quality::low;
    const auto Clear = Atmosphere::Clear, Dust = Atmosphere::Dust, Fog = Atmosphere::Fog;
    const auto Scattered = CloudCover::Scattered, Overcast = CloudCover::Overcast;
    const Case cases[] = {
        {"lowest draw", {}, 0.0f, M, Clear, Scattered, false, false, false},
        {"top of normal", {0.65f}, 0.5999f, M, Clear, Scattered, false, false, false},
        {"bottom of snow", {}, 0.6f, M, Dust, Overcast, false, true, false},
        {"top of snow", {}, 0.6999f, M, Dust, Overcast, false, true, false},
        {"fog at medium changes nothing", {}, 0.7f, M, Clear, Scattered, false, false, false},
        {"fog at low keeps the snow", {0.65f}, 0.75f, L, Dust, Overcast, false, true, false},
        {"bottom of fog at high", {}, 0.7f, H, Fog, Overcast, false, false, true},
        {"top of fog ends the snow", {0.65f}, 0.7999f, H, Fog, Overcast, false, false, true},
        {"bottom of rain ends the snow", {0.65f}, 0.8f, M, Dust, Overcast, true, false, false},
        {"top of rain ends the fog", {0.75f}, 0.8999f, H, Fog, Overcast, true, false, false},
        {"effects off keep a snowy sky", {0.65f}, 0.9f, M, Dust, Overcast, false, false, false},
        {"effects off keep a foggy sky", {0.75f}, 0.95f, H, Fog, Overcast, false, false, false},
        {"highest draw ends a snow storm", {0.65f}, 1.0f, M, Dust, Overcast, false, false, false},
    };
    WeatherGame g;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Quality is set before the earlier draws because they depend on it: 0.75 brings fog only
        // at high. The 0.0 draw then clears what the previous row left, as all rows share one
        // game.
        g.sm().curGraphicsSettings = c.quality;
        g.sm().ApplyWeather(0.0f);
        for (float r : c.before)
            g.sm().ApplyWeather(r);
        g.sm().ApplyWeather(c.r);
        // The two rain rows, 0.8 and 0.8999, skip the sky comparison, so their atmosphere and
        // cloud columns are not checked.
        bool storm = c.r >= 0.8f && c.r < 0.9f;
        if (!storm) { // a thunderstorm sets its own sky
            EXPECT_EQ(g.sky().atmosphere(), c.atmosphere);
            EXPECT_EQ(g.sky().cloudCover(), c.clouds);
        }
        EXPECT_EQ(g.sm().isRaining, c.rain);
        EXPECT_EQ(g.RainShown(), c.rain);
        EXPECT_EQ(WeatherGame::Shown(g.sm().snowStormParticles), c.snow);
        EXPECT_EQ(g.sm().snowAudio->mainPlaying(), c.snow);
        EXPECT_EQ(WeatherGame::Shown(g.sm().fogParticles), c.fog);
        if (!storm) {
            EXPECT_FALSE(WeatherGame::Shown(g.sm().cloudsParticles));
            EXPECT_FALSE(g.sm().lightningControl->automatic());
        }
    }
}

// r = 0.95 after a full thunderstorm: everything the storm brought ends, the water goes back down, and the
// stormy sky stays as it was.
TEST(WeatherDraw, EffectsOffEndTheStormAndTheFloodButKeepTheSky) {
    WeatherGame g;
    SimManager& sm = g.sm();
    // Flood and lightning come by chance, so the rain draw is repeated until both are on together.
    // No frame runs between draws, so the water has not moved before the wait below.
    for (int i = 0; i < 200 && !(sm.isFlooded && sm.lightningControl->automatic()); ++i)
        sm.ApplyWeather(0.85f);
    ASSERT_TRUE(sm.isFlooded && sm.lightningControl->automatic()) << "no flooding thunderstorm in 200 draws";
    g.Seconds(5.1);
    EXPECT_NEAR(g.WaterLevel(), -0.9f, 1e-3f);
    ASSERT_EQ(g.sky().atmosphere(), Atmosphere::Storm);

    sm.ApplyWeather(0.95f);
    EXPECT_FALSE(sm.isRaining);
    EXPECT_FALSE(g.RainShown());
    EXPECT_FALSE(sm.isFlooded);
    EXPECT_FALSE(sm.lightningControl->automatic());
    EXPECT_FALSE(WeatherGame::Shown(sm.cloudsParticles));
    EXPECT_EQ(g.sky().atmosphere(), Atmosphere::Storm);
    EXPECT_EQ(g.sky().cloudCover(), CloudCover::Overcast);
    // The fall takes as long as the rise, five seconds, and the extra tenth lets the last step
    // finish. The same wait covers the rain's fade-out.
    g.Seconds(5.1);
    EXPECT_NEAR(g.WaterLevel(), -1.1f, 1e-3f);
    EXPECT_FALSE(sm.rainAudio->mainPlaying()) << "the rain sound faded out and stopped";
}

// Many storms on one seed: how often each part comes, and that a horse at home never meets a tornado while
// the flood and the lightning still come.
TEST(Thunderstorm, ItsPartsComeAtTheirChancesAndATornadoNeverWhileTheHorseIsAtHome) {
    for (bool atHome : {true, false}) {
        SCOPED_TRACE(atHome ? "at home" : "out in the world");
        WeatherGame g;
        SimManager& sm = g.sm();
        // Only the flag differs between the two rounds; the horse is not moved.
        sm.isInDen = atHome;
        Vec3 horse = g.position();
        int storms = 0, plainRain = 0, lightning = 0, tornadoes = 0, floods = 0;
        const int kDraws = 400;
        for (int i = 0; i < kDraws; ++i) {
            sm.ApplyWeather(0.95f); // clears the storm's parts, so each draw is read on its own
            // Tornadoes are counted before and after the draw, so one still in the scene from an
            // earlier storm is not counted again.
            size_t before = g.Tornadoes();
            sm.ApplyWeather(0.85f);
            ASSERT_TRUE(sm.isRaining);
            // The cloud effect tells a thunderstorm from plain rain, and the bool adds 0 or 1 to
            // the tallies.
            bool thunder = WeatherGame::Shown(sm.cloudsParticles);
            storms += thunder;
            plainRain += !thunder;
            lightning += sm.lightningControl->automatic();
            floods += sm.isFlooded;
            if (!thunder) {
                EXPECT_FALSE(sm.lightningControl->automatic());
                EXPECT_FALSE(sm.isFlooded);
            }
            if (g.Tornadoes() > before) {
                ++tornadoes;
                platform::GameObject* t = g.scene().FindObjectsWithTag("Tornado").back();
                Vec3 p = t->transform().position();
                // The limit holds on each axis separately, so a tornado in a corner of the square
                // may be about 85 away.
                EXPECT_LE(std::abs(p.x - horse.x), 60.0f);
                EXPECT_LE(std::abs(p.z - horse.z), 60.0f);
                EXPECT_FLOAT_EQ(p.y, -1.0f);
                EXPECT_NEAR(t->transform().up().y, 1.0f, 1e-5f) << "upright";
            }
        }
        EXPECT_EQ(storms + plainRain, kDraws);
        // 5 % of 400 draws is 20, and the wide limits leave room for chance.
        EXPECT_GT(plainRain, 5);
        EXPECT_LT(plainRain, 45); // 5 %
        // Shares are taken of the storms, not of all draws, and multiplied before dividing because
        // 6 / 10 in integers is 0. With 380 storms, lightning must come more than 228 and fewer
        // than 304 times.
        EXPECT_GT(lightning, storms * 6 / 10);
        EXPECT_LT(lightning, storms * 8 / 10); // 70 %
        EXPECT_GT(floods, storms * 15 / 100);
        EXPECT_LT(floods, storms * 35 / 100); // 25 %
        if (atHome) {
            EXPECT_EQ(tornadoes, 0);
        } else {
            EXPECT_GT(tornadoes, storms * 4 / 10);
            EXPECT_LT(tornadoes, storms * 6 / 10); // 50 %
        }
    }
}

TEST(Flood, TheWaterRisesOverFiveSecondsAndGoesBackEvenWhenTheFloodEndsHalfway) {
    WeatherGame g;
    SimManager& sm = g.sm();
    ASSERT_NEAR(g.WaterLevel(), -1.1f, 1e-4f);
    sm.SetFloodState(true);
    EXPECT_TRUE(sm.isFlooded);
    g.Seconds(2.5);
    // Halfway through a steady rise from -1.1 to -0.9. The water moves 0.04 a second, so the
    // tolerance allows a quarter of a second.
    EXPECT_NEAR(g.WaterLevel(), -1.0f, 0.01f);
    g.Seconds(2.6);
    EXPECT_NEAR(g.WaterLevel(), -0.9f, 1e-4f);

    sm.SetFloodState(false);
    g.Seconds(5.1);
    EXPECT_NEAR(g.WaterLevel(), -1.1f, 1e-4f);

    // Ended while still rising: the water turns back and nothing lifts it again.
    sm.SetFloodState(true);
    g.Seconds(2.5);
    sm.SetFloodState(false);
    EXPECT_FALSE(sm.isFlooded);
    // Longer than a full rise, so a rise still running beside the fall would have lifted the water
    // by now.
    g.Seconds(6.0);
    EXPECT_NEAR(g.WaterLevel(), -1.1f, 1e-4f);
}

TEST(RainSound, FadesInWhenRainStartsAndOutToSilenceWhenItStops) {
    WeatherGame g;
    SimManager& sm = g.sm();
    platform::AudioSource& rain = *sm.rainAudio;
    ASSERT_LE(rain.volume, 0.01f);
    sm.StartRain();
    EXPECT_TRUE(rain.mainPlaying());
    g.Frames(50); // one step of 0.01 a frame
    // Fifty steps of 0.01 on a start near 0.01 give 0.51; the tolerance is two frames' worth.
    EXPECT_NEAR(rain.volume, 0.51f, 0.02f);
    g.Frames(60);
    // 110 steps would pass 1.0, so this also checks that the fade stops at full volume.
    EXPECT_FLOAT_EQ(rain.volume, 1.0f);

    sm.StopRain();
    g.Frames(50);
    EXPECT_NEAR(rain.volume, 0.5f, 0.02f);
    EXPECT_TRUE(rain.mainPlaying());
    g.Frames(60);
    EXPECT_LE(rain.volume, 0.01f);
    EXPECT_FALSE(rain.mainPlaying());

    // Stopping rain that is not falling ends at once.
    sm.StopRain();
    g.Frames(2);
    EXPECT_FALSE(rain.mainPlaying());
    // A fade-out left running here could pull down the next rain's sound.
    EXPECT_FALSE(g.scene().FindComponent<SimManager>()->IsRoutineRunning("SoftStopAudio"));
}

// Rain starting again while the last fade-out still runs must not leave two fades pulling against each
// other for ever.
TEST(RainSound, RainStartingDuringTheFadeOutFadesFullyIn) {
    WeatherGame g;
    SimManager& sm = g.sm();
    platform::AudioSource& rain = *sm.rainAudio;
    sm.StartRain();
    g.Frames(120);
    sm.StopRain();
    // The volume is down to about 0.7 here, so the fade-out is well under way when rain starts
    // again. The 120 frames that follow would be enough even from silence.
    g.Frames(30);
    sm.StartRain();
    g.Frames(120);
    EXPECT_FLOAT_EQ(rain.volume, 1.0f);
    EXPECT_TRUE(rain.mainPlaying());
    // Full volume alone doesn't prove that both fades have ended, so each routine is checked by
    // name.
    EXPECT_FALSE(sm.IsRoutineRunning("SoftStopAudio"));
    EXPECT_FALSE(sm.IsRoutineRunning("SoftStartAudio"));
}

TEST(WeatherSchedule, TheFirstChangeComesAfter120SecondsAndEachNextOneFourToFiveMinutesLater) {
    WeatherGame g;
    g.LongSeconds(119.5);
    EXPECT_TRUE(g.WeatherChangeTimes().empty());
    g.LongSeconds(1.0);
    ASSERT_EQ(g.WeatherChangeTimes().size(), 1u);
    // A change lands on a frame, so it can be up to a third of a second off; 0.34 is just over one
    // frame.
    EXPECT_NEAR(g.WeatherChangeTimes()[0], 120.0, 0.34);

    // Even with the longest gaps, changes near 120, 420, 720 and 1020 seconds fit in, which gives
    // the four expected below.
    g.LongSeconds(3 * 300.0);
    std::vector<double> times = g.WeatherChangeTimes();
    ASSERT_GE(times.size(), 4u);
    for (size_t i = 1; i < times.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(times[i] - times[i - 1], 240.0 - 0.34);
        EXPECT_LE(times[i] - times[i - 1], 300.0 + 0.34);
    }
}

// A change asked for by hand replaces the booked one instead of adding a second rhythm.
TEST(WeatherSchedule, EveryChangeLeavesExactlyOneNextChangeBooked) {
    WeatherGame g;
    SimManager& sm = g.sm();
    // Taken while the first change is already booked, so the count includes one weather call. No
    // frame runs in the loop, so nothing comes due; a change that added a booking without
    // replacing the old one would raise the count by one each pass.
    size_t pending = g.scene().pendingDeferredCalls();
    for (int i = 0; i < 50; ++i) {
        sm.ChangeWeather();
        ASSERT_TRUE(sm.IsInvoking("ChangeWeather"));
        ASSERT_EQ(g.scene().pendingDeferredCalls(), pending) << "after change " << i;
    }
}
