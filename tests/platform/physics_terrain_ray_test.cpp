// A ray over one cell of a heightfield is answered without Bullet's walk; the answer must be Bullet's to the
// bit: fraction, normal, triangle and whether it hit at all.

#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/physics/terrain_ray.h"

namespace {

using platform::RaycastOneCell;
using platform::TerrainGrid;

// Keeps the closest hit reported to it. Bullet's walk and the one-cell ray each fill their own
// copy, which are then compared field by field.
struct Nearest : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 0, 0};
    int part = -1, triangle = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override {
        // Only a strictly farther hit is refused, so of two triangles met at the same fraction the
        // one reported last stays. The order of reports therefore shows in the triangle index.
        if (r.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = r.m_hitNormalLocal;
        // -2 means a hit that came without shape info, while -1 stays when there was no hit.
        part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -2;
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -2;
        return r.m_hitFraction;
    }
};

// Stricter than ==: 0.0 and -0.0 differ here, and a NaN matches a NaN with the same bits.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Hills, a flat plain and a sloping hollow, posed as the physics world poses a terrain: centred on its grid
// and on the middle of the heights it was given, here with a floor below every sample.
struct Ground {
    int width, length;
    float cell;
    // The Bullet shape and the grid both read this storage through a raw pointer, so it must not
    // be resized once they are set up.
    std::vector<float> heights;
    float low = -20.0f, high = 0.0f;
    std::unique_ptr<btHeightfieldTerrainShape> shape;
    btCollisionObject object;
    TerrainGrid grid;

    Ground(int w, int l, float c, std::mt19937& rng) : width(w), length(l), cell(c), heights(size_t(w) * l) {
        std::uniform_real_distribution<float> bump(0.0f, 1.0f);
        for (int z = 0; z < l; ++z)
            for (int x = 0; x < w; ++x) {
                float h =
                    3.0f * std::sin(x * 0.37f) * std::cos(z * 0.23f) + (bump(rng) < 0.1f ? bump(rng) : 0.0f);
                // On the test's 81 x 61 grid this flattens columns 21 to 39 of rows 16 to 29.
                if (x > w / 4 && x < w / 2 && z > l / 4 && z < l / 2)
                    h = 0.0f;
                if (x > w / 2 && x < 3 * w / 4 && z > l / 2 && z < 3 * l / 4)
                    h = -4.0f - 0.01f * static_cast<float>(x);
                heights[size_t(z) * w + x] = h;
                high = std::max(high, h);
            }
        shape = std::make_unique<btHeightfieldTerrainShape>(w, l, heights.data(), low, high, 1, false);
        shape->setLocalScaling(btVector3(c, 1, c));
        shape->buildAccelerator();
        object.setCollisionShape(shape.get());
        // Bullet puts a heightfield's origin at the middle of its box. This offset puts sample (0,
        // 0) at x = -40.3, z = -39.6, and a sample of height h at y = h + 0.25.
        object.setWorldTransform(btTransform(
            btQuaternion::getIdentity(),
            btVector3(0.5f * (w - 1) * c - 40.3f, 0.5f * (low + high) + 0.25f, 0.5f * (l - 1) * c - 39.6f)));
        grid = {w, l, low, high, heights.data()};
    }
};

TEST(PhysicsTerrainRay, ARayOverOneCellGetsBulletsOwnAnswer) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (float cell : {2.0f, 1.37f, 0.5f}) {
        SCOPED_TRACE(cell);
        Ground g(81, 61, cell, rng);
        const float spanX = 80 * cell, spanZ = 60 * cell;
        int answered = 0, hits = 0;
        for (int i = 0; i < 40000; ++i) {
            // Around and beyond the grid; straight down short and long, up, slanted, and down a cell's edge.
            btVector3 from(-45.0f + unit(rng) * (spanX + 10), unit(rng) * 14 - 8,
                           -45.0f + unit(rng) * (spanZ + 10));
            btVector3 to = from;
            // 40000 rays in turn make 8000 of each of the five kinds.
            switch (i % 5) {
            case 0:
                to.setY(from.y() - 1.0f);
                break;
            case 1:
                to.setY(from.y() - 300.0f);
                break;
            case 2:
                to.setY(from.y() + 2.0f);
                break;
            case 3:
                // Up to half a cell sideways on each axis, so some of these rays cross into a
                // neighbouring cell.
                to += btVector3(unit(rng) - 0.5f, -unit(rng) * 3, unit(rng) - 0.5f) * cell;
                break;
            default:
                // Snaps x to the nearest grid line: with cells of 2, -37 is 1.65 cells in, rounds
                // to 2 and becomes -36.3.
                from.setX(-40.3f + std::round((from.x() + 40.3f) / cell) * cell);
                to = from;
                to.setY(from.y() - 2.0f);
            }
            Nearest bullet;
            bullet.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            if (i % 7 == 0)
                bullet.m_closestHitFraction = unit(rng); // an earlier collider already hit
            // Copied after the flags and starting fraction are set, so both sides begin alike.
            Nearest ours = bullet;
            const btTransform& pose = g.object.getWorldTransform();
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to), &g.object,
                                            g.shape.get(), pose, bullet);
            // False means the ray was left unanswered, which is allowed for all kinds but the
            // first.
            if (!RaycastOneCell(*g.shape, g.grid, g.object, from, to, ours)) {
                EXPECT_NE(i % 5, 0) << "a short ray straight down is over one cell";
                continue;
            }
            // A miss is an answer too: both sides must then still hold the starting fraction and
            // no object.
            ++answered;
            hits += bullet.m_collisionObject != nullptr;
            ASSERT_TRUE(SameBits(ours.m_closestHitFraction, bullet.m_closestHitFraction) &&
                        ours.m_collisionObject == bullet.m_collisionObject && ours.part == bullet.part &&
                        ours.triangle == bullet.triangle && SameBits(ours.normal.x(), bullet.normal.x()) &&
                        SameBits(ours.normal.y(), bullet.normal.y()) &&
                        SameBits(ours.normal.z(), bullet.normal.z()))
                << "from " << from.x() << " " << from.y() << " " << from.z() << " to " << to.x() << " "
                << to.y() << " " << to.z() << ": " << ours.m_closestHitFraction << " against "
                << bullet.m_closestHitFraction;
        }
        // More than three full kinds of 8000, so declining most rays cannot pass. The floor on
        // hits likewise keeps agreement on misses alone from passing.
        EXPECT_GT(answered, 25000);
        EXPECT_GT(hits, 3000);
    }
}

} // namespace
