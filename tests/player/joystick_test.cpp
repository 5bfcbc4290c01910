// The on-screen stick: what its output reports as the thumb moves, the double tap, and the host's stick.
#include <gtest/gtest.h>

#include "platform/hud/button.h"
#include "platform/hud/hud.h"
#include "platform/hud/widget.h"
#include "platform/scene.h"
#include "player/ui_joystick.h"
#include "support/bare_scene.h"

namespace {

using platform::Vec2;

// Counts the double-tap message it receives.
class TapReceiver : public platform::Component {
public:
    int runs = 0;
    void Awake() override {
        ExposeOperation("Run", [this] { ++runs; });
    }
};

struct StickWorld : support::BareScene {
    platform::Hud& hud = platform::Hud::Of(scene);
    UIJoystick* stick = nullptr;
    platform::Widget* base = nullptr;
    platform::Widget* thumb = nullptr;
    TapReceiver* receiver = nullptr;

    // The base starts centred at (170, 560) in a touch area along the bottom-left of the screen.
    explicit StickWorld(bool analog) {
        platform::GameObject& area = scene.CreateObject("Stick");
        auto& w = area.AddComponent<platform::Widget>();
        w.SetAnchor(platform::AnchorPreset::BottomLeft);
        w.SetPivot(platform::AnchorPreset::BottomLeft);
        w.size = {440, 380};
        area.AddComponent<platform::Button>();
        platform::GameObject& b = scene.CreateObject("Base", &area.transform());
        base = &b.AddComponent<platform::Widget>();
        base->SetAnchor(platform::AnchorPreset::BottomLeft);
        base->position = {170, -160};
        base->size = {120, 120};
        platform::GameObject& t = scene.CreateObject("Thumb", &b.transform());
        thumb = &t.AddComponent<platform::Widget>();
        thumb->size = {64, 64};
        receiver = &scene.CreateObject("Horse").AddComponent<TapReceiver>();
        stick = &area.AddComponent<UIJoystick>();
        stick->target = &t;
        stick->analogOutput = analog;
        stick->widgetsToCenter = {&b};
        stick->widgetsToFade = {&b, &t};
        stick->doubleTapMessageTarget = &receiver->gameObject();
        stick->doubleTabMethodeName = "Run";
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            scene.Frame(0.02f);
    }
    void Down(Vec2 p) {
        input.FeedTouchDown(0, p);
        Frames(1);
    }
    void Move(Vec2 p) {
        input.FeedTouchMove(0, p);
        Frames(1);
    }
    void Up() {
        input.FeedTouchUp(0);
        Frames(1);
    }
};

TEST(Joystick, OutputUpdatesOnlyAtTheRimAndInTheDeadZoneUnlessAnalog) {
    // Finger offsets from the press point (y up) and the output each leaves, digital then analog.
    struct Step {
        Vec2 offset;
        Vec2 digital;
        Vec2 analog;
    };
    const Step steps[] = {
        {{0, 30}, {0, 0}, {0, 30}},  // between the dead zone and the rim
        {{0, 80}, {0, 40}, {0, 40}}, // beyond the rim: clamped to the radius
        {{30, 0}, {0, 40}, {30, 0}}, // back inside: the digital stick keeps its last value
        {{-60, 0}, {-40, 0}, {-40, 0}}, {{1, 1}, {0, 0}, {0, 0}}, // the dead zone zeroes both
    };
    for (bool analog : {false, true}) {
        SCOPED_TRACE(analog ? "analog" : "digital");
        StickWorld w(analog);
        const Vec2 press{300, 500};
        w.Down(press);
        EXPECT_TRUE(w.stick->mPressed);
        EXPECT_EQ(w.base->ScreenRect().center(), press); // the base jumped under the finger
        for (const Step& s : steps) {
            SCOPED_TRACE(testing::Message() << "offset " << s.offset.x << "," << s.offset.y);
            w.Move(press + Vec2(s.offset.x, -s.offset.y));
            Vec2 want = analog ? s.analog : s.digital;
            EXPECT_NEAR(w.stick->position.x, want.x, 1e-3f);
            EXPECT_NEAR(w.stick->position.y, want.y, 1e-3f);
        }
        w.Move(press + Vec2(0, -100));
        w.Up();
        EXPECT_FALSE(w.stick->mPressed);
        EXPECT_EQ(w.stick->position, Vec2(0.0f));
        EXPECT_EQ(w.thumb->position, Vec2(0.0f));
    }
}

TEST(Joystick, NormalizedOutputRunsToOne) {
    StickWorld w(false);
    w.stick->normalize = true;
    const Vec2 press{300, 500};
    w.Down(press);
    w.Move(press + Vec2(100, 0));
    EXPECT_NEAR(w.stick->position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(w.stick->position.y, 0.0f, 1e-5f);
}

TEST(Joystick, SecondPressInsideTheWindowIsADoubleTap) {
    struct Case {
        int framesBetweenPresses; // at 0.02 s
        int runs;
    };
    const Case cases[] = {{20, 1}, {30, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.framesBetweenPresses);
        StickWorld w(true);
        w.Frames(2);
        w.Down({200, 500}); // the game's first press is never the second half of a double tap
        EXPECT_EQ(w.receiver->runs, 0);
        EXPECT_EQ(w.stick->tapCount, 1);
        w.Up();
        w.Frames(c.framesBetweenPresses - 2);
        w.Down({210, 500});
        EXPECT_EQ(w.receiver->runs, c.runs);
    }
}

TEST(Joystick, DoubleTapWithoutAReceiverDoesNothing) {
    StickWorld w(true);
    w.stick->doubleTabMethodeName.clear();
    w.Down({200, 500});
    w.Up();
    w.Down({200, 500});
    EXPECT_EQ(w.receiver->runs, 0);
    EXPECT_TRUE(w.stick->mPressed);
}

TEST(Joystick, TheHostStickPushesTheThumbToTheRim) {
    for (bool analog : {false, true}) {
        SCOPED_TRACE(analog ? "analog" : "digital");
        StickWorld w(analog);
        w.input.FeedStick({0, 1}, true);
        w.Frames(1);
        EXPECT_TRUE(w.stick->mPressed);
        EXPECT_NEAR(w.stick->position.y, 40.0f, 1e-3f);
        EXPECT_NEAR(w.stick->position.x, 0.0f, 1e-3f);
        w.input.FeedStick({0.5f, 0}, true);
        w.Frames(1);
        EXPECT_NEAR(w.stick->position.x, analog ? 20.0f : 0.0f, 1e-3f);
        EXPECT_NEAR(w.stick->position.y, analog ? 0.0f : 40.0f, 1e-3f);
        w.input.FeedStick({0, 0}, false);
        w.Frames(1);
        EXPECT_FALSE(w.stick->mPressed);
        EXPECT_EQ(w.stick->position, Vec2(0.0f));
    }
}

TEST(Joystick, WithoutAThumbPressesAreIgnored) {
    StickWorld w(true);
    w.stick->target.Reset();
    w.Down({200, 500});
    EXPECT_FALSE(w.stick->mPressed);
    EXPECT_EQ(w.stick->position, Vec2(0.0f));
}

TEST(Joystick, FadesOutAfterReleaseAndInOnPress) {
    StickWorld w(true);
    w.Frames(80); // the first frame starts the fade-out: 1 s, then 0.5 s of tween
    EXPECT_NEAR(w.base->color.a, 0.2f, 1e-4f);
    w.Down({200, 500});
    w.Frames(10);
    EXPECT_NEAR(w.base->color.a, 1.0f, 1e-4f);
    w.Up();
    w.Frames(40); // not yet: the delay runs a second
    EXPECT_NEAR(w.base->color.a, 1.0f, 1e-4f);
    w.Frames(40);
    EXPECT_NEAR(w.thumb->color.a, 0.2f, 1e-4f);
}

} // namespace
