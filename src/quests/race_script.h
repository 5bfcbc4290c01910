#pragma once

// A race opponent: between races it wanders; in a race it runs from waypoint to waypoint of the track drawn
// from where it stands, faster at higher quest levels, and ends where the track ends.

#include <string>
#include <vector>

#include "core/remembered_cast.h"
#include "platform/audio/audio.h"
#include "platform/scene.h"

namespace platform {
class Animation;
class AudioSource;
class Rigidbody;
} // namespace platform

class EnemyIdleBehavior;

class RaceScript : public platform::Component {
public:
    static constexpr float kReachDistance = 6.0f;
    static constexpr float kFade = 0.3f;
    static constexpr float kTurnBlend = 0.2f;
    static constexpr float kGroundBlend = 0.3f;
    static constexpr float kJumpSpeed = 5.0f;

    std::vector<platform::ObjectRef> startPoints;
    int curStartPoint = 0;
    std::vector<platform::ObjectRef> fullTrack;
    platform::ObjectRef myTrack_Waypoint;
    int curWaypointIndex = 0;
    int totalRaceWaypoints = 0;
    float normalSpeed = 1.0f;
    std::string runAnimationName;
    std::string finishAnimationName;
    platform::AudioClip finishSoundClip;
    uint32_t rayLayerMask = 0;

    static float SpeedForLevel(int questLevel);

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(platform::Collider& other) override;

    void StartRace(int questLevel);
    bool HasFinished() const { return !myTrack_Waypoint; }
    void SetDestinationPoint(int newStartPoint) { curStartPoint = newStartPoint; }
    void SetNewWaypoint(platform::ObjectRef newWaypoint) { myTrack_Waypoint = newWaypoint; }

private:
    void Finish();
    void SetWandering(bool on);

    platform::Ref<platform::Animation> animation_;
    platform::Ref<platform::AudioSource> audio_;
    platform::Ref<platform::Rigidbody> body_;
    platform::Ref<EnemyIdleBehavior> idle_;
    bool placed_ = false;       // stands on its first start point
    RememberedCast groundCast_; // its mask holds only colliders with no body
};
