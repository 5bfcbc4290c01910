// Casts walk only the layers their mask names; these check that what they find stays what the whole world
// holds as colliders move, change layer, come and go.

#include <string>
#include <vector>

#include "physics_test_support.h"
#include "platform/random.h"

using namespace physics_test;

namespace {

constexpr int kGround = 8, kSensor = 13, kAnimal = 11, kWall = 9;

std::string NameOf(bool got, const RaycastHit& hit) {
    return got ? hit.gameObject->name() : std::string("-");
}

std::string Down(PhysicsWorld& physics, const Vec3& from, uint32_t mask, float length = 20.0f) {
    RaycastHit hit;
    return NameOf(physics.Raycast(from, math::kDown, length, hit, mask), hit);
}

TEST(PhysicsCastLayers, AMaskedOutTriggerInFrontOfTheGroundIsSkipped) {
    PhysicsScene w;
    GameObject& ground = w.Object("ground", {0, -0.5f, 0});
    ground.SetLayer(kGround);
    w.Box(ground, {50, 1, 50});
    // A field of sensors on the ground, as grass and crops are, and one wall beside them.
    for (int i = 0; i < 40; ++i) {
        GameObject& s = w.Object("sensor" + std::to_string(i),
                                 {static_cast<float>(i % 8) - 4.0f, 0.5f, static_cast<float>(i / 8) - 2.0f});
        s.SetLayer(kSensor);
        w.Box(s, Vec3(0.9f), true);
    }
    GameObject& wall = w.Object("wall", {0, 1, 10});
    wall.SetLayer(kWall);
    w.Box(wall, {4, 2, 1});
    w.Steps(1);

    const uint32_t groundOnly = LayerMask::Of({kGround}), groundAndWall = LayerMask::Of({kGround, kWall});
    EXPECT_EQ(Down(w.physics, {0, 3, 0}, groundOnly), "ground");
    EXPECT_EQ(Down(w.physics, {0, 3, 0}, LayerMask::Everything()), "sensor20");
    EXPECT_EQ(Down(w.physics, {0, 3, 0}, LayerMask::Of({kSensor})), "sensor20");
    EXPECT_EQ(Down(w.physics, {0, 3, 10}, groundAndWall), "wall");
    EXPECT_EQ(Down(w.physics, {0, 3, 10}, groundOnly), "ground");
    EXPECT_EQ(Down(w.physics, {0, 3, 0}, LayerMask::Of({kAnimal})), "-");

    RaycastHit hit;
    ASSERT_TRUE(w.physics.Raycast({0, 3, 0}, math::kDown, 20, hit, groundOnly));
    EXPECT_FLOAT_EQ(hit.distance, 3.0f);
    ExpectVec(hit.normal, math::kUp, 1e-6f);
}

TEST(PhysicsCastLayers, AMaskOfSeveralLayersFindsTheNearestOfEachLayersOwnHits) {
    // Random boxes on three layers; a ray over several layers must find the nearest of what each of its
    // layers finds alone. Crowded layers are walked as trees, sparse ones read as lists; both are here.
    for (int boxes : {30, 240}) {
        SCOPED_TRACE(testing::Message() << boxes << " boxes");
        PhysicsScene w;
        Random random(11);
        const int layers[] = {kGround, kSensor, kWall};
        for (int i = 0; i < boxes; ++i) {
            GameObject& o =
                w.Object("box" + std::to_string(i), {random.Range(-10.0f, 10.0f), random.Range(0.0f, 6.0f),
                                                     random.Range(-10.0f, 10.0f)});
            o.SetLayer(layers[i % 3]);
            o.transform().SetRotation(
                math::Euler({random.Range(0.0f, 90.0f), random.Range(0.0f, 90.0f), 0.0f}));
            w.Box(o, Vec3(random.Range(0.2f, 2.0f), random.Range(0.2f, 2.0f), random.Range(0.2f, 2.0f)),
                  i % 2 == 0);
        }
        w.Steps(1);
        int hits = 0;
        for (int i = 0; i < 300; ++i) {
            Vec3 from{random.Range(-12.0f, 12.0f), random.Range(-1.0f, 8.0f), random.Range(-12.0f, 12.0f)};
            Vec3 dir = math::Normalized(
                Vec3(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)));
            uint32_t mask = LayerMask::Of({layers[i % 3], layers[(i + 1) % 3]});
            SCOPED_TRACE(testing::Message() << "ray " << i);
            RaycastHit all, best;
            bool got = w.physics.Raycast(from, dir, 15, all, mask);
            bool any = false;
            for (int l : {layers[i % 3], layers[(i + 1) % 3]}) {
                RaycastHit one;
                if (w.physics.Raycast(from, dir, 15, one, LayerMask::Of({l})) &&
                    (!any || one.distance < best.distance)) {
                    best = one;
                    any = true;
                }
            }
            ASSERT_EQ(got, any);
            if (!got)
                continue;
            ++hits;
            EXPECT_EQ(all.collider, best.collider);
            EXPECT_EQ(all.distance, best.distance);
            EXPECT_EQ(all.normal, best.normal);
        }
        EXPECT_GT(hits, boxes / 6);
    }
}

TEST(PhysicsCastLayers, CastsFollowCollidersThatMove) {
    PhysicsScene w;
    // Enough others on the animals' and sensors' layers that those are walked as trees.
    for (int i = 0; i < 60; ++i)
        for (int layer : {kAnimal, kSensor}) {
            GameObject& o = w.Object(
                "far", {100.0f + 3.0f * static_cast<float>(i), 1, 50.0f * static_cast<float>(layer)});
            o.SetLayer(layer);
            w.Sphere(o, 0.5f, layer == kSensor);
        }
    GameObject& post = w.Object("post", {0, 0.5f, 0});
    post.SetLayer(kWall);
    w.Box(post, Vec3(1.0f));
    GameObject& runner = w.Object("runner", {0, 1, 20});
    runner.SetLayer(kAnimal);
    w.FloatingBody(runner).SetVelocity({0, 0, -50}); // 1 m a step
    w.Sphere(runner, 0.5f);
    GameObject& cart = w.Object("cart", {20, 1, 0});
    cart.SetLayer(kAnimal);
    w.KinematicBody(cart);
    GameObject& sensor = w.Object("sensor", {20, 3, 0}, &cart.transform());
    sensor.SetLayer(kSensor);
    w.Sphere(sensor, 0.5f, true);
    w.Steps(1);
    const uint32_t animals = LayerMask::Of({kAnimal}), all = LayerMask::Everything();

    // A static moved far: found at its new place once synced, no longer at its old one.
    post.transform().SetPosition({-30, 0.5f, -30});
    w.physics.SyncTransforms();
    EXPECT_EQ(Down(w.physics, {-30, 5, -30}, LayerMask::Of({kWall})), "post");
    EXPECT_EQ(Down(w.physics, {0, 5, 0}, LayerMask::Of({kWall})), "-");

    // A dynamic body is found wherever each step leaves it, across the whole way.
    for (int step = 0; step < 30; ++step) {
        w.Steps(1);
        Vec3 at = runner.transform().position();
        SCOPED_TRACE(testing::Message() << "step " << step << " at z " << at.z);
        RaycastHit hit;
        ASSERT_TRUE(w.physics.Raycast(at + Vec3(0, 5, 0), math::kDown, 10, hit, animals));
        EXPECT_EQ(hit.gameObject, &runner);
        EXPECT_NEAR(hit.point.y, at.y + 0.5f, 1e-4f);
        EXPECT_EQ(Down(w.physics, at + Vec3(0, 5, 3), animals), "-");
    }

    // A kinematic body carried about by its transform, with a trigger riding on it.
    for (int step = 0; step < 10; ++step) {
        Vec3 to{20.0f - 3.0f * static_cast<float>(step), 1.0f, 7.0f * static_cast<float>(step % 3)};
        cart.transform().SetPosition(to);
        w.Steps(1);
        SCOPED_TRACE(testing::Message() << "cart step " << step);
        EXPECT_EQ(Down(w.physics, to + Vec3(0, 10, 0), all), "sensor");
        EXPECT_EQ(Down(w.physics, to + Vec3(0, 10, 0), LayerMask::Of({kSensor})), "sensor");
    }
}

TEST(PhysicsCastLayers, ALayerChangeMovesTheColliderToItsNewLayer) {
    PhysicsScene w;
    GameObject& ground = w.Object("ground", {0, -0.5f, 0});
    ground.SetLayer(kGround);
    w.Box(ground, {20, 1, 20});
    GameObject& rock = w.Object("rock", {0, 0.5f, 0});
    rock.SetLayer(kWall);
    w.Box(rock, Vec3(1.0f));
    GameObject& deer = w.Object("deer", {3, 0.5f, 0});
    deer.SetLayer(kAnimal);
    w.FloatingBody(deer);
    w.Box(deer, Vec3(1.0f));
    w.Steps(1);
    const uint32_t walls = LayerMask::Of({kGround, kWall});

    rock.SetLayer(kSensor);
    deer.SetLayer(kWall);
    // The old layer stops seeing it at once.
    EXPECT_EQ(Down(w.physics, {0, 5, 0}, walls), "ground");
    w.Steps(1);
    EXPECT_EQ(Down(w.physics, {0, 5, 0}, walls), "ground");
    EXPECT_EQ(Down(w.physics, {0, 5, 0}, LayerMask::Of({kSensor})), "rock");
    EXPECT_EQ(Down(w.physics, {3, 5, 0}, walls), "deer");
    EXPECT_EQ(Down(w.physics, {3, 5, 0}, LayerMask::Of({kAnimal})), "-");
    // Out of range reads as layer 0.
    rock.SetLayer(40);
    w.physics.SyncTransforms();
    EXPECT_EQ(Down(w.physics, {0, 5, 0}, LayerMask::Of({0})), "rock");
}

TEST(PhysicsCastLayers, DisabledDeactivatedAndDestroyedCollidersAreGoneAndTheirSlotsReused) {
    PhysicsScene w;
    GameObject& ground = w.Object("ground", {0, -0.5f, 0});
    ground.SetLayer(kGround);
    w.Box(ground, {40, 1, 40});
    GameObject& a = w.Object("a", {0, 0.5f, 0});
    a.SetLayer(kGround);
    BoxCollider& boxA = w.Box(a, Vec3(1.0f));
    GameObject& b = w.Object("b", {5, 0.5f, 0});
    b.SetLayer(kGround);
    w.FloatingBody(b);
    w.Box(b, Vec3(1.0f));
    w.Steps(1);
    const uint32_t mask = LayerMask::Of({kGround});

    boxA.SetEnabled(false);
    EXPECT_EQ(Down(w.physics, {0, 5, 0}, mask), "ground");
    boxA.SetEnabled(true);
    EXPECT_EQ(Down(w.physics, {0, 5, 0}, mask), "a");
    b.SetActive(false);
    EXPECT_EQ(Down(w.physics, {5, 5, 0}, mask), "ground");
    b.SetActive(true);
    EXPECT_EQ(Down(w.physics, {5, 5, 0}, mask), "b");

    w.scene.Destroy(a);
    w.scene.Destroy(b);
    EXPECT_EQ(Down(w.physics, {0, 5, 0}, mask), "ground");
    EXPECT_EQ(Down(w.physics, {5, 5, 0}, mask), "ground");
    w.Steps(1);
    // New colliders take the freed places; each is found where it is, and nothing where the old ones were.
    GameObject& c = w.Object("c", {-8, 0.5f, 3});
    c.SetLayer(kGround);
    w.Box(c, Vec3(1.0f));
    GameObject& d = w.Object("d", {8, 1.5f, -3});
    d.SetLayer(kGround);
    w.FloatingBody(d);
    w.Box(d, Vec3(1.0f));
    EXPECT_EQ(Down(w.physics, {-8, 5, 3}, mask), "c");
    EXPECT_EQ(Down(w.physics, {8, 5, -3}, mask), "d");
    EXPECT_EQ(Down(w.physics, {0, 5, 0}, mask), "ground");
    EXPECT_EQ(Down(w.physics, {5, 5, 0}, mask), "ground");
}

TEST(PhysicsCastLayers, ATieInDistanceGoesToTheColliderRegisteredFirst) {
    // Two boxes in the same place on two layers: the ray meets both at the same distance. Whichever layer
    // each is on, the first registered is hit, and stays first after it is disabled and enabled again.
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "the first on the wall layer" : "the first on the ground layer");
        PhysicsScene w;
        GameObject& first = w.Object("first", {0, 0.5f, 0});
        first.SetLayer(swapped ? kWall : kGround);
        BoxCollider& firstBox = w.Box(first, Vec3(1.0f));
        GameObject& second = w.Object("second", {0, 0.5f, 0});
        second.SetLayer(swapped ? kGround : kWall);
        w.Box(second, Vec3(1.0f));
        w.Steps(3);
        const uint32_t both = LayerMask::Of({kGround, kWall});
        RaycastHit a, b;
        ASSERT_TRUE(w.physics.Raycast({0, 5, 0}, math::kDown, 10, a, LayerMask::Of({kGround})));
        ASSERT_TRUE(w.physics.Raycast({0, 5, 0}, math::kDown, 10, b, LayerMask::Of({kWall})));
        ASSERT_EQ(a.distance, b.distance);
        EXPECT_EQ(Down(w.physics, {0, 5, 0}, both), "first");
        firstBox.SetEnabled(false);
        EXPECT_EQ(Down(w.physics, {0, 5, 0}, both), "second");
        firstBox.SetEnabled(true);
        w.Steps(1);
        EXPECT_EQ(Down(w.physics, {0, 5, 0}, both), "first");
    }
}

TEST(PhysicsCastLayers, ARayStartingInsideAShapeFindsWhatLiesBeyond) {
    PhysicsScene w;
    GameObject& ground = w.Object("ground", {0, -0.5f, 0});
    ground.SetLayer(kGround);
    w.Box(ground, {20, 1, 20});
    GameObject& horse = w.Object("horse", {0, 1, 0});
    horse.SetLayer(kAnimal);
    w.FloatingBody(horse);
    w.Sphere(horse, 0.5f);
    GameObject& aura = w.Object("aura", {0, 1, 0}, &horse.transform());
    aura.SetLayer(kSensor);
    w.Sphere(aura, 2.0f, true);
    w.Steps(1);

    // From the horse's centre, inside it and its aura, on every layer: only the ground lies beyond.
    RaycastHit hit;
    ASSERT_TRUE(w.physics.Raycast({0, 1, 0}, math::kDown, 5, hit));
    EXPECT_EQ(hit.gameObject, &ground);
    EXPECT_FLOAT_EQ(hit.distance, 1.0f);
    EXPECT_FALSE(w.physics.Raycast({0, 1, 0}, math::kUp, 10, hit));
    // From inside the aura, left out by the mask, above the horse.
    EXPECT_EQ(Down(w.physics, {0, 2.5f, 0}, LayerMask::Of({kGround, kAnimal})), "horse");
    EXPECT_EQ(Down(w.physics, {0, 2.5f, 0}, LayerMask::Of({kGround})), "ground");
}

} // namespace
