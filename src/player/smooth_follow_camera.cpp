/*
 * Keeps the camera on its current side of the target, at a fixed flat distance, and eases only the
 * height.
 */
#include "player/smooth_follow_camera.h"

#include <cmath>

void SmoothFollowCamera::LateUpdate() {
    platform::GameObject* followed = target.Get();
    if (!followed)
        return;
    platform::Transform& self = transform();
    platform::Vec3 at = followed->transform().position();
    platform::Vec3 from = self.position();
    platform::Vec3 away(from.x - at.x, 0.0f, from.z - at.z);
    float flat = std::sqrt(away.x * away.x + away.z * away.z);
    // Directly above the target there is no bearing, so its back is used, or -z if it faces
    // straight up or down.
    if (flat < 1e-4f) {
        platform::Vec3 back = -followed->transform().forward();
        away = platform::Vec3(back.x, 0.0f, back.z);
        flat = std::sqrt(away.x * away.x + away.z * away.z);
        if (flat < 1e-4f) {
            away = platform::Vec3(0.0f, 0.0f, -1.0f);
            flat = 1.0f;
        }
    }
    away = away / flat;
    // At 0.02 seconds a frame, damping 2 closes 4% of the gap; the clamp prevents overshooting.
    float t = platform::math::Clamp01(heightDamping * scene().time().deltaTime);
    float y = from.y + (at.y + height - from.y) * t;
    self.SetPosition(platform::Vec3(at.x + away.x * distance, y, at.z + away.z * distance));
    self.LookAt(at);
}
