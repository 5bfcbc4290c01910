/*
 * Checks tweens, which move a widget property from one value to another over time. A tween is set
 * up, started with PlayForward, PlayReverse or Begin, and then advanced by scene frames, so a test
 * picks a moment by choosing how many frames to run. Most checks read the widget's alpha, which
 * with linear easing from 0 to 1 over 1 s equals the tween's progress. The rest cover which clock
 * is used, starts from inside a frame, the other property kinds and reuse of a tween.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "hud_fixture.h"
#include "platform/hud/hud_tween.h"

using namespace platform;
using hud_test::HudWorld;

namespace {

// With a duration of 1 s each frame is a tenth of the way.
constexpr float kFrame = 0.1f;

// An alpha tween from 0 to 1 over 1 s on a widget, counting its finishes.
struct TweenWorld : HudWorld {
    Widget* widget = nullptr;
    TweenAlpha* tween = nullptr;
    int finishes = 0;

    TweenWorld() {
        widget = &MakeWidget("flash", {0, 0}, {1280, 720});
        tween = &widget->gameObject().AddComponent<TweenAlpha>();
        tween->duration = 1.0f;
        // Holds the address of this world, so a TweenWorld must stay where it was built.
        tween->onFinished = [this] { ++finishes; };
    }
    void Run(int frames) { Frames(frames, kFrame); }
};

TEST(HudTween, ValuesAtChosenTimes) {
    // The sine and cosine of 45 degrees are equal, about 0.7071, so one number serves both halves:
    // ease out gives 0.7071 and ease in gives 1 - 0.7071 = 0.2929.
    const float s45 = std::sin(math::kPi / 4); // sine curves at their halfway mark
    struct Case {
        const char* name;
        std::function<void(TweenWorld&, TweenAlpha&)> drive;
        float alpha;
        bool running;
        int finishes;
    };
    // Each case gets a fresh world and leaves its tween at the moment to be checked; alpha,
    // running and finishes are compared afterwards.
    const Case cases[] = {
        {"forward, linear, at 0.3 s",
         [](TweenWorld& w, TweenAlpha& t) {
             t.PlayForward();
             w.Run(3);
         },
         0.3f, true, 0},
        {"forward to the end finishes once",
         [](TweenWorld& w, TweenAlpha& t) {
             t.PlayForward();
             // Two frames more than needed, so a second finish or a step past 1 would show.
             w.Run(12);
         },
         1.0f, false, 1},
        {"ease in (sine) at half",
         [](TweenWorld& w, TweenAlpha& t) {
             t.easing = Ease::InSine;
             t.PlayForward();
             w.Run(5);
         },
         1.0f - s45, true, 0},
        {"ease out (sine) at half",
         [](TweenWorld& w, TweenAlpha& t) {
             t.easing = Ease::OutSine;
             t.PlayForward();
             w.Run(5);
         },
         s45, true, 0},
        {"ease in-out (sine) at a fifth",
         [](TweenWorld& w, TweenAlpha& t) {
             t.easing = Ease::InOutSine;
             t.PlayForward();
             // At a fifth the curve gives 0.5 - 0.5 * 0.809, about 0.095, well behind the linear
             // 0.2.
             w.Run(2);
         },
         0.5f - 0.5f * std::cos(0.2f * math::kPi), true, 0},
        {"reverse from the end",
         [](TweenWorld& w, TweenAlpha& t) {
             t.PlayForward();
             w.Run(10);
             // The way back starts at 1 and loses 0.4. The one finish counted is that of the
             // forward run.
             t.PlayReverse();
             w.Run(4);
         },
         0.6f, true, 1},
        {"reverse turns a running tween round",
         [](TweenWorld& w, TweenAlpha& t) {
             t.PlayForward();
             w.Run(6);
             // Turns at 0.6 without a jump and goes down to 0.4; no end was reached, so there is
             // no finish.
             t.PlayReverse();
             w.Run(2);
         },
         0.4f, true, 0},
        {"reverse runs out at the start",
         [](TweenWorld& w, TweenAlpha& t) {
             // Sets the progress to half directly, so the way back takes five frames and the sixth
             // must not go below 0. Reaching the start counts as a finish too.
             t.Sample(0.5f);
             t.PlayReverse();
             w.Run(6);
         },
         0.0f, false, 1},
        {"reset jumps back at once and keeps running",
         [](TweenWorld& w, TweenAlpha& t) {
             t.PlayForward();
             w.Run(5);
             t.ResetToBeginning();
             // Read before any frame runs: the reset writes to the widget itself instead of
             // waiting for the next step.
             EXPECT_EQ(w.widget->alpha, 0.0f);
             w.Run(2);
         },
         0.2f, true, 0},
        {"reset after playing in reverse goes to the far end",
         [](TweenWorld& w, TweenAlpha& t) {
             t.PlayReverse();
             // The beginning depends on the direction. Playing in reverse it is the far end, 1,
             // and three frames later the value is 0.7.
             t.ResetToBeginning();
             EXPECT_EQ(w.widget->alpha, 1.0f);
             w.Run(3);
         },
         0.7f, true, 0},
        {"reset and play restarts a finished tween",
         [](TweenWorld& w, TweenAlpha& t) {
             t.PlayForward();
             w.Run(10);
             t.ResetToBeginning();
             // Needed here because the tween has stopped, whereas a reset on a running one just
             // carries on.
             t.PlayForward();
             w.Run(4);
         },
         0.4f, true, 1},
        {"delay waits, then the rest of that frame counts",
         [](TweenWorld& w, TweenAlpha& t) {
             t.delay = 0.25f;
             t.PlayForward();
             w.Run(2);
             EXPECT_EQ(w.widget->alpha, 1.0f) << "the delay leaves the value alone";
             // The third frame reaches 0.3 s: 0.05 s is left after the delay of 0.25 s and is
             // played at once, not lost.
             w.Run(1);
         },
         0.05f, true, 0},
        {"loop wraps to the start",
         [](TweenWorld& w, TweenAlpha& t) {
             t.style = TweenStyle::Loop;
             t.PlayForward();
             // 1.3 s wraps to 0.3. Passing the end of a loop is not a finish.
             w.Run(13);
         },
         0.3f, true, 0},
        {"ping-pong bounces back",
         [](TweenWorld& w, TweenAlpha& t) {
             t.style = TweenStyle::PingPong;
             t.PlayForward();
             // Reaches 1 after ten frames, then comes back by 0.3 to 0.7.
             w.Run(13);
             EXPECT_FALSE(t.isPlayingForward());
         },
         0.7f, true, 0},
        {"ping-pong survives a long hitch",
         [](TweenWorld& w, TweenAlpha& t) {
             t.style = TweenStyle::PingPong;
             t.PlayForward();
             // A round trip takes 2 s, so 4.25 s in one step leaves 0.25 after two of them.
             // Turning just once per frame would give a wrong value.
             w.Frames(1, 4.25f); // two whole round trips and a quarter
         },
         0.25f, true, 0},
        {"zero duration jumps to the end",
         [](TweenWorld& w, TweenAlpha& t) {
             t.duration = 0.0f;
             // A loop of no length could never progress, so it stops at the end value and finishes
             // once.
             t.style = TweenStyle::Loop;
             t.PlayForward();
             w.Run(1);
         },
         1.0f, false, 1},
        {"a hidden tween holds still",
         [](TweenWorld& w, TweenAlpha& t) {
             t.PlayForward();
             w.Run(3);
             t.gameObject().SetActive(false);
             // These five frames do not count: 0.3 before hiding plus 0.2 after showing makes 0.5.
             w.Run(5);
             t.gameObject().SetActive(true);
             w.Run(2);
         },
         0.5f, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TweenWorld w;
        c.drive(w, *w.tween);
        EXPECT_NEAR(w.widget->alpha, c.alpha, 1e-5f);
        EXPECT_EQ(w.tween->isRunning(), c.running);
        EXPECT_EQ(w.finishes, c.finishes);
    }
}

TEST(HudTween, RealTimeUnlessToldToFollowTheTimeScale) {
    struct Case {
        bool ignoreTimeScale;
        float alpha;
    };
    // Five frames are 0.5 s of real time, or 0.005 s at a scale of 0.01.
    for (const Case& c : {Case{true, 0.5f}, Case{false, 0.005f}}) {
        SCOPED_TRACE(c.ignoreTimeScale);
        TweenWorld w;
        w.scene.time().timeScale = 0.01f;
        w.tween->ignoreTimeScale = c.ignoreTimeScale;
        w.tween->PlayForward();
        w.Run(5);
        EXPECT_NEAR(w.widget->alpha, c.alpha, 1e-6f);
    }
}

TEST(HudTween, PlayedFromAFrameHookCountsFromThatFrame) {
    class PlayOnFirstUpdate : public Component {
    public:
        void Update() override {
            // Starts the tween within a frame. That frame counts as time zero, so of the three
            // frames run only two advance it, giving 0.2 where a start between frames would give
            // 0.3.
            if (!played_)
                GetTween().PlayForward();
            played_ = true;
        }
        TweenAlpha& GetTween() { return *gameObject().GetComponent<TweenAlpha>(); }

    private:
        bool played_ = false;
    };
    TweenWorld w;
    w.widget->gameObject().AddComponent<PlayOnFirstUpdate>();
    w.Run(3);
    EXPECT_NEAR(w.widget->alpha, 0.2f, 1e-5f);
}

TEST(HudTween, EachKindDrivesItsWidgetProperty) {
    HudWorld w;
    Widget& widget = w.MakeWidget("w", {0, 0}, {10, 10});
    GameObject& o = widget.gameObject();
    auto& pos = o.AddComponent<TweenPosition>();
    pos.from = {0, 0};
    pos.to = {100, -50};
    auto& scale = o.AddComponent<TweenScale>();
    scale.from = {1, 1};
    scale.to = {3, 2};
    auto& color = o.AddComponent<TweenColor>();
    color.from = Color::White();
    color.to = Color::Clear();
    // The list type is spelled out because the three pointers have different types and no common
    // one could be deduced.
    for (HudTween* t : std::initializer_list<HudTween*>{&pos, &scale, &color}) {
        t->duration = 0.2f;
        t->PlayForward();
    }
    // Five steps of 0.02 s are half of the 0.2 s, so every property stands midway between its two
    // ends.
    w.Frames(5, 0.02f);
    EXPECT_NEAR(widget.position.x, 50, 1e-4f);
    EXPECT_NEAR(widget.position.y, -25, 1e-4f);
    EXPECT_NEAR(widget.scale.x, 2, 1e-5f);
    EXPECT_NEAR(widget.scale.y, 1.5f, 1e-5f);
    EXPECT_NEAR(widget.color.g, 0.5f, 1e-5f);
    EXPECT_NEAR(widget.color.a, 0.5f, 1e-5f);
    w.Frames(5, 0.02f);
    // Compared exactly: the last step must write the target itself, as adding 0.02 ten times in
    // floats may not give 0.2.
    EXPECT_EQ(widget.position, Vec2(100, -50)) << "ten steps of 0.02 s end a 0.2 s tween exactly on target";
    EXPECT_EQ(widget.scale, Vec2(3, 2));
    EXPECT_EQ(widget.color, Color::Clear());
}

TEST(HudTween, BeginStartsFromTheCurrentValueAndReusesTheTween) {
    HudWorld w;
    Widget& stick = w.MakeWidget("stick", {0, 0}, {80, 80});
    stick.color = {1, 1, 1, 0.2f};
    // No start value is passed; the tween takes the stick's present colour, alpha 0.2, as its
    // beginning.
    TweenColor& in = TweenColor::Begin(stick.gameObject(), 0.1f, Color::White(), Ease::InSine);
    w.Frames(5, 0.02f);
    EXPECT_EQ(stick.color, Color::White());
    // Has to be checked before the next Begin, which restarts this very component.
    EXPECT_FALSE(in.isRunning());
    TweenColor& out = TweenColor::Begin(stick.gameObject(), 0.5f, Color{1, 1, 1, 0.2f}, Ease::OutSine);
    EXPECT_EQ(&out, &in);
    // Reuse keeps a second tween from piling up on the object and writing to the same colour.
    EXPECT_EQ(stick.gameObject().GetComponents<TweenColor>().size(), 1u);
    w.Frames(25, 0.02f);
    EXPECT_NEAR(stick.color.a, 0.2f, 1e-6f);
}

} // namespace
