// The horse's actions other than moving and eating: bite, kick, roar, growl, marking, drinking, stealth, the
// three abilities, carrying, the play with herd members, sleeping, the beehive, the body's trigger tags, and
// the action buttons' entry points.
#include <nlohmann/json.hpp>

#include "core/sim_manager.h"
#include "platform/animation/animation.h"
#include "platform/float_json.h"
#include "platform/hud/widget.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "player/player_controller.h"
#include "player/skill_button.h"
#include "wildlife/enemy_behavior_controller.h"
#include "world/enable_over_time.h"
#include "world/index_script.h"

namespace {

using platform::GameObject;
using platform::Vec3;

constexpr float kBiteSeconds = 0.5f;
// How long the mouth collider stays on for one bite; the wait until the next bite is the longer
// kBiteSeconds.
constexpr float kMouthOpenSeconds = 0.1f;
constexpr float kKickSeconds = 1.0f;
// Passed to the manager's Attack2. The kick itself is ready again after kKickSeconds.
constexpr float kKickDisplaySeconds = 2.0f;
constexpr float kKickOpenSeconds = 0.1f;
constexpr float kRoarSeconds = 2.0f;
constexpr float kRoarLockSeconds = 0.5f;
constexpr float kRoarOpenSeconds = 0.2f;
constexpr float kPeeSeconds = 1.5f;
constexpr float kPeeDisplaySeconds = 1.0f;
constexpr float kDrinkLockSeconds = 1.0f;
constexpr float kDrinkDisplaySeconds = 1.0f;
constexpr float kStealthSeconds = 5.0f;
constexpr float kAbility1Seconds = 30.0f;
constexpr float kAbility2Seconds = 15.0f;
constexpr float kAbility3Seconds = 15.0f;
constexpr float kAbility3LockSeconds = 1.0f;
// From this ability3Level on, healing no longer stops the horse.
constexpr int kHealsOnTheMoveLevel = 3;
constexpr int kSensesLevel = 3;
constexpr float kRageSeconds = 15.0f;
constexpr float kRageFactor = 1.2f;
constexpr float kWrestleSeconds = 2.0f;
constexpr float kSleepDelay = 1.0f;
constexpr float kYawnDelay = 1.0f;
constexpr float kHiveRegrowSeconds = 20.0f;
constexpr float kSwarmPeriod = 0.5f;
constexpr float kSwarmSeconds = 10.0f;
// Compared with curAgeIndex. A horse at this stage cannot carry a foal, and is set at its own
// height when it wrestles.
constexpr int kSmallestStage = 2;
// Where a carried foal hangs from the mouth anchor.
const Vec3 kFoalHold{-0.033f, -0.183f, -0.36f};
const Vec3 kFoalHoldRotation{0.0f, 180.0f, 0.0f};
const Vec3 kPreyHoldRotation{0.0f, -90.0f, 0.0f};

// May be null, so callers check it before use.
SimManager* Manager() {
    return SimManager::instance;
}

// A wait of the cooldown table, shortened by the attack-speed modifier; a modifier that is not positive
// would make it endless or negative, so it leaves the base time.
float Scaled(float seconds, float modifier) {
    // A bite of 0.5 s with a modifier of 1.25 waits 0.4 s.
    return modifier > 0.0f ? seconds / modifier : seconds;
}

void Enable(const platform::Ref<platform::Collider>& volume, bool enabled) {
    if (platform::Collider* c = volume.Get())
        c->SetEnabled(enabled);
}

// The cooldowns of the three abilities live in their buttons, not in the controller. With no
// button set, nothing counts as cooling and the ability is free to run again.
bool Cooling(const platform::Ref<SkillButton>& button) {
    return button && button->isCooling;
}

void Fire(const platform::Ref<SkillButton>& button, float seconds) {
    if (SkillButton* b = button.Get())
        b->Fire(seconds);
}

// Shown effects are objects switched on and played; hidden ones are stopped and switched off.
void ShowEffect(const platform::Ref<platform::ParticleSystem>& effect, bool shown) {
    platform::ParticleSystem* p = effect.Get();
    if (!p)
        return;
    if (shown) {
        p->gameObject().SetActive(true);
        p->Play();
    } else {
        p->Stop();
        p->gameObject().SetActive(false);
    }
}

// The sound source sits on the effect's own object; null when the effect or the source is missing.
platform::AudioSource* SoundOf(const platform::Ref<platform::ParticleSystem>& effect) {
    platform::ParticleSystem* p = effect.Get();
    return p ? p->gameObject().GetComponent<platform::AudioSource>() : nullptr;
}

// An empty reference becomes a JSON null, so the key is still present in the dump.
nlohmann::json Name(const platform::ObjectRef& ref) {
    return ref ? nlohmann::json(ref->name()) : nlohmann::json(nullptr);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Buttons and the state dump

void PlayerController::RegisterActionEntryPoints() {
    // The strings are what the operations are called by, so renaming a method must not change
    // them.
    AddOperation("Attack", &PlayerController::Attack);
    AddOperation("Attack2", &PlayerController::Attack2);
    AddOperation("Roar", &PlayerController::Roar);
    AddOperation("Growl", &PlayerController::Growl);
    AddOperation("Pee", &PlayerController::Pee);
    AddOperation("Drink", &PlayerController::Drink);
    AddOperation("ToggleStealthMode", &PlayerController::ToggleStealthMode);
    AddOperation("Ability1", &PlayerController::Ability1);
    AddOperation("Ability2", &PlayerController::Ability2);
    AddOperation("Ability3", &PlayerController::Ability3);
    AddOperation("StartEating", &PlayerController::StartEating);
    AddOperation("StopEating", &PlayerController::StopEating);
}

void PlayerController::RegisterActionStateDump() {
    // The lambda holds this and reads the fields when the dump is made, not when it is registered.
    scene().AddDumpContributor("state", this, [this](nlohmann::json& j) {
        const PlayerController* pc = this;
        // Indexing creates the "player" object or joins an existing one, so keys written there by
        // others are kept.
        nlohmann::json& p = j["player"];
        p["canAttack"] = pc->canAttack;
        p["canAttack2"] = pc->canAttack2;
        p["canRoar"] = pc->canRoar;
        p["canGrowl"] = pc->canGrowl;
        p["canPee"] = pc->canPee;
        p["canGoStealth"] = pc->canGoStealth;
        p["isEating"] = pc->isEating;
        p["eatCompletionAmount"] = platform::FloatToJson(pc->eatCompletionAmount);
        p["curObjectToEat"] = Name(pc->curObjectToEat);
        p["curPrey"] = Name(pc->curPrey);
        p["perimeterEnemy"] = Name(pc->perimeterEnemy);
        p["curTarget"] = Name(pc->curTarget);
        p["forceCrit"] = pc->forceCrit;
    });
}

// ---------------------------------------------------------------------------------------------------------
// Bite and kick

void PlayerController::Attack() {
    SimManager* sm = Manager();
    bool holding = carryingPrey || isDragging;
    // Energy is asked last: its refusal shakes the energy panel, which only energy should do.
    if (!canAct || !canAttack || !isGrounded || holding || !isAlive || !sm || !sm->HasEnergy()) {
        // A refused bite drops whatever is held, whatever the reason for the refusal. This is also
        // how the attack button lets go of prey, since holding something is itself a reason to
        // refuse.
        ReleasePrey();
        return;
    }
    platform::Random& rng = scene().random();
    if (platform::Animation* anim = animationBody.Get()) {
        // In the water the bite is blended over the current clip and no battle idle is queued
        // after it.
        if (isSwimming) {
            anim->Blend(runAttackClipName, 20.0f, 0.5f);
        } else if (!attackClipNames.empty()) {
            int pick = rng.Range(0, static_cast<int>(attackClipNames.size()));
            anim->CrossFade(attackClipNames[static_cast<size_t>(pick)], 0.1f);
            anim->CrossFadeQueued(battleIdleClipName, 0.3f);
        }
    }
    // The collider is on for just a tenth of a second, and DisableMouthCollider ends it.
    Enable(mouthCollider, true);
    WM_INVOKE(DisableMouthCollider, kMouthOpenSeconds);
    if (!attackSoundClips.empty()) {
        int voice = rng.Range(0, static_cast<int>(attackSoundClips.size()));
        platform::PlayClipAtPoint(scene(), attackSoundClips[static_cast<size_t>(voice)],
                                  transform().position());
    }
    canAttack = false;
    float ready = Scaled(kBiteSeconds, attackSpeedModifier);
    // Drops a CanAttack still pending from before, which would end the new wait too early. The
    // same scaled time goes to the manager, so both count the same wait.
    WM_CANCEL_INVOKE(CanAttack);
    WM_INVOKE(CanAttack, ready);
    sm->Attack(ready);
    if (isRunning)
        StopRunning();
    sm->HideAllMateActions();
}

void PlayerController::CanAttack() {
    canAttack = true;
}

void PlayerController::DisableMouthCollider() {
    Enable(mouthCollider, false);
}

// Has the bite's conditions except for holding prey, which is no obstacle here, and it is also
// refused while swimming. A refused kick leaves held prey alone; one that goes through drops it at
// the end.
void PlayerController::Attack2() {
    SimManager* sm = Manager();
    if (!canAct || !canAttack2 || !isGrounded || isSwimming || !isAlive || !sm || !sm->HasEnergy())
        return;
    if (platform::Animation* anim = animationBody.Get()) {
        // Cuts off the clips that are playing, so the kick does not wait on or mix with a bite and
        // its queued idle.
        anim->Stop();
        anim->CrossFade(attack2ClipName, 0.1f);
        anim->CrossFadeQueued(battleIdleClipName, 0.3f);
    }
    canAttack2 = false;
    platform::PlayClipAtPoint(scene(), skill2SoundClip, transform().position());
    Enable(swipeCollider, true);
    // The closing call also clears the stack, so the stack stands for the whole tenth of a second
    // that the collider is on.
    WM_INVOKE(DisableSwipeCollider, kKickOpenSeconds);
    WM_CANCEL_INVOKE(CanAttack2);
    WM_INVOKE(CanAttack2, Scaled(kKickSeconds, attackSpeedModifier));
    sm->Attack2(Scaled(kKickDisplaySeconds, attackSpeedModifier));
    if (isRunning)
        StopRunning();
    ReleasePrey();
}

// Gives back movement along with the kick, so a canMove cleared in the meantime, as Growl does
// when moving, is set again here. The idle clip starts only if the horse is standing.
void PlayerController::CanAttack2() {
    canMove = true;
    canAttack2 = true;
    if (!isRunning && !isWalking)
        PlayIdle();
}

// The kick spends the stack the bites built.
void PlayerController::DisableSwipeCollider() {
    Enable(swipeCollider, false);
    ResetStackCount();
}

// ---------------------------------------------------------------------------------------------------------
// Roar and growl

void PlayerController::Roar() {
    SimManager* sm = Manager();
    if (!canAct || !canRoar || !isAlive || !sm || !sm->HasEnergy())
        return;
    // Two locks with different lengths: canRoar holds back the next roar for 2 s, while canAct
    // holds back the other actions until AllowAct is called after 0.5 s. Both times are divided by
    // the attack-speed modifier.
    canRoar = false;
    canAct = false;
    if (platform::Animation* anim = animationBody.Get()) {
        // On the move the roar is blended over the gait; standing still, it replaces the clip.
        if (isWalking || isRunning)
            anim->Blend(roarFastClipName, 20.0f, 0.5f);
        else
            anim->CrossFade(roarClipName, 0.3f);
    }
    if (!roarSoundClips.empty()) {
        int voice = scene().random().Range(0, static_cast<int>(roarSoundClips.size()));
        platform::PlayClipAtPoint(scene(), roarSoundClips[static_cast<size_t>(voice)],
                                  transform().position());
    }
    // Growl uses this same collider and the same closing call. At normal speed the 0.5 s lock
    // outlasts the 0.2 s opening, so one cannot start while the other has it on.
    Enable(roarCollider, true);
    WM_INVOKE(DisableRoarCollider, kRoarOpenSeconds);
    float ready = Scaled(kRoarSeconds, attackSpeedModifier);
    sm->Roar(ready);
    sm->ActivateHowlBuff();
    WM_INVOKE(SetCanRoar, ready);
    WM_INVOKE(AllowAct, Scaled(kRoarLockSeconds, attackSpeedModifier));
    if (isRunning)
        StopRunning();
    ReleasePrey();
}

// Works as Roar does, with its own ready flag and buff, but first brings a moving horse to a stop
// and takes away movement. Having a flag of its own means that a roar does not use up the growl.
void PlayerController::Growl() {
    SimManager* sm = Manager();
    if (!canAct || !canGrowl || !isAlive || !sm || !sm->HasEnergy())
        return;
    canGrowl = false;
    canAct = false;
    if (isWalking || isRunning) {
        StopRunning();
        canMove = false;
    }
    if (platform::Animation* anim = animationBody.Get()) {
        // The battle idle is queued because the horse now stands, so there is no gait to fall back
        // to.
        anim->CrossFade(growlAnimation, 0.3f);
        anim->CrossFadeQueued(battleIdleClipName, 0.3f);
    }
    if (!growlSoundClips.empty()) {
        int voice = scene().random().Range(0, static_cast<int>(growlSoundClips.size()));
        platform::PlayClipAtPoint(scene(), growlSoundClips[static_cast<size_t>(voice)],
                                  transform().position());
    }
    Enable(roarCollider, true);
    WM_INVOKE(DisableRoarCollider, kRoarOpenSeconds);
    float ready = Scaled(kRoarSeconds, attackSpeedModifier);
    sm->Growl(ready);
    sm->ActivateGrowlBuff();
    WM_INVOKE(SetCanGrowl, ready);
    WM_INVOKE(AllowAct, Scaled(kRoarLockSeconds, attackSpeedModifier));
    if (isRunning)
        StopRunning();
    ReleasePrey();
}

void PlayerController::SetCanRoar() {
    canRoar = true;
}

void PlayerController::SetCanGrowl() {
    canGrowl = true;
}

void PlayerController::DisableRoarCollider() {
    Enable(roarCollider, false);
}

// ---------------------------------------------------------------------------------------------------------
// Marking, drinking and stealth

void PlayerController::Pee() {
    SimManager* sm = Manager();
    if (!canAct || !canPee || !isGrounded || !isAlive || isSwimming || !sm || !sm->HasEnergy())
        return;
    ShowEffect(peeParticleEffect, true);
    platform::PlayClipAtPoint(scene(), peeSoundClip, transform().position());
    CrossFade(peeClipName, 0.1f);
    Enable(peeCollider, true);
    // The three flags are cleared together and CanPeeAgain sets them together 1.5 s later. Unlike
    // the attack waits, this one is not scaled by the attack-speed modifier.
    canPee = false;
    canMove = false;
    canAct = false;
    // Clearing canMove leaves the body's velocity as it was, so it is zeroed here to keep the
    // horse from sliding on.
    if (platform::Rigidbody* body = myRigidbody.Get())
        body->SetVelocity(Vec3(0.0f));
    sm->Pee(kPeeDisplaySeconds);
    WM_INVOKE(CanPeeAgain, kPeeSeconds);
    if (isRunning)
        StopRunning();
    ReleasePrey();
    // Toggling without this check would put an unstealthed horse into stealth.
    if (isStealthed)
        ToggleStealthMode();
}

// Undoes what Pee switched on or locked; a lock added there must be lifted here too.
void PlayerController::CanPeeAgain() {
    ShowEffect(peeParticleEffect, false);
    Enable(peeCollider, false);
    canMove = true;
    canPee = true;
    canAct = true;
}

// Has no ready flag of its own: clearing canAct for a second is what spaces the drinks. Neither
// ground nor swimming is checked, so the horse can drink while in the water.
void PlayerController::Drink() {
    SimManager* sm = Manager();
    if (!canAct || !isAlive || !sm || !sm->HasEnergy())
        return;
    platform::PlayClipAtPoint(scene(), drinkSoundClip, Vec3(0.0f));
    if (platform::Animation* anim = animationBody.Get())
        anim->Blend(drinkClipName, 10.0f, 0.1f);
    canAct = false;
    WM_INVOKE(AllowAct, kDrinkLockSeconds);
    sm->DrinkWater(kDrinkDisplaySeconds);
}

// Leaving stealth is allowed at once, while entering needs the cooldown to be over, no locked
// enemy and no swimming. Held prey is dropped in each case, even when entering is refused.
void PlayerController::ToggleStealthMode() {
    if (isStealthed) {
        isStealthed = false;
    } else if (!lockedOnEnemy && canGoStealth && !isSwimming) {
        isStealthed = true;
        StopRunning();
        canGoStealth = false;
        // The wait counts from entering, not from leaving: a horse that leaves after 1 s can hide
        // again 4 s later, and one that stays hidden for 5 s has no wait left.
        WM_INVOKE(CanStealthAgain, kStealthSeconds);
        if (SimManager* sm = Manager())
            sm->Attack3(kStealthSeconds);
        platform::PlayClipAtPoint(scene(), enterStealthSoundClip, Vec3(0.0f));
    }
    ReleasePrey();
}

void PlayerController::CanStealthAgain() {
    canGoStealth = true;
}

// ---------------------------------------------------------------------------------------------------------
// Abilities

void PlayerController::Ability1() {
    // Shares its pattern with the other two abilities: the button's cooldown and canAct are
    // checked before energy, and the button's cooldown starts once the ability has gone through.
    SimManager* sm = Manager();
    if (Cooling(ability1CooldownSprite) || !canAct || !sm || !sm->HasEnergy())
        return;
    if (!isSwimming && !isWalking)
        CrossFade(skill1ClipName, 0.3f);
    Fire(ability1CooldownSprite, Scaled(kAbility1Seconds, attackSpeedModifier));
    // Null unless the call came through PerimeterAbilityActivation or something else has set
    // perimeterEnemy.
    sm->ActivateAbility1(perimeterEnemy.Get());
}

// Lends the enemy to Ability1 for this one call. It is cleared afterwards even if Ability1
// refuses, so a later press of the button does not pass on an old enemy.
void PlayerController::PerimeterAbilityActivation(GameObject* newPerEnemy) {
    if (ability1Level < kSensesLevel)
        return;
    perimeterEnemy = newPerEnemy;
    Ability1();
    perimeterEnemy.Reset();
}

void PlayerController::Enrage() {
    // A rage during a rage only lasts longer: saving the raised values would make them the new normal.
    if (!isEnraged) {
        // From 1.0 both modifiers go to 1.2. Saving again during the rage would store 1.2 and
        // raise them to 1.44.
        nonRageDodgeModifier = dodgeChanceModifier;
        nonRageRunSpeedModifier = runSpeedModifier;
        dodgeChanceModifier *= kRageFactor;
        runSpeedModifier *= kRageFactor;
        isEnraged = true;
    }
    if (platform::ParticleSystem* p = rageParticles.Get())
        p->Play();
    // Restarts the full 15 s; without the cancel, the first rage's end would cut the second one
    // short.
    WM_CANCEL_INVOKE(EndRage);
    WM_INVOKE(EndRage, kRageSeconds);
}

void PlayerController::EndRage() {
    if (platform::ParticleSystem* p = rageParticles.Get())
        p->Stop();
    // Without a rage there are no saved values to go back to, so the modifiers must stay as they
    // are.
    if (!isEnraged)
        return;
    // Puts back the saved values rather than dividing by the factor, so a change made to either
    // modifier during the rage is lost.
    dodgeChanceModifier = nonRageDodgeModifier;
    runSpeedModifier = nonRageRunSpeedModifier;
    isEnraged = false;
}

// The kick's cooldown starts even when the kick itself is refused.
void PlayerController::Ability2() {
    SimManager* sm = Manager();
    if (Cooling(ability2CooldownSprite) || !canAct || !sm || !sm->HasEnergy())
        return;
    // Attack2 checks its own conditions and asks for energy again, so this may play nothing at
    // all.
    Attack2();
    Fire(ability2CooldownSprite, Scaled(kAbility2Seconds, attackSpeedModifier));
}

void PlayerController::Ability3() {
    SimManager* sm = Manager();
    if (Cooling(ability3CooldownSprite) || !canAct || !sm || !sm->HasEnergy())
        return;
    CrossFade(ability3ClipName, 0.3f);
    // At a low level the horse has to stand still to heal, and AllowAct follows a second later.
    // From level 3 on, none of these locks are taken.
    if (ability3Level < kHealsOnTheMoveLevel) {
        StopRunning();
        canMove = false;
        canAct = false;
        WM_INVOKE(AllowAct, kAbility3LockSeconds);
    }
    if (myAudioSource)
        myAudioSource->PlayOneShot(ability3Sound);
    sm->StartHealing();
    Fire(ability3CooldownSprite, Scaled(kAbility3Seconds, attackSpeedModifier));
}

// ---------------------------------------------------------------------------------------------------------
// Carrying and grabbing

void PlayerController::CarryBaby(GameObject* baby) {
    // One thing is held at a time, so a foal is refused while something is already carried or
    // still referenced.
    if (!baby || carryingPrey || curPrey || isSwimming || lockedOnEnemy || curAgeIndex == kSmallestStage)
        return;
    curPrey = baby;
    carryingPrey = true;
    platform::Transform& t = baby->transform();
    // The parent is set before the local position and angles, which are measured from it.
    if (animal.mouthTreatPosition)
        t.SetParent(&animal.mouthTreatPosition->transform());
    // Kinematic, so that gravity and collisions do not pull the foal away from the mouth.
    // ReleasePrey turns this off again.
    if (auto* body = baby->GetComponent<platform::Rigidbody>()) {
        body->SetVelocity(Vec3(0.0f));
        body->SetIsKinematic(true);
    }
    t.SetLocalPosition(kFoalHold);
    t.SetLocalEulerAngles(kFoalHoldRotation);
}

// Holds prey in one of two ways: dragged, it is attached to the animated body; carried, it hangs
// from the mouth anchor. Both set carryingPrey, and isDragging tells them apart. ReleasePrey
// undoes either.
void PlayerController::GrabPrey(GameObject* preyObj, bool needDrag) {
    if (!preyObj || carryingPrey || curPrey)
        return;
    UnlockFromEnemy(nullptr, true);
    curPrey = preyObj;
    carryingPrey = true;
    platform::Transform& t = preyObj->transform();
    platform::Transform* grabPoint = nullptr;
    // Tells a wild animal that it is caught and gets the point to hold it by. Other objects have
    // no such point, and their reach is then 0.
    if (auto* prey = preyObj->GetComponent<EnemyBehaviorController>())
        grabPoint = prey->Grabbed();
    if (needDrag) {
        if (platform::Animation* anim = animationBody.Get())
            t.SetParent(&anim->transform());
        CrossFade(dragIdleClipName, 0.3f);
    } else if (animal.mouthTreatPosition) {
        // Measured in world space before the prey is attached and moved, since afterwards the
        // distance would no longer be the one at the moment of the grab.
        float reach = grabPoint ? platform::math::Distance(t.position(), grabPoint->position()) : 0.0f;
        float scale = transform().localScale().x;
        t.SetParent(&animal.mouthTreatPosition->transform());
        // A local position is scaled by the parents, so the world distance is divided by the
        // horse's scale: a reach of 0.6 on a horse of scale 2 gives -0.3. A scale of 0 skips the
        // division.
        t.SetLocalPosition(Vec3(0.0f, scale != 0.0f ? -reach / scale : -reach, 0.0f));
        t.SetLocalEulerAngles(kPreyHoldRotation);
    }
    if (auto* body = preyObj->GetComponent<platform::Rigidbody>()) {
        body->SetVelocity(Vec3(0.0f));
        body->SetIsKinematic(true);
    }
    isDragging = needDrag;
    if (eatButton)
        eatButton->SetActive(false);
}

// Called by many actions without checking first, so it does nothing when nothing is held. It
// serves both CarryBaby and GrabPrey.
void PlayerController::ReleasePrey() {
    if (!carryingPrey && !curPrey)
        return;
    // The held object may be gone by now; the flags below are cleared regardless, or no new prey
    // could be picked up.
    if (GameObject* prey = curPrey.Get()) {
        if (auto* wild = prey->GetComponent<EnemyBehaviorController>())
            wild->Released();
        if (auto* body = prey->GetComponent<platform::Rigidbody>())
            body->SetIsKinematic(false);
        prey->transform().SetParent(nullptr);
    }
    carryingPrey = false;
    isDragging = false;
    curPrey.Reset();
}

// True just for held wild prey that is not a young one. A carried foal without the Enemy tag gives
// false, as does a reference whose object is gone.
bool PlayerController::CheckForCarryingPrey() const {
    GameObject* prey = curPrey.Get();
    if (!(carryingPrey || isDragging) || !prey || !prey->CompareTag("Enemy"))
        return false;
    auto* wild = prey->GetComponent<EnemyBehaviorController>();
    return wild && wild->myEnemyType != EnemyBehaviorController::EnemyType::babyenemy;
}

// ---------------------------------------------------------------------------------------------------------
// Play with the herd

void PlayerController::CleanMate() {
    // This gesture and the two after it just play a clip. They take no lock, so another action can
    // cut them short.
    CrossFade(lickAnimationName, 0.3f);
}

void PlayerController::PawMate() {
    CrossFade(pawAnimationName, 0.3f);
}

void PlayerController::SnuggleMate() {
    CrossFade(snuggleAnimationName, 0.3f);
}

void PlayerController::WrestleMate(GameObject* mateToWrestle, int mateAgeIndex) {
    canAct = false;
    canMove = false;
    // The horse is moved onto its mate below; a kinematic body is not pushed back out by the
    // overlap.
    if (platform::Rigidbody* body = myRigidbody.Get())
        body->SetIsKinematic(true);
    if (mateToWrestle) {
        Vec3 onTop = mateToWrestle->transform().position();
        // The smallest horse is set higher on a younger mate index: 0 gives 0.1 up, 1 gives 0.05,
        // 2 gives none and 3 gives 0.05 down.
        if (curAgeIndex == kSmallestStage)
            onTop.y = onTop.y + 0.1f - 0.05f * static_cast<float>(mateAgeIndex);
        transform().SetPosition(onTop);
    }
    CrossFade(wrestleAnimationName, 0.3f);
    if (const AgeLevel* stage = CurrentAgeLevel(); stage && myAudioSource)
        myAudioSource->PlayOneShot(stage->wrestleSound);
    WM_INVOKE(FinishedWrestling, kWrestleSeconds);
}

// Reverses the locks of WrestleMate, the kinematic body included.
void PlayerController::FinishedWrestling() {
    if (platform::Rigidbody* body = myRigidbody.Get())
        body->SetIsKinematic(false);
    AllowAct();
    canMove = true;
}

// ---------------------------------------------------------------------------------------------------------
// Sleeping with the herd

void PlayerController::Sleep() {
    // Sleep borrows the isAlive flag, so the bite, kick, roar, growl, marking and drinking are
    // refused by their usual checks. The abilities do not look at isAlive and are stopped by
    // canAct instead.
    isAlive = false;
    canAct = false;
    if (isRunning)
        StopRunning();
    ReleasePrey();
    CrossFade(restClipName, 0.4f);
    // The lying-down clip gets a second before the sleep clip and its sound take over.
    WM_INVOKE(PlaySleepAnimation, kSleepDelay);
}

void PlayerController::PlaySleepAnimation() {
    CrossFade(sleepClipName, 0.5f);
    platform::PlayClipAtPoint(scene(), sleepSoundClip, transform().position());
}

// A horse that starved in its sleep stays dead until the reset; waking must not raise it.
void PlayerController::WakeUp() {
    if (SimManager* sm = Manager(); sm && sm->playerIsDying)
        return;
    // A horse woken within the first second would otherwise fall back into the sleep clip while
    // awake.
    WM_CANCEL_INVOKE(PlaySleepAnimation);
    // Both flags that Sleep cleared must come back, or part of the actions would stay refused.
    isAlive = true;
    canAct = true;
    if (platform::Animation* anim = animationBody.Get()) {
        anim->CrossFade(wakeUpClip, 0.5f);
        if (!idleClipNames.empty()) {
            int pick = scene().random().Range(0, static_cast<int>(idleClipNames.size()));
            anim->CrossFadeQueued(idleClipNames[static_cast<size_t>(pick)], 0.5f);
        }
    }
    WM_INVOKE(PlayYawnSound, kYawnDelay);
}

void PlayerController::PlayYawnSound() {
    if (const AgeLevel* stage = CurrentAgeLevel())
        platform::PlayClipAtPoint(scene(), stage->yawnSound, transform().position());
}

// ---------------------------------------------------------------------------------------------------------
// The beehive

void PlayerController::BreakBeehive(GameObject* hive) {
    if (!hive)
        return;
    // The regrowth timer is set going before the hive is switched off on the next step. A hive
    // without this component stays off.
    if (auto* regrow = hive->GetComponent<EnableOverTime>())
        regrow->ActivateInTime(kHiveRegrowSeconds);
    hive->SetActive(false);
    if (platform::ParticleSystem* burst = beehiveBreakParticles.Get()) {
        // One shared burst effect is moved to whichever hive broke, then switched on before it is
        // played.
        burst->transform().SetPosition(hive->transform().position());
        burst->gameObject().SetActive(true);
        burst->Play();
        if (platform::AudioSource* sound = SoundOf(beehiveBreakParticles))
            sound->Play();
    }
    ActivateBeeSwarm();
}

// Starts a swarm that stings at once and then every half second for 10 s, about twenty times in
// all. Breaking a second hive meanwhile neither adds stings nor extends the time.
void PlayerController::ActivateBeeSwarm() {
    // The swarm is out for as long as its end is pending.
    if (WM_IS_INVOKING(EndBeeSwarm))
        return;
    // Comes before the sound, which sits on the object that is switched on here.
    ShowEffect(beeSwarmParticles, true);
    if (platform::AudioSource* sound = SoundOf(beeSwarmParticles))
        sound->Play();
    BeeSwarmDamage();
    WM_INVOKE_REPEATING(BeeSwarmDamage, kSwarmPeriod, kSwarmPeriod);
    WM_INVOKE(EndBeeSwarm, kSwarmSeconds);
}

void PlayerController::BeeSwarmDamage() {
    // Damage grows with the horse: level 10 takes 5 a sting.
    HurtPlayer(curLevel / 2, false);
}

// Stops the sound while its object is still on, then hides the effect and ends the stings.
void PlayerController::EndBeeSwarm() {
    if (platform::AudioSource* sound = SoundOf(beeSwarmParticles))
        sound->Stop();
    ShowEffect(beeSwarmParticles, false);
    WM_CANCEL_INVOKE(BeeSwarmDamage);
    // Matters when this runs ahead of its timer: a pending end would make ActivateBeeSwarm think
    // the swarm is still out.
    WM_CANCEL_INVOKE(EndBeeSwarm);
}

// ---------------------------------------------------------------------------------------------------------
// The body's trigger tags

void PlayerController::BodyTriggerEnter(platform::Collider& other) {
    // Hives and deadly falls are handled ahead of the manager check, so they work without one. The
    // remaining tags just report to the manager.
    GameObject& o = other.gameObject();
    SimManager* sm = Manager();
    if (o.CompareTag("Beehive")) {
        BreakBeehive(&o);
    } else if (o.CompareTag("DeathCollider")) {
        DeathFall();
    } else if (!sm) {
        return;
    } else if (o.CompareTag("Fossil")) {
        sm->CollectFossil(&o);
    } else if (o.CompareTag("Den")) {
        auto* index = o.GetComponent<IndexScript>();
        // A den without an IndexScript is reported as den 0.
        sm->EnteredDen(index ? index->myIndex : 0);
    } else if (o.CompareTag("DarkWoods")) {
        sm->EnteredDarkWoods();
    } else if (o.CompareTag("PeeMarker")) {
        sm->SetPeeButtonDisplay(true);
    } else if (o.CompareTag("Checkpoint")) {
        // Switched off so that riding through again does not report the same checkpoint twice.
        // This works for sphere colliders alone.
        if (auto* sphere = o.GetComponent<platform::SphereCollider>())
            sphere->SetEnabled(false);
        sm->ReachedCheckpoint();
    }
}

// Handles the three tags whose effect lasts while the horse is inside: den, dark woods and marking
// spot. The other tags act once on entry and have nothing to undo.
void PlayerController::BodyTriggerExit(platform::Collider& other) {
    GameObject& o = other.gameObject();
    SimManager* sm = Manager();
    if (!sm)
        return;
    if (o.CompareTag("Den"))
        sm->ExitDen();
    else if (o.CompareTag("DarkWoods"))
        sm->ExitedDarkWoods();
    else if (o.CompareTag("PeeMarker"))
        sm->SetPeeButtonDisplay(false);
}
