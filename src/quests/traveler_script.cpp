/*
 * Moves a traveler between destinations as a passenger on the horse. It starts at a random
 * destination; a mission picks a different one, switches on its trigger and seats the traveler,
 * and entering that trigger while seated reports progress to the QuestGiver on the same object.
 * Finishing sets the traveler down and makes the destination its new current position.
 * ActivateTravelMission has to come before SetMapIcon and FinishTravelMission, since both use the
 * destination it chose. Other travelers' givers are switched off for the length of the ride.
 */
#include "quests/traveler_script.h"

#include "core/sim_manager.h"
#include "platform/animation/animation.h"
#include "platform/hud/widget.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "player/player_controller.h"
#include "quests/quest_giver.h"
#include "wildlife/enemy_idle_behavior.h"

namespace {

// Offset from the ride point in that object's own axes, so it turns along with the seat.
const platform::Vec3 kSeat{0.0f, -0.353f, 0.331f};

} // namespace

// Turns a draw over one place fewer into an index that skips the current one, with no need to draw
// again. With 5 places and current 2, r of 0 or 1 stays as it is and r of 2 or 3 becomes 3 or 4.
int TravelerScript::OtherDestination(int current, int r) {
    return r >= current ? r + 1 : r;
}

void TravelerScript::Awake() {
    giver_ = gameObject().GetComponent<QuestGiver>();
    animation_ = gameObject().GetComponentInChildren<platform::Animation>(true);
    body_ = gameObject().GetComponent<platform::Rigidbody>();
    collider_ = gameObject().GetComponent<platform::Collider>();
    idle_ = gameObject().GetComponent<EnemyIdleBehavior>();
    // All destinations start switched off, so only the one chosen for a mission can react to the
    // traveler.
    for (size_t i = 0; i < destinations.size(); ++i)
        SetDestinationTrigger(static_cast<int>(i), false);
}

void TravelerScript::Start() {
    if (destinations.empty())
        return;
    myCurPosition = scene().random().Range(0, static_cast<int>(destinations.size()));
    PlaceAt(myCurPosition);
}

// A bad index or a missing destination leaves the traveler where it is.
void TravelerScript::PlaceAt(int index) {
    if (index < 0 || index >= static_cast<int>(destinations.size()) ||
        !destinations[static_cast<size_t>(index)])
        return;
    transform().SetPosition(destinations[static_cast<size_t>(index)]->transform().position());
    // Speed from before the move would otherwise carry it away from the spot.
    if (platform::Rigidbody* b = body_.Get())
        b->SetVelocity(platform::Vec3(0.0f));
}

void TravelerScript::SetDestinationTrigger(int index, bool enabled) {
    if (index < 0 || index >= static_cast<int>(destinations.size()))
        return;
    if (platform::GameObject* d = destinations[static_cast<size_t>(index)].Get())
        for (auto* c : d->GetComponents<platform::Collider>())
            c->SetEnabled(enabled);
}

// Read from the parent link that StartRiding and StopRiding change, so there is no separate flag
// to keep in step.
bool TravelerScript::IsSeated() const {
    const platform::GameObject* seat = myRidePoint.Get();
    return seat && transform().parent() == &seat->transform();
}

void TravelerScript::ActivateTravelMission() {
    if (!CanTravel())
        return;
    int count = static_cast<int>(destinations.size());
    // Needs at least two destinations. With exactly two the draw can only be 0, which gives 1 from
    // position 0 and 0 from position 1.
    myDestinationPos = OtherDestination(myCurPosition, scene().random().Range(0, count - 1));
    SetDestinationTrigger(myDestinationPos, true);
    if (platform::GameObject* fx = destinationParticles.Get()) {
        fx->transform().SetPosition(
            destinations[static_cast<size_t>(myDestinationPos)]->transform().position());
        fx->SetActive(true);
        if (auto* ps = fx->GetComponent<platform::ParticleSystem>())
            ps->Play();
    }
    StartRiding();
    // The traveler's own giver may be in the list and is skipped, or the quest just begun would be
    // switched off.
    for (const platform::Ref<QuestGiver>& other : otherTravelers)
        if (QuestGiver* g = other.Get(); g && g != giver_.Get())
            g->DeactivateQuestGiver();
}

// Keeps the icon even when it cannot be placed, so FinishTravelMission can still hide it. World x
// and z become the map's two axes; height is dropped.
void TravelerScript::SetMapIcon(platform::ObjectRef mapIcon) {
    myMapIcon = mapIcon;
    platform::GameObject* icon = mapIcon.Get();
    if (!icon || myDestinationPos < 0 || myDestinationPos >= static_cast<int>(destinations.size()))
        return;
    platform::Vec3 at = destinations[static_cast<size_t>(myDestinationPos)]->transform().position();
    icon->SetActive(true);
    if (auto* w = icon->GetComponent<platform::Widget>())
        w->position = platform::Vec2(at.x * QuestGiver::kMapScale, at.z * QuestGiver::kMapScale);
}

void TravelerScript::FinishTravelMission() {
    // The next trip starts from here, so OtherDestination will not pick this place again straight
    // away.
    myCurPosition = myDestinationPos;
    SetDestinationTrigger(myDestinationPos, false);
    if (platform::GameObject* fx = destinationParticles.Get())
        fx->SetActive(false);
    StopRiding();
    if (myMapIcon)
        myMapIcon->SetActive(false);
    for (const platform::Ref<QuestGiver>& other : otherTravelers)
        if (QuestGiver* g = other.Get(); g && g != giver_.Get())
            g->ActivateQuestGiver();
}

void TravelerScript::SetCarrying(bool carrying) {
    if (SimManager* sm = SimManager::instance)
        if (PlayerController* horse = sm->curPlayer.Get())
            horse->isCarryingPassenger = carrying;
}

// Without a seat nothing is changed, so the traveler is never left half seated. StopRiding
// reverses the physics, parenting and idle changes made here.
void TravelerScript::StartRiding() {
    platform::GameObject* seat = myRidePoint.Get();
    if (!seat)
        return;
    if (EnemyIdleBehavior* idle = idle_.Get())
        idle->SetEnabled(false);
    if (platform::Animation* a = animation_.Get(); a && !ridingAnimationClip.empty())
        a->CrossFade(ridingAnimationClip, kSeatFade);
    // Gravity and forces must not pull the body off a seat that moves under it.
    if (platform::Rigidbody* b = body_.Get()) {
        b->SetUseGravity(false);
        b->SetIsKinematic(true);
    }
    // Seated, the rider's body would shove the horse it sits on; as a trigger it still meets the
    // destinations.
    if (platform::Collider* c = collider_.Get())
        c->SetIsTrigger(true);
    // Parented first, because the position and rotation that follow are relative to the seat.
    transform().SetParent(&seat->transform(), false);
    transform().SetLocalPosition(kSeat);
    transform().SetLocalRotation(platform::math::kIdentity);
    SetCarrying(true);
}

void TravelerScript::StopRiding() {
    if (platform::Rigidbody* b = body_.Get()) {
        b->SetUseGravity(true);
        b->SetIsKinematic(false);
        b->SetVelocity(platform::Vec3(0.0f));
    }
    // Keeps its place in the world when let go, then steps one unit aside so that it does not
    // stand inside the horse.
    transform().SetParent(nullptr, true);
    transform().Translate(platform::math::kRight * 1.0f);
    // Back on its feet, and registered anew so the horse beside it hears it again and can talk to it.
    if (platform::Collider* c = collider_.Get()) {
        c->SetIsTrigger(false);
        c->SetEnabled(false);
        c->SetEnabled(true);
    }
    if (EnemyIdleBehavior* idle = idle_.Get())
        idle->SetEnabled(true);
    SetCarrying(false);
}

// Being seated is required so that a traveler on foot cannot complete a trip. The index needs no
// check, since only the chosen destination has its colliders switched on.
void TravelerScript::OnTriggerEnter(platform::Collider& other) {
    if (!other.gameObject().CompareTag("TransportDestination") || !IsSeated())
        return;
    if (QuestGiver* g = giver_.Get())
        g->CollectedQuestItem();
}
