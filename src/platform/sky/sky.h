#pragma once

// Time of day. The clock runs in scaled seconds: a whole day of 24 hours takes dayLengthMinutes of scaled
// time, so slowing the game slows the sun with it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/scene.h"

namespace platform {

enum class SunEvent { Sunrise, Sunset };

// Names one subscription for Unsubscribe. Empty when nothing was subscribed.
struct SkyToken {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const SkyToken&) const = default;
};

class Sky : public SceneSystem {
public:
    static constexpr float kDefaultStartHour = 12.0f;
    static constexpr float kDefaultDayLengthMinutes = 25.0f;
    // Shorter days would fire sunrise and sunset faster than frames can show them.
    static constexpr float kMinDayLengthMinutes = 0.01f;
    // A frame never fires more events than this, however far a huge time scale carries the clock; the
    // rest of that frame's crossings are skipped.
    static constexpr int kMaxCrossingsPerFrame = 4096;

    explicit Sky(float startHour = kDefaultStartHour);
    // The scene's sky, added on first use.
    static Sky& Of(Scene& scene);

    // In [0, 24).
    float hour() const;
    // Whole days since midnight before the sky started.
    int64_t day() const;
    // Jumps the clock within the current day without firing events: a jump is not the sun passing. The
    // hour wraps into [0, 24); a non-finite one is ignored. Inside an event callback it also ends the
    // rest of the frame's crossings, since the clock is no longer where they were computed from.
    void SetHour(float hour);

    float dayLengthMinutes() const { return dayLengthMinutes_; }
    // Takes effect from the next frame. Returns false, keeping the old length, for zero, negative or
    // non-finite minutes; lengths under kMinDayLengthMinutes are raised to it.
    bool SetDayLengthMinutes(float minutes);

    float sunriseHour() const { return sunrise_; }
    float sunsetHour() const { return sunset_; }
    // Needs 0 <= sunrise < sunset < 24; otherwise returns false and keeps the old hours.
    bool SetSunHours(float sunrise, float sunset);

    // How long daylight takes to rise or fall, centred on sunrise and sunset (so both read 0.5 there).
    // Limited to the shorter of day and night so the two ramps never meet.
    float twilightHours() const;
    bool SetTwilightHours(float hours); // false for negative or non-finite hours

    // 0 all night, 1 all day, smooth across twilight.
    float daylight() const { return DaylightAt(hour()); }
    float DaylightAt(float hour) const;
    // Between sunrise and sunset.
    bool isDay() const;

    // Each crossing of the sunrise or sunset hour by the running clock fires that event's callbacks once,
    // in subscription order; a frame that spans several crossings fires each, in time order. Callbacks
    // may subscribe (the new one hears the next event) and unsubscribe (even themselves) safely.
    SkyToken Subscribe(SunEvent event, std::function<void()> callback);
    bool Unsubscribe(SkyToken token);
    size_t subscriberCount() const;

    int64_t sunriseCount() const { return sunriseCount_; }
    int64_t sunsetCount() const { return sunsetCount_; }

    void Advance(float scaledDelta, float unscaledDelta) override;

private:
    struct Subscriber {
        uint64_t token;
        SunEvent event;
        std::function<void()> callback;
        bool alive;
    };
    struct Crossing {
        double at;
        SunEvent event;
    };

    Crossing NextCrossing(double after) const;
    void Fire(SunEvent event);

    double clock_; // hours since midnight of day 0; a double so long sessions keep minute precision
    float dayLengthMinutes_ = kDefaultDayLengthMinutes;
    float sunrise_ = 6.0f;
    float sunset_ = 18.0f;
    float twilight_ = 1.0f;
    std::vector<Subscriber> subscribers_;
    uint64_t nextToken_ = 1;
    int dispatchDepth_ = 0;
    uint64_t jumps_ = 0;
    int64_t sunriseCount_ = 0;
    int64_t sunsetCount_ = 0;
};

} // namespace platform
