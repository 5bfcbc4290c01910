/*
 * Runs a racer along a list of waypoints by physics pushes and tilts it to the slope under it.
 * Start takes a start point, and StartRace later uses that index to fetch a track from SimManager.
 * FixedUpdate then pushes along the current forward direction and moves on through the track,
 * while Update turns the body toward the waypoint, so steering works only through rotation. Both
 * share myTrack_Waypoint: while it is null there is no push and no steering, and HasFinished
 * returns true.
 */
#include "quests/race_script.h"

#include "core/sim_manager.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "wildlife/enemy_idle_behavior.h"

namespace {

using platform::Vec3;

constexpr float kGroundRayLift = 0.5f;
constexpr float kGroundRayLength = 1.0f;

} // namespace

// Grows linearly: level 1 gives about 0.53 and level 100 about 1.95.
float RaceScript::SpeedForLevel(int questLevel) {
    return static_cast<float>(questLevel) / 70.0f + 0.52f;
}

void RaceScript::Awake() {
    animation_ = gameObject().GetComponentInChildren<platform::Animation>(true);
    audio_ = gameObject().GetComponent<platform::AudioSource>();
    body_ = gameObject().GetComponent<platform::Rigidbody>();
    idle_ = gameObject().GetComponent<EnemyIdleBehavior>();
}

void RaceScript::Start() {
    if (startPoints.empty())
        return;
    // Racers share the start points; two drawn onto one would stand in each other, and the talk button
    // could reach only one of them. The draw is among the points no racer holds, while there are any.
    std::vector<int> open;
    for (int i = 0; i < static_cast<int>(startPoints.size()); ++i) {
        // placed_ matters because curStartPoint is 0 before Start runs; without it, a racer not
        // yet placed would seem to hold point 0.
        bool held = false;
        for (const RaceScript* other : scene().FindComponents<RaceScript>())
            held = held || (other != this && other->placed_ && other->curStartPoint == i);
        if (!held)
            open.push_back(i);
    }
    // With more racers than points, all points become candidates again, so the draw below never
    // indexes an empty list.
    if (open.empty())
        for (int i = 0; i < static_cast<int>(startPoints.size()); ++i)
            open.push_back(i);
    curStartPoint = open[static_cast<size_t>(scene().random().Range(0, static_cast<int>(open.size())))];
    placed_ = true;
    if (platform::GameObject* start = startPoints[static_cast<size_t>(curStartPoint)].Get())
        transform().SetPosition(start->transform().position());
}

void RaceScript::SetWandering(bool on) {
    if (EnemyIdleBehavior* idle = idle_.Get())
        idle->SetEnabled(on);
}

void RaceScript::StartRace(int questLevel) {
    curWaypointIndex = 0;
    fullTrack.clear();
    if (SimManager* sm = SimManager::instance)
        fullTrack = sm->GetRaceTrack(curStartPoint, this);
    myTrack_Waypoint = fullTrack.empty() ? platform::ObjectRef() : fullTrack.front();
    totalRaceWaypoints = static_cast<int>(fullTrack.size());
    if (platform::Animation* a = animation_.Get())
        a->CrossFade(runAnimationName, kFade);
    SetWandering(false);
    normalSpeed = SpeedForLevel(questLevel);
}

// Reaching a waypoint takes one step without a push. With three waypoints the index goes 1, 2, 3,
// and at 3 the race finishes.
void RaceScript::FixedUpdate() {
    platform::GameObject* goal = myTrack_Waypoint.Get();
    if (!goal)
        return;
    if (platform::math::Distance(transform().position(), goal->transform().position()) > kReachDistance) {
        // The push is added to the velocity on every fixed step regardless of mass, so normalSpeed
        // is a gain per step and not a top speed.
        if (platform::Rigidbody* b = body_.Get())
            b->AddForce(transform().forward() * normalSpeed, platform::ForceMode::VelocityChange);
        return;
    }
    ++curWaypointIndex;
    if (curWaypointIndex < totalRaceWaypoints && curWaypointIndex < static_cast<int>(fullTrack.size()))
        myTrack_Waypoint = fullTrack[static_cast<size_t>(curWaypointIndex)];
    else
        Finish();
}

void RaceScript::Finish() {
    myTrack_Waypoint.Reset();
    curWaypointIndex = 0;
    totalRaceWaypoints = 0;
    if (platform::Animation* a = animation_.Get())
        a->CrossFade(finishAnimationName, kFade);
    if (platform::AudioSource* s = audio_.Get(); s && !finishSoundClip.empty())
        s->PlayOneShot(finishSoundClip);
    SetWandering(true);
}

void RaceScript::Update() {
    auto* physics = scene().GetSystem<platform::PhysicsWorld>();
    if (!physics)
        return;
    platform::Transform& t = transform();
    // With no ground in reach the whole rotation is left alone, so a runner in the air neither
    // tilts nor steers.
    if (!groundCast_.Cast(*physics, t.position() + Vec3(0.0f, kGroundRayLift, 0.0f), platform::math::kDown,
                          kGroundRayLength, rayLayerMask))
        return;
    const platform::RaycastHit& hit = groundCast_.hit();
    if (!hit.gameObject || !hit.gameObject->CompareTag("Ground"))
        return;
    Vec3 forward = platform::math::ProjectOnPlane(t.forward(), hit.normal);
    platform::Quat onSlope = platform::math::LookRotation(forward, hit.normal);
    // Only the pitch and roll of this blend are used. At a time scale of 0 the blend is 0 and the
    // tilt stays as it is.
    Vec3 tilt = platform::math::ToEuler(
        platform::math::Slerp(t.rotation(), onSlope, scene().time().timeScale * kGroundBlend));
    float yaw = platform::math::ToEulerYaw(t.rotation());
    if (platform::GameObject* goal = myTrack_Waypoint.Get()) {
        Vec3 toGoal = goal->transform().position() - t.position();
        // Close to the waypoint the heading holds, so the runner does not spin round a point it overshoots.
        if (platform::math::Magnitude(toGoal) <= kReachDistance)
            return;
        Vec3 flat(toGoal.x, 0.0f, toGoal.z);
        // A waypoint straight above or below leaves no horizontal direction to look along, so the
        // present yaw is kept.
        if (platform::math::Magnitude(flat) > 1e-6f) {
            platform::Quat facing = platform::math::LookRotation(flat);
            yaw = platform::math::ToEulerYaw(platform::math::Slerp(t.rotation(), facing, kTurnBlend));
        }
    }
    t.SetEulerAngles(Vec3(tilt.x, yaw, tilt.z));
}

void RaceScript::OnTriggerEnter(platform::Collider& other) {
    if (!other.gameObject().CompareTag("JumpCollider"))
        return;
    if (platform::Rigidbody* b = body_.Get())
        b->AddForce(Vec3(0.0f, kJumpSpeed, 0.0f), platform::ForceMode::VelocityChange);
}
