#pragma once

// The default world's ground, generated from a few shapes rather than shipped as a height image, so the
// data file stays readable: a flat plain with circular basins (the lake's rings) and square pits.

#include <vector>

#include "platform/math.h"

namespace scene {

struct BasinRing {
    float radius; // outer radius of the ring
    float height; // ground height inside it
};

struct Basin {
    platform::Vec2 center{0.0f};  // (x, z)
    std::vector<BasinRing> rings; // innermost first, radii increasing
    float bankRadius = 0.0f;      // the last ring slopes up to the plain between its radius and this one
};

struct Pit {
    platform::Vec2 center{0.0f};
    float size = 0.0f; // side length of the square hole
    float floor = 0.0f;
};

struct TerrainShape {
    float size = 400.0f; // square, centred on the origin
    float cellSize = 2.0f;
    float baseHeight = 0.0f;
    std::vector<Basin> basins;
    std::vector<Pit> pits;
};

// Ground height of the ground at (x, z), before sampling.
float TerrainHeightAt(const TerrainShape& ground, float x, float z);

// Samples along X and Z, and the heights in row-major order (z outer).
struct TerrainSamples {
    int width = 0;
    int length = 0;
    std::vector<float> heights;
    platform::Vec3 origin{0.0f}; // world position of sample (0, 0) at height 0
};
TerrainSamples SampleTerrain(const TerrainShape& ground);

} // namespace scene
