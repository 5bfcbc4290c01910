#pragma once

// The sphere that travels with the player and wakes the spawners it overlaps. Its radius follows the
// graphics quality, so a faster device fills a wider ring around the player.

#include "platform/scene.h"

namespace platform {
class SphereCollider;
}

class SpawnEnabler : public platform::Component {
public:
    float lowRadius = 40.0f;
    float mediumRadius = 50.0f;
    float highRadius = 70.0f;

    void Awake() override;
    void Update() override;

    // The radius the quality setting asks for (0 low, 1 medium, 2 high; anything else reads as medium).
    float RadiusFor(int quality) const;

private:
    void Apply();
    platform::Ref<platform::SphereCollider> sphere_;
    int appliedQuality_ = -1;
};
