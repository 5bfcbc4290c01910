/*
 * Runs an animal straight ahead for ten seconds, then hands over to idling. Enabling it turns the
 * animal by a random angle, starts the run clip and queues ReturnToIdle; FixedUpdate moves it
 * along its own forward axis, and disabling clears the queue.
 */
#include "wildlife/enemy_evasive_behavior.h"

#include "platform/animation/animation.h"
#include "wildlife/enemy_aggressive_script.h"
#include "wildlife/enemy_idle_behavior.h"

namespace {

constexpr float kRunFade = 0.5f;
constexpr float kFlightSeconds = 10.0f;

} // namespace

void EnemyEvasiveBehavior::Awake() {
    animation_ = gameObject().GetComponentInChildren<platform::Animation>(true);
    if (!aggressiveScript)
        aggressiveScript = gameObject().GetComponent<EnemyAggressiveScript>();
}

bool EnemyEvasiveBehavior::Dead() const {
    EnemyAggressiveScript* a = aggressiveScript.Get();
    return a && a->dead;
}

void EnemyEvasiveBehavior::OnEnable() {
    if (Dead())
        return;
    transform().Rotate(platform::math::kUp, scene().random().Range(-40.0f, 40.0f));
    if (platform::Animation* a = animation_.Get())
        a->CrossFade(runClipName, kRunFade);
    moveMultiplier = 1.0f;
    WM_INVOKE(ReturnToIdle, kFlightSeconds);
}

void EnemyEvasiveBehavior::OnDisable() {
    CancelInvoke();
}

void EnemyEvasiveBehavior::Spooked() {
    if (!enabled())
        SetEnabled(true);
    transform().Rotate(platform::math::kUp, scene().random().Range(-90.0f, 90.0f));
    if (platform::Animation* a = animation_.Get())
        a->CrossFade(runClipName, kRunFade);
    // The old timer goes first, or it would end the flight early: spooked at second 8, the animal
    // now runs until second 18. This also removes the timer OnEnable may have just queued.
    WM_CANCEL_INVOKE(ReturnToIdle);
    WM_INVOKE(ReturnToIdle, kFlightSeconds);
}

void EnemyEvasiveBehavior::FixedUpdate() {
    transform().Translate(
        platform::Vec3(0.0f, 0.0f, moveSpeed * moveMultiplier * scene().time().fixedDeltaTime));
}

void EnemyEvasiveBehavior::ReturnToIdle() {
    EnemyAggressiveScript* a = aggressiveScript.Get();
    // A dead or fighting animal must not start idling, so for it the flight simply ends.
    if (!Dead() && !(a && a->enabled()))
        if (auto* idle = gameObject().GetComponent<EnemyIdleBehavior>())
            idle->SetEnabled(true);
    SetEnabled(false);
}
