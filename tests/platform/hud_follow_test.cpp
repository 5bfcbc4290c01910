/*
 * Checks that a panel can follow a node of the 3D scene on screen. Each frame FollowWidget
 * projects the node's position, plus a world offset, through the main camera and moves its panel
 * there. The tests set a pose, run a frame and read the panel's screen rectangle, since nothing
 * moves before the frame. They also cover the states in which the panel must stay put: node behind
 * the camera, node destroyed, panel hidden.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "hud_fixture.h"
#include "platform/hud/follow_widget.h"
#include "platform/render/camera.h"

using namespace platform;
using hud_test::HudWorld;

namespace {

// A camera at the origin looking down +Z with the default 60 degree vertical field of view, and a 40x20
// panel following a node, its pivot at its centre.
struct FollowWorld : HudWorld {
    Camera* camera = nullptr;
    GameObject* node = nullptr;
    FollowWidget* follow = nullptr;
    Widget* panel = nullptr;

    FollowWorld() {
        GameObject& cam = scene.CreateObject("camera");
        cam.SetTag("MainCamera");
        camera = &cam.AddComponent<Camera>();
        node = &scene.CreateObject("node");
        panel = &MakeWidget("panel", {0, 0}, {40, 20});
        // MakeWidget leaves the pivot at the top left; centred, the followed point and the middle
        // of the panel are the same.
        panel->SetPivot(AnchorPreset::Center);
        follow = &panel->gameObject().AddComponent<FollowWidget>();
        follow->SetTarget(&node->transform());
    }
};

TEST(HudFollowWidget, ProjectsItsNodeThroughTheMainCamera) {
    // Half of the view's height at distance 1. At depth 10 the top edge is 10 * tanHalf up, about
    // 5.77, and the right edge is that times the aspect. Half way right is then 640 + 320 = 960 on
    // the 1280 wide screen.
    const float tanHalf = std::tan(30.0f * math::kDeg2Rad);
    const float aspect = 1280.0f / 720.0f;
    struct Case {
        const char* name;
        Vec3 node;
        Vec3 offset;
        Vec2 expectedCentre;
        bool behind;
    };
    const Case cases[] = {
        {"straight ahead lands at the centre", {0, 0, 10}, {0, 0, 0}, {640, 360}, false},
        {"far ahead too", {0, 0, 500}, {0, 0, 0}, {640, 360}, false},
        {"half way to the right edge", {5 * tanHalf * aspect, 0, 10}, {0, 0, 0}, {960, 360}, false},
        {"at the top edge", {0, 10 * tanHalf, 10}, {0, 0, 0}, {640, 0}, false},
        {"the world offset lifts it", {0, 0, 10}, {0, 10 * tanHalf, 0}, {640, 0}, false},
        {"behind the camera is flagged and left alone", {0, 0, -10}, {0, 0, 0}, {0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FollowWorld w;
        w.node->transform().SetPosition(c.node);
        w.follow->worldOffset = c.offset;
        w.Frames(1);
        Vec2 centre = w.panel->ScreenRect().center();
        EXPECT_NEAR(centre.x, c.expectedCentre.x, 1e-3f);
        EXPECT_NEAR(centre.y, c.expectedCentre.y, 1e-3f);
        // Behind the camera, the expected centre of (0, 0) is simply where the panel was built:
        // the flag is set and the position is not touched.
        EXPECT_EQ(w.follow->isBehindCamera(), c.behind);
    }
}

TEST(HudFollowWidget, UsesTheCameraPoseAfterLateHooksAndTheCameraCurrentThen) {
    // Turns the camera to face -Z in its late hook, as a chase camera would.
    class TurnAround : public Component {
    public:
        void LateUpdate() override { transform().SetEulerAngles({0, 180, 0}); }
    };
    FollowWorld w;
    // Behind the camera as it was built, so the node is in view only if the follow step runs after
    // the late hook has turned the camera round.
    w.node->transform().SetPosition({0, 0, -10});
    w.camera->gameObject().AddComponent<TurnAround>();
    w.Frames(1);
    EXPECT_FALSE(w.follow->isBehindCamera());
    EXPECT_NEAR(w.panel->ScreenRect().center().x, 640, 1e-3f);

    // A second camera, ahead of the first, takes over once the first is switched off.
    GameObject& pov = w.scene.CreateObject("pov");
    pov.AddComponent<Camera>();
    pov.transform().SetPosition({0, 0, -20});
    // The new camera carries no tag, yet becomes the main one as soon as the tagged camera is
    // disabled.
    w.camera->SetEnabled(false);
    w.Frames(1);
    EXPECT_EQ(Camera::Main(w.scene), pov.GetComponent<Camera>());
    // z is the distance ahead of the camera: from -20 to the node at -10 is 10.
    EXPECT_NEAR(w.follow->lastScreenPoint().z, 10, 1e-4f);
}

TEST(HudFollowWidget, LosesItsTargetWhenTheNodeIsDestroyed) {
    FollowWorld w;
    w.node->transform().SetPosition({0, 0, 10});
    w.Frames(1);
    EXPECT_TRUE(w.follow->hasTarget());
    w.scene.Destroy(*w.node);
    // Must hold before any frame has run, so nobody reads a node that is waiting to be removed.
    EXPECT_FALSE(w.follow->hasTarget()) << "a node on its way out is already no target";
    w.Frames(1);
    EXPECT_FALSE(w.follow->hasTarget());
    EXPECT_EQ(w.follow->target(), nullptr);
    // Losing the target does not move the panel; it keeps its last place until a new target is
    // set.
    Vec2 held = w.panel->ScreenRect().center();
    w.Frames(2);
    EXPECT_EQ(w.panel->ScreenRect().center(), held);

    GameObject& next = w.scene.CreateObject("next");
    w.follow->SetTarget(&next.transform());
    EXPECT_TRUE(w.follow->hasTarget());
    w.follow->ClearTarget();
    EXPECT_FALSE(w.follow->hasTarget());
}

TEST(HudFollowWidget, HiddenPanelsAreNotPlacedAndParentsDoNotShiftThePivot) {
    FollowWorld w;
    Widget& frame = w.MakeWidget("frame", {300, 50}, {200, 200});
    frame.scale = {0.5f, 0.5f};
    w.panel->transform().SetParent(&frame.transform(), false);
    w.node->transform().SetPosition({0, 0, 10});
    // A hidden parent is enough to stop placement, so position still has its initial value after
    // the frame.
    frame.gameObject().SetActive(false);
    w.Frames(1);
    EXPECT_EQ(w.panel->position, Vec2(0, 0));
    frame.gameObject().SetActive(true);
    w.Frames(1);
    // The goal is a point on the screen. The position written to the panel therefore has to undo
    // the frame's offset of (300, 50) and its half scale, or the centre would miss (640, 360).
    EXPECT_NEAR(w.panel->ScreenRect().center().x, 640, 1e-3f);
    EXPECT_NEAR(w.panel->ScreenRect().center().y, 360, 1e-3f);
}

} // namespace
