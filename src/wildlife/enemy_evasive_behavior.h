#pragma once

// Flight: the animal turns a little and runs straight on for 10 s, bent only by its obstacle avoidance.

#include <string>

#include "platform/scene.h"

namespace platform {
class Animation;
}

class EnemyAggressiveScript;

class EnemyEvasiveBehavior : public platform::Component {
public:
    std::string runClipName;
    float moveSpeed = 5.0f;
    float moveMultiplier = 1.0f;
    platform::Ref<EnemyAggressiveScript> aggressiveScript;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

    void Spooked();
    void Injured() { moveMultiplier = 0.85f; }
    void ReturnToIdle();

private:
    bool Dead() const;
    platform::Ref<platform::Animation> animation_;
};
