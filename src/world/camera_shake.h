#pragma once

// A gentle hand-held sway: two slow, wide noise sources and two quick, small ones move the object about
// the position it was made at, in its x and y.

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {
class Random;
}

// A smooth random signal in [-1, 1], each source starting at its own point of the noise field.
class Noise {
public:
    Noise() = default;
    Noise(platform::Random& random, float speed);

    platform::Vec2 seed{0.0f};
    float speed = 0.0f;

    float Update(float deltaTime);
};

class CameraShake : public platform::Component {
public:
    float bigRadius = 3.0f;
    float bigSpeed = 0.5f;
    float smallRadius = 0.5f;
    float smallSpeed = 2.0f;
    platform::Vec3 initPos{0.0f};
    Noise noiseBigX, noiseBigY, noiseSmallX, noiseSmallY;
    platform::Transform* myTransform = nullptr;

    void Awake() override;
    void Update() override;
};
