// The orbit camera on a small stage: a horse at the origin facing +Z, a wall that can stand behind it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/audio/audio.h"
#include "platform/hud/button.h"
#include "platform/hud/hud.h"
#include "platform/hud/widget.h"
#include "platform/physics/physics_world.h"
#include "platform/scene.h"
#include "platform/store/key_value_store.h"
#include "player/chase_camera.h"

namespace {

using platform::Vec2;
using platform::Vec3;

constexpr int kWallLayer = 9;

struct Stage {
    // The scene goes on using the input after it is built, so the members it is given are declared
    // before it and outlive it when destruction runs in reverse order.
    platform::Input input;
    platform::HostRecord host;
    platform::MemoryStore store;
    std::unique_ptr<platform::Scene> scene;
    platform::GameObject* horse = nullptr;
    platform::GameObject* wall = nullptr;
    ChaseCamera* cam = nullptr;

    // A style of 0 or more is stored before the scene and its camera exist, so that the camera can
    // find it; the default of -1 leaves the key unset.
    explicit Stage(int cameraStyle = -1) {
        if (cameraStyle >= 0)
            store.SetInt("CameraStyle", cameraStyle);
        scene = std::make_unique<platform::Scene>(0, 1, input, host, &store);
        scene->AddSystem<platform::PhysicsWorld>();
        platform::Hud::Of(*scene);
        platform::AudioSystem::Of(*scene);
        horse = &scene->CreateObject("Horse");
        wall = &scene->CreateObject("Wall");
        wall->SetLayer(kWallLayer);
        wall->transform().SetPosition(Vec3(0, 1, -1.5f)); // its face 1 unit behind the horse
        // With this size the wall covers x from -2 to 2 and y from -1 to 3. The line from the aim
        // point at height 1.2 back at 15 degrees meets its face at about 1.2 + tan(15 degrees) =
        // 1.47, well inside.
        wall->AddComponent<platform::BoxCollider>().SetSize(Vec3(4, 4, 1));
        wall->SetActive(false);
        platform::GameObject& c = scene->CreateObject("Camera");
        cam = &c.AddComponent<ChaseCamera>();
        cam->target = horse;
        cam->collisionLayers = platform::LayerMask::Of({kWallLayer});
        cam->targetOffset = {0, 1.2f};
        cam->originRotation = {0, 15};
        // The shown rotation starts equal to the wanted one; otherwise the first frames would be
        // spent turning, and tests would measure the camera in mid-swing.
        cam->_input_rotation = cam->originRotation;
        cam->volumeUpSoundClip = {"volumeUp", 0.1f};
        cam->volumeDownSoundClip = {"volumeDown", 0.1f};
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            scene->Frame(1.0f / 60.0f);
    }
};

TEST(ChaseCamera, SitsBehindAndAboveTheHorseAndTurnsItInTheLockedStyle) {
    Stage s;
    s.Frames(120);
    Vec3 p = s.cam->transform().position();
    // With a distance of 5 and a pitch of 15 degrees this is about z = -4.83 and y = 1.2 + 1.29 =
    // 2.49.
    EXPECT_NEAR(p.z, -5.0f * std::cos(15.0f * platform::math::kDeg2Rad), 1e-3f);
    EXPECT_NEAR(p.y, 1.2f + 5.0f * std::sin(15.0f * platform::math::kDeg2Rad), 1e-3f);
    s.cam->ExternallyEditRotation(30.0f);
    s.Frames(1);
    EXPECT_NEAR(s.horse->transform().eulerAngles().y, 30.0f, 1e-3f); // the horse faces the wanted yaw at once
    s.cam->FreeCamera();
    // This brings the wanted yaw to 60, so a horse still at 30 shows that it no longer follows.
    s.cam->ExternallyEditRotation(30.0f);
    s.Frames(1);
    EXPECT_NEAR(s.horse->transform().eulerAngles().y, 30.0f, 1e-3f); // the free style leaves it alone
}

// The wanted yaw 170 + 20 = 190 is stored as -170. The shown yaw of 170 is rewritten as -190, the
// same direction, and rises to -170, so the loop can demand that it never falls back and never
// overshoots.
TEST(ChaseCamera, WantedYawWrapsAndTheShownYawTurnsTheShortWay) {
    Stage s;
    s.cam->originRotation.x = 170.0f;
    s.cam->_input_rotation.x = 170.0f;
    s.cam->ExternallyEditRotation(20.0f);
    s.Frames(1);
    EXPECT_FLOAT_EQ(s.cam->originRotation.x, -170.0f);
    float previous = s.cam->_input_rotation.x;
    EXPECT_LT(previous, -180.0f); // shifted by a turn so it closes the 20 degrees, not 340
    for (int i = 0; i < 240; ++i) {
        s.Frames(1);
        EXPECT_GE(s.cam->_input_rotation.x, previous);
        EXPECT_LE(s.cam->_input_rotation.x, -170.0f);
        previous = s.cam->_input_rotation.x;
    }
    EXPECT_NEAR(previous, -170.0f, 0.01f);
    EXPECT_NEAR(s.horse->transform().eulerAngles().y, 190.0f, 1e-3f);
}

// At 5 units the camera would be beyond the wall, whose face is 1 unit away, so two frames must be
// enough to bring it to 0.7, in front of the face. It then holds there instead of creeping back
// out.
TEST(ChaseCamera, AWallBehindTheHorsePullsTheCameraInAndOrbitingIgnoresIt) {
    Stage s;
    s.Frames(60);
    EXPECT_NEAR(s.cam->distance, 5.0f, 1e-3f);
    s.wall->SetActive(true);
    s.Frames(2);
    EXPECT_FLOAT_EQ(s.cam->distance, 0.7f);
    s.Frames(60);
    EXPECT_FLOAT_EQ(s.cam->distance, 0.7f);

    s.cam->SetOrbitMode(true);
    float yaw = s.cam->originRotation.x;
    s.Frames(100);
    EXPECT_NEAR(s.cam->distance, 1.3f, 1e-3f); // no pull-in while orbiting
    // The 100 frames of 1/60 s turn the yaw by -30 degrees, which is 18 degrees per second.
    EXPECT_NEAR(s.cam->originRotation.x, yaw - 30.0f, 1e-3f);
    EXPECT_FLOAT_EQ(s.cam->targetOffset.y, 0.4f);
    s.cam->SetOrbitMode(false);
    EXPECT_FLOAT_EQ(s.cam->targetOffset.y, s.cam->curYOffset);

    s.wall->SetActive(false);
    s.Frames(120);
    EXPECT_NEAR(s.cam->distance, 1.3f, 1e-3f); // leaving orbit keeps the wanted distance
}

TEST(ChaseCamera, PinchZoomsUnlessAFingerRestsOnTheHud) {
    for (bool fingerOnHud : {false, true}) {
        SCOPED_TRACE(fingerOnHud ? "finger on a button" : "both fingers free");
        Stage s;
        platform::GameObject& b = s.scene->CreateObject("Button");
        auto& w = b.AddComponent<platform::Widget>();
        w.SetAnchor(platform::AnchorPreset::TopLeft);
        w.SetPivot(platform::AnchorPreset::TopLeft);
        w.position = {0, 0};
        w.size = {100, 100};
        b.AddComponent<platform::Button>();
        Vec2 first = fingerOnHud ? Vec2(50, 50) : Vec2(600, 360);
        s.input.FeedTouchDown(0, first);
        s.input.FeedTouchDown(1, {700, 360});
        s.Frames(1);
        s.input.FeedTouchMove(1, {800, 360}); // 100 pixels further apart
        s.Frames(1);
        // The gap grows from 100 to 200 pixels and the distance from 5 to 6, so 100 pixels of
        // spread are worth one unit. With the first finger on the button the gesture does not
        // count and 5 stays.
        EXPECT_FLOAT_EQ(s.cam->_wanted_distance, fingerOnHud ? 5.0f : 6.0f);
        for (int i = 0; i < 20; ++i) {
            // The last step puts the finger at 2700, another 1900 pixels out; unbounded, that
            // would ask for a distance of 25, far over the limit of 10.
            s.input.FeedTouchMove(1, {800.0f + 100.0f * static_cast<float>(i), 360});
            s.Frames(1);
        }
        EXPECT_LE(s.cam->_wanted_distance, 10.0f);
        EXPECT_LE(s.cam->distance, 10.0f);
    }
}

TEST(ChaseCamera, DragTurnsOnlyWhenAllowedAndNeverFromAFingerThatBeganOnTheHud) {
    Stage s;
    platform::GameObject& b = s.scene->CreateObject("Button");
    auto& w = b.AddComponent<platform::Widget>();
    w.SetAnchor(platform::AnchorPreset::TopLeft);
    w.SetPivot(platform::AnchorPreset::TopLeft);
    w.size = {100, 100};
    b.AddComponent<platform::Button>();

    s.input.FeedTouchDown(0, {600, 300});
    s.Frames(1);
    s.input.FeedTouchMove(0, {610, 290});
    s.Frames(1);
    // Ten pixels to the right give 30 degrees, 3 per pixel; ten pixels up take 20 from the pitch,
    // 2 per pixel.
    EXPECT_FLOAT_EQ(s.cam->originRotation.x, 30.0f);
    EXPECT_FLOAT_EQ(s.cam->originRotation.y, 15.0f - 20.0f); // moving up tilts the view up
    s.input.FeedTouchUp(0);
    s.Frames(2);

    s.input.FeedTouchDown(0, {50, 50});
    s.Frames(1);
    s.input.FeedTouchMove(0, {300, 300}); // wandered off the button: still the button's finger
    s.Frames(1);
    EXPECT_FLOAT_EQ(s.cam->originRotation.x, 30.0f);
    s.input.FeedTouchUp(0);
    s.Frames(2);

    s.cam->SetIsLockedOn(true);
    s.input.FeedTouchDown(0, {600, 300});
    s.Frames(1);
    s.input.FeedTouchMove(0, {700, 300});
    s.Frames(1);
    EXPECT_FLOAT_EQ(s.cam->originRotation.x, 30.0f);
}

TEST(ChaseCamera, AnEndlessDragNeverLeavesTheCameraOrTheHorseFacingNowhere) {
    Stage s;
    s.input.FeedTouchDown(0, {600, 300});
    s.Frames(1);
    s.input.FeedTouchMove(0, {610, 300});
    s.Frames(1);
    ASSERT_FLOAT_EQ(s.cam->originRotation.x, 30.0f);
    // A huge but finite turn goes many times round and lands within one turn.
    s.input.FeedTouchMove(0, {610.0f + 120.0f * 1000.0f + 10.0f, 300});
    s.Frames(1);
    // The finger moved 120010 pixels. At 3 degrees each that is 360030, or 1000 full turns and 30
    // degrees, added to the 30 from before.
    EXPECT_NEAR(s.cam->originRotation.x, 60.0f, 1e-2f);
    s.input.FeedTouchMove(0, {std::numeric_limits<float>::infinity(), 300});
    s.Frames(1);
    EXPECT_NEAR(s.cam->originRotation.x, 60.0f, 1e-2f) << "an infinite turn is refused";
    s.input.FeedTouchUp(0);
    // Gives a bad value time to spread from the wanted rotation into the horse's heading and the
    // camera's position, where the last checks look.
    s.Frames(60);
    EXPECT_TRUE(std::isfinite(s.horse->transform().eulerAngles().y));
    EXPECT_TRUE(std::isfinite(s.cam->transform().position().x));
}

TEST(ChaseCamera, StyleIsStoredAndReadBack) {
    Stage s;
    EXPECT_TRUE(s.cam->lockedCamera);
    s.cam->FreeCamera();
    // The free style is stored as 1 and the locked one as 0. The fallback of -1 tells a missing
    // key from a stored 0.
    EXPECT_EQ(s.store.GetInt("CameraStyle", -1), 1);
    EXPECT_EQ(platform::AudioSystem::Of(*s.scene).PlayCountOf("volumeDown"), 1u);
    s.cam->LockCamera();
    EXPECT_EQ(s.store.GetInt("CameraStyle", -1), 0);
    EXPECT_EQ(platform::AudioSystem::Of(*s.scene).PlayCountOf("volumeUp"), 1u);

    Stage stored(1);
    EXPECT_FALSE(stored.cam->lockedCamera);
}

TEST(ChaseCamera, WithoutATargetItStaysPut) {
    Stage s;
    s.cam->target.Reset();
    s.cam->transform().SetPosition(Vec3(3, 4, 5));
    s.Frames(30);
    EXPECT_EQ(s.cam->transform().position(), Vec3(3, 4, 5));
}

} // namespace
