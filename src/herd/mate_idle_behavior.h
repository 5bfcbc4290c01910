#pragma once

// A herd member wandering near where it is: gait changes, turns and random actions, each a deferred call
// that schedules its next one. A bonded member told to follow that strays more than 12 units from the
// player hands itself to following.

#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/scene.h"

namespace platform {
class Animation;
class Rigidbody;
} // namespace platform

class MateFollowBehavior;

class MateIdleBehavior : public platform::Component {
public:
    enum class Speed { still = 0, slow = 1, normal = 2, fast = 3 };

    static constexpr float kFollowHandOverDistance = 12.0f;

    platform::Ref<platform::Animation> myAnimation;
    platform::Ref<MateFollowBehavior> myFollowBehavior;
    float moveSpeed = 0.04f;
    Speed speedLevel = Speed::normal;
    float normalSpeed = 1.0f;
    float minTiltTime = 2.0f;
    float maxTiltTime = 7.0f;
    float minTurnTime = 10.0f;
    float maxTurnTime = 15.0f;
    std::vector<std::string> idleAnimationNames;
    std::string walkAnimationName = "walk";
    std::string runAnimationName = "run";
    std::string swimAnimationName = "swim";
    std::vector<std::string> actionAnimationNames;
    std::vector<platform::AudioClip> actionAnimationSounds;     // may hold empty entries
    std::vector<platform::AudioClip> babyActionAnimationSounds; // by the same index, for a foal
    platform::ObjectRef playerTransform;
    bool bonded = false;
    bool following = false;
    bool inWater = false;
    float speedCoefficient = 1.0f;
    float newYRotation = 0.0f;
    bool tweenRotation = false;

    // The gait a draw r (0..9) of ChangeSpeed picks.
    static Speed GaitFor(int r, bool inWater);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void Update() override;

    void Walk();
    void Flee();
    void ChangeSpeed();
    void RandomAction();
    void TiltFishCaller();
    void TiltFish();
    void StopTilting();
    void SetMoveSpeed(float newVal);

private:
    void BeginWandering();
    void RefreshPlayer();
    void TweenMoveSpeed(float to);
    void CrossFade(const std::string& clip, float fade);
    void CrossFadeRandomIdle(float fade);

    platform::Ref<platform::Rigidbody> body_;
};
