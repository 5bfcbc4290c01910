/*
 * Start looks the camera up by tag once; the physics steps reuse that reference, and without it
 * the object stays put.
 */
#include "world/rain_conrtoller.h"

void RainConrtoller::Start() {
    _Player = scene().FindWithTag("MainCamera");
}

void RainConrtoller::FixedUpdate() {
    platform::GameObject* camera = _Player.Get();
    if (!camera)
        return;
    platform::Vec3 at = camera->transform().position();
    platform::Vec3 own = transform().position();
    transform().SetPosition(platform::Vec3(at.x, own.y, at.z));
}
