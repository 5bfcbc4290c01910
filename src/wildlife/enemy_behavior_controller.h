#pragma once

// One wild animal: its temperament and kind, its looks, ground hugging and obstacle avoidance, and the
// switching between its three behaviours (idling, flight, combat), of which at most one is enabled.

#include <cstdint>
#include <string>
#include <vector>

#include "core/remembered_cast.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics_world.h"
#include "platform/render/material.h"
#include "platform/scene.h"

namespace platform {
class Collider;
class Rigidbody;
class Renderer;
} // namespace platform

class EnemyIdleBehavior;
class EnemyEvasiveBehavior;
class EnemyAggressiveScript;
class SmoothLookAt;

class EnemyBehaviorController : public platform::Component {
public:
    enum class BehaveType { Aggressive = 0, Neutral = 1, Evasive = 2 };
    enum class EnemyType { forestAnimal = 0, mateSpecies = 1, fish = 2, crocodile = 3, babyenemy = 4 };

    static constexpr float kActiveDistance = 25.0f;

    BehaveType myBehavior = BehaveType::Neutral;
    int enemyIndex = 0;
    bool isBarnAnimal = false;
    EnemyType myEnemyType = EnemyType::forestAnimal;
    int typeIndex = 0;
    int maneTypeIndex = 0;
    int genderIndex = 0;
    int ageIndex = 0;
    int myMatIndex = 0;
    int myManeMatIndex = 0;
    bool isGrabbed = false;
    bool isInDen = false;

    // Scene data.
    std::vector<platform::AudioClip> aggrivatedSounds;
    platform::ObjectRef animationBody;
    std::vector<platform::ObjectRef> myBodies;
    std::vector<platform::ObjectRef> animalMeshes; // type 0 adult, type 1 adult, type 0 young, type 1 young
    std::vector<platform::ObjectRef> maneMeshes;
    std::vector<platform::MaterialPtr> myMaterials;
    std::vector<platform::MaterialPtr> myManeMaterials;
    platform::Ref<platform::Renderer> myRenderer;
    platform::Ref<platform::Renderer> myManeRenderer;
    uint32_t rayLayerMask = 0;
    platform::ObjectRef avoidanceRayTransform;

    // Pool bookkeeping: the template's own scale (pooled copies are scaled from it, never from their
    // current scale) and the spawner that has this animal out, so a spawner hands back only its own.
    platform::Vec3 templateScale{1.0f};
    platform::ObjectRef ownerSpawner;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void PerimeterBreach(platform::GameObject* colObj);
    void PerimeterExit(platform::GameObject* colObj);
    void React();
    void Flee(bool isInjured);
    void ActivateAgressiveBehavior(bool targetIsPlayer = true);
    void PlayAgitatedSound();
    void ReturnToBase(platform::Transform* lookTarget);
    void TurnOffAllBehaviors();
    bool CheckIsActive();
    platform::Transform* Grabbed();
    void Released();
    // Back in its pool, nothing of this outing may carry over: not being carried, its own gravity, no
    // look-at target.
    void ResetForPool();

    EnemyIdleBehavior* idle() const { return idle_.Get(); }
    EnemyEvasiveBehavior* evasive() const { return evasive_.Get(); }
    EnemyAggressiveScript* aggressive() const { return aggressive_.Get(); }
    SmoothLookAt* lookAt() const { return lookAt_.Get(); }
    bool IsDead() const;
    bool IsFighting() const;
    bool IsFleeing() const;
    // The played horse, or null before it exists.
    platform::GameObject* Player();

private:
    void DrawAppearance();
    void HugGround();
    void AvoidObstacles();

    platform::Ref<EnemyIdleBehavior> idle_;
    platform::Ref<EnemyEvasiveBehavior> evasive_;
    platform::Ref<EnemyAggressiveScript> aggressive_;
    platform::Ref<SmoothLookAt> lookAt_;
    platform::Ref<platform::Rigidbody> body_;
    platform::Ref<platform::Collider> collider_;
    platform::Ref<platform::AudioSource> audio_;
    platform::ObjectRef player_;

    // The animals' rays meet only the ground, walls and water, colliders with no body: a ray cast again from
    // the same place the same way, while none of those colliders changed, meets what it met before.
    RememberedCast groundCast_;
    RememberedCast obstacleCast_;

    // The tilt last worked out from a rotation, a ground normal and a time scale: an animal settled on one
    // ground triangle asks the same question every frame.
    struct RememberedTilt {
        bool valid = false;
        platform::Quat from{1, 0, 0, 0};
        platform::Vec3 normal{0.0f};
        float timeScale = 0.0f;
        platform::Quat tilted{1, 0, 0, 0};
    };
    RememberedTilt tilt_;
    bool usesGravity_ = true;
};
