/*
 * Steps small physics scenes through a set number of fixed steps and compares positions,
 * velocities and logged collisions with values worked out by hand. The helpers build common
 * ground, and small components act from FixedUpdate, so their writes land inside the step loop
 * just as game code's would. Table-driven simulations make a new scene per row, so no body or log
 * entry carries over to the next. The expected numbers rest on a fixed step of 0.02 s and on the
 * scene's own gravity matching the constant used here. Other tests cover terrain height queries,
 * unloading, and two identical runs giving identical results.
 */
#include <cmath>
#include <functional>

#include "physics_test_support.h"

using namespace physics_test;

namespace {

// Has to equal the gravity the scene applies: expected falls and impact speeds are computed from
// it, some to within 1e-3.
constexpr float kG = 9.81f;

// West half flat at -3, east half a ramp rising 0.5 per metre; the object sits at (2, 1, 3), so in the
// world the plateau is at -2 for x <= 2 and the ramp is -2 + 0.5 (x - 2). Negative heights make sure
// Bullet's re-centring on the height range is undone.
TerrainCollider& RampTerrain(PhysicsScene& w) {
    // The grid covers local -8 to 8, so sample 8 is local 0 and world x = 2, where the ramp
    // begins. Sample 12 has height -3 + 0.5 * 4 = -1 and lies at world x = 6, height 0.
    GameObject& ground = w.Object("ground", {2, 1, 3});
    return w.Terrain(ground, 17, 17, 1.0f, {-8, 0, -8},
                     [](int x, int) { return x <= 8 ? -3.0f : -3.0f + 0.5f * static_cast<float>(x - 8); });
}

// A static slab whose top face is at y = 0.
GameObject& Floor(PhysicsScene& w, const char* name = "floor") {
    // Made with Logged so that the floor carries an EventLog; the collision tests read the floor's
    // side of a contact from it.
    GameObject& floor = w.Logged(name, {0, -0.5f, 0});
    w.Box(floor, {40, 1, 40});
    return floor;
}

// Sets the velocity every fixed step, as the game's movement code does.
class Pusher : public Component {
public:
    explicit Pusher(const Vec3& v) : v_(v) {}
    // Needs a Rigidbody on the same object, as the pointer is used unchecked. The whole vector is
    // replaced, so whatever gravity, drag or a contact did to the velocity in the last step is
    // gone.
    void FixedUpdate() override { gameObject().GetComponent<Rigidbody>()->SetVelocity(v_); }

private:
    Vec3 v_;
};

// Computes the resting height from the terrain's own height and normal, drops a body from 1 m
// above it and expects it to settle there. For the sphere on the ramp the ground is at 0 and the
// normal's y is 1 / sqrt(1.25) = 0.894, so the centre rests at 0.5 / 0.894 = 0.559.
TEST(PhysicsBodies, ABodyFallingOnTheHeightfieldRestsAtTheTerrainsHeight) {
    struct Case {
        const char* name;
        float x, z;
        bool capsule;
        float radius, height; // height is the capsule's full length
    };
    const Case cases[] = {
        {"sphere on the plateau", -2.0f, 3.0f, false, 0.5f, 0.0f},
        {"capsule on the plateau", -4.0f, 0.0f, true, 0.5f, 2.0f},
        {"sphere on the ramp", 6.0f, 3.0f, false, 0.5f, 0.0f},
        {"capsule on the ramp, off the grid lines", 6.3f, 7.7f, true, 0.4f, 1.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene w;
        TerrainCollider& terrain = RampTerrain(w);
        float ground = terrain.HeightAt(c.x, c.z);
        // HeightAt takes and returns world coordinates. It is checked against the ramp's formula
        // first, since the expected resting height below is built on it.
        EXPECT_NEAR(ground, c.x <= 2.0f ? -2.0f : -2.0f + 0.5f * (c.x - 2.0f), 1e-5f);
        // The lowest cap touches the slope at radius / cos(slope) above the point under its centre.
        float lift =
            c.radius / terrain.NormalAt(c.x, c.z).y + (c.capsule ? 0.5f * c.height - c.radius : 0.0f);
        GameObject& o = w.Object("body", {c.x, ground + lift + 1.0f, c.z});
        auto& body = o.AddComponent<Rigidbody>();
        // Only vertical movement is left free. On the ramp a free body would slide or roll away
        // from the x and z for which the lift was computed.
        body.SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ |
                            RigidbodyConstraints::FreezeRotation);
        if (c.capsule) {
            auto& cap = o.AddComponent<CapsuleCollider>();
            cap.SetRadius(c.radius);
            cap.SetHeight(c.height);
        } else {
            w.Sphere(o, c.radius);
        }
        // 3 s of simulation; the 1 m fall takes about 0.45 s, and the rest is for settling.
        w.Steps(150);
        EXPECT_NEAR(o.transform().position().y, ground + lift, 0.02f);
        EXPECT_NEAR(body.velocity().y, 0.0f, 0.05f);
    }
}

// A terrain hands a sphere or a capsule only the triangles within its reach; these bodies touch the ground
// only at a peak, on the far side of a cell's diagonal or with the side of a capsule, and must still be held.
TEST(PhysicsBodies, ABodyTouchingTheHeightfieldAtAPeakOrAnEdgeIsStillHeld) {
    // Flat at 0 with a 2 m peak at (4, 4); for x >= 7 a cliff rising to 3 m.
    auto height = [](int x, int z) {
        // One raised sample makes a pyramid across the four cells around it, so a body centred on
        // (4, 4) can touch at a single point. The sphere's centre then rests at 2 + 0.3 = 2.3 and
        // the capsule's at 2 + 1 = 3.
        if (x == 4 && z == 4)
            return 2.0f;
        return x >= 7 ? 3.0f : 0.0f;
    };
    struct Case {
        const char* name;
        // The pushed bodies start at a z that clears the peak: its slopes begin at z = 3, and the
        // sphere at 2.6 with radius 0.3 reaches only 2.9.
        Vec3 start;
        bool capsule;
        Vec3 push; // velocity set every step, gravity off; zero for a fall onto the peak
        Vec3 expected;
        // Loose for the pushed rows, where the stop depends on the cliff's slope and the shape. A
        // body that broke through would travel 2 m/s * 4 s = 8 m and end near x = 10, far outside
        // it.
        float tolerance;
    };
    const Case cases[] = {
        {"sphere dropped on the peak", {4, 4, 4}, false, {}, {4, 2.3f, 4}, 0.02f},
        {"capsule dropped on the peak", {4, 5, 4}, true, {}, {4, 3.0f, 4}, 0.02f},
        // The cliff face between x = 6 and 7 leans at 71 degrees: the side of the capsule meets it first.
        {"capsule pushed into the cliff", {2, 1.2f, 1.3f}, true, {2, 0, 0}, {6.0f, 1.2f, 1.3f}, 0.35f},
        {"sphere pushed into the cliff", {2, 0.8f, 2.6f}, false, {2, 0, 0}, {6.0f, 0.8f, 2.6f}, 0.35f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene w;
        GameObject& ground = w.Object("ground", {0, 0, 0});
        w.Terrain(ground, 10, 10, 1.0f, {0, 0, 0}, height);
        GameObject& o = w.Object("body", c.start);
        auto& body = o.AddComponent<Rigidbody>();
        // A zero push selects the drop: x and z are frozen so the body can't roll off the point it
        // is balanced on.
        if (c.push == Vec3(0.0f)) {
            body.SetConstraints(RigidbodyConstraints::FreezePositionX |
                                RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotation);
        } else {
            // Gravity off and y frozen keep the body at its starting height, so it must be stopped
            // by the cliff face and can't ride up it.
            body.SetUseGravity(false);
            body.SetConstraints(RigidbodyConstraints::FreezePositionY |
                                RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotation);
            o.AddComponent<Pusher>(c.push);
        }
        if (c.capsule) {
            auto& cap = o.AddComponent<CapsuleCollider>();
            cap.SetRadius(0.3f);
            cap.SetHeight(2.0f);
        } else {
            w.Sphere(o, 0.3f);
        }
        w.Steps(200);
        ExpectVec(o.transform().position(), c.expected, c.tolerance);
    }
}

// Distance is velocity * steps * 0.02 s: 3 m/s for 50 steps gives 3 m. The frozen axis must stay
// at 0 although the velocity is written to it in each step.
TEST(PhysicsBodies, VelocitySetEveryStepCoversTheExpectedDistance) {
    struct Case {
        const char* name;
        Vec3 velocity;
        float drag;
        RigidbodyConstraints constraints;
        int steps;
        Vec3 expected;
    };
    const Case cases[] = {
        {"straight", {3, 0, 0}, 0.0f, RigidbodyConstraints::None, 50, {3, 0, 0}},
        {"diagonal", {1, -0.5f, 1}, 0.0f, RigidbodyConstraints::None, 100, {2, -1, 2}},
        // Damping acts within each step, after the velocity was written.
        {"with drag", {4, 0, 0}, 5.0f, RigidbodyConstraints::None, 50, {4 * (1 - 5 * kStep), 0, 0}},
        {"frozen axis", {2, 0, 2}, 0.0f, RigidbodyConstraints::FreezePositionX, 50, {0, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene w;
        GameObject& o = w.Object("walker", {0, 0, 0});
        Rigidbody& body = w.FloatingBody(o);
        // In the drag row 4 m/s is damped to 4 * (1 - 5 * 0.02) = 3.6 before the body moves, and
        // the next step writes 4 again. The loss therefore doesn't compound, and 50 steps cover
        // 3.6 m.
        body.SetDrag(c.drag);
        body.SetConstraints(c.constraints);
        o.AddComponent<CapsuleCollider>();
        o.AddComponent<Pusher>(c.velocity);
        w.Steps(c.steps);
        ExpectVec(o.transform().position(), c.expected, 1e-4f);
    }
}

// Each step multiplies the velocity by 1 - drag * step, so ten steps leave 10 * 0.96^10 = 6.65 m/s
// and 4 * 0.98^10 = 3.27 rad/s. An exponential decay would give 6.70 m/s, which the tolerance
// rejects.
TEST(PhysicsBodies, DragScalesVelocityEachStep) {
    PhysicsScene w;
    GameObject& o = w.Object("coaster", {0, 0, 0});
    Rigidbody& body = w.FloatingBody(o);
    w.Sphere(o, 0.5f);
    body.SetDrag(2.0f);
    body.SetAngularDrag(1.0f);
    body.SetVelocity({10, 0, 0});
    body.SetAngularVelocity({0, 4, 0});
    w.Steps(10);
    EXPECT_NEAR(body.velocity().x, 10.0f * std::pow(1.0f - 2.0f * kStep, 10.0f), 1e-3f);
    EXPECT_NEAR(body.angularVelocity().y, 4.0f * std::pow(1.0f - 1.0f * kStep, 10.0f), 1e-3f);
}

// Force and Acceleration are scaled by the step, Impulse and VelocityChange are not; Force and
// Impulse are divided by mass or inertia, the other two are not. So a force of 10 on mass 2 gives
// 10 / 2 * 0.02 = 0.1 m/s, while the same impulse gives 5 m/s.
TEST(PhysicsBodies, ForcesAndTorquesChangeVelocityByTheirMode) {
    struct Case {
        ForceMode mode;
        bool torque;
        Vec3 amount;
        Vec3 expected; // velocity (or angular velocity) after one step
    };
    // Mass 2 and a sphere of radius 0.5, so the inertia is 0.4 * 2 * 0.25 = 0.2 about every axis.
    const Case cases[] = {
        {ForceMode::Force, false, {10, 0, 0}, {10.0f / 2 * kStep, 0, 0}},
        {ForceMode::Acceleration, false, {10, 0, 0}, {10 * kStep, 0, 0}},
        {ForceMode::Impulse, false, {0, 10, 0}, {0, 5, 0}},
        {ForceMode::VelocityChange, false, {0, 0, 10}, {0, 0, 10}},
        {ForceMode::Force, true, {0, 1, 0}, {0, 1.0f / 0.2f * kStep, 0}},
        {ForceMode::Acceleration, true, {0, 10, 0}, {0, 10 * kStep, 0}},
        {ForceMode::Impulse, true, {1, 0, 0}, {5, 0, 0}},
        {ForceMode::VelocityChange, true, {0, 0, 3}, {0, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << static_cast<int>(c.mode) << (c.torque ? " torque" : " force"));
        PhysicsScene w;
        GameObject& o = w.Object("ball", {0, 0, 0});
        Rigidbody& body = w.FloatingBody(o);
        body.SetMass(2.0f);
        // Angular damping would take its share within the one step and spoil the expected torque
        // results.
        body.SetAngularDrag(0.0f);
        w.Sphere(o, 0.5f);
        if (c.torque)
            body.AddTorque(c.amount, c.mode);
        else
            body.AddForce(c.amount, c.mode);
        w.Steps(1);
        ExpectVec(c.torque ? body.angularVelocity() : body.velocity(), c.expected, 1e-3f);
        // The other kind of velocity must stay zero: a force acts through the centre and causes no
        // spin, and a torque causes no drift.
        ExpectVec(c.torque ? body.velocity() : body.angularVelocity(), Vec3(0.0f), 1e-6f);
    }
}

// Disturbs a standing capsule for 20 steps, then lets it run for 80 more. Tilt is checked through
// the up vector, which a turn about Y leaves alone, so the rows that leave Y free may still yaw.
TEST(PhysicsBodies, FrozenRotationStaysFrozenWhateverPushesTheBody) {
    struct Case {
        const char* name;
        RigidbodyConstraints freeze;
        std::function<void(PhysicsScene&, Rigidbody&)> disturb; // called every step for the first 20
    };
    const Case cases[] = {
        {"torque about every axis",
         RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ,
         [](PhysicsScene&, Rigidbody& b) {
             b.AddTorque({10, 10, 10}, ForceMode::Impulse);
         }},
        {"angular velocity about every axis",
         RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ,
         [](PhysicsScene&, Rigidbody& b) {
             b.SetAngularVelocity({5, 5, 5});
         }},
        {"an off-centre hit", RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ,
         [](PhysicsScene& w, Rigidbody&) {
             // The callback runs in 20 steps but the rock must be thrown only once, so its
             // presence in the scene serves as the flag.
             if (w.scene.Find("rock"))
                 return;
             // Flies along x above the body's centre and 0.3 to the side of it, so the hit would
             // both tilt and turn an unconstrained body.
             GameObject& rock = w.Object("rock", {-3, 1.8f, 0.3f});
             w.FloatingBody(rock).SetVelocity({12, 0, 0});
             w.Sphere(rock, 0.3f);
         }},
        {"everything at once, all rotation frozen", RigidbodyConstraints::FreezeRotation,
         [](PhysicsScene&, Rigidbody& b) {
             b.AddTorque({3, -7, 5}, ForceMode::VelocityChange);
             b.AddForce({50, 0, 20}, ForceMode::Force);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene w;
        Floor(w);
        GameObject& o = w.Object("horse", {0, 1.0f, 0});
        // A starting yaw of 30 degrees sets the body's own X and Z axes apart from the world's, so
        // mixing up the two frames would show as tilt.
        o.transform().SetRotation(math::Euler(0, 30, 0));
        Rigidbody& body = o.AddComponent<Rigidbody>();
        body.SetConstraints(c.freeze);
        o.AddComponent<CapsuleCollider>();
        Quat start = o.transform().rotation();
        for (int i = 0; i < 100; ++i) {
            if (i < 20)
                c.disturb(w, body);
            w.Steps(1);
        }
        ExpectVec(o.transform().up(), math::kUp, 1e-5f);
        // Only the row with all rotation frozen has to keep its heading as well; the others are
        // allowed to turn about Y.
        if (HasConstraint(c.freeze, RigidbodyConstraints::FreezeRotationY)) {
            EXPECT_LT(math::Angle(o.transform().rotation(), start), 1e-3f);
        }
    }
}

// Drops a ball and compares what both sides heard. A fall of 2 m should report sqrt(2 * 9.81 * 2)
// = 6.26 m/s, the speed before the contact stopped the ball.
TEST(PhysicsBodies, CollisionEnterReportsTheRelativeSpeedOnceToBothSides) {
    struct Case {
        float dropHeight; // from the ball's bottom to the floor
    };
    const Case cases[] = {{0.5f}, {2.0f}, {8.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dropped from " << c.dropHeight);
        PhysicsScene w;
        GameObject& floor = Floor(w);
        GameObject& ball = w.Logged("ball", {1, 0.5f + c.dropHeight, 2});
        ball.AddComponent<Rigidbody>();
        w.Sphere(ball, 0.5f);
        w.Steps(200);
        // The 8 m fall takes about 1.3 s of the 4 s run, so the ball lies on the floor for many
        // steps. One entry per side shows that lasting contact isn't reported as a new one.
        EXPECT_EQ(w.log, (Log{"floor*ball", "ball*floor"}));
        const auto& mine = ball.GetComponent<EventLog>()->collisions;
        const auto& theirs = floor.GetComponent<EventLog>()->collisions;
        // These must stop the test on failure, because the checks below index element 0.
        ASSERT_EQ(mine.size(), 1u);
        ASSERT_EQ(theirs.size(), 1u);
        float speed = std::sqrt(2.0f * kG * c.dropHeight);
        // Found within one step of the touch: the speed is off by at most one step of gravity.
        EXPECT_NEAR(mine[0].relativeSpeed, speed, kG * kStep * 1.5f);
        // Compared exactly: both sides must be given the same measurement, not one each.
        EXPECT_EQ(mine[0].relativeSpeed, theirs[0].relativeSpeed);
        EXPECT_EQ(mine[0].gameObject, &floor);
        EXPECT_EQ(theirs[0].collider, ball.GetComponent<SphereCollider>());
        // The normal points from the other object towards the listener, hence up for the ball and
        // down for the floor.
        ExpectVec(mine[0].normal, math::kUp, 1e-3f);
        ExpectVec(theirs[0].normal, math::kDown, 1e-3f);
        // The point lies midway through the overlap found, at most one step's fall deep.
        ExpectVec(mine[0].point, {1, 0, 2}, 0.5f * speed * kStep + 0.01f);
    }
}

TEST(PhysicsBodies, HeadOnBodiesReportTheirClosingSpeed) {
    PhysicsScene w;
    GameObject& a = w.Logged("a", {-2, 0, 0});
    w.FloatingBody(a).SetVelocity({3, 0, 0});
    w.Sphere(a, 0.5f);
    GameObject& b = w.Logged("b", {2, 0, 0});
    w.FloatingBody(b).SetVelocity({-2, 0, 0});
    w.Sphere(b, 0.5f);
    // The surfaces start 3 m apart and close at 3 + 2 = 5 m/s, so they meet after 0.6 s, or 30
    // steps; 60 leave room.
    w.Steps(60);
    ASSERT_EQ(w.log, (Log{"a*b", "b*a"}));
    const auto& hit = a.GetComponent<EventLog>()->collisions.at(0);
    EXPECT_NEAR(hit.relativeSpeed, 5.0f, 1e-3f);
    // Seen from a, the other body is on the +x side, so the normal towards a is -x.
    ExpectVec(hit.normal, {-1, 0, 0}, 1e-3f);
}

TEST(PhysicsBodies, ABodyOfSeveralCollidersReportsThePartThatTouches) {
    PhysicsScene w;
    GameObject& floor = Floor(w);
    GameObject& cart = w.Logged("cart", {0, 2, 0});
    // The cart is held up by one off-centre wheel. Free to rotate it would tip over, and the
    // capsule would touch as well.
    cart.AddComponent<Rigidbody>().SetConstraints(RigidbodyConstraints::FreezeRotation);
    cart.AddComponent<CapsuleCollider>();
    BoxCollider& wheel = w.Box(cart, Vec3(0.5f));
    wheel.SetCenter({1.5f, -1.0f, 0}); // hangs below the capsule, so it lands alone
    w.Steps(100);
    // One entry per side, although the cart has two colliders: the event belongs to the pair of
    // objects, and its collider field names the part that touched.
    EXPECT_EQ(w.log, (Log{"floor*cart", "cart*floor"}));
    const auto& heard = floor.GetComponent<EventLog>()->collisions;
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].collider, &wheel);
    // The wheel's centre is 1 below the cart's origin and its half height is 0.25, so the origin
    // rests at 1.25.
    EXPECT_NEAR(cart.transform().position().y, 1.25f, 0.02f);
}

// A transform write between steps must move the body without clearing the velocity it has
// gathered. After 25 steps it has walked 2.5 m, fallen 9.81 * 0.0004 * 325 = 1.275 m and reached
// 4.905 m/s.
TEST(PhysicsBodies, TranslatingAFallingBodyEachStepKeepsItsFall) {
    PhysicsScene w;
    GameObject& o = w.Object("wanderer", {0, 0, 0});
    Rigidbody& body = o.AddComponent<Rigidbody>();
    body.SetAngularDrag(0.0f);
    w.Sphere(o, 0.5f);
    struct Walk : Component {
        void FixedUpdate() override { transform().Translate({0.1f, 0, 0}, Space::World); }
    };
    o.AddComponent<Walk>();
    const int n = 25;
    w.Steps(n);
    // Semi-implicit Euler: after n steps the fall is g dt^2 n (n + 1) / 2.
    float fall = kG * kStep * kStep * n * (n + 1) / 2.0f;
    ExpectVec(o.transform().position(), {0.1f * n, -fall, 0}, 1e-3f);
    EXPECT_NEAR(body.velocity().y, -kG * kStep * n, 1e-3f);
}

TEST(PhysicsBodies, KinematicBodiesFollowTheirTransformAndPushDynamicOnes) {
    PhysicsScene w;
    GameObject& paddle = w.Logged("paddle", {-3, 0, 0});
    Rigidbody& kinematic = w.KinematicBody(paddle);
    w.Box(paddle, Vec3(1.0f));
    GameObject& ball = w.Logged("ball", {0, 0, 0});
    w.FloatingBody(ball);
    w.Sphere(ball, 0.5f);
    kinematic.AddForce({100, 0, 0}, ForceMode::VelocityChange); // ignored: only transform writes move it
    for (int i = 0; i < 40; ++i) {
        // Moved before each step, so the step sees the new pose. The paddle's face starts at -2.5
        // and meets the ball's surface at -0.5 after about 20 of the 40 moves.
        paddle.transform().Translate({0.1f, 0, 0}, Space::World);
        w.Steps(1);
    }
    ExpectVec(paddle.transform().position(), {1, 0, 0}, 1e-4f);
    // The paddle ends at x = 1 with its face at 1.5, so the ball's centre must be in front of that
    // face.
    EXPECT_GT(ball.transform().position().x, 1.5f);
    ASSERT_GE(w.log.size(), 2u);
    // Only the first two entries are compared, as the ball may leave the paddle and be hit again,
    // which would add more.
    EXPECT_EQ(Log(w.log.begin(), w.log.begin() + 2), (Log{"paddle*ball", "ball*paddle"}));
}

TEST(PhysicsBodies, ABodyMadeKinematicAndParentedIsCarriedThenFallsWhenReleased) {
    PhysicsScene w;
    Floor(w);
    GameObject& horse = w.Object("horse", {0, 1, 0});
    w.KinematicBody(horse);
    horse.AddComponent<CapsuleCollider>();
    // The position is in world space even with a parent: the carried foal is expected at height
    // 1.5 below, not at the horse's 1 plus 1.5.
    GameObject& mouth = w.Object("mouth", {0, 1.5f, 1.2f}, &horse.transform());
    GameObject& foal = w.Object("foal", {5, 0.3f, 0});
    Rigidbody& body = foal.AddComponent<Rigidbody>();
    w.Sphere(foal, 0.3f);
    w.Steps(20);

    // Made kinematic before it is parented, so from here on the transform leads and gravity no
    // longer pulls the foal out of the mouth.
    body.SetIsKinematic(true);
    foal.transform().SetParent(&mouth.transform(), false);
    foal.transform().SetLocalPosition({0, 0, 0});
    for (int i = 0; i < 25; ++i) {
        horse.transform().Translate({0.1f, 0, 0}, Space::World);
        w.Steps(1);
    }
    // 25 moves of 0.1 carry the horse 2.5 m, and the foal at local zero sits exactly where the
    // mouth is.
    ExpectVec(foal.transform().position(), {2.5f, 1.5f, 1.2f}, 1e-4f);
    EXPECT_FALSE(body.IsSleeping());

    // Detaching keeps the world position, so the foal drops from where it was carried to. It must
    // land at the same x and z, without any speed left over from being carried.
    foal.transform().SetParent(nullptr);
    body.SetIsKinematic(false);
    w.Steps(100);
    ExpectVec(foal.transform().position(), {2.5f, 0.3f, 1.2f}, 0.02f);
}

TEST(PhysicsBodies, CollidersJoinTheNearestBodyWhateverTheOrderTheyAreAdded) {
    PhysicsScene w;
    GameObject& first = w.Object("bodyFirst", {0, 5, 0});
    first.AddComponent<Rigidbody>();
    w.Sphere(first, 0.5f);
    GameObject& second = w.Object("colliderFirst", {3, 5, 0});
    SphereCollider& late = w.Sphere(second, 0.5f);
    // A collider with no body above it counts as static; adding the Rigidbody afterwards has to
    // claim it.
    EXPECT_EQ(late.attachedRigidbody(), nullptr);
    Rigidbody& body = second.AddComponent<Rigidbody>();
    EXPECT_EQ(late.attachedRigidbody(), &body);
    w.Steps(20);
    // Exact equality: the order of adding must make no difference at all to the fall. Twenty steps
    // drop both by about 0.82 m, to roughly 4.18.
    EXPECT_EQ(first.transform().position().y, second.transform().position().y);
    EXPECT_LT(first.transform().position().y, 4.5f);
    // Without its body the collider is static again and stops where it is.
    body.SetEnabled(false);
    EXPECT_EQ(late.attachedRigidbody(), nullptr);
    float y = second.transform().position().y;
    w.Steps(10);
    EXPECT_EQ(second.transform().position().y, y);
    // Only the first object's body is left, while both colliders stay in the world, the second one
    // as static.
    EXPECT_EQ(w.physics.bodyCount(), 1u);
    EXPECT_EQ(w.physics.colliderCount(), 2u);
}

TEST(PhysicsBodies, ComponentsWithoutAWorldKeepTheirSettingsAndTakeThemIn) {
    Input input;
    HostRecord host;
    // The null last argument leaves the scene without a physics world, so components have nothing
    // to register with and only store their settings.
    Scene bare(0, 1, input, host, nullptr);
    GameObject& o = bare.CreateObject("loose");
    Rigidbody& body = o.AddComponent<Rigidbody>();
    SphereCollider& sphere = o.AddComponent<SphereCollider>();
    body.SetVelocity({1, 2, 3});
    body.AddForce({100, 0, 0}, ForceMode::VelocityChange);
    bare.Frame(kStep);
    EXPECT_FALSE(body.registered());
    EXPECT_FALSE(sphere.registered());
    // The stored velocity comes back unchanged: the force had no body to act on and wasn't saved
    // for later. The position stays put too, as no simulation moves it.
    ExpectVec(body.velocity(), {1, 2, 3}, 0.0f);
    ExpectVec(o.transform().position(), {0, 0, 0}, 0.0f);

    // A body taken out of the world keeps its velocity and gets it back on return.
    PhysicsScene w;
    GameObject& b = w.Object("b", {0, 0, 0});
    Rigidbody& floating = w.FloatingBody(b);
    w.Sphere(b, 0.5f);
    floating.SetVelocity({0, 0, 2});
    // Deactivating takes the body out of the world. The velocity must be readable meanwhile and
    // take effect again on return: 2 m/s for 50 steps gives 2 m.
    b.SetActive(false);
    ExpectVec(floating.velocity(), {0, 0, 2}, 0.0f);
    b.SetActive(true);
    w.Steps(50);
    ExpectVec(b.transform().position(), {0, 0, 2}, 1e-4f);
}

// Keeps its body awake every step, as game code that steers an idle body does.
class Insomniac : public Component {
public:
    void FixedUpdate() override { gameObject().GetComponent<Rigidbody>()->WakeUp(); }
};

// A body kept awake at rest meets the same ground every step; whatever then changes under or on it counts.
TEST(PhysicsBodies, ABodyKeptAwakeAtRestAnswersWhateverChangesNext) {
    struct Case {
        const char* name;
        // Applied once, after the ball has come to rest, and followed by another 150 steps.
        std::function<void(GameObject& ground, GameObject& ball)> change;
        float endY;
        bool moves; // along X
    };
    const Case cases[] = {
        {"nothing changes", [](GameObject&, GameObject&) {}, 0.5f, false},
        {"the ground drops",
         [](GameObject& g, GameObject&) {
             // The ground's top moves from 0 to -1, so the ball must fall and rest at -1 + 0.5 =
             // -0.5.
             g.transform().SetPosition({0, -1.5f, 0});
         },
         -0.5f, false},
        {"the ground grows",
         [](GameObject& g, GameObject&) {
             // Grown to 3 high about its centre at -0.5, the box has its top at 1. The ball is
             // suddenly inside it and must be pushed up to 1.5.
             g.GetComponent<BoxCollider>()->SetSize({20, 3, 20});
         },
         1.5f, false},
        {"the body is pushed",
         [](GameObject&, GameObject& b) {
             b.GetComponent<Rigidbody>()->SetVelocity({2, 0, 0});
         },
         0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene w;
        GameObject& ground = w.Object("ground", {0, -0.5f, 0});
        w.Box(ground, {20, 1, 20});
        GameObject& ball = w.Object("ball", {0, 0.6f, 0});
        Rigidbody& body = ball.AddComponent<Rigidbody>();
        body.SetConstraints(RigidbodyConstraints::FreezeRotation);
        w.Sphere(ball, 0.5f);
        ball.AddComponent<Insomniac>();
        w.Steps(150);
        // The case depends on the ball being awake; if it slept, the change would test waking up
        // instead.
        ASSERT_FALSE(body.IsSleeping());
        ExpectVec(ball.transform().position(), {0, 0.5f, 0}, 0.02f);
        c.change(ground, ball);
        w.Steps(150);
        Vec3 p = ball.transform().position();
        EXPECT_NEAR(p.y, c.endY, 0.03f);
        if (c.moves)
            EXPECT_GT(p.x, 0.2f);
        else
            EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    }
}

TEST(PhysicsBodies, ReplacingTheHeightsUnderARestingBodyLiftsIt) {
    PhysicsScene w;
    GameObject& ground = w.Object("ground", {0, 0, 0});
    // The inner lambda copies h, because it is called after the outer one has returned.
    auto flat = [](float h) { return [h](int, int) { return h; }; };
    TerrainCollider& terrain = w.Terrain(ground, 5, 5, 2.0f, {-4, 0, -4}, flat(0.0f));
    GameObject& ball = w.Object("ball", {0, 0.6f, 0});
    Rigidbody& body = ball.AddComponent<Rigidbody>();
    w.Sphere(ball, 0.5f);
    w.Steps(200);
    // The ball has to be asleep here, so that the rise below proves that new heights wake the
    // bodies lying on them.
    ASSERT_TRUE(body.IsSleeping());
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
    std::vector<float> raised(25, 0.3f);
    ASSERT_TRUE(terrain.SetHeights(5, 5, std::move(raised), 2.0f, {-4, 0, -4}));
    w.Steps(60);
    // New ground at 0.3 plus the radius 0.5.
    EXPECT_NEAR(ball.transform().position().y, 0.8f, 0.02f);
}

TEST(PhysicsBodies, TerrainHeightsRejectMalformedGridsAndKeepTheLastGoodOne) {
    struct Case {
        const char* name;
        int width, length;
        size_t count;
        float cell;
        float bad; // a height to plant at index 1
        const char* message;
    };
    // NaN compares false with any number, so a plain "cell <= 0" test would let it through; the
    // table therefore checks it separately from zero.
    const float nan = std::nanf("");
    const Case cases[] = {
        {"too narrow", 1, 5, 5, 1.0f, 0.0f, "at least 2 x 2"},
        {"wrong count", 3, 3, 8, 1.0f, 0.0f, "needs 9 heights, got 8"},
        {"zero cell", 3, 3, 9, 0.0f, 0.0f, "cell size must be positive"},
        {"NaN cell", 3, 3, 9, nan, 0.0f, "cell size must be positive"},
        {"NaN height", 3, 3, 9, 1.0f, nan, "index 1 is not finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene w;
        GameObject& ground = w.Object("ground", {0, 0, 0});
        // A good grid to fall back on, rising from 1 to 3 along x, so its middle is at 2. Had a
        // rejected grid of zeros been taken over, the height query below would return 0.
        TerrainCollider& t =
            w.Terrain(ground, 2, 2, 1.0f, {0, 0, 0}, [](int x, int) { return x == 0 ? 1.0f : 3.0f; });
        std::vector<float> heights(c.count, 0.0f);
        if (heights.size() > 1)
            heights[1] = c.bad;
        EXPECT_FALSE(t.SetHeights(c.width, c.length, heights, c.cell));
        EXPECT_NE(t.error().find(c.message), std::string::npos) << t.error();
        EXPECT_FLOAT_EQ(t.HeightAt(0.5f, 0.5f), 2.0f);
    }
}

// Cells split from their high-x, low-z corner to their low-x, high-z corner. At world (13, 1) the
// point lies midway between samples (2, 0) = 0 and (1, 1) = 10, giving 5 plus the object's height
// of 1. The other diagonal would give 10 + 1.
TEST(PhysicsBodies, TerrainHeightSplitsCellsOnTheirDiagonalAndClampsToTheGrid) {
    PhysicsScene w;
    GameObject& ground = w.Object("ground", {10, 1, 0});
    // Only sample (1, 1) = 10 and (2, 1) = 20 are raised, so each half of a cell has its own plane.
    TerrainCollider& t = w.Terrain(ground, 3, 2, 2.0f, {0, 0, 0}, [](int x, int z) { return 10.0f * x * z; });
    struct Case {
        float x, z, expected;
    };
    const Case cases[] = {
        {10, 0, 1},       // sample (0, 0)
        {10.5f, 0.5f, 1}, // the half next to sample (0, 0) is flat
        {11.5f, 1.5f, 6}, // the far half rises to sample (1, 1): 10 - 2.5 - 2.5
        {13, 1, 6},       // on the diagonal of the next cell
        {0, -5, 1},       // before the grid: its first corner
        {50, 50, 21},     // beyond it: its last corner
        {std::nanf(""), 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(t.HeightAt(c.x, c.z), c.expected) << c.x << ", " << c.z;
    ExpectVec(t.NormalAt(10.5f, 0.5f), math::kUp, 1e-6f);
    // Moving the object must shift the answers at once, without the heights being set again: 0 +
    // 4.
    ground.transform().SetPosition({10, 4, 0});
    EXPECT_FLOAT_EQ(t.HeightAt(10, 0), 4.0f);
}

// Unloading has to disable every component, not only the first on each root object: a body left
// registered would outlive the hierarchy its colliders hang from.
TEST(PhysicsBodies, UnloadingTheSceneDisablesEveryComponentOfEveryObject) {
    struct Disabled : Component {
        Disabled(Log& log, std::string name) : log_(&log), name_(std::move(name)) {}
        void OnDisable() override {
            // The suffix tells a disable during unloading from an ordinary one, since the object
            // is already marked destroyed by then.
            log_->push_back(name_ + (gameObject().isDestroyed() ? " (unload)" : ""));
        }
        Log* log_;
        std::string name_;
    };
    // Declared outside the block because the scene's destructor writes to it through the
    // components' pointers.
    Log disabled;
    {
        PhysicsScene w;
        GameObject& root = w.Object("root", {0, 0, 0});
        // Marker components stand before and after the body and collider, so skipping anything
        // past the first component would lose "root last" from the log.
        root.AddComponent<Disabled>(disabled, "root first");
        w.FloatingBody(root);
        w.Sphere(root, 0.5f);
        root.AddComponent<Disabled>(disabled, "root last");
        GameObject& child = w.Object("child", {0, 1, 0}, &root.transform());
        w.Sphere(child, 0.3f, true);
        child.AddComponent<Disabled>(disabled, "child");
        w.Steps(1);
        EXPECT_EQ(w.physics.colliderCount(), 2u);
    }
    // The order is checked too: the root's components as they were added, then the child's.
    EXPECT_EQ(disabled, (Log{"root first (unload)", "root last (unload)", "child (unload)"}));
}

// Builds a small world with falling bodies, a terrain and triggers, and reports where everything ends.
std::vector<float> RunWorld(Log& log) {
    PhysicsScene w;
    GameObject& ground = w.Object("ground", {0, 0, 0});
    // Uneven ground makes the bodies land, roll and collide in varied ways, so a dependence on
    // anything but the inputs has many chances to show.
    w.Terrain(ground, 9, 9, 2.0f, {-8, 0, -8}, [](int x, int z) {
        return std::sin(static_cast<float>(x)) + 0.5f * std::cos(static_cast<float>(z));
    });
    std::vector<GameObject*> bodies;
    for (int i = 0; i < 12; ++i) {
        GameObject& o =
            w.Logged("b" + std::to_string(i), {-5.0f + i * 0.9f, 3.0f + 0.4f * i, -2.0f + 0.3f * i});
        o.AddComponent<Rigidbody>();
        // Odd indices get capsules and even ones spheres, so both shapes meet the terrain, the
        // zones and each other.
        if (i % 2)
            o.AddComponent<CapsuleCollider>();
        else
            w.Sphere(o, 0.4f);
        bodies.push_back(&o);
    }
    for (int i = 0; i < 4; ++i)
        w.Box(w.Logged("zone" + std::to_string(i), {-4.0f + 3 * i, 1, 0}), {2.5f, 4, 8}, true);
    w.Steps(200);
    std::vector<float> out;
    for (GameObject* o : bodies) {
        Vec3 p = o->transform().position();
        Quat q = o->transform().rotation();
        // Seven floats per body, 84 in all, read while the scene that owns the objects is still
        // alive.
        out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    log = w.log;
    return out;
}

TEST(PhysicsBodies, TheSameWorldRunsTheSameEveryTime) {
    Log firstLog, secondLog;
    std::vector<float> first = RunWorld(firstLog);
    std::vector<float> second = RunWorld(secondLog);
    // Compared bit for bit in effect, with no tolerance: a rounding difference in one step would
    // already break repeatability.
    EXPECT_EQ(first, second);
    EXPECT_EQ(firstLog, secondLog);
    // Two empty logs would also be equal, so this makes sure that events did take place.
    EXPECT_FALSE(firstLog.empty());
}

} // namespace
