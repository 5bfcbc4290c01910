#pragma once

// Keeps an object standing on the ground or on a rock below it.

#include <cstdint>

#include "platform/scene.h"

class FollowGroundHeight : public platform::Component {
public:
    static constexpr float kRayLength = 50.0f;

    platform::Transform* myTransform = nullptr; // own node, cached on the first frame
    uint32_t rayLayerMask = 0;

    void Start() override;
    void Update() override;
};
