#pragma once

// Collision shapes as components. A collider registers with the scene's PhysicsWorld while it is enabled
// on an active object; without a PhysicsWorld in the scene it does nothing. See physics_world.h for how
// colliders join bodies and when trigger and collision events arrive.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

class PhysicsWorld;
class Rigidbody;
struct ColliderRecord;

// A solid contact as one side sees it: `collider` and `gameObject` are the other side's.
struct Collision {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    // Magnitude of the relative velocity at the contact point, taken before the step resolved it.
    float relativeSpeed = 0.0f;
    Vec3 point{0.0f};
    Vec3 normal{0.0f}; // points from the other collider towards this one
};

enum class ColliderShape { Sphere, Capsule, Box, Terrain };

class Collider : public Component {
public:
    ~Collider() override;

    ColliderShape shape() const { return shape_; }

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    // Offset of the shape in the object's local space (scaled with the object).
    Vec3 center() const { return center_; }
    void SetCenter(const Vec3& center);

    // The body this collider moves with: the nearest enabled Rigidbody on its object or an ancestor.
    Rigidbody* attachedRigidbody() const;
    // Whether a PhysicsWorld currently simulates this collider.
    bool registered() const { return record_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    explicit Collider(ColliderShape shape) : shape_(shape) {}
    // Subclasses call this after a change of their dimensions; the world rebuilds the shape at once.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    ColliderShape shape_;
    bool isTrigger_ = false;
    Vec3 center_{0.0f};
    PhysicsWorld* world_ = nullptr;
    ColliderRecord* record_ = nullptr;
    uint32_t physicsId_ = 0; // stable order key, given at first registration
    uint32_t serial_ = 0;    // changes with every registration, so stale queued events can be told apart
};

class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    float radius() const { return radius_; }
    // Negative values clamp to zero; non-finite values are ignored.
    void SetRadius(float radius);

private:
    float radius_ = 0.5f;
};

// Upright along the object's Y axis; `height` is the full length including both caps.
class CapsuleCollider : public Collider {
public:
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
    float radius() const { return radius_; }
    float height() const { return height_; }
    void SetRadius(float radius);
    void SetHeight(float height);

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
};

class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    Vec3 size() const { return size_; }
    void SetSize(const Vec3& size);

private:
    Vec3 size_{1.0f};
};

// Height samples of a terrain, immutable once built. Shared with the physics shape, which reads the
// samples in place for as long as it exists.
struct TerrainHeights {
    int width = 0;  // samples along X
    int length = 0; // samples along Z
    float cellSize = 1.0f;
    Vec3 origin{0.0f};          // local position of sample (0, 0); heights add to origin.y
    std::vector<float> heights; // heights[z * width + x]
    float minHeight = 0.0f;
    float maxHeight = 0.0f;

    float Sample(int x, int z) const { return heights[static_cast<size_t>(z) * width + x]; }
};

// A heightfield. Cell (x, z) is split along the diagonal from sample (x + 1, z) to sample (x, z + 1). The
// terrain follows its object's position plus `center`; rotation and scale do not apply to it.
class TerrainCollider : public Collider {
public:
    TerrainCollider() : Collider(ColliderShape::Terrain) {}

    // Returns false and keeps the previous heights when the grid is malformed; error() says why.
    bool SetHeights(int width, int length, std::vector<float> heights, float cellSize,
                    const Vec3& origin = Vec3(0.0f));
    const std::string& error() const { return error_; }
    bool hasHeights() const { return data_ != nullptr; }
    const std::shared_ptr<const TerrainHeights>& data() const { return data_; }

    // World height of the surface above (x, z). Points outside the grid take the nearest edge; without
    // heights it is the terrain's base height.
    float HeightAt(float x, float z) const;
    // Upward unit normal of the triangle under (x, z).
    Vec3 NormalAt(float x, float z) const;

private:
    Vec3 Base() const;
    std::shared_ptr<const TerrainHeights> data_;
    std::string error_;
};

} // namespace platform
