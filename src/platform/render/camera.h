#pragma once

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0, 0, 1}; // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A perspective camera looking along its object's +Z. Screen points are pixels of the 1280x720 reference
// screen with the origin at the top-left and y down; viewport points are the same in [0, 1].
class Camera : public Component {
public:
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;

    // The camera that renders the game: the active, enabled camera tagged "MainCamera", else the first
    // active, enabled camera in the scene; null when there is none.
    static Camera* Main(const Scene& scene);

    Camera();
    ~Camera() override;
    void Awake() override;

    // x, y in screen pixels; z is the distance in front of the camera (negative behind it).
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const; // z is the distance in front of the camera
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
    Ray ScreenPointToRay(const Vec2& screen) const;
    Ray ViewportPointToRay(const Vec2& viewport) const;
    float aspect() const { return kReferenceWidth / kReferenceHeight; }
};

} // namespace platform
