/*
 * Both hooks filter the contact first, by tag or by speed, then play through the audio source on
 * their own object and stay silent without one; the goal pays its experience either way.
 */
#include "world/props.h"

#include "core/sim_manager.h"
#include "platform/physics/collider.h"

void GoalScript::OnTriggerEnter(platform::Collider& other) {
    if (!other.gameObject().CompareTag("SoccerBall"))
        return;
    if (SimManager* sm = SimManager::instance)
        sm->GainExperience(kGoalExperience, " Goal Scored!");
    if (auto* source = gameObject().GetComponent<platform::AudioSource>())
        source->Play();
}

void ImpactSound::OnCollisionEnter(const platform::Collision& collision) {
    if (collision.relativeSpeed <= kMinImpactSpeed)
        return;
    if (auto* source = gameObject().GetComponent<platform::AudioSource>())
        source->PlayOneShot(trashHitSound);
}
