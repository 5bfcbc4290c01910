#pragma once

#include <cstdint>

namespace platform {

// The scene's clock. Scaled time drives fixed steps, deferred calls and routines; unscaled time drives
// what must keep pace with the player's real time (HUD tweens, particles told to ignore the scale).
struct Time {
    float deltaTime = 0.0f;         // scaled; equals fixedDeltaTime inside a fixed step
    float unscaledDeltaTime = 0.0f; // real seconds this frame
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f; // a change takes effect at the next step, even inside a frame
    float maximumDeltaTime = 1.0f / 3.0f;
    double time = 0.0;         // scaled seconds since the scene started
    double unscaledTime = 0.0; // real seconds since the scene started
    double fixedTime = 0.0;    // scaled time consumed by fixed steps
    uint64_t frameCount = 0;
    uint64_t fixedStepCount = 0;
    bool inFixedStep = false;
};

} // namespace platform
