/*
 * Sets an object's height each frame to the surface a downward ray hits, if that is tagged Ground
 * or Wall, and leaves x and z alone.
 */
#include "player/follow_ground_height.h"

#include "platform/physics/physics_world.h"

void FollowGroundHeight::Start() {
    myTransform = &transform();
}

void FollowGroundHeight::Update() {
    platform::PhysicsWorld* physics = scene().GetSystem<platform::PhysicsWorld>();
    if (!myTransform || !physics)
        return;
    platform::Vec3 at = myTransform->position();
    platform::RaycastHit hit;
    // The ray starts above the object, so ground that has risen a little past its feet is still
    // found.
    if (!physics->Raycast(at + platform::math::kUp, platform::math::kDown, kRayLength, hit, rayLayerMask))
        return;
    if (hit.gameObject && (hit.gameObject->CompareTag("Ground") || hit.gameObject->CompareTag("Wall")))
        myTransform->SetPosition(platform::Vec3(at.x, hit.point.y, at.z));
}
