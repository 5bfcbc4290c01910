// The box answers a cast takes without Bullet's own ray test must be the ones that test gives: no hit from a
// start deep inside, none before the ray reaches the box.

#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <cmath>
#include <random>
#include <string>

#include "platform/physics/box_ray.h"

namespace {

using platform::RayEntersBox;
using platform::RayStartsDeepInBox;

struct Nearest : btCollisionWorld::RayResultCallback {
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        return r.m_hitFraction;
    }
};

// A box posed as the physics world poses a collider with no body, and Bullet's ray test of it.
struct PosedBox {
    btBoxShape shape;
    btTransform pose;
    btCollisionObject object;

    PosedBox(const btVector3& half, const btVector3& at,
             const btQuaternion& turn = btQuaternion::getIdentity())
        : shape(half), pose(turn, at) {
        object.setCollisionShape(&shape);
        object.setWorldTransform(pose);
    }
    // The fraction Bullet's test hits at, or -1.
    double Bullet(const btVector3& from, const btVector3& to) {
        Nearest cb;
        cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to), &object, &shape, pose,
                                        cb);
        return cb.hasHit() ? cb.m_closestHitFraction : -1.0;
    }
    // A point given in the inner box's own units (each axis over its inner half extent).
    btVector3 At(double u, double v, double w) const {
        const btVector3& inner = shape.getImplicitShapeDimensions();
        const btVector3& o = pose.getOrigin();
        return btVector3(o.x() + static_cast<float>(u * inner.x()), o.y() + static_cast<float>(v * inner.y()),
                         o.z() + static_cast<float>(w * inner.z()));
    }
};

// The world's water slab (under the water plane at -1.1) and boxes across the proportions the answer covers.
struct Shape {
    const char* name;
    btVector3 half, at;
};
const Shape kShapes[] = {
    {"water slab", {200, 3, 200}, {0, -1.1f + -3.0f, 0}},
    {"rock", {1.5f, 1.5f, 1.5f}, {6, 1.5f, -14}},
    {"plate", {40, 2, 30}, {-50, 0, 70}},
    {"thinnest plate", {120, 1.25f, 100}, {10, -5, 10}},
    {"upright plate", {3, 60, 50}, {0, 30, 0}},
};

btVector3 RandomDirection(std::mt19937& rng) {
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    float a = angle(rng), b = angle(rng);
    return btVector3(std::sin(a) * std::cos(b), std::sin(b), std::cos(a) * std::cos(b));
}

TEST(PhysicsBoxRay, BulletHitsNothingFromEveryStartAnsweredAsDeepInside) {
    // Starts uniform in the inner box and others just off the planes where Bullet's test can hit; every
    // start answered without Bullet must get no hit from it, whatever the ray's direction and length.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), length(0.05, 50.0);
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        PosedBox box(s.half, s.at);
        int answered = 0, uniform = 0;
        for (int i = 0; i < 12000; ++i) {
            double u = unit(rng), v = unit(rng), w = unit(rng);
            if (i % 2) {
                // Just past a band: beside the long diagonal's rectangles or a corner's plane.
                double off = (unit(rng) < 0 ? -1 : 1) *
                             (platform::box_ray::kBand * (1.0 + 0.5 * std::fabs(unit(rng))));
                if (i % 4 == 1)
                    w = v + off * std::sqrt(2.0);
                else
                    w = 1.0 - u - v + off * std::sqrt(3.0);
                if (std::fabs(w) >= 1.0)
                    continue;
            }
            btVector3 from = box.At(u, v, w);
            bool deep = RayStartsDeepInBox(box.shape, box.pose, from);
            if (!deep)
                continue;
            ++answered;
            uniform += i % 2 == 0;
            btVector3 to = from + RandomDirection(rng) * static_cast<float>(length(rng));
            ASSERT_LT(box.Bullet(from, to), 0.0) << "from " << from.x() << " " << from.y() << " " << from.z();
        }
        // Most deep starts are answered, so the water slab's rays skip Bullet's search.
        EXPECT_GT(uniform, 6000 * 6 / 10);
        EXPECT_GT(answered, uniform);
    }
}

TEST(PhysicsBoxRay, StartsWhereBulletMayHitAreLeftToIt) {
    PosedBox slab(kShapes[0].half, kShapes[0].at);
    const double b = platform::box_ray::kBand;
    struct Case {
        const char* name;
        btVector3 from;
    };
    const Case cases[] = {
        {"in the margin under the top", slab.At(0.3, 1.0, 0.2) + btVector3(0, 0.02f, 0)},
        {"outside, above", slab.At(0.3, 1.0, 0.2) + btVector3(0, 0.5f, 0)},
        {"just under the top", slab.At(0.3, 1.0 - b / 2, 0.2)},
        {"by a side", slab.At(1.0 - b / 2, 0.1, -0.4)},
        {"on the long diagonal's rectangle across the thin axis", slab.At(0.4, 0.4, -0.7)},
        {"on the long diagonal's rectangle across the wide axes", slab.At(0.35, 0.1, 0.35)},
        {"on a plane cutting off a corner", slab.At(0.5, 0.3, 0.2)},
        {"at the centre", slab.At(0.0, 0.0, 0.0)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(RayStartsDeepInBox(slab.shape, slab.pose, c.from)) << c.name;
    EXPECT_TRUE(RayStartsDeepInBox(slab.shape, slab.pose, slab.At(0.45, -0.2, -0.44)));

    // Boxes of other proportions, and a turned one, are Bullet's to answer wherever the start is.
    const PosedBox others[] = {
        {{2, 2, 300}, {0, 0, 0}},                                               // a beam
        {{200, 0.5f, 200}, {0, 0, 0}},                                          // thinner than a metre
        {{200, 3, 200}, {0, -4.1f, 0}, btQuaternion(btVector3(0, 1, 0), 0.3f)}, // turned
    };
    for (const PosedBox& o : others)
        EXPECT_FALSE(RayStartsDeepInBox(o.shape, o.pose, o.At(0.45, -0.2, -0.44)));
}

TEST(PhysicsBoxRay, BulletHitsNoBoxBeforeTheRayEntersIt) {
    // Rays from around each box, many of them grazing it: wherever Bullet hits, it is at or past the entry.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        PosedBox box(s.half, s.at);
        int hits = 0;
        for (int i = 0; i < 6000; ++i) {
            btVector3 from = box.At(1.6 * unit(rng), 1.6 * unit(rng), 1.6 * unit(rng));
            btVector3 to = box.At(1.6 * unit(rng), 1.6 * unit(rng), 1.6 * unit(rng));
            if (i % 3 == 0)
                to = from + (to - from) * 0.1f; // short rays that end near a face
            double enters = RayEntersBox(box.shape, box.pose, from, to);
            double hit = box.Bullet(from, to);
            if (hit < 0.0)
                continue;
            ++hits;
            ASSERT_GE(hit, enters) << "from " << from.x() << " " << from.y() << " " << from.z();
        }
        EXPECT_GT(hits, 1000);
    }

    PosedBox slab(kShapes[0].half, kShapes[0].at);
    // Straight down from 2 m over the water's surface, 10 m long: in 5 cm early, at 0.195.
    EXPECT_NEAR(RayEntersBox(slab.shape, slab.pose, {30, 0.9f, 30}, {30, -9.1f, 30}), 0.195, 1e-6);
    EXPECT_GT(RayEntersBox(slab.shape, slab.pose, {30, 0.9f, 30}, {30, -1.0f, 30}), 1.0);  // stops short
    EXPECT_GT(RayEntersBox(slab.shape, slab.pose, {30, 0.9f, 30}, {40, 0.9f, 30}), 1.0);   // passes over
    EXPECT_EQ(RayEntersBox(slab.shape, slab.pose, {30, -2.0f, 30}, {40, -2.0f, 30}), 0.0); // starts inside
    PosedBox turned({200, 3, 200}, {0, -4.1f, 0}, btQuaternion(btVector3(0, 1, 0), 0.3f));
    EXPECT_EQ(RayEntersBox(turned.shape, turned.pose, {30, 0.9f, 30}, {40, 0.9f, 30}), 0.0);
}

} // namespace
