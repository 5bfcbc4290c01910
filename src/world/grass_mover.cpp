/*
 * Passes a plant's placement requests to SimManager and switches its renderers, colliders,
 * particles and body together. Start asks for the first spot; later the child's sensor forwards
 * each exit to the plant, whose tag check decides whether to ask for another. Placement shows or
 * hides the plant through EnableRenderer and DisableRenderer, which both end in Show.
 */
#include "world/grass_mover.h"

#include "core/sim_manager.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer.h"

void GrassMover::Start() {
    if (SimManager* sm = SimManager::instance)
        sm->InitialRepositionGrass(this, myMoverTag);
}

void GrassMover::OnTriggerExit(platform::Collider& other) {
    if (other.gameObject().CompareTag(myMoverTag))
        if (SimManager* sm = SimManager::instance)
            sm->RepositionGrass(this, myMoverTag);
}

void GrassMoverSensor::OnTriggerExit(platform::Collider& other) {
    if (GrassMover* plant = plant_.Get())
        plant->OnTriggerExit(other);
}

void GrassMoverSensor::Awake() {
    // Without a parent the reference stays empty and exits are ignored.
    if (platform::Transform* parent = transform().parent())
        plant_ = parent->gameObject().GetComponent<GrassMover>();
}

void GrassMover::EnableRenderer() {
    Show(true);
}

void GrassMover::DisableRenderer() {
    Show(false);
}

// A hidden plant keeps no collider, so nothing can graze or bump into it until it is placed again.
void GrassMover::Show(bool shown) {
    if (platform::Renderer* r = myRenderer.Get())
        r->SetEnabled(shown);
    for (auto& alternate : alternateRenderers)
        if (platform::Renderer* r = alternate.Get())
            r->SetEnabled(shown);
    if (platform::Renderer* r = myBillboardRenderer.Get())
        r->SetEnabled(shown);
    // Secondary capsules follow the main one; without a main capsule they are left as they are.
    if (platform::CapsuleCollider* c = myCapCollider.Get()) {
        c->SetEnabled(shown);
        for (auto& secondary : secondaryColliders)
            if (platform::CapsuleCollider* s = secondary.Get())
                s->SetEnabled(shown);
    }
    if (platform::BoxCollider* b = myBoxCollider.Get())
        b->SetEnabled(shown);
    else if (platform::Collider* m = myMeshCollider.Get())
        m->SetEnabled(shown);
    if (platform::GameObject* particles = myParticlesGameobject.Get())
        particles->SetActive(shown);
    // Kinematic while hidden, because a dynamic body with its colliders off could fall away from
    // where it is parked.
    if (platform::Rigidbody* body = myRigidbody.Get())
        body->SetIsKinematic(!shown);
}
