#pragma once

// Followers that work in the horizontal plane, in the late step after every frame hook: one trails its
// target at a distance, turning after it (a chase view at a fixed height), one turns to face its target
// about the vertical only (a pointer that must not tip over).

#include "platform/scene.h"

class SmoothFollowHorizontal : public platform::Component {
public:
    platform::ObjectRef target; // none: stays put
    float distance = 10.0f;
    float rotationDamping = 3.0f;
    platform::Transform* myTransform = nullptr;

    void Awake() override;
    void LateUpdate() override;
};

class SmoothLookAtHorizontal : public platform::Component {
public:
    platform::ObjectRef target; // none: no turning
    float damping = 6.0f;
    bool smooth = true;
    platform::Transform* myTransform = nullptr;

    void Awake() override;
    void LateUpdate() override;
};
