#pragma once

// A crop: eaten by the horse it disappears, yields a treat and grows back after 200 s, or 60 s after the
// horse's surroundings (the spawn-enabling sphere) have moved off it.

#include <vector>

#include "platform/scene.h"

namespace platform {
class Collider;
class Renderer;
} // namespace platform

class CropScript : public platform::Component {
public:
    static constexpr float kRegrowSeconds = 200.0f;
    static constexpr float kRegrowUnwatchedSeconds = 60.0f;

    std::vector<platform::Ref<platform::Renderer>> myRenderers;
    platform::Ref<platform::Collider> myCollider;
    bool eaten = false;

    void Start() override;
    void OnTriggerExit(platform::Collider& other) override;
    void CropEaten();
    void ShowCrop();

private:
    void ShowRenderers(bool shown);
};

// A volume on a child of the crop that stays on while the crop is eaten, so the spawn-enabling sphere can
// still be seen leaving it (the crop's own collider is off then, and a switched-off volume is never left).
class CropRegrowSensor : public platform::Component {
public:
    void Awake() override;
    void OnTriggerExit(platform::Collider& other) override;

private:
    platform::Ref<CropScript> crop_;
};
