/*
 * Keeps a fish's track, its current goal and its steering settings; curWaypointIndex is the place
 * in fullTrack, while myTrack_Waypoint is what the fish really steers at.
 */
#pragma once

// A fish swimming a fixed track of waypoints, pushed by a force along its facing.

#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {
class Rigidbody;
}

class FishScript : public platform::Component {
public:
    enum class Speed { still = 0, slow = 1, normal = 2, fast = 3 };

    // Compared strictly: a fish 5.9 away has arrived, one at 6.0 has not.
    static constexpr float kReachDistance = 6.0f;

    std::vector<platform::ObjectRef> fullTrack;
    platform::ObjectRef myTrack_Waypoint;
    int curWaypointIndex = 0;
    int totalRaceWaypoints = 0;
    // Scales the pushing force; it is not a velocity.
    float normalSpeed = 1.0f;
    float minTiltTime = 2.0f;
    float maxTiltTime = 7.0f;
    platform::Vec3 initPosition{0.0f};
    Speed swimSpeed = Speed::normal;

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void OnTriggerEnter(platform::Collider& other) override;

    void Eaten();
    void Jump();
    // Leaves curWaypointIndex alone, so after reaching the new goal the fish resumes the track
    // behind its old index.
    void SetNewWaypoint(platform::GameObject* newWaypoint) { myTrack_Waypoint = newWaypoint; }

private:
    platform::Ref<platform::Rigidbody> body_;
    bool enabledBefore_ = false;
};
