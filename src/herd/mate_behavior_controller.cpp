/*
 * Directs a herd member by switching its wandering, following, fighting and look-at components on
 * and off. Most commands are refused while canAct is false, which is how a wrestle, a howl, a walk
 * to a treat or death holds off other orders. A timed reaction switches the behaviours off and
 * leaves a delayed call to bring one back, so the order of those delays matters and death has to
 * cancel them. Each frame, unless the member swims or hangs from a parent, it is also tilted to
 * the ground and turned away from walls and water. The appearance methods dress it for its colour,
 * age, sex and level.
 */
#include "herd/mate_behavior_controller.h"

#include <algorithm>
#include <cmath>

#include "core/sim_manager.h"
#include "herd/mate_aggressive_script.h"
#include "herd/mate_follow_behavior.h"
#include "herd/mate_idle_behavior.h"
#include "platform/animation/animation.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween_system.h"
#include "wildlife/fish_script.h"
#include "world/smooth_look_at.h"

using platform::GameObject;
using platform::Vec3;

namespace {

// The ray starts half a unit above the feet and ends half a unit below them. A member at height
// 2.4 over ground at 2 is standing on it; at 2.7 the ray misses and the longer fall ray takes
// over.
constexpr float kGroundRayLift = 0.5f;
constexpr float kGroundRayLength = 1.0f;
// Starting 5 units up lets the fall ray also find ground that the member has sunk beneath.
constexpr float kFallRayLift = 5.0f;
constexpr float kFallRayLength = 300.0f;
constexpr float kGroundBlend = 0.3f;
constexpr float kObstacleRayLength = 3.0f;
constexpr float kObstacleTurnDegrees = 3.0f;
constexpr float kFloatRayLift = 10.0f;
constexpr float kFloatRayLength = 30.0f;
constexpr float kFoalTreatStop = 0.2f;
constexpr float kAdultTreatStop = 0.6f;
constexpr float kTreatWalkSpeed = 10.0f;
constexpr float kMinTreatWalk = 0.5f;
constexpr float kMaxTreatWalk = 2.0f;
constexpr float kReactionFade = 0.3f;
constexpr float kPauseSeconds = 2.0f;
constexpr float kDeathFleeSeconds = 8.0f;
// Reached at level 51, where (51 - 1) / 200 adds the full quarter.
constexpr float kMaxLevelScale = 1.25f;

// Physics may not tip the body over on land; HugGround sets its tilt instead.
const platform::RigidbodyConstraints kLandConstraints = platform::RigidbodyConstraints::FreezeRotation;
// Afloat, the height and the tilt are held while turning left and right stays free.
const platform::RigidbodyConstraints kSwimConstraints = platform::RigidbodyConstraints::FreezePositionY |
                                                        platform::RigidbodyConstraints::FreezeRotationX |
                                                        platform::RigidbodyConstraints::FreezeRotationZ;

// Returns null for an empty list, so callers test the result. The pointer refers into the list and
// lasts only while the list is unchanged.
template <class T> const T* Pick(platform::Random& rnd, const std::vector<T>& from) {
    if (from.empty())
        return nullptr;
    return &from[static_cast<size_t>(rnd.Range(0, static_cast<int>(from.size())))];
}

} // namespace

// References that are already set are kept; the lookups fill the gaps.
void MateBehaviorController::Awake() {
    if (!myRigidbody)
        myRigidbody = gameObject().GetComponent<platform::Rigidbody>();
    if (!myAnimation)
        myAnimation = gameObject().GetComponentInChildren<platform::Animation>(true);
    if (!myIdleBehavior)
        myIdleBehavior = gameObject().GetComponent<MateIdleBehavior>();
    if (!myFollowBehavior)
        myFollowBehavior = gameObject().GetComponent<MateFollowBehavior>();
    if (!myAggressiveBehavior)
        myAggressiveBehavior = gameObject().GetComponent<MateAggressiveScript>();
    lookAt_ = gameObject().GetComponent<SmoothLookAt>();
    audio_ = gameObject().GetComponent<platform::AudioSource>();
    // A member resting in the swim pose of another life would float over dry land.
    if (myRigidbody)
        myRigidbody->SetConstraints(kLandConstraints);
    // Exposed by name for the swim sphere, which hears water for any kind of horse.
    ExposeOperation("EnterWater", [this] { EnterWater(); });
    ExposeOperation("LeaveWater", [this] { LeaveWater(); });
}

// The random speeds keep members that howl or eat together from moving in step.
void MateBehaviorController::Start() {
    platform::Random& rnd = scene().random();
    if (platform::Animation* a = myAnimation.Get()) {
        if (platform::AnimationState* s = a->GetState(howlAnimationName))
            s->speed = rnd.Range(1.2f, 1.4f);
        if (platform::AnimationState* s = a->GetState(sleepAnimationName))
            s->speed = 0.3f;
        if (platform::AnimationState* s = a->GetState(eatAnimationName))
            s->speed = rnd.Range(1.1f, 1.5f);
    }
}

// Null when there are no stages at all: SetMateDetails turns an unknown age into 0, but even 0 has
// no record in an empty list.
const MateBehaviorController::AgeLevel* MateBehaviorController::CurrentAgeLevel() const {
    if (curAgeIndex < 0 || curAgeIndex >= static_cast<int>(myAgeLevels.size()))
        return nullptr;
    return &myAgeLevels[static_cast<size_t>(curAgeIndex)];
}

// ---- looks ----

platform::MaterialPtr MateBehaviorController::Wear(const platform::MaterialPtr& worn,
                                                   const std::string& name) {
    // Keeping a material whose name is unchanged also keeps its tint, because SetMateDetails
    // rewrites the texture but not the colour.
    if (worn && worn->name == name)
        return worn;
    return platform::MakeMaterial(name);
}

void MateBehaviorController::SetMateDetails(int newColorIndex, int newManeColorIndex,
                                            const std::string& newTexture, const std::string& newManeTexture,
                                            const std::string& myNewMat, const std::string& myNewManeMat,
                                            int newTypeIndex, int newManeTypeIndex, int newAgeIndex,
                                            int newGenderIndex, int newLevel) {
    curTypeIndex = newTypeIndex;
    curManeTypeIndex = newManeTypeIndex;
    // An age stage the template has no record for reads as the adult's.
    curAgeIndex = newAgeIndex >= 0 && newAgeIndex < static_cast<int>(myAgeLevels.size()) ? newAgeIndex : 0;
    mateMatIndex = newColorIndex;
    mateManeMatIndex = newManeColorIndex;
    coatMaterial_ = Wear(coatMaterial_, myNewMat);
    maneMaterial_ = Wear(maneMaterial_, myNewManeMat);
    // SetNormalMat puts this one back after a heat material has been shown.
    myMat = coatMaterial_;

    coatMaterial_->mainTexture = newTexture;
    maneMaterial_->mainTexture = newManeTexture;
    // The coat goes in slot 0 and the mane in slot 1, the order SetTinting relies on.
    if (platform::Renderer* r = myRenderer.Get())
        r->SetSharedMaterials({coatMaterial_, maneMaterial_});
    if (platform::Renderer* r = myManeRenderer.Get())
        r->SetSharedMaterials({maneMaterial_});

    if (GameObject* horn = unicornHorn.Get())
        horn->SetActive(newColorIndex == kUnicornColorIndex);

    // An index without a mesh leaves the current mane in place.
    if (platform::Renderer* r = myManeRenderer.Get();
        r && newManeTypeIndex >= 0 && newManeTypeIndex < static_cast<int>(maneMeshes.size()))
        r->meshName = maneMeshes[static_cast<size_t>(newManeTypeIndex)];
    genderIndex = newGenderIndex;

    // Falls with the stage number: 1 at stage 0, about 0.71 at stage 1 and 0.5 at stage 3.
    if (MateIdleBehavior* idle = myIdleBehavior.Get())
        idle->speedCoefficient = 1.0f / std::sqrt(static_cast<float>(curAgeIndex) + 1.0f);

    // Level 21 gives 1.1. The lower bound keeps a level below 1 from shrinking the member.
    float scale = std::clamp(static_cast<float>(newLevel - 1) / 200.0f + 1.0f, 1.0f, kMaxLevelScale);
    transform().SetLocalScale(Vec3(scale));

    // The swim sphere sits lower for higher stage numbers, 0.24 down at stage 2.
    if (platform::SphereCollider* swim = swimCollider.Get())
        swim->SetCenter(Vec3(0.0f, -0.12f * static_cast<float>(curAgeIndex), 0.0f));

    if (const AgeLevel* stage = CurrentAgeLevel()) {
        // EatTreat reads this tag to choose how close to the treat the member stops.
        gameObject().SetTag(stage->myTag);
        if (platform::Renderer* r = myRenderer.Get();
            r && newTypeIndex >= 0 && newTypeIndex < static_cast<int>(stage->typeMeshes.size()))
            r->meshName = stage->typeMeshes[static_cast<size_t>(newTypeIndex)];
        // The scale for sex goes on the animated object and the scale for level on the member
        // itself, so with the animation on a child object the two multiply.
        if (platform::Animation* a = myAnimation.Get())
            a->transform().SetLocalScale(Vec3(genderIndex != 0 ? stage->femaleScale : stage->maleScale));
    }
}

void MateBehaviorController::SetTinting(const platform::Color& newColor,
                                        const platform::Color& newManeColor) {
    platform::Renderer* r = myRenderer.Get();
    if (!r)
        return;
    if (platform::Material* coat = r->sharedMaterial(0))
        coat->color = newColor;
    if (platform::Material* mane = r->sharedMaterial(1))
        mane->color = newManeColor;
}

void MateBehaviorController::SetNormalMat() {
    if (platform::Renderer* r = myRenderer.Get(); r && myMat)
        r->SetSharedMaterials({myMat});
}

void MateBehaviorController::SetHeatMat(const platform::MaterialPtr& heatMapMat) {
    if (platform::Renderer* r = myRenderer.Get(); r && heatMapMat)
        r->SetSharedMaterials({heatMapMat});
}

// ---- switching ----

void MateBehaviorController::SetKinematic(bool kinematic) {
    if (platform::Rigidbody* b = myRigidbody.Get())
        b->SetIsKinematic(kinematic);
}
void MateBehaviorController::SetIdleOn(bool on) {
    if (MateIdleBehavior* i = myIdleBehavior.Get())
        i->SetEnabled(on);
}
void MateBehaviorController::SetFollowOn(bool on) {
    if (MateFollowBehavior* f = myFollowBehavior.Get())
        f->SetEnabled(on);
}
void MateBehaviorController::SetFightingOn(bool on) {
    if (MateAggressiveScript* a = myAggressiveBehavior.Get())
        a->SetEnabled(on);
}
void MateBehaviorController::SetLookAtOn(bool on) {
    if (SmoothLookAt* l = lookAt_.Get())
        l->SetEnabled(on);
}

void MateBehaviorController::CrossFade(const std::string& clip, float fade) {
    if (platform::Animation* a = myAnimation.Get())
        a->CrossFade(clip, fade);
}

void MateBehaviorController::PlayRandomReactionSound() {
    if (const platform::AudioClip* clip = Pick(scene().random(), reactionSoundClips); clip && audio_)
        audio_->PlayOneShot(*clip);
}

// Played at a position, the howl does not need the member's own audio source; otherwise a missing
// source means silence.
void MateBehaviorController::PlayRandomHowlSound(bool atPosition) {
    const AgeLevel* stage = CurrentAgeLevel();
    if (!stage)
        return;
    const platform::AudioClip* clip = Pick(scene().random(), stage->howlSounds);
    if (!clip)
        return;
    if (atPosition)
        platform::PlayClipAtPoint(scene(), *clip, transform().position());
    else if (audio_)
        audio_->PlayOneShot(*clip);
}

// Makes the body movable again and hands control from wandering to following. Fighting is not
// switched off here, so a member whose fighting component is on stays in its fight; Idle is what
// ends one.
void MateBehaviorController::FollowPlayer() {
    if (!canAct)
        return;
    SetKinematic(false);
    if (MateIdleBehavior* idle = myIdleBehavior.Get()) {
        idle->SetEnabled(false);
        idle->following = true;
        idle->bonded = true;
    }
    if (MateFollowBehavior* follow = myFollowBehavior.Get()) {
        follow->SetEnabled(true);
        follow->StartFollowing();
    }
    isFollowing = true;
}

void MateBehaviorController::ReturnHome() {
    if (!canAct)
        return;
    // The follow component also does the walk home, so it is switched on here too. Mode tells the
    // two apart by its lockedOn flag.
    if (MateFollowBehavior* follow = myFollowBehavior.Get()) {
        follow->SetEnabled(true);
        follow->ReturnHome();
    }
    isFollowing = false;
    if (MateIdleBehavior* idle = myIdleBehavior.Get()) {
        idle->following = false;
        idle->SetEnabled(false);
    }
}

// The whole surround waits on canAct: a dead or wrestling member must not have its look-at switched on.
void MateBehaviorController::SurroundAnimal(const std::vector<platform::ObjectRef>& mySurroundTargetPath,
                                            GameObject* newTarget) {
    if (!canAct)
        return;
    // Following has to be running before the surround path is handed to it.
    FollowPlayer();
    if (MateFollowBehavior* follow = myFollowBehavior.Get())
        follow->SurroundEnemy(mySurroundTargetPath, newTarget);
}

// An unhatched member never fights. A call during a fight is ignored unless forced, so repeated
// orders do not reset the approach and the pending bite.
void MateBehaviorController::StartFighting(GameObject* newTarget, bool forceTargetChange) {
    MateAggressiveScript* fight = myAggressiveBehavior.Get();
    if (!isHatched || !fight)
        return;
    if (fight->enabled() && !forceTargetChange)
        return;
    SetIdleOn(false);
    SetFollowOn(false);
    // Enabling comes first because it resets the fight's flags; SetTarget then starts the decision
    // timer, which switching the component off had cancelled.
    fight->SetEnabled(true);
    fight->SetTarget(newTarget);
}

// Goes through Idle, so it has no effect while canAct is false.
void MateBehaviorController::StopFighting() {
    if (isHatched)
        Idle();
}

// The common way back from a fight or a timed reaction. It undoes what those leave behind,
// including a kinematic body, but does nothing while canAct is false, so a reaction that clears
// canAct must restore it before its delayed Idle runs.
void MateBehaviorController::Idle() {
    if (!canAct)
        return;
    SetKinematic(false);
    SetIdleOn(true);
    SetFollowOn(false);
    SetFightingOn(false);
    SetLookAtOn(false);
}

// Unlike Idle, this does not look at canAct, so a pending call has to be cancelled at death.
void MateBehaviorController::ReturnToIdle() {
    SetIdleOn(true);
}

void MateBehaviorController::Sit() {
    if (!canAct)
        return;
    if (MateFollowBehavior* follow = myFollowBehavior.Get())
        follow->Sit();
    SetFollowOn(false);
    SetLookAtOn(true);
    SetKinematic(true);
    Idle();
}

void MateBehaviorController::EnteredDen() {
    Idle();
}

// The flags and switches are set directly because FollowPlayer returns early while canAct is
// false; the bond and the order index are recorded either way. isGrown decides whether the member
// can fight.
void MateBehaviorController::SetBondedMode(bool isGrown, int newIndex) {
    isHatched = isGrown;
    isBonded = true;
    isFollowing = true;
    SetFollowOn(true);
    if (MateIdleBehavior* idle = myIdleBehavior.Get()) {
        idle->SetEnabled(false);
        idle->bonded = true;
    }
    FollowPlayer();
    mateOrderIndex = newIndex;
}

// Works even while canAct is false. The follow component is switched on without StartFollowing, so
// it carries on in whatever mode it was last given.
void MateBehaviorController::SetDenMode(bool /*shouldFollow*/) {
    isBonded = true;
    SetFightingOn(false);
    SetFollowOn(true);
    SetIdleOn(false);
}

void MateBehaviorController::ResetMate() {
    if (!canAct)
        return;
    SetKinematic(false);
    SetIdleOn(true);
    SetFollowOn(false);
    SetFightingOn(false);
    isBonded = false;
}

void MateBehaviorController::HatchEgg(bool showEffects) {
    isHatched = true;
    // The animated object is activated before the member is told to follow, so it is visible by
    // the time it walks.
    if (platform::Animation* a = myAnimation.Get())
        a->gameObject().SetActive(true);
    SetKinematic(false);
    if (showEffects)
        PlayRandomHowlSound(true);
    FollowPlayer();
}

// ---- timed reactions ----

void MateBehaviorController::GetLoved() {
    if (platform::ParticleSystem* hearts = myLoveParticles.Get()) {
        hearts->gameObject().SetActive(true);
        hearts->Play();
    }
    CrossFade(howlAnimationName, kReactionFade);
    PlayRandomHowlSound(false);
    // The particle object is active just for these two seconds; this call stops and hides it.
    WM_INVOKE(DisableLoveParticles, 2.0f);
}

void MateBehaviorController::DisableLoveParticles() {
    if (platform::ParticleSystem* hearts = myLoveParticles.Get()) {
        hearts->Stop();
        hearts->gameObject().SetActive(false);
    }
}

// Also runs as a delayed call from GetCleaned, so canAct is tested again when the bark is due.
void MateBehaviorController::Bark() {
    if (!canAct)
        return;
    CrossFade(barkAnimationName, kReactionFade);
    if (const AgeLevel* stage = CurrentAgeLevel(); stage && audio_)
        audio_->PlayOneShot(stage->barkSound);
}

void MateBehaviorController::GetCleaned() {
    if (!canAct)
        return;
    CrossFade(gettingCleanedAnimationName, kReactionFade);
    PlayRandomReactionSound();
    // The bark falls due as the pause ends, after the cleaning clip has had its two seconds.
    WM_INVOKE(Bark, 2.0f);
    PauseIdle();
}

void MateBehaviorController::Play() {
    if (!canAct)
        return;
    if (const std::string* clip = Pick(scene().random(), reactionAnimationNames))
        CrossFade(*clip, kReactionFade);
    PlayRandomReactionSound();
    PauseIdle();
}

void MateBehaviorController::Snuggle() {
    if (!canAct)
        return;
    CrossFade(snuggleAnimationName, kReactionFade);
    PlayRandomReactionSound();
    PauseIdle();
}

// PauseIdle schedules Idle for 2 seconds and the wrestle ends at 1.9. That order is needed: an
// Idle that came while canAct was still false would do nothing and leave the member with no
// behaviour switched on.
void MateBehaviorController::Wrestle(const platform::Quat& playerRotation) {
    if (!canAct)
        return;
    canAct = false;
    PauseIdle();
    CrossFade(wrestleAnimationName, kReactionFade);
    // Kinematic, the body is not pushed out of its pose by physics during the wrestle.
    SetKinematic(true);
    PlayRandomReactionSound();
    transform().SetRotation(playerRotation);
    WM_INVOKE(FinishedWrestling, 1.9f);
}

void MateBehaviorController::FinishedWrestling() {
    SetKinematic(false);
    canAct = true;
}

// Callers start their clip around this call. With wandering and following off, neither can replace
// the clip until Idle runs.
void MateBehaviorController::PauseIdle() {
    SetIdleOn(false);
    SetFollowOn(false);
    WM_INVOKE(Idle, kPauseSeconds);
}

// Nothing here schedules an end: the member lies kinematic with its behaviours off until WakeUp or
// another command. canAct stays true so that those are accepted.
void MateBehaviorController::GoToSleep() {
    if (!canAct)
        return;
    CrossFade(layDownAnimationName, 0.5f);
    SetIdleOn(false);
    SetFollowOn(false);
    SetKinematic(true);
    // The spread of delays keeps a herd from falling asleep in unison.
    WM_INVOKE(PlaySleepAnimation, scene().random().Range(0.8f, 1.2f));
}

void MateBehaviorController::PlaySleepAnimation() {
    if (platform::Animation* a = myAnimation.Get()) {
        a->CrossFade(sleepAnimationName, 0.5f);
        a->CrossFadeQueued(wakeUpAnimationName, 0.5f);
    }
}

// Plays no clip itself; it gives the wake-up clip queued by PlaySleepAnimation two seconds before
// wandering resumes.
void MateBehaviorController::WakeUp() {
    if (!canAct)
        return;
    WM_INVOKE(Idle, kPauseSeconds);
}

void MateBehaviorController::Howl() {
    if (!canAct)
        return;
    SetIdleOn(false);
    SetFollowOn(false);
    // The howl starts at a random moment within the first second, so a herd called together does
    // not sound as one. The latest start still comes before the end at 1.5 seconds.
    WM_INVOKE(PlayHowl, scene().random().Range(0.0f, 1.0f));
    WM_INVOKE(EndHowl, 1.5f);
    canAct = false;
}

void MateBehaviorController::PlayHowl() {
    CrossFade(howlAnimationName, 0.1f);
    PlayRandomHowlSound(false);
}

// canAct must be restored first, or FollowPlayer would refuse. A howl therefore ends in following,
// whatever the member did before.
void MateBehaviorController::EndHowl() {
    canAct = true;
    FollowPlayer();
}

// ---- meals ----

float MateBehaviorController::TreatTravelTime(float distance) {
    // 12 units take 1.2 seconds; 3 units are held up to 0.5 and 50 are held down to 2.
    return std::clamp(distance / kTreatWalkSpeed, kMinTreatWalk, kMaxTreatWalk);
}

void MateBehaviorController::EatTreat(GameObject* newTreat, bool destroyTreat) {
    if (!canAct || !newTreat)
        return;
    // A treat that is to be kept is not remembered, so DestroyTreat has nothing new to remove.
    if (destroyTreat)
        curTreat = newTreat;
    SetIdleOn(false);
    SetFollowOn(false);
    SetLookAtOn(false);
    // From here the tween moves the body, and physics must not pull against it.
    SetKinematic(true);

    platform::Transform& t = transform();
    Vec3 treat = newTreat->transform().position();
    Vec3 toMember = t.position() - treat;
    // Dropping the height keeps the member level when the treat lies above or below it. Directly
    // over the treat there is no direction to face, so the rotation is left alone.
    Vec3 flat(toMember.x, 0.0f, toMember.z);
    if (platform::math::Magnitude(flat) > 1e-5f)
        t.SetRotation(platform::math::LookRotation(-flat));
    float stop = gameObject().CompareTag("Puppy") ? kFoalTreatStop : kAdultTreatStop;
    // The stop lies on the member's side of the treat: an adult starting 5 units away halts 0.6
    // units from it. The time is taken from the full distance, here 0.5 seconds.
    Vec3 stopPoint = treat + platform::math::Normalized(toMember) * stop;
    float travel = TreatTravelTime(platform::math::Distance(t.position(), treat));

    platform::TweenOptions options;
    options.ease = platform::Ease::InOutSine;
    // The member may be gone before the walk ends, so the callback checks its reference first.
    options.onComplete = [self = platform::Ref<MateBehaviorController>(this)] {
        if (self)
            self->EatTheTreat();
    };
    platform::TweenSystem::Of(scene()).MoveTo(gameObject(), stopPoint, travel, std::move(options));
    CrossFade(walkAnimationName, 0.1f);
    isFollowing = false;
    // Stays false until EatTheTreat, so no other command interrupts the walk.
    canAct = false;
}

void MateBehaviorController::EatTheTreat() {
    CrossFade(eatAnimationName, 0.4f);
    if (platform::AudioSource* chew = eatLoopSource.Get())
        chew->Play();
    // Must be true before the delayed Idle, which would otherwise be refused. The treat vanishes
    // half a second before wandering resumes.
    canAct = true;
    WM_INVOKE(Idle, kPauseSeconds);
    WM_INVOKE(DestroyTreat, 1.5f);
}

// Something else may have removed the treat in the meantime. The reference is cleared either way,
// so a later meal cannot act on an old treat.
void MateBehaviorController::DestroyTreat() {
    if (GameObject* treat = curTreat.Get(); treat && !treat->isDestroyed())
        scene().Destroy(*treat);
    curTreat.Reset();
    isFollowing = true;
}

// Plays the meal without touching the object itself; wandering resumes after a second.
void MateBehaviorController::EatObject(GameObject* /*curObjectToEat*/) {
    CrossFade(eatAnimationName, 0.5f);
    if (platform::AudioSource* chew = eatLoopSource.Get())
        chew->Play();
    SetIdleOn(false);
    SetFollowOn(false);
    WM_INVOKE(ReturnToIdle, 1.0f);
}

void MateBehaviorController::Clean() {
    if (!canBeCleaned || !canAct)
        return;
    // Cleared before the reward, so a member earns experience once per 15 seconds at most.
    canBeCleaned = false;
    if (SimManager* sm = SimManager::instance)
        sm->GainExperience(100, " Mate Cleaned!");
    WM_INVOKE(CanCleanAgain, 15.0f);
}

void MateBehaviorController::CanCleanAgain() {
    canBeCleaned = true;
}

void MateBehaviorController::EatFish(GameObject* eatObject) {
    if (!eatObject)
        return;
    platform::Transform& fish = eatObject->transform();
    // With a mouth position set, the fish becomes its child at zero offset and moves with the
    // head.
    if (GameObject* mouth = mouthTreatPosition.Get()) {
        fish.SetParent(&mouth->transform());
        fish.SetLocalPosition(Vec3(0.0f));
        fish.SetLocalRotation(platform::math::kIdentity);
    }
    if (FishScript* f = eatObject->GetComponent<FishScript>())
        f->Eaten();
    if (auto* body = eatObject->GetComponent<platform::Rigidbody>()) {
        // The speed is cleared while the body is still dynamic; making it kinematic then lets the
        // mouth carry it instead of gravity.
        if (!body->isKinematic())
            body->SetVelocity(Vec3(0.0f));
        body->SetIsKinematic(true);
    }
    if (platform::AudioSource* chew = eatLoopSource.Get())
        chew->Play();
    if (SimManager* sm = SimManager::instance)
        sm->EatTreat();
}

// ---- water ----

void MateBehaviorController::EnterWater() {
    if (MateIdleBehavior* idle = myIdleBehavior.Get())
        idle->inWater = true;
    if (MateFollowBehavior* follow = myFollowBehavior.Get())
        follow->inWater = true;
    // Stops HugGround, which would otherwise pull a floating member down to the bottom.
    isSwimming = true;
    platform::Rigidbody* body = myRigidbody.Get();
    if (body) {
        body->SetUseGravity(false);
        body->SetIsKinematic(false);
        // Forward motion carries over into the water while the fall is cut off.
        Vec3 v = body->velocity();
        body->SetVelocity(Vec3(v.x, 0.0f, v.z));
    }
    platform::Transform& t = transform();
    // Levelled before the swim constraints freeze these two axes, or a member entering from a
    // slope would float tilted.
    t.SetEulerAngles(Vec3(0.0f, t.eulerAngles().y, 0.0f));

    if (auto* physics = scene().GetSystem<platform::PhysicsWorld>()) {
        // The ray asks the physics world, which has to learn of the changed pose first.
        physics->SyncTransforms();
        platform::RaycastHit hit;
        // Looks from 10 units above to 20 below. If the first thing hit is not water, the height
        // is left as it was.
        if (physics->Raycast(t.position() + Vec3(0.0f, kFloatRayLift, 0.0f), platform::math::kDown,
                             kFloatRayLength, hit, rayLayerMask) &&
            hit.gameObject->CompareTag("Water")) {
            const AgeLevel* stage = CurrentAgeLevel();
            float lift = stage ? stage->floatHeight : 0.0f;
            Vec3 p = t.position();
            // With the surface at 4 and a floatHeight of -0.5, the member floats at 3.5.
            t.SetPosition(Vec3(p.x, hit.point.y + lift, p.z));
        }
    }
    // Comes last because it locks the height that was just set.
    if (body)
        body->SetConstraints(kSwimConstraints);
}

void MateBehaviorController::LeaveWater() {
    if (MateIdleBehavior* idle = myIdleBehavior.Get())
        idle->inWater = false;
    if (MateFollowBehavior* follow = myFollowBehavior.Get())
        follow->inWater = false;
    // Lets Update tilt the member to the ground and steer it again.
    isSwimming = false;
    if (platform::Rigidbody* body = myRigidbody.Get()) {
        body->SetUseGravity(true);
        body->SetConstraints(kLandConstraints);
    }
}

// ---- life ----

void MateBehaviorController::Killed() {
    // Steps an action scheduled before the blow would hand a dead member back its behaviours (the end of a
    // howl or a wrestle sets canAct and follows again), so they go with the death.
    WM_CANCEL_INVOKE(EndHowl);
    WM_CANCEL_INVOKE(PlayHowl);
    WM_CANCEL_INVOKE(FinishedWrestling);
    WM_CANCEL_INVOKE(Idle);
    WM_CANCEL_INVOKE(ReturnToIdle);
    WM_CANCEL_INVOKE(PlaySleepAnimation);
    WM_CANCEL_INVOKE(Bark);
    // The walk to a treat ends in EatTheTreat, which would set canAct again, so the tween goes
    // with the timers.
    if (auto* tweens = scene().GetSystem<platform::TweenSystem>())
        tweens->CancelAll(gameObject());
    isDead_ = true;
    // The member runs for 8 seconds before its object is switched off.
    WM_INVOKE(DeactiveMate, kDeathFleeSeconds);
    canAct = false;
    SetKinematic(false);
    // The switches are set one by one because Idle would refuse now that canAct is false.
    // Wandering stays on, since it carries out the flight.
    SetIdleOn(true);
    SetFollowOn(false);
    SetFightingOn(false);
    SetLookAtOn(false);
    if (MateIdleBehavior* idle = myIdleBehavior.Get())
        idle->Flee();
}

void MateBehaviorController::Reactivate() {
    isDead_ = false;
    // Has to come before FollowPlayer, which refuses while canAct is false.
    canAct = true;
    FollowPlayer();
}

void MateBehaviorController::DeactiveMate() {
    SetIdleOn(false);
    SetFollowOn(false);
    SetFightingOn(false);
    gameObject().SetActive(false);
}

// The order of the tests decides the answer. A fleeing dead member still has wandering on, so
// death is asked first, and a fight outranks following when both are on. With none of the
// components on, the member is in a pause such as a howl, a meal or sleep.
std::string MateBehaviorController::Mode() const {
    if (isDead_)
        return "dead";
    MateAggressiveScript* fight = myAggressiveBehavior.Get();
    if (fight && fight->enabled())
        return "fighting";
    MateFollowBehavior* follow = myFollowBehavior.Get();
    if (follow && follow->enabled())
        return follow->lockedOn ? "following" : "going home";
    MateIdleBehavior* idle = myIdleBehavior.Get();
    if (idle && idle->enabled())
        return "wandering";
    return "reacting";
}

// ---- every frame ----

void MateBehaviorController::Update() {
    // A foal carried in the player's mouth hangs where it is held.
    if (isSwimming || transform().parent())
        return;
    platform::PhysicsWorld* physics = scene().GetSystem<platform::PhysicsWorld>();
    if (!physics)
        return;
    HugGround(*physics);
    AvoidObstacles(*physics);
}

namespace {

// Within a thousandth of a degree: a member standing on ground it has already tilted to keeps its pose
// untouched, so its body is left to sleep instead of being put back into the simulation every step.
bool SameTilt(const platform::Quat& a, const platform::Quat& b) {
    constexpr float kTolerance = 1e-5f;
    // A quaternion and its negative describe the same rotation, so the sign is matched before the
    // parts are compared.
    float sign = glm::dot(a, b) < 0.0f ? -1.0f : 1.0f;
    return std::abs(a.w - sign * b.w) < kTolerance && std::abs(a.x - sign * b.x) < kTolerance &&
           std::abs(a.y - sign * b.y) < kTolerance && std::abs(a.z - sign * b.z) < kTolerance;
}

} // namespace

void MateBehaviorController::HugGround(platform::PhysicsWorld& physics) {
    platform::Transform& t = transform();
    Vec3 p = t.position();
    // With no ground near the feet the member is put straight onto whatever the fall ray finds,
    // and its tilt waits for a later frame. If that ray finds nothing either, it stays where it
    // is.
    if (!groundCast_.Cast(physics, p + Vec3(0.0f, kGroundRayLift, 0.0f), platform::math::kDown,
                          kGroundRayLength, rayLayerMask)) {
        platform::RaycastHit hit;
        if (physics.Raycast(p + Vec3(0.0f, kFallRayLift, 0.0f), platform::math::kDown, kFallRayLength, hit,
                            rayLayerMask))
            t.SetPosition(Vec3(p.x, hit.point.y, p.z));
        return;
    }
    const platform::RaycastHit& ground = groundCast_.hit();
    // Other surfaces can hold the member up but do not tilt it.
    if (!ground.gameObject->CompareTag("Ground"))
        return;
    // Lays the heading along the slope. If the member faces straight along the normal nothing is
    // left of it, and no rotation can be built.
    Vec3 forward = platform::math::ProjectOnPlane(t.forward(), ground.normal);
    if (platform::math::Magnitude(forward) <= 1e-5f)
        return;
    platform::Quat onSlope = platform::math::LookRotation(forward, ground.normal);
    // Each frame closes 0.3 of the remaining gap: towards a slope of 20 degrees the tilt is about
    // 6, then about 10.2. At a timeScale of 0 the blend is 0 and the tilt holds still.
    platform::Quat blended =
        platform::math::Slerp(t.rotation(), onSlope, kGroundBlend * scene().time().timeScale);
    Vec3 tilt = platform::math::ToEuler(blended);
    // The heading comes from the current rotation, so leaning into a slope never steers the
    // member.
    platform::Quat next = platform::math::Euler(Vec3(tilt.x, t.eulerAngles().y, tilt.z));
    if (!SameTilt(next, t.rotation()))
        t.SetRotation(next);
}

// Turns 3 degrees in each frame the ray still meets a wall or water, and in the same direction
// each time, so a corner cannot make the member swing back and forth. A quarter turn takes 30
// frames.
void MateBehaviorController::AvoidObstacles(platform::PhysicsWorld& physics) {
    GameObject* origin = avoidanceRayTransform.Get();
    if (!origin)
        return;
    if (!obstacleCast_.Cast(physics, origin->transform().position(), origin->transform().forward(),
                            kObstacleRayLength, rayLayerMask))
        return;
    GameObject& hit = *obstacleCast_.hit().gameObject;
    if (!hit.CompareTag("Wall") && !hit.CompareTag("Water"))
        return;
    // A wandering member at normal speed slows to a walk while it turns; the turn itself applies
    // under the other behaviours too.
    if (MateIdleBehavior* idle = myIdleBehavior.Get();
        idle && idle->enabled() && idle->speedLevel == MateIdleBehavior::Speed::normal)
        idle->Walk();
    transform().Rotate(platform::math::kUp, kObstacleTurnDegrees);
}
