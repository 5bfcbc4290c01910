#pragma once

// A simulated body. Its shape is made of the solid colliders on its own object; see physics_world.h for
// colliders on child objects and for how transform writes reach the body.

#include <cstdint>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

class PhysicsWorld;
struct BodyRecord;

enum class ForceMode {
    Force,          // newtons, over the next step
    Acceleration,   // metres per second squared, over the next step, mass ignored
    Impulse,        // newton seconds, at once
    VelocityChange, // metres per second, at once, mass ignored
};

// World-axis locks. Freezing an axis keeps the solver, gravity, forces and velocity writes from moving
// along (or turning about) it; writing the transform still moves the body anywhere.
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<uint32_t>(a) &
                                             static_cast<uint32_t>(RigidbodyConstraints::FreezeAll));
}
// True when every flag of `flags` is set in `c`.
constexpr bool HasConstraint(RigidbodyConstraints c, RigidbodyConstraints flags) {
    return (c & flags) == flags && flags != RigidbodyConstraints::None;
}

// Velocities are world space; angular velocity is radians per second about each world axis. While the
// body is not simulated (no PhysicsWorld, disabled, inactive object) the values are kept and applied
// when it joins the world; forces added meanwhile are dropped.
class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& w);

    // Ignored on kinematic bodies. Wakes a sleeping body.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    float mass() const { return mass_; }
    void SetMass(float mass); // clamped to at least 1e-7; non-finite values are ignored
    // Linear damping: each step the velocity is scaled by max(0, 1 - drag * step).
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    // A kinematic body is moved only by writing its transform (each write is a teleport: no velocity).
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints c);

    bool IsSleeping() const;
    void WakeUp();
    bool registered() const { return record_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    void Changed();

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    Vec3 velocity_{0.0f};
    Vec3 angularVelocity_{0.0f};
    PhysicsWorld* world_ = nullptr;
    BodyRecord* record_ = nullptr;
};

} // namespace platform
