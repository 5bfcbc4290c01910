#pragma once

// Turns its object toward `target` in the late step, after every frame hook, so an animal's heading follows
// the goal its behaviours chose in the same frame. Movement code never rotates an animal toward a goal
// itself: it sets or clears this target.

#include "platform/scene.h"

class SmoothLookAt : public platform::Component {
public:
    platform::ObjectRef target; // none: no turning
    float damping = 6.0f;
    bool smooth = true;
    float minDistance = 10.0f; // carried for the data; turning ignores it

    void LateUpdate() override;
};
