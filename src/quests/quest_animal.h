#pragma once

// A wrangled animal: it waits at its mission spot until the horse touches it, then follows the horse in
// distance bands until it is led into a pen. It never gives up following.

#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "quests/quest_collectible.h"

namespace platform {
class Animation;
class AudioSource;
class Rigidbody;
} // namespace platform

class SmoothLookAt;
class EnemyIdleBehavior;

class QuestAnimal : public QuestCollectible {
public:
    enum class Directions { forward = 0, follow = 1, still = 2 };
    enum class Distance { tooclose = 0, close = 1, far = 2, toofar = 3 };

    static constexpr float kReactionPeriod = 0.3f;
    static constexpr float kFade = 0.2f;

    platform::ObjectRef playerTransform;
    bool lockedOn = false;
    bool canDoAction = true;
    float followDistance = 9.0f;
    float movementSpeed = 15.0f;
    float curMoveSpeed = 5.0f;
    Directions enemyMovementState = Directions::still;
    Distance playerDistance = Distance::far;
    std::vector<std::string> idleAnimationNames;
    std::string runForwardAnimationName;
    std::string swimAnimationName;
    bool inWater = false;
    platform::AudioClip startFollowSound;

    // The band of a distance d to the player for a follow distance f.
    static Distance BandFor(float d, float f);

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDisable() override;

    void StartFollowing(platform::Transform* pTransform);
    void UpdateReactions();

private:
    void PlayRandomIdle();

    platform::Ref<platform::Animation> animation_;
    platform::Ref<platform::AudioSource> audio_;
    platform::Ref<platform::Rigidbody> body_;
    platform::Ref<SmoothLookAt> lookAt_;
    platform::Ref<EnemyIdleBehavior> idle_;
};
