#pragma once

// An edible or decorative plant of the fixed set that stays around the horse. This is its show-and-hide
// side; where a plant goes next is SimManager's placement: first when the plant starts, then each time the
// travelling sphere of its mover tag leaves it.

#include <string>
#include <vector>

#include "platform/scene.h"

namespace platform {
class BoxCollider;
class CapsuleCollider;
class Collider;
class Renderer;
class Rigidbody;
} // namespace platform

class GrassMover : public platform::Component {
public:
    platform::Ref<platform::Renderer> myRenderer;
    std::vector<platform::Ref<platform::Renderer>> alternateRenderers;
    platform::Ref<platform::Renderer> myBillboardRenderer;
    platform::Ref<platform::CapsuleCollider> myCapCollider;
    std::vector<platform::Ref<platform::CapsuleCollider>> secondaryColliders;
    platform::Ref<platform::BoxCollider> myBoxCollider;
    platform::Ref<platform::Collider> myMeshCollider; // used only when there is no box collider
    platform::ObjectRef myParticlesGameobject;
    platform::Ref<platform::Rigidbody> myRigidbody;
    std::string myMoverTag = "FaunaMoverClose";
    float rayHeight = 50.0f;

    void Start() override;
    void OnTriggerExit(platform::Collider& other) override;
    void EnableRenderer();
    void DisableRenderer();

private:
    void Show(bool shown);
};

// The volume the travelling sphere leaves, on a child of the plant. It is never switched off, so a hidden
// plant parked at the horse is still found when the horse moves on (a switched-off volume is never left).
class GrassMoverSensor : public platform::Component {
public:
    void Awake() override;
    void OnTriggerExit(platform::Collider& other) override;

private:
    platform::Ref<GrassMover> plant_;
};
