/*
 * Makes an animal follow the player once StartFollowing has been called. From then on
 * UpdateReactions runs every 0.3 seconds, turns the distance into a band and sets curMoveSpeed and
 * enemyMovementState from it; FixedUpdate reads these two and does the moving. Update starts an
 * idle clip whenever no animation is playing. The components are looked up in Awake, and any of
 * them may be missing.
 */
#include "quests/quest_animal.h"

#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/physics/rigidbody.h"
#include "wildlife/enemy_idle_behavior.h"
#include "world/smooth_look_at.h"

namespace {

constexpr float kMinFollowDistance = 0.5f;
constexpr float kMaxFollowDistance = 2.0f;
constexpr float kMinPitch = 0.8f;
constexpr float kMaxPitch = 1.2f;
// Band limits are multiples of the follow distance, not world units.
constexpr float kTooFarBands = 5.0f;
constexpr float kFarBands = 2.0f;
constexpr float kTooFarSpeedFactor = 3.0f;
constexpr float kFollowLerp = 0.05f;

} // namespace

// With f = 2, a distance above 10 is toofar, above 4 far, above 2 close, and the rest tooclose.
// The limits are exclusive: exactly 2 is tooclose.
QuestAnimal::Distance QuestAnimal::BandFor(float d, float f) {
    if (d > kTooFarBands * f)
        return Distance::toofar;
    if (d > kFarBands * f)
        return Distance::far;
    if (d > f)
        return Distance::close;
    return Distance::tooclose;
}

void QuestAnimal::Awake() {
    animation_ = gameObject().GetComponentInChildren<platform::Animation>(true);
    audio_ = gameObject().GetComponent<platform::AudioSource>();
    body_ = gameObject().GetComponent<platform::Rigidbody>();
    lookAt_ = gameObject().GetComponent<SmoothLookAt>();
    idle_ = gameObject().GetComponent<EnemyIdleBehavior>();
}

void QuestAnimal::Start() {
    if (platform::AudioSource* a = audio_.Get())
        a->pitch = scene().random().Range(kMinPitch, kMaxPitch);
    curMoveSpeed = movementSpeed;
}

// Works once: lockedOn turns later calls away, so the sound and the repeating reaction are not
// started twice.
void QuestAnimal::StartFollowing(platform::Transform* pTransform) {
    if (lockedOn || !pTransform)
        return;
    CancelInvoke();
    canDoAction = true;
    playerTransform = &pTransform->gameObject();
    lockedOn = true;
    if (SmoothLookAt* look = lookAt_.Get())
        look->target = playerTransform;
    if (EnemyIdleBehavior* idle = idle_.Get())
        idle->SetEnabled(false);
    if (platform::AudioSource* a = audio_.Get(); a && !startFollowSound.empty())
        a->PlayOneShot(startFollowSound);
    // Replaces the header's default with a value of the animal's own. At 0.5 the animal runs
    // beyond 1 unit and triples its speed beyond 2.5.
    followDistance = scene().random().Range(kMinFollowDistance, kMaxFollowDistance);
    WM_INVOKE_REPEATING(UpdateReactions, kReactionPeriod, kReactionPeriod);
    if (myMapSprite)
        myMapSprite->SetActive(false);
}

void QuestAnimal::UpdateReactions() {
    platform::GameObject* player = playerTransform.Get();
    if (!lockedOn || !player)
        return;
    float d = platform::math::Distance(transform().position(), player->transform().position());
    playerDistance = BandFor(d, followDistance);
    switch (playerDistance) {
    case Distance::far:
        curMoveSpeed = movementSpeed;
        enemyMovementState = Directions::forward;
        break;
    case Distance::toofar:
        // A movementSpeed of 15 becomes 45 until the animal is back in the far band.
        curMoveSpeed = kTooFarSpeedFactor * movementSpeed;
        enemyMovementState = Directions::forward;
        break;
    case Distance::close:
    case Distance::tooclose:
        PlayRandomIdle();
        enemyMovementState = Directions::still;
        break;
    }
}

void QuestAnimal::PlayRandomIdle() {
    platform::Animation* a = animation_.Get();
    if (!a || idleAnimationNames.empty())
        return;
    int pick = scene().random().Range(0, static_cast<int>(idleAnimationNames.size()));
    a->CrossFade(idleAnimationNames[static_cast<size_t>(pick)], kFade);
}

void QuestAnimal::FixedUpdate() {
    platform::Rigidbody* b = body_.Get();
    bool kinematic = b && b->isKinematic();
    switch (enemyMovementState) {
    case Directions::forward:
        if (platform::Animation* a = animation_.Get())
            a->CrossFade(inWater ? swimAnimationName : runForwardAnimationName, kFade);
        if (!kinematic)
            transform().Translate(platform::Vec3(0.0f, 0.0f, curMoveSpeed * scene().time().fixedDeltaTime));
        break;
    case Directions::still:
        // Stops sideways drift but keeps the vertical speed, so a falling animal goes on falling.
        if (b && !kinematic) {
            platform::Vec3 v = b->velocity();
            if (v.x != 0.0f || v.z != 0.0f)
                b->SetVelocity(platform::Vec3(0.0f, v.y, 0.0f));
        }
        break;
    case Directions::follow:
        // Closes a twentieth of the remaining gap per physics step: 10 units become 9.5, then
        // 9.025.
        if (platform::GameObject* player = playerTransform.Get())
            transform().SetPosition(
                platform::math::Lerp(transform().position(), player->transform().position(), kFollowLerp));
        break;
    }
}

void QuestAnimal::Update() {
    platform::Animation* a = animation_.Get();
    if (a && !a->isPlaying()) {
        canDoAction = true;
        PlayRandomIdle();
    }
}

// Also ends the repeating UpdateReactions, which would otherwise stay scheduled.
void QuestAnimal::OnDisable() {
    if (SmoothLookAt* look = lookAt_.Get())
        look->target.Reset();
    CancelInvoke();
}
