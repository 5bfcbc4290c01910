#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/animation/animation.h"
#include "platform/scene.h"
#include "support/bare_scene.h"

using namespace platform;

namespace {

constexpr float kFrame = 0.02f;
constexpr float kEps = 1e-4f;

// A body with the clips the herd uses: two loops, a lie-down sequence, a reverse walk and a death pose.
class AnimationTest : public testing::Test, public support::BareScene {
protected:
    AnimationTest() {
        anim.AddClip("walk", 1.0f, WrapMode::Loop);
        anim.AddClip("run", 1.0f, WrapMode::Loop);
        anim.AddClip("lie", 0.5f, WrapMode::Once);
        anim.AddClip("rest", 0.4f, WrapMode::Once);
        anim.AddClip("restLoop", 2.0f, WrapMode::Loop);
        anim.AddClip("attack", 0.8f, WrapMode::Once);
        anim.AddClip("death", 1.5f, WrapMode::Once);
        anim.AddClip("fallen", 1.5f, WrapMode::ClampForever);
        anim.AddClip("lick", 1.0f, WrapMode::Loop).AddMixingTransform("neck");
    }

    void Run(int frames, float dt = kFrame) {
        for (int i = 0; i < frames; ++i)
            scene.Frame(dt);
    }
    const AnimationState& S(const char* clip) { return *anim.GetState(clip); }
    float W(const char* clip) { return S(clip).weight; }

    AnimationSystem& system = scene.AddSystem<AnimationSystem>();
    Animation& anim = scene.CreateObject("body").AddComponent<Animation>();
};

TEST_F(AnimationTest, CrossFadeMovesBothWeightsLinearlyOverTheFade) {
    anim.Play("walk");
    ASSERT_TRUE(anim.CrossFade("run", 0.3f));
    struct Sample {
        int frames; // cumulative, 0.02 s each
        float walk, run;
        bool walkEnabled;
    };
    const Sample samples[] = {
        {5, 2.0f / 3.0f, 1.0f / 3.0f, true}, // 0.1 s
        {10, 1.0f / 3.0f, 2.0f / 3.0f, true},
        {15, 0.0f, 1.0f, false}, // 0.3 s: the faded-out clip has stopped
    };
    int done = 0;
    for (const Sample& s : samples) {
        Run(s.frames - done);
        done = s.frames;
        SCOPED_TRACE(testing::Message() << "frame " << s.frames);
        EXPECT_NEAR(W("walk"), s.walk, kEps);
        EXPECT_NEAR(W("run"), s.run, kEps);
        EXPECT_EQ(S("walk").enabled, s.walkEnabled);
    }
    EXPECT_EQ(anim.current(), &S("run"));
    EXPECT_NEAR(S("run").time, 0.3f, kEps);
    EXPECT_FLOAT_EQ(S("walk").time, 0.0f); // stopping rewinds
}

TEST_F(AnimationTest, CrossFadeToTheClipAlreadyFadingInOrPlayingChangesNothing) {
    anim.Play("walk");
    anim.CrossFade("run", 0.3f);
    Run(5);
    // Movement code asks every frame, with whatever fade it likes.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(anim.CrossFade("run", 0.3f));
        EXPECT_FALSE(anim.CrossFade("run", 1.0f));
        Run(1);
    }
    EXPECT_NEAR(W("run"), 2.0f / 3.0f, kEps); // still on the first request's schedule
    Run(5);
    EXPECT_FLOAT_EQ(W("run"), 1.0f);
    EXPECT_FALSE(S("walk").enabled);

    // Fully playing: also a no-op, and it leaves a blend on top alone.
    anim.Blend("attack", 20.0f, 0.0f);
    EXPECT_FALSE(anim.CrossFade("run"));
    EXPECT_FLOAT_EQ(W("attack"), 20.0f);
    ASSERT_FALSE(anim.requests().empty());
    EXPECT_EQ(anim.requests().back().kind, AnimationRequestKind::CrossFade);
    EXPECT_FALSE(anim.requests().back().applied);

    // A clip on its way out is a real request: it fades back in.
    anim.CrossFade("walk", 0.2f);
    Run(5);
    EXPECT_TRUE(anim.CrossFade("run", 0.2f));
    Run(10);
    EXPECT_FLOAT_EQ(W("run"), 1.0f);
    EXPECT_FALSE(S("walk").enabled);
}

TEST_F(AnimationTest, QueuedClipsStartExactlyWhenTheCurrentOnceClipEnds) {
    anim.Play("lie");
    anim.CrossFadeQueued("rest", 0.2f);
    anim.CrossFadeQueued("restLoop", 0.1f);
    EXPECT_EQ(anim.queuedCount(), 2u);
    struct Sample {
        float at; // seconds, frames of 0.2 s that do not line up with the clip ends
        float lieTime, lieWeight;
        bool lieEnabled;
        float restTime, restWeight;
        float loopTime, loopWeight;
    };
    const Sample samples[] = {
        {0.2f, 0.2f, 1.0f, true, 0.0f, 0.0f, 0.0f, 0.0f},
        {0.4f, 0.4f, 1.0f, true, 0.0f, 0.0f, 0.0f, 0.0f},
        // lie ended at 0.5 and holds its last frame while rest fades in over 0.2.
        {0.6f, 0.5f, 0.5f, true, 0.1f, 0.5f, 0.0f, 0.0f},
        {0.8f, 0.0f, 0.0f, false, 0.3f, 1.0f, 0.0f, 0.0f},
        // rest ended at 0.9; its successor has had 0.1 s, exactly its fade.
        {1.0f, 0.0f, 0.0f, false, 0.0f, 0.0f, 0.1f, 1.0f},
    };
    for (const Sample& s : samples) {
        Run(1, 0.2f);
        SCOPED_TRACE(testing::Message() << "t=" << s.at);
        EXPECT_NEAR(S("lie").time, s.lieTime, kEps);
        EXPECT_NEAR(W("lie"), s.lieWeight, kEps);
        EXPECT_EQ(S("lie").enabled, s.lieEnabled);
        EXPECT_NEAR(S("rest").time, s.restTime, kEps);
        EXPECT_NEAR(W("rest"), s.restWeight, kEps);
        EXPECT_NEAR(S("restLoop").time, s.loopTime, kEps);
        EXPECT_NEAR(W("restLoop"), s.loopWeight, kEps);
    }
    std::vector<std::pair<std::string, double>> starts;
    for (const AnimationRequest& r : anim.requests())
        if (r.kind == AnimationRequestKind::QueuedStart)
            starts.emplace_back(r.clip, r.time);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].first, "rest");
    EXPECT_NEAR(starts[0].second, 0.5, 1e-4);
    EXPECT_EQ(starts[1].first, "restLoop");
    EXPECT_NEAR(starts[1].second, 0.9, 1e-4);
    EXPECT_EQ(anim.current(), &S("restLoop"));
    EXPECT_EQ(anim.queuedCount(), 0u);

    // Going back to a finished clip while it is held for its fade-out starts it over.
    anim.Play("lie");
    anim.CrossFadeQueued("rest", 0.2f);
    Run(3, 0.2f); // lie ended at 0.5 and holds while rest fades in
    ASSERT_TRUE(S("lie").fadingOut());
    anim.CrossFade("lie", 0.1f);
    Run(1);
    EXPECT_TRUE(anim.IsPlaying("lie"));
    EXPECT_NEAR(S("lie").time, kFrame, kEps);
}

TEST_F(AnimationTest, QueuedClipWaitsForTheEndOfALoopCycleOrStartsAtOnceWhenNothingPlays) {
    anim.Play("walk");
    Run(15); // 0.3 s into the cycle
    anim.CrossFadeQueued("attack", 0.0f);
    Run(34);
    EXPECT_TRUE(S("walk").enabled); // 0.98 s
    Run(1);
    EXPECT_FALSE(S("walk").enabled);
    EXPECT_TRUE(anim.IsPlaying("attack"));
    EXPECT_NEAR(anim.requests().back().time, 1.0, 1e-4);

    anim.Stop();
    EXPECT_TRUE(anim.CrossFadeQueued("rest", 0.0f));
    EXPECT_TRUE(anim.IsPlaying("rest"));
    EXPECT_EQ(anim.queuedCount(), 0u);

    // Asking again for the clip last in line does not queue it twice.
    anim.CrossFadeQueued("lie");
    EXPECT_FALSE(anim.CrossFadeQueued("lie"));
    EXPECT_EQ(anim.queuedCount(), 1u);
    // Play and a cross-fade that does something drop the queue.
    anim.Play("walk");
    EXPECT_EQ(anim.queuedCount(), 0u);
}

TEST_F(AnimationTest, OnceClipsEndAndStopCountingAsPlaying) {
    struct Case {
        const char* clip;
        float speed;
        int frames;
        bool playing;
        float time;
    };
    const Case cases[] = {
        {"attack", 1.0f, 39, true, 0.78f},
        {"attack", 1.0f, 40, false, 0.8f}, // ends on its 40th frame and keeps its end time
        {"attack", 2.0f, 20, false, 0.8f},
        {"death", -1.2f, 25, true, 0.9f}, // backwards from the end: 1.5 - 0.6
        {"death", -1.2f, 62, true, 0.012f},
        {"death", -1.2f, 63, false, 0.0f},
        {"fallen", 1.0f, 75, false, 1.5f}, // clamped: enabled, holding its last frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clip << " speed " << c.speed << " frames " << c.frames);
        anim.Stop();
        anim.GetState(c.clip)->speed = c.speed;
        anim.Play(c.clip);
        Run(c.frames);
        EXPECT_EQ(anim.IsPlaying(c.clip), c.playing);
        EXPECT_EQ(anim.isPlaying(), c.playing);
        EXPECT_NEAR(S(c.clip).time, c.time, kEps);
    }
    EXPECT_TRUE(S("fallen").enabled);
    EXPECT_FLOAT_EQ(W("fallen"), 1.0f);
    EXPECT_FLOAT_EQ(S("fallen").normalizedTime(), 1.0f);

    // Loops never end; their time keeps counting.
    anim.Play("walk");
    Run(125);
    EXPECT_TRUE(anim.isPlaying());
    EXPECT_NEAR(S("walk").normalizedTime(), 2.5f, kEps);
    EXPECT_NEAR(S("walk").sampleTime(), 0.5f, kEps);
}

TEST_F(AnimationTest, JumpToTheLastFrameEndsTheClipThereAndPlayStartsItOver) {
    anim.Play("death");
    anim.GetState("death")->time = anim.GetState("death")->length();
    EXPECT_TRUE(anim.IsPlaying("death"));
    Run(1);
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_FLOAT_EQ(S("death").time, 1.5f);
    EXPECT_FLOAT_EQ(S("death").normalizedTime(), 1.0f);

    anim.Play("death");
    Run(1);
    EXPECT_NEAR(S("death").time, kFrame, kEps);

    // A reverse clip stopped at 0 restarts from its end.
    anim.Stop();
    anim.GetState("attack")->speed = -1.0f;
    anim.Play("attack");
    EXPECT_FLOAT_EQ(S("attack").time, 0.8f);
}

TEST_F(AnimationTest, PlayStopsOtherClipsAtOnce) {
    anim.Play("walk");
    anim.Blend("lick", 1.0f, 0.0f);
    anim.CrossFade("run");
    Run(3);
    anim.Play("death");
    for (const char* other : {"walk", "run", "lick"}) {
        EXPECT_FALSE(S(other).enabled) << other;
        EXPECT_FLOAT_EQ(W(other), 0.0f) << other;
    }
    EXPECT_FLOAT_EQ(W("death"), 1.0f);
    anim.Stop("death");
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_EQ(anim.current(), nullptr);
}

TEST_F(AnimationTest, BlendWeightsAboveOneAreRelativeAndMixingBonesLimitAClip) {
    anim.Play("walk");
    ASSERT_TRUE(anim.Blend("attack", 20.0f, 0.5f));
    Run(10);
    EXPECT_NEAR(W("attack"), 8.0f, kEps); // 0.2 s of 0.5 s
    Run(15);
    EXPECT_FLOAT_EQ(W("attack"), 20.0f);
    EXPECT_NEAR(anim.EffectiveWeight("attack"), 20.0f / 21.0f, kEps);
    EXPECT_NEAR(anim.EffectiveWeight("walk"), 1.0f / 21.0f, kEps);
    EXPECT_FALSE(anim.Blend("attack", 20.0f, 0.5f)); // already there
    EXPECT_EQ(anim.current(), &S("walk"));           // a blend is not the current clip

    anim.Play("walk");
    anim.Blend("lick", 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(anim.EffectiveWeight("lick"), 0.0f); // the body is not its to move
    EXPECT_FLOAT_EQ(anim.EffectiveWeight("walk"), 1.0f);
    EXPECT_FLOAT_EQ(anim.EffectiveWeight("lick", "neck"), 0.5f);
    EXPECT_FLOAT_EQ(anim.EffectiveWeight("walk", "neck"), 0.5f);

    // Blending to zero fades the clip out and stops it.
    anim.Blend("lick", 0.0f, 0.2f);
    Run(10);
    EXPECT_FALSE(S("lick").enabled);
    EXPECT_TRUE(anim.IsPlaying("walk"));
}

TEST_F(AnimationTest, BadRequestsChangeNothingOrFallBackToSensibleValues) {
    anim.Play("walk");
    EXPECT_FALSE(anim.Play("gallop"));
    EXPECT_FALSE(anim.CrossFade("gallop"));
    EXPECT_FALSE(anim.CrossFadeQueued("gallop"));
    EXPECT_FALSE(anim.Blend("gallop", 1.0f));
    EXPECT_FALSE(anim.Stop("gallop"));
    EXPECT_TRUE(anim.IsPlaying("walk"));
    EXPECT_FALSE(anim.IsPlaying("gallop"));
    EXPECT_FLOAT_EQ(anim.EffectiveWeight("gallop"), 0.0f);
    EXPECT_FALSE(anim.requests().back().applied);

    // A non-finite fade is instant; a negative or non-finite weight is zero; a bad length is zero.
    anim.CrossFade("run", std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(W("run"), 1.0f);
    EXPECT_FALSE(S("walk").enabled);
    EXPECT_FALSE(anim.Blend("attack", -3.0f));
    EXPECT_FLOAT_EQ(anim.AddClip("blink", -1.0f).length(), 0.0f);
    EXPECT_FLOAT_EQ(anim.AddClip("blink", std::numeric_limits<float>::infinity()).length(), 0.0f);
    Run(1, std::numeric_limits<float>::quiet_NaN()); // the clock clamps it; the player must not care
    anim.Step(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isfinite(S("run").time));
}

TEST_F(AnimationTest, TheSystemStepsOnceAFrameInScaledTimeOnlyWhatIsActiveAndEnabled) {
    Animation& other = scene.CreateObject("other").AddComponent<Animation>();
    other.AddClip("walk", 1.0f, WrapMode::Loop);
    other.Play("walk");
    anim.Play("walk");
    EXPECT_EQ(system.registeredCount(), 2u);
    EXPECT_EQ(&AnimationSystem::Of(scene), &system);

    scene.time().timeScale = 0.5f;
    Run(10);
    EXPECT_NEAR(S("walk").time, 0.1f, kEps);
    scene.time().timeScale = 1.0f;

    other.SetEnabled(false);
    anim.gameObject().SetActive(false);
    Run(10);
    EXPECT_NEAR(S("walk").time, 0.1f, kEps);
    EXPECT_NEAR(other.GetState("walk")->time, 0.1f, kEps);

    // A destroyed player leaves the system.
    scene.Destroy(other.gameObject());
    Run(1);
    EXPECT_EQ(system.registeredCount(), 1u);
}

// The system picks what it steps again only when something's activity changed: every way in and out of
// being stepped is seen at the next frame, a player under a parent included.
TEST_F(AnimationTest, EveryChangeOfActivityIsSeenAtTheNextFrame) {
    GameObject& parent = scene.CreateObject("rider");
    Animation& child = scene.CreateObject("legs", &parent.transform()).AddComponent<Animation>();
    child.AddClip("walk", 1.0f, WrapMode::Loop);
    child.Play("walk");
    anim.Play("walk");
    struct Case {
        const char* what;
        std::function<void()> change;
        bool bodySteps, legsStep;
    };
    const std::vector<Case> cases{
        {"as made", [] {}, true, true},
        {"body disabled", [&] { anim.SetEnabled(false); }, false, true},
        {"body enabled", [&] { anim.SetEnabled(true); }, true, true},
        {"parent deactivated", [&] { parent.SetActive(false); }, true, false},
        {"parent activated", [&] { parent.SetActive(true); }, true, true},
        {"legs unparented", [&] { child.transform().SetParent(nullptr); }, true, true},
        {"legs under an inactive parent",
         [&] {
             parent.SetActive(false);
             child.transform().SetParent(&parent.transform());
         },
         true, false},
        {"body deactivated and legs out again",
         [&] {
             anim.gameObject().SetActive(false);
             child.transform().SetParent(nullptr);
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        float body = S("walk").time, legs = child.GetState("walk")->time;
        Run(1);
        EXPECT_EQ(S("walk").time != body, c.bodySteps);
        EXPECT_EQ(child.GetState("walk")->time != legs, c.legsStep);
    }
}

TEST(AnimationSystemSetup, ItIsAddedOnFirstUseAndTheDefaultClipPlaysOnEnable) {
    Input input;
    HostRecord host;
    Scene scene(0, 1, input, host, nullptr);
    scene.BeginBuild();
    GameObject& body = scene.CreateObject("body");
    Animation& anim = body.AddComponent<Animation>();
    anim.AddClip("idle", 2.0f, WrapMode::Loop);
    anim.defaultClip = "idle";
    scene.EndBuild();
    ASSERT_NE(scene.GetSystem<AnimationSystem>(), nullptr);
    EXPECT_TRUE(anim.IsPlaying("idle"));
    scene.Frame(0.02f);
    EXPECT_NEAR(anim.GetState("idle")->time, 0.02f, 1e-6f);
}

TEST_F(AnimationTest, RequestsAreRecordedInABoundedHistoryWithATotalCount) {
    for (int i = 0; i < 50; ++i) {
        anim.Play("walk");
        anim.CrossFade("run");
    }
    EXPECT_EQ(anim.requestCount(), 100u);
    ASSERT_EQ(anim.requests().size(), Animation::kRequestHistory);
    EXPECT_EQ(anim.requests().back().kind, AnimationRequestKind::CrossFade);
    EXPECT_EQ(anim.requests().back().clip, "run");

    nlohmann::json dump = anim.ToJson();
    EXPECT_EQ(dump["current"], "run");
    EXPECT_EQ(dump["requestCount"], 100);
    EXPECT_EQ(dump["clips"].size(), anim.states().size());
}

} // namespace
