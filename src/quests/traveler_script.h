#pragma once

// A rider who asks to be carried: accepting seats it on the horse, and reaching the destination drawn for
// the ride completes the quest. While one rider of a group travels, the others offer nothing.

#include <string>
#include <vector>

#include "platform/scene.h"

namespace platform {
class Animation;
class Rigidbody;
class Collider;
} // namespace platform

class QuestGiver;
class EnemyIdleBehavior;

class TravelerScript : public platform::Component {
public:
    static constexpr float kSeatFade = 0.5f;

    std::vector<platform::ObjectRef> destinations; // trigger spheres tagged "TransportDestination"
    int myCurPosition = 0;
    int myDestinationPos = 0;
    platform::ObjectRef destinationParticles;
    platform::ObjectRef myRidePoint;
    std::string ridingAnimationClip;
    std::vector<platform::Ref<QuestGiver>> otherTravelers;
    platform::ObjectRef myMapIcon;

    // A ride needs somewhere else to go.
    bool CanTravel() const { return destinations.size() >= 2; }
    bool IsSeated() const;
    // Draws a destination other than `current` from `count`, given a draw r in [0, count - 1).
    static int OtherDestination(int current, int r);

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(platform::Collider& other) override;

    void ActivateTravelMission();
    void SetMapIcon(platform::ObjectRef mapIcon);
    void FinishTravelMission();
    void StartRiding();
    void StopRiding();

private:
    void SetDestinationTrigger(int index, bool enabled);
    void PlaceAt(int index);
    void SetCarrying(bool carrying);

    platform::Ref<QuestGiver> giver_;
    platform::Ref<platform::Animation> animation_;
    platform::Ref<platform::Rigidbody> body_;
    platform::Ref<platform::Collider> collider_;
    platform::Ref<EnemyIdleBehavior> idle_;
};
