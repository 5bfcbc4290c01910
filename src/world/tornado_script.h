#pragma once

// A tornado of a thunderstorm: drifts forward from where it was spawned, bites every wild animal inside it
// on entry and then every 0.2 s, hurts the horse while it is inside, and dies away after 50 s. Herd
// members are not harmed.

#include <vector>

#include "platform/scene.h"

namespace platform {
class Rigidbody;
class ParticleSystem;
} // namespace platform

class EnemyAggressiveScript;
class PlayerController;

class TornadoScript : public platform::Component {
public:
    static constexpr float kDamagePeriod = 0.2f;
    static constexpr float kEffectSeconds = 45.0f;
    static constexpr float kFadeSeconds = 5.0f;

    platform::Ref<platform::Rigidbody> myRigidbody;
    float projectileSpeed = 6.0f; // units per second along its forward axis
    int projectileDamage = 1;     // per tick
    std::vector<platform::Ref<EnemyAggressiveScript>> enemyContents;
    platform::Ref<platform::ParticleSystem> myParticles;
    bool hurtPlayer = false;
    platform::Ref<PlayerController> myPlayerController;

    void Start() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

    void DamageContents();
    void StopEffects();
    void DestroySelf();
};
