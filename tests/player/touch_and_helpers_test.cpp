// Taps on animals' touch volumes, ground following, and swim spheres that report to a herd member.
#include <gtest/gtest.h>

#include "combat/combat_fixture.h"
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
#include "support/game.h"

namespace {

using platform::Vec2;
using platform::Vec3;

// A tap on an animal's touch volume, and only there, opens its menu; the HUD takes a tap before the world.
TEST(TouchManager, ATapOnATouchVolumeOffersTheAnimalsActions) {
    // The save is filled before Start, so the game comes up with these values already in place.
    combat_test::Game g;
    const SaveKeys keys(0, 0);
    g.store->SetInt(keys.Slot(SaveKeys::kCustomizedWolf), 1);
    g.store->SetInt(keys.Slot(SaveKeys::kSeenInstructions), 1);
    // A grown member following the horse: the menu orders the herd, so without one there is none.
    g.store->SetInt(keys.HasMate(0), 1);
    g.store->SetInt(keys.PackIndex(1), 1);
    g.store->SetInt(keys.Member(1, SaveKeys::kWolfLevel), 15);
    g.Start();
    g.Place(Vec3(0.0f, 0.0f, -10.0f));
    platform::GameObject* wolf = g.AnimalAhead(combat_test::kWolf, 6.0f);
    ASSERT_NE(wolf, nullptr);
    platform::Transform* volume = wolf->transform().Find("TouchVolume");
    ASSERT_NE(volume, nullptr);
    ASSERT_TRUE(volume->gameObject().CompareTag("TouchCollider"));
    // Lets the animal and the camera settle, since the tap point is worked out once below and
    // reused for each tap on the animal.
    g.Frames(2);
    platform::Scene& s = g.scene();
    platform::Camera* cam = platform::Camera::Main(s);
    ASSERT_NE(cam, nullptr);
    Vec3 onScreen = cam->WorldToScreenPoint(volume->position());
    // A positive depth means the volume lies in front of the camera. For a point behind it the
    // screen position would be meaningless.
    ASSERT_GT(onScreen.z, 0.0f);
    Vec2 at(onScreen.x, onScreen.y);
    SimManager& sm = g.sm();

    // Press and release are fed before a frame runs, so they form one short tap. The two frames
    // afterwards give the game time to act on it.
    auto tap = [&](Vec2 p) {
        g.host->engine().input().FeedTouchDown(0, p);
        g.host->engine().input().FeedTouchUp(0);
        g.Frames(2);
    };
    // The miss comes first, while no target has been set, so an empty target here really comes
    // from this tap.
    tap({640, 30}); // the sky
    EXPECT_FALSE(sm.touchTarget);
    tap(at);
    EXPECT_EQ(sm.touchTarget.Get(), wolf);

    // Closes the menu of the previous tap, so a target found later can only come from the next
    // one.
    sm.HideTouchActions();
    volume->gameObject().SetTag("Enemy"); // only the touch tag counts
    g.Frames(1);
    tap(at);
    EXPECT_FALSE(sm.touchTarget);

    // The tag is put back, so the cover is the only thing left that can stop the tap.
    volume->gameObject().SetTag("TouchCollider");
    platform::GameObject& panel = s.CreateObject("Cover");
    auto& w = panel.AddComponent<platform::Widget>();
    // With the anchor at the top left and the pivot in the centre, the 80 × 80 cover is centred on
    // the tap point and reaches 40 units to each side.
    w.SetAnchor(platform::AnchorPreset::TopLeft);
    w.SetPivot(platform::AnchorPreset::Center);
    w.position = at;
    w.size = {80, 80};
    w.blocksInput = true;
    tap(at); // the HUD takes a tap before the world behind it
    EXPECT_FALSE(sm.touchTarget);
}

// A bare scene with the physics system added, for tests that need colliders but not the whole
// game.
struct Stage : support::BareScene {
    Stage() { scene.AddSystem<platform::PhysicsWorld>(); }
    // The position is the centre of the box, not its base: a box of height 1 centred at 1.5 has
    // its top at 2.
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
    // Ground and Wall put the follower on their top surface. Water has the same top as Ground, yet
    // the follower keeps its starting height of 3.
    const Case cases[] = {{"Ground", 2.0f, 2.0f}, {"Wall", 0.5f, 0.5f}, {"Water", 2.0f, 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Stage st;
        // All three boxes sit on layer 8, which the ray mask includes, so Water is refused for its
        // tag and not for its layer.
        st.Box(c.tag, {0, c.top - 0.5f, 0}, {10, 1, 10}, 8);
        platform::GameObject& sign = st.scene.CreateObject("Sign");
        // X and Z are neither zero nor equal, so the checks below would notice a sideways shift or
        // a swap.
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
    // Counters rather than flags, so that a report sent twice is noticed.
    int entered = 0, left = 0;
    void Awake() override {
        ExposeOperation("EnterWater", [this] { ++entered; });
        ExposeOperation("LeaveWater", [this] { ++left; });
    }
};

TEST(SwimDetection, AHerdMembersSphereReportsWaterOnlyToIt) {
    Stage st;
    // The water reaches from y = −6 up to 0 and from x = −10 to 10. The Ground volume covers x =
    // 20 to 40, so the two do not touch.
    st.Box("Water", {0, -3, 0}, {20, 6, 20}, 4, true);
    st.Box("Ground", {30, -3, 0}, {20, 6, 20}, 8, true);
    platform::GameObject& mate = st.scene.CreateObject("Mate");
    auto& ears = mate.AddComponent<MateEars>();
    // Kinematic, so the mate stays where the test puts it instead of falling.
    mate.AddComponent<platform::Rigidbody>().SetIsKinematic(true);
    platform::GameObject& sphere = st.scene.CreateObject("MateSwimSphere", &mate.transform());
    auto& collider = sphere.AddComponent<platform::SphereCollider>();
    collider.SetRadius(0.3f);
    collider.SetIsTrigger(true);
    sphere.AddComponent<SwimDetection>().myMate = &mate;
    // Starts well above the surface, so the later move to y = −1 is a real entry: the sphere of
    // radius 0.3 is then wholly under water.
    mate.transform().SetPosition({0, 5, 0});
    st.Frames(3);
    mate.transform().SetPosition({0, -1, 0});
    st.Frames(3);
    EXPECT_EQ(ears.entered, 1);
    // One move leaves the water and enters the Ground volume, so the exit must be reported without
    // a second entry.
    mate.transform().SetPosition({30, -1, 0}); // into another tag's volume
    st.Frames(3);
    EXPECT_EQ(ears.left, 1);
    EXPECT_EQ(ears.entered, 1);
}

} // namespace
