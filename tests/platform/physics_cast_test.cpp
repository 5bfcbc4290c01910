/*
 * Builds small scenes and checks what rays, line casts and sphere overlaps report, and when the
 * stamps that let a cast be remembered change. The ray and line cast tables share one scene and
 * one checker, which compares object, shape, distance and normal with values worked out from the
 * scene's measurements. The later tests change a scene, then step or sync it and cast again,
 * because a moved transform reaches the casts only at that point. Each test builds its own scene,
 * so nothing carries over between them, but within a test the changes often build on one another.
 */
#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include "physics_test_support.h"
#include "platform/random.h"

using namespace physics_test;

namespace {

constexpr int kWater = 4, kWall = 3, kBall = 5, kCart = 6;

// A floor (top at y = 0), a trigger water volume on it, a wall, a floating ball, and a body made of a
// capsule and a box.
struct CastScene : PhysicsScene {
    // Neither this constructor nor the tests on this scene take a step, so colliders must be found
    // as soon as they are added. The order here is also the order of registration that the overlap
    // test expects.
    CastScene() {
        Box(Object("floor", {0, -0.5f, 0}), {20, 1, 20});
        GameObject& water = Object("water", {0, 1, 0});
        water.SetLayer(kWater);
        // Spans -2 to 2 in x and z and 0 to 2 in y, so a ray from {0, 1, 0} starts inside it.
        Box(water, {4, 2, 4}, true);
        GameObject& wall = Object("wall", {5, 1, 0});
        wall.SetLayer(kWall);
        // Its near face is at x = 4.5 and its far one at 5.5, which hides the ball from a ray
        // going east at y = 1 unless the mask leaves the wall out.
        Box(wall, {1, 2, 4});
        GameObject& ball = Object("ball", {8, 1, 0});
        ball.SetLayer(kBall);
        FloatingBody(ball);
        Sphere(ball, 0.5f);
        GameObject& cart = Object("cart", {0, 1, 8});
        cart.SetLayer(kCart);
        FloatingBody(cart);
        // Keeps its default size. The cases count on a radius of 0.5: from z = 5 the capsule at z
        // = 8 is met after 2.5.
        cart.AddComponent<CapsuleCollider>();
        // The offset puts the box at x from 1.5 to 2.5, clear of the capsule, so a cast can meet
        // either one alone.
        Box(cart, Vec3(1.0f)).SetCenter({2, 0, 0});
    }
};

// One row for both the ray and the line cast tables. Line casts don't read maxDistance, and a row
// without an object has its shape, distance and normal ignored.
struct HitCase {
    const char* name;
    Vec3 from;
    Vec3 direction; // for line casts: the end point
    float maxDistance;
    uint32_t mask;
    const char* object; // nullptr for a miss
    ColliderShape shape;
    float distance;
    Vec3 normal;
};

// A miss must leave no collider in the hit, so that a caller reusing the struct can't take an
// earlier hit for a new one.
void CheckHit(bool got, const RaycastHit& hit, const HitCase& c) {
    if (!c.object) {
        EXPECT_FALSE(got);
        EXPECT_EQ(hit.collider, nullptr);
        return;
    }
    // The ASSERTs leave only this function: they keep the lines below from following a null
    // pointer, and the caller goes on to its next case.
    ASSERT_TRUE(got);
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.gameObject->name(), c.object);
    EXPECT_EQ(hit.gameObject, &hit.collider->gameObject());
    EXPECT_EQ(hit.collider->shape(), c.shape);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    ExpectVec(hit.normal, c.normal, 1e-4f);
}

TEST(PhysicsCasts, RaycastsReturnTheNearestHitTheirMaskAllows) {
    const uint32_t all = LayerMask::Everything();
    const float inf = std::numeric_limits<float>::infinity();
    const Vec3 down = math::kDown, east = math::kRight;
    // Distances follow from the scene. Down from y = 5 the water's top at 2 is 3 away, and with
    // the water masked out the floor at 0 is 5 away. East from x = 0 the wall's face is 4.5 away,
    // so a length of 4.4 falls just short. Malformed input, such as a zero direction, a negative
    // length or a NaN origin, must be a plain miss.
    const HitCase cases[] = {
        {"trigger volumes are hit", {0, 5, 0}, down, 10, all, "water", ColliderShape::Box, 3, math::kUp},
        {"the mask skips the water",
         {0, 5, 0},
         down,
         10,
         LayerMask::Everything().Without(kWater),
         "floor",
         ColliderShape::Box,
         5,
         math::kUp},
        {"a ray from inside a volume ignores it",
         {0, 1, 0},
         down,
         10,
         all,
         "floor",
         ColliderShape::Box,
         1,
         math::kUp},
        {"nearest of several along the ray",
         {0, 1, 0},
         east,
         20,
         all,
         "wall",
         ColliderShape::Box,
         4.5f,
         math::kLeft},
        {"only the ball's layer",
         {0, 1, 0},
         east,
         20,
         LayerMask::Of({kBall}),
         "ball",
         ColliderShape::Sphere,
         7.5f,
         math::kLeft},
        {"short of the wall", {0, 1, 0}, east, 4.4f, all, nullptr, ColliderShape::Box, 0, {}},
        {"an empty mask", {0, 5, 0}, down, 10, LayerMask::Nothing(), nullptr, ColliderShape::Box, 0, {}},
        {"the box part of a two-collider body",
         {4, 1, 8},
         math::kLeft,
         10,
         LayerMask::Of({kCart}),
         "cart",
         ColliderShape::Box,
         1.5f,
         math::kRight},
        {"the capsule part of it",
         {0, 1, 5},
         math::kForward,
         10,
         all,
         "cart",
         ColliderShape::Capsule,
         2.5f,
         math::kBack},
        {"an unnormalized direction",
         {0, 5, 0},
         {0, -7, 0},
         10,
         all,
         "water",
         ColliderShape::Box,
         3,
         math::kUp},
        {"an infinite distance",
         {0, 500, 0},
         down,
         inf,
         LayerMask::Of({0}),
         "floor",
         ColliderShape::Box,
         500,
         math::kUp},
        {"a zero direction", {0, 5, 0}, {0, 0, 0}, 10, all, nullptr, ColliderShape::Box, 0, {}},
        {"a negative distance", {0, 5, 0}, down, -1, all, nullptr, ColliderShape::Box, 0, {}},
        {"a NaN origin", {std::nanf(""), 5, 0}, down, 10, all, nullptr, ColliderShape::Box, 0, {}},
    };
    CastScene w;
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        hit.distance = -1; // a miss must clear it
        bool got = w.physics.Raycast(c.from, c.direction, c.maxDistance, hit, c.mask);
        CheckHit(got, hit, c);
        // Normalizing shows that distance is in world units and not in lengths of the direction
        // given: with {0, -7, 0} from y = 5 a distance of 3 must mean y = 2.
        if (got)
            ExpectVec(hit.point, c.from + math::Normalized(c.direction) * c.distance, 1e-4f);
    }
}

// A ray that starts inside a box passes out of it unhit; inside a sphere, off its centre, Bullet may meet
// the sphere where the ray starts. Play depends on both answers, so the header promises exactly these.
TEST(PhysicsCasts, RaysStartingInsideABoxLeaveItButInsideASphereMayHitItAtOnce) {
    CastScene w;
    RaycastHit hit;
    // Starts inside the water, whose own faces must not be reported on the way out.
    ASSERT_TRUE(w.physics.Raycast({1, 1.5f, 0.5f}, math::kDown, 10, hit));
    EXPECT_EQ(hit.gameObject->name(), "floor");
    // Starts inside the wall. The ball doesn't stop the ray either: at y = 1.5 and z = 0.5 it
    // passes 0.71 from the ball's centre, outside its radius of 0.5.
    EXPECT_FALSE(w.physics.Raycast({5.2f, 1.5f, 0.5f}, math::kRight, 10, hit))
        << "out of the wall, nothing beyond";
    // Starts about 0.22 from the ball's centre, so inside it and off centre.
    ASSERT_TRUE(w.physics.Raycast({8.2f, 1.1f, 0}, math::kDown, 10, hit));
    EXPECT_EQ(hit.gameObject->name(), "ball");
    EXPECT_FLOAT_EQ(hit.distance, 0.0f);
}

TEST(PhysicsCasts, LinecastsStopAtTheFirstHitOnTheSegment) {
    const uint32_t all = LayerMask::Everything();
    // The hit distance is in world units, not a fraction of the segment: from x = -3 to 10 the
    // water's side at -2 is 1 away, where a fraction would give 1/13. The segment ending at -2.1
    // stops 0.1 before it.
    const HitCase cases[] = {
        {"enters the water first",
         {-3, 1, 0},
         {10, 1, 0},
         0,
         all,
         "water",
         ColliderShape::Box,
         1,
         math::kLeft},
        {"the other way meets the ball",
         {10, 1, 0},
         {-3, 1, 0},
         0,
         all,
         "ball",
         ColliderShape::Sphere,
         1.5f,
         math::kRight},
        {"masked down to the wall",
         {-3, 1, 0},
         {10, 1, 0},
         0,
         LayerMask::Of({kWall}),
         "wall",
         ColliderShape::Box,
         7.5f,
         math::kLeft},
        {"ends before the water", {-3, 1, 0}, {-2.1f, 1, 0}, 0, all, nullptr, ColliderShape::Box, 0, {}},
        {"zero length", {3, 1, 0}, {3, 1, 0}, 0, all, nullptr, ColliderShape::Box, 0, {}},
    };
    CastScene w;
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        CheckHit(w.physics.Linecast(c.from, c.direction, hit, c.mask), hit, c);
    }
}

TEST(PhysicsCasts, HeightfieldHitsMatchTheTerrainsHeightAndNormal) {
    PhysicsScene w;
    Random random(7);
    GameObject& ground = w.Object("ground", {3, -2, 5});
    // 33 samples 0.75 apart span 24 m. With the object's offset that is x from -9 to 15 and z from
    // -7 to 17.
    TerrainCollider& t =
        w.Terrain(ground, 33, 33, 0.75f, {-12, 0, -12}, [&](int, int) { return random.Range(-4.0f, 6.0f); });
    for (int i = 0; i < 300; ++i) {
        // Stays 0.1 m inside the terrain's edges, so each ray has ground below it.
        float x = random.Range(-8.9f, 14.9f), z = random.Range(-6.9f, 16.9f);
        SCOPED_TRACE(testing::Message() << "at " << x << ", " << z);
        RaycastHit hit;
        ASSERT_TRUE(w.physics.Raycast({x, 50, z}, math::kDown, 100, hit));
        EXPECT_EQ(hit.collider, &t);
        // Random heights seldom leave a cell's four corners on one plane, so the two agree only if
        // the cast and HeightAt split the cell into the same triangles.
        EXPECT_NEAR(hit.point.y, t.HeightAt(x, z), 2e-4f);
        ExpectVec(hit.normal, t.NormalAt(x, z), 1e-3f);
    }
    // From below the surface faces the ray too.
    RaycastHit hit;
    ASSERT_TRUE(w.physics.Raycast({0, -40, 0}, math::kUp, 100, hit));
    EXPECT_LT(hit.normal.y, 0.0f);
}

TEST(PhysicsCasts, CastsSeeBodiesWhereTheLastStepLeftThemAndStaticsOnceSynced) {
    PhysicsScene w;
    GameObject& carrier = w.Object("carrier", {0, 0, 0});
    // Ten steps at 5 m/s make 1 m, so a step is 0.02 s.
    w.FloatingBody(carrier).SetVelocity({0, 0, 5});
    w.Sphere(carrier, 0.5f);
    GameObject& sensor = w.Object("sensor", {0, 3, 0}, &carrier.transform());
    // Has no body of its own, so it must be carried along by its parent's.
    w.Sphere(sensor, 0.5f, true);
    GameObject& post = w.Object("post", {-5, 0, 0});
    w.Box(post, Vec3(1.0f));
    w.Steps(10); // both 1 m further along z

    RaycastHit hit;
    ASSERT_TRUE(w.physics.Raycast({0, 0, 10}, math::kBack, 20, hit));
    EXPECT_EQ(hit.gameObject, &carrier);
    // The centre has reached z = 1 and the ray comes from z = 10, so it meets the near side at 1 +
    // 0.5.
    EXPECT_NEAR(hit.point.z, 1.5f, 1e-4f);
    ASSERT_TRUE(w.physics.Raycast({0, 3, 10}, math::kBack, 20, hit));
    EXPECT_EQ(hit.gameObject, &sensor);
    EXPECT_NEAR(hit.point.z, 1.5f, 1e-4f);

    post.transform().SetPosition({-5, 0, 4});
    // Writing the transform alone doesn't move a static collider for casts; the sync below does.
    EXPECT_FALSE(w.physics.Raycast({-5, 5, 4}, math::kDown, 10, hit));
    w.physics.SyncTransforms();
    ASSERT_TRUE(w.physics.Raycast({-5, 5, 4}, math::kDown, 10, hit));
    EXPECT_EQ(hit.gameObject, &post);

    // Gone from the Destroy call on, and while disabled.
    w.scene.Destroy(post);
    EXPECT_FALSE(w.physics.Raycast({-5, 5, 4}, math::kDown, 10, hit));
    sensor.GetComponent<SphereCollider>()->SetEnabled(false);
    EXPECT_FALSE(w.physics.Raycast({0, 3, 10}, math::kBack, 20, hit));
}

// The sync before a step visits only the colliders whose pose, layer or life changed since the last one, so
// every way a static collider's pose can change must reach it: through an ancestor, a read in between that
// leaves the pose fresh before a second write, a scale, a re-parenting. (Layers: the layer-stamp test.)
TEST(PhysicsCasts, StaticsAreFoundWhereTheirOwnOrAnAncestorsLastChangePutThem) {
    PhysicsScene w;
    GameObject& rack = w.Object("rack", {0, 0, 0});
    GameObject& shelf = w.Object("shelf", {40, 0, 0});
    GameObject& post = w.Object("post", {0, 0, 0}, &rack.transform());
    w.Box(post, Vec3(1.0f));
    w.Steps(1);

    struct Change {
        const char* name;
        std::function<void()> make;
        float x;   // where the post stands afterwards
        float top; // and how high it reaches
    };
    // The changes run in order on one scene, so each x builds on the rows before. Scaling the rack
    // by 2 doubles the post's half height to 1 but leaves x at 8, as the post sits at the rack's
    // origin. Hanging it on the shelf with false keeps its local pose, so it lands on the shelf at
    // 40 and loses the rack's scale.
    const Change changes[] = {
        {"rack moved",
         [&] {
             rack.transform().SetPosition({3, 0, 0});
         },
         3, 0.5f},
        {"rack moved again after the post was read",
         [&] {
             rack.transform().SetPosition({4, 0, 0});
             (void)post.transform().position();
             // The read above has brought the post's pose up to date, so this write must mark it
             // as changed again, or the post would still be found at 4.
             rack.transform().SetPosition({6, 0, 0});
         },
         6, 0.5f},
        {"post read, then the rack moved",
         [&] {
             (void)post.transform().position();
             rack.transform().SetPosition({8, 0, 0});
         },
         8, 0.5f},
        {"rack scaled", [&] { rack.transform().SetLocalScale(Vec3(2.0f)); }, 8, 1.0f},
        {"post hung on the shelf", [&] { post.transform().SetParent(&shelf.transform(), false); }, 40, 0.5f},
        {"shelf moved",
         [&] {
             shelf.transform().Translate({-10, 0, 0}, Space::World);
         },
         30, 0.5f},
        {"post moved within the shelf",
         [&] {
             post.transform().SetLocalPosition({-5, 0, 0});
         },
         25, 0.5f},
    };
    // The post's place before the first change.
    float was = 0;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.make();
        w.Steps(1);
        RaycastHit hit;
        ASSERT_TRUE(w.physics.Raycast({c.x, 10, 0}, math::kDown, 20, hit));
        EXPECT_EQ(hit.gameObject, &post);
        EXPECT_NEAR(hit.point.y, c.top, 1e-4f);
        // Scaling leaves x as it was, and there the old place is still the right one.
        if (c.x != was) {
            EXPECT_FALSE(w.physics.Raycast({was, 10, 0}, math::kDown, 20, hit)) << "left behind";
        }
        was = c.x;
    }

    // Two colliders on one transform, and the first of them gone: the other still follows it.
    auto& first = *post.GetComponent<BoxCollider>();
    // Three high, so a hit at y = 1.5 and not 0.5 shows which of the two boxes was met.
    w.Box(post, {1, 3, 1});
    first.SetEnabled(false);
    // The shelf goes from 30 to 20, and the post at -5 within it from 25 to 15.
    shelf.transform().Translate({-10, 0, 0}, Space::World);
    w.Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(w.physics.Raycast({15, 10, 0}, math::kDown, 20, hit));
    EXPECT_EQ(hit.collider, post.GetComponents<BoxCollider>().back());
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-4f);
    EXPECT_FALSE(w.physics.Raycast({25, 10, 0}, math::kDown, 20, hit));
}

// What a cast that meets only bodiless colliders may be remembered by: bodies and their sensors moving leave
// it alone; a static added, moved, disabled or destroyed changes it by the time casts see the change.
TEST(PhysicsCasts, StaticStampChangesExactlyWhenBodilessCollidersDo) {
    PhysicsScene w;
    GameObject& carrier = w.Object("carrier", {0, 0, 0});
    w.FloatingBody(carrier).SetVelocity({0, 0, 5});
    w.Sphere(carrier, 0.5f);
    w.Sphere(w.Object("sensor", {0, 3, 0}, &carrier.transform()), 0.5f, true);
    GameObject& post = w.Object("post", {-5, 0, 0});
    BoxCollider& box = w.Box(post, Vec3(1.0f));
    // Lets the newly added colliders be taken in before the stamp is read.
    w.Steps(2);

    uint64_t settled = w.physics.staticStamp();
    w.Steps(10);
    // Even a body placed by hand through its transform, with its sensor carried along, must leave
    // the static stamp alone.
    carrier.transform().SetPosition({0, 0, -3});
    w.Steps(1);
    EXPECT_EQ(w.physics.staticStamp(), settled) << "bodies moving";

    struct Change {
        const char* name;
        std::function<void()> make;
    };
    // The rows build on one another: enabling undoes disabling, and destroying the post comes last
    // because the rows before it use its box.
    const Change changes[] = {
        {"moved",
         [&] {
             post.transform().SetPosition({-5, 0, 4});
         }},
        {"added",
         [&] {
             w.Box(w.Object("rock", {6, 0, 0}), Vec3(1.0f));
         }},
        {"resized", [&] { box.SetSize(Vec3(2.0f)); }},
        {"disabled", [&] { box.SetEnabled(false); }},
        {"enabled", [&] { box.SetEnabled(true); }},
        {"destroyed", [&] { w.scene.Destroy(post); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        uint64_t before = w.physics.staticStamp();
        c.make();
        // A moved transform counts only once a step has synced it, so the stamp is compared after
        // one.
        w.Steps(1);
        EXPECT_NE(w.physics.staticStamp(), before);
        before = w.physics.staticStamp();
        // With nothing changed the stamp must rest. If it moved on every step, no remembered cast
        // could ever be used again.
        w.Steps(3);
        EXPECT_EQ(w.physics.staticStamp(), before) << "left alone";
    }
}

// A spinning sensor on one layer must not unsettle casts that can only meet another layer, and a collider
// that changes layer counts as a change on both.
TEST(PhysicsCasts, LayerStampsChangeOnlyWithTheirOwnLayersColliders) {
    PhysicsScene w;
    GameObject& post = w.Object("post", {-5, 0, 0});
    w.Box(post, Vec3(1.0f));
    GameObject& sensor = w.Object("sensor", {5, 0, 0});
    sensor.SetLayer(kWater);
    w.Sphere(sensor, 1.0f, true);
    w.Steps(2);
    const uint32_t ground = LayerMask::Bit(0), water = LayerMask::Bit(kWater);
    // Reads each layer's stamp alone and then the one for both, which must change whenever either
    // layer does.
    auto stamps = [&] {
        return std::array<uint64_t, 3>{w.physics.staticStamp(ground), w.physics.staticStamp(water),
                                       w.physics.staticStamp(ground | water)};
    };

    auto before = stamps();
    for (int i = 0; i < 3; ++i) {
        // Turning a sphere about its own centre changes nothing a ray could meet, yet it counts:
        // the stamp follows the pose, not the resulting shape.
        sensor.transform().Rotate(platform::math::kUp, 10.0f, platform::Space::World);
        w.Steps(1);
        auto now = stamps();
        EXPECT_EQ(now[0], before[0]) << "ground, spin " << i;
        EXPECT_NE(now[1], before[1]) << "water, spin " << i;
        EXPECT_NE(now[2], before[2]) << "both, spin " << i;
        before = now;
    }

    post.transform().SetPosition({-5, 0, 3});
    w.Steps(1);
    auto moved = stamps();
    EXPECT_NE(moved[0], before[0]);
    // The post is on layer 0 only, so its move must not show in the water's stamp.
    EXPECT_EQ(moved[1], before[1]);

    // Both layers are affected: casts on water may have remembered hitting the sensor, and casts
    // on layer 0 may have remembered meeting nothing there.
    sensor.SetLayer(0);
    w.Steps(1);
    auto changed = stamps();
    EXPECT_NE(changed[0], moved[0]) << "joined";
    EXPECT_NE(changed[1], moved[1]) << "left";
}

TEST(PhysicsCasts, OverlapSphereListsEachTouchingColliderOnceInRegistrationOrder) {
    CastScene w;
    auto names = [&](const Vec3& center, float radius, uint32_t mask) {
        // A null left in the list would make the count too high and be followed in the loop below.
        std::vector<Collider*> found{nullptr}; // must be cleared first
        int n = w.physics.OverlapSphere(center, radius, mask, found);
        EXPECT_EQ(n, static_cast<int>(found.size()));
        std::vector<std::string> out;
        for (Collider* c : found)
            out.push_back(c->gameObject().name() + (c->shape() == ColliderShape::Box ? ":box" : ":round"));
        return out;
    };
    using Names = std::vector<std::string>;
    const uint32_t all = LayerMask::Everything();
    // Reaches from y = -0.5 to 1.5, so it touches both the floor and the water standing on it.
    EXPECT_EQ(names({0, 0.5f, 0}, 1, all), (Names{"floor:box", "water:box"}));
    EXPECT_EQ(names({0, 0.5f, 0}, 1, LayerMask::Of({kWater})), (Names{"water:box"}));
    // Both parts of one body are listed separately, capsule first as it was added first. The
    // floor, 2 below the centre, is beyond the radius of 1.5.
    EXPECT_EQ(names({1, 2, 8}, 1.5f, all), (Names{"cart:round", "cart:box"}));
    EXPECT_EQ(names({2, 1, 8}, 0.1f, all), (Names{"cart:box"}));
    EXPECT_EQ(names({0, 50, 0}, 1, all), Names{});
    // A negative radius finds nothing, even where a radius of 1 finds two colliders.
    EXPECT_EQ(names({0, 0.5f, 0}, -1, all), Names{});
}

TEST(PhysicsCasts, LayerMasksAreBitsOfTheLayersInRange) {
    static_assert(LayerMask::Of({1, 3}).bits() == 0b1010u);
    // Dropping layer 1 from 0b1010 leaves 8, and bit 31 adds 0x80000000.
    static_assert(LayerMask::Of({1, 3}).Without(1).With(31).bits() == 0x80000008u);
    static_assert(LayerMask::Everything().Contains(31) && !LayerMask::Nothing().Contains(0));
    // Layers outside 0 to 31 give no bit at all; shifting a 32-bit value by 32 or by a negative
    // count would be undefined.
    static_assert(LayerMask::Bit(32) == 0 && LayerMask::Bit(-1) == 0 &&
                  !LayerMask::Everything().Contains(40));
    // Objects differ from masks here: a layer out of range puts an object on layer 0, while in a
    // mask it adds nothing.
    static_assert(PhysicsLayer(40) == 0 && PhysicsLayer(-2) == 0 && PhysicsLayer(17) == 17);
    // An object with a layer out of range is treated as layer 0.
    PhysicsScene w;
    GameObject& odd = w.Object("odd", {0, 0, 0});
    odd.SetLayer(40);
    w.Box(odd, Vec3(1.0f));
    RaycastHit hit;
    EXPECT_TRUE(w.physics.Raycast({0, 5, 0}, math::kDown, 10, hit, LayerMask::Of({0})));
    EXPECT_FALSE(w.physics.Raycast({0, 5, 0}, math::kDown, 10, hit, LayerMask::Everything().Without(0)));
}

} // namespace
