#pragma once

// Weather state and lightning. Both are components, so they live on the scene's sky object, stamp what
// they record with the scene's scaled time and draw from the scene's seeded generator.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/scene.h"

namespace platform {

enum class Atmosphere { Clear, Storm, Dust, Fog };
enum class CloudCover { None, Few, Scattered, Broken, Overcast };

inline constexpr int kAtmosphereCount = 4;
inline constexpr int kCloudCoverCount = 5;

std::string_view AtmosphereName(Atmosphere a);
std::string_view CloudCoverName(CloudCover c);
// For weather written as numbers in game data, in enumerator order; out of range gives the fallback.
Atmosphere AtmosphereFromIndex(int index, Atmosphere fallback = Atmosphere::Clear);
CloudCover CloudCoverFromIndex(int index, CloudCover fallback = CloudCover::None);

struct WeatherChange {
    double time = 0.0; // scene scaled time
    Atmosphere atmosphere = Atmosphere::Clear;
    CloudCover clouds = CloudCover::None;
    bool operator==(const WeatherChange&) const = default;
};

// What the weather is. Renderers and audio read it or listen to onChange; the game decides when it
// changes. Starts clear with no clouds.
class WeatherController : public Component {
public:
    // Called after each recorded change.
    std::function<void(const WeatherChange&)> onChange;

    Atmosphere atmosphere() const { return atmosphere_; }
    CloudCover cloudCover() const { return clouds_; }
    // Values outside the enumerations are ignored. Setting what is already there records nothing.
    void SetAtmosphere(Atmosphere a) { SetWeather(a, clouds_); }
    void SetCloudCover(CloudCover c) { SetWeather(atmosphere_, c); }
    // Both at once, as one change.
    void SetWeather(Atmosphere a, CloudCover c);

    // Every change, oldest first, each with the state after it.
    const std::vector<WeatherChange>& changes() const { return changes_; }

private:
    Atmosphere atmosphere_ = Atmosphere::Clear;
    CloudCover clouds_ = CloudCover::None;
    std::vector<WeatherChange> changes_;
};

enum class LightningMode { Off, Automatic };

// Automatic strikes come at intervals drawn uniformly from [minInterval, maxInterval] scaled seconds.
// Nothing strikes while the component is disabled or its object inactive; the pending interval waits.
class Lightning : public Component {
public:
    static constexpr float kDefaultMinInterval = 2.0f;
    static constexpr float kDefaultMaxInterval = 10.0f;
    // Keeps a runaway time scale from striking thousands of times in one frame.
    static constexpr float kMinInterval = 0.05f;
    // Strike times kept; the count keeps going past it.
    static constexpr size_t kHistory = 256;

    // Called at each strike, automatic or by Strike.
    std::function<void()> onStrike;

    LightningMode mode() const { return mode_; }
    bool automatic() const { return mode_ == LightningMode::Automatic; }
    // Switching to automatic draws the first interval at once; switching to the mode already set does
    // nothing, so a storm that is re-announced keeps its rhythm.
    void SetMode(LightningMode mode);
    void SetAutomatic(bool on) { SetMode(on ? LightningMode::Automatic : LightningMode::Off); }

    float minInterval() const { return minInterval_; }
    float maxInterval() const { return maxInterval_; }
    // Returns false, keeping the old range, unless 0 < min <= max and both are finite; a min below
    // kMinInterval is raised to it. Applies from the next drawn interval.
    bool SetIntervalRange(float minSeconds, float maxSeconds);

    // A strike now, whatever the mode; it does not move the next automatic one.
    void Strike();
    int64_t strikeCount() const { return strikeCount_; }
    // Scene times of the most recent strikes, oldest first.
    const std::vector<double>& strikeTimes() const { return strikeTimes_; }
    // Scaled seconds until the next automatic strike; negative when off.
    float secondsToNextStrike() const { return automatic() ? static_cast<float>(untilNext_) : -1.0f; }

    void Update() override;

private:
    double DrawInterval();

    LightningMode mode_ = LightningMode::Off;
    float minInterval_ = kDefaultMinInterval;
    float maxInterval_ = kDefaultMaxInterval;
    double untilNext_ = 0.0;
    int64_t strikeCount_ = 0;
    std::vector<double> strikeTimes_;
};

} // namespace platform
