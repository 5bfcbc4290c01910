#pragma once

// Props that turn by themselves: a windmill's sails (Rotate, in its own frame, scaled by frame time) and
// a floating pickup (RotateConstantly, a fixed amount per physics step about the world's vertical).

#include "platform/math.h"
#include "platform/scene.h"

class Rotate : public platform::Component {
public:
    platform::Vec3 axis{0.0f};
    float rate = 0.0f;

    void Update() override;

private:
    bool haveTurn_ = false;
    platform::Vec3 lastTurn_{0.0f};
    platform::Quat lastTurnRotation_ = platform::math::kIdentity;
};

class RotateConstantly : public platform::Component {
public:
    float rotationSpeed = 0.0f; // degrees per fixed step, whatever the step's length
    platform::Transform* myTransform = nullptr;

    void Awake() override;
    void FixedUpdate() override;
};
