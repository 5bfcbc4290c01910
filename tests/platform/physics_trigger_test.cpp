/*
 * Steps small physics scenes one fixed step at a time and checks which objects hear of an overlap
 * or a collision, on which step and in what order. Loggers on the objects mostly write into one
 * log owned by the scene; a test builds its shapes, steps, and compares that log with the expected
 * lines, emptying it between phases where it needs to. The order of building matters, because the
 * side whose collider was registered first is told first. Where a test has a table of cases, each
 * case gets a new scene, so no pair or log line carries over.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>

#include "physics_test_support.h"

using namespace physics_test;

namespace {

// Moves its object every fixed step, before physics runs, as wandering game code does.
class Mover : public Component {
public:
    // The argument is a distance per fixed step, not a velocity: 0.1 a step of 0.02 s is the same
    // speed as a velocity of 5.
    explicit Mover(const Vec3& perStep) : perStep_(perStep) {}
    void FixedUpdate() override { transform().Translate(perStep_, Space::World); }

private:
    Vec3 perStep_;
};

// The gate comes first because these tests add its collider before the ball's. A test that builds
// the ball first has to spell out the reverse order.
const Log kEnter = {"gate+ball", "ball+gate"};
const Log kExit = {"gate-ball", "ball-gate"};

// ---------------------------------------------------------------- passing through a volume

struct PassCase {
    const char* name;
    // Runs before makeMover, so that the gate's collider is registered first, as kEnter and kExit
    // expect.
    std::function<void(PhysicsScene&, GameObject& gate)> makeGate;
    // Builds the moving side and returns the object named "ball" whose position is checked.
    std::function<GameObject&(PhysicsScene&)> makeMover;
    // How far the transform is ahead of the pose the overlap was found at when events arrive: a body
    // moved by its velocity is found before it moves, a transform write is found where it is written.
    float lag;
};

// At 5 a second the ball covers 0.1 a step. From -3.05 its centre stands at -1.55, then -1.45, so
// it never lands on the meeting distance of 1.5, where rounding would decide the step.
GameObject& VelocityBall(PhysicsScene& w, bool capsule) {
    GameObject& ball = w.Logged("ball", {-3.05f, 0, 0});
    w.FloatingBody(ball).SetVelocity({5, 0, 0});
    if (capsule)
        ball.AddComponent<CapsuleCollider>(); // radius 0.5 across X, like the sphere
    else
        w.Sphere(ball, 0.5f);
    return ball;
}

// A trigger sphere on a kinematic body, moved by its transform.
GameObject& MovedTriggerBall(PhysicsScene& w) {
    GameObject& ball = w.Logged("ball", {-3.05f, 0, 0});
    w.KinematicBody(ball);
    w.Sphere(ball, 0.5f, true);
    // The same 0.1 a step as the velocity ball, so both kinds of mover share the bounds checked
    // below.
    ball.AddComponent<Mover>(Vec3(0.1f, 0, 0));
    return ball;
}

TEST(PhysicsTriggers, AVolumeCrossedGivesOneEnterAndOneExitOnBothSidesAtTheOverlap) {
    const PassCase cases[] = {
        {"solid sphere body through a trigger box",
         [](PhysicsScene& w, GameObject& g) { w.Box(g, Vec3(2.0f), true); },
         [](PhysicsScene& w) -> GameObject& { return VelocityBall(w, false); }, 0.1f},
        {"solid capsule body through a trigger sphere",
         [](PhysicsScene& w, GameObject& g) { w.Sphere(g, 1.0f, true); },
         [](PhysicsScene& w) -> GameObject& { return VelocityBall(w, true); }, 0.1f},
        {"trigger on a kinematic body moved by its transform (trigger-trigger)",
         [](PhysicsScene& w, GameObject& g) { w.Box(g, Vec3(2.0f), true); },
         [](PhysicsScene& w) -> GameObject& { return MovedTriggerBall(w); }, 0.0f},
        {"solid sphere body set off its centre through a trigger box",
         [](PhysicsScene& w, GameObject& g) { w.Box(g, Vec3(2.0f), true); },
         [](PhysicsScene& w) -> GameObject& {
             // The object sits 0.3 low and its sphere 0.3 high, which cancel: the sphere still
             // crosses along y = 0 and meets the box at the same x.
             GameObject& ball = w.Logged("ball", {-3.05f, -0.3f, 0});
             w.FloatingBody(ball).SetVelocity({5, 0, 0});
             w.Sphere(ball, 0.5f).SetCenter({0, 0.3f, 0});
             return ball;
         },
         0.1f},
        {"trigger sphere on a kinematic body moved by its transform through a trigger sphere",
         [](PhysicsScene& w, GameObject& g) { w.Sphere(g, 1.0f, true); },
         [](PhysicsScene& w) -> GameObject& { return MovedTriggerBall(w); }, 0.0f},
        {"kinematic child carried by a moving parent",
         [](PhysicsScene& w, GameObject& g) { w.Box(g, Vec3(2.0f), true); },
         [](PhysicsScene& w) -> GameObject& {
             GameObject& cart = w.Object("cart", {-3.05f, 0, 0});
             cart.AddComponent<Mover>(Vec3(0.1f, 0, 0));
             // The ball has no mover of its own. Its world position changes only through the cart,
             // and the overlap must be found from that.
             GameObject& ball = w.Logged("ball", {-3.05f, 0, 0}, &cart.transform());
             w.KinematicBody(ball);
             w.Sphere(ball, 0.5f);
             return ball;
         },
         0.0f},
        {"trigger detector on a child of a moving dynamic body",
         [](PhysicsScene& w, GameObject& g) { w.Sphere(g, 1.0f, true); },
         [](PhysicsScene& w) -> GameObject& {
             GameObject& horse = w.Logged("horse", {-3.05f, 0, 0});
             w.FloatingBody(horse).SetVelocity({5, 0, 0});
             // This trigger has no body of its own and rides on the horse's. The expected log
             // names only the ball and the gate, so events go to the object holding the collider,
             // not to the logger on the body's object.
             GameObject& ball = w.Logged("ball", {-3.05f, 0, 0}, &horse.transform());
             w.Sphere(ball, 0.5f, true);
             return ball;
         },
         0.1f},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene w;
        GameObject& gate = w.Logged("gate", {0, 0, 0});
        c.makeGate(w, gate);
        GameObject& ball = c.makeMover(w);
        float enterX = 0, exitX = 0;
        // 60 steps of 0.1 carry the ball from -3.05 to 2.95, past both meeting points at -1.5 and
        // 1.5.
        for (int frame = 0; frame < 60; ++frame) {
            size_t before = w.log.size();
            w.Steps(1);
            if (w.log.size() == before)
                continue;
            // Takes the position back to the pose the overlap was found at. A velocity ball found
            // at -1.45 has already moved to -1.35 when this reads it, and the lag of 0.1 gives
            // -1.45 again. An empty log before the step marks the event as the enter.
            float x = ball.transform().position().x - c.lag;
            (before == 0 ? enterX : exitX) = x;
        }
        Log expected = kEnter;
        expected.insert(expected.end(), kExit.begin(), kExit.end());
        EXPECT_EQ(w.log, expected);
        // Shapes meet while the centres are less than 1.5 apart; the events come on the first step
        // whose pose overlaps (or no longer does).
        EXPECT_GT(enterX, -1.5f);
        // One step earlier the ball must still have been outside: -1.45 - 0.1 = -1.55. The small
        // tolerance absorbs rounding summed over the steps. The exit is bounded the same way, at
        // 1.55 with 1.45 the step before.
        EXPECT_LE(enterX - 0.1f, -1.5f + 1e-4f);
        EXPECT_GE(exitX, 1.5f - 1e-4f);
        EXPECT_LT(exitX - 0.1f, 1.5f);
    }
}

// A long box turned a third of the way round, crossed by a small sphere: the events come where the box's own
// frame says the shapes start and stop overlapping.
TEST(PhysicsTriggers, ATurnedBoxIsEnteredAndLeftWhereItsOwnFrameSaysTheShapesMeet) {
    // The box's half length is 2 and 2 * sin 30 = 1, so the path along z = 1 runs through the
    // middle of one end face. The two signs put that end on opposite sides of the gate, which
    // shows up a turn applied the wrong way.
    for (float turn : {30.0f, -30.0f}) {
        SCOPED_TRACE(turn);
        PhysicsScene w;
        GameObject& gate = w.Logged("gate", {0, 0, 0});
        gate.transform().SetEulerAngles({0, turn, 0});
        w.Box(gate, {4, 1, 1}, true);
        GameObject& ball = w.Logged("ball", {-5, 0, 1});
        w.KinematicBody(ball);
        w.Sphere(ball, 0.25f, true);
        ball.AddComponent<Mover>(Vec3(0.05f, 0, 0));
        // The sphere's gap to the box, measured in the box's frame (sharp corners; Bullet rounds them by
        // a few centimetres).
        auto gap = [&] {
            // Each component is the distance outside that pair of faces, negative between them. At
            // local (2.3, 0, 0.9) it is (0.3, -0.5, 0.4).
            Vec3 p = glm::abs(gate.transform().InverseTransformPoint(ball.transform().position())) -
                     Vec3(2.0f, 0.5f, 0.5f);
            // Outside, the length of the positive parts counts; inside, the largest negative part
            // does. The sphere's radius then comes off: (0.3, -0.5, 0.4) gives 0.5 - 0.25 = 0.25,
            // and the box's centre gives -0.5 - 0.25 = -0.75.
            return math::Magnitude(glm::max(p, Vec3(0.0f))) + std::min(std::max({p.x, p.y, p.z}), 0.0f) -
                   0.25f;
        };
        // Starting values that fail the checks below, so an event that never comes cannot pass
        // unnoticed.
        float enterGap = 1, exitGap = -1;
        for (int frame = 0; frame < 200; ++frame) {
            size_t before = w.log.size();
            w.Steps(1);
            if (w.log.size() != before)
                (before == 0 ? enterGap : exitGap) = gap();
        }
        Log expected = kEnter;
        expected.insert(expected.end(), kExit.begin(), kExit.end());
        EXPECT_EQ(w.log, expected);
        EXPECT_LT(enterGap, 0.0f);
        // A step of 0.05 changes the gap by at most 0.05, so the first overlapping pose can be no
        // deeper than that. The rest of this bound, and the slack in the two exit bounds, is room
        // for Bullet's rounded corners.
        EXPECT_GT(enterGap, -0.1f);
        EXPECT_GE(exitGap, -0.02f);
        EXPECT_LT(exitGap, 0.08f);
    }
}

// ---------------------------------------------------------------- who meets whom

enum class Kind {
    // A failing case prints its kinds as numbers, counted from 0 in this order.
    StaticTrigger,
    StaticSolid,
    KinematicTrigger,
    KinematicSolid,
    DynamicTrigger,
    DynamicSolid
};

// Static means that no body is added at all; the trigger flag goes to the collider whatever the
// body.
void Make(PhysicsScene& w, GameObject& o, Kind k) {
    bool trigger = k == Kind::StaticTrigger || k == Kind::KinematicTrigger || k == Kind::DynamicTrigger;
    if (k == Kind::KinematicTrigger || k == Kind::KinematicSolid)
        w.KinematicBody(o);
    if (k == Kind::DynamicTrigger || k == Kind::DynamicSolid)
        w.FloatingBody(o);
    w.Sphere(o, 0.5f, trigger);
}

// The table shows two rules. A pair with a trigger in it is reported once at least one side has a
// body, even a kinematic one against a static solid or trigger. A pair of solids is reported only
// if one side is dynamic, so kinematic solids pass through static ones and each other in silence.
TEST(PhysicsTriggers, PairsReportByTheKindsOfTheirSides) {
    const Log trigger = {"a+b", "b+a"};
    const Log collision = {"a*b", "b*a"};
    struct Case {
        Kind a, b;
        Log expected;
    };
    const Case cases[] = {
        {Kind::StaticTrigger, Kind::StaticTrigger, {}},
        {Kind::StaticTrigger, Kind::StaticSolid, {}},
        {Kind::KinematicSolid, Kind::StaticSolid, {}},
        {Kind::KinematicSolid, Kind::KinematicSolid, {}},
        {Kind::KinematicSolid, Kind::StaticTrigger, trigger},
        {Kind::KinematicTrigger, Kind::StaticTrigger, trigger},
        {Kind::KinematicTrigger, Kind::KinematicSolid, trigger},
        {Kind::DynamicTrigger, Kind::StaticSolid, trigger},
        {Kind::DynamicSolid, Kind::StaticTrigger, trigger},
        {Kind::DynamicSolid, Kind::StaticSolid, collision},
        {Kind::DynamicSolid, Kind::KinematicSolid, collision},
        {Kind::DynamicSolid, Kind::DynamicSolid, collision},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "kinds " << static_cast<int>(c.a) << " and " << static_cast<int>(c.b));
        PhysicsScene w;
        Make(w, w.Logged("a", {0, 0, 0}), c.a);
        // Spheres of radius 0.5 with centres 0.3 apart overlap from the first step, so no motion
        // is needed. Object a is built first and therefore heads each expected log.
        Make(w, w.Logged("b", {0.3f, 0, 0}), c.b);
        w.Steps(3);
        EXPECT_EQ(w.log, c.expected);
    }
}

TEST(PhysicsTriggers, DetectorsReportToTheirOwnObjectAndNeverMeetTheirBody) {
    PhysicsScene w;
    GameObject& horse = w.Logged("horse", {0, 0, 0});
    w.FloatingBody(horse).SetVelocity({0, 0, 5});
    horse.AddComponent<CapsuleCollider>();
    GameObject& mouth = w.Logged("mouth", {0, 0, 1.2f}, &horse.transform());
    w.Sphere(mouth, 0.3f, true);
    // The food's near side is at 2.7 and the mouth's front at 1.5. At 0.1 a step the gap of 1.2
    // closes in about 12 of the 15 steps, and the mouth is still inside at the end, so no exit is
    // due.
    GameObject& food = w.Logged("food", {0, 0, 3});
    w.Sphere(food, 0.3f, true);
    // The mouth reaches the food after about 0.2 s; the body's capsule would need 0.4 s.
    w.Steps(15);
    // The horse has a logger too, so its absence here shows that the mouth's events are not passed
    // up to the body's object.
    EXPECT_EQ(w.log, (Log{"mouth+food", "food+mouth"}));
}

// ---------------------------------------------------------------- leaving without an exit

struct Removal {
    const char* name;
    // Both actions look their objects up by name when they run. A stored reference would not do
    // for the destroyed ball, whose successor is a different object with the same name.
    std::function<void(PhysicsScene&)> takeAway;
    std::function<void(PhysicsScene&)> bringBack;
};

// Searches inactive objects as well, since bringBack has to find a gate or holder that takeAway
// switched off. The name must be in the scene, because the result is dereferenced.
GameObject& Find(PhysicsScene& w, const char* name) {
    GameObject* o = w.scene.FindIncludingInactive(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
}

void MakeBallInside(PhysicsScene& w) {
    // The holder must exist already. Hanging the ball under it lets one case deactivate the ball
    // through its parent, and the destroy case calls this function again to spawn the replacement.
    GameObject& ball = w.Logged("ball", {0, 0, 0}, &Find(w, "holder").transform());
    w.FloatingBody(ball);
    w.Sphere(ball, 0.5f);
}

TEST(PhysicsTriggers, LeavingByDisableDeactivateOrDestroySendsNoExitAndComingBackEntersAgain) {
    auto collider = [](PhysicsScene& w, const char* name) -> Collider& {
        return *Find(w, name).GetComponent<Collider>();
    };
    const Removal cases[] = {
        {"the volume's collider is disabled", [&](PhysicsScene& w) { collider(w, "gate").SetEnabled(false); },
         [&](PhysicsScene& w) { collider(w, "gate").SetEnabled(true); }},
        {"the body's collider is disabled", [&](PhysicsScene& w) { collider(w, "ball").SetEnabled(false); },
         [&](PhysicsScene& w) { collider(w, "ball").SetEnabled(true); }},
        {"the volume is deactivated", [](PhysicsScene& w) { Find(w, "gate").SetActive(false); },
         [](PhysicsScene& w) { Find(w, "gate").SetActive(true); }},
        {"the body's parent is deactivated", [](PhysicsScene& w) { Find(w, "holder").SetActive(false); },
         [](PhysicsScene& w) { Find(w, "holder").SetActive(true); }},
        {"the body is destroyed, then another spawns inside",
         [](PhysicsScene& w) { w.scene.Destroy(Find(w, "ball")); }, MakeBallInside},
    };
    for (const Removal& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene w;
        w.Box(w.Logged("gate", {0, 0, 0}), Vec3(2.0f), true);
        w.Object("holder", {0, 0, 0});
        MakeBallInside(w);
        w.Steps(2);
        EXPECT_EQ(w.TakeLog(), kEnter);

        c.takeAway(w);
        w.Steps(5);
        // Five steps without a line show that the exit is not merely late, and the count of 0 that
        // the pair itself was dropped. A pair left behind would swallow the enter expected after
        // bringBack.
        EXPECT_EQ(w.TakeLog(), Log{});
        EXPECT_EQ(w.physics.activePairCount(), 0u);

        c.bringBack(w);
        w.Steps(2);
        // The gate is still named first, even in the case that switched its collider off and on,
        // so coming back does not cost a collider its place in the order.
        EXPECT_EQ(w.TakeLog(), kEnter);
        EXPECT_EQ(w.physics.activePairCount(), 1u);
    }
}

TEST(PhysicsTriggers, AVolumeEnabledAroundABodyEntersEvenWhenTheBodySleeps) {
    PhysicsScene w;
    GameObject& ball = w.Logged("ball", {0, 0, 0});
    Rigidbody& body = w.FloatingBody(ball);
    w.Sphere(ball, 0.5f);
    // 150 steps are 3 s at rest, enough for the body to fall asleep. The assertion stops the test
    // otherwise, as a body still awake would prove nothing here.
    w.Steps(150);
    ASSERT_TRUE(body.IsSleeping());
    GameObject& gate = w.Logged("gate", {0, 0, 0});
    w.Box(gate, Vec3(2.0f), true);
    // A single step has to be enough, though neither object moves and the body is asleep.
    w.Steps(1);
    EXPECT_EQ(w.TakeLog(), (Log{"ball+gate", "gate+ball"})); // the ball's collider registered first
    // A volume moved away from a sleeping body still lets it go.
    gate.transform().SetPosition({10, 0, 0});
    w.Steps(1);
    EXPECT_EQ(w.TakeLog(), (Log{"ball-gate", "gate-ball"}));
}

// ---------------------------------------------------------------- one enter per stay

TEST(PhysicsTriggers, ChangesWhileOverlappingNeverGiveASecondEnter) {
    struct Case {
        const char* name;
        std::function<void(PhysicsScene&, GameObject& gate, GameObject& ball)> change;
    };
    const Case cases[] = {
        {"the body sleeps for seconds", [](PhysicsScene&, GameObject&, GameObject&) {}},
        {"the body's radius grows", [](PhysicsScene&, GameObject&,
                                       GameObject& b) { b.GetComponent<SphereCollider>()->SetRadius(0.8f); }},
        {"the volume's centre shifts",
         [](PhysicsScene&, GameObject& g, GameObject&) {
             // The box reaches 1.5 from its centre, so a shift of 0.2 leaves the ball well inside.
             g.GetComponent<BoxCollider>()->SetCenter({0.2f, 0, 0});
         }},
        {"the body moves to another colliding layer",
         [](PhysicsScene&, GameObject&, GameObject& b) { b.SetLayer(5); }},
        {"the volume gains a kinematic body",
         [](PhysicsScene& w, GameObject& g, GameObject&) { w.KinematicBody(g); }},
        {"the body is nudged and moves inside",
         [](PhysicsScene&, GameObject&, GameObject& b) {
             // 120 steps are 2.4 s, so at 0.5 a second the ball drifts no more than 1.2. The
             // shapes part only at 1.5 + 0.5 = 2, so it stays inside to the end.
             b.GetComponent<Rigidbody>()->SetVelocity({0.5f, 0, 0});
         }},
        {"the body is teleported within the volume",
         [](PhysicsScene&, GameObject&, GameObject& b) {
             // A jump that starts and ends inside the box must not be taken for leaving and coming
             // back.
             b.transform().SetPosition({0, 0.3f, 0.3f});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene w;
        GameObject& gate = w.Logged("gate", {0, 0, 0});
        w.Box(gate, Vec3(3.0f), true);
        GameObject& ball = w.Logged("ball", {0, 0, 0});
        w.FloatingBody(ball);
        w.Sphere(ball, 0.5f);
        w.Steps(2);
        EXPECT_EQ(w.TakeLog(), kEnter);
        c.change(w, gate, ball);
        w.Steps(120);
        // An empty log rules out both a second enter and an exit followed by a new enter. The
        // count of 1 then shows that the pair was neither lost nor doubled.
        EXPECT_EQ(w.TakeLog(), Log{});
        EXPECT_EQ(w.physics.activePairCount(), 1u);
    }
}

// Deep in, each shape's inner core lies inside the other's: the overlap must hold however deep it goes.
TEST(PhysicsTriggers, ShapesSunkDeepIntoEachOtherStayInsideUntilTheyLeave) {
    struct Case {
        const char* name;
        std::function<void(PhysicsScene&, GameObject& gate, GameObject& ball)> make;
    };
    const Case cases[] = {
        {"a solid box body inside a trigger sphere",
         [](PhysicsScene& w, GameObject& g, GameObject& b) {
             w.Sphere(g, 2.0f, true);
             w.FloatingBody(b);
             w.Box(b, Vec3(0.6f));
         }},
        {"a trigger box on a kinematic body inside a solid box",
         [](PhysicsScene& w, GameObject& g, GameObject& b) {
             // Here the roles are swapped: the gate is solid and has no body, and the trigger
             // rides on the kinematic ball. The same two lines are expected.
             w.Box(g, Vec3(3.0f));
             w.KinematicBody(b);
             w.Box(b, Vec3(0.6f), true);
         }},
        {"a body of two colliders with one deep in a trigger box",
         [](PhysicsScene& w, GameObject& g, GameObject& b) {
             w.Box(g, Vec3(2.0f), true);
             w.FloatingBody(b);
             w.Sphere(b, 0.3f);
             // The second sphere is 5 to the side, clear of the box. The body must still count as
             // one stay, held by the sphere that is inside.
             w.Sphere(b, 0.3f).SetCenter({5, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene w;
        GameObject& gate = w.Logged("gate", {0, 0, 0});
        GameObject& ball = w.Logged("ball", {0, 0.1f, 0.05f});
        c.make(w, gate, ball);
        w.Steps(30);
        // One enter and nothing more after 30 steps, so the overlap did not flicker while the
        // shapes sat deep in each other.
        EXPECT_EQ(w.TakeLog(), kEnter);
        ball.transform().SetPosition({0, 20, 0});
        w.Steps(1);
        EXPECT_EQ(w.TakeLog(), kExit);
    }
}

// Solids sunk into each other still part along the shortest way out.
TEST(PhysicsTriggers, ASolidSunkIntoAWallLeavesByItsNearestFace) {
    PhysicsScene w;
    w.Box(w.Object("wall", {0, 0, 0}), Vec3(2.0f));
    // The wall reaches 1 from its centre, so the nearest face is 0.2 away along x and the faces
    // along y and z are a full 1 away.
    GameObject& ball = w.Object("ball", {0.8f, 0, 0});
    w.FloatingBody(ball);
    w.Sphere(ball, 0.5f);
    w.Steps(30);
    Vec3 p = ball.transform().position();
    // Full separation would be at 1 + 0.5 = 1.5, and 1.3 leaves some room for contact that is
    // still settling. Unchanged y and z show that the push was along x alone.
    EXPECT_GT(p.x, 1.3f);
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
}

TEST(PhysicsTriggers, TeleportsInAndOutEnterAndExitOnTheNextStep) {
    PhysicsScene w;
    w.Box(w.Logged("gate", {0, 0, 0}), Vec3(2.0f), true);
    GameObject& ball = w.Logged("ball", {20, 0, 0});
    Rigidbody& body = w.FloatingBody(ball);
    w.Sphere(ball, 0.5f);
    // Lets the body fall asleep far from the gate, so the teleport below has to be noticed on a
    // sleeping body.
    w.Steps(150);
    ASSERT_TRUE(body.IsSleeping());

    ball.transform().SetPosition({0.5f, 0, 0});
    w.Steps(1);
    EXPECT_EQ(w.TakeLog(), kEnter);
    // The position written is still there after the step: the trigger reports the ball without
    // pushing it.
    ExpectVec(ball.transform().position(), {0.5f, 0, 0}, 1e-5f);
    ball.transform().SetPosition({0, 0, -20});
    w.Steps(1);
    EXPECT_EQ(w.TakeLog(), kExit);
}

// ---------------------------------------------------------------- a big volume carried along

// A big trigger hung under a body (as the plant placer rides the horse) walks a few centimetres a step past
// small sensors, some grazed, some missed by less than a hand; it turns back, and is teleported away and
// back. Every enter and exit must come on the step the shapes themselves start or stop overlapping, none from
// the broadphase's boxes around them.
TEST(PhysicsTriggers, ABigVolumeCarriedPastSensorsEntersAndLeavesExactlyWhereTheShapesMeet) {
    // The mover's radius plus a sensor's: they overlap while their centres are closer than this.
    constexpr float kReach = 30.0f + 0.5f;
    struct Sensor {
        // x is the place along the walk and z the distance to its side. At z = 30.455 the shapes
        // overlap only while the mover is within sqrt(30.5^2 - 30.455^2), about 1.66, of the
        // sensor's x.
        float x, z;
    };
    // Lateral offsets around the reach: grazed by 4 cm, missed by 2 to 40 cm, well inside, straight on.
    const Sensor sensors[] = {{0.01f, 30.455f},  {4.01f, 30.52f}, {8.01f, 30.9f},
                              {12.01f, 28.972f}, {16.03f, 0.0f},  {20.01f, -30.56f}};
    for (bool byVelocity : {false, true}) {
        SCOPED_TRACE(byVelocity ? "dynamic body moved by its velocity"
                                : "kinematic body moved by its transform");
        PhysicsScene w;
        std::vector<GameObject*> gates;
        for (size_t i = 0; i < std::size(sensors); ++i) {
            GameObject& g = w.Logged("s" + std::to_string(i), {sensors[i].x, 0, sensors[i].z});
            w.Sphere(g, 0.5f, true);
            gates.push_back(&g);
        }
        GameObject& horse = w.Object("horse", {-45, 0, 0});
        Rigidbody& body = byVelocity ? w.FloatingBody(horse) : w.KinematicBody(horse);
        // The trigger hangs under the body's object and has no body itself. It is built after the
        // sensors, so the sensor comes first in each expected pair.
        w.Sphere(w.Logged("mover", {-45, 0, 0}, &horse.transform()), 30.0f, true);
        // 1/16 is exact in binary, so the walk by transform gathers no rounding error over its
        // many steps.
        Vec3 perStep(0.0625f, 0, 0);
        std::vector<bool> inside(std::size(sensors), false);
        Log expected;
        int near = 0; // steps within half a millimetre of a sensor's reach: too close to call, none allowed
        for (int frame = 0; frame < 2600; ++frame) {
            // By now the mover has gone 1100 * 0.0625 = 68.75, from -45 to 23.75. That is past the
            // far side of the grazed sensors, so they have been left once and are entered again on
            // the way back.
            if (frame == 1100)
                perStep = -perStep; // turn back
            if (frame == 2000)
                horse.transform().SetPosition({200, 0, 0}); // far off, then straight back in
            if (frame == 2001)
                horse.transform().SetPosition({6, 0, 0});
            // Set anew on each frame, which also carries the turn into the velocity. On the two
            // teleport frames the kinematic body is not translated, so it is tested exactly where
            // it was put.
            if (byVelocity)
                body.SetVelocity(perStep / kStep);
            else if (frame != 2000 && frame != 2001)
                horse.transform().Translate(perStep, Space::World);
            // The step tests the poses physics starts it from.
            Vec3 at = horse.transform().position();
            w.Steps(1);
            // The kinematic body is judged by its pose after the step. For the body moved by
            // velocity that pose would be 0.0625 ahead of the one tested, so the earlier reading
            // stands.
            if (!byVelocity)
                at = horse.transform().position();
            Log exits, enters;
            for (size_t i = 0; i < std::size(sensors); ++i) {
                float d = math::Magnitude(at - gates[i]->transform().position());
                near += std::abs(d - kReach) < 5e-4f;
                bool now = d < kReach;
                if (now == inside[i])
                    continue;
                // Holds the stay as the test's own geometry sees it, so a line is expected only on
                // a frame where the state flips.
                inside[i] = now;
                std::string s = gates[i]->name();
                (now ? enters : exits)
                    .insert((now ? enters : exits).end(),
                            {s + (now ? "+" : "-") + "mover", std::string("mover") + (now ? "+" : "-") + s});
            }
            // Exits go before enters within a step, and sensors in the order they were built,
            // which is the order the world must dispatch in.
            expected.insert(expected.end(), exits.begin(), exits.end());
            expected.insert(expected.end(), enters.begin(), enters.end());
        }
        // Checked before the logs are compared: with a step this close to the reach, rounding
        // could decide it either way and the expected log itself would be unreliable.
        ASSERT_EQ(near, 0) << "move the sensors: a step lands too close to a reach to tell";
        EXPECT_EQ(w.log, expected);
        // The walk did what it is for: grazed and straight-on sensors were met both ways, the near misses
        // never.
        for (const char* heard : {"s0+mover", "s3+mover", "s4+mover", "s0-mover"})
            EXPECT_GE(std::count(w.log.begin(), w.log.end(), heard), 2) << heard;
        for (const char* never : {"s1+mover", "s2+mover", "s5+mover"})
            EXPECT_EQ(std::count(w.log.begin(), w.log.end(), never), 0) << never;
    }
}

// ---------------------------------------------------------------- dispatch

TEST(PhysicsTriggers, OneStepDispatchesExitsThenEntersThenCollisionsInRegistrationOrder) {
    PhysicsScene w;
    w.Box(w.Logged("gateA", {0, 0, 0}), Vec3(2.0f), true);
    w.Box(w.Logged("gateB", {10, 0, 0}), Vec3(2.0f), true);
    // The wall covers z from 1 to 3 and gateB ends at z = 1. A ball of radius 0.5 at z = 1.2
    // covers 0.7 to 1.7 and so meets both at once.
    w.Box(w.Logged("wall", {10, 0, 2}), Vec3(2.0f));
    GameObject& ball = w.Logged("ball", {0, 0, 0});
    w.FloatingBody(ball);
    w.Sphere(ball, 0.5f);
    w.Steps(2);
    // Drops the enter into gateA, which is only preparation.
    w.TakeLog();
    ball.transform().SetPosition({10, 0, 1.2f}); // out of A, into B and touching the wall
    w.Steps(1);
    EXPECT_EQ(w.TakeLog(),
              (Log{"gateA-ball", "ball-gateA", "gateB+ball", "ball+gateB", "wall*ball", "ball*wall"}));
}

// The step's pairs are as many as the step before's, but not the same ones: the ball swaps the two gates it
// stands in for two others, back and forth, and every change is heard in registration order.
TEST(PhysicsTriggers, SwappingPairsForAsManyOthersInOneStepExitsAndEnters) {
    PhysicsScene w;
    // The fifth letter of the name picks the place: A and C stand at x = 0, B and D at x = 10.
    // Registration alternates between the two places, so the expected order cannot come from
    // position.
    for (const char* name : {"gateA", "gateB", "gateC", "gateD"})
        w.Box(w.Logged(name, {name[4] == 'A' || name[4] == 'C' ? 0.0f : 10.0f, 0, 0}), Vec3(2.0f), true);
    GameObject& ball = w.Logged("ball", {0, 0, 0});
    w.FloatingBody(ball);
    w.Sphere(ball, 0.5f);
    w.Steps(3);
    EXPECT_EQ(w.TakeLog(), (Log{"gateA+ball", "ball+gateA", "gateC+ball", "ball+gateC"}));
    const Log toB{"gateA-ball", "ball-gateA", "gateC-ball", "ball-gateC",
                  "gateB+ball", "ball+gateB", "gateD+ball", "ball+gateD"};
    const Log toA{"gateB-ball", "ball-gateB", "gateD-ball", "ball-gateD",
                  "gateA+ball", "ball+gateA", "gateC+ball", "ball+gateC"};
    for (int i = 0; i < 6; ++i) {
        ball.transform().SetPosition({i % 2 ? 0.0f : 10.0f, 0, 0});
        // The change is due on the first step and the second must add nothing, as the whole log is
        // compared.
        w.Steps(2);
        EXPECT_EQ(w.TakeLog(), i % 2 ? toA : toB) << "swap " << i;
    }
}

// Disables or destroys something when it hears of the ball.
class Reaction : public Component {
public:
    // The function receives the other side's collider, so on the gate it is handed the ball's.
    explicit Reaction(std::function<void(Collider&)> fn) : fn_(std::move(fn)) {}
    void OnTriggerEnter(Collider& other) override { fn_(other); }

private:
    std::function<void(Collider&)> fn_;
};

// The gate is told first and its handler removes something before the ball's turn comes. The
// ball's line must then be missing, although the overlap was found for both sides in the same
// step.
TEST(PhysicsTriggers, AnEventForAColliderRemovedByAnEarlierHandlerIsDropped) {
    struct Case {
        const char* name;
        std::function<void(Collider& other)> react;
        Log expected;
    };
    // The last case removes nothing and gets both lines, which shows that the missing line in the
    // others is due to the removal.
    const Case cases[] = {
        {"the other collider is disabled", [](Collider& o) { o.SetEnabled(false); }, {"gate+ball"}},
        {"the other object is destroyed",
         [](Collider& o) { o.scene().Destroy(o.gameObject()); },
         {"gate+ball"}},
        {"the volume deactivates itself",
         [](Collider& o) { o.scene().Find("gate")->SetActive(false); },
         {"gate+ball"}},
        {"nothing is removed", [](Collider&) {}, {"gate+ball", "ball+gate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene w;
        GameObject& gate = w.Logged("gate", {0, 0, 0});
        w.Box(gate, Vec3(2.0f), true);
        // Added after the gate's logger, so that gate+ball is already written when the reaction
        // runs.
        gate.AddComponent<Reaction>(c.react);
        GameObject& ball = w.Logged("ball", {0, 0, 0});
        w.FloatingBody(ball);
        w.Sphere(ball, 0.5f);
        w.Steps(3);
        EXPECT_EQ(w.log, c.expected);
    }
}

TEST(PhysicsTriggers, OnlyEnabledComponentsOnTheVolumesObjectHear) {
    PhysicsScene w;
    GameObject& gate = w.Object("gate", {0, 0, 0});
    w.Box(gate, Vec3(2.0f), true);
    // A log apart from the scene's, written only by the two loggers on the gate. If the disabled
    // one heard the event too, the same line would appear twice.
    Log heard;
    gate.AddComponent<EventLog>(heard);
    gate.AddComponent<EventLog>(heard).SetEnabled(false);
    GameObject& ball = w.Object("ball", {0, 0, 0});
    w.FloatingBody(ball);
    w.Sphere(ball, 0.5f);
    w.Steps(2);
    EXPECT_EQ(heard, Log{"gate+ball"});
}

TEST(PhysicsTriggers, SwitchingATouchingTriggerToSolidExitsThenCollides) {
    PhysicsScene w;
    GameObject& gate = w.Logged("gate", {0, 0, 0});
    BoxCollider& box = w.Box(gate, Vec3(2.0f), true);
    // The ball's centre lies inside the box, 0.1 from its face, so the shapes overlap both as
    // trigger and as solid.
    GameObject& ball = w.Logged("ball", {0, 0, 0.9f});
    w.FloatingBody(ball);
    w.Sphere(ball, 0.5f);
    w.Steps(2);
    EXPECT_EQ(w.TakeLog(), kEnter);
    // Changing the flag ends the trigger stay and starts a collision within the same step. Both
    // sides hear the exit before the collision, though nothing was moved between the steps.
    box.SetIsTrigger(false);
    w.Steps(1);
    EXPECT_EQ(w.TakeLog(), (Log{"gate-ball", "ball-gate", "gate*ball", "ball*gate"}));
}

// ---------------------------------------------------------------- layers

TEST(PhysicsTriggers, TheLayerMatrixFiltersPairsAndRestoringItEntersAgain) {
    PhysicsScene w;
    w.physics.IgnoreLayerCollision(8, 9);
    // The pair was set as (8, 9) and is asked for as (9, 8), so the order of the layers does not
    // matter. Layer 8 against itself stays unaffected.
    EXPECT_TRUE(w.physics.GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(w.physics.GetIgnoreLayerCollision(8, 8));
    GameObject& gate = w.Logged("gate", {0, 0, 0});
    gate.SetLayer(9);
    w.Box(gate, Vec3(2.0f), true);
    GameObject& ball = w.Logged("ball", {0, 0, 0});
    ball.SetLayer(8);
    w.FloatingBody(ball);
    w.Sphere(ball, 0.5f);
    w.Steps(3);
    EXPECT_EQ(w.TakeLog(), Log{});

    // Passing false lifts the rule again. The overlap is then entered on the next step, without
    // either object being moved.
    w.physics.IgnoreLayerCollision(8, 9, false);
    w.Steps(1);
    EXPECT_EQ(w.TakeLog(), kEnter);
    // Both colliders stay registered, so moving onto an ignored layer ends the stay with an exit.
    w.physics.IgnoreLayerCollision(9, 10);
    ball.SetLayer(10);
    w.Steps(1);
    EXPECT_EQ(w.TakeLog(), kExit);
    // Out-of-range arguments change nothing.
    w.physics.IgnoreLayerCollision(-1, 40);
    // A pair outside the range reads as not ignored, even after the attempt to set it.
    EXPECT_FALSE(w.physics.GetIgnoreLayerCollision(-1, 40));
}

} // namespace
