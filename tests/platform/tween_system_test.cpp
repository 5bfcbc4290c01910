/*
 * Drives a tween system through fixed 0.02 s frames in a small scene and checks where objects
 * rest, how often callbacks run and in which frame a tween ends. World supplies the scene and the
 * stepping; a Probe lends its callbacks to a tween and keeps what they report. A test starts
 * tweens, runs a counted number of frames and then compares, so durations are mostly whole
 * multiples of the frame. Resting places are mostly compared exactly, while values on the way get
 * a small tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/tween/tween_system.h"
#include "support/bare_scene.h"

using namespace platform;

namespace {

// The step behind the frame counts in these tests: 0.04 s takes two frames, 0.1 s five, 0.4 s
// twenty. Changing it shifts the checkpoints, which are written as frame numbers.
constexpr float kFrame = 0.02f;

struct World : support::BareScene {
    TweenSystem& tweens = scene.AddSystem<TweenSystem>();

    void Run(int frames, float dt = kFrame) {
        for (int i = 0; i < frames; ++i)
            scene.Frame(dt);
    }
};

// The last value a value tween reported, and how often it reported.
struct Probe {
    // Empty until the first report, which lets a test tell a tween that is still waiting from one
    // that reported 0.
    std::optional<float> last;
    int updates = 0;
    int completions = 0;
    // The returned callback captures this, so the Probe has to stay alive and in place for as long
    // as the tween may call it; a copied Probe would leave the callback counting into the
    // original.
    std::function<void(float)> Update() {
        return [this](float v) {
            last = v;
            ++updates;
        };
    }
    std::function<void()> Complete() {
        return [this] { ++completions; };
    }
};

class Overlay : public Fadeable {
public:
    std::vector<float> shown;

protected:
    void ApplyAlpha(float a) override { shown.push_back(a); }
};

// Signed degrees from `reference`, so 359.9 and 0.1 both read as close to 0.
float YawFrom(const GameObject& o, float reference) {
    return math::DeltaAngle(reference, o.transform().eulerAngles().y);
}

// Five frames of 0.02 s fill the 0.1 s duration. The counts 1, 3 and 1 pin completion to the fifth
// frame: four steps must leave the callback silent, and the next must fire it once.
TEST(TweenSystem, MoveLandsExactlyOnItsTargetForEveryEasing) {
    const Vec3 start{0.1f, 0.2f, 0.3f};
    const Vec3 target{0.3f, -0.7f, 1.9f};
    for (int i = 0; i < kEaseCount; ++i) {
        Ease ease = EaseFromIndex(i);
        SCOPED_TRACE(std::string(EaseName(ease)));
        World w;
        GameObject& o = w.scene.CreateObject("o");
        o.transform().SetPosition(start);
        Probe probe;
        w.tweens.MoveTo(o, target, 0.1f, {.ease = ease, .onComplete = probe.Complete()});
        w.Run(1);
        // A single step must already shift the object under each easing, so a tween that merely
        // jumps at the end would fail here.
        EXPECT_NE(o.transform().position(), start);
        w.Run(3);
        EXPECT_EQ(probe.completions, 0);
        w.Run(1);
        EXPECT_EQ(probe.completions, 1);
        // Shake swings about the start and settles back on it; everything else arrives.
        EXPECT_EQ(o.transform().position(), ease == Ease::Shake ? start : target);
        EXPECT_FALSE(w.tweens.IsTweening(o));
    }
}

TEST(TweenSystem, ValueAtChosenTimesFollowsItsEasing) {
    struct Case {
        Ease ease;
        int frames; // of 0.02 s, into a 0.4 s tween from 10 to 20
        float expected;
    };
    // Expected values come from t = frames * 0.02 / 0.4, put through the easing and scaled to
    // 10..20. Five frames give t = 0.25: InQuad is 0.0625, hence 10.625; OutCubic is 1 - 0.75^3 =
    // 0.578125, hence 15.78125; InOutSine is (1 - cos(45 degrees)) / 2 = 0.1464466, hence
    // 11.464466. Thirty frames overrun the twenty-frame duration and must hold 20.
    const Case cases[] = {
        {Ease::Linear, 0, 10.0f /* no step yet */},
        {Ease::Linear, 5, 12.5f},
        {Ease::InOutSine, 5, 11.464466f},
        {Ease::InOutSine, 10, 15.0f},
        {Ease::InOutSine, 20, 20.0f},
        {Ease::InQuad, 5, 10.625f},
        {Ease::OutCubic, 5, 15.78125f},
        {Ease::Shake, 20, 10.0f},
        {Ease::Linear, 30, 20.0f /* rests at the end */},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)) + " after " + std::to_string(c.frames));
        World w;
        GameObject& owner = w.scene.CreateObject("owner");
        float value = 10.0f;
        w.tweens.ValueTo(owner, 10.0f, 20.0f, 0.4f, [&](float v) { value = v; }, {.ease = c.ease});
        w.Run(c.frames);
        EXPECT_NEAR(value, c.expected, 1e-4f);
    }
}

// The 0.04 s delay uses frames 1 and 2, then each cycle is five steps out and five back. Two
// cycles take 20 frames and the tween ends on frame 22, so loopCount counts round trips rather
// than single legs, and the delay is not repeated between cycles.
TEST(TweenSystem, DelayThenPingPongCycles) {
    World w;
    GameObject& owner = w.scene.CreateObject("owner");
    Probe probe;
    w.tweens.ValueTo(
        owner, 0.0f, 1.0f, 0.1f, probe.Update(),
        {.delay = 0.04f, .loop = TweenLoop::PingPong, .loopCount = 2, .onComplete = probe.Complete()});
    struct Checkpoint {
        int frame; // total frames run so far
        std::optional<float> value;
    };
    const Checkpoint checkpoints[] = {
        {1, std::nullopt},                         // still waiting
        {2, 0.0f},                                 // delay used up exactly: begins at the start
        {3, 0.2f},         {7, 1.0f},              // turns at the far end
        {8, 0.8f},         {12, 0.0f}, {13, 0.2f}, // second cycle
        {17, 1.0f},        {21, 0.2f}, {22, 0.0f}, // ends where it began
    };
    int ran = 0;
    for (const Checkpoint& c : checkpoints) {
        // Checkpoint frames are totals, so only the difference from the frames already run is
        // added; the table must stay in ascending order.
        w.Run(c.frame - ran);
        ran = c.frame;
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        // This one stops the test, because a mismatch would let the next lines dereference an
        // empty optional.
        ASSERT_EQ(probe.last.has_value(), c.value.has_value());
        if (c.value) {
            EXPECT_NEAR(*probe.last, *c.value, 1e-4f);
        }
        EXPECT_EQ(probe.completions, c.frame == 22 ? 1 : 0);
    }
    int updates = probe.updates;
    w.Run(20);
    EXPECT_EQ(probe.completions, 1);
    EXPECT_EQ(probe.updates, updates);
    EXPECT_EQ(*probe.last, 0.0f);
}

// Six steps into a 0.1 s Loop tween is one step into the second cycle, so the value is 0.2;
// PingPong would read 0.8 there. Ten steps finish both cycles, and a Loop tween ends on its end
// value, 1. The endless tween leaves loopCount unset, which makes it run until cancelled.
TEST(TweenSystem, LoopRestartsEachCycleAndForeverNeverCompletes) {
    World w;
    GameObject& owner = w.scene.CreateObject("owner");
    Probe twice;
    Probe forever;
    w.tweens.ValueTo(owner, 0.0f, 1.0f, 0.1f, twice.Update(),
                     {.loop = TweenLoop::Loop, .loopCount = 2, .onComplete = twice.Complete()});
    TweenId endless = w.tweens.ValueTo(owner, 0.0f, 1.0f, 0.1f, forever.Update(),
                                       {.loop = TweenLoop::PingPong, .onComplete = forever.Complete()});
    w.Run(3);
    EXPECT_NEAR(*twice.last, 0.6f, 1e-4f);
    w.Run(3);
    EXPECT_NEAR(*twice.last, 0.2f, 1e-4f); // back at the start for its second cycle
    w.Run(4);
    EXPECT_EQ(twice.completions, 1);
    EXPECT_EQ(*twice.last, 1.0f);

    w.Run(500);
    EXPECT_EQ(forever.completions, 0);
    EXPECT_TRUE(w.tweens.IsRunning(endless));
    // The 10 earlier frames plus these 500 give one report per frame, with none lost or doubled at
    // the turns.
    EXPECT_EQ(forever.updates, 510);
    EXPECT_TRUE(w.tweens.Cancel(endless));
    EXPECT_FALSE(w.tweens.IsRunning(endless));
    EXPECT_FALSE(w.tweens.Cancel(endless));
}

TEST(TweenSystem, UnscaledTweensKeepRealTimeWhileScaledOnesCrawl) {
    World w;
    w.scene.time().timeScale = 0.01f;
    GameObject& camera = w.scene.CreateObject("camera");
    GameObject& owner = w.scene.CreateObject("owner");
    Probe real;
    Probe scaled;
    w.tweens.MoveTo(
        camera, {0, 0, 5}, 1.0f,
        {.ease = Ease::InSine, .delay = 0.2f, .ignoreTimeScale = true, .onComplete = real.Complete()});
    w.tweens.ValueTo(owner, 0.0f, 1.0f, 1.0f, scaled.Update(), {.onComplete = scaled.Complete()});
    w.Run(10);
    EXPECT_LT(math::Magnitude(camera.transform().position()), 1e-4f) << "the delay counts real seconds too";
    w.Run(50);
    EXPECT_EQ(real.completions, 1);
    EXPECT_EQ(camera.transform().position(), Vec3(0, 0, 5));
    // 60 real frames are 1.2 real seconds but only 0.012 scaled ones.
    EXPECT_EQ(scaled.completions, 0);
    EXPECT_NEAR(*scaled.last, 0.012f, 1e-5f);
}

// Two frames in, the horse is partway along its ten-frame move. Cancelling must freeze it there,
// neither returning it to the start nor carrying it to the target, and must fire no completion;
// the deer's tween has to finish as usual.
TEST(TweenSystem, CancelAllStopsExactlyThatObjectsTweens) {
    World w;
    GameObject& horse = w.scene.CreateObject("horse");
    GameObject& deer = w.scene.CreateObject("deer");
    Probe horseMove;
    Probe horseValue;
    Probe deerMove;
    w.tweens.MoveTo(horse, {10, 0, 0}, 0.2f, {.onComplete = horseMove.Complete()});
    w.tweens.ValueTo(horse, 0.0f, 1.0f, 0.2f, horseValue.Update(), {.onComplete = horseValue.Complete()});
    w.tweens.MoveTo(deer, {0, 0, 10}, 0.2f, {.onComplete = deerMove.Complete()});
    w.Run(2);
    Vec3 held = horse.transform().position();
    int updates = horseValue.updates;

    EXPECT_EQ(w.tweens.CancelAll(horse), 2);
    EXPECT_FALSE(w.tweens.IsTweening(horse));
    EXPECT_TRUE(w.tweens.IsTweening(deer));
    w.Run(20);
    EXPECT_EQ(horse.transform().position(), held);
    EXPECT_EQ(horseValue.updates, updates);
    EXPECT_EQ(horseMove.completions + horseValue.completions, 0);
    EXPECT_EQ(deerMove.completions, 1);
    EXPECT_EQ(deer.transform().position(), Vec3(0, 0, 10));
    EXPECT_EQ(w.tweens.CancelAll(horse), 0);
}

TEST(TweenSystem, DestroyedObjectsTweensVanishSilently) {
    World w;
    GameObject& fish = w.scene.CreateObject("fish");
    GameObject& bird = w.scene.CreateObject("bird");
    Probe fishMove;
    Probe fishValue;
    Probe birdMove;
    TweenId move = w.tweens.MoveTo(fish, {5, 0, 0}, 0.1f, {.onComplete = fishMove.Complete()});
    w.tweens.ValueTo(fish, 0.0f, 1.0f, 0.1f, fishValue.Update(), {.onComplete = fishValue.Complete()});
    w.tweens.MoveTo(bird, {0, 5, 0}, 0.1f, {.onComplete = birdMove.Complete()});
    w.Run(1);
    int updates = fishValue.updates;
    w.scene.Destroy(fish);
    // The reference is still usable here, before the next frame runs, though the object already
    // counts as dying; the request is answered with an empty id.
    EXPECT_EQ(w.tweens.MoveTo(fish, {1, 1, 1}, 1.0f), TweenId{}) << "no new tweens on a dying object";
    w.Run(10);
    EXPECT_EQ(fishValue.updates, updates) << "not stepped in the frame it was destroyed in";
    EXPECT_EQ(fishMove.completions + fishValue.completions, 0);
    EXPECT_FALSE(w.tweens.IsRunning(move));
    EXPECT_EQ(birdMove.completions, 1);
    EXPECT_EQ(w.tweens.runningCount(), 0u);
}

// The tween belongs to the child but it is the parent that is switched off, so activity is judged
// through the hierarchy. Fifty inactive frames add nothing to the elapsed time: the tween resumes
// at 0.4, needs two steps to reach 0.8 and a third to finish.
TEST(TweenSystem, InactiveObjectsTweensHoldStillAndResume) {
    World w;
    GameObject& parent = w.scene.CreateObject("panel");
    GameObject& child = w.scene.CreateObject("icon", &parent.transform());
    Probe probe;
    w.tweens.MoveAxis(child, Axis::X, Goal::To(1.0f), 0.1f, {.delay = 0.02f, .onComplete = probe.Complete()});
    w.Run(3); // delay, then two steps
    EXPECT_NEAR(child.transform().position().x, 0.4f, 1e-5f);
    parent.SetActive(false);
    EXPECT_TRUE(w.tweens.IsTweening(child));
    w.Run(50);
    EXPECT_NEAR(child.transform().position().x, 0.4f, 1e-5f);
    parent.SetActive(true);
    w.Run(2);
    EXPECT_NEAR(child.transform().position().x, 0.8f, 1e-5f);
    w.Run(1);
    EXPECT_EQ(probe.completions, 1);
    EXPECT_EQ(child.transform().position().x, 1.0f);
}

// Starts a tween from its frame hook, the way game components do.
class Starter : public Component {
public:
    // Must be set before the first frame, because Update dereferences it without a check.
    Probe* probe = nullptr;
    bool fired = false;
    void Update() override {
        if (fired)
            return;
        fired = true;
        TweenSystem::Of(scene()).ValueTo(gameObject(), 0.0f, 1.0f, 0.1f, probe->Update(),
                                         {.onComplete = probe->Complete()});
    }
};

// Frame 1 runs the hook and must not step the new tween. Frames 2 to 6 are its five steps, so it
// is unfinished after five frames and done after six.
TEST(TweenSystem, TweenStartedInAFrameCountsFromThatFramesTime) {
    World w;
    GameObject& o = w.scene.CreateObject("o");
    Probe probe;
    o.AddComponent<Starter>().probe = &probe;
    w.Run(1);
    EXPECT_EQ(probe.updates, 0) << "the frame that started it has already been spent";
    w.Run(4);
    EXPECT_EQ(probe.completions, 0);
    w.Run(1);
    EXPECT_EQ(probe.completions, 1);
    EXPECT_EQ(probe.updates, 5);
}

// The tween list changes here while the system is working through it. The move of a ends in frame
// 2, and the follow-up it starts must not step in that same pass, which is why a still rests at
// (1, 0, 0) after two frames and reaches (1, 2, 0) after four.
TEST(TweenSystem, CallbacksMayCancelAndStartTweens) {
    World w;
    GameObject& a = w.scene.CreateObject("a");
    GameObject& b = w.scene.CreateObject("b");
    Probe chained;
    Probe victim;
    Probe selfCancel;
    TweenId victimId =
        w.tweens.ValueTo(b, 0.0f, 1.0f, 1.0f, victim.Update(), {.onComplete = victim.Complete()});
    // Completion starts a follow-up on the same object and cancels b's tween.
    w.tweens.MoveTo(a, {1, 0, 0}, 0.04f, {.onComplete = [&] {
                        w.tweens.Cancel(victimId);
                        w.tweens.MoveTo(a, {1, 2, 0}, 0.04f, {.onComplete = chained.Complete()});
                        for (int i = 0; i < 64; ++i) // enough to move the tween list's storage
                            w.tweens.ValueTo(b, 0.0f, 1.0f, 10.0f, nullptr);
                    }});
    // Declared ahead of the assignment because the lambda captures it by reference; the id is
    // filled in by the time the first frame calls back.
    TweenId self;
    self = w.tweens.ValueTo(a, 0.0f, 1.0f, 1.0f,
                            [&](float) {
                                ++selfCancel.updates;
                                w.tweens.Cancel(self);
                            },
                            {.onComplete = selfCancel.Complete()});
    w.Run(2);
    EXPECT_EQ(a.transform().position(), Vec3(1, 0, 0));
    EXPECT_EQ(selfCancel.updates, 1);
    EXPECT_EQ(selfCancel.completions, 0);
    // Taken after the cancel in frame 2, so the test does not depend on whether the victim was
    // stepped before or after the cancel within that frame.
    int victimUpdates = victim.updates;
    w.Run(2);
    EXPECT_EQ(victim.updates, victimUpdates);
    EXPECT_EQ(victim.completions, 0);
    EXPECT_EQ(chained.completions, 1);
    EXPECT_EQ(a.transform().position(), Vec3(1, 2, 0));

    // Cancelling everything from inside a callback ends the pass cleanly.
    w.tweens.ValueTo(a, 0.0f, 1.0f, 1.0f, [&](float) { w.tweens.CancelEverything(); });
    w.Run(1);
    EXPECT_EQ(w.tweens.runningCount(), 0u);
}

TEST(TweenSystem, AxisShakeScaleAndYawEndWhereTheySay) {
    World w;
    GameObject& animal = w.scene.CreateObject("animal");
    animal.transform().SetPosition({1, 3, 5});
    GameObject& water = w.scene.CreateObject("water");
    water.transform().SetPosition({0, -1, 0});
    GameObject& panel = w.scene.CreateObject("panel");
    panel.transform().SetPosition({2, 2, 0});
    GameObject& rock = w.scene.CreateObject("rock");
    GameObject& head = w.scene.CreateObject("head");
    head.transform().SetEulerAngles({30, 350, 0});
    GameObject& spinner = w.scene.CreateObject("spinner");

    w.tweens.MoveAxis(animal, Axis::Y, Goal::By(-2.0f), 0.2f);
    w.tweens.MoveAxis(water, Axis::Y, Goal::To(-0.9f), 0.2f);
    w.tweens.ShakePosition(panel, {0.05f, 0.01f, 0}, 0.1f, {.ease = Ease::Linear /* ignored */});
    w.tweens.ScaleTo(rock, {2, 0.5f, 1}, 0.2f);
    w.tweens.RotateYaw(head, Goal::To(10.0f), 0.2f);
    w.tweens.RotateYaw(spinner, Goal::By(720.0f), 0.2f);

    w.Run(1);
    EXPECT_NE(panel.transform().position(), Vec3(2, 2, 0));
    // Frame 5 ends the 0.1 s shake and is also the midpoint of the 0.2 s tweens, so both can be
    // checked at this stop.
    w.Run(4);
    EXPECT_EQ(panel.transform().position(), Vec3(2, 2, 0)) << "shake settles exactly on its start";
    // The axis tween leaves the other axes to whoever else moves the object.
    animal.transform().SetPosition({7, animal.transform().position().y, 5});
    EXPECT_NEAR(YawFrom(head, 0.0f), 0.0f, 1e-3f) << "halfway the short way from 350 to 10 is 0";
    EXPECT_NEAR(YawFrom(spinner, 0.0f), 0.0f, 1e-2f) << "halfway through two turns is one whole turn";
    w.Run(5);
    EXPECT_EQ(animal.transform().position(), Vec3(7, 1, 5));
    EXPECT_EQ(water.transform().position(), Vec3(0, -0.9f, 0));
    EXPECT_EQ(rock.transform().localScale(), Vec3(2, 0.5f, 1));
    EXPECT_NEAR(YawFrom(head, 10.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(head.transform().eulerAngles().x, 30.0f, 1e-3f) << "pitch is kept";
    EXPECT_NEAR(YawFrom(spinner, 0.0f), 0.0f, 1e-2f);
    EXPECT_EQ(w.tweens.runningCount(), 0u);
}

// Each recording gets a new World, so equal paths mean the shake does not depend on chance or on
// state left by an earlier run. The sixth sample lies one frame past the 0.1 s duration and covers
// the rest position too.
TEST(TweenSystem, ShakeIsTheSameOnEveryRun) {
    auto record = [] {
        World w;
        GameObject& o = w.scene.CreateObject("o");
        w.tweens.ShakePosition(o, {0.05f, 0.01f, 0}, 0.1f);
        std::vector<Vec3> path;
        for (int i = 0; i < 6; ++i) {
            w.Run(1);
            path.push_back(o.transform().position());
        }
        return path;
    };
    EXPECT_EQ(record(), record());
}

TEST(TweenSystem, AlphaFadesEveryFadeableAndPingPongs) {
    World w;
    GameObject& screen = w.scene.CreateObject("loading");
    GameObject& logo = w.scene.CreateObject("logo", &screen.transform());
    auto& back = screen.AddComponent<Overlay>();
    auto& front = logo.AddComponent<Overlay>();
    logo.SetActive(false); // an inactive child still fades, so it shows right when it reappears
    w.tweens.AlphaTo(screen, 0.0f, 0.1f, {.loop = TweenLoop::PingPong});
    w.Run(5);
    EXPECT_NEAR(back.alpha(), 0.0f, 1e-4f);
    // Three of the five steps back have run, so 3 * 0.2 = 0.6 of the original alpha of 1 has
    // returned.
    w.Run(3);
    EXPECT_NEAR(back.alpha(), 0.6f, 1e-4f);
    EXPECT_EQ(front.alpha(), back.alpha());
    EXPECT_EQ(back.shown.back(), back.alpha());

    // Nothing to fade: the tween still keeps time for its callback.
    GameObject& bare = w.scene.CreateObject("bare");
    Probe probe;
    w.tweens.AlphaTo(bare, 0.0f, 0.04f, {.onComplete = probe.Complete()});
    w.Run(2);
    EXPECT_EQ(probe.completions, 1);
}

TEST(TweenSystem, BadRequestsAreRefusedOrSettleAtOnce) {
    World w;
    GameObject& o = w.scene.CreateObject("o");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(w.tweens.MoveTo(o, {nan, 0, 0}, 1.0f));
    EXPECT_FALSE(w.tweens.MoveAxis(o, Axis::Z, Goal::By(nan), 1.0f));
    EXPECT_FALSE(w.tweens.ValueTo(o, 0.0f, std::numeric_limits<float>::infinity(), 1.0f, nullptr));
    EXPECT_FALSE(w.tweens.AlphaTo(o, nan, 1.0f));
    EXPECT_FALSE(w.tweens.Cancel(TweenId{}));
    EXPECT_EQ(w.tweens.runningCount(), 0u);

    // Zero, negative or NaN durations (and delays) finish at the first step; looping cannot spin.
    Probe probe;
    w.tweens.MoveTo(o, {3, 0, 0}, -1.0f, {.delay = nan, .onComplete = probe.Complete()});
    w.tweens.ValueTo(o, 0.0f, 1.0f, nan, probe.Update(),
                     {.loop = TweenLoop::PingPong, .onComplete = probe.Complete()});
    w.tweens.ScaleTo(o, {2, 2, 2}, 0.0f, {.loop = TweenLoop::Loop, .onComplete = probe.Complete()});
    w.Run(1);
    EXPECT_EQ(probe.completions, 3);
    EXPECT_EQ(o.transform().position(), Vec3(3, 0, 0));
    // A finished PingPong is back at its start value, 0, even with no time to travel, whereas the
    // zero-length Loop rests at its target.
    EXPECT_EQ(*probe.last, 0.0f);
    EXPECT_EQ(o.transform().localScale(), Vec3(2, 2, 2));
    EXPECT_EQ(w.tweens.runningCount(), 0u);
}

TEST(TweenSystem, OfFindsOrAddsTheScenesSystem) {
    Input input;
    HostRecord host;
    // Built by hand instead of through World, which adds a TweenSystem as it is constructed and
    // would hide the missing-system case.
    Scene scene(0, 1, input, host, nullptr);
    EXPECT_EQ(scene.GetSystem<TweenSystem>(), nullptr);
    TweenSystem& first = TweenSystem::Of(scene);
    EXPECT_EQ(&TweenSystem::Of(scene), &first);
    EXPECT_EQ(scene.GetSystem<TweenSystem>(), &first);
}

} // namespace
