#include "world/smooth_look_at.h"

void SmoothLookAt::LateUpdate() {
    platform::GameObject* goal = target.Get();
    if (!goal)
        return;
    platform::Transform& self = transform();
    platform::Vec3 toTarget = goal->transform().position() - self.position();
    // Standing on the target gives no direction; facing the world's +Z then would be a jump, not a turn.
    if (platform::math::Magnitude(toTarget) <= 1e-6f)
        return;
    platform::Quat look = platform::math::LookRotation(toTarget, platform::math::kUp);
    if (smooth)
        self.SetRotation(platform::math::Slerp(self.rotation(), look, scene().time().deltaTime * damping));
    else
        self.SetRotation(look);
}
