#pragma once

// Bullet's ray test of a heightfield for a ray whose ends lie over one cell (a ray straight down from an
// animal), without Bullet's walk: that cell's two triangles, their corners worked out as Bullet works them
// out, in Bullet's order and with its indices, through Bullet's own triangle test, reported as Bullet reports
// them. For a heightfield of float samples built with Bullet's default split of the cells (no flipped or
// diamond edges) and its up axis on Y.

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

namespace platform {

struct TerrainGrid {
    int width = 0, length = 0;                // samples along X and Z
    float minHeight = 0.0f, maxHeight = 0.0f; // as the shape was given them
    const float* heights = nullptr;           // the samples it reads, heights[z * width + x]
};

// Runs the test and returns true when the ray's ends lie over one cell (or one place off the grid); returns
// false, having done nothing, when Bullet's walk must cross cells.
bool RaycastOneCell(const btHeightfieldTerrainShape& shape, const TerrainGrid& grid,
                    const btCollisionObject& object, const btVector3& from, const btVector3& to,
                    btCollisionWorld::RayResultCallback& result);

} // namespace platform
