#pragma once

// A wild animal left to itself: it changes pace between running, walking and standing, makes random turns
// and swims in water if it can. Every pace change and turn is a deferred call drawn between the tilt times.

#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace platform {
class Animation;
class AudioSource;
class Rigidbody;
} // namespace platform

class EnemyBehaviorController;

class EnemyIdleBehavior : public platform::Component {
public:
    enum class Speed { still = 0, slow = 1, normal = 2, fast = 3 };
    enum class Tilt { up = 0, down = 1, even = 2 };

    float moveSpeed = 0.04f;
    float normalSpeed = 1.0f;
    float minTiltTime = 2.0f;
    float maxTiltTime = 7.0f;
    std::vector<std::string> idleAnimationNames;
    std::string walkAnimationName;
    std::string runAnimationName;
    std::string swimAnimationName = "Swim";
    bool doRotation = true;
    bool canSwim = false;
    bool isInWater = false;
    bool alwayRun = false;
    float runningChance = 0.2f;
    float walkingChance = 0.6f;
    Speed swimSpeed = Speed::normal;
    Tilt titleState = Tilt::even;
    float newYRotation = 0.0f;
    bool tweenRotation = false;
    platform::Vec3 initPosition{0.0f};
    std::vector<platform::AudioClip> idleSounds;

    // The pace a draw r in [0, 1) picks: running below `runningChance` (always with `alwayRun`), walking up
    // to `walkingChance` inclusive, standing above it.
    static Speed ChoosePace(float r, float runningChance, float walkingChance, bool alwayRun);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

    void ChangeSpeed();
    void TiltFish();
    void StopTilting();
    void StopMoving();
    void SetMoveSpeed(float newVal) { moveSpeed = newVal; }
    void CancelAllInvokes();
    void ResetState();
    void DestroySelf();

private:
    void ScheduleTilt();
    void TweenMoveSpeed(float to);
    void CrossFadeGait(const std::string& landClip);

    platform::Ref<platform::Animation> animation_;
    platform::Ref<platform::Rigidbody> body_;
    platform::Ref<platform::AudioSource> audio_;
};
