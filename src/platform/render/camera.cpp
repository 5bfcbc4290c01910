/*
 * Finds a scene's main camera and converts points between world, viewport and reference-screen
 * space. Cameras count themselves in a process-wide registry when constructed and list themselves
 * under their scene in Awake. Main uses the lists only while both counts agree and otherwise walks
 * the scene. The conversions work from the vertical field of view, the aspect and the object's
 * position and rotation.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// Every camera that has had its creation hook, by scene, so the main one is found without walking the scene.
// A camera exists before its creation hook (inside a build); while any does, lookups walk the scene instead.
struct CameraRegistry {
    std::unordered_map<const Scene*, std::vector<Camera*>> byScene;
    // Cameras constructed and not yet destroyed, in all scenes together; equal to listed once each
    // has run Awake.
    size_t alive = 0;
    size_t listed = 0;
};

// Never freed: cameras of scenes held in statics may outlive any static registry.
CameraRegistry& Registry() {
    static auto* registry = new CameraRegistry;
    return *registry;
}

Camera* MainByWalk(const Scene& scene) {
    Camera* fallback = nullptr;
    for (GameObject* o : scene.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy())
            continue;
        for (Camera* c : o->GetComponents<Camera>()) {
            if (!c->enabled())
                continue;
            if (o->CompareTag("MainCamera"))
                return c;
            if (!fallback)
                fallback = c;
        }
    }
    return fallback;
}

} // namespace

Camera::Camera() {
    ++Registry().alive;
}

Camera::~Camera() {
    CameraRegistry& r = Registry();
    --r.alive;
    // Searched by pointer through the scenes' lists. A camera destroyed before Awake is in none of
    // them, and listed stays as it is.
    for (auto it = r.byScene.begin(); it != r.byScene.end(); ++it) {
        auto& list = it->second;
        auto at = std::find(list.begin(), list.end(), this);
        if (at == list.end())
            continue;
        list.erase(at);
        --r.listed;
        if (list.empty())
            r.byScene.erase(it);
        return;
    }
}

// Expects a single call per camera: the destructor removes one entry only, and a second would be
// left pointing at a dead object.
void Camera::Awake() {
    CameraRegistry& r = Registry();
    r.byScene[&scene()].push_back(this);
    ++r.listed;
}

// The answer only depends on creation order when two candidates tie; then the scene decides.
Camera* Camera::Main(const Scene& scene) {
    const CameraRegistry& r = Registry();
    // The counts span all scenes, so one camera still awaiting Awake anywhere sends every lookup
    // to the walk.
    if (r.listed != r.alive)
        return MainByWalk(scene);
    auto it = r.byScene.find(&scene);
    if (it == r.byScene.end())
        return nullptr;
    Camera* tagged = nullptr;
    Camera* any = nullptr;
    int taggedCount = 0;
    int anyCount = 0;
    for (Camera* c : it->second) {
        const GameObject& o = c->gameObject();
        if (!c->enabled() || o.isDestroyed() || !o.activeInHierarchy())
            continue;
        any = c;
        ++anyCount;
        if (o.CompareTag("MainCamera")) {
            tagged = c;
            ++taggedCount;
        }
    }
    // One tagged camera wins over any number of untagged ones. Two tagged, or two untagged with
    // none tagged, depend on scene order, while the list is in Awake order.
    if (taggedCount == 1)
        return tagged;
    if (taggedCount == 0 && anyCount <= 1)
        return any;
    return MainByWalk(scene);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    Vec3 local = math::Inverse(transform().rotation()) * (world - transform().position());
    float tanHalf = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
    float z = local.z;
    // Keeps the division finite in the camera's own plane; the returned z is the unaltered one.
    float denom = std::abs(z) < 1e-6f ? 1e-6f : z;
    float ndcX = local.x / (denom * tanHalf * aspect());
    float ndcY = local.y / (denom * tanHalf);
    // The y flip puts the top at 0: with a 60 degree field of view, a local point (0, 5.77, 10)
    // has ndcY near 1 and viewport y near 0.
    return {(ndcX + 1.0f) * 0.5f, (1.0f - ndcY) * 0.5f, z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    Vec3 v = WorldToViewportPoint(world);
    return {v.x * kReferenceWidth, v.y * kReferenceHeight, v.z};
}

Ray Camera::ViewportPointToRay(const Vec2& viewport) const {
    float tanHalf = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
    float ndcX = viewport.x * 2.0f - 1.0f;
    float ndcY = 1.0f - viewport.y * 2.0f;
    Vec3 localDir(ndcX * tanHalf * aspect(), ndcY * tanHalf, 1.0f);
    Ray r;
    r.direction = math::Normalized(transform().rotation() * localDir);
    r.origin = transform().position() + r.direction * (nearClipPlane / math::Magnitude(localDir));
    return r;
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
    return ViewportPointToRay({screen.x / kReferenceWidth, screen.y / kReferenceHeight});
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    float tanHalf = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
    float ndcX = screen.x / kReferenceWidth * 2.0f - 1.0f;
    float ndcY = 1.0f - screen.y / kReferenceHeight * 2.0f;
    // Undoes the perspective divide by scaling with depth, so a z of 0 gives the camera's position
    // for any x and y.
    Vec3 local(ndcX * tanHalf * aspect() * screen.z, ndcY * tanHalf * screen.z, screen.z);
    return transform().position() + transform().rotation() * local;
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
    return ScreenToWorldPoint({viewport.x * kReferenceWidth, viewport.y * kReferenceHeight, viewport.z});
}

} // namespace platform
