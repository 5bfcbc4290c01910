/*
 * Exercises scene components that keep the weather and the lightning, plus two requests passed on
 * to the host. Each test builds its own World, adds the component it needs to the one sky object
 * and, where time matters, advances it by whole scene frames. Weather is changed through setters,
 * and its history and its callback must agree; lightning counts down by itself in automatic mode,
 * at intervals that the scene's seed fixes. Host requests leave their trace in the HostRecord the
 * scene was given.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/sky/host_prompts.h"
#include "platform/sky/weather.h"

using namespace platform;

namespace {

constexpr float kFrame = 0.02f;

struct World {
    // Declaration order matters: the scene is built from input and host, and skyObject from the
    // scene.
    Input input;
    HostRecord host;
    Scene scene;
    GameObject& skyObject;

    explicit World(uint64_t seed = 1)
        : scene(0, seed, input, host, nullptr), skyObject(scene.CreateObject("sky")) {}

    void Run(int frames, float dt = kFrame) {
        for (int i = 0; i < frames; ++i)
            scene.Frame(dt);
    }
};

TEST(Weather, SettersChangeStateAndRecordEachRealChange) {
    World w;
    auto& weather = w.skyObject.AddComponent<WeatherController>();
    std::vector<WeatherChange> heard;
    weather.onChange = [&](const WeatherChange& c) { heard.push_back(c); };
    EXPECT_EQ(weather.atmosphere(), Atmosphere::Clear);
    EXPECT_EQ(weather.cloudCover(), CloudCover::None);

    struct Step {
        int framesBefore;
        std::function<void()> act;
        Atmosphere atmosphere;
        CloudCover clouds;
        size_t records;
    };
    // Setting the current value adds no record, and an out-of-range value is ignored on its own:
    // Fog with clouds -1 still changes the atmosphere. SetWeather with two new values records one
    // change, as the step from 2 to 3 records shows.
    const Step steps[] = {
        {0, [&] { weather.SetAtmosphere(Atmosphere::Storm); }, Atmosphere::Storm, CloudCover::None, 1},
        {5, [&] { weather.SetCloudCover(CloudCover::Overcast); }, Atmosphere::Storm, CloudCover::Overcast, 2},
        {0, [&] { weather.SetAtmosphere(Atmosphere::Storm); }, Atmosphere::Storm, CloudCover::Overcast, 2},
        {5, [&] { weather.SetWeather(Atmosphere::Clear, CloudCover::Few); }, Atmosphere::Clear,
         CloudCover::Few, 3},
        {0, [&] { weather.SetAtmosphere(static_cast<Atmosphere>(9)); }, Atmosphere::Clear, CloudCover::Few,
         3},
        {0, [&] { weather.SetWeather(Atmosphere::Fog, static_cast<CloudCover>(-1)); }, Atmosphere::Fog,
         CloudCover::Few, 4},
        {0, [&] { weather.SetWeather(Atmosphere::Dust, CloudCover::Broken); }, Atmosphere::Dust,
         CloudCover::Broken, 5},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        // Time passes before the act, so a record carries the clock of the frames already run: 5 *
        // 0.02 = 0.1 s for the second.
        w.Run(s.framesBefore);
        s.act();
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(weather.atmosphere(), s.atmosphere);
        EXPECT_EQ(weather.cloudCover(), s.clouds);
        ASSERT_EQ(weather.changes().size(), s.records);
        EXPECT_EQ(weather.changes().back().atmosphere, s.atmosphere);
        EXPECT_EQ(weather.changes().back().clouds, s.clouds);
    }
    EXPECT_EQ(heard, weather.changes());
    EXPECT_EQ(weather.changes()[0].time, 0.0);
    EXPECT_NEAR(weather.changes()[1].time, 0.1, 1e-6);
    EXPECT_NEAR(weather.changes()[2].time, 0.2, 1e-6);
}

TEST(Weather, NamesAndNumberedSettings) {
    EXPECT_EQ(AtmosphereName(Atmosphere::Storm), "Storm");
    EXPECT_EQ(AtmosphereName(static_cast<Atmosphere>(40)), "Unknown");
    EXPECT_EQ(CloudCoverName(CloudCover::Scattered), "Scattered");
    EXPECT_EQ(CloudCoverName(static_cast<CloudCover>(-2)), "Unknown");
    struct Case {
        int index;
        Atmosphere atmosphere;
        CloudCover clouds;
    };
    // Index 4 lies past the numbered atmospheres and yields the fallback, and -1 yields both
    // fallbacks.
    const Case cases[] = {
        {0, Atmosphere::Clear, CloudCover::None},
        {1, Atmosphere::Storm, CloudCover::Few},
        {3, Atmosphere::Fog, CloudCover::Broken},
        {4, Atmosphere::Fog /* fallback */, CloudCover::Overcast},
        {-1, Atmosphere::Fog, CloudCover::Overcast},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AtmosphereFromIndex(c.index, Atmosphere::Fog), c.atmosphere) << c.index;
        EXPECT_EQ(CloudCoverFromIndex(c.index, CloudCover::Overcast), c.clouds) << c.index;
    }
    EXPECT_EQ(AtmosphereFromIndex(99), Atmosphere::Clear);
    EXPECT_EQ(CloudCoverFromIndex(99), CloudCover::None);
}

TEST(Lightning, StrikesOnlyWhileAutomaticAtDrawnIntervals) {
    World w;
    auto& lightning = w.skyObject.AddComponent<Lightning>();
    EXPECT_EQ(lightning.mode(), LightningMode::Off);
    // A negative countdown means that no strike is scheduled.
    EXPECT_LT(lightning.secondsToNextStrike(), 0.0f);
    w.Run(1000);
    EXPECT_EQ(lightning.strikeCount(), 0);

    lightning.SetAutomatic(true);
    float pending = lightning.secondsToNextStrike();
    EXPECT_GE(pending, Lightning::kDefaultMinInterval);
    EXPECT_LE(pending, Lightning::kDefaultMaxInterval);
    // Setting the mode already in force must not draw a new interval, or repeated calls could
    // postpone a strike for ever.
    lightning.SetMode(LightningMode::Automatic);
    EXPECT_EQ(lightning.secondsToNextStrike(), pending) << "re-announcing the storm keeps its rhythm";

    w.Run(3000); // 60 s
    int64_t during = lightning.strikeCount();
    EXPECT_GE(during, 6);
    EXPECT_LE(during, 30);
    const auto& times = lightning.strikeTimes();
    ASSERT_EQ(times.size(), static_cast<size_t>(during));
    for (size_t i = 1; i < times.size(); ++i) {
        // Strikes happen inside frames, so a gap may miss its drawn interval by up to one frame;
        // 1e-6 covers rounding.
        double gap = times[i] - times[i - 1];
        EXPECT_GE(gap, Lightning::kDefaultMinInterval - kFrame - 1e-6) << i;
        EXPECT_LE(gap, Lightning::kDefaultMaxInterval + kFrame + 1e-6) << i;
    }

    lightning.SetAutomatic(false);
    w.Run(3000);
    EXPECT_EQ(lightning.strikeCount(), during);
}

TEST(Lightning, SameSeedSameStorm) {
    auto storm = [](uint64_t seed) {
        World w(seed);
        auto& lightning = w.skyObject.AddComponent<Lightning>();
        lightning.SetAutomatic(true);
        w.Run(2000);
        return lightning.strikeTimes();
    };
    std::vector<double> first = storm(7);
    // Two empty histories would compare equal too, so the first must hold strikes.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(storm(7), first);
}

TEST(Lightning, InactiveOrDisabledSkiesHoldTheirStrike) {
    World w;
    auto& lightning = w.skyObject.AddComponent<Lightning>();
    lightning.SetAutomatic(true);
    float pending = lightning.secondsToNextStrike();
    lightning.SetEnabled(false);
    w.Run(1000);
    w.skyObject.SetActive(false);
    // The object is already inactive when the component is enabled again, so no frame runs with
    // both on and the countdown stays frozen.
    lightning.SetEnabled(true);
    w.Run(1000);
    EXPECT_EQ(lightning.strikeCount(), 0);
    EXPECT_EQ(lightning.secondsToNextStrike(), pending);
    w.skyObject.SetActive(true);
    // The division truncates, so two frames are added to reach the strike: 3.01 s gives 150
    // frames, and 152 last 3.04 s.
    w.Run(static_cast<int>(pending / kFrame) + 2);
    EXPECT_EQ(lightning.strikeCount(), 1);
}

TEST(Lightning, LongFramesStrikeSeveralTimesUntilSwitchedOff) {
    World w;
    auto& lightning = w.skyObject.AddComponent<Lightning>();
    // Equal bounds make the draw predictable: 0.21 s holds four whole intervals of 0.05 s, with
    // 0.01 s to spare.
    ASSERT_TRUE(lightning.SetIntervalRange(0.05f, 0.05f));
    lightning.SetAutomatic(true);
    w.Run(1, 0.21f);
    EXPECT_EQ(lightning.strikeCount(), 4);

    int heard = 0;
    lightning.onStrike = [&] {
        ++heard;
        // The second long frame has room for about four more strikes; switching off inside the
        // first must cancel the rest, hence a total of 5.
        lightning.SetAutomatic(false); // the storm ends on this strike
    };
    w.Run(1, 0.21f);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(lightning.strikeCount(), 5);
    EXPECT_FALSE(lightning.automatic());

    // A strike by hand counts the same way and is kept in a bounded history.
    for (int i = 0; i < 300; ++i)
        lightning.Strike();
    // Five from the frames and 300 by hand, all heard except the first four, which came before the
    // callback was set.
    EXPECT_EQ(lightning.strikeCount(), 305);
    EXPECT_EQ(heard, 301);
    EXPECT_EQ(lightning.strikeTimes().size(), Lightning::kHistory);
}

TEST(Lightning, IntervalRangeIsValidated) {
    World w;
    auto& lightning = w.skyObject.AddComponent<Lightning>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float min;
        float max;
    };
    // A range needs a minimum above zero, a maximum not below it, and no NaN; refusals leave the
    // old range in place.
    for (Case c : {Case{0, 1}, Case{5, 2}, Case{-1, 3}, Case{nan, 1}, Case{1, nan}})
        EXPECT_FALSE(lightning.SetIntervalRange(c.min, c.max)) << c.min << ".." << c.max;
    EXPECT_EQ(lightning.minInterval(), Lightning::kDefaultMinInterval);
    EXPECT_EQ(lightning.maxInterval(), Lightning::kDefaultMaxInterval);
    // An acceptable range that is too short is raised, both ends to the same floor.
    EXPECT_TRUE(lightning.SetIntervalRange(0.001f, 0.01f));
    EXPECT_EQ(lightning.minInterval(), Lightning::kMinInterval);
    EXPECT_EQ(lightning.maxInterval(), Lightning::kMinInterval);
}

TEST(HostPrompts, RatingPromptsAndAddressesAreRecordedInOrder) {
    World w;
    RequestStoreRating(w.scene);
    RequestStoreRating(w.scene);
    EXPECT_EQ(w.host.ratingPrompts, 2);

    struct Case {
        std::string url;
        bool accepted;
    };
    // Blanks, control characters and empty text are refused. The explicit length 11 keeps the
    // embedded zero byte and the letter after it, where a plain literal would stop short.
    const Case cases[] = {
        {"https://example.com/wildmane", true}, {"", false},
        {"https://example.com/a b", false},     {std::string("https://x\n"), false},
        {"mailto:herd@example.com", true},      {std::string("https://x\0y", 11), false},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        EXPECT_EQ(OpenExternalAddress(w.scene, c.url), c.accepted) << c.url;
        if (c.accepted)
            expected.push_back(c.url);
    }
    EXPECT_EQ(w.host.openedUrls, expected);
}

} // namespace
