#pragma once

// One herd member: its looks and age stage, the switching between its three behaviours (wandering,
// following, fighting; at most one is on), the short timed actions herd commands ask for, meals, water,
// death and revival, and keeping it on the ground and away from walls.

#include <cstdint>
#include <string>
#include <vector>

#include "core/remembered_cast.h"
#include "platform/audio/audio.h"
#include "platform/math.h"
#include "platform/render/material.h"
#include "platform/scene.h"

namespace platform {
class Animation;
class AudioSource;
class PhysicsWorld;
class ParticleSystem;
class Renderer;
class Rigidbody;
class SphereCollider;
} // namespace platform

class MateIdleBehavior;
class MateFollowBehavior;
class MateAggressiveScript;
class SmoothLookAt;

class MateBehaviorController : public platform::Component {
public:
    // One age stage's looks and voice: 0 the adult, 1 the foal.
    struct AgeLevel {
        std::vector<std::string> typeMeshes; // body mesh by body model index
        std::string shaderName;
        float maleScale = 1.0f;
        float femaleScale = 1.0f;
        float walkAnimationSpeed = 2.0f;
        float runAnimationSpeed = 1.5f;
        float runSpeed = 1.0f;
        std::string myTag = "Mate";
        std::vector<platform::AudioClip> howlSounds;
        platform::AudioClip barkSound;
        // Height above the water surface the member swims at. Its swim sphere must still reach the water
        // from there, or the member would leave the water, drop back in and bob for ever.
        float floatHeight = 0.0f;
    };

    static constexpr int kUnicornColorIndex = 14;

    platform::Ref<platform::Rigidbody> myRigidbody;
    platform::Ref<platform::Animation> myAnimation;
    platform::Ref<platform::Renderer> myRenderer; // slot 0 coat, slot 1 mane
    platform::Ref<platform::Renderer> myManeRenderer;
    platform::Ref<platform::SphereCollider> swimCollider;
    platform::ObjectRef mouthTreatPosition;
    platform::ObjectRef panelFollowTarget;
    platform::Ref<MateIdleBehavior> myIdleBehavior;
    platform::Ref<MateFollowBehavior> myFollowBehavior;
    platform::Ref<MateAggressiveScript> myAggressiveBehavior;
    std::string walkAnimationName = "walk";
    std::string barkAnimationName = "bark";
    std::string howlAnimationName = "howl";
    std::string eatAnimationName = "eat";
    std::string sleepAnimationName = "sleep";
    platform::Ref<platform::ParticleSystem> myLoveParticles;
    std::string snuggleAnimationName = "snuggle";
    std::string gettingCleanedAnimationName = "gettingCleaned";
    std::vector<std::string> reactionAnimationNames;
    platform::ObjectRef curTreat;
    bool canAct = true;
    bool isBonded = false;
    bool isFollowing = false;
    bool isHatched = false;
    int mateOrderIndex = 0;
    int genderIndex = 0;
    int curTypeIndex = 0;
    int curManeTypeIndex = 0;
    int curAgeIndex = 0;
    std::vector<AgeLevel> myAgeLevels;
    std::vector<std::string> maneMeshes;
    platform::ObjectRef unicornHorn;
    int mateMatIndex = 0;
    int mateManeMatIndex = 0;
    platform::MaterialPtr myMat;
    std::vector<platform::AudioClip> reactionSoundClips;
    std::string wrestleAnimationName = "wrestle";
    std::string layDownAnimationName = "layDown";
    std::string wakeUpAnimationName = "wakeUp";
    platform::Ref<platform::AudioSource> eatLoopSource;
    bool canBeCleaned = true;
    bool isSwimming = false;
    uint32_t rayLayerMask = 0;
    platform::ObjectRef avoidanceRayTransform;

    void Awake() override;
    void Start() override;
    void Update() override;

    // ---- looks ----
    // Materials are named per herd slot; a name the member already wears keeps its material (and tint).
    void SetMateDetails(int newColorIndex, int newManeColorIndex, const std::string& newTexture,
                        const std::string& newManeTexture, const std::string& myNewMat,
                        const std::string& myNewManeMat, int newTypeIndex, int newManeTypeIndex,
                        int newAgeIndex, int newGenderIndex, int newLevel);
    void SetTinting(const platform::Color& newColor, const platform::Color& newManeColor);
    void SetNormalMat();
    void SetHeatMat(const platform::MaterialPtr& heatMapMat);

    // ---- modes ----
    void FollowPlayer();
    void ReturnHome();
    void SurroundAnimal(const std::vector<platform::ObjectRef>& mySurroundTargetPath,
                        platform::GameObject* newTarget);
    void StartFighting(platform::GameObject* newTarget, bool forceTargetChange);
    void StopFighting();
    void Idle();
    void ReturnToIdle();
    void Sit();
    void EnteredDen();
    void SetBondedMode(bool isGrown, int newIndex);
    void SetDenMode(bool shouldFollow);
    void ResetMate();
    void HatchEgg(bool showEffects);

    // ---- timed reactions ----
    void GetLoved();
    void DisableLoveParticles();
    void Bark();
    void GetCleaned();
    void Play();
    void Snuggle();
    void Wrestle(const platform::Quat& playerRotation);
    void FinishedWrestling();
    void PauseIdle();
    void GoToSleep();
    void PlaySleepAnimation();
    void WakeUp();
    void Howl();
    void PlayHowl();
    void EndHowl();

    // ---- meals ----
    void EatTreat(platform::GameObject* newTreat, bool destroyTreat);
    void EatTheTreat();
    void DestroyTreat();
    void EatObject(platform::GameObject* curObjectToEat);
    void Clean();
    void CanCleanAgain();
    void EatFish(platform::GameObject* eatObject);

    // ---- water and life ----
    void EnterWater();
    void LeaveWater();
    void Killed();
    void Reactivate();
    void DeactiveMate();

    // What the member is doing, for dumps: "wandering", "following", "going home", "fighting", "dead" or
    // "reacting" (no behaviour on).
    std::string Mode() const;
    const AgeLevel* CurrentAgeLevel() const;
    SmoothLookAt* lookAt() const { return lookAt_.Get(); }
    bool IsDead() const { return isDead_; }

    // The travel time of a walk to a treat d units away.
    static float TreatTravelTime(float distance);

private:
    // One of the rays cast every frame, remembered with its answer. The ground, walls and water it meets
    // have no bodies, so the same ray gives the same answer until one of them changes (the physics
    // world's static stamp) or the member moves.

    void HugGround(platform::PhysicsWorld& physics);
    void AvoidObstacles(platform::PhysicsWorld& physics);
    void SetKinematic(bool kinematic);
    void SetIdleOn(bool on);
    void SetFollowOn(bool on);
    void SetFightingOn(bool on);
    void SetLookAtOn(bool on);
    void CrossFade(const std::string& clip, float fade);
    void PlayRandomReactionSound();
    void PlayRandomHowlSound(bool atPosition);
    platform::MaterialPtr Wear(const platform::MaterialPtr& worn, const std::string& name);

    platform::Ref<SmoothLookAt> lookAt_;
    platform::Ref<platform::AudioSource> audio_;
    platform::MaterialPtr coatMaterial_, maneMaterial_;
    RememberedCast groundCast_, obstacleCast_;
    bool isDead_ = false;
};
