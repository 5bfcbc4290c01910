/*
 * Keeps one running count of hours and derives the hour, the day number and the daylight level
 * from it. Advance moves the count on each frame, stopping at each sunrise or sunset that
 * NextCrossing finds so that Fire can run its callbacks there. SetHour moves the count directly
 * and bumps a jump counter, which Advance compares after each Fire to learn that its target is
 * stale. A subscriber removed during Fire is only marked dead, and the list is compacted once the
 * outermost dispatch ends.
 */
#include "platform/sky/sky.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double kHoursPerDay = 24.0;

float WrapHour(float h) {
    float w = math::Repeat(h, 24.0f);
    // Float rounding can land on 24 itself, as when a tiny negative hour has 24 added; that reads
    // as 0 so the result stays below 24.
    return w >= 24.0f || w < 0.0f ? 0.0f : w;
}

float SmoothStep01(float x) {
    x = math::Clamp01(x);
    return x * x * (3.0f - 2.0f * x);
}

} // namespace

Sky::Sky(float startHour) : clock_(std::isfinite(startHour) ? WrapHour(startHour) : kDefaultStartHour) {}

Sky& Sky::Of(Scene& scene) {
    if (auto* s = scene.GetSystem<Sky>())
        return *s;
    return scene.AddSystem<Sky>();
}

float Sky::hour() const {
    // Subtracting in double before narrowing keeps the fraction on late days: at clock 49.5 the
    // day starts at 48 and the hour is 1.5.
    double dayStart = std::floor(clock_ / kHoursPerDay) * kHoursPerDay;
    return WrapHour(static_cast<float>(clock_ - dayStart));
}

int64_t Sky::day() const {
    return static_cast<int64_t>(std::floor(clock_ / kHoursPerDay));
}

void Sky::SetHour(float h) {
    if (!std::isfinite(h))
        return;
    // Keeps the day number: from clock 49.5, hour 30 wraps to 6 and gives 54, still day 2.
    clock_ = static_cast<double>(day()) * kHoursPerDay + WrapHour(h);
    ++jumps_;
}

bool Sky::SetDayLengthMinutes(float minutes) {
    if (!std::isfinite(minutes) || minutes <= 0.0f)
        return false;
    dayLengthMinutes_ = std::max(minutes, kMinDayLengthMinutes);
    return true;
}

bool Sky::SetSunHours(float sunrise, float sunset) {
    if (!std::isfinite(sunrise) || !std::isfinite(sunset) || sunrise < 0.0f || sunset >= 24.0f ||
        sunrise >= sunset)
        return false;
    sunrise_ = sunrise;
    sunset_ = sunset;
    return true;
}

float Sky::twilightHours() const {
    float dayLen = sunset_ - sunrise_;
    // With sunrise at 1 and sunset at 23 the night lasts 2 hours, so a stored twilight of 5 reads
    // as 2. The stored 5 is kept and counts again if the sun hours change.
    return std::min({twilight_, dayLen, 24.0f - dayLen});
}

bool Sky::SetTwilightHours(float hours) {
    if (!std::isfinite(hours) || hours < 0.0f)
        return false;
    twilight_ = hours;
    return true;
}

float Sky::DaylightAt(float h) const {
    if (!std::isfinite(h))
        return 0.0f;
    float dayLen = sunset_ - sunrise_;
    float nightLen = 24.0f - dayLen;
    // Hours since sunrise, folded so the night's first half counts after sunset and its second half
    // before sunrise; each ramp then only needs its own side.
    float y = WrapHour(h - sunrise_);
    // With the default sun hours, hour 3 gives y = 21, which is past 12 + 6 and becomes -3: three
    // hours before sunrise.
    if (y >= dayLen + 0.5f * nightLen)
        y -= 24.0f;
    float tw = twilightHours();
    // No twilight means a hard step, and returning here avoids dividing by zero below.
    if (tw <= 0.0f)
        return y >= 0.0f && y < dayLen ? 1.0f : 0.0f;
    float half = 0.5f * tw;
    // With the default settings, hour 6.25 gives y = 0.25, a ramp position of 0.75 and a daylight
    // of about 0.84.
    if (y < 0.5f * dayLen)
        return SmoothStep01((y + half) / tw);
    return 1.0f - SmoothStep01((y - dayLen + half) / tw);
}

bool Sky::isDay() const {
    float h = hour();
    return h >= sunrise_ && h < sunset_;
}

SkyToken Sky::Subscribe(SunEvent event, std::function<void()> callback) {
    // Calling an empty function would throw inside Fire, so it is never stored.
    if (!callback)
        return {};
    uint64_t token = nextToken_++;
    subscribers_.push_back({token, event, std::move(callback), true});
    return {token};
}

bool Sky::Unsubscribe(SkyToken token) {
    for (auto& s : subscribers_)
        if (s.alive && s.token == token.value) {
            // Erasing during a dispatch would shift the entries Fire is stepping through by index.
            s.alive = false;
            if (dispatchDepth_ == 0)
                std::erase_if(subscribers_, [](const Subscriber& x) { return !x.alive; });
            return true;
        }
    return false;
}

size_t Sky::subscriberCount() const {
    return static_cast<size_t>(
        std::count_if(subscribers_.begin(), subscribers_.end(), [](const Subscriber& s) { return s.alive; }));
}

Sky::Crossing Sky::NextCrossing(double after) const {
    double base = std::floor(after / kHoursPerDay) * kHoursPerDay;
    double rise = base + sunrise_;
    double set = base + sunset_;
    // Strictly later, so asking again from a crossing just reached moves on instead of repeating
    // it: with the default hours, 6 gives 18 and 18 gives 30.
    if (rise > after)
        return {rise, SunEvent::Sunrise};
    if (set > after)
        return {set, SunEvent::Sunset};
    return {rise + kHoursPerDay, SunEvent::Sunrise};
}

void Sky::Fire(SunEvent event) {
    (event == SunEvent::Sunrise ? sunriseCount_ : sunsetCount_)++;
    ++dispatchDepth_;
    // Subscribers added by a callback wait for the next event.
    size_t count = subscribers_.size();
    for (size_t i = 0; i < count; ++i) {
        if (!subscribers_[i].alive || subscribers_[i].event != event)
            continue;
        // A copy: the callback may subscribe, which can move the list under a running function.
        auto callback = subscribers_[i].callback;
        callback();
    }
    --dispatchDepth_;
    if (dispatchDepth_ == 0)
        std::erase_if(subscribers_, [](const Subscriber& s) { return !s.alive; });
}

void Sky::Advance(float scaledDelta, float /*unscaledDelta*/) {
    // Written as a negation so that a NaN delta is refused along with zero and negative ones.
    if (!(scaledDelta > 0.0f))
        return;
    // At the default 25 minutes a day this is 24 / 1500 = 0.016 hours per second.
    double hoursPerSecond = kHoursPerDay / (static_cast<double>(dayLengthMinutes_) * 60.0);
    double end = clock_ + static_cast<double>(scaledDelta) * hoursPerSecond;
    uint64_t jumpsBefore = jumps_;
    for (int fired = 0; fired < kMaxCrossingsPerFrame; ++fired) {
        Crossing next = NextCrossing(clock_);
        if (next.at > end)
            break;
        clock_ = next.at;
        Fire(next.event);
        // The callback has placed the clock itself; going on to write `end` would undo its jump.
        if (jumps_ != jumpsBefore)
            return;
    }
    clock_ = end;
}

} // namespace platform
