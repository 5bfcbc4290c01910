/*
 * Keeps one animal on its terrain each frame and moves it between idling, fleeing and fighting by
 * switching its sibling components on and off. Awake finds those siblings, and the rest of the
 * code works through them. Perimeter events, React and Flee choose the next behaviour, and no copy
 * of the choice is stored: IsDead, IsFighting and IsFleeing read it back from the siblings. Being
 * grabbed suspends the per-frame work until Released, and ResetForPool clears what an outing left
 * behind.
 */
#include "wildlife/enemy_behavior_controller.h"

#include <cstring>

#include "core/sim_manager.h"
#include "platform/physics/physics_world.h"
#include "platform/render/renderer.h"
#include "player/player_controller.h"
#include "wildlife/enemy_aggressive_script.h"
#include "wildlife/enemy_evasive_behavior.h"
#include "wildlife/enemy_idle_behavior.h"
#include "world/smooth_look_at.h"

using platform::GameObject;
using platform::Vec3;

namespace {

constexpr float kGroundRayLift = 0.5f;
constexpr float kGroundRayLength = 1.0f;
// Share of the way to the slope covered per update at time scale 1. At time scale 0 the blend is 0
// and the tilt stands still.
constexpr float kGroundBlend = 0.3f;
constexpr float kFishDepth = 0.2f;
constexpr float kObstacleRayLength = 5.0f;
constexpr float kTurnDegrees = 3.0f;
constexpr float kFleeTurnDegrees = 6.0f;
constexpr float kYoungChance = 0.15f;

// Exact byte comparison, stricter than a tolerance: 0.0 and -0.0 count as different, which merely
// costs a recomputation. Use it only on plain types without padding.
template <class T> bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Null entries are skipped but still hold their index. A `shown` past the end hides every object
// in the list.
void ShowOnly(std::vector<platform::ObjectRef>& objects, size_t shown) {
    for (size_t i = 0; i < objects.size(); ++i)
        if (GameObject* o = objects[i].Get())
            o->SetActive(i == shown);
}

} // namespace

void EnemyBehaviorController::Awake() {
    idle_ = gameObject().GetComponent<EnemyIdleBehavior>();
    evasive_ = gameObject().GetComponent<EnemyEvasiveBehavior>();
    aggressive_ = gameObject().GetComponent<EnemyAggressiveScript>();
    lookAt_ = gameObject().GetComponent<SmoothLookAt>();
    body_ = gameObject().GetComponent<platform::Rigidbody>();
    collider_ = gameObject().GetComponent<platform::Collider>();
    audio_ = gameObject().GetComponent<platform::AudioSource>();
    templateScale = transform().localScale();
    // Recorded before anything changes it, because Grabbed turns gravity off and Released turns it
    // on whatever it was at the start.
    if (body_)
        usesGravity_ = body_->useGravity();
}

void EnemyBehaviorController::ResetForPool() {
    isGrabbed = false;
    isInDen = false;
    if (body_)
        body_->SetUseGravity(usesGravity_);
    if (SmoothLookAt* l = lookAt()) {
        l->target.Reset();
        l->SetEnabled(false);
    }
}

// Runs on every enable, so an animal that comes back into use draws a new look.
void EnemyBehaviorController::OnEnable() {
    DrawAppearance();
    isInDen = false;
}

void EnemyBehaviorController::DrawAppearance() {
    platform::Random& rnd = scene().random();
    if (!myBodies.empty())
        ShowOnly(myBodies, static_cast<size_t>(rnd.Range(0, static_cast<int>(myBodies.size()))));
    if (!animalMeshes.empty()) {
        int bodyType = rnd.Range(0, 2);
        // Value() includes 1; a draw of exactly 1 is simply not young.
        ageIndex = rnd.Value() < kYoungChance ? 1 : 0;
        // The list is laid out in pairs by age: a young animal of type 1 gives 1 * 2 + 1 = 3, the
        // fourth mesh. With fewer than four entries some draws show no mesh at all.
        ShowOnly(animalMeshes, static_cast<size_t>(ageIndex * 2 + bodyType));
        typeIndex = bodyType;
        int maneType = rnd.Range(0, 2);
        ShowOnly(maneMeshes, static_cast<size_t>(maneType));
        maneTypeIndex = maneType;
        genderIndex = rnd.Range(0, 2);
    }
    // With a single material there is nothing to draw, so the renderers keep what they have and
    // the material indices stay unchanged.
    if (myEnemyType == EnemyType::mateSpecies && myMaterials.size() > 1) {
        myMatIndex = rnd.Range(0, static_cast<int>(myMaterials.size()));
        myManeMatIndex = myManeMaterials.empty() ? 0 : rnd.Range(0, static_cast<int>(myManeMaterials.size()));
        platform::MaterialPtr coat = myMaterials[static_cast<size_t>(myMatIndex)];
        platform::MaterialPtr mane =
            myManeMaterials.empty() ? nullptr : myManeMaterials[static_cast<size_t>(myManeMatIndex)];
        if (platform::Renderer* r = myRenderer.Get()) {
            r->SetSharedMaterial(coat, 0);
            // The mane material goes both into the body renderer's second slot and onto the
            // separate mane renderer, so the two always match.
            if (mane)
                r->SetSharedMaterial(mane, 1);
        }
        if (platform::Renderer* r = myManeRenderer.Get(); r && mane)
            r->SetSharedMaterial(mane, 0);
    }
}

// Keeps the found object until it is destroyed, then looks again: first the manager's current
// player, then the tag. While neither exists the search repeats on every call and the result is
// null.
platform::GameObject* EnemyBehaviorController::Player() {
    if (GameObject* p = player_.Get(); p && !p->isDestroyed())
        return p;
    player_.Reset();
    if (SimManager* sm = SimManager::instance; sm && sm->curPlayer)
        player_ = &sm->curPlayer->gameObject();
    else if (GameObject* tagged = scene().FindWithTag("Player"))
        player_ = tagged;
    return player_.Get();
}

// An animal without the combat component counts as alive, since death is recorded only there.
bool EnemyBehaviorController::IsDead() const {
    EnemyAggressiveScript* a = aggressive_.Get();
    return a && a->dead;
}
bool EnemyBehaviorController::IsFighting() const {
    EnemyAggressiveScript* a = aggressive_.Get();
    return a && a->enabled();
}
bool EnemyBehaviorController::IsFleeing() const {
    EnemyEvasiveBehavior* e = evasive_.Get();
    return e && e->enabled();
}

void EnemyBehaviorController::Update() {
    if (isGrabbed)
        return;
    // Ground first: a fish's obstacle ray follows its own forward, which this step may just have
    // tilted.
    HugGround();
    AvoidObstacles();
}

// Leans the animal toward the slope under it, or holds a living fish just below the water surface.
// What the ray meets first decides which; with other tags nothing moves.
void EnemyBehaviorController::HugGround() {
    platform::PhysicsWorld* physics = scene().GetSystem<platform::PhysicsWorld>();
    if (!physics)
        return;
    platform::Transform& t = transform();
    if (!groundCast_.Cast(*physics, t.position() + Vec3(0.0f, kGroundRayLift, 0.0f), platform::math::kDown,
                          kGroundRayLength, rayLayerMask))
        return;
    const platform::RaycastHit& hit = groundCast_.hit();
    if (hit.gameObject->CompareTag("Ground")) {
        platform::Quat from = t.rotation();
        float timeScale = scene().time().timeScale;
        // The result depends on these three inputs alone, so equal bits allow reuse. While the
        // animal is still leaning into a slope its rotation changes with each write and the tilt
        // is worked out again; once it settles, the stored one serves.
        if (!tilt_.valid || !SameBits(tilt_.from, from) || !SameBits(tilt_.normal, hit.normal) ||
            !SameBits(tilt_.timeScale, timeScale)) {
            Vec3 forward = platform::math::ProjectOnPlane(from * platform::math::kForward, hit.normal);
            platform::Quat onSlope = platform::math::LookRotation(forward, hit.normal);
            platform::Quat blended = platform::math::Slerp(from, onSlope, timeScale * kGroundBlend);
            Vec3 tilt = platform::math::ToEuler(blended);
            // Only pitch and roll come from the blend. Yaw is taken from the old rotation, so
            // hugging a slope cannot turn the animal off its heading.
            tilt_ = {true, from, hit.normal, timeScale,
                     platform::math::Euler(Vec3(tilt.x, platform::math::ToEulerYaw(from), tilt.z))};
        }
        // Written even when it holds already: a write is what tells the body its pose was set.
        t.SetRotation(tilt_.tilted);
    } else if (myEnemyType == EnemyType::fish && hit.gameObject->CompareTag("Water") && !IsDead()) {
        // With the surface at height 4.0 the fish is put at 3.8. Its next ray then starts at 4.3,
        // still above the surface, so it keeps finding the water.
        Vec3 p = t.position();
        t.SetPosition(Vec3(p.x, hit.point.y - kFishDepth, p.z));
    }
}

// Turns by a fixed step, always the same way round, in each update where the ray is blocked, so
// the animal cannot dither between left and right. A quarter turn takes 30 updates at 3 degrees,
// or 15 for a fleeing forest animal at 6.
void EnemyBehaviorController::AvoidObstacles() {
    if (myEnemyType != EnemyType::forestAnimal && myEnemyType != EnemyType::fish)
        return;
    GameObject* origin = avoidanceRayTransform.Get();
    platform::PhysicsWorld* physics = scene().GetSystem<platform::PhysicsWorld>();
    if (!origin || !physics)
        return;
    bool forest = myEnemyType == EnemyType::forestAnimal;
    Vec3 direction = forest ? origin->transform().forward() : transform().forward();
    if (!obstacleCast_.Cast(*physics, origin->transform().position(), direction, kObstacleRayLength,
                            rayLayerMask))
        return;
    const GameObject& obstacle = *obstacleCast_.hit().gameObject;
    // Forest animals treat water as a barrier and ignore the ground; for fish the ground is the
    // barrier and water is not.
    if (forest && (obstacle.CompareTag("Wall") || obstacle.CompareTag("Water")))
        transform().Rotate(platform::math::kUp, IsFleeing() ? kFleeTurnDegrees : kTurnDegrees);
    else if (!forest && (obstacle.CompareTag("Ground") || obstacle.CompareTag("Wall")))
        transform().Rotate(platform::math::kUp, kTurnDegrees);
}

void EnemyBehaviorController::PerimeterBreach(GameObject* colObj) {
    if (!colObj || !(colObj->CompareTag("Player") || colObj->CompareTag("Mate")))
        return;
    SimManager* sm = SimManager::instance;
    PlayerController* pc = sm ? sm->curPlayer.Get() : nullptr;
    // Tested before stealth, so a stealthed player carrying prey still meets the mate.
    if (myEnemyType == EnemyType::mateSpecies && pc && pc->carryingPrey) {
        sm->FoundMate(&gameObject());
        return;
    }
    // The player's stealth also covers a herd member that crosses the perimeter.
    if (pc && pc->isStealthed)
        return;
    switch (myBehavior) {
    case BehaveType::Evasive:
        if (IsDead() || IsFleeing() || IsFighting())
            return;
        if (EnemyIdleBehavior* i = idle()) {
            // Queued idle calls are dropped as well, so none can fire in the middle of the flight.
            i->SetEnabled(false);
            i->CancelInvoke();
        }
        if (EnemyEvasiveBehavior* e = evasive())
            e->SetEnabled(true);
        PlayAgitatedSound();
        if (sm)
            sm->ReactNearbyEnemies(&gameObject());
        break;
    case BehaveType::Aggressive: {
        EnemyAggressiveScript* a = aggressive();
        // A boss is not roused by a herd member, only by the player.
        bool bossIgnoresMate = a && a->isBoss && colObj->CompareTag("Mate");
        if (IsDead() || IsFighting() || bossIgnoresMate)
            return;
        ActivateAgressiveBehavior(colObj->CompareTag("Player"));
        // Activation has already aimed at the closest pack member; the herd member that crossed
        // the perimeter replaces that choice.
        if (colObj->CompareTag("Mate") && a)
            a->SetNewTarget(&colObj->transform());
        break;
    }
    case BehaveType::Neutral:
        break;
    }
}

void EnemyBehaviorController::PerimeterExit(GameObject* colObj) {
    if (!colObj || !colObj->CompareTag("Player"))
        return;
    if (myEnemyType == EnemyType::mateSpecies)
        if (SimManager* sm = SimManager::instance)
            sm->LeftMate();
}

// Idle and flight go off before combat comes on, which keeps at most one behaviour enabled. A
// running fight or a dead animal returns early, so repeated calls neither restart combat nor
// change its target.
void EnemyBehaviorController::ActivateAgressiveBehavior(bool /*targetIsPlayer*/) {
    EnemyAggressiveScript* a = aggressive();
    if (!a || a->enabled() || a->dead)
        return;
    if (EnemyIdleBehavior* i = idle()) {
        i->SetEnabled(false);
        i->CancelInvoke();
    }
    if (EnemyEvasiveBehavior* e = evasive())
        e->SetEnabled(false);
    a->SetEnabled(true);
    // Combat start may already have ended combat again (a boss group waking, a data fault); only a
    // running fight gets a target.
    if (a->enabled() && !a->dead)
        if (SimManager* sm = SimManager::instance)
            a->SetNewTarget(sm->GetClosestPackMember(transform().position()));
    PlayAgitatedSound();
}

void EnemyBehaviorController::PlayAgitatedSound() {
    if (IsDead() || !audio_ || audio_->isPlaying() || aggrivatedSounds.empty())
        return;
    int pick = scene().random().Range(0, static_cast<int>(aggrivatedSounds.size()));
    audio_->PlayOneShot(aggrivatedSounds[static_cast<size_t>(pick)]);
}

// Neutral animals fight back here, although PerimeterBreach leaves them alone. Evasive ones flee
// unless they are already fighting.
void EnemyBehaviorController::React() {
    if (myBehavior == BehaveType::Aggressive || myBehavior == BehaveType::Neutral)
        ActivateAgressiveBehavior(true);
    else if (!IsFighting())
        Flee(false);
}

// Unlike React, this does not spare a running fight: combat is switched off before flight is
// switched on.
void EnemyBehaviorController::Flee(bool isInjured) {
    if (IsDead())
        return;
    if (EnemyIdleBehavior* i = idle()) {
        i->SetEnabled(false);
        i->CancelInvoke();
    }
    if (EnemyAggressiveScript* a = aggressive())
        a->SetEnabled(false);
    if (EnemyEvasiveBehavior* e = evasive()) {
        e->SetEnabled(true);
        if (isInjured)
            e->Injured();
    }
    if (SmoothLookAt* l = lookAt())
        l->SetEnabled(false);
}

void EnemyBehaviorController::ReturnToBase(platform::Transform* lookTarget) {
    if (EnemyAggressiveScript* a = aggressive(); a && a->enabled())
        a->ReturnToBase(lookTarget);
}

void EnemyBehaviorController::TurnOffAllBehaviors() {
    if (EnemyIdleBehavior* i = idle())
        i->SetEnabled(false);
    if (EnemyEvasiveBehavior* e = evasive())
        e->SetEnabled(false);
    if (EnemyAggressiveScript* a = aggressive())
        a->SetEnabled(false);
}

// A busy or carried animal is active at any distance. Otherwise it must be strictly nearer than 25
// units to the player, and without a player it is inactive.
bool EnemyBehaviorController::CheckIsActive() {
    if (IsFighting() || IsFleeing() || isGrabbed)
        return true;
    GameObject* p = Player();
    return p && platform::math::Distance(p->transform().position(), transform().position()) < kActiveDistance;
}

// Prepares the animal for carrying; setting isGrabbed also stops Update from overwriting its pose.
// Released restores the collider and gravity but not the behaviours. The result is null when no
// animation body is set, so callers must check it.
platform::Transform* EnemyBehaviorController::Grabbed() {
    isGrabbed = true;
    if (collider_)
        collider_->SetEnabled(false);
    EnemyAggressiveScript* a = aggressive();
    if (a)
        a->LoseHealthPanel();
    if (a)
        a->SetEnabled(false);
    if (EnemyEvasiveBehavior* e = evasive())
        e->SetEnabled(false);
    if (body_)
        body_->SetUseGravity(false);
    if (SmoothLookAt* l = lookAt())
        l->SetEnabled(false);
    GameObject* carried = animationBody.Get();
    return carried ? &carried->transform() : nullptr;
}

void EnemyBehaviorController::Released() {
    // Keeps the heading but drops any pitch and roll picked up while carried.
    transform().SetEulerAngles(Vec3(0.0f, transform().eulerAngles().y, 0.0f));
    if (body_) {
        body_->SetUseGravity(true);
        // A velocity change ignores mass, so every animal starts down at 1 unit per second.
        body_->AddForce(Vec3(0.0f, -1.0f, 0.0f), platform::ForceMode::VelocityChange);
    }
    isGrabbed = false;
    if (collider_)
        collider_->SetEnabled(true);
    SimManager* sm = SimManager::instance;
    // An animal put down in the den stays; anywhere else its delayed disappearance is started.
    if (sm && sm->isInDen) {
        isInDen = true;
    } else {
        isInDen = false;
        if (EnemyAggressiveScript* a = aggressive())
            a->DelayedDissapear();
    }
}
