// A herd member that stands still costs next to nothing: its body sleeps on the ground it has tilted to,
// and wakes the moment the member moves, is pushed or the ground under it changes; its ground and obstacle
// rays are not cast again until it moves or the world does, and it still turns from a wall put before it.
#include <gtest/gtest.h>

#include <cmath>

#include "herd_fixture.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace herd_test {
namespace {

class KeepingStill : public ::testing::Test {
protected:
    void SetUp() override {
        game.Start();
        game.Place(Vec3(0, 0, 40), 10);
    }
    // Left wandering with no order to follow, a member stands where it is, playing idle clips.
    static void Stay(MateBehaviorController& mate) {
        mate.myIdleBehavior->following = false;
        mate.Idle();
    }
    // The ground's normal under a point.
    Vec3 GroundNormal(Vec3 at) {
        auto* physics = game.scene().GetSystem<platform::PhysicsWorld>();
        platform::RaycastHit hit;
        EXPECT_TRUE(physics->Raycast(Vec3(at.x, 50.0f, at.z), platform::math::kDown, 200.0f, hit, 1u << 8));
        return hit.normal;
    }
    static float DegreesBetween(Vec3 a, Vec3 b) {
        float c = glm::dot(platform::math::Normalized(a), platform::math::Normalized(b));
        return std::acos(std::clamp(c, -1.0f, 1.0f)) * 57.29578f;
    }
    Game game;
};

// On the flat plain and on the lake's bank (a slope of about 14 degrees), facing along and across it.
TEST_F(KeepingStill, StandingMemberTiltsOntoTheGroundThenSleepsThere) {
    struct Case {
        const char* name;
        Vec3 at;
        float yaw;
    };
    const Case cases[] = {
        {"flat plain", Vec3(10, 0, 40), 0.0f},
        {"bank, facing up it", Vec3(126, 0, -90), 270.0f},
        {"bank, facing along it", Vec3(126, 0, -90), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MateBehaviorController& mate = game.Spawn(Vec3(c.at.x, game.GroundHeight(c.at) + 0.05f, c.at.z));
        mate.transform().SetEulerAngles(Vec3(0, c.yaw, 0));
        Stay(mate);
        game.Seconds(8.0);
        Vec3 p = mate.transform().position();
        EXPECT_NEAR(p.y, game.GroundHeight(p), 0.1f);
        EXPECT_LT(DegreesBetween(mate.transform().up(), GroundNormal(p)), 0.5f);
        EXPECT_NEAR(mate.transform().eulerAngles().y, c.yaw, 0.5f);
        EXPECT_TRUE(mate.myRigidbody->IsSleeping());
        // Asleep it stays put, tilt and all.
        platform::Quat pose = mate.transform().rotation();
        game.Seconds(1.0);
        EXPECT_EQ(mate.transform().position(), p);
        EXPECT_LT(platform::math::Angle(mate.transform().rotation(), pose), 1e-3f);
        game.scene().Destroy(mate.gameObject());
        game.Frames(1);
    }
}

// A sleeping member still answers: it runs after the horse when called and falls when its ground is gone.
TEST_F(KeepingStill, SleepingMemberWakesToFollowAndToFall) {
    Vec3 at(10, 0, 40);
    MateBehaviorController& mate = game.Spawn(Vec3(at.x, game.GroundHeight(at), at.z));
    Stay(mate);
    game.Seconds(6.0);
    ASSERT_TRUE(mate.myRigidbody->IsSleeping());

    game.Place(Vec3(0, 0, 60), 2);
    mate.FollowPlayer();
    game.Seconds(0.5);
    EXPECT_FALSE(mate.myRigidbody->IsSleeping());
    EXPECT_GT(Horizontal(mate.transform().position(), at), 3.0f);

    // Asleep again, then lifted into the air by a script: it drops back onto the ground.
    Stay(mate);
    game.Seconds(6.0);
    ASSERT_TRUE(mate.myRigidbody->IsSleeping());
    Vec3 p = mate.transform().position();
    mate.transform().SetPosition(p + Vec3(0, 0.4f, 0));
    game.Seconds(1.0);
    EXPECT_NEAR(mate.transform().position().y, game.GroundHeight(p), 0.1f);
}

// Standing still it leaves open ground alone; a wall put or moved before it turns it away as at once as when
// it walks into one, and so does one in front of it from the start.
TEST_F(KeepingStill, StandingMemberTurnsFromAWallPutOrMovedBeforeIt) {
    enum class Wall { put, moved, there };
    struct Case {
        const char* name;
        Wall wall;
    };
    const Case cases[] = {{"put before it", Wall::put},
                          {"moved before it", Wall::moved},
                          {"there from the start", Wall::there}};
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 20.0f;
        Vec3 at(x, 0, 40);
        auto wallAt = [&](Vec3 p) {
            GameObject& wall = game.scene().CreateObject("TestWall");
            wall.SetTag("Wall");
            wall.SetLayer(9);
            wall.transform().SetPosition(p);
            wall.AddComponent<platform::BoxCollider>().SetSize(Vec3(6, 3, 0.5f));
            return &wall;
        };
        // Two units ahead of the member, which faces +z.
        Vec3 ahead = at + Vec3(0, 1.5f, 2.0f);
        GameObject* wall = c.wall == Wall::there ? wallAt(ahead) : nullptr;
        MateBehaviorController& mate = game.Spawn(Vec3(at.x, game.GroundHeight(at), at.z));
        mate.transform().SetEulerAngles(Vec3(0, 0, 0));
        Stay(mate);
        if (c.wall != Wall::there) {
            if (c.wall == Wall::moved)
                wall = wallAt(at + Vec3(10, 1.5f, 0));
            game.Seconds(3.0);
            EXPECT_NEAR(mate.transform().eulerAngles().y, 0.0f, 0.01f) << "turned with no wall before it";
            if (c.wall == Wall::put)
                wall = wallAt(ahead);
            else
                wall->transform().SetPosition(ahead);
        }
        game.Frames(10);
        float turned = mate.transform().eulerAngles().y;
        EXPECT_GE(turned, 3.0f * 8);
        EXPECT_LE(turned, 3.0f * 10 + 0.01f);
        game.scene().Destroy(mate.gameObject());
        game.scene().Destroy(*wall);
        game.Frames(1);
    }
}

} // namespace
} // namespace herd_test
