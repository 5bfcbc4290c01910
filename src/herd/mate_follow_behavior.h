#pragma once

// A herd member going somewhere: to the player in distance bands measured every 0.3 s, to its home, or
// along the points of a ring around an animal. Steering is the look-at component's; this component only
// moves the member forward. Close to the player it hands the member back to wandering.

#include <string>
#include <vector>

#include "platform/scene.h"

namespace platform {
class Animation;
class Rigidbody;
} // namespace platform

class MateBehaviorController;
class MateIdleBehavior;
class SmoothLookAt;

class MateFollowBehavior : public platform::Component {
public:
    enum class Directions { forward = 0, backward = 1, follow = 2, still = 3 };
    enum class Distance { tooclose = 0, close = 1, far = 2, toofar = 3 };

    static constexpr float kReactionPeriod = 0.3f;
    static constexpr float kHomeSitDistance = 5.0f;
    static constexpr float kCatchUpJump = 0.5f;
    static constexpr float kSurroundBlend = 0.05f;
    // Band edges in multiples of followDistance.
    static constexpr float kTooFarBands = 60.0f;
    static constexpr float kFarBands = 30.0f;

    platform::Ref<platform::Animation> myAnimation;
    platform::ObjectRef playerTransform; // the lock-on target: the player's ray marker or a surround point
    Directions enemyMovementState = Directions::still;
    Distance playerDistance = Distance::far;
    float followDistance = 9.0f;
    float movementSpeed = 15.0f;
    std::string idleAnimationName = "idle";
    std::string prowlAnimationName = "prowl";
    std::string runForwardAnimationName = "run";
    std::string walkBackwardAnimationName = "walkBack";
    std::string swimAnimationName = "swim";
    std::string sitAnimationName = "sit";
    bool inWater = false;
    platform::ObjectRef denCenter;
    bool lockedOn = false;
    std::vector<platform::ObjectRef> allSurroundPoints;
    platform::ObjectRef curSurroundWaypoint;
    int curWaypointIndex = 0;
    bool isSurrounding = false;
    platform::ObjectRef surroundTarget;

    // The band of a member d units from its lock-on target.
    static Distance BandFor(float d, float followDistance, bool surrounding);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void Update() override;

    void StartFollowing();
    void ReturnHome();
    void SurroundEnemy(const std::vector<platform::ObjectRef>& surroundPoints,
                       platform::GameObject* newTarget);
    void Sit();
    void ReturnToIdle();
    void UpdateReactions();

private:
    void CrossFade(const std::string& clip, float fade);
    void LookAtTarget(platform::GameObject* target);

    platform::Ref<platform::Rigidbody> body_;
    platform::Ref<SmoothLookAt> lookAt_;
    platform::Ref<MateBehaviorController> controller_;
    platform::Ref<MateIdleBehavior> idle_;
};
