/*
 * Moves a fish along its track with forces: FixedUpdate faces the current waypoint and pushes the
 * body forward, or picks the next waypoint on arrival. Enabling the fish again restarts the track
 * from its first waypoint, and a trigger tagged JumpCollider kicks it upward.
 */
#include "wildlife/fish_script.h"

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween_system.h"
#include "wildlife/tweens.h"

void FishScript::Awake() {
    body_ = gameObject().GetComponent<platform::Rigidbody>();
    totalRaceWaypoints = static_cast<int>(fullTrack.size());
    initPosition = transform().position();
}

void FishScript::OnEnable() {
    // The first enabling leaves the waypoint and heading from the scene data untouched; later ones
    // reset them.
    if (!enabledBefore_) {
        enabledBefore_ = true;
        return;
    }
    swimSpeed = Speed::normal;
    transform().SetEulerAngles(platform::Vec3(0.0f));
    curWaypointIndex = 0;
    myTrack_Waypoint = fullTrack.empty() ? platform::ObjectRef() : fullTrack.front();
}

void FishScript::FixedUpdate() {
    platform::GameObject* goal = myTrack_Waypoint.Get();
    if (!goal)
        return;
    totalRaceWaypoints = static_cast<int>(fullTrack.size());
    platform::Vec3 toGoal = goal->transform().position() - transform().position();
    if (platform::math::Magnitude(toGoal) < kReachDistance) {
        // The last waypoint is where the track ends: the fish stays there and gets no more push.
        if (curWaypointIndex < totalRaceWaypoints - 1)
            ++curWaypointIndex;
        // Guards an empty track: with a goal from SetNewWaypoint and no waypoints, 0 < 0 fails and
        // the goal stays.
        if (curWaypointIndex < totalRaceWaypoints)
            myTrack_Waypoint = fullTrack[static_cast<size_t>(curWaypointIndex)];
        return;
    }
    transform().SetRotation(platform::math::LookRotation(toGoal));
    if (platform::Rigidbody* b = body_.Get())
        b->AddForce(transform().forward() * normalSpeed);
}

void FishScript::OnTriggerEnter(platform::Collider& other) {
    if (other.gameObject().CompareTag("JumpCollider"))
        Jump();
}

void FishScript::Jump() {
    // A velocity change ignores the mass, so a heavy fish jumps as fast as a light one.
    if (platform::Rigidbody* b = body_.Get())
        b->AddForce(platform::Vec3(0.0f, 5.0f, 0.0f), platform::ForceMode::VelocityChange);
}

void FishScript::Eaten() {
    CancelInvoke("TiltFish");
    // Tweens get another half second before they are cancelled.
    Invoke(
        "CancelTweens", [this] { wildlife::CancelTweensOf(gameObject()); }, 0.5f);
}
