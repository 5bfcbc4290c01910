// Herd members following the player on the real world: the hand-overs between following and wandering,
// the catch-up jump, going home, surrounding, and getting round walls and across the lake.
#include <gtest/gtest.h>

#include <algorithm>

#include "herd_fixture.h"
#include "platform/physics/collider.h"
#include "world/smooth_look_at.h"

namespace herd_test {
namespace {

class Following : public ::testing::Test {
protected:
    void SetUp() override { game.Start(); }

    // Runs until the member is within `reach` of the horse; returns the seconds it took, or a negative
    // number when it never got there. A swimming member climbing out onto the bank may dip into it for a
    // few frames (it keeps the water's height until it is out); it must never stay under the ground.
    double RunUntilNear(MateBehaviorController& mate, float reach, double limit) {
        int underFor = 0;
        for (int frame = 0; frame < static_cast<int>(limit * 60.0); ++frame) {
            game.Frames(1);
            Vec3 p = mate.transform().position();
            underFor = p.y < game.GroundHeight(p) - 0.3f ? underFor + 1 : 0;
            longestUnder = std::max(longestUnder, underFor);
            EXPECT_LT(underFor, 15) << "under the ground at frame " << frame;
            if (underFor == 0 && Horizontal(p, game.position()) <= reach)
                return frame / 60.0;
        }
        return -1.0;
    }

    int longestUnder = 0;
    Game game;
};

TEST_F(Following, FollowsIntoItsBandThenWandersUntilLeftBehind) {
    game.Place(Vec3(0, 0, 40), 10);
    MateBehaviorController& mate = game.Spawn(Vec3(20, 0, 40));
    EXPECT_EQ(mate.Mode(), "following");
    // 20 units is the far band: the member runs in and is handed to wandering inside 30 f = 9 units.
    double took = RunUntilNear(mate, 9.0f, 5.0);
    ASSERT_GE(took, 0.0);
    game.Seconds(0.35);
    EXPECT_EQ(mate.Mode(), "wandering");
    EXPECT_LE(Horizontal(mate.transform().position(), game.position()), 9.5f);

    // Left more than 12 units behind, the wandering member takes up following again.
    game.Place(game.position() + Vec3(0, 0, 20), 2);
    EXPECT_EQ(mate.Mode(), "following");
    ASSERT_GE(RunUntilNear(mate, 9.0f, 5.0), 0.0);
}

TEST_F(Following, CatchUpJumpOnlyBeyondSixtyFollowDistances) {
    game.Place(Vec3(0, 0, 40), 10);
    struct Case {
        float distance;
        float jump;
    };
    for (Case c : {Case{30.0f, 0.5f}, Case{18.5f, 0.5f}, Case{17.5f, 0.0f}, Case{12.0f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.distance << " units away");
        MateBehaviorController& mate = game.Spawn(game.position() + Vec3(0, 0, -c.distance));
        game.Frames(1);
        // Held still, so only the jump can move it.
        mate.myRigidbody->SetIsKinematic(true);
        mate.transform().SetRotation(platform::math::kIdentity);
        Vec3 before = mate.transform().position();
        mate.myFollowBehavior->UpdateReactions();
        EXPECT_NEAR(mate.transform().position().z - before.z, c.jump, 1e-4f);
        EXPECT_EQ(mate.myFollowBehavior->enemyMovementState, MateFollowBehavior::Directions::forward);
        game.scene().Destroy(mate.gameObject());
        game.Frames(1);
    }
}

TEST_F(Following, GoesHomeSitsWithinFiveUnitsAndStaysUntilCalled) {
    game.Place(Vec3(0, 0, 40), 10);
    Vec3 home = game.sm().denCenterTransforms[0]->transform().position();
    MateBehaviorController& mate = game.Spawn(home + Vec3(25, 0, 0));
    game.Frames(1);
    mate.ReturnHome();
    EXPECT_EQ(mate.Mode(), "going home");
    EXPECT_FALSE(mate.isFollowing);
    bool sat = false;
    for (int frame = 0; frame < 6 * 60 && !sat; ++frame) {
        game.Frames(1);
        sat = mate.Mode() == "wandering";
    }
    ASSERT_TRUE(sat);
    EXPECT_LT(Horizontal(mate.transform().position(), home), 5.0f);
    bool sitClip = false;
    for (const platform::AnimationRequest& r : mate.myAnimation->requests())
        sitClip = sitClip || (r.clip == "sit" && r.applied);
    EXPECT_TRUE(sitClip);

    // It stays put, however far the horse is, until told to follow.
    Vec3 seated = mate.transform().position();
    game.Seconds(10.0);
    EXPECT_EQ(mate.Mode(), "wandering");
    EXPECT_LT(Horizontal(mate.transform().position(), seated), 0.5f);
    mate.FollowPlayer();
    EXPECT_EQ(mate.Mode(), "following");
    EXPECT_GE(RunUntilNear(mate, 9.0f, 8.0), 0.0);
}

TEST_F(Following, OnePointSurroundStandsOnThePointFacingTheTarget) {
    game.Place(Vec3(0, 0, 40), 10);
    MateBehaviorController& mate = game.Spawn(Vec3(0, 0, 30));
    GameObject& animal = game.scene().CreateObject("Surrounded");
    animal.transform().SetPosition(Vec3(8, 0, 30));
    GameObject& spot = game.scene().CreateObject("SurroundSpot");
    spot.transform().SetPosition(Vec3(6, 0, 30));
    mate.SurroundAnimal({platform::ObjectRef(&spot)}, &animal);
    EXPECT_EQ(mate.lookAt()->target.Get(), &spot);

    bool standing = false;
    for (int frame = 0; frame < 5 * 60 && !standing; ++frame) {
        game.Frames(1);
        standing = mate.myFollowBehavior->enemyMovementState == MateFollowBehavior::Directions::still &&
                   mate.lookAt()->target.Get() == &animal;
    }
    ASSERT_TRUE(standing);
    EXPECT_EQ(mate.Mode(), "following");
    EXPECT_LE(platform::math::Distance(mate.transform().position(), spot.transform().position()),
              mate.myFollowBehavior->followDistance);
}

// A following member is never lost: it gets round a wall between it and the horse, and across the lake.
TEST_F(Following, CatchesUpRoundAWallAndAcrossTheLake) {
    struct Case {
        const char* what;
        Vec3 horse;
        Vec3 member;
        bool wall;
    };
    const Case cases[] = {
        {"a boulder", Vec3(6, 0, -30), Vec3(6, 0, 0), false},
        {"a wall", Vec3(40, 0, 50), Vec3(40, 0, 90), true},
        {"the lake", Vec3(90, 0, -45), Vec3(90, 0, -135), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.wall) {
            GameObject& wall = game.scene().CreateObject("TestWall");
            wall.SetTag("Wall");
            wall.SetLayer(9);
            wall.transform().SetPosition(Vec3(40, 2.5f, 70));
            wall.AddComponent<platform::BoxCollider>().SetSize(Vec3(12, 5, 1));
        }
        game.Place(c.horse, 10);
        MateBehaviorController& mate = game.Spawn(c.member);
        // Within the follow band, on the horse's side of the obstacle.
        double took = RunUntilNear(mate, 9.0f, 30.0);
        EXPECT_GE(took, 0.0) << "still " << Horizontal(mate.transform().position(), game.position())
                             << " units away";
        RecordProperty(std::string("catch-up seconds, ") + c.what, std::to_string(took));
        RecordProperty(std::string("frames under the ground, ") + c.what, longestUnder);
        longestUnder = 0;
        game.scene().Destroy(mate.gameObject());
        game.Frames(1);
    }
}

} // namespace
} // namespace herd_test
