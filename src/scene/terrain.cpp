/*
 * Computes ground heights from a list of shapes. The plain's height is the starting value and
 * basins and pits can only lower it, so where shapes overlap the deepest wins and their order does
 * not matter. SampleTerrain evaluates the same function at each point of a regular grid.
 */
#include "scene/terrain.h"

#include <cmath>

namespace scene {

float TerrainHeightAt(const TerrainShape& ground, float x, float z) {
    float h = ground.baseHeight;
    for (const Basin& b : ground.basins) {
        float d = std::hypot(x - b.center.x, z - b.center.y);
        if (b.rings.empty())
            continue;
        bool inside = false;
        // The first ring that covers the point decides, which is why the radii must increase.
        for (const BasinRing& r : b.rings) {
            if (d <= r.radius) {
                h = std::min(h, r.height);
                inside = true;
                break;
            }
        }
        if (!inside && d < b.bankRadius) {
            const BasinRing& last = b.rings.back();
            // With a last radius of 40, a bank radius of 50 and d at 45, t is 0.5 and the height
            // lies midway between ring and plain.
            float span = b.bankRadius - last.radius;
            float t = span > 0.0f ? (d - last.radius) / span : 1.0f;
            h = std::min(h, last.height + (ground.baseHeight - last.height) * t);
        }
    }
    for (const Pit& p : ground.pits) {
        float half = p.size * 0.5f;
        if (std::abs(x - p.center.x) <= half && std::abs(z - p.center.y) <= half)
            h = std::min(h, p.floor);
    }
    return h;
}

TerrainSamples SampleTerrain(const TerrainShape& ground) {
    TerrainSamples out;
    float cell = ground.cellSize > 0.0f ? ground.cellSize : 1.0f;
    // 400 over 2 gives 200 cells, so 201 samples a side from -200 to 200. The cell keeps its size
    // and the extent gives way: size 5 with cell 2 becomes 3 cells, 6 across.
    int cells = std::max(1, static_cast<int>(std::lround(ground.size / cell)));
    out.width = out.length = cells + 1;
    float half = static_cast<float>(cells) * cell * 0.5f;
    out.origin = {-half, 0.0f, -half};
    out.heights.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.length));
    for (int iz = 0; iz < out.length; ++iz)
        for (int ix = 0; ix < out.width; ++ix)
            out.heights[static_cast<size_t>(iz) * static_cast<size_t>(out.width) + static_cast<size_t>(ix)] =
                TerrainHeightAt(ground, -half + static_cast<float>(ix) * cell,
                                -half + static_cast<float>(iz) * cell);
    return out;
}

} // namespace scene
