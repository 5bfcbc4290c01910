#pragma once

// The camera that watches the horse fall into a death zone while the orbit camera is off: it keeps its
// bearing from the horse, closes to `distance` behind and `height` above it (easing into the height) and
// looks at it. Off until the fall turns it on; the horse's reset turns it off again.

#include "platform/scene.h"

class SmoothFollowCamera : public platform::Component {
public:
    platform::ObjectRef target;
    float distance = 6.0f;
    float height = 4.0f;
    float heightDamping = 2.0f;

    void LateUpdate() override;
};
