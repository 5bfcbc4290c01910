/*
 * Takes barn animals out when the spawn-enabling sphere arrives and returns them after it has
 * left. ActivateSpawner fills and places the batch, BeginDeactivation repeats every 10 s while an
 * animal is active, and DeactivateSpawner gives the batch back. Which animals still belong to it
 * is decided by the ownerSpawner in their controllers.
 */
#include "wildlife/proximity_barn_spawner.h"

#include "core/sim_manager.h"
#include "platform/physics/collider.h"
#include "wildlife/enemy_behavior_controller.h"
#include "wildlife/spawner_support.h"

using platform::GameObject;
using platform::ObjectRef;

void ProximityBarnSpawner::OnTriggerEnter(platform::Collider& other) {
    if (!other.gameObject().CompareTag("SpawnEnabler"))
        return;
    enablerInside_ = true;
    ActivateSpawner();
}

void ProximityBarnSpawner::OnTriggerExit(platform::Collider& other) {
    if (!other.gameObject().CompareTag("SpawnEnabler"))
        return;
    enablerInside_ = false;
    BeginDeactivation();
}

void ProximityBarnSpawner::OnDisable() {
    enablerInside_ = false;
}

void ProximityBarnSpawner::ActivateSpawner() {
    // The sphere is back before the return happened: the batch stays out and only the pending
    // return is dropped.
    if (isActive) {
        WM_CANCEL_INVOKE(DeactivateSpawner);
        return;
    }
    isActive = true;
    if (SimManager* sm = SimManager::instance)
        myDinos = sm->GetBarnAnimals();
    wildlife::PlaceBatch(myDinos, gameObject(), 1.0f, 2.0f);
}

void ProximityBarnSpawner::BeginDeactivation() {
    if (enablerInside_)
        return;
    // Animals of another owner go first, so their activity cannot delay this batch.
    wildlife::DropUnowned(myDinos, gameObject());
    bool any = false;
    for (const ObjectRef& ref : myDinos)
        if (GameObject* animal = ref.Get())
            if (auto* c = animal->GetComponent<EnemyBehaviorController>(); c && c->CheckIsActive())
                any = true;
    wildlife::ReleaseDenAnimals(myDinos);
    wildlife::DropUnowned(myDinos, gameObject());
    if (any)
        WM_INVOKE(BeginDeactivation, kCheckPeriod);
    else
        WM_INVOKE(DeactivateSpawner, kCheckPeriod);
}

void ProximityBarnSpawner::DeactivateSpawner() {
    if (!isActive || enablerInside_)
        return;
    isActive = false;
    // Checked again, because an animal may have changed owner during the 10 s wait.
    wildlife::DropUnowned(myDinos, gameObject());
    if (SimManager* sm = SimManager::instance)
        sm->ReturnDinosaurs(myDinos);
    myDinos.clear();
}
