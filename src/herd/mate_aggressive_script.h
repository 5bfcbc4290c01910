#pragma once

// A herd member's fighting component: its strength for its level and stat points, and the fight itself:
// closing in on the target, circling between short approaches and pauses, and biting it. The controller
// switches it on through StartFighting and off through StopFighting, death or a command. The member's own
// health is not kept here; blows it takes go to the hub.

#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/scene.h"

namespace platform {
class Animation;
class AudioSource;
class Rigidbody;
} // namespace platform

class SmoothLookAt;

class MateAggressiveScript : public platform::Component {
public:
    enum class Distance { tooclose = 0, close = 1, medium = 2, far = 3 };
    enum class Directions { forward = 0, backward = 1, left = 2, right = 3, still = 4 };
    enum class FightState { punching = 0, blocking = 1, moving = 2, still = 3, beaten = 4 };

    static constexpr float kReactionPeriod = 0.4f;
    static constexpr float kCriticalChance = 0.05f;
    static constexpr int kCriticalFactor = 3;

    platform::Ref<platform::Animation> myAnimation;
    platform::ObjectRef targetTransform;
    platform::Ref<platform::Rigidbody> myRigidbody;
    Distance playerDistance = Distance::far;
    Directions enemyMovementState = Directions::still;
    FightState curFightState = FightState::still;
    bool canDoAction = true;
    bool dead = false;
    bool firstApproach = true;
    float attackDistance = 3.0f;
    int attackDamage = 2;
    int initAttack = 2;
    float attackDamageModifier = 1.0f;
    float attackSpeedModifier = 1.0f;
    float critChanceModifier = 1.0f;
    float movementSpeed = 10.0f;
    float initMovementSpeed = 10.0f;
    std::string idleAnimationName = "idle";
    std::string walkForwardAnimationName = "walk";
    std::vector<std::string> attackAnimationNames;
    std::vector<platform::AudioClip> attackSounds;
    bool lockedOn = false;
    int myLevel = 1;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void Update() override;

    void SetTarget(platform::GameObject* newTarget);
    void UpdateStatsForLevel(int playerLevel);
    void UpdateStatBoosters(int stat1Level, int stat2Level, int stat3Level, int stat4Level);
    void CalculateAttackDamage();
    void UpdateReactions();
    void Attack();
    void AttackHitCheck();
    void AllowAction();
    void PlayIdle();

private:
    void MoveForward();
    void CrossFade(const std::string& clip, float fade);

    platform::Ref<SmoothLookAt> lookAt_;
    platform::Ref<platform::AudioSource> audio_;
};
