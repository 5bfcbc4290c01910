// The horse's side of a fight: what its bites, kicks and roars do to a wild animal (critical hits, the bite
// stack, life steal, locking on), what a blow does to the horse (dodge, damage, the hurt text), and dying.
#include <string>

#include "core/sim_manager.h"
#include "platform/animation/animation.h"
#include "platform/hud/floating_text.h"
#include "platform/hud/widget.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "player/chase_camera.h"
#include "player/player_controller.h"
#include "player/smooth_follow_camera.h"
#include "wildlife/enemy_aggressive_script.h"

namespace {

using platform::GameObject;
using platform::Vec3;

constexpr float kChancePerModifier = 0.05f;
constexpr int kCriticalFactor = 3;
constexpr float kStackResetSeconds = 3.0f;
constexpr int kFirstStackLevel = 5;
constexpr float kTextSeconds = 0.5f;
constexpr float kLockOnKeep = 0.1f; // the share of its speed the horse keeps when it locks on
constexpr float kFallSpeed = -10.0f;
constexpr float kFallSpin = 15.0f;

SimManager* Manager() {
    return SimManager::instance;
}

EnemyAggressiveScript* AnimalOf(GameObject* o) {
    return o ? o->GetComponentInParent<EnemyAggressiveScript>() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Hits on wild animals

bool PlayerController::RollCritical() {
    float r = scene().random().Value();
    return r < critChanceModifier * kChancePerModifier || forceCrit;
}

void PlayerController::LifeSteal(int damage) {
    if (!lifeStealActive)
        return;
    float share = static_cast<float>(lifeStealEffectStrength) * 0.005f + 0.05f;
    int gain = static_cast<int>(share * static_cast<float>(damage));
    if (SimManager* sm = Manager())
        sm->LifestealHealthGain(gain);
    if (platform::FloatingText* text = myHudText.Get())
        text->Add("+" + std::to_string(gain), platform::Color::Green(), kTextSeconds);
}

void PlayerController::BiteEnemy(GameObject* biteObject) {
    EnemyAggressiveScript* animal = AnimalOf(biteObject);
    if (!animal)
        return;
    if (animal->dead) {
        if (carryingPrey || isDragging || lockedOnEnemy || !isGrounded || animal->isBoss)
            ReleasePrey();
        else
            DisableMouthCollider();
        return;
    }
    DisableMouthCollider();
    GameObject& target = animal->gameObject();
    if (!animal->oneHitWonder)
        LockOnToEnemy(&target);
    int damage = attackDamage;
    bool critical = RollCritical();
    if (critical)
        damage *= kCriticalFactor;
    if (animal->Bitten(damage, critical, false, false, false)) {
        LifeSteal(damage);
        if (SimManager* sm = Manager())
            sm->UpdateTargetEnemy(&target, animal->enemyName, animal->GetCurHealthPercentage());
        AddToStackCount(1);
        WM_CANCEL_INVOKE(ResetStackCount);
        WM_INVOKE(ResetStackCount, kStackResetSeconds);
        // The blow that beats an animal within reach of the mouth leaves its carcass to eat; the eat
        // detector already touches it, so it would not be offered otherwise.
        if (animal->dead && animal->eatenLevel > 0 && !curObjectToEat)
            ShowEatAction(&target);
    }
    forceCrit = false;
}

void PlayerController::SwipeEnemy(GameObject* biteObject) {
    EnemyAggressiveScript* animal = AnimalOf(biteObject);
    if (!animal || animal->dead)
        return;
    if (platform::Collider* kick = swipeCollider.Get())
        kick->SetEnabled(false);
    GameObject& target = animal->gameObject();
    // An animal without tap spots gets the kick a boss gets: there would be nothing to tap.
    if (!animal->isBoss && !animal->pounceTargets.empty())
        StartPerfectKick(&target);
    else if (!animal->oneHitWonder)
        LockOnToEnemy(&target);
    int damage = attackDamage;
    bool critical = RollCritical();
    if (critical)
        damage *= kCriticalFactor;
    float stackFactor =
        totalStackForInstakill > 0
            ? static_cast<float>(stackCount) / static_cast<float>(totalStackForInstakill) + 1.0f
            : 1.0f;
    int dealt = static_cast<int>(stackFactor * static_cast<float>(damage));
    if (animal->Bitten(dealt, critical, false, ability2Level >= 2, ability2Level >= 3)) {
        LifeSteal(damage);
        if (SimManager* sm = Manager())
            sm->UpdateTargetEnemy(&target, animal->enemyName, animal->GetCurHealthPercentage());
    }
}

void PlayerController::StunEnemy(GameObject* stunObject) {
    if (EnemyAggressiveScript* animal = AnimalOf(stunObject))
        animal->StunEnemy();
}

// ---------------------------------------------------------------------------------------------------------
// The bite stack

void PlayerController::AddToStackCount(int amountToAdd) {
    if (curLevel < kFirstStackLevel)
        return;
    stackCount += amountToAdd;
    if (stackCount >= totalStackForInstakill) {
        stackCount = totalStackForInstakill;
        if (platform::ParticleSystem* full = instaKillParticle.Get(); full && !full->isPlaying())
            full->Play();
    }
    if (platform::Sprite* meter = biteStackSprite.Get())
        meter->SetFillAmount(totalStackForInstakill > 0
                                 ? static_cast<float>(stackCount) / static_cast<float>(totalStackForInstakill)
                                 : 0.0f);
}

void PlayerController::ResetStackCount() {
    stackCount = 0;
    if (platform::Sprite* meter = biteStackSprite.Get())
        meter->SetFillAmount(0.0f);
    if (platform::ParticleSystem* full = instaKillParticle.Get())
        full->Stop();
}

// ---------------------------------------------------------------------------------------------------------
// Locking on

void PlayerController::LockOnToEnemy(GameObject* newEnemy) {
    lockedOnEnemy = true;
    curTarget = newEnemy;
    if (platform::Rigidbody* body = myRigidbody.Get())
        body->SetVelocity(body->velocity() * kLockOnKeep);
    StopRunning();
    if (ChaseCamera* cam = myCamController.Get())
        cam->SetIsLockedOn(true);
}

// A kill unlocks only from the animal killed; running, jumping, grabbing and a reset force it.
void PlayerController::UnlockFromEnemy(GameObject* killedEnemy, bool forceUnlock) {
    bool isThatEnemy = curTarget && killedEnemy && curTarget.Get() == killedEnemy;
    if (!forceUnlock && !isThatEnemy)
        return;
    curTarget.Reset();
    lockedOnEnemy = false;
    if (ChaseCamera* cam = myCamController.Get())
        cam->SetIsLockedOn(false);
}

// ---------------------------------------------------------------------------------------------------------
// Blows on the horse

void PlayerController::HurtPlayer(int dmgAmount, bool isDodgeable) {
    if (!isAlive)
        return;
    float r = scene().random().Value();
    platform::FloatingText* text = myHudText.Get();
    if (r < dodgeChanceModifier * kChancePerModifier && isDodgeable) {
        if (text)
            text->Add("Dodge", platform::Color::White(), kTextSeconds);
        CrossFade(dodgeClipName, 0.2f);
    } else {
        if (canAct)
            CrossFade(hitClipName, 0.2f);
        if (SimManager* sm = Manager())
            sm->PlayerHit(dmgAmount);
        if (text)
            text->Add("-" + std::to_string(dmgAmount), platform::Color::Red(), kTextSeconds);
    }
    CancelEating();
    if (isStealthed)
        ToggleStealthMode();
}

// ---------------------------------------------------------------------------------------------------------
// Dying

void PlayerController::PlayerKilled() {
    if (!isAlive)
        return;
    CancelInvoke();
    isAlive = false;
    DisableMouthCollider();
    // The steps that would have ended what the horse was doing are gone with the cancelled calls, so end
    // it here: no volume stays open, no swarm stings a dead horse, a wrestling body is let go.
    if (platform::Collider* kick = swipeCollider.Get())
        kick->SetEnabled(false);
    ResetStackCount();
    if (platform::Collider* pee = peeCollider.Get())
        pee->SetEnabled(false);
    if (platform::ParticleSystem* marking = peeParticleEffect.Get()) {
        marking->Stop();
        marking->gameObject().SetActive(false);
    }
    EndBeeSwarm();
    EatColliderOn();
    if (platform::AudioSource* loop = eatingLoop.Get())
        loop->Stop();
    if (platform::Rigidbody* body = myRigidbody.Get())
        body->SetIsKinematic(false);
    CrossFade(deathClipName, 0.2f);
    if (myAudioSource)
        myAudioSource->PlayOneShot(deathSoundClip);
}

void PlayerController::DeathFall() {
    if (!isAlive)
        return;
    if (ChaseCamera* cam = myCamController.Get())
        cam->SetEnabled(false);
    if (SmoothFollowCamera* watcher = deathFallCamera.Get()) {
        watcher->target = &gameObject();
        watcher->SetEnabled(true);
    }
    if (SimManager* sm = Manager())
        sm->PlayerKilled(false);
    if (platform::Rigidbody* body = myRigidbody.Get()) {
        body->SetConstraints(platform::RigidbodyConstraints::None);
        body->SetVelocity(Vec3(0.0f, kFallSpeed, 0.0f));
        platform::Random& rng = scene().random();
        float x = rng.Range(-kFallSpin, kFallSpin);
        float y = rng.Range(-kFallSpin, kFallSpin);
        float z = rng.Range(-kFallSpin, kFallSpin);
        body->SetAngularVelocity(Vec3(x, y, z));
    }
}
