// A stream of casts that keeps its neighbourhood must answer as the plain cast does, while colliders on its
// layers come, go and move, and once something that moves on its own joins them.

#include <cstring>
#include <string>

#include "physics_test_support.h"

using namespace physics_test;

namespace {

constexpr int kGround = 8, kWall = 9, kWater = 4;

// Compares the bytes, which is stricter than ==: 0 and -0 count as different, while a NaN matches
// a NaN with the same bits.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Puts name and distance into one string, so that a failed comparison prints both answers.
// std::to_string keeps six decimals, so the caller still compares the distances bit by bit.
std::string Describe(bool got, const RaycastHit& h) {
    if (!got)
        return "-";
    return h.gameObject->name() + " at " + std::to_string(h.distance);
}

TEST(PhysicsCastNeighbourhood, AStreamOfCastsAnswersAsPlainCastsWhileItsLayersChange) {
    PhysicsScene w;
    w.Terrain(w.Object("ground", {0, 0, 0}), 41, 41, 1.0f, {-20, 0, -20},
              [](int x, int z) { return 0.3f * std::sin(0.5f * x) + 0.2f * std::cos(0.7f * z); })
        .gameObject()
        .SetLayer(kGround);
    GameObject& water = w.Object("water", {8, -1.5f, 0});
    water.SetLayer(kWater);
    // The water's top is at y = 0, and the terrain swings between -0.5 and 0.5 at most, so along x
    // from 2 to 14 the ground ray can meet either the trigger or the ground first.
    w.Box(water, {12, 3, 12}, true);
    GameObject* walls[6];
    for (int i = 0; i < 6; ++i) {
        walls[i] = &w.Object("wall" + std::to_string(i), {-6.0f + 2.5f * static_cast<float>(i), 0.5f, 1.5f});
        walls[i]->SetLayer(kWall);
        w.Box(*walls[i], {0.5f, 1, 0.5f});
    }
    w.Steps(1);

    const uint32_t mask = LayerMask::Of({kGround, kWall, kWater});
    // One neighbourhood for each stream, declared outside the loop so that what a frame leaves in
    // it is there for the next.
    CastNeighbourhood ground, ahead;
    int hitsAhead = 0;
    // An animal walking across the field, its ground ray and the one ahead of it cast every frame.
    for (int frame = 0; frame < 400; ++frame) {
        SCOPED_TRACE(frame);
        const float t = 0.05f * static_cast<float>(frame);
        // Over the 400 frames t runs from 0 to 19.95, which takes the animal from x = -9 to 10.95,
        // with z between 0.2 and 0.8.
        const Vec3 at{-9.0f + t, 0.2f, 0.5f + 0.3f * std::sin(t)};
        const Vec3 forward = math::Normalized(Vec3(1.0f, 0.0f, 0.8f * std::cos(t)));
        struct Ray {
            Vec3 from, dir;
            float length;
            // A pointer, because the rays are built anew each frame while the neighbourhood has to
            // outlive them.
            CastNeighbourhood* near;
        };
        for (const Ray& r :
             {Ray{at + Vec3(0, 0.5f, 0), math::kDown, 1.0f, &ground}, Ray{at, forward, 5.0f, &ahead}}) {
            RaycastHit plain, kept;
            bool got = w.physics.Raycast(r.from, r.dir, r.length, plain, mask);
            // Cast right after the plain one with no step or change in between, so both see the
            // same world and a difference can only come from the neighbourhood.
            bool gotKept = w.physics.Raycast(r.from, r.dir, r.length, kept, mask, *r.near);
            ASSERT_EQ(Describe(gotKept, kept), Describe(got, plain));
            if (got) {
                EXPECT_EQ(kept.collider, plain.collider);
                EXPECT_TRUE(SameBits(kept.distance, plain.distance));
                EXPECT_TRUE(SameBits(kept.normal.x, plain.normal.x) &&
                            SameBits(kept.normal.y, plain.normal.y) &&
                            SameBits(kept.normal.z, plain.normal.z));
                // The prefix test also counts wall-late and wall-rolling, which join the layer
                // during the walk.
                hitsAhead += r.near == &ahead && plain.gameObject->name().rfind("wall", 0) == 0;
            }
        }
        // The layers change under the stream.
        if (frame == 60) {
            // Two metres ahead is well within the 5 m ray. The change comes after this frame's
            // casts, so the next frame is the first that can show a stale answer.
            GameObject& late = w.Object("wall-late", at + forward * 2.0f);
            late.SetLayer(kWall);
            w.Box(late, {0.5f, 2, 0.5f});
        }
        if (frame == 120)
            walls[3]->transform().SetPosition(at + forward * 3.0f + Vec3(0, 0.5f, 0));
        if (frame == 180)
            w.scene.Destroy(*walls[4]);
        if (frame == 240) {
            GameObject& rolling = w.Object("wall-rolling", at + forward * 2.5f + Vec3(0, 0.5f, 0));
            rolling.SetLayer(kWall);
            w.Box(rolling, {0.6f, 0.6f, 0.6f});
            // Unlike the other walls, it keeps moving by its velocity, with no further call from
            // the test.
            w.FloatingBody(rolling).SetVelocity({0.3f, 0, 0});
        }
        w.Steps(1);
    }
    // Without this the test could pass with the ray ahead meeting no wall at all, comparing one
    // miss with another.
    EXPECT_GT(hitsAhead, 20);
}

TEST(PhysicsCastNeighbourhood, ANeighbourhoodCarriedToAnotherWorldIsGatheredThere) {
    // Two worlds whose layers have changed as often, so only the world tells their neighbourhoods apart.
    PhysicsScene first, second;
    GameObject& a = first.Object("near wall", {0, 0.5f, 2});
    a.SetLayer(kWall);
    first.Box(a, {4, 1, 0.5f});
    GameObject& b = second.Object("far wall", {0, 0.5f, 4});
    b.SetLayer(kWall);
    second.Box(b, {4, 1, 0.5f});
    first.Steps(1);
    second.Steps(1);
    CastNeighbourhood near;
    const uint32_t mask = LayerMask::Of({kWall});
    // Going back to the first world checks that the switch works both ways. An answer carried over
    // would name the wrong wall: their near faces are at z = 1.75 and 3.75.
    for (PhysicsScene* w : {&first, &second, &first}) {
        RaycastHit hit;
        ASSERT_TRUE(w->physics.Raycast({0, 0.5f, 0}, math::kForward, 10, hit, mask, near));
        EXPECT_EQ(hit.gameObject->name(), w == &first ? "near wall" : "far wall");
    }
}

} // namespace
