/*
 * Holds the settings of the collider components and tells the physics world when they change.
 * Enabling looks the world up and registers, which builds the shape from the fields; each setter
 * checks its input, stores it and then has the world rebuild the shape. Terrain heights are
 * checked as a whole and put into a new shared block, which the height and normal queries read
 * directly, without asking the physics engine.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace platform {

namespace {

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

Collider::~Collider() {
    // The record is tested first because a world that is destroyed clears the records of its
    // colliders but leaves their world pointer as it was.
    if (record_ && world_)
        world_->Unregister(*this);
}

void Collider::OnEnable() {
    world_ = scene().GetSystem<PhysicsWorld>();
    if (world_)
        world_->Register(*this);
}

void Collider::OnDisable() {
    if (world_)
        world_->Unregister(*this);
}

// Rebuilding detaches and re-attaches the collider, which reads its fields afresh, so a setter
// must store the new value before calling this. With no record the value simply waits for the next
// registration.
void Collider::ShapeChanged() {
    if (record_ && world_)
        world_->Rebuild(*this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (isTrigger_ == trigger)
        return;
    isTrigger_ = trigger;
    ShapeChanged();
}

void Collider::SetCenter(const Vec3& center) {
    if (!Finite(center) || center == center_)
        return;
    center_ = center;
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    // A disabled body does not end the search: the walk goes on to the parents.
    for (const Transform* t = &transform(); t; t = t->parent())
        for (auto& c : t->gameObject().components())
            if (auto* body = dynamic_cast<Rigidbody*>(c.get()); body && body->isActiveAndEnabled())
                return body;
    return nullptr;
}

namespace {
// Non-finite sizes are ignored and negative ones read as 0; an unchanged size rebuilds nothing.
bool AssignDimension(float& field, float value) {
    if (!std::isfinite(value))
        return false;
    value = std::max(0.0f, value);
    if (value == field)
        return false;
    field = value;
    return true;
}
} // namespace

void SphereCollider::SetRadius(float radius) {
    if (AssignDimension(radius_, radius))
        ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    if (AssignDimension(radius_, radius))
        ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    if (AssignDimension(height_, height))
        ShapeChanged();
}

void BoxCollider::SetSize(const Vec3& size) {
    if (!Finite(size))
        return;
    // Unlike a radius, a negative extent is mirrored rather than clamped: (-2, 1, 1) is kept as
    // (2, 1, 1).
    Vec3 s = glm::abs(size);
    if (s == size_)
        return;
    size_ = s;
    ShapeChanged();
}

bool TerrainCollider::SetHeights(int width, int length, std::vector<float> heights, float cellSize,
                                 const Vec3& origin) {
    // Two samples a side make one cell, the least that the lookup of a cell's four corners can
    // work with.
    if (width < 2 || length < 2) {
        error_ = "terrain needs at least 2 x 2 samples, got " + std::to_string(width) + " x " +
                 std::to_string(length);
        return false;
    }
    // Widened before multiplying, so a large grid cannot overflow int.
    size_t expected = static_cast<size_t>(width) * static_cast<size_t>(length);
    if (heights.size() != expected) {
        error_ = "terrain of " + std::to_string(width) + " x " + std::to_string(length) + " samples needs " +
                 std::to_string(expected) + " heights, got " + std::to_string(heights.size());
        return false;
    }
    if (!std::isfinite(cellSize) || cellSize <= 0.0f) {
        error_ = "terrain cell size must be positive, got " + std::to_string(cellSize);
        return false;
    }
    if (!Finite(origin)) {
        error_ = "terrain origin is not finite";
        return false;
    }
    auto bad = std::find_if(heights.begin(), heights.end(), [](float h) { return !std::isfinite(h); });
    if (bad != heights.end()) {
        error_ = "terrain height at index " + std::to_string(bad - heights.begin()) + " is not finite";
        return false;
    }
    // The old block is replaced, never edited, since the registered shape reads its samples until
    // the rebuild below.
    auto data = std::make_shared<TerrainHeights>();
    data->width = width;
    data->length = length;
    data->cellSize = cellSize;
    data->origin = origin;
    // The range must be read before the vector is moved away.
    auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
    data->minHeight = *lo;
    data->maxHeight = *hi;
    data->heights = std::move(heights);
    data_ = std::move(data);
    error_.clear();
    ShapeChanged();
    return true;
}

Vec3 TerrainCollider::Base() const {
    Vec3 base = transform().position() + center();
    if (data_)
        base += data_->origin;
    return base;
}

namespace {

// Grid coordinates of a world point, clamped onto the grid; NaN lands on the first sample.
void GridCell(const TerrainHeights& d, const Vec3& base, float x, float z, int& i, int& j, float& u,
              float& v) {
    float fx = (x - base.x) / d.cellSize;
    float fz = (z - base.z) / d.cellSize;
    float maxX = static_cast<float>(d.width - 1);
    float maxZ = static_cast<float>(d.length - 1);
    fx = fx >= 0.0f ? std::min(fx, maxX) : 0.0f;
    fz = fz >= 0.0f ? std::min(fz, maxZ) : 0.0f;
    // Stopping at the last cell keeps sample i + 1 on the grid. With 5 samples, fx = 4 gives i = 3
    // and u = 1.
    i = std::min(static_cast<int>(fx), d.width - 2);
    j = std::min(static_cast<int>(fz), d.length - 2);
    u = fx - static_cast<float>(i);
    v = fz - static_cast<float>(j);
}

} // namespace

float TerrainCollider::HeightAt(float x, float z) const {
    Vec3 base = Base();
    if (!data_)
        return base.y;
    const TerrainHeights& d = *data_;
    int i, j;
    float u, v;
    GridCell(d, base, x, z, i, j, u, v);
    float h00 = d.Sample(i, j), h10 = d.Sample(i + 1, j);
    float h01 = d.Sample(i, j + 1), h11 = d.Sample(i + 1, j + 1);
    // Each half of the cell is a plane through its three corners, and both agree on the diagonal.
    // With h00 = 0, h10 = 2, h01 = 4, h11 = 10, the point u = 0.75, v = 0.5 lies in the second
    // half: 10 - 6 * 0.25 - 8 * 0.5 = 4.5.
    float h = u + v <= 1.0f ? h00 + (h10 - h00) * u + (h01 - h00) * v
                            : h11 + (h01 - h11) * (1.0f - u) + (h10 - h11) * (1.0f - v);
    return base.y + h;
}

Vec3 TerrainCollider::NormalAt(float x, float z) const {
    if (!data_)
        return math::kUp;
    const TerrainHeights& d = *data_;
    int i, j;
    float u, v;
    GridCell(d, Base(), x, z, i, j, u, v);
    float c = d.cellSize;
    float h00 = d.Sample(i, j), h10 = d.Sample(i + 1, j);
    float h01 = d.Sample(i, j + 1), h11 = d.Sample(i + 1, j + 1);
    // Slopes along X and Z of the triangle under the point.
    float sx = u + v <= 1.0f ? (h10 - h00) / c : (h11 - h01) / c;
    float sz = u + v <= 1.0f ? (h01 - h00) / c : (h11 - h10) / c;
    // Y is 1 before normalizing, so the normal points up on any slope; a rise of 1 per unit along
    // X gives about (-0.71, 0.71, 0).
    return math::Normalized(Vec3(-sx, 1.0f, -sz));
}

} // namespace platform
