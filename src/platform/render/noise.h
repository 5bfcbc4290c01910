#pragma once

namespace platform {

// Smooth 2D gradient noise in [0, 1], the same for the same point on every run and machine. Integer
// lattice points give 0.5; the value repeats every 256 units. Non-finite input gives 0.5.
float PerlinNoise(float x, float y);

} // namespace platform
