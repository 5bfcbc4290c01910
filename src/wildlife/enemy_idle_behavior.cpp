/*
 * Drives an unprovoked animal with two self-renewing deferred calls: ChangeSpeed draws a pace, and
 * TiltFish starts a turn that StopTilting ends. They only write fields, and FixedUpdate turns
 * moveSpeed, newYRotation and tweenRotation into motion. Start begins both chains the first time
 * and OnEnable begins them again later; OnDisable cancels them, so that a re-enabled animal does
 * not run them twice.
 */
#include "wildlife/enemy_idle_behavior.h"

#include "core/sim_manager.h"
#include "platform/animation/animation.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween_system.h"
#include "wildlife/tweens.h"

namespace {

constexpr float kGaitFade = 0.5f;
constexpr float kSpeedTweenSeconds = 1.0f;
constexpr float kTurnRateScale = 100.0f;

} // namespace

// The walking chance is a cumulative limit, not a share. With the defaults 0.2 and 0.6, a draw of
// 0.1 runs, 0.2 fails the strict first test and walks, 0.6 still walks and 0.7 stands, so walking
// gets 0.4 of the draws.
EnemyIdleBehavior::Speed EnemyIdleBehavior::ChoosePace(float r, float running, float walking, bool always) {
    if (always || r < running)
        return Speed::normal;
    if (r <= walking)
        return Speed::slow;
    return Speed::still;
}

void EnemyIdleBehavior::Awake() {
    animation_ = gameObject().GetComponentInChildren<platform::Animation>(true);
    body_ = gameObject().GetComponent<platform::Rigidbody>();
    audio_ = gameObject().GetComponent<platform::AudioSource>();
}

void EnemyIdleBehavior::Start() {
    if (doRotation)
        ScheduleTilt();
    ChangeSpeed();
}

void EnemyIdleBehavior::OnEnable() {
    // The first enabling is finished by Start, on the animal's first frame.
    if (!started())
        return;
    if (doRotation) {
        transform().SetEulerAngles(platform::Vec3(0.0f));
        ScheduleTilt();
    }
    ChangeSpeed();
    if (audio_ && !audio_->clip.empty())
        audio_->Play();
}

void EnemyIdleBehavior::OnDisable() {
    swimSpeed = Speed::still;
    // The speed tween's callback writes moveSpeed through this component, so it has to end
    // together with the deferred calls.
    wildlife::CancelTweensOf(gameObject());
    CancelInvoke();
}

void EnemyIdleBehavior::ScheduleTilt() {
    WM_INVOKE(TiltFish, scene().random().Range(minTiltTime, maxTiltTime));
}

// Water overrides the land clip for running and walking alike; the speed still follows the pace.
void EnemyIdleBehavior::CrossFadeGait(const std::string& landClip) {
    if (platform::Animation* a = animation_.Get())
        a->CrossFade(canSwim && isInWater ? swimAnimationName : landClip, kGaitFade);
}

// Starts from the current speed, so a new pace ramps up or down over one second instead of
// jumping.
void EnemyIdleBehavior::TweenMoveSpeed(float to) {
    platform::TweenSystem::Of(scene()).ValueTo(gameObject(), moveSpeed, to, kSpeedTweenSeconds,
                                               [this](float v) { SetMoveSpeed(v); });
}

void EnemyIdleBehavior::ChangeSpeed() {
    platform::Random& rnd = scene().random();
    if (gameObject().activeInHierarchy()) {
        switch (ChoosePace(rnd.Value(), runningChance, walkingChance, alwayRun)) {
        case Speed::normal:
            swimSpeed = Speed::normal;
            CrossFadeGait(runAnimationName);
            TweenMoveSpeed(normalSpeed);
            break;
        case Speed::slow:
            swimSpeed = Speed::slow;
            CrossFadeGait(walkAnimationName);
            // A walk gets its own speed at each draw: a normalSpeed of 3 gives 0.75 to 1.0.
            TweenMoveSpeed(rnd.Range(normalSpeed * 0.25f, normalSpeed / 3.0f));
            break;
        default:
            StopMoving();
            if (platform::Animation* a = animation_.Get(); a && !idleAnimationNames.empty()) {
                int pick = rnd.Range(0, static_cast<int>(idleAnimationNames.size()));
                a->CrossFade(idleAnimationNames[static_cast<size_t>(pick)], kGaitFade);
            }
            break;
        }
    }
    // Outside the active check, so the chain goes on even when an inactive object skipped its pace
    // change.
    WM_INVOKE(ChangeSpeed, rnd.Range(minTiltTime, maxTiltTime));
    if (!idleSounds.empty() && rnd.Value() < 0.5f) {
        int pick = rnd.Range(0, static_cast<int>(idleSounds.size()));
        if (audio_)
            audio_->PlayOneShot(idleSounds[static_cast<size_t>(pick)]);
    }
}

// Keeps the vertical velocity, so an animal stopped in mid-air goes on falling. A kinematic body
// is not driven by velocity and is left alone.
void EnemyIdleBehavior::StopMoving() {
    swimSpeed = Speed::still;
    moveSpeed = 0.0f;
    if (platform::Rigidbody* b = body_.Get(); b && !b->isKinematic()) {
        platform::Vec3 v = b->velocity();
        b->SetVelocity(platform::Vec3(0.0f, v.y, 0.0f));
    }
}

void EnemyIdleBehavior::TiltFish() {
    platform::Random& rnd = scene().random();
    if (swimSpeed != Speed::still) {
        // FixedUpdate multiplies this by 100, so a walking animal turns at 30 to 150 per second
        // and a running one at no more than 100.
        newYRotation = swimSpeed == Speed::slow ? rnd.Range(0.3f, 1.5f) : rnd.Range(0.3f, 1.0f);
        if (rnd.Value() < 0.5f)
            newYRotation = -newYRotation;
        tweenRotation = true;
    }
    // With the default times a turn lasts about 0.67 to 2.33 s and the next one comes after 2 to 7
    // s, which usually leaves a straight stretch between them.
    WM_INVOKE(StopTilting, rnd.Range(minTiltTime / 3.0f, maxTiltTime / 3.0f));
    ScheduleTilt();
}

void EnemyIdleBehavior::StopTilting() {
    tweenRotation = false;
}

void EnemyIdleBehavior::FixedUpdate() {
    float step = scene().time().fixedDeltaTime;
    if (moveSpeed != 0.0f)
        transform().Translate(platform::Vec3(0.0f, 0.0f, moveSpeed * step));
    if (tweenRotation)
        transform().Rotate(platform::math::kUp, newYRotation * kTurnRateScale * step);
}

void EnemyIdleBehavior::OnTriggerEnter(platform::Collider& other) {
    if (!canSwim || !other.gameObject().CompareTag("Water"))
        return;
    // The flag makes later pace changes pick the swim clip; the fade below shows it at once
    // instead of at the next draw.
    isInWater = true;
    if (platform::Animation* a = animation_.Get())
        a->CrossFade(swimAnimationName, kGaitFade);
}

void EnemyIdleBehavior::OnTriggerExit(platform::Collider& other) {
    if (!canSwim || !other.gameObject().CompareTag("Water"))
        return;
    isInWater = false;
    if (platform::Animation* a = animation_.Get())
        a->CrossFade(swimSpeed == Speed::slow ? walkAnimationName : runAnimationName, kGaitFade);
}

// Ends both chains but leaves moveSpeed and its tween as they are, so FixedUpdate can go on moving
// the animal.
void EnemyIdleBehavior::CancelAllInvokes() {
    swimSpeed = Speed::still;
    CancelInvoke();
}

void EnemyIdleBehavior::ResetState() {
    // PlaceBatch sets initPosition to the spawner's own position, without the scatter.
    transform().SetPosition(initPosition);
}

// Gives the animal to SimManager instead of destroying it here, so its tweens are cancelled first.
void EnemyIdleBehavior::DestroySelf() {
    wildlife::CancelTweensOf(gameObject());
    if (SimManager* sm = SimManager::instance)
        sm->ReturnDinosaur(&gameObject());
}
