#pragma once

// An edible or decorative plant of the fixed set that stays around the horse. This is its show-and-hide
// side; where a plant goes next is SimManager's placement (RepositionGrass).

#include <string>
#include <vector>

#include "platform/scene.h"

namespace platform {
class BoxCollider;
class CapsuleCollider;
class Renderer;
class Rigidbody;
} // namespace platform

class GrassMover : public platform::Component {
public:
    platform::Ref<platform::Renderer> myRenderer;
    std::vector<platform::Ref<platform::Renderer>> alternateRenderers;
    platform::Ref<platform::CapsuleCollider> myCapCollider;
    std::vector<platform::Ref<platform::CapsuleCollider>> secondaryColliders;
    platform::Ref<platform::BoxCollider> myBoxCollider;
    platform::ObjectRef myParticlesGameobject;
    platform::Ref<platform::Rigidbody> myRigidbody;
    std::string myMoverTag = "FaunaMoverClose";
    float rayHeight = 50.0f;

    void EnableRenderer();
    void DisableRenderer();

private:
    void Show(bool shown);
};
