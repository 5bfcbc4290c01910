/*
 * Checks terrain heights at chosen points of a shape with one basin and one pit, then the grid
 * sampled from that same shape.
 */
#include <gtest/gtest.h>

#include "scene/terrain.h"

namespace {

scene::TerrainShape DefaultLike() {
    scene::TerrainShape ground;
    ground.basins.push_back({{90, -90}, {{18, -4}, {26, -1.4f}, {34, -1.0f}}, 38});
    ground.pits.push_back({{150, 150}, 12, -20});
    return ground;
}

// Rings are flat steps: 22 from the lake centre lies between radii 18 and 26 and takes -1.4. Only
// the bank slopes, from -1.0 at 34 to 0 at 38, so 36 gives -0.5. The pit's 12 is a full width, so
// 6.1 from its centre is already outside.
TEST(Terrain, HeightsFollowTheRingsBanksAndPits) {
    scene::TerrainShape ground = DefaultLike();
    struct Case {
        float x, z, expected;
    };
    const Case cases[] = {
        {0, -10, 0},                                                         // the spawn: open plain
        {90, -90, -4},                                                       // lake centre: deep core
        {90 + 18, -90, -4},                                                  // core edge belongs to the core
        {90 + 22, -90, -1.4f}, {90 + 30, -90, -1.0f}, {90 + 36, -90, -0.5f}, // halfway up the bank
        {90 + 40, -90, 0},     {150, 150, -20},                              // pit floor
        {156.1f, 150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z);
        EXPECT_NEAR(scene::TerrainHeightAt(ground, c.x, c.z), c.expected, 1e-4f);
    }
}

TEST(Terrain, SamplingCoversTheSquareCentredOnTheOrigin) {
    scene::TerrainShape ground = DefaultLike();
    scene::TerrainSamples s = scene::SampleTerrain(ground);
    EXPECT_EQ(s.width, 201);
    EXPECT_EQ(s.length, 201);
    EXPECT_EQ(s.heights.size(), 201u * 201u);
    EXPECT_FLOAT_EQ(s.origin.x, -200.0f);
    // Sample (145, 55) is world (90, -90).
    EXPECT_FLOAT_EQ(s.heights[55 * 201 + 145], -4.0f);
}

} // namespace
