#include "world/smooth_follow_horizontal.h"

void SmoothFollowHorizontal::Awake() {
    myTransform = &transform();
}

void SmoothFollowHorizontal::LateUpdate() {
    platform::GameObject* goal = target.Get();
    if (!goal)
        return;
    const platform::Transform& t = goal->transform();
    float wanted = t.eulerAngles().y;
    float current = myTransform->eulerAngles().y;
    float y0 = myTransform->position().y;
    float heading = platform::math::LerpAngle(current, wanted, rotationDamping * scene().time().deltaTime);
    platform::Vec3 behind = platform::math::Euler(0.0f, heading, 0.0f) * platform::math::kForward;
    platform::Vec3 p = t.position() - behind * distance;
    p.y = y0;
    // The follower turns with its new heading, which keeps it facing the target; left at its old heading
    // it would never swing round behind a target that turns.
    platform::Quat tilt = platform::math::Inverse(platform::math::AngleAxis(current, platform::math::kUp)) *
                          myTransform->rotation();
    myTransform->SetPositionAndRotation(p, platform::math::AngleAxis(heading, platform::math::kUp) * tilt);
}

void SmoothLookAtHorizontal::Awake() {
    myTransform = &transform();
}

void SmoothLookAtHorizontal::LateUpdate() {
    platform::GameObject* goal = target.Get();
    if (!goal)
        return;
    platform::Vec3 to = goal->transform().position() - myTransform->position();
    if (!smooth) {
        // Standing on the target gives no direction to snap to.
        if (platform::math::Magnitude(to) > 1e-6f)
            myTransform->SetRotation(platform::math::LookRotation(to, platform::math::kUp));
        return;
    }
    to.y = 0.0f;
    if (platform::math::Magnitude(to) <= 1e-6f)
        return; // straight above or below: no heading to turn to
    // Only the heading moves; whatever tilt the node has is kept.
    platform::Quat current = myTransform->rotation();
    float yaw = myTransform->eulerAngles().y;
    platform::Quat heading = platform::math::AngleAxis(yaw, platform::math::kUp);
    platform::Quat tilt = platform::math::Inverse(heading) * current;
    platform::Quat wanted = platform::math::LookRotation(to, platform::math::kUp);
    platform::Quat turned = platform::math::Slerp(heading, wanted, scene().time().deltaTime * damping);
    myTransform->SetRotation(turned * tilt);
}
