#include "herd/mate_aggressive_script.h"

#include <cmath>

#include "platform/animation/animation.h"
#include "world/smooth_look_at.h"

void MateAggressiveScript::Awake() {
    if (!myAnimation)
        myAnimation = gameObject().GetComponentInChildren<platform::Animation>(true);
    lookAt_ = gameObject().GetComponent<SmoothLookAt>();
}

void MateAggressiveScript::OnEnable() {
    firstApproach = true;
    canDoAction = true;
    dead = false;
}

void MateAggressiveScript::OnDisable() {
    CancelInvoke("UpdateReactions");
}

void MateAggressiveScript::SetTarget(platform::GameObject* newTarget) {
    CancelInvoke("AttackHitCheck");
    curFightState = FightState::moving;
    targetTransform = newTarget;
    firstApproach = true;
    canDoAction = true;
    if (SmoothLookAt* l = lookAt_.Get()) {
        l->target = targetTransform;
        l->SetEnabled(true);
    }
}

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

void MateAggressiveScript::CalculateAttackDamage() {
    float levelFactor = static_cast<float>(myLevel - 1) / 5.0f + 1.0f;
    attackDamage =
        static_cast<int>(std::ceil(attackDamageModifier * static_cast<float>(initAttack) * levelFactor));
}

void MateAggressiveScript::AllowAction() {
    canDoAction = true;
}
