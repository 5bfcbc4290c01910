// Taps on animals' touch volumes, ground following, and swim spheres that report to a herd member.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "platform/hud/button.h"
#include "platform/hud/hud.h"
#include "platform/hud/widget.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "player/follow_ground_height.h"
#include "player/swim_detection.h"
#include "support/bare_scene.h"

namespace {

using platform::Vec2;
using platform::Vec3;

constexpr int kTouchLayer = 17;

TEST(TouchManager, ATapOnATouchVolumeOffersTheAnimalsActions) {
    player_test::Game g;
    g.Start();
    g.Frames(30);
    // A new slot opens with its instructions and the coat customization over the world.
    g.Call("EndInstructions");
    if (platform::GameObject* page = platform::Hud::Of(g.scene()).Find("customizationPanel"))
        page->SetActive(false);
    g.Frames(1);
    platform::Scene& s = g.scene();
    platform::GameObject& deer = s.CreateObject("Deer");
    deer.transform().SetPosition(g.position() + Vec3(0, 1, 6));
    platform::GameObject& volume = s.CreateObject("DeerTouch", &deer.transform());
    volume.SetTag("TouchCollider");
    volume.SetLayer(kTouchLayer);
    auto& sphere = volume.AddComponent<platform::SphereCollider>();
    sphere.SetRadius(1.0f);
    sphere.SetIsTrigger(true);
    g.Frames(2);
    platform::Camera* cam = platform::Camera::Main(s);
    ASSERT_NE(cam, nullptr);
    Vec3 onScreen = cam->WorldToScreenPoint(deer.transform().position());
    Vec2 at(onScreen.x, onScreen.y);

    auto tap = [&](Vec2 p) {
        g.host->engine().input().FeedTouchDown(0, p);
        g.host->engine().input().FeedTouchUp(0);
        g.Frames(2);
    };
    tap({640, 30}); // the sky
    EXPECT_FALSE(g.manager().touchTarget);
    tap(at);
    EXPECT_EQ(g.manager().touchTarget.Get(), &deer);

    g.manager().touchTarget.Reset();
    volume.SetTag("Enemy"); // only the touch tag counts
    g.Frames(1);
    tap(at);
    EXPECT_FALSE(g.manager().touchTarget);

    volume.SetTag("TouchCollider");
    platform::GameObject& panel = s.CreateObject("Cover");
    auto& w = panel.AddComponent<platform::Widget>();
    w.SetAnchor(platform::AnchorPreset::TopLeft);
    w.SetPivot(platform::AnchorPreset::Center);
    w.position = at;
    w.size = {80, 80};
    w.blocksInput = true;
    tap(at); // the HUD takes a tap before the world behind it
    EXPECT_FALSE(g.manager().touchTarget);
}

struct Stage : support::BareScene {
    Stage() { scene.AddSystem<platform::PhysicsWorld>(); }
    platform::GameObject& Box(const std::string& tag, Vec3 at, Vec3 size, int layer, bool trigger = false) {
        platform::GameObject& o = scene.CreateObject(tag + "Box");
        o.SetTag(tag);
        o.SetLayer(layer);
        o.transform().SetPosition(at);
        auto& box = o.AddComponent<platform::BoxCollider>();
        box.SetSize(size);
        box.SetIsTrigger(trigger);
        return o;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            scene.Frame(1.0f / 60.0f);
    }
};

TEST(FollowGroundHeight, StandsOnGroundAndRocksButNotOnOtherThings) {
    struct Case {
        const char* tag;
        float top; // of the thing under the follower
        float expected;
    };
    const Case cases[] = {{"Ground", 2.0f, 2.0f}, {"Wall", 0.5f, 0.5f}, {"Water", 2.0f, 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Stage st;
        st.Box(c.tag, {0, c.top - 0.5f, 0}, {10, 1, 10}, 8);
        platform::GameObject& sign = st.scene.CreateObject("Sign");
        sign.transform().SetPosition({1, 3, 2});
        auto& follow = sign.AddComponent<FollowGroundHeight>();
        follow.rayLayerMask = platform::LayerMask::Of({8});
        st.Frames(3);
        EXPECT_NEAR(sign.transform().position().y, c.expected, 1e-4f);
        EXPECT_FLOAT_EQ(sign.transform().position().x, 1.0f);
        EXPECT_FLOAT_EQ(sign.transform().position().z, 2.0f);
    }
}

// Stands in for a herd member: hears the swim sphere's reports by name.
class MateEars : public platform::Component {
public:
    int entered = 0, left = 0;
    void Awake() override {
        ExposeOperation("EnterWater", [this] { ++entered; });
        ExposeOperation("LeaveWater", [this] { ++left; });
    }
};

TEST(SwimDetection, AHerdMembersSphereReportsWaterOnlyToIt) {
    Stage st;
    st.Box("Water", {0, -3, 0}, {20, 6, 20}, 4, true);
    st.Box("Ground", {30, -3, 0}, {20, 6, 20}, 8, true);
    platform::GameObject& mate = st.scene.CreateObject("Mate");
    auto& ears = mate.AddComponent<MateEars>();
    mate.AddComponent<platform::Rigidbody>().SetIsKinematic(true);
    platform::GameObject& sphere = st.scene.CreateObject("MateSwimSphere", &mate.transform());
    auto& collider = sphere.AddComponent<platform::SphereCollider>();
    collider.SetRadius(0.3f);
    collider.SetIsTrigger(true);
    sphere.AddComponent<SwimDetection>().myMate = &mate;
    mate.transform().SetPosition({0, 5, 0});
    st.Frames(3);
    mate.transform().SetPosition({0, -1, 0});
    st.Frames(3);
    EXPECT_EQ(ears.entered, 1);
    mate.transform().SetPosition({30, -1, 0}); // into another tag's volume
    st.Frames(3);
    EXPECT_EQ(ears.left, 1);
    EXPECT_EQ(ears.entered, 1);
}

} // namespace
