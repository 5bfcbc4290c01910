// The perfect kick (slow motion, tap targets and the strike they earn) and the touch actions that send the
// herd against an animal.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "herd/mate_behavior_controller.h"
#include "platform/audio/audio.h"
#include "platform/hud/follow_widget.h"
#include "platform/hud/hud_binding.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/key_value_store.h"
#include "platform/tween/tween_system.h"
#include "player/chase_camera.h"
#include "player/player_controller.h"
#include "ui/audio_manager.h"
#include "wildlife/enemy_aggressive_script.h"
#include "world/smooth_follow_horizontal.h"
#include "world/smooth_look_at.h"

namespace {

// HitPounceTarget still checks its index against the size of pounceTargets, so this number sets
// only how many tap entries are registered.
constexpr int kTapButtons = 5;
constexpr float kSlashPitchMin = 0.85f, kSlashPitchMax = 1.15f;
constexpr float kCameraZoomSeconds = 1.0f;
constexpr float kGroundEffectSeconds = 2.0f;
constexpr float kAllowActSeconds = 0.2f;
constexpr float kStackResetSeconds = 3.0f;
// Fifty physics steps per second of game time, put back together with the time scale when a kick
// ends.
constexpr float kNormalFixedStep = 0.02f;
constexpr float kTapDamageFactor = 10.0f; // a partial kick deals ratio x 10 x the attack damage

// The 1st, 25th, 50th, 100th and 250th perfect kick complete achievements 20 to 24.
constexpr std::array<int, 5> kPounceMilestones{1, 25, 50, 100, 250};
constexpr int kFirstPounceAchievement = 20;

// A missing object counts as not shown, so callers can pass an unbound HUD reference without a
// check of their own.
bool Shown(const platform::GameObject* o) {
    return o && o->activeSelf();
}

// Undoes both time changes made by StartPerfectKick. They belong together: restoring only the
// scale would leave the physics step at its slow-motion length.
void RestoreTime(platform::Scene& scene) {
    scene.time().timeScale = 1.0f;
    scene.time().fixedDeltaTime = kNormalFixedStep;
}

} // namespace

void SimManager::SetupPerfectKick() {
    platform::Scene& sc = scene();
    platform::BindHud(sc, pouncePanel, "pouncePanel");
    platform::BindHud(sc, pounceTargets, "pounceTargets");
    platform::BindHud(sc, touchActionsPanel, "touchActionsPanel");

    platform::EntryPoints& entries = sc.entryPoints();
    // Entry names count from 1 and pounceTargets from 0, so "HitPounceTarget3" reaches index 2.
    entries.RegisterNumbered("HitPounceTarget", 1, kTapButtons, this,
                             [this](int n) { HitPounceTarget(n - 1); });
    entries.Register("AttackTouchTarget", this, &SimManager::AttackTouchTarget);
    entries.Register("SurroundTouchTarget", this, &SimManager::SurroundTouchTarget);
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(touchTarget);
        j["pouncePanelShown"] = Shown(pouncePanel.Get());
        j["touchActionsShown"] = touchActionsPanel && Shown(&touchActionsPanel->gameObject());
        j["timeScale"] = sim_dump::ToJson(scene().time().timeScale);
        j["fixedDeltaTime"] = sim_dump::ToJson(scene().time().fixedDeltaTime);
    });
}

// ---------------------------------------------------------------------------------------------------------
// The perfect kick

bool SimManager::PounceInProgress() const {
    // Either sign is enough: without a bound panel, the pending PounceFinished call alone marks
    // the kick as running.
    return Shown(pouncePanel.Get()) || IsInvoking("PounceFinished");
}

// Opens the tapping phase: resets the score, ties one button to each spot and schedules
// PounceFinished, which ends the phase even if the player taps nothing.
void SimManager::ShowPounceTargets(const std::vector<platform::ObjectRef>& myPounceSpots) {
    pounceAmount = 0;
    pounceMaxAmount = static_cast<int>(myPounceSpots.size());
    if (platform::GameObject* panel = pouncePanel.Get())
        panel->SetActive(true);
    for (size_t i = 0; i < pounceTargets.size(); ++i) {
        platform::FollowWidget* button = pounceTargets[i].Get();
        if (!button)
            continue;
        // Buttons beyond the animal's spots get no target and are hidden. With three spots,
        // buttons 0 to 2 show and the rest stay off.
        platform::GameObject* spot = i < myPounceSpots.size() ? myPounceSpots[i].Get() : nullptr;
        if (spot)
            button->SetTarget(&spot->transform());
        else
            button->ClearTarget();
        button->gameObject().SetActive(spot != nullptr);
    }
    if (AudioManager* audio = myAudioManager.Get())
        audio->SlowTime();
    // Cancelling first leaves a single pending end, so a leftover call can't cut this kick short.
    WM_CANCEL_INVOKE(PounceFinished);
    WM_INVOKE(PounceFinished, kPounceSeconds);
    HideTouchActions();
}

// Scores one tap. The ratio of pounceAmount to pounceMaxAmount is worked out later, in
// PounceFinished; this method only counts and, on the last spot, brings the end forward.
void SimManager::HitPounceTarget(int index) {
    if (index < 0 || index >= static_cast<int>(pounceTargets.size()))
        return;
    platform::FollowWidget* button = pounceTargets[static_cast<size_t>(index)].Get();
    // A button already tapped, or one this animal has no spot for, counts nothing.
    if (!button || !Shown(&button->gameObject()) || !Shown(pouncePanel.Get()))
        return;
    ++pounceAmount;
    // Hiding the button is also what makes a second tap on it fail the Shown check above, so each
    // spot scores once.
    button->gameObject().SetActive(false);
    if (platform::ParticleSystem* slash = slashEffect.Get()) {
        if (platform::Transform* spot = button->target())
            slash->transform().SetPosition(spot->position());
        // Stopped before playing so that taps in quick succession each restart the slash at the
        // new spot.
        slash->Stop();
        slash->Play();
    }
    if (platform::AudioSource* sound = slashAudio.Get()) {
        sound->pitch = scene().random().Range(kSlashPitchMin, kSlashPitchMax);
        sound->Play();
    }
    // With every spot tapped there is nothing left to wait for: the timeout is replaced by a wait
    // of kLastTapSeconds, counted from this tap.
    if (pounceAmount == pounceMaxAmount) {
        WM_CANCEL_INVOKE(PounceFinished);
        WM_INVOKE(PounceFinished, kLastTapSeconds);
    }
}

// Ends the tapping phase and hands the score to the player, who restores time and strikes. The
// panel is hidden first, and with the pending call cancelled PounceInProgress turns false before
// the strike runs.
void SimManager::PounceFinished() {
    WM_CANCEL_INVOKE(PounceFinished);
    if (platform::GameObject* panel = pouncePanel.Get())
        panel->SetActive(false);
    // Three taps out of four give 0.75. An empty spot list gives 0 instead of a division by zero,
    // and the player treats 0 as no strike.
    float p =
        pounceMaxAmount > 0 ? static_cast<float>(pounceAmount) / static_cast<float>(pounceMaxAmount) : 0.0f;
    if (PlayerController* player = curPlayer.Get())
        player->PounceFinished(p);
    else
        RestoreTime(scene()); // no horse to hand the kick back to; the game must not stay slowed
    if (p > kPerfectRatio)
        PerfectPounce();
    if (AudioManager* audio = myAudioManager.Get())
        audio->NormalTime();
}

// Counts and saves a perfect kick by its tap ratio alone; whether the strike landed isn't asked. A
// milestone must be matched exactly, so its achievement is checked once as the count passes it:
// count 50 matches index 2 and gives achievement 22.
void SimManager::PerfectPounce() {
    ++statsPounceCount;
    store().SetInt(Keys().Slot(SaveKeys::kPounceCount), statsPounceCount);
    for (size_t i = 0; i < kPounceMilestones.size(); ++i)
        if (statsPounceCount == kPounceMilestones[i])
            CheckAchievement(kFirstPounceAchievement + static_cast<int>(i));
    MakeAnnouncement("Perfect Kick!");
}

// Begins the slow motion and hands over to SimManager for the taps;
// PlayerController::PounceFinished is the other half and undoes the camera and time changes made
// here. All refusals come before the first change of state, so a rejected kick leaves nothing to
// undo.
void PlayerController::StartPerfectKick(platform::GameObject* kicked) {
    SimManager* sm = SimManager::instance;
    EnemyAggressiveScript* animal = kicked ? kicked->GetComponent<EnemyAggressiveScript>() : nullptr;
    if (!sm || !animal || animal->dead || animal->pounceTargets.empty() || !animal->pounceTargets[0])
        return;
    // A second kick inside the slow motion lands as an ordinary one.
    if (sm->PounceInProgress())
        return;
    platform::Transform& firstSpot = animal->pounceTargets[0]->transform();
    platform::Vec3 toSpot = firstSpot.position() - transform().position();
    // Only the heading matters. A spot above or below the horse would otherwise tilt its whole
    // body.
    toSpot.y = 0.0f;
    // Standing right on the spot leaves no direction to face, so the horse keeps its rotation.
    if (platform::math::Magnitude(toSpot) > 1e-4f)
        transform().SetRotation(platform::math::LookRotation(toSpot, platform::math::kUp));
    StopRunning();
    canAct = false;
    canMove = false;
    tempPounceObject = kicked;

    // The chase camera would move the same object that the zoom tween and the look-at script are
    // about to control.
    if (ChaseCamera* cam = myCamController.Get())
        cam->SetEnabled(false);
    if (SmoothLookAt* look = camLookScript.Get()) {
        look->target = &firstSpot.gameObject();
        look->SetEnabled(true);
    }
    sm->ShowPounceTargets(animal->pounceTargets);
    if (platform::Rigidbody* body = myRigidbody.Get()) {
        platform::Vec3 v = body->velocity();
        // Drops any rise or fall but keeps the ground speed, which PounceFinished later sets to
        // zero.
        body->SetVelocity(platform::Vec3(v.x, 0.0f, v.z));
    }
    platform::GameObject* zoom = animal->camZoomPosition.Get();
    if (platform::GameObject* cam = camTransform.Get(); cam && zoom) {
        platform::TweenOptions options;
        options.ease = platform::Ease::InSine;
        // The zoom runs in real time; on scaled time it would be stretched by the slow motion
        // started below.
        options.ignoreTimeScale = true;
        pounceCameraTween_ = platform::TweenSystem::Of(scene())
                                 .MoveTo(*cam, zoom->transform().position(), kCameraZoomSeconds, options)
                                 .value;
    }
    // The physics step is set along with the scale because steps are measured in game time: at the
    // ordinary length they would come less often in real time and slowed bodies would move in
    // visible jumps.
    scene().time().timeScale = SimManager::kSlowTimeScale;
    scene().time().fixedDeltaTime = SimManager::kSlowFixedStep;
}

// Receives the share of spots tapped, 0 to 1, and resolves the kick. Time, camera and velocity are
// restored on every path, including a miss or an animal that has gone; only the strike in the
// middle depends on them.
void PlayerController::PounceFinished(float pounceCompletionPercent) {
    RestoreTime(scene());
    ToggleEatCollider();
    // Tapping every spot can end the kick while the zoom is still running, and the tween would
    // then go on pulling the camera after control returns.
    platform::TweenSystem::Of(scene()).Cancel(platform::TweenId{pounceCameraTween_});
    pounceCameraTween_ = 0;

    platform::GameObject* kicked = tempPounceObject.Get();
    // An animal gone back to its pool mid-kick is no longer there to strike.
    if (kicked && !kicked->activeInHierarchy())
        kicked = nullptr;
    EnemyAggressiveScript* animal = kicked ? kicked->GetComponent<EnemyAggressiveScript>() : nullptr;
    platform::Rigidbody* animalBody = kicked ? kicked->GetComponent<platform::Rigidbody>() : nullptr;
    // The local animal hides the member of the same name, hence this->animal for the horse's own
    // mouth.
    platform::GameObject* mouth = animal ? this->animal.mouthTreatPosition.Get() : nullptr;
    if (mouth && mouth->transform().childCount() > 0 && animalBody && animalBody->isKinematic()) {
        // Detaches the animal and keeps only its yaw, so it is upright again. This has to precede
        // LaunchIntoTheAir, since a kinematic body doesn't respond to forces.
        kicked->transform().SetParent(nullptr, true);
        animalBody->SetIsKinematic(false);
        kicked->transform().SetRotation(
            platform::math::AngleAxis(kicked->transform().eulerAngles().y, platform::math::kUp));
    }

    // With no spot tapped the animal is neither launched nor bitten, and the method goes straight
    // to handing back the camera.
    if (animal && pounceCompletionPercent != 0.0f) {
        animal->LaunchIntoTheAir();
        int damage = attackDamage;
        bool landed = false;
        if (pounceCompletionPercent >= 1.0f) {
            if (platform::ParticleSystem* effect = perfectPounceEffect.Get()) {
                effect->transform().SetPosition(kicked->transform().position());
                effect->gameObject().SetActive(true);
                effect->Play();
            }
            // A hide still pending from an earlier perfect kick would switch this effect off
            // before its two seconds are up.
            WM_CANCEL_INVOKE(DisablePounceGroundEffect);
            WM_INVOKE(DisablePounceGroundEffect, kGroundEffectSeconds);
            if (SimManager* sm = SimManager::instance)
                sm->ForceNearbyEnemiesToFlee();
            landed = animal->Bitten(damage, false, true, false, false);
        } else {
            // With an attack damage of 12 and three of four spots tapped, this gives 12 x 0.75 x
            // 10 = 90; a fraction is cut off. The same figure feeds LifeSteal below.
            damage =
                static_cast<int>(static_cast<float>(damage) * pounceCompletionPercent * kTapDamageFactor);
            landed = animal->Bitten(damage, true, false, false, false);
        }
        // Healing, the target display and the stack depend on Bitten reporting a hit.
        if (landed) {
            LifeSteal(damage);
            if (SimManager* sm = SimManager::instance)
                sm->UpdateTargetEnemy(kicked, animal->enemyName, animal->GetCurHealthPercentage());
            AddToStackCount(1);
            // Each landed kick restarts the three seconds, so the stack is reset only after a
            // pause that long.
            WM_CANCEL_INVOKE(ResetStackCount);
            WM_INVOKE(ResetStackCount, kStackResetSeconds);
        }
    }

    // Gives the view back to whichever camera was in use: first person if isPOV is set, otherwise
    // the chase camera disabled at the start.
    if (SmoothLookAt* look = camLookScript.Get()) {
        look->SetEnabled(false);
        look->target.Reset();
    }
    if (isPOV)
        POVCamera();
    else if (ChaseCamera* cam = myCamController.Get())
        cam->SetEnabled(true);
    tempPounceObject.Reset();
    WM_CANCEL_INVOKE(AllowAct);
    WM_INVOKE(AllowAct, kAllowActSeconds);
    if (platform::Rigidbody* body = myRigidbody.Get())
        body->SetVelocity(platform::Vec3(0.0f));
}

// Runs two seconds after a perfect kick. The object is deactivated as well as stopped, which is
// why PounceFinished activates it before playing.
void PlayerController::DisablePounceGroundEffect() {
    if (platform::ParticleSystem* effect = perfectPounceEffect.Get()) {
        effect->Stop();
        effect->gameObject().SetActive(false);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Touch actions

bool SimManager::PlayingYoungNonFounder() const {
    // Pack index 0 is exempt at any level; under every other index the horse must have reached
    // kTouchMinLevel.
    return curPackIndex != 0 && curLevel < kTouchMinLevel;
}

// Opens the menu over a living, non-boss animal and remembers it in touchTarget for the two
// orders. The menu closes by itself after kTouchActionsSeconds.
void SimManager::ShowTouchActions(platform::GameObject* touchedAnimal) {
    if (!touchedAnimal)
        return;
    // One mate that exists, follows and has the level is enough. SurroundTouchTarget picks its
    // members by the same test, so the two should change together.
    bool herdToOrder = false;
    for (int k = 0; k < kHerdSlots; ++k) {
        size_t u = static_cast<size_t>(k);
        herdToOrder =
            herdToOrder || (mateAnimals[u] && mateIsFollowing[u] && mateCurrentLevel[u] >= kSurroundMinLevel);
    }
    EnemyAggressiveScript* animal = touchedAnimal->GetComponent<EnemyAggressiveScript>();
    if (!herdToOrder || PlayingYoungNonFounder() || Shown(pouncePanel.Get()) || !animal || animal->dead ||
        animal->isBoss)
        return;
    if (platform::FollowWidget* menu = touchActionsPanel.Get()) {
        menu->gameObject().SetActive(true);
        menu->SetEnabled(true);
        menu->SetTarget(animal->GetDamageTextTransform());
    }
    touchTarget = touchedAnimal;
    // Touching another animal while the menu is open moves it there and starts the full time
    // again.
    WM_CANCEL_INVOKE(HideTouchActions);
    WM_INVOKE(HideTouchActions, kTouchActionsSeconds);
}

// Serves as timeout, as cleanup after an order and as the way a starting kick clears the menu. It
// also empties touchTarget, so a caller that needs the animal must copy it first.
void SimManager::HideTouchActions() {
    WM_CANCEL_INVOKE(HideTouchActions);
    if (platform::FollowWidget* menu = touchActionsPanel.Get()) {
        menu->SetEnabled(false);
        menu->gameObject().SetActive(false);
        menu->ClearTarget();
    }
    touchTarget.Reset();
}

void SimManager::AttackTouchTarget() {
    platform::ObjectRef target = touchTarget;
    HideTouchActions();
    if (platform::GameObject* animal = target.Get())
        PackAttack(animal, true);
}

// Spreads n members evenly on a circle, with angles measured from the player's heading; n must not
// be 0. With yaw 0, four members stand at 180, 270, 360 and 450 degrees, the first on the -z side.
// Two stand at 90 and 270, one on each side.
platform::Vec3 SimManager::SurroundSpot(const platform::Vec3& centre, int k, int n, float playerYaw) {
    float base = n == 2 ? 90.0f : 180.0f;
    float a = platform::math::kDeg2Rad *
              (360.0f / static_cast<float>(n) * static_cast<float>(k) + base + playerYaw);
    return platform::Vec3(centre.x + kSurroundRadius * std::sin(a), centre.y,
                          centre.z + kSurroundRadius * std::cos(a));
}

// Sends the following mates that have the level around the touched animal: collects them, sets one
// spot node for each on the ground, then gives each its path.
void SimManager::SurroundTouchTarget() {
    platform::GameObject* target = touchTarget.Get();
    HideTouchActions();
    if (!target)
        return;
    if (platform::GameObject* marker = surroundHolder.Get()) {
        marker->transform().SetPosition(target->transform().position());
        marker->SetActive(true);
        if (auto* follow = marker->GetComponent<SmoothFollowHorizontal>())
            follow->target = target;
    }
    std::vector<int> members;
    for (int k = 0; k < kHerdSlots; ++k) {
        size_t u = static_cast<size_t>(k);
        if (mateAnimals[u] && mateIsFollowing[u] && mateCurrentLevel[u] >= kSurroundMinLevel)
            members.push_back(k);
    }
    // Every member needs a spot of its own.
    if (members.size() > surroundSpotTransforms.size())
        members.resize(surroundSpotTransforms.size());
    int n = static_cast<int>(members.size());
    // Also keeps SurroundSpot from dividing by zero.
    if (n == 0)
        return;
    PlayerController* player = curPlayer.Get();
    float yaw = player ? player->transform().eulerAngles().y : 0.0f;
    platform::Vec3 centre = target->transform().position();
    platform::PhysicsWorld* physics = scene().GetSystem<platform::PhysicsWorld>();
    for (int i = 0; i < n; ++i) {
        // The ray drops from above the spot to find the ground there. If it meets nothing tagged
        // "Ground" or "Wall", the spot keeps the target's own height.
        platform::Vec3 spot = SurroundSpot(centre, i, n, yaw);
        platform::RaycastHit hit;
        platform::Vec3 from(spot.x, centre.y + kSurroundRayHeight, spot.z);
        if (physics && physics->Raycast(from, -platform::math::kUp, kSurroundRayLength, hit, newMask) &&
            hit.gameObject && (hit.gameObject->CompareTag("Ground") || hit.gameObject->CompareTag("Wall")))
            spot.y = hit.point.y;
        if (platform::GameObject* node = surroundSpotTransforms[static_cast<size_t>(i)].Get())
            node->transform().SetPosition(spot);
    }
    for (int i = 0; i < n; ++i) {
        // Member i gets spots 0 to i, its own being the last, so the third member receives three
        // nodes. The resize above keeps this range inside surroundSpotTransforms.
        std::vector<platform::ObjectRef> path(surroundSpotTransforms.begin(),
                                              surroundSpotTransforms.begin() + i + 1);
        if (MateBehaviorController* mate = MateAt(members[static_cast<size_t>(i)]))
            mate->SurroundAnimal(path, target);
    }
}
