/*
 * Moves a herd animal in two halves: deferred calls pick a gait, a turn or an action, and
 * FixedUpdate turns that choice into motion on each physics step. The halves share speedLevel,
 * moveSpeed, newYRotation and tweenRotation, and a speedLevel of still overrules the other three,
 * so the animal neither advances nor turns. Start launches the calls the first time and OnEnable
 * on later switch-ons, while OnDisable cancels them. FixedUpdate also measures the distance to the
 * player and passes control to MateFollowBehavior when a bonded follower is too far away.
 */
#include "herd/mate_idle_behavior.h"

#include "core/sim_manager.h"
#include "herd/mate_follow_behavior.h"
#include "platform/animation/animation.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween_system.h"
#include "player/player_controller.h"
#include "wildlife/tweens.h"

namespace {

constexpr float kGaitFade = 0.6f;
constexpr float kActionFade = 0.5f;
constexpr float kSwimFade = 0.3f;
constexpr float kSpeedTweenSeconds = 1.0f;
constexpr float kTurnRateScale = 40.0f;
constexpr float kFleeTurnFactor = 4.0f;
constexpr float kFleeTurnSeconds = 0.3f;

} // namespace

// Of the ten draws on land, one runs, six walk and three idle. In water the draw of 0 counts as
// still, which leaves six slow and four still.
MateIdleBehavior::Speed MateIdleBehavior::GaitFor(int r, bool water) {
    if (r == 0)
        return water ? Speed::still : Speed::normal;
    if (r >= 1 && r <= 6)
        return Speed::slow;
    return Speed::still;
}

void MateIdleBehavior::Awake() {
    if (!myAnimation)
        myAnimation = gameObject().GetComponentInChildren<platform::Animation>(true);
    if (!myFollowBehavior)
        myFollowBehavior = gameObject().GetComponent<MateFollowBehavior>();
    body_ = gameObject().GetComponent<platform::Rigidbody>();
}

// Prefers the manager's current player and falls back to the tag search. If neither finds one,
// playerTransform keeps its earlier value.
void MateIdleBehavior::RefreshPlayer() {
    if (SimManager* sm = SimManager::instance; sm && sm->curPlayer)
        playerTransform = &sm->curPlayer->gameObject();
    else if (platform::GameObject* tagged = scene().FindWithTag("Player"))
        playerTransform = tagged;
}

void MateIdleBehavior::Start() {
    RefreshPlayer();
    BeginWandering();
}

void MateIdleBehavior::OnEnable() {
    // The first switch-on is finished by Start, on the member's next frame.
    if (!started())
        return;
    RefreshPlayer();
    BeginWandering();
    // Also reached by a member told to stay, for which BeginWandering has returned without
    // choosing a clip.
    if (inWater)
        CrossFade(swimAnimationName, kSwimFade);
}

// A member told to stay (following false) stands where it is, playing idle clips.
void MateIdleBehavior::BeginWandering() {
    if (!following)
        return;
    platform::Random& rnd = scene().random();
    WM_INVOKE(TiltFishCaller, rnd.Range(minTiltTime, maxTiltTime));
    WM_INVOKE(RandomAction, rnd.Range(minTurnTime, 2.0f * maxTurnTime));
    ChangeSpeed();
}

void MateIdleBehavior::OnDisable() {
    // Tweens and deferred calls both go, or the next OnEnable would start a second set beside the
    // first.
    wildlife::CancelTweensOf(gameObject());
    CancelInvoke();
    speedLevel = Speed::still;
}

void MateIdleBehavior::CrossFade(const std::string& clip, float fade) {
    if (platform::Animation* a = myAnimation.Get())
        a->CrossFade(clip, fade);
}

void MateIdleBehavior::CrossFadeRandomIdle(float fade) {
    // An empty list has no valid index, so the current clip is left alone.
    if (idleAnimationNames.empty())
        return;
    int pick = scene().random().Range(0, static_cast<int>(idleAnimationNames.size()));
    CrossFade(idleAnimationNames[static_cast<size_t>(pick)], fade);
}

void MateIdleBehavior::SetMoveSpeed(float newVal) {
    moveSpeed = newVal;
}

void MateIdleBehavior::TweenMoveSpeed(float to) {
    platform::Ref<MateIdleBehavior> self(this);
    platform::TweenSystem::Of(scene()).ValueTo(gameObject(), moveSpeed, to, kSpeedTweenSeconds,
                                               [self](float v) {
                                                   // ChangeSpeed zeroes moveSpeed without cancelling a
                                                   // running tween, so this test keeps a late tween
                                                   // step from writing a speed back to a standing
                                                   // animal.
                                                   if (self && self->speedLevel != Speed::still)
                                                       self->SetMoveSpeed(v);
                                               });
}

void MateIdleBehavior::ChangeSpeed() {
    platform::Random& rnd = scene().random();
    int r = rnd.Range(0, 10);
    Speed gait = GaitFor(r, inWater);
    // Must be set before TweenMoveSpeed, whose callback drops values while speedLevel is still.
    speedLevel = gait;
    switch (gait) {
    case Speed::normal:
        CrossFade(inWater ? swimAnimationName : runAnimationName, kGaitFade);
        TweenMoveSpeed(normalSpeed);
        break;
    case Speed::slow:
        CrossFade(inWater ? swimAnimationName : walkAnimationName, kGaitFade);
        TweenMoveSpeed(normalSpeed * 0.25f);
        break;
    default:
        if (inWater)
            CrossFade(swimAnimationName, kGaitFade);
        else
            CrossFadeRandomIdle(kGaitFade);
        moveSpeed = 0.0f;
        tweenRotation = false;
        break;
    }
    WM_INVOKE(ChangeSpeed, rnd.Range(minTiltTime, maxTiltTime));
}

void MateIdleBehavior::TiltFishCaller() {
    TiltFish();
}

void MateIdleBehavior::TiltFish() {
    platform::Random& rnd = scene().random();
    if (speedLevel == Speed::slow || speedLevel == Speed::normal) {
        // Walking turns more sharply than running. FixedUpdate multiplies by 40, so at
        // speedCoefficient 1 a walk turns at 80 to 240 per second and a run at 12 to 40.
        newYRotation = speedLevel == Speed::slow ? rnd.Range(2.0f, 6.0f) : rnd.Range(0.3f, 1.0f);
        if (rnd.Value() < 0.5f)
            newYRotation = -newYRotation;
        tweenRotation = true;
    }
    // With the default 2 to 7 seconds, the stop comes about 0.67 to 2.33 seconds after the turn
    // begins.
    WM_INVOKE(StopTilting, rnd.Range(minTiltTime / 3.0f, maxTiltTime / 3.0f));
    WM_INVOKE(TiltFish, rnd.Range(minTiltTime, maxTiltTime));
}

void MateIdleBehavior::StopTilting() {
    tweenRotation = false;
}

// In water the action is dropped and not scheduled again until the next switch-on.
void MateIdleBehavior::RandomAction() {
    if (inWater)
        return;
    platform::Random& rnd = scene().random();
    // Halts the animal for the action without touching moveSpeed; a later ChangeSpeed picks a gait
    // again.
    speedLevel = Speed::still;
    if (!actionAnimationNames.empty()) {
        size_t a = static_cast<size_t>(rnd.Range(0, static_cast<int>(actionAnimationNames.size())));
        CrossFade(actionAnimationNames[a], kActionFade);
        if (a < actionAnimationSounds.size() && !actionAnimationSounds[a].empty()) {
            const std::vector<platform::AudioClip>& sounds =
                gameObject().CompareTag("Puppy") ? babyActionAnimationSounds : actionAnimationSounds;
            // The two sound lists may differ in length, so the index is checked again for the list
            // actually chosen.
            if (a < sounds.size() && !sounds[a].empty())
                platform::PlayClipAtPoint(scene(), sounds[a], transform().position());
        }
    }
    WM_INVOKE(RandomAction, rnd.Range(minTurnTime, 2.0f * maxTurnTime));
}

void MateIdleBehavior::Walk() {
    speedLevel = Speed::slow;
    CrossFade(inWater ? swimAnimationName : walkAnimationName, kGaitFade);
    TweenMoveSpeed(normalSpeed * 0.25f);
}

void MateIdleBehavior::Flee() {
    following = false;
    // Comes before moveSpeed is doubled below, since a running speed tween would overwrite that
    // value while speedLevel is normal.
    wildlife::CancelTweensOf(gameObject());
    WM_CANCEL_INVOKE(TiltFishCaller);
    WM_CANCEL_INVOKE(ChangeSpeed);
    CancelInvoke("TurnAround");
    WM_CANCEL_INVOKE(RandomAction);
    // Turn away at once, briefly.
    newYRotation = kFleeTurnFactor;
    tweenRotation = true;
    // At speedCoefficient 1, a factor of 4 times 40 per second over 0.3 seconds works out to a
    // turn of about 48.
    WM_INVOKE(StopTilting, kFleeTurnSeconds);
    CrossFade(runAnimationName, kGaitFade);
    speedLevel = Speed::normal;
    moveSpeed = normalSpeed * 2.0f;
}

void MateIdleBehavior::FixedUpdate() {
    float step = scene().time().fixedDeltaTime;
    platform::Transform& t = transform();
    if (speedLevel != Speed::still) {
        t.Translate(platform::Vec3(0.0f, 0.0f, moveSpeed * speedCoefficient * step));
        if (tweenRotation)
            t.Rotate(platform::math::kUp, newYRotation * speedCoefficient * step * kTurnRateScale);
    }
    if (!bonded || !following)
        return;
    platform::GameObject* player = playerTransform.Get();
    // At exactly 12 units the member goes on wandering; only a greater distance hands it over.
    if (!player ||
        platform::math::Distance(player->transform().position(), t.position()) <= kFollowHandOverDistance)
        return;
    if (MateFollowBehavior* follow = myFollowBehavior.Get()) {
        follow->SetEnabled(true);
        SetEnabled(false);
    }
}

void MateIdleBehavior::Update() {
    platform::Animation* a = myAnimation.Get();
    if (a && !a->isPlaying())
        CrossFadeRandomIdle(kGaitFade);
}
