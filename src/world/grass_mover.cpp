#include "world/grass_mover.h"

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer.h"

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
    if (platform::CapsuleCollider* c = myCapCollider.Get()) {
        c->SetEnabled(shown);
        for (auto& secondary : secondaryColliders)
            if (platform::CapsuleCollider* s = secondary.Get())
                s->SetEnabled(shown);
    }
    if (platform::BoxCollider* b = myBoxCollider.Get())
        b->SetEnabled(shown);
    if (platform::GameObject* particles = myParticlesGameobject.Get())
        particles->SetActive(shown);
    if (platform::Rigidbody* body = myRigidbody.Get())
        body->SetIsKinematic(!shown);
}
