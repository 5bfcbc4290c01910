/*
 * Records weather changes and times lightning strikes. The weather setters all go through
 * SetWeather, which stores and logs a real change before telling the listener. Lightning counts
 * down scaled frame time in Update and calls Strike each time the countdown runs out, while a
 * direct call to Strike leaves the countdown alone. Strike also records first and notifies last,
 * so a listener that reads the count or the times finds its own strike included.
 */
#include "platform/sky/weather.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform {

namespace {

constexpr std::array<std::string_view, kAtmosphereCount> kAtmosphereNames = {"Clear", "Storm", "Dust", "Fog"};
constexpr std::array<std::string_view, kCloudCoverCount> kCloudCoverNames = {"None", "Few", "Scattered",
                                                                             "Broken", "Overcast"};

bool Valid(Atmosphere a) {
    // A cast can put any int into the enum, so the range is checked before the value indexes a
    // name table.
    int i = static_cast<int>(a);
    return i >= 0 && i < kAtmosphereCount;
}

bool Valid(CloudCover c) {
    int i = static_cast<int>(c);
    return i >= 0 && i < kCloudCoverCount;
}

} // namespace

std::string_view AtmosphereName(Atmosphere a) {
    return Valid(a) ? kAtmosphereNames[static_cast<size_t>(a)] : std::string_view("Unknown");
}

std::string_view CloudCoverName(CloudCover c) {
    return Valid(c) ? kCloudCoverNames[static_cast<size_t>(c)] : std::string_view("Unknown");
}

Atmosphere AtmosphereFromIndex(int index, Atmosphere fallback) {
    return index >= 0 && index < kAtmosphereCount ? static_cast<Atmosphere>(index) : fallback;
}

CloudCover CloudCoverFromIndex(int index, CloudCover fallback) {
    return index >= 0 && index < kCloudCoverCount ? static_cast<CloudCover>(index) : fallback;
}

// ---------------------------------------------------------------- weather

void WeatherController::SetWeather(Atmosphere a, CloudCover c) {
    // An invalid half keeps its current value while the other half still applies: atmosphere 99
    // with Few changes only the clouds.
    if (!Valid(a))
        a = atmosphere_;
    if (!Valid(c))
        c = clouds_;
    if (a == atmosphere_ && c == clouds_)
        return;
    atmosphere_ = a;
    clouds_ = c;
    changes_.push_back({scene().time().time, a, c});
    if (onChange) {
        auto notify = onChange; // the listener may replace itself
        notify(changes_.back());
    }
}

// ---------------------------------------------------------------- lightning

void Lightning::SetMode(LightningMode mode) {
    if (mode != LightningMode::Off && mode != LightningMode::Automatic)
        return;
    if (mode == mode_)
        return;
    mode_ = mode;
    // Switching off drops the pending interval, so switching on again starts from a new draw.
    untilNext_ = mode_ == LightningMode::Automatic ? DrawInterval() : 0.0;
}

bool Lightning::SetIntervalRange(float minSeconds, float maxSeconds) {
    if (!std::isfinite(minSeconds) || !std::isfinite(maxSeconds) || minSeconds <= 0.0f ||
        minSeconds > maxSeconds)
        return false;
    // The minimum is raised first and the maximum then lifted to it, so 0.01 to 0.02 becomes 0.05
    // to 0.05 and the range stays ordered.
    minInterval_ = std::max(minSeconds, kMinInterval);
    maxInterval_ = std::max(maxSeconds, minInterval_);
    return true;
}

double Lightning::DrawInterval() {
    return static_cast<double>(scene().random().Range(minInterval_, maxInterval_));
}

void Lightning::Strike() {
    ++strikeCount_;
    if (strikeTimes_.size() >= kHistory)
        strikeTimes_.erase(strikeTimes_.begin());
    strikeTimes_.push_back(scene().time().time);
    if (onStrike) {
        auto notify = onStrike; // the listener may replace itself
        notify();
    }
}

void Lightning::Update() {
    if (mode_ != LightningMode::Automatic)
        return;
    untilNext_ -= static_cast<double>(scene().time().deltaTime);
    // Several strikes may fall in one long frame; a strike's listener may switch the storm off.
    while (mode_ == LightningMode::Automatic && untilNext_ <= 0.0) {
        // Added, not assigned, so the overshoot carries over: at -0.3 a draw of 2 leaves 1.7
        // seconds. Drawing before Strike means a listener that calls SetMode has the last word on
        // the countdown.
        untilNext_ += DrawInterval();
        Strike();
    }
}

} // namespace platform
