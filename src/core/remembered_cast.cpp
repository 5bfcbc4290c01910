#include "core/remembered_cast.h"

bool RememberedCast::Cast(platform::PhysicsWorld& physics, const platform::Vec3& origin,
                          const platform::Vec3& direction, float length, uint32_t mask) {
    uint64_t stamp = physics.staticStamp(mask);
    // A collider destroyed this frame is no longer cast against though it stays in the simulation until
    // the next step: a hit on it is cast again.
    bool hitStillThere = !hit_ || (hitObject_ && !hitObject_->isDestroyed());
    if (valid_ && hitStillThere && stamp_ == stamp && mask_ == mask && length_ == length &&
        origin_ == origin && direction_ == direction)
        return hit_;
    hit_ = physics.Raycast(origin, direction, length, result_, mask, near_);
    valid_ = true;
    origin_ = origin;
    direction_ = direction;
    length_ = length;
    mask_ = mask;
    stamp_ = stamp;
    hitObject_ = hit_ ? result_.gameObject : nullptr;
    return hit_;
}
