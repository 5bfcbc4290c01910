/*
 * Keeps a body's settings and passes its motion calls to the scene's PhysicsWorld while record_ is
 * set. Without a record, velocities are read from and written to the members here, and forces are
 * dropped. Setters store the new value first and then call Changed, since Reconfigure is handed
 * only the body itself.
 */
#include "platform/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world.h"

namespace platform {

namespace {

// Bullet treats zero mass as static, so SetMass(0) and SetMass(-5) both store 1e-7 instead.
constexpr float kMinMass = 1e-7f;

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

Rigidbody::~Rigidbody() {
    if (record_ && world_)
        world_->Unregister(*this);
}

void Rigidbody::OnEnable() {
    // Looked up on each enable; null in a scene without a PhysicsWorld, so every later use depends
    // on a check.
    world_ = scene().GetSystem<PhysicsWorld>();
    if (world_)
        world_->Register(*this);
}

void Rigidbody::OnDisable() {
    if (world_)
        world_->Unregister(*this);
}

void Rigidbody::Changed() {
    if (record_ && world_)
        world_->Reconfigure(*this);
}

Vec3 Rigidbody::velocity() const {
    // Tests record_ alone, which relies on a set record_ implying a non-null world_.
    return record_ ? world_->Velocity(*this) : velocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
    if (!Finite(v))
        return;
    if (record_)
        world_->SetVelocity(*this, v);
    else
        velocity_ = v;
}

Vec3 Rigidbody::angularVelocity() const {
    return record_ ? world_->AngularVelocity(*this) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    if (!Finite(w))
        return;
    if (record_)
        world_->SetAngularVelocity(*this, w);
    else
        angularVelocity_ = w;
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    // Unlike a velocity, a force given without a record is lost, not kept for later.
    if (record_ && Finite(force))
        world_->AddForce(*this, force, mode);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (record_ && Finite(torque))
        world_->AddTorque(*this, torque, mode);
}

void Rigidbody::SetMass(float mass) {
    // Must come before the clamp: std::max(NaN, kMinMass) returns NaN.
    if (!std::isfinite(mass))
        return;
    mass_ = std::max(mass, kMinMass);
    Changed();
}

void Rigidbody::SetDrag(float drag) {
    if (!std::isfinite(drag))
        return;
    drag_ = std::max(0.0f, drag);
    Changed();
}

void Rigidbody::SetAngularDrag(float drag) {
    if (!std::isfinite(drag))
        return;
    angularDrag_ = std::max(0.0f, drag);
    Changed();
}

void Rigidbody::SetUseGravity(bool use) {
    if (useGravity_ == use)
        return;
    useGravity_ = use;
    Changed();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (isKinematic_ == kinematic)
        return;
    isKinematic_ = kinematic;
    Changed();
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    // Masked before the comparison, so bits outside FreezeAll are neither stored nor trigger a
    // reconfigure.
    c = c & RigidbodyConstraints::FreezeAll;
    if (constraints_ == c)
        return;
    constraints_ = c;
    Changed();
}

bool Rigidbody::IsSleeping() const {
    // A body without a record reports false, as if awake.
    return record_ && world_->IsSleeping(*this);
}

void Rigidbody::WakeUp() {
    if (record_)
        world_->WakeUp(*this);
}

} // namespace platform
