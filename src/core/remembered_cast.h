#pragma once

#include <cstdint>

#include "platform/physics/physics_world.h"
#include "platform/scene.h"

// A ray an animal casts every frame, cast again only when the question changed or a collider with no body
// on one of the mask's layers was added, moved or removed (the physics world's static stamp). Only for masks
// that meet colliders with no body alone: a moving body would not change the stamp.
class RememberedCast {
public:
    // Casts, or takes the remembered answer while it still holds. False for a miss; `hit()` is the answer.
    bool Cast(platform::PhysicsWorld& physics, const platform::Vec3& origin, const platform::Vec3& direction,
              float length, uint32_t mask);
    const platform::RaycastHit& hit() const { return result_; }

private:
    bool valid_ = false;
    platform::Vec3 origin_{0.0f}, direction_{0.0f};
    float length_ = 0.0f;
    uint32_t mask_ = 0;
    uint64_t stamp_ = 0;
    bool hit_ = false;
    platform::ObjectRef hitObject_;
    platform::RaycastHit result_;
    platform::CastNeighbourhood near_;
};
