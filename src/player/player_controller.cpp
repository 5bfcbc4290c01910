// The horse's body model, statistics, life cycle, entry points and state dump.
#include "player/player_controller.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/save_keys.h"
#include "core/sim_manager.h"
#include "platform/animation/animation.h"
#include "platform/float_json.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer.h"
#include "platform/store/key_value_store.h"
#include "platform/tween/tween_system.h"
#include "player/chase_camera.h"
#include "player/smooth_follow_camera.h"

namespace {

// Reached at level 51, since SetStatsForLevel adds 1/200 per level above the first.
constexpr float kMaxLevelScale = 1.25f;
constexpr float kJumpClipSpeed = 0.95f;
constexpr float kEatFromFloorClipSpeed = 1.5f;
constexpr float kInAirLoopClipSpeed = 0.3f;
// SetMale stores 0 and SetFemale stores this, so genderIndex holds one of the two after either has
// run.
constexpr int kFemale = 1;

// level ÷ divider + 1; a zero divider would make the modifier infinite, so it leaves the neutral 1.
float Modifier(float level, float divider) {
    // Level 10 with divider 100 gives 1.1; level 0 gives the neutral 1.
    return divider != 0.0f ? level / divider + 1.0f : 1.0f;
}

void SetClipSpeed(platform::Animation* anim, const std::string& clip, float speed) {
    if (!anim)
        return;
    if (platform::AnimationState* s = anim->GetState(clip))
        s->speed = speed;
}

// Bounds-checked lookup: a negative or too large index gives null instead of reading outside the
// list. The pointer refers into the vector, so it must not be kept across a change to that list.
template <class T> const T* Entry(const std::vector<T>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<size_t>(index)] : nullptr;
}

using platform::FloatToJson;

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Life cycle

void PlayerController::Awake() {
    myRigidbody = gameObject().GetComponent<platform::Rigidbody>();
    myAudioSource = gameObject().GetComponent<platform::AudioSource>();
    // A collider that was already assigned wins over the one found on this object.
    if (!bodyCollider)
        bodyCollider = gameObject().GetComponent<platform::CapsuleCollider>();
    RegisterEntryPoints();
    RegisterStateDump();
}

void PlayerController::Start() {
    // Without a store the style is 0, which matches neither case and leaves the camera as it is.
    // Styles 1 and 2 call the horse's own methods directly, not the entry points of
    // RegisterEntryPoints that also drive the ChaseCamera.
    int style = scene().hasStore() ? scene().store().GetInt(SaveKeys::CameraStyle()) : 0;
    if (style == 2)
        POVCamera();
    else if (style == 1)
        FreeCamera();
    WM_INVOKE(LayDown, 5.0f);
    // Deferred because it works on animationBody, which SetDog assigns; if that is still empty
    // when the call comes, SetUpAnimations returns without effect.
    WM_INVOKE(SetUpAnimations, 0.1f);
}

void PlayerController::SetUpAnimations() {
    platform::Animation* anim = animationBody.Get();
    if (!anim)
        return;
    // These are the same two speeds SetDog applies, so it does not matter which of the two runs
    // last. A horse without age records keeps the clips' own speeds.
    if (const AgeLevel* stage = CurrentAgeLevel()) {
        SetClipSpeed(anim, walkClipName, stage->walkAnimationSpeed);
        SetClipSpeed(anim, runClipName, stage->runAnimationSpeed);
    }
    // The neck is handed over by name as the lick clip's mixing transform; if the rig has no neck
    // transform, the clip is left unmixed.
    if (platform::AnimationState* lick = anim->GetState(lickAnimationName))
        if (animal.neckTransform)
            lick->AddMixingTransform(animal.neckTransform->name());
    SetClipSpeed(anim, jumpClipName, kJumpClipSpeed);
    SetClipSpeed(anim, eatFromFloorClipName, kEatFromFloorClipSpeed);
    SetClipSpeed(anim, jumpingLoopClipName, kInAirLoopClipSpeed);
}

// A button's entry point that is also one of the horse's exposed operations.
void PlayerController::AddOperation(const char* name, void (PlayerController::*op)()) {
    // Both registrations run the same member function. The lambda holds a plain this pointer, so
    // the operation may be called just while this controller exists.
    scene().entryPoints().Register(name, this, op);
    ExposeOperation(name, [this, op] { (this->*op)(); });
}

void PlayerController::RegisterEntryPoints() {
    platform::EntryPoints& entries = scene().entryPoints();
    AddOperation("Jump", &PlayerController::Jump);
    AddOperation("Run", &PlayerController::Run);
    AddOperation("StopRunning", &PlayerController::StopRunning);
    AddOperation("OutOfEnergy", &PlayerController::OutOfEnergy);
    AddOperation("POVCamera", &PlayerController::POVCamera);
    AddOperation("PlayIdle", &PlayerController::PlayIdle);
    AddOperation("LayDown", &PlayerController::LayDown);
    AddOperation("AllowAct", &PlayerController::AllowAct);
    AddOperation("AllowMove", &PlayerController::AllowMove);
    // The locked and free controls change the camera too, which is what stores the style for next time.
    entries.Register("LockCamera", this, [this] {
        LockCamera();
        if (ChaseCamera* cam = myCamController.Get())
            cam->LockCamera();
    });
    entries.Register("FreeCamera", this, [this] {
        FreeCamera();
        if (ChaseCamera* cam = myCamController.Get())
            cam->FreeCamera();
    });
}

void PlayerController::RegisterStateDump() {
    // The pose is the hub's to write: it is the played horse's.
    scene().AddDumpContributor("state", this, [this](nlohmann::json& j) {
        // Taking a reference to the shared "player" object adds keys to it, so whatever another
        // contributor has written there under other names survives.
        nlohmann::json& p = j["player"];
        p["curTypeIndex"] = curTypeIndex;
        p["curManeTypeIndex"] = curManeTypeIndex;
        p["curAgeIndex"] = curAgeIndex;
        p["genderIndex"] = genderIndex;
        p["curColorIndex"] = curColorIndex;
        p["curManeColorIndex"] = curManeColorIndex;
        p["dogSpeed"] = FloatToJson(dogSpeed);
        p["curLevel"] = curLevel;
        p["attackDamage"] = attackDamage;
        p["attackDamageModifier"] = FloatToJson(attackDamageModifier);
        p["attackSpeedModifier"] = FloatToJson(attackSpeedModifier);
        p["runSpeedModifier"] = FloatToJson(runSpeedModifier);
        p["critChanceModifier"] = FloatToJson(critChanceModifier);
        p["dodgeChanceModifier"] = FloatToJson(dodgeChanceModifier);
        p["lifeStealActive"] = lifeStealActive;
        p["lifeStealEffectStrength"] = lifeStealEffectStrength;
        p["ability1Level"] = ability1Level;
        p["ability2Level"] = ability2Level;
        p["ability3Level"] = ability3Level;
        p["isEnraged"] = isEnraged;
        p["stackCount"] = stackCount;
        p["totalStackForInstakill"] = totalStackForInstakill;
        p["forceMultiplier"] = FloatToJson(forceMultiplier);
        p["forceAmount"] = FloatToJson(forceAmount);
        p["rotateAmount"] = FloatToJson(rotateAmount);
        p["joystickCurX"] = FloatToJson(joystickCurX);
        p["joystickPrevX"] = FloatToJson(joystickPrevX);
        p["isGrounded"] = isGrounded;
        p["isWalking"] = isWalking;
        p["isRunning"] = isRunning;
        p["isInWater"] = isInWater;
        p["isSwimming"] = isSwimming;
        p["cameraIsLocked"] = cameraIsLocked;
        p["isPOV"] = isPOV;
        p["canMove"] = canMove;
        p["canAct"] = canAct;
        p["canJump"] = canJump;
        p["isDualJoysticks"] = isDualJoysticks;
        p["isSniffing"] = isSniffing;
        p["isStealthed"] = isStealthed;
        p["isDragging"] = isDragging;
        p["carryingPrey"] = carryingPrey;
        p["isCarryingPassenger"] = isCarryingPassenger;
        p["isAlive"] = isAlive;
        p["lockedOnEnemy"] = lockedOnEnemy;
        // This is the level scale on the horse's own transform; the age and gender scale sits on
        // the animated model and is not part of it.
        p["scale"] = FloatToJson(transform().localScale().x);
        // Without a rigidbody these keys are absent, not zero, so a reader of the dump must allow
        // for that.
        if (const platform::Rigidbody* body = myRigidbody.Get()) {
            platform::Vec3 v = body->velocity();
            p["velocity"] = {FloatToJson(v.x), FloatToJson(v.y), FloatToJson(v.z)};
            p["useGravity"] = body->useGravity();
        }
        // Two different cases for a reader: the key is missing when there is no animation body,
        // and null when there is one but no current clip.
        if (const platform::Animation* anim = animationBody.Get()) {
            const platform::AnimationState* clip = anim->current();
            p["clip"] = clip ? nlohmann::json(clip->name()) : nlohmann::json(nullptr);
        }
    });
}

// ---------------------------------------------------------------------------------------------------------
// Body model

const PlayerController::AgeLevel* PlayerController::CurrentAgeLevel() const {
    // An index outside the table falls back to record 0, so the result is null just when the table
    // is empty; callers test for that.
    if (const AgeLevel* stage = Entry(animal.ageLevels, curAgeIndex))
        return stage;
    return Entry(animal.ageLevels, 0);
}

// Rebuilds the horse's whole look from one set of indices. The order matters: type, age and
// animation body are stored first, because the clip speeds, CurrentAgeLevel, SetMale and SetFemale
// read them. With no age records, the colours, gender, mane and indices are still applied, while
// sizes, speeds and sounds stay as they were.
void PlayerController::SetDog(int typeIndex, int maneTypeIndex, int ageIndex, int newGenderIndex,
                              int dogColorIndex, int maneColorIndex, const std::string& newTexture,
                              const std::string& maneTexture) {
    ReleasePrey();
    curTypeIndex = typeIndex;
    curManeTypeIndex = maneTypeIndex;
    // An age the rig has no record for would index past its table: the adult's record stands in.
    curAgeIndex = Entry(animal.ageLevels, ageIndex) ? ageIndex : 0;
    genderIndex = newGenderIndex;
    // Must precede the clip speeds and the model scale below, which reach the rig through
    // animationBody and would otherwise change the previous one.
    animationBody = animal.animationBody;

    SetColor(dogColorIndex, newTexture, false);
    SetColor(maneColorIndex, maneTexture, true);

    const AgeLevel* stage = CurrentAgeLevel();
    if (stage) {
        // The base speed to which CalculateRunSpeed adds the level bonus.
        dogSpeed = stage->runSpeed;
        SetClipSpeed(animationBody.Get(), walkClipName, stage->walkAnimationSpeed);
        SetClipSpeed(animationBody.Get(), runClipName, stage->runAnimationSpeed);
        if (platform::Animation* anim = animationBody.Get())
            anim->transform().SetLocalPosition(stage->meshPosition);
        if (platform::CapsuleCollider* body = bodyCollider.Get()) {
            body->SetHeight(stage->colliderLength);
            body->SetRadius(stage->colliderRadius);
            // Raising the centre by one radius puts the underside of a lying capsule at the
            // horse's origin: a radius of 0.5 covers heights 0 to 1.
            body->SetCenter(platform::Vec3(0.0f, stage->colliderRadius, 0.0f));
        }
    }

    // Any index but 0 counts as female, and SetFemale then stores 1, so a 2 passed in ends up as
    // 1. Both calls also pick the body mesh and the model scale for the age set above.
    if (newGenderIndex != 0)
        SetFemale();
    else
        SetMale();

    if (stage) {
        if (ChaseCamera* cam = myCamController.Get())
            cam->SetYOffset(stage->cameraOffsetY);
        if (platform::SphereCollider* swim = swimCollider.Get())
            swim->SetCenter(platform::Vec3(0.0f, stage->swimColliderOffsetY, 0.0f));
        if (platform::ParticleSystem* prints = pawPrintEffects.Get())
            prints->startSize = stage->pawPrintSize;
    }

    StopRunning();

    // The lists are replaced as a whole, so an age without roar sounds leaves an empty list;
    // LeveledUp checks for that before it draws a voice.
    if (stage) {
        roarSoundClips = stage->roarSounds;
        growlSoundClips = stage->growlSounds;
        attackSoundClips = stage->attackSounds;
    }

    // The first-person view must survive a change of body: the new body is hidden too and the
    // camera is attached to the eye again.
    if (isPOV) {
        ShowRenderers(false);
        ParentCameraToEye();
    } else {
        ShowRenderers(true);
    }

    SetManeType(maneTypeIndex);
}

// One entry for two parts: dogColorIndex is the mane's colour index when isMane is set, and that
// path returns before the coat and the horn are touched. The index is stored even if the material
// is missing. The texture is written to the material itself, so it shows wherever that material is
// used.
void PlayerController::SetColor(int dogColorIndex, const std::string& newTexture, bool isMane) {
    if (isMane) {
        if (animal.maneMaterial)
            animal.maneMaterial->mainTexture = newTexture;
        curManeColorIndex = dogColorIndex;
        return;
    }
    if (animal.dogMaterial)
        animal.dogMaterial->mainTexture = newTexture;
    curColorIndex = dogColorIndex;
    // The horn follows the coat colour alone: choosing the unicorn coat shows it, and any other
    // coat hides it again.
    if (unicornHorn)
        unicornHorn->SetActive(dogColorIndex == kUnicornColorIndex);
}

// Scales the animated model and leaves the horse's own transform to SetStatsForLevel, so age and
// gender size can change without disturbing the level size.
void PlayerController::ApplyModelScale(float scale) {
    if (platform::Animation* anim = animationBody.Get())
        anim->transform().SetLocalScale(platform::Vec3(scale));
}

void PlayerController::SetMale() {
    if (const AgeLevel* stage = CurrentAgeLevel()) {
        // A type with no mesh in this age's list keeps the mesh now shown, while the scale and the
        // gender are still applied.
        if (const std::string* mesh = Entry(stage->typeMeshes, curTypeIndex))
            if (platform::Renderer* body = animal.dogRenderer.Get())
                body->meshName = *mesh;
        ApplyModelScale(stage->maleScale);
    }
    genderIndex = 0;
}

void PlayerController::SetFemale() {
    if (const AgeLevel* stage = CurrentAgeLevel()) {
        if (const std::string* mesh = Entry(stage->typeMeshes, curTypeIndex))
            if (platform::Renderer* body = animal.dogRenderer.Get())
                body->meshName = *mesh;
        ApplyModelScale(stage->femaleScale);
    }
    // Stored outside the stage test, so the gender is remembered even when there is no age record
    // to take a scale from.
    genderIndex = kFemale;
}

// Changes the type and keeps age and gender. The index is stored before any check, so an unknown
// type is remembered although the old mesh stays, and the next SetMale or SetFemale looks it up
// again.
void PlayerController::SetType(int animalTypeIndex) {
    curTypeIndex = animalTypeIndex;
    const AgeLevel* stage = CurrentAgeLevel();
    if (!stage)
        return;
    if (const std::string* mesh = Entry(stage->typeMeshes, animalTypeIndex))
        if (platform::Renderer* body = animal.dogRenderer.Get())
            body->meshName = *mesh;
    ApplyModelScale(genderIndex == kFemale ? stage->femaleScale : stage->maleScale);
}

void PlayerController::SetManeType(int maneTypeIndex) {
    curManeTypeIndex = maneTypeIndex;
    // Mane meshes come from one list for the whole animal, not from the age record as body meshes
    // do, so a change of age does not call for another mane.
    if (const std::string* mesh = Entry(animal.maneMeshes, maneTypeIndex))
        if (platform::Renderer* mane = animal.maneRenderer.Get())
            mane->meshName = *mesh;
}

void PlayerController::SetTinting(const platform::Color& newColor, const platform::Color& newManeColor) {
    const platform::Color black = platform::Color::Black();
    // Black stands for "leave this part alone", separately for coat and mane: black with a brown
    // mane colour tints the mane and keeps the coat. A true or nearly black tint therefore cannot
    // be set through here.
    if (!platform::ApproximatelyEqual(newColor, black) && animal.dogMaterial)
        animal.dogMaterial->color = newColor;
    if (!platform::ApproximatelyEqual(newManeColor, black) && animal.maneMaterial)
        animal.maneMaterial->color = newManeColor;
}

// The counterpart of SetHeatMat: both swap slot 0 of the body renderer and leave dogMaterial
// itself untouched, so a texture or tint set during the heat view appears once this puts the
// material back.
void PlayerController::SetNormalMat() {
    if (platform::Renderer* body = animal.dogRenderer.Get())
        if (animal.dogMaterial)
            body->SetSharedMaterial(animal.dogMaterial, 0);
}

void PlayerController::SetHeatMat(const platform::MaterialPtr& heatMapMat) {
    if (platform::Renderer* body = animal.dogRenderer.Get())
        if (heatMapMat)
            body->SetSharedMaterial(heatMapMat, 0);
}

void PlayerController::ShowRenderers(bool shown) {
    if (platform::Renderer* body = animal.dogRenderer.Get())
        body->SetEnabled(shown);
    if (platform::Renderer* mane = animal.maneRenderer.Get())
        mane->SetEnabled(shown);
}

// ---------------------------------------------------------------------------------------------------------
// Statistics

void PlayerController::SetStatsForLevel(int myLevel) {
    // Stored first because CalculateRunSpeed reads it. Attack damage is not refreshed here;
    // LeveledUp and UpdateStatBoosters do that.
    curLevel = myLevel;
    CalculateRunSpeed();
    // Level 1 gives 1.0, level 21 gives 1.1, and from level 51 on the clamp holds 1.25. The lower
    // bound keeps a level below 1 from shrinking the horse.
    float scale =
        platform::math::Clamp(1.0f + static_cast<float>(myLevel - 1) / 200.0f, 1.0f, kMaxLevelScale);
    transform().SetLocalScale(platform::Vec3(scale));
}

void PlayerController::CalculateRunSpeed() {
    // The level adds 0.01 per level above the first, at most 1 from level 101 on: a dogSpeed of 6
    // at level 51 gives 6.5. Call this again after either input changes.
    forceMultiplier = dogSpeed + platform::math::Clamp(static_cast<float>(curLevel - 1) / 100.0f, 0.0f, 1.0f);
}

void PlayerController::CalculateAttackDamage() {
    float levelFactor = static_cast<float>(curLevel - 1) / 5.0f + 1.0f;
    // The cast drops the fraction: at level 4 with a modifier of 1.2 the factor is 1.6, the
    // product 4.8 and the damage 4. A small rise in a modifier may thus leave the damage
    // unchanged.
    attackDamage = static_cast<int>(attackDamageModifier * 2.5f * levelFactor);
}

void PlayerController::UpdateStatBoosters(int /*stat1Level*/, int stat2Level, int stat3Level,
                                          int stat4Level) {
    // The damage modifier has to be set before the damage is computed from it. The third statistic
    // drives both attack and run speed, and the fourth both critical hits and dodging.
    attackDamageModifier = static_cast<float>(stat2Level) / 100.0f + 1.0f;
    CalculateAttackDamage();
    attackSpeedModifier = static_cast<float>(stat3Level) / 100.0f + 1.0f;
    runSpeedModifier = attackSpeedModifier;
    // RollCritical and HurtPlayer multiply this by 0.05: a fourth statistic of 0 gives a 5 percent
    // chance, and 5 gives 1.5 and so 7.5 percent.
    critChanceModifier = static_cast<float>(stat4Level) / 10.0f + 1.0f;
    dodgeChanceModifier = critChanceModifier;
}

// Sets the modifier alone; attackDamage keeps its old value until CalculateAttackDamage runs.
void PlayerController::SetAttackDamageModifier(float stat2Level, float statDivider) {
    attackDamageModifier = Modifier(stat2Level, statDivider);
}

void PlayerController::SetAttackSpeed(float stat3Level, float statDivider) {
    attackSpeedModifier = Modifier(stat3Level, statDivider);
}

void PlayerController::SetRunSpeedModifier(float stat3Level, float statDivider) {
    runSpeedModifier = Modifier(stat3Level, statDivider);
}

// Unlike UpdateStatBoosters, this leaves dodgeChanceModifier as it was.
void PlayerController::SetCritChance(float stat4Level, float statDivider) {
    critChanceModifier = Modifier(stat4Level, statDivider);
}

// LifeSteal turns the strength into a share of the damage, 0.05 plus 0.005 per point, so strength
// 10 returns a tenth.
void PlayerController::SetLifeSteal(bool isActive, int strength) {
    lifeStealActive = isActive;
    lifeStealEffectStrength = strength;
}

// SwipeEnemy reads the second level: from 2 and from 3 on, its kick passes a further flag to the
// animal.
void PlayerController::SetAbilityLevels(int skill1Level, int skill2Level, int skill3Level) {
    ability1Level = skill1Level;
    ability2Level = skill2Level;
    ability3Level = skill3Level;
}

void PlayerController::SetDualJoysticks(bool isActive) {
    isDualJoysticks = isActive;
}

void PlayerController::LeveledUp() {
    CrossFade(roarClipName, 0.5f);
    // An empty list is ruled out before the draw, since there would be no valid index to pick.
    if (!roarSoundClips.empty() && myAudioSource) {
        int voice = scene().random().Range(0, static_cast<int>(roarSoundClips.size()));
        myAudioSource->PlayOneShot(roarSoundClips[static_cast<size_t>(voice)]);
    }
    if (levelUpParticles) {
        levelUpParticles->SetActive(true);
        // Cancelling first restarts the two seconds: level-ups at 0 and 1.5 seconds keep the
        // particles on until 3.5 instead of cutting the second show short at 2.
        WM_CANCEL_INVOKE(DeactivateLevelUpParticles);
        WM_INVOKE(DeactivateLevelUpParticles, 2.0f);
    }
    // Works from curLevel, so the new level must be set through SetStatsForLevel before LeveledUp
    // is called.
    CalculateAttackDamage();
    StopRunning();
}

void PlayerController::DeactivateLevelUpParticles() {
    if (levelUpParticles)
        levelUpParticles->SetActive(false);
}

// Brings the horse back to a standing, living state, whatever it was doing. It undoes what
// PlayerKilled and DeathFall leave behind: the dead flag, the freed body and the swapped cameras.
void PlayerController::ResetState() {
    platform::TweenSystem::Of(scene()).CancelAll(gameObject());
    // The cancelled tweens include the one this handle named, so the handle is cleared along with
    // them.
    fovTween_ = 0;
    isWalking = false;
    isRunning = false;
    isSwimming = false;
    isCarryingPassenger = false;
    // HurtPlayer, PlayerKilled and DeathFall return at once while this is false, so the horse can
    // be hurt again from here on.
    isAlive = true;
    isGrounded = true;
    canRoar = canGrowl = canPee = canAttack = canAttack2 = canJump = true;
    ReleasePrey();
    // The unlock is forced because a null animal never matches curTarget, and without force
    // nothing would be released.
    if (lockedOnEnemy)
        UnlockFromEnemy(nullptr, true);
    canGoStealth = true;
    // The call is a toggle, so the test is needed: on a horse out of stealth it would switch
    // stealth on.
    if (isStealthed)
        ToggleStealthMode();
    if (isEnraged)
        EndRage();
    CalculateRunSpeed();
    if (platform::CapsuleCollider* body = bodyCollider.Get())
        body->SetEnabled(true);
    // Closes the bite and roar volumes, so a blow cut off by the reset cannot land afterwards.
    if (platform::Collider* mouth = mouthCollider.Get())
        mouth->SetEnabled(false);
    if (platform::Collider* roar = roarCollider.Get())
        roar->SetEnabled(false);
    PlayIdle();
    if (SmoothFollowCamera* watcher = deathFallCamera.Get())
        watcher->SetEnabled(false);
    // The watcher of the death fall is switched off above before the chase camera takes over. In
    // first person the chase camera is left as it is.
    if (ChaseCamera* cam = myCamController.Get())
        if (!isPOV)
            cam->SetEnabled(true);
    if (platform::Rigidbody* body = myRigidbody.Get()) {
        body->SetUseGravity(true);
        // DeathFall removes the constraints so that the body tumbles. Freezing X and Z again keeps
        // the horse from tipping over, while Y stays free for turning.
        body->SetConstraints(platform::RigidbodyConstraints::FreezeRotationX |
                             platform::RigidbodyConstraints::FreezeRotationZ);
    }
    // Set after the calls above, so nothing they do to these flags can leave the revived horse
    // unable to move or act.
    canMove = true;
    canAct = true;
}
