/*
 * Sums a wide and a quick noise signal per axis and writes the result as an offset from the
 * position recorded in Awake. Awake has to run before Update: it seeds the four sources from the
 * scene's random generator and stores the transform that Update writes through.
 */
#include "world/camera_shake.h"

#include "platform/random.h"
#include "platform/render/noise.h"

Noise::Noise(platform::Random& random, float speed) : speed(speed) {
    float x = random.Range(0.0f, 1.0f);
    float y = random.Range(0.0f, 1.0f);
    seed = platform::Vec2(x, y);
}

float Noise::Update(float deltaTime) {
    seed += platform::Vec2(1.0f, 1.0f) * (speed * deltaTime);
    // Stretches the noise about its middle: 0.5 becomes 0 and 0.75 becomes 0.5.
    return 2.0f * platform::PerlinNoise(seed.x, seed.y) - 1.0f;
}

void CameraShake::Awake() {
    myTransform = &transform();
    initPos = myTransform->position();
    platform::Random& random = scene().random();
    noiseBigX = Noise(random, bigSpeed);
    noiseBigY = Noise(random, bigSpeed);
    noiseSmallX = Noise(random, smallSpeed);
    noiseSmallY = Noise(random, smallSpeed);
}

void CameraShake::Update() {
    float dt = scene().time().deltaTime;
    // One draw per source, in this order, so a seed gives the same sway on every run.
    float bigX = noiseBigX.Update(dt);
    float smallX = noiseSmallX.Update(dt);
    float bigY = noiseBigY.Update(dt);
    float smallY = noiseSmallY.Update(dt);
    // Added to the fixed start, not the current position, so offsets never pile up; the default
    // radii allow 3.5 units per axis.
    myTransform->SetPosition(initPos + platform::Vec3(bigX * bigRadius + smallX * smallRadius,
                                                      bigY * bigRadius + smallY * smallRadius, 0.0f));
}
