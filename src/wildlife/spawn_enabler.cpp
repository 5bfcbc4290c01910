/*
 * Polls the current graphics setting every frame and resizes the sphere collider on its own object
 * only when that setting differs from the one last applied.
 */
#include "wildlife/spawn_enabler.h"

#include "core/sim_manager.h"
#include "platform/physics/collider.h"

void SpawnEnabler::Awake() {
    sphere_ = gameObject().GetComponent<platform::SphereCollider>();
    Apply();
}

void SpawnEnabler::Update() {
    Apply();
}

float SpawnEnabler::RadiusFor(int quality) const {
    switch (quality) {
    case 0:
        return lowRadius;
    case 2:
        return highRadius;
    default:
        return mediumRadius;
    }
}

void SpawnEnabler::Apply() {
    SimManager* sm = SimManager::instance;
    platform::SphereCollider* sphere = sphere_.Get();
    if (!sm || !sphere)
        return;
    int quality = static_cast<int>(sm->curGraphicsSettings);
    if (quality == appliedQuality_)
        return;
    // Recorded only once manager and sphere were both found, so an attempt made before the manager
    // exists is repeated next frame.
    appliedQuality_ = quality;
    sphere->SetRadius(RadiusFor(quality));
}
