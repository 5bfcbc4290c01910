#pragma once

#include <cstdint>

#include "platform/math.h"

namespace platform {

// The scene's one seeded generator (xoshiro128**), so a seed reproduces a run on every machine.
// Float draws are uniform over [min, max] (both ends reachable); integer draws over [min, max).
class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);

    uint32_t NextU32();
    float Value(); // [0, 1], both ends included
    float Range(float min, float max);
    int Range(int min, int max); // min when max <= min
    Vec3 InsideUnitSphere();
    Vec2 InsideUnitCircle();
    Vec3 OnUnitSphere();

private:
    uint32_t s_[4]{};
};

} // namespace platform
