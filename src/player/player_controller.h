#pragma once

// The component on the player's horse: its body model and statistics, locomotion, actions and combat.
// Model and statistics live in player_controller.cpp, movement, water and camera styles in
// player_locomotion.cpp.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/math.h"
#include "platform/render/material.h"
#include "platform/scene.h"

namespace platform {
class Animation;
class Camera;
class CapsuleCollider;
class Collider;
class FloatingText;
class ParticleSystem;
class Renderer;
class Rigidbody;
class Slider;
class SphereCollider;
class Sprite;
} // namespace platform

class ChaseCamera;
class SmoothFollowCamera;
class SkillButton;
class SmoothLookAt;
class UIJoystick;

class PlayerController : public platform::Component {
public:
    // Tuning of one age stage (0 adult, 1 young, 2 the smallest).
    struct AgeLevel {
        std::vector<std::string> typeMeshes; // body mesh per body type
        float maleScale = 1.0f;
        float femaleScale = 1.0f;
        float walkAnimationSpeed = 2.0f;
        float runAnimationSpeed = 1.5f;
        float runSpeed = 1.0f;
        float cameraOffsetY = 0.6f;
        float swimColliderOffsetY = 0.0f;
        platform::Vec3 meshPosition{0.0f};
        float colliderLength = 0.5f;
        float colliderRadius = 0.5f;
        float pawPrintSize = 0.01f;
        std::vector<platform::AudioClip> roarSounds;
        std::vector<platform::AudioClip> growlSounds;
        std::vector<platform::AudioClip> attackSounds;
        platform::AudioClip yawnSound;
        platform::AudioClip wrestleSound;
    };

    // The horse's body rig.
    struct DogType {
        platform::Ref<platform::Animation> animationBody; // its node carries the model's position and scale
        platform::ObjectRef neckTransform;
        platform::ObjectRef mouthTreatPosition;
        platform::Ref<platform::Renderer> dogRenderer;
        platform::Ref<platform::Renderer> maneRenderer;
        std::vector<std::string> maneMeshes;
        platform::MaterialPtr dogMaterial;
        platform::MaterialPtr maneMaterial;
        platform::ObjectRef povTransform;
        std::vector<AgeLevel> ageLevels;
    };

    static constexpr int kUnicornColorIndex = 14;

    // ---- body model ----
    DogType animal;
    int curTypeIndex = 0;
    int curManeTypeIndex = 0;
    int curAgeIndex = 0;
    int genderIndex = 0;
    int curColorIndex = 0;
    int curManeColorIndex = 0;
    float dogSpeed = 1.0f;
    platform::ObjectRef unicornHorn;
    platform::Ref<platform::Animation> animationBody;
    platform::Ref<platform::CapsuleCollider> bodyCollider;
    platform::ObjectRef levelUpParticles;

    // ---- statistics ----
    int curLevel = 1;
    int attackDamage = 3;
    float attackDamageModifier = 1.0f;
    float attackSpeedModifier = 1.0f;
    float runSpeedModifier = 1.0f;
    float critChanceModifier = 1.0f;
    float dodgeChanceModifier = 1.0f;
    bool lifeStealActive = false;
    int lifeStealEffectStrength = 0;
    int ability1Level = 0, ability2Level = 0, ability3Level = 0;
    bool isEnraged = false;
    float nonRageDodgeModifier = 1.0f, nonRageRunSpeedModifier = 1.0f;
    int stackCount = 0;
    int totalStackForInstakill = 10;
    float forceMultiplier = 1.0f;

    // ---- movement and camera ----
    float forceAmount = 0.0f;
    float rotateAmount = 0.0f;
    float joystickCurX = 0.0f, joystickPrevX = 0.0f;
    bool isGrounded = true;
    bool isWalking = false;
    bool isRunning = false;
    bool isInWater = false;
    bool isSwimming = false;
    bool cameraIsLocked = true;
    bool isPOV = false;
    bool canMove = true;
    bool canJump = true;
    bool isDualJoysticks = false;
    bool isSniffing = false;
    uint32_t groundLayers = 0;
    platform::ObjectRef rayPosition;
    platform::ObjectRef modelHolder;
    platform::Ref<UIJoystick> fullJoystick;
    platform::ObjectRef camTransform;
    platform::Ref<ChaseCamera> myCamController;
    platform::Ref<SmoothFollowCamera> deathFallCamera; // watches a fall into a death zone
    platform::Ref<platform::Camera> playerCamera;
    platform::Ref<platform::SphereCollider> swimCollider;
    platform::Ref<SkillButton> jumpCooldownSprite;
    platform::Ref<platform::ParticleSystem> runDustParticles, runWaterParticles, splashParticles,
        pawPrintEffects;

    // ---- action and combat state the movement reads (the actions and combat own the rest) ----
    bool canAct = true;
    bool canAttack = true, canAttack2 = true, canRoar = true, canGrowl = true, canPee = true;
    bool canGoStealth = true;
    bool isStealthed = false;
    bool isEating = false;
    platform::ObjectRef curPrey;
    bool carryingPrey = false;
    bool isDragging = false;
    bool isCarryingPassenger = false;
    bool isAlive = true;
    bool lockedOnEnemy = false;
    platform::ObjectRef curTarget;
    platform::Ref<platform::Collider> mouthCollider, roarCollider;

    // ---- clip names ----
    std::vector<std::string> idleClipNames;
    std::string battleIdleClipName, walkClipName, walkBackwardsClipName, runClipName, runFastClipName,
        creepClipName, trackClipName, strafeLeftClipName, strafeRightClipName, roarClipName, roarFastClipName,
        growlAnimation;
    std::vector<std::string> attackClipNames;
    std::string runAttackClipName, attack2ClipName, skill1ClipName, ability3ClipName, peeClipName,
        hitClipName, dodgeClipName, swallowClipName, eatFromFloorClipName, drinkClipName, deathClipName,
        sleepClipName, wakeUpClip, jumpClipName, jumpingLoopClipName, swimClipName;
    std::vector<std::string> layDownClipNames;
    std::string restClipName, restLoopClipName, dragIdleClipName, dragWalkClipName, lickAnimationName,
        pawAnimationName, snuggleAnimationName, wrestleAnimationName;

    // ---- sounds ----
    platform::AudioClip walkSoundClip, runSoundClip, swimSoundClip, creepSoundClip, deathSoundClip,
        skill2SoundClip, jumpSoundClip, chewSoundClip, drinkSoundClip, splashSoundClip, enterStealthSoundClip,
        peeSoundClip, sleepSoundClip, ability3Sound;
    std::vector<platform::AudioClip> attackSoundClips, roarSoundClips, growlSoundClips;

    // ---- lifecycle ----
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

    // ---- body model (player_controller.cpp) ----
    void SetUpAnimations();
    void SetDog(int typeIndex, int maneTypeIndex, int ageIndex, int newGenderIndex, int dogColorIndex,
                int maneColorIndex, const std::string& newTexture, const std::string& maneTexture);
    void SetColor(int dogColorIndex, const std::string& newTexture, bool isMane);
    void SetMale();
    void SetFemale();
    void SetType(int animalTypeIndex);
    void SetManeType(int maneTypeIndex);
    void SetTinting(const platform::Color& newColor, const platform::Color& newManeColor);
    void SetNormalMat();
    void SetHeatMat(const platform::MaterialPtr& heatMapMat);

    // ---- statistics (player_controller.cpp) ----
    void SetStatsForLevel(int myLevel);
    void UpdateStatBoosters(int stat1Level, int stat2Level, int stat3Level, int stat4Level);
    void SetAttackDamageModifier(float stat2Level, float statDivider);
    void SetAttackSpeed(float stat3Level, float statDivider);
    void SetRunSpeedModifier(float stat3Level, float statDivider);
    void SetCritChance(float stat4Level, float statDivider);
    void SetLifeSteal(bool isActive, int strength);
    void SetAbilityLevels(int skill1Level, int skill2Level, int skill3Level);
    void CalculateRunSpeed();
    void CalculateAttackDamage();
    void LeveledUp();
    void DeactivateLevelUpParticles();
    void ResetState();
    void SetDualJoysticks(bool isActive);
    // The stage record in force; the adult's when the index is out of the table, null when there is none.
    const AgeLevel* CurrentAgeLevel() const;

    // ---- locomotion (player_locomotion.cpp) ----
    void Jump();
    void Run();
    void StopRunning();
    void OutOfEnergy();
    void LockCamera();
    void FreeCamera();
    void POVCamera();
    void EnterWater();
    void LeaveWater();
    void PauseMovement(float pauseTime);
    void AllowAct();
    void AllowMove();
    void PlayIdle();
    void LayDown();
    void ChangeCameraFOV(float newValue);
    void StartRunDust();
    void StopRunDust();
    void StartRunWaterParticles();
    void StopRunWaterParticles();
    void CheckIfGrounded();
    void CanJumpAgain();

    // ---- actions and combat called from here (their owners' files) ----
    void ReleasePrey();
    void UnlockFromEnemy(platform::GameObject* killedEnemy, bool forceUnlock);
    void ToggleStealthMode();
    void EndRage();
    void HurtPlayer(int dmgAmount, bool isDodgeable); // a wild animal's blow, a tornado, the bee swarm

    // ---- actions (player_actions.cpp, player_eating_actions.cpp) ----
    platform::ObjectRef curObjectToEat;
    float eatCompletionAmount = 0.0f;
    platform::ObjectRef perimeterEnemy;
    platform::Ref<platform::Collider> swipeCollider, peeCollider, eatCollider;
    platform::ObjectRef eatButton;
    platform::Ref<platform::Slider> eatSlider;
    platform::Ref<SkillButton> ability1CooldownSprite, ability2CooldownSprite, ability3CooldownSprite;
    platform::Ref<platform::ParticleSystem> peeParticleEffect, rageParticles, beehiveBreakParticles,
        beeSwarmParticles;
    platform::Ref<platform::AudioSource> eatingLoop;

    void Attack();
    void Attack2();
    void Roar();
    void Growl();
    void Pee();
    void Drink();
    void Ability1();
    void Ability2();
    void Ability3();
    void StartEating();
    void StopEating();
    void CanAttack();
    void CanAttack2();
    void SetCanRoar();
    void SetCanGrowl();
    void CanPeeAgain();
    void CanStealthAgain();
    void DisableMouthCollider();
    void DisableSwipeCollider();
    void DisableRoarCollider();
    void PerimeterAbilityActivation(platform::GameObject* newPerEnemy);
    void Enrage();
    void CleanMate();
    void PawMate();
    void SnuggleMate();
    void WrestleMate(platform::GameObject* mateToWrestle, int mateAgeIndex);
    void FinishedWrestling();
    void Sleep();
    void PlaySleepAnimation();
    void WakeUp();
    void PlayYawnSound();
    void CarryBaby(platform::GameObject* baby);
    void GrabPrey(platform::GameObject* preyObj, bool needDrag);
    bool CheckForCarryingPrey() const;
    void ShowEatAction(platform::GameObject* food);
    void HideEatAction(platform::GameObject* food);
    void CancelEating();
    void EatingComplete();
    void EatEgg();
    void ToggleEatCollider();
    void EatColliderOn();
    void EatingStep(); // every physics step
    void BreakBeehive(platform::GameObject* hive);
    void ActivateBeeSwarm();
    void BeeSwarmDamage();
    void EndBeeSwarm();
    // The horse's own body touching trigger volumes other than water.
    void BodyTriggerEnter(platform::Collider& other);
    void BodyTriggerExit(platform::Collider& other);
    // The action buttons' entry points and the action state in `dump state`.
    void RegisterActionEntryPoints();
    void RegisterActionStateDump();

    // ---- combat (player_combat.cpp) ----
    bool forceCrit = false;
    platform::Ref<platform::Sprite> biteStackSprite;
    platform::Ref<platform::ParticleSystem> instaKillParticle;
    platform::Ref<platform::FloatingText> myHudText;

    void BiteEnemy(platform::GameObject* biteObject);
    void SwipeEnemy(platform::GameObject* biteObject);
    void StunEnemy(platform::GameObject* stunObject);
    void AddToStackCount(int amountToAdd);
    void ResetStackCount();
    void LockOnToEnemy(platform::GameObject* newEnemy);
    void PlayerKilled();
    // Entering a death zone while alive.
    void DeathFall();
    // The critical roll of a bite or kick.
    bool RollCritical();
    // After a landed hit of `damage` (critical tripling included, stack factor not).
    void LifeSteal(int damage);

    // ---- the perfect kick (player/sim_perfect_kick.cpp) ----
    platform::ObjectRef tempPounceObject;      // the animal being kicked
    platform::Ref<SmoothLookAt> camLookScript; // turns the camera onto the first tap spot
    platform::Ref<platform::ParticleSystem> perfectPounceEffect;

    // The slow-motion kick on an ordinary animal.
    void StartPerfectKick(platform::GameObject* kicked);
    // The end of the slow motion: time back to normal and the strike the taps earned (ratio 0..1).
    void PounceFinished(float pounceCompletionPercent);
    void DisablePounceGroundEffect();

private:
    void AddOperation(const char* name, void (PlayerController::*op)());
    void RegisterEntryPoints();
    void RegisterStateDump();
    void SampleInput();
    void ProbeGround();
    void ChooseLocomotionClip();
    // The body's entry into water, once it also stands in it; fallSpeed is its vertical speed on entering.
    void EnterWading(float fallSpeed);
    void ShowRenderers(bool shown);
    void ParentCameraToEye();
    void CrossFade(const std::string& clip, float fade);
    bool Playing(const platform::ParticleSystem* effect) const;
    static void Play(platform::ParticleSystem* effect);
    static void Stop(platform::ParticleSystem* effect);
    void ApplyModelScale(float scale);
    void TweenFieldOfView(float to, float duration);

    platform::Ref<platform::Rigidbody> myRigidbody;
    platform::Ref<platform::AudioSource> myAudioSource;
    // Water volumes the body overlaps. A body that reaches water in the air (a jump, a fall) only starts
    // wading once it lands, so the count keeps the entry until then.
    int waterOverlaps_ = 0;
    float waterEntryFallSpeed_ = 0.0f;
    float stepStartFallSpeed_ = 0.0f;
    uint64_t fovTween_ = 0;
    uint64_t pounceCameraTween_ = 0;
};
