#pragma once

// Turns a tap on an animal's touch volume into its touch-action menu.

#include <cstdint>

#include "platform/scene.h"

class SimManager;

class TouchManager : public platform::Component {
public:
    static constexpr float kRayLength = 400.0f;

    platform::Ref<SimManager> sManager;
    uint32_t rayLayers = 0;

    void Update() override;
};
