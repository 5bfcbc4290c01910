#pragma once

// A wild animal's combat: health, level, damage and experience; the chase and attacks on one target (the
// player or a herd member) on a reaction loop every 0.3 s; hits, slow, stun and poison; being beaten,
// running off and going back to the pool; the HUD panel and the eat portions. Bosses are animals of this
// kind with `isBoss` set, owned in groups by a spawner.

#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/scene.h"

namespace platform {
class Animation;
class AudioSource;
class FollowWidget;
class Label;
class ParticleSystem;
class Rigidbody;
class Slider;
} // namespace platform

class EnemyBehaviorController;
class HUDFollowElements;
class PlayerController;
class ProximityEnemySpawner;
class SmoothLookAt;

class EnemyAggressiveScript : public platform::Component {
public:
    enum class Distance { tooclose = 0, close = 1, medium = 2, far = 3 };
    enum class Directions { forward = 0, backward = 1, left = 2, right = 3, still = 4 };
    enum class FightState { punching = 0, blocking = 1, moving = 2, still = 3, beaten = 4 };
    // A plain record of one panel's parts; nothing reads it but scene data.
    struct HealthPanel {
        platform::ObjectRef panel;
        platform::Ref<platform::FollowWidget> followScript;
        platform::Ref<platform::Label> levelLabel;
        platform::Ref<platform::Slider> healthSlider;
    };

    static constexpr float kReactionPeriod = 0.3f;

    FightState curFightState = FightState::still;
    bool dead = false;
    std::string enemyName;
    int myLevel = 1;
    int eatenLevel = 3;
    bool lockedOn = false;
    bool oneHitWonder = false;
    bool isBoss = false;
    platform::ObjectRef camZoomPosition;
    std::vector<platform::ObjectRef> pounceTargets;
    platform::ObjectRef targetTransform;
    bool targetIsPlayer = true;
    int mateTargetIndex = 0;
    Distance playerDistance = Distance::far;
    Directions enemyMovementState = Directions::still;
    bool canDoAction = true;
    bool firstApproach = true;
    int myExperience = 150;
    int maxHealth = 100;
    int curHealth = 100;
    float attackDistance = 3.0f;
    int attackDamage = 5;
    int curAttackDamage = 5;
    float movementSpeed = 10.0f;
    int maxEatLevel = 3;
    int initHealth = 100;
    int initAttack = 5;
    int initExperience = 150;
    float attackAnimationSpeed = 1.0f;
    float attackSpeedModifier = 1.0f;
    bool isSlowed = false;
    bool stunned = false;
    bool isPoisoned = false;
    bool isLaunchedInAir = false;
    int bleedDamage = 1;
    int pLevel = 1;
    bool isEvasiveAnimal = false;
    platform::Ref<ProximityEnemySpawner> mySpawner;
    platform::Ref<HUDFollowElements> myElements;

    std::string idleAnimationName;
    std::string walkForwardAnimationName;
    std::string walkBackwardAnimationName;
    std::vector<std::string> hitAnimationNames;
    std::vector<std::string> attackAnimationNames;
    std::string deathAnimationName;
    std::string startAnimationName;
    platform::AudioClip deathSound;
    std::vector<platform::AudioClip> attackSounds;
    platform::AudioClip startSoundClip;
    platform::ObjectRef myDamageTextPosition;
    platform::Ref<platform::ParticleSystem> stunParticles;
    std::vector<platform::Ref<platform::Rigidbody>> ragdollRigidbodies;

    // Level scaling, in single precision and rounded up.
    static int ScaledHealth(int level, int baseHealth);
    static int ScaledDamage(int level, int baseDamage);
    static int ScaledExperience(int level, int baseExperience);
    // The band of a target at distance d for reach a: the first of far (beyond a + 5), medium (beyond
    // a + 1), close (beyond a) and tooclose that holds.
    static Distance BandFor(float d, float a);
    // The per-tick damage of a poisoning by an attacker with that damage.
    static int PoisonTick(int playersAttackDamage);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;

    bool Bitten(int dmgTaken, bool isCrit, bool isInstaKill, bool getSlowed, bool getPoisoned);
    float GetCurHealthPercentage() const;
    int GetCurHealth() const { return curHealth; }
    void SetCurHealth(int newHealth) { curHealth = newHealth; }
    void UpdateStatsForLevel(int playerLevel);
    void SetNewTarget(platform::Transform* newTarget);
    void SetSpawner(ProximityEnemySpawner* spawner);
    void StunEnemy();
    void LaunchIntoTheAir();
    void GetHealthPanel();
    void LoseEatLevel();
    void LoseHealthPanel();
    void ReturnToIdle();
    void ReturnToBase(platform::Transform* lookTarget);
    void DelayedDissapear();
    platform::Transform* GetDamageTextTransform();
    platform::Transform* GetStunTransform();

    // The reaction loop and its steps; public so a scene test can drive one tick.
    void UpdateReactions();
    void ReactToPlayer();
    void Attack();
    void AttackHitCheck();
    void AllowAction();
    void Dissappear();

private:
    void SetStill();
    void PlayIdle();
    void PlayHitAnimation();
    void SlowEnemy();
    void EndSlowEffect();
    void UnstunEnemy();
    void PoisonEnemy(int playersAttackDamage);
    void DamagedByPoison();
    void EndPoison();
    void RegainFooting();
    void Killed();
    void ReturnToPool();
    void LoseTarget();
    void SetClipSpeed(const std::string& clip, float speed);
    void ShowDamage(const std::string& text, const platform::Color& color);
    void UpdateHealthSlider();
    void SetLimbsKinematic(bool kinematic);
    bool Beaten() const { return dead; }
    EnemyBehaviorController* Controller() const;
    SmoothLookAt* LookAt() const;
    float DistanceToPlayer();

    platform::Ref<EnemyBehaviorController> controller_;
    platform::Ref<platform::Animation> animation_;
    platform::Ref<platform::Rigidbody> body_;
    platform::Ref<platform::AudioSource> audio_;
    platform::Ref<PlayerController> player_;
    bool bandKnown_ = false; // a band was measured in this engagement
};
