#pragma once

// Rigid-body physics for a scene: add it with scene.AddSystem<platform::PhysicsWorld>() before building
// objects. Colliders and Rigidbodies register through their enable hooks; components in a scene without
// a PhysicsWorld do nothing.
//
// How colliders are simulated
//   - Solid colliders on a Rigidbody's own object form that body's shape. The centre of mass is the
//     object's origin.
//   - Every other collider attached to a body (triggers anywhere under it, solid colliders on child
//     objects, terrains) is its own kinematic volume that follows its object's transform. Such a volume
//     never touches its own body, and reports to its own object. Solid child volumes push other bodies
//     but do not shape their own body's response.
//   - A collider with no Rigidbody on its object or an ancestor is static; moving its transform still
//     moves it.
//   - Pairs are considered when at least one side is a trigger or a dynamic body: static and kinematic
//     solids do not touch each other, and two static colliders never interact. The layer collision
//     matrix filters every pair, triggers included.
//
// One fixed step (FixedStep, after the scene's fixed hooks)
//   1. Transform writes made since the last step (teleports, parenting, per-step translation, layer
//      changes) are pushed into the simulation. A written dynamic body keeps its velocity.
//   2. The simulation advances by exactly one step of the given length. Contacts and overlaps are found
//      at the poses of step 1, before bodies move, so a body that reaches a volume while moving in step
//      N is reported in step N + 1; a body teleported in is reported in the step that follows the write.
//   3. Dynamic bodies write their pose back to their transforms; volumes are moved after their objects.
//   4. Events found in the step are dispatched, never during it:
//        a. trigger exits, b. trigger enters, c. collision enters;
//      within each group pairs go in the order of their colliders' registration (lower first), and for
//      each pair the object of the earlier-registered collider hears first, then the other.
//
// Events go to every enabled component on the object that owns the collider (OnTriggerEnter/Exit with
// the other collider; OnCollisionEnter with a Collision). A pair where either collider is a trigger
// gives both objects a trigger event; trigger–trigger pairs count, and so do kinematic and parented
// volumes. Triggers overlap when their shapes interpenetrate; solids touch from a contact offset of one
// to three centimetres (it grows with the smaller shape's size).
//
// Exit policy: an enter is followed by exactly one exit while both colliders stay registered; a pair
// never gets a second enter without an exit first. Disabling a collider, deactivating its object or
// destroying it (from the Destroy call on) sends no exit to either side: the pair is forgotten. If the
// collider registers again while overlapping, a new enter follows. Changing a collider's size, centre
// or trigger flag keeps its pairs. An event still queued for a collider that was disabled, deactivated
// or destroyed by an earlier handler of the same dispatch is dropped.
//
// Casts see every registered collider, triggers included, filtered by layer mask only, at the poses of
// the last step (call SyncTransforms first to see transform writes made since). A layer change reaches
// casts the same way, though a collider stops being hit on its old layer at once. A cast that starts
// inside a box passes out of it unhit; one that starts inside a sphere, off its centre, may hit it at
// distance 0 (Bullet's own answer, kept since play depends on it). Of colliders hit at the same
// distance, the one registered first wins.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/physics/collider.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene.h"

class btCollisionObject;

namespace platform {

// Wall time spent in fixed steps, for benchmarks that compare our layer with Bullet's own step.
struct PhysicsStepTiming {
    uint64_t steps = 0;
    double stepSeconds = 0.0;     // the whole of FixedStep
    double bulletSeconds = 0.0;   // Bullet's stepSimulation within it
    double dispatchSeconds = 0.0; // the game's trigger and collision handlers within it
    // What our layer costs besides Bullet, without the handlers the game runs from it.
    double layerSeconds() const { return stepSeconds - dispatchSeconds; }
};

// What a stream of casts near one place keeps between them (an animal's ray, cast each frame as it moves):
// the colliders around its last cast, while nothing on the mask's layers came, went, moved or can move on its
// own. One per stream, owned by the caller; its answers are the plain cast's.
class CastNeighbourhood {
private:
    friend class PhysicsWorld;
    uint64_t world_ = 0; // the world it was gathered in, by its serial number
    bool valid_ = false;
    uint32_t mask_ = 0;
    uint64_t version_ = 0;
    float low_[3] = {0, 0, 0}, high_[3] = {0, 0, 0};
    std::vector<btCollisionObject*> near_;
};

struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr; // the collider's own object
    Vec3 point{0.0f};
    Vec3 normal{0.0f}; // unit, facing the ray's origin
    float distance = 0.0f;
};

class PhysicsWorld : public SceneSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void FixedStep(float step) override;
    // Pushes pending transform writes into the simulation without stepping it.
    void SyncTransforms();

    Vec3 gravity() const;
    void SetGravity(const Vec3& g);

    // Layers outside 0..31 are ignored. Takes effect by the next step.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    // Nearest hit along the ray within maxDistance (an infinite distance is allowed). False, with `hit`
    // cleared, for a miss, a zero direction or a non-positive distance. Allocates nothing.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 uint32_t layerMask = LayerMask::Everything()) const;
    // The same, for a stream of casts near one another.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 uint32_t layerMask, CastNeighbourhood& near) const;
    // The first hit on the segment from `from` to `to`.
    bool Linecast(const Vec3& from, const Vec3& to, RaycastHit& hit,
                  uint32_t layerMask = LayerMask::Everything()) const;
    // Colliders whose shapes touch the sphere, each once, in registration order. Returns their count.
    int OverlapSphere(const Vec3& center, float radius, uint32_t layerMask,
                      std::vector<Collider*>& out) const;

    // Off by default, so play never reads the clock.
    void SetTimingEnabled(bool enabled);
    const PhysicsStepTiming& timing() const;
    void ResetTiming();

    // Counters for tests and dumps.
    size_t bodyCount() const;
    size_t colliderCount() const;
    size_t activePairCount() const; // pairs currently touching or overlapping
    // Changes whenever a collider with no body is added to, moved in or removed from the simulation: a
    // cast that can only meet such colliders gives the same answer for as long as it stays the same.
    uint64_t staticStamp() const;
    // The same for the colliders on the given layers only: a cast with that mask is not asked again when a
    // collider on another layer moves (a spinning chest's sensor does not unsettle the ground rays).
    uint64_t staticStamp(uint32_t layers) const;

private:
    friend class Collider;
    friend class Rigidbody;
    struct Impl;

    void Register(Collider& c);
    void Unregister(Collider& c);
    void Rebuild(Collider& c);
    void Register(Rigidbody& b);
    void Unregister(Rigidbody& b);
    void Reconfigure(Rigidbody& b);

    Vec3 Velocity(const Rigidbody& b) const;
    void SetVelocity(Rigidbody& b, const Vec3& v);
    Vec3 AngularVelocity(const Rigidbody& b) const;
    void SetAngularVelocity(Rigidbody& b, const Vec3& w);
    void AddForce(Rigidbody& b, const Vec3& f, ForceMode mode);
    void AddTorque(Rigidbody& b, const Vec3& t, ForceMode mode);
    bool IsSleeping(const Rigidbody& b) const;
    void WakeUp(Rigidbody& b);

    bool Cast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
              uint32_t layerMask, CastNeighbourhood* near) const;

    std::unique_ptr<Impl> impl_;
};

} // namespace platform
