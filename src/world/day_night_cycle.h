#pragma once

// Sets the sky's clock up from the world data when the scene is made (start hour, day length, sunrise and
// sunset) and turns the sun with it: the sun's light rises in the east at sunrise, stands highest halfway
// to sunset, sets in the west and dims to moonlight through the night.

#include "platform/scene.h"

namespace platform {
class Light;
class Sky;
} // namespace platform

class DayNightCycle : public platform::Component {
public:
    float startHour = 8.0f;
    float dayLengthMinutes = 25.0f; // also what the herd's wake-up restores
    float sunriseHour = 6.0f;
    float sunsetHour = 19.0f;
    float twilightHours = 1.0f;
    platform::Ref<platform::Light> sun;
    float dayIntensity = 1.0f;
    float nightIntensity = 0.1f;
    float sunYaw = 270.0f; // the heading the rising sun shines towards: from the east (+x) to the west

    // The sun's elevation in degrees for an hour: 0 at sunrise, 90 halfway to sunset, 180 at sunset, on
    // below the horizon through the night back to 360 at the next sunrise.
    static float SunElevation(float hour, float sunrise, float sunset);

    void Awake() override;
    void LateUpdate() override;
    // Puts the sun where the clock says now.
    void ApplySun();
};
