/*
 * Checks the two ways a HUD button is worked: by entry name through the driver (Press, Hold,
 * Release) and by touches fed to the input and handled when a frame runs. Both end in the same
 * calls, which the tests read from one shared log: the entries bound to onPress, onRelease and
 * onClick, and the listener on the button's object. Because the log keeps order, each expected
 * list fixes the sequence of events as well as their number. A button that is pressed must always
 * end up released, even if it is hidden or greyed in between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "hud_fixture.h"

using namespace platform;
using hud_test::HudWorld;
using hud_test::ListenerLog;
using Log = std::vector<std::string>;

namespace {

// Registers the entries a button is bound to, each logging its own name.
class Entries : public Component {
public:
    explicit Entries(Log& log) : log_(log) {}
    void Awake() override {
        // The names are string literals, so the pointers copied into the callbacks stay valid
        // after the loop ends.
        for (const char* name : {"Jump", "StartEating", "StopEating"})
            scene().entryPoints().Register(name, this, [this, name] { log_.push_back(name); });
    }

private:
    // Owned by the test world; the entries write to it by reference, so it must be alive whenever
    // one is called.
    Log& log_;
};

// A panel at (100, 100) holding an eat button at (200, 200)-(300, 300): click Jump, press StartEating,
// release StopEating, and a listener on the button.
struct ButtonWorld : HudWorld {
    Log log;
    Widget* panel = nullptr;
    Button* button = nullptr;

    ButtonWorld() {
        scene.CreateObject("entries").AddComponent<Entries>(log);
        panel = &MakeWidget("panel", {100, 100}, {400, 400});
        // The position is relative to the panel: 100 + 100 puts the corner at 200 on both axes.
        button = &MakeButton("eat", {100, 100}, {100, 100}, &panel->gameObject());
        button->onClick = "Jump";
        button->onPress = "StartEating";
        button->onRelease = "StopEating";
        button->gameObject().AddComponent<ListenerLog>(log);
    }
};

TEST(HudButtonDriver, PressNeedsAShownPressableButtonWhileCallWorksRegardless) {
    struct Case {
        const char* name;
        std::function<void(ButtonWorld&)> setup;
        bool pressed;
    };
    const Case cases[] = {
        {"shown", [](ButtonWorld&) {}, true},
        {"hidden button", [](ButtonWorld& w) { w.button->gameObject().SetActive(false); }, false},
        {"shown button in a hidden panel", [](ButtonWorld& w) { w.panel->gameObject().SetActive(false); },
         false},
        {"greyed", [](ButtonWorld& w) { w.button->isEnabled = false; }, false},
        {"button component disabled", [](ButtonWorld& w) { w.button->SetEnabled(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonWorld w;
        c.setup(w);
        // Press is a whole tap: press, release, then click. In each half the bound entry runs
        // before the listener hears of it, and the click comes last. A refused press logs nothing
        // at all, not even the first half.
        Log expected = c.pressed ? Log{"StartEating", "pressed", "StopEating", "unpressed", "Jump"} : Log{};
        EXPECT_EQ(w.hud.Press("Jump"), c.pressed);
        EXPECT_EQ(w.log, expected);
        w.log.clear();
        EXPECT_EQ(w.scene.buttonDriver()->Press("Jump"), c.pressed) << "the scene reaches the same driver";
        EXPECT_EQ(w.log, expected);
        EXPECT_FALSE(w.button->pressed());
        w.log.clear();
        // Calling the entry directly skips the button, so it works in every case and logs neither
        // a press nor a release.
        EXPECT_TRUE(w.scene.entryPoints().Call("Jump"));
        EXPECT_EQ(w.log, Log{"Jump"});
    }
}

TEST(HudButtonDriver, HoldAndReleasePairUpWithoutAClick) {
    ButtonWorld w;
    EXPECT_FALSE(w.hud.Hold("NoSuchEntry"));
    // The button is named by the entry of the half being driven: onPress for Hold, onRelease for
    // Release.
    EXPECT_TRUE(w.hud.Hold("StartEating"));
    EXPECT_TRUE(w.button->pressed());
    // The repeat returns true but must not fire onPress again; the log below holds a single
    // "StartEating".
    EXPECT_TRUE(w.hud.Hold("StartEating")) << "holding a held button is harmless";
    w.Frames(3);
    EXPECT_TRUE(w.button->pressed());
    w.button->isEnabled = false; // greyed while held: still the one to let go
    EXPECT_TRUE(w.hud.Release("StopEating"));
    EXPECT_EQ(w.log, (Log{"StartEating", "pressed", "StopEating", "unpressed"}));
    // The result tells whether a button was found, not whether anything changed: false here
    // because it is greyed and up, true below once it is enabled, though that release logs
    // nothing.
    EXPECT_FALSE(w.hud.Release("StopEating")) << "a greyed button that is not held cannot be found";
    w.button->isEnabled = true;
    EXPECT_TRUE(w.hud.Release("StopEating")) << "releasing a shown button that is up does nothing";
    EXPECT_EQ(w.log.size(), 4u);
}

TEST(HudButtonDriver, AHeldButtonThatIsHiddenIsReleasedAtTheNextFrame) {
    ButtonWorld w;
    ASSERT_TRUE(w.hud.Hold("StartEating"));
    w.panel->gameObject().SetActive(false);
    // Nobody calls Release here. The frame itself notices that the held button is no longer shown
    // and sends the release calls, without a click.
    w.Frames(1);
    EXPECT_FALSE(w.button->pressed());
    EXPECT_EQ(w.log, (Log{"StartEating", "pressed", "StopEating", "unpressed"}));
    w.panel->gameObject().SetActive(true);
    w.Frames(1);
    EXPECT_EQ(w.log.size(), 4u) << "showing it again presses nothing";
}

// One step of a touch script: feed input, then run one frame.
struct Step {
    enum Kind { Down, Move, Up, Frame, HidePanel, Grey, Cover } kind;
    // Read by Down and Move; the other kinds ignore it.
    Vec2 at{0.0f};
};

TEST(HudTouchRouting, TouchesPressDragReleaseAndClick) {
    // The button covers 200 to 300 on both axes, so the first two points lie on it and the last is
    // also outside the panel.
    const Vec2 in{250, 250}, in2{260, 240}, out{700, 600};
    using S = Step;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Log expected;
    };
    // Drag amounts are the move since the last position: 260-250 and 240-250 give "10,-10",
    // 700-250 and 600-250 give "450,350". Hover is tracked apart from the press: a finger sliding
    // in from outside hovers without pressing, and one sliding off unhovers before it lets go,
    // which is why no click follows.
    const Case cases[] = {
        {"tap clicks",
         {{S::Down, in}, {S::Up}},
         {"StartEating", "pressed", "hover", "StopEating", "unpressed", "Jump", "unhover"}},
        {"drag inside and release clicks",
         {{S::Down, in}, {S::Move, in2}, {S::Frame}, {S::Up}},
         {"StartEating", "pressed", "hover", "drag 10,-10", "StopEating", "unpressed", "Jump", "unhover"}},
        {"drag off and release does not click",
         {{S::Down, in}, {S::Move, out}, {S::Up}},
         {"StartEating", "pressed", "hover", "drag 450,350", "unhover", "StopEating", "unpressed"}},
        {"touch that begins outside never presses",
         {{S::Down, out}, {S::Move, in}, {S::Up}},
         {"hover", "unhover"}},
        {"greyed button swallows the touch", {{S::Grey}, {S::Down, in}, {S::Up}}, {}},
        {"covered button is out of reach", {{S::Cover}, {S::Down, in}, {S::Up}}, {}},
        {"hidden while pressed releases without a click",
         {{S::Down, in}, {S::HidePanel}, {S::Up}},
         {"StartEating", "pressed", "hover", "StopEating", "unpressed", "unhover"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonWorld w;
        // Fills the whole 1280x720 screen and starts hidden, so it takes touches only in the case
        // with a Cover step.
        Widget& cover = w.MakeWidget("cover", {0, 0}, {1280, 720});
        cover.blocksInput = true;
        cover.gameObject().SetActive(false);
        for (const Step& s : c.steps) {
            switch (s.kind) {
            case S::Down:
                w.input.FeedTouchDown(0, s.at);
                break;
            case S::Move:
                w.input.FeedTouchMove(0, s.at);
                break;
            case S::Up:
                w.input.FeedTouchUp(0);
                break;
            case S::Frame:
                // Feeds nothing; the extra frame shows that a finger at rest sends no further
                // drag.
                break;
            case S::HidePanel:
                w.panel->gameObject().SetActive(false);
                break;
            case S::Grey:
                w.button->isEnabled = false;
                break;
            case S::Cover:
                cover.gameObject().SetActive(true);
                break;
            }
            // One frame per step keeps a Down and its Up from landing in the same frame.
            w.Frames(1);
        }
        // Two idle frames bring out any event that would arrive late or twice.
        w.Frames(2);
        EXPECT_EQ(w.log, c.expected);
        EXPECT_FALSE(w.button->pressed());
    }
}

TEST(HudTouchRouting, EachFingerOwnsItsPressAndTheTouchPointIsReadable) {
    ButtonWorld w;
    // Has no press or release entry and no listener, so its only mark in the log is the click's
    // "Jump".
    Button& other = w.MakeButton("jump", {600, 100}, {100, 100});
    other.onClick = "Jump";
    w.input.FeedTouchDown(0, {250, 250});
    w.input.FeedTouchDown(1, {650, 150});
    w.Frames(1);
    EXPECT_TRUE(w.button->pressed());
    EXPECT_TRUE(other.pressed());
    EXPECT_EQ(w.button->lastTouchPosition(), Vec2(250, 250));
    w.input.FeedTouchDown(2, {255, 255}); // a second finger on a pressed button changes nothing
    // Finger 1 lifts off the second button in the same frame as finger 2 lands on the first, and
    // neither event may disturb the other button.
    w.input.FeedTouchUp(1);
    w.Frames(1);
    EXPECT_FALSE(other.pressed());
    EXPECT_TRUE(w.button->pressed());
    w.input.FeedTouchUp(2);
    w.Frames(1);
    EXPECT_TRUE(w.button->pressed()) << "only the finger that pressed it lets go";
    w.input.FeedTouchUp(0);
    w.Frames(1);
    EXPECT_FALSE(w.button->pressed());
    // One click from each button. Finger 2 also went down and up on the first button, but adds no
    // click since it never owned the press.
    EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "Jump"), 2);
}

} // namespace
