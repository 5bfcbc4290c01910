/*
 * Runs a herd member's side of a fight. SetTarget starts a timer that sorts the distance to the
 * target into bands and picks a step, a pause or a bite; FixedUpdate then carries out the movement
 * state that decision left behind. canDoAction spaces the actions out: a bite or a step in clears
 * it, and a delayed call, a new target or a finished animation sets it again. A bite deals its
 * damage half way through its pause, from figures worked out beforehand from level and stat
 * points.
 */
#include "herd/mate_aggressive_script.h"

#include <cmath>

#include "core/sim_manager.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/physics/rigidbody.h"
#include "wildlife/enemy_aggressive_script.h"
#include "world/smooth_look_at.h"

namespace {

// The distance bands beyond reach, in units past attackDistance.
constexpr float kFarBeyondReach = 10.0f;
constexpr float kMediumBeyondReach = 1.0f;
// How often a pause at medium range ends in a step in, and how often a member in reach bites.
constexpr float kStepInChance = 0.8f;
constexpr float kBiteChance = 0.8f;
// Delays before the next action, divided by the attack-speed modifier.
constexpr float kStepInPause = 1.0f;
constexpr float kCloseStepInPause = 0.5f;
constexpr float kHitDelay = 0.5f;
constexpr float kAttackPause = 1.0f;

// The list must not be empty, since an index is drawn whatever its size; callers check first.
template <class T> const T& Pick(platform::Random& rnd, const std::vector<T>& from) {
    return from[static_cast<size_t>(rnd.Range(0, static_cast<int>(from.size())))];
}

} // namespace

void MateAggressiveScript::Awake() {
    if (!myAnimation)
        myAnimation = gameObject().GetComponentInChildren<platform::Animation>(true);
    if (!myRigidbody)
        myRigidbody = gameObject().GetComponent<platform::Rigidbody>();
    lookAt_ = gameObject().GetComponent<SmoothLookAt>();
    audio_ = gameObject().GetComponent<platform::AudioSource>();
}

void MateAggressiveScript::OnEnable() {
    firstApproach = true;
    canDoAction = true;
    dead = false;
}

void MateAggressiveScript::OnDisable() {
    WM_CANCEL_INVOKE(UpdateReactions);
}

void MateAggressiveScript::SetTarget(platform::GameObject* newTarget) {
    // A bite reads its target when it lands, so one still pending from the old fight would strike
    // the new target from wherever the member stands.
    WM_CANCEL_INVOKE(AttackHitCheck);
    curFightState = FightState::moving;
    targetTransform = newTarget;
    firstApproach = true;
    canDoAction = true;
    if (SmoothLookAt* l = lookAt_.Get()) {
        l->target = targetTransform;
        l->SetEnabled(true);
    }
    // Cancelling first keeps a change of target from leaving two decision timers running.
    WM_CANCEL_INVOKE(UpdateReactions);
    WM_INVOKE_REPEATING(UpdateReactions, kReactionPeriod, kReactionPeriod);
}

void MateAggressiveScript::UpdateReactions() {
    // This stops new decisions only: a lockedOn member keeps its last movement state, because
    // FixedUpdate looks at dead alone.
    if (dead || lockedOn)
        return;
    platform::GameObject* target = targetTransform.Get();
    if (!target)
        return;
    const float d = platform::math::Distance(target->transform().position(), transform().position());
    const float a = attackDistance;
    // With attackDistance 3, a target beyond 13 is far, beyond 4 medium, beyond 3 close, and at 3
    // or less too close.
    if (d > a + kFarBeyondReach)
        playerDistance = Distance::far;
    else if (d > a + kMediumBeyondReach)
        playerDistance = Distance::medium;
    else if (d > a)
        playerDistance = Distance::close;
    else
        playerDistance = Distance::tooclose;

    platform::Random& rnd = scene().random();
    const float s = attackSpeedModifier;
    switch (playerDistance) {
    case Distance::far:
        MoveForward();
        break;
    case Distance::medium:
        // Until the first bite from the close band clears firstApproach, the member walks through
        // medium range without pausing.
        if (firstApproach) {
            MoveForward();
            break;
        }
        // The idle fade starts on entering the pause, not again at each decision during it.
        if (curFightState != FightState::still)
            PlayIdle();
        enemyMovementState = Directions::still;
        curFightState = FightState::still;
        // A step in lasts until the next decision, 0.4 seconds later, which finds canDoAction
        // cleared and stands the member still. At modifier 1 the next roll comes once the 1 second
        // pause has passed.
        if (rnd.Range(0.0f, 1.0f) <= kStepInChance && canDoAction) {
            MoveForward();
            canDoAction = false;
            WM_INVOKE(AllowAction, kStepInPause / s);
        }
        break;
    case Distance::close:
        // The opening bite does not wait for canDoAction.
        if (firstApproach) {
            Attack();
            firstApproach = false;
            curFightState = FightState::punching;
            break;
        }
        enemyMovementState = Directions::still;
        if (float r = rnd.Range(0.0f, 1.0f); canDoAction) {
            if (r <= kBiteChance) {
                Attack();
                curFightState = FightState::punching;
            } else {
                MoveForward();
                canDoAction = false;
                WM_INVOKE(AllowAction, kCloseStepInPause / s);
            }
        }
        break;
    case Distance::tooclose:
        if (canDoAction) {
            Attack();
            curFightState = FightState::punching;
        }
        break;
    }
}

void MateAggressiveScript::MoveForward() {
    enemyMovementState = Directions::forward;
    curFightState = FightState::moving;
}

void MateAggressiveScript::Attack() {
    platform::Random& rnd = scene().random();
    if (platform::Animation* anim = myAnimation.Get()) {
        anim->Stop();
        if (!attackSounds.empty() && audio_)
            audio_->PlayOneShot(Pick(rnd, attackSounds));
        if (!attackAnimationNames.empty())
            anim->CrossFade(Pick(rnd, attackAnimationNames), 0.2f);
    } else if (!attackSounds.empty() && audio_) {
        audio_->PlayOneShot(Pick(rnd, attackSounds));
    }
    // Both delays shrink by the same modifier, so the hit keeps its place half way through the
    // pause: 0.5 and 1 second at modifier 1, 0.25 and 0.5 at modifier 2.
    WM_INVOKE(AttackHitCheck, kHitDelay / attackSpeedModifier);
    WM_INVOKE(AllowAction, kAttackPause / attackSpeedModifier);
    enemyMovementState = Directions::still;
    canDoAction = false;
}

// The target may have died or gone since the bite began, so it is looked up again. Its distance is
// not: a bite begun in reach still counts if the target steps away.
void MateAggressiveScript::AttackHitCheck() {
    platform::GameObject* target = targetTransform.Get();
    if (!target || target->isDestroyed())
        return;
    auto* animal = target->GetComponent<EnemyAggressiveScript>();
    if (!animal || animal->dead)
        return;
    // With critChanceModifier 2 the chance is 0.05 * 2, or one bite in ten, and damage of 4
    // becomes 12.
    const bool critical = scene().random().Range(0.0f, 1.0f) < kCriticalChance * critChanceModifier;
    const int damage = critical ? attackDamage * kCriticalFactor : attackDamage;
    if (animal->Bitten(damage, critical, false, false, false))
        if (SimManager* sm = SimManager::instance)
            sm->UpdateTargetEnemy(target, animal->enemyName, animal->GetCurHealthPercentage());
}

// Speed is worked out from initMovementSpeed, so repeated calls do not add up: level 21 gives 10 +
// 0.2. The level must be stored before the damage is calculated from it.
void MateAggressiveScript::UpdateStatsForLevel(int playerLevel) {
    myLevel = playerLevel;
    CalculateAttackDamage();
    dead = false;
    movementSpeed = initMovementSpeed + static_cast<float>(myLevel - 1) / 100.0f;
}

void MateAggressiveScript::UpdateStatBoosters(int /*stat1Level*/, int stat2Level, int stat3Level,
                                              int stat4Level) {
    attackDamageModifier = static_cast<float>(stat2Level) / 10.0f + 1.0f;
    attackSpeedModifier = static_cast<float>(stat3Level) / 10.0f + 1.0f;
    critChanceModifier = static_cast<float>(stat4Level) / 10.0f + 1.0f;
    CalculateAttackDamage();
}

// Rounds up, so a small bonus already shows: initAttack 2 at level 4 with modifier 1.2 gives 1.2 *
// 2 * 1.6 = 3.84, hence 4.
void MateAggressiveScript::CalculateAttackDamage() {
    float levelFactor = static_cast<float>(myLevel - 1) / 5.0f + 1.0f;
    attackDamage =
        static_cast<int>(std::ceil(attackDamageModifier * static_cast<float>(initAttack) * levelFactor));
}

void MateAggressiveScript::AllowAction() {
    canDoAction = true;
}

void MateAggressiveScript::PlayIdle() {
    CrossFade(idleAnimationName, 0.2f);
}

void MateAggressiveScript::FixedUpdate() {
    if (dead)
        return;
    if (enemyMovementState == Directions::forward) {
        CrossFade(walkForwardAnimationName, 0.2f);
        transform().Translate(platform::Vec3(0.0f, 0.0f, movementSpeed * scene().time().fixedDeltaTime));
    } else if (enemyMovementState == Directions::still) {
        // Falling is the ground's business, so only the horizontal motion stops.
        if (platform::Rigidbody* b = myRigidbody.Get(); b && !b->isKinematic()) {
            platform::Vec3 v = b->velocity();
            if (v.x != 0.0f || v.z != 0.0f)
                b->SetVelocity(platform::Vec3(0.0f, v.y, 0.0f));
        }
    }
}

// When no clip is playing, the member may act again even if its pause has not run out. Without an
// animation component the timers alone decide.
void MateAggressiveScript::Update() {
    if (dead)
        return;
    platform::Animation* anim = myAnimation.Get();
    if (anim && !anim->isPlaying()) {
        canDoAction = true;
        anim->CrossFade(idleAnimationName, 1.0f);
    }
}

void MateAggressiveScript::CrossFade(const std::string& clip, float fade) {
    if (platform::Animation* anim = myAnimation.Get())
        anim->CrossFade(clip, fade);
}
