/*
 * Awake copies the configured hours into the scene's sky; from then on each LateUpdate reads the
 * hour back, turns it into an elevation and sets the light's rotation and intensity. The clock
 * lives in the sky, and this component keeps no time of its own.
 */
#include "world/day_night_cycle.h"

#include <cmath>

#include "platform/render/light.h"
#include "platform/sky/sky.h"

float DayNightCycle::SunElevation(float hour, float sunrise, float sunset) {
    float dayLength = sunset - sunrise;
    // The negated test also catches NaN; unusable hours give an overhead sun instead of a division
    // by zero.
    if (!(dayLength > 0.0f) || dayLength >= 24.0f || !std::isfinite(hour))
        return 90.0f;
    float sinceSunrise = platform::math::Repeat(hour - sunrise, 24.0f);
    if (sinceSunrise < dayLength)
        return sinceSunrise / dayLength * 180.0f;
    // With sunrise 6 and sunset 19, hour 0.5 is 18.5 h after sunrise: 180 + 5.5 / 11 * 180 = 270.
    return 180.0f + (sinceSunrise - dayLength) / (24.0f - dayLength) * 180.0f;
}

void DayNightCycle::Awake() {
    platform::Sky& sky = platform::Sky::Of(scene());
    sky.SetSunHours(sunriseHour, sunsetHour);
    sky.SetTwilightHours(twilightHours);
    sky.SetDayLengthMinutes(dayLengthMinutes);
    sky.SetHour(startHour);
    ApplySun();
}

// After the systems have moved the clock on for this frame.
void DayNightCycle::LateUpdate() {
    ApplySun();
}

void DayNightCycle::ApplySun() {
    platform::Light* light = sun.Get();
    if (!light)
        return;
    const platform::Sky& sky = platform::Sky::Of(scene());
    float elevation = SunElevation(sky.hour(), sky.sunriseHour(), sky.sunsetHour());
    light->transform().SetRotation(platform::math::Euler(elevation, sunYaw, 0.0f));
    light->intensity = nightIntensity + (dayIntensity - nightIntensity) * sky.daylight();
}
