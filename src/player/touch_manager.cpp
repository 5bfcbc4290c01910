/*
 * On the frame a press begins, casts a ray from the main camera through that point and, if the
 * first thing hit is tagged "TouchCollider", passes its parent to SimManager, which decides
 * whether a menu opens.
 */
#include "player/touch_manager.h"

#include "core/sim_manager.h"
#include "platform/hud/hud.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"

void TouchManager::Update() {
    platform::Input& input = scene().input();
    if (!input.GetMouseButtonDown(0))
        return;
    // A tap on a HUD control is the control's, not the world's behind it.
    if (platform::Hud* hud = scene().GetSystem<platform::Hud>())
        if (hud->IsPointOverWidget(input.mousePosition()))
            return;
    platform::Camera* cam = platform::Camera::Main(scene());
    platform::PhysicsWorld* physics = scene().GetSystem<platform::PhysicsWorld>();
    if (!cam || !physics)
        return;
    platform::Ray ray = cam->ScreenPointToRay(input.mousePosition());
    platform::RaycastHit hit;
    if (!physics->Raycast(ray.origin, ray.direction, kRayLength, hit, rayLayers))
        return;
    if (!hit.gameObject || !hit.gameObject->CompareTag("TouchCollider"))
        return;
    // The touch volume is a child of the animal, so the parent is what ShowTouchActions needs.
    platform::Transform* owner = hit.gameObject->transform().parent();
    // A manager set on the component takes precedence over the global instance.
    SimManager* manager = sManager ? sManager.Get() : SimManager::instance;
    if (owner && manager)
        manager->ShowTouchActions(&owner->gameObject());
}
