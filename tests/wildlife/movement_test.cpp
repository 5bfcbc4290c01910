// How wild animals move: turning away from walls, the track fish, and what happens to an animal dropped by
// the player.
#include "platform/particles/particle_system.h"
#include "platform/physics/rigidbody.h"
#include "wild_fixture.h"
#include "wildlife/carcass_script.h"
#include "wildlife/fish_script.h"

namespace {

using namespace wild_test;
using platform::ObjectRef;

// Checks how wild animals and carcasses behave over time, by building small worlds from JSON and
// stepping them. Wall and FishTrack return scene text that a WildWorld loads next to its own
// objects. A test then lets the world settle, since the pools and scripts it reads are ready only
// after that, and puts an animal, fish or piece into a known state by hand. It advances frames or
// seconds and compares positions, flags and component states with worked-out values. The tests
// share no state, as each makes its own world.
std::string Wall() {
    return R"({"name": "Rock", "tag": "Wall", "layer": "Wall", "position": [0, 1, 4],
               "components": [{"type": "BoxCollider", "size": [20, 2, 1]}]})";
}

TEST(WildMovement, AForestAnimalFacingAWallTurnsThreeDegreesAFrameSixWhileFleeing) {
    for (bool fleeing : {false, true}) {
        SCOPED_TRACE(fleeing ? "fleeing" : "idle");
        WildWorld w({}, {Wall()});
        w.Settle();
        GameObject* deer = w.sm->GetDinosaurs({1}, false).front().Get();
        auto* idle = deer->GetComponent<EnemyIdleBehavior>();
        if (fleeing) {
            Controller(deer)->Flee(false);
            // The flight stays switched on but covers no ground, so the deer keeps its 3.5 units
            // to the rock and just the turning is measured.
            deer->GetComponent<EnemyEvasiveBehavior>()->moveSpeed = 0.0f;
        } else {
            idle->doRotation = false;
            idle->StopMoving();
            idle->CancelInvoke(); // no pace changes or turns of its own
        }
        // Placed after the behaviour is set up, so whatever that did to the pose is wiped and yaw
        // counts from zero.
        deer->transform().SetPositionAndRotation(Vec3(0, 0, 0), platform::math::kIdentity);
        w.Frames(2); // the wall 3.5 ahead is within the 5-unit ray
        float yaw = deer->transform().eulerAngles().y;
        // Two frames at 6 degrees give 12 while fleeing, and two at 3 give 6 when idle.
        EXPECT_NEAR(yaw, fleeing ? 12.0f : 6.0f, 0.01f);
        // Turned far enough, the ray misses and the turning stops.
        w.Frames(60);
        // A 5-unit ray from the deer's position clears a face 3.5 ahead once 3.5 / cos(yaw)
        // exceeds 5, just past 45 degrees. That takes about 16 idle frames or 8 fleeing ones, so
        // 60 are plenty.
        float settled = deer->transform().eulerAngles().y;
        w.Frames(5);
        EXPECT_NEAR(deer->transform().eulerAngles().y, settled, 0.01f);
    }
}

std::string FishTrack(int waypoints, Vec3 fishAt) {
    // Waypoints lie on one line at z 20, 40 and so on, all at height 2. At least one is needed,
    // because the fish is given Wp0 as its first target.
    std::string out = R"({"name": "Track", "children": [)";
    std::string ids;
    for (int i = 0; i < waypoints; ++i) {
        out += std::string(i ? "," : "") + R"({"name": "Wp)" + std::to_string(i) +
               R"(", "position": [0, 2, )" + std::to_string(20 * (i + 1)) + "]}";
        // The ids must run in the same order as the objects, since fullTrack's order is the order
        // of the swim.
        ids += std::string(i ? "," : "") + "\"Wp" + std::to_string(i) + "\"";
    }
    out += R"(]}, {"name": "Fish", "tag": "Fish", "position": [)" + std::to_string(fishAt.x) + "," +
           std::to_string(fishAt.y) + "," + std::to_string(fishAt.z) +
           R"(], "components": [{"type": "Rigidbody", "mass": 1, "drag": 1, "useGravity": false},
                {"type": "SphereCollider", "radius": 0.3},
                {"type": "FishScript", "normalSpeed": 10, "fullTrack": [)" +
           ids + R"(], "myTrack_Waypoint": "Wp0"}]})";
    return out;
}

TEST(WildMovement, ATrackFishSwimsItsWaypointsAndRestsOnTheLast) {
    WildWorld w({}, {FishTrack(2, {0, 2, 0})});
    w.Settle();
    GameObject* fish = w.Find("Fish");
    auto* track = fish->GetComponent<FishScript>();
    EXPECT_EQ(track->totalRaceWaypoints, 2);
    // Stops at the first frame with index 1, or after 1800 frames, so a fish that never gets there
    // fails the assertion below instead of hanging the run.
    for (int i = 0; i < 60 * 30 && track->curWaypointIndex < 1; ++i)
        w.Frames(1);
    ASSERT_EQ(track->curWaypointIndex, 1);
    for (int i = 0; i < 60 * 30 && platform::math::Distance(fish->transform().position(),
                                                            w.Find("Wp1")->transform().position()) >= 6;
         ++i)
        w.Frames(1);
    // Within reach of the last waypoint: no more pushes, so the drag brings it to rest there.
    w.Seconds(8.0f);
    auto* body = fish->GetComponent<platform::Rigidbody>();
    // With drag 1 speed falls roughly as e^-t: 10 units a second is down to about 0.003 after 8 s.
    // A fish still being pushed would stay well above 0.05.
    EXPECT_LT(platform::math::Magnitude(body->velocity()), 0.05f);
    // The index stays on the last waypoint and does not wrap round to 0.
    EXPECT_EQ(track->curWaypointIndex, 1);
    EXPECT_EQ(track->myTrack_Waypoint.Get(), w.Find("Wp1"));

    // Enabled again, it starts the track over.
    track->SetEnabled(false);
    track->SetEnabled(true);
    // No frame runs after the enabling, so the track must be reset within SetEnabled itself.
    EXPECT_EQ(track->curWaypointIndex, 0);
    EXPECT_EQ(track->myTrack_Waypoint.Get(), w.Find("Wp0"));
}

TEST(WildMovement, AnAnimalDroppedOutsideAHomeIsGoneAfterThirtySecondsUnlessThePlayerIsNear) {
    WildWorld w;
    w.Settle();
    GameObject* deer = w.sm->GetDinosaurs({1}, false).front().Get();
    EnemyBehaviorController* c = Controller(deer);
    deer->transform().SetPosition(Vec3(0, 0, 0));
    w.MovePlayer(Vec3(0, 0, -10)); // within 20 at the first check
    // This call is also the grab itself; the gravity checks and Released depend on it.
    EXPECT_NE(c->Grabbed(), nullptr);
    EXPECT_FALSE(deer->GetComponent<platform::Rigidbody>()->useGravity());
    c->Released();
    EXPECT_TRUE(deer->GetComponent<platform::Rigidbody>()->useGravity());
    EXPECT_FALSE(c->isInDen);
    deer->GetComponent<EnemyIdleBehavior>()->SetEnabled(false); // stays where it was dropped
    // One second past the first check at 30 s, which finds the player 10 units away and puts the
    // removal off.
    w.Seconds(31.0f);
    EXPECT_TRUE(deer->activeSelf());
    w.MovePlayer(Vec3(0, 0, -150));
    // By the end 63.5 s have passed since the drop. The second check falls at about 60 s, leaving
    // some 3.5 s for the sinking.
    w.Seconds(30.0f + 2.5f); // the retry 30 s later finds the player far: it sinks and goes home
    EXPECT_TRUE(w.sm->IsPooled(*deer));

    GameObject* kept = w.sm->GetDinosaurs({1}, false).front().Get();
    // The manager's flag is up just for the grab and release. The animal must keep its own copy,
    // because the flag is down again before any time passes.
    w.sm->isInDen = true;
    Controller(kept)->Grabbed();
    Controller(kept)->Released();
    w.sm->isInDen = false;
    EXPECT_TRUE(Controller(kept)->isInDen);
    // Long enough for the checks at 30 and 60 s, had any been scheduled.
    w.Seconds(70.0f);
    EXPECT_TRUE(kept->activeSelf());
}

TEST(WildMovement, ACarcassPutsItsPiecesBackAndItsFliesStopWhenTheLastIsEaten) {
    std::string carcass =
        R"({"name": "Carcass", "components": [{"type": "CarcassScript", "flyParticles": "Flies"}],
        "children": [{"name": "Flies", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
                     {"name": "Piece0", "position": [1, 0, 0], "components": [{"type": "CarcassPiece"}]},
                     {"name": "Piece1", "position": [-1, 0, 0], "components": [{"type": "CarcassPiece"}]}]})";
    WildWorld w({}, {carcass});
    w.Settle();
    auto* c = w.Find("Carcass")->GetComponent<CarcassScript>();
    auto* flies = w.Find("Flies")->GetComponent<platform::ParticleSystem>();
    GameObject* p0 = w.Find("Piece0");
    GameObject* p1 = w.Find("Piece1");
    // The particle system does not play on awake, so it is the carcass that started it.
    EXPECT_TRUE(flies->isPlaying());
    p0->GetComponent<CarcassPiece>()->Eaten();
    p0->GetComponent<CarcassPiece>()->Eaten(); // a hidden piece is not eaten twice
    EXPECT_EQ(c->partsEaten, 1);
    EXPECT_TRUE(flies->isPlaying());
    // Moved off its place so that the later position check proves a real move back.
    p1->transform().SetLocalPosition(Vec3(5, 5, 5));
    p1->GetComponent<CarcassPiece>()->Eaten();
    EXPECT_FALSE(p1->activeSelf());
    EXPECT_FALSE(flies->isEmitting());
    // Eaten pieces are switched off themselves, so waking the parent alone would leave them
    // hidden; the carcass has to switch them on again.
    c->gameObject().SetActive(false);
    c->gameObject().SetActive(true);
    EXPECT_EQ(c->partsEaten, 0);
    EXPECT_TRUE(p0->activeSelf());
    EXPECT_TRUE(p1->activeSelf());
    EXPECT_EQ(p1->transform().localPosition(), Vec3(-1, 0, 0));
    EXPECT_TRUE(flies->isPlaying());
}

} // namespace
