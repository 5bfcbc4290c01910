#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "support/bare_scene.h"

using namespace platform;

namespace {

using World = support::BareScene;

// Records every hook it receives, prefixed with its name, into a shared log.
class Recorder : public Component {
public:
    Recorder(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void Awake() override { log_.push_back(name_ + ".Awake"); }
    void OnEnable() override { log_.push_back(name_ + ".OnEnable"); }
    void Start() override { log_.push_back(name_ + ".Start"); }
    void FixedUpdate() override { log_.push_back(name_ + ".FixedUpdate"); }
    void Update() override { log_.push_back(name_ + ".Update"); }
    void LateUpdate() override { log_.push_back(name_ + ".LateUpdate"); }
    void OnDisable() override {
        log_.push_back(name_ + (gameObject().isDestroyed() ? ".OnDisable(destroyed)" : ".OnDisable"));
    }
    void Mark(const std::string& what) { log_.push_back(name_ + "." + what); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

TEST(SceneLifecycle, FrameRunsHooksInDocumentedOrder) {
    std::vector<std::string> log; // outlives the scene, whose teardown still logs
    World w;
    GameObject& o = w.scene.CreateObject("a");
    auto& r = o.AddComponent<Recorder>(log, "a");
    r.Invoke(
        "Deferred", [&] { r.Mark("Deferred"); }, 0.0f);
    r.StartRoutine("Routine", [](Recorder& self) -> TimedRoutine {
        co_await Wait(0.0f);
        self.Mark("Routine");
    }(r));
    log.clear();
    w.scene.Frame(0.02f);
    std::vector<std::string> expected = {"a.Start",    "a.FixedUpdate", "a.Update",
                                         "a.Deferred", "a.Routine",     "a.LateUpdate"};
    EXPECT_EQ(log, expected);
}

TEST(SceneLifecycle, CreationHooksOfABuildRunAtItsEndInSceneOrder) {
    std::vector<std::string> log; // outlives the scene, whose teardown still logs
    World w;
    w.scene.BeginBuild();
    GameObject& a = w.scene.CreateObject("a");
    a.AddComponent<Recorder>(log, "a");
    GameObject& b = w.scene.CreateObject("b");
    b.SetActive(false);
    b.AddComponent<Recorder>(log, "b");
    GameObject& c = w.scene.CreateObject("c");
    c.AddComponent<Recorder>(log, "c").SetEnabled(false);
    EXPECT_TRUE(log.empty());
    w.scene.EndBuild();
    // Creation runs for every component, enabled or not, active or not; enable only where both hold.
    std::vector<std::string> expected = {"a.Awake", "a.OnEnable", "b.Awake", "c.Awake"};
    EXPECT_EQ(log, expected);
}

TEST(SceneLifecycle, EnableAndDisableAreSynchronousAndStartWaitsForActivity) {
    std::vector<std::string> log; // outlives the scene, whose teardown still logs
    World w;
    GameObject& parent = w.scene.CreateObject("p");
    GameObject& child = w.scene.CreateObject("c", &parent.transform());
    auto& r = child.AddComponent<Recorder>(log, "c");
    log.clear();

    struct Step {
        std::function<void()> action;
        std::vector<std::string> expected;
    };
    std::vector<Step> steps = {
        {[&] { parent.SetActive(false); }, {"c.OnDisable"}},
        {[&] { w.scene.Frame(0.02f); }, {}}, // inactive: no Start, no hooks
        {[&] { r.SetEnabled(false); }, {}},  // disabling while inactive runs nothing
        {[&] { parent.SetActive(true); }, {}},
        {[&] { r.SetEnabled(true); }, {"c.OnEnable"}},
        {[&] { w.scene.Frame(0.02f); }, {"c.Start", "c.FixedUpdate", "c.Update", "c.LateUpdate"}},
        {[&] { child.SetActive(false); }, {"c.OnDisable"}},
        {[&] { child.SetActive(false); }, {}}, // no change, no hook
        {[&] { child.SetActive(true); }, {"c.OnEnable"}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        log.clear();
        steps[i].action();
        EXPECT_EQ(log, steps[i].expected);
    }
}

TEST(SceneLifecycle, DestroyHappensAtEndOfFrameAndHandlesReadEmpty) {
    std::vector<std::string> log; // outlives the scene, whose teardown still logs
    World w;
    GameObject& parent = w.scene.CreateObject("p");
    GameObject& child = w.scene.CreateObject("c", &parent.transform());
    auto& r = child.AddComponent<Recorder>(log, "c");
    ObjectRef ref = child.ref();
    Ref<Recorder> cref(&r);
    w.scene.Destroy(parent);
    EXPECT_TRUE(ref); // still there until the end of the frame
    EXPECT_TRUE(child.isDestroyed());
    log.clear();
    w.scene.Frame(0.02f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(cref);
    // The destroyed object got no frame hooks in its last frame, and its disable hook knew why.
    std::vector<std::string> expected = {"c.OnDisable(destroyed)"};
    EXPECT_EQ(log, expected);
    // A reused slot does not revive the old handle.
    GameObject& fresh = w.scene.CreateObject("fresh");
    EXPECT_FALSE(ref);
    EXPECT_EQ(fresh.ref().Get(), &fresh);
}

TEST(SceneLifecycle, SpawnRunsHooksOfTheCopyBeforeReturning) {
    std::vector<std::string> log; // outlives the scene, whose teardown still logs
    World w;
    w.scene.RegisterTemplate("horse", [&log](Scene& s) -> GameObject& {
        GameObject& root = s.CreateObject("horse");
        root.AddComponent<Recorder>(log, "root");
        GameObject& mouth = s.CreateObject("mouth", &root.transform());
        mouth.AddComponent<Recorder>(log, "mouth");
        return root;
    });
    GameObject* h = w.scene.Spawn("horse", Vec3(1, 2, 3));
    ASSERT_NE(h, nullptr);
    std::vector<std::string> expected = {"root.Awake", "root.OnEnable", "mouth.Awake", "mouth.OnEnable"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(h->transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(w.scene.Spawn("no such template", Vec3(0)), nullptr);
}

// ---------------------------------------------------------------- deferred calls

TEST(DeferredCalls, SameNameCoexistCancelRemovesAllAndTheySurviveDeactivation) {
    World w;
    GameObject& o = w.scene.CreateObject("o");
    std::vector<std::string> log;
    auto& r = o.AddComponent<Recorder>(log, "o");
    std::vector<double> fired;
    auto note = [&] { fired.push_back(w.scene.time().time); };
    r.Invoke("Refill", note, 0.5f);
    r.Invoke("Refill", note, 1.0f);
    r.Invoke("Other", note, 0.75f);
    o.SetActive(false); // deactivation cancels nothing
    r.SetEnabled(false);
    for (int i = 0; i < 40; ++i)
        w.scene.Frame(0.02f);
    ASSERT_EQ(fired.size(), 2u); // 0.5 and 0.75 fired
    EXPECT_NEAR(fired[0], 0.5, 1e-6);
    EXPECT_NEAR(fired[1], 0.76, 1e-6); // first frame at or after 0.75
    EXPECT_TRUE(r.IsInvoking("Refill"));
    r.CancelInvoke("Refill");
    EXPECT_FALSE(r.IsInvoking("Refill"));
    for (int i = 0; i < 60; ++i)
        w.scene.Frame(0.02f);
    EXPECT_EQ(fired.size(), 2u);
}

TEST(DeferredCalls, RepeatingSeriesAndCancelAllArePerComponent) {
    std::vector<std::string> log; // outlives the scene, whose teardown still logs
    World w;
    GameObject& o = w.scene.CreateObject("o");
    auto& a = o.AddComponent<Recorder>(log, "a");
    auto& b = o.AddComponent<Recorder>(log, "b");
    int ticks = 0, other = 0;
    a.InvokeRepeating(
        "Tick", [&] { ++ticks; }, 0.3f, 0.3f);
    b.Invoke(
        "Other", [&] { ++other; }, 1.0f);
    for (int i = 0; i < 50; ++i) // 1.0 s
        w.scene.Frame(0.02f);
    EXPECT_EQ(ticks, 3); // 0.3, 0.6, 0.9
    a.CancelInvoke();
    EXPECT_FALSE(a.IsInvoking());
    EXPECT_EQ(other, 1);
    for (int i = 0; i < 50; ++i)
        w.scene.Frame(0.02f);
    EXPECT_EQ(ticks, 3);
}

TEST(DeferredCalls, RunInScaledTimeInDueOrderAndDieWithTheObject) {
    std::vector<std::string> log; // outlives the scene, whose teardown still logs
    World w;
    GameObject& o = w.scene.CreateObject("o");
    auto& r = o.AddComponent<Recorder>(log, "o");
    std::vector<std::string> order;
    r.Invoke(
        "Late", [&] { order.push_back("late"); }, 0.04f);
    r.Invoke(
        "Early", [&] { order.push_back("early"); }, 0.02f);
    r.Invoke(
        "Tie", [&] { order.push_back("tie"); }, 0.02f);
    w.scene.Frame(0.1f); // all three due in one frame
    std::vector<std::string> expected = {"early", "tie", "late"};
    EXPECT_EQ(order, expected);

    // 0.075 s of game time at scale 0.01 is 7.5 s of real time.
    w.scene.time().timeScale = 0.01f;
    bool fired = false;
    r.Invoke(
        "PounceFinished", [&] { fired = true; }, 0.075f);
    int frames = 0;
    while (!fired && frames < 10000) {
        w.scene.Frame(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0, 7.5, 1.0 / 60.0 + 1e-9);

    r.Invoke(
        "Never", [&] { order.push_back("never"); }, 0.0f);
    w.scene.Destroy(o);
    w.scene.Frame(0.02f);
    w.scene.Frame(0.02f);
    EXPECT_EQ(order.size(), 3u);
    EXPECT_EQ(w.scene.pendingDeferredCalls(), 0u);
}

// ---------------------------------------------------------------- routines

TimedRoutine CountEvery(Component& self, float wait, int* counter) {
    (void)self;
    for (;;) {
        co_await Wait(wait);
        ++*counter;
    }
}

TEST(TimedRoutines, WaitInScaledTimeAndStopOnDeactivationNotOnDisable) {
    std::vector<std::string> log; // outlives the scene, whose teardown still logs
    World w;
    GameObject& o = w.scene.CreateObject("o");
    auto& r = o.AddComponent<Recorder>(log, "o");
    int count = 0;
    r.StartRoutine("Count", CountEvery(r, 0.1f, &count));
    for (int i = 0; i < 25; ++i) // 0.5 s
        w.scene.Frame(0.02f);
    EXPECT_EQ(count, 5);
    r.SetEnabled(false); // disabling the component keeps it running
    for (int i = 0; i < 5; ++i)
        w.scene.Frame(0.02f);
    EXPECT_EQ(count, 6);
    o.SetActive(false);
    EXPECT_FALSE(r.IsRoutineRunning("Count"));
    for (int i = 0; i < 25; ++i)
        w.scene.Frame(0.02f);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(w.scene.runningRoutines(), 0u);
}

TEST(TimedRoutines, RunSynchronouslyToFirstWaitAndCanBeStoppedByName) {
    std::vector<std::string> log; // outlives the scene, whose teardown still logs
    World w;
    GameObject& o = w.scene.CreateObject("o");
    auto& r = o.AddComponent<Recorder>(log, "o");
    int steps = 0;
    auto routine = [](int* s) -> TimedRoutine {
        ++*s;
        co_await Wait(0.05f);
        ++*s;
        co_await Wait(0.05f);
        ++*s;
    };
    r.StartRoutine("A", routine(&steps));
    EXPECT_EQ(steps, 1);
    r.StartRoutine("B", routine(&steps)); // a second instance runs beside the first
    EXPECT_EQ(steps, 2);
    r.StopRoutine("B");
    for (int i = 0; i < 10; ++i)
        w.scene.Frame(0.02f);
    EXPECT_EQ(steps, 4); // A finished; B never resumed
    EXPECT_EQ(w.scene.runningRoutines(), 0u);
}

TEST(TimedRoutines, DestroyingTheObjectMidWaitFreesTheRoutine) {
    std::vector<std::string> log; // outlives the scene, whose teardown still logs
    World w;
    GameObject& o = w.scene.CreateObject("o");
    auto& r = o.AddComponent<Recorder>(log, "o");
    int count = 0;
    r.StartRoutine("Count", CountEvery(r, 0.1f, &count));
    w.scene.Destroy(o);
    w.scene.Frame(0.02f); // AddressSanitizer would flag a leaked or double-freed frame
    EXPECT_EQ(w.scene.runningRoutines(), 0u);
}

// ---------------------------------------------------------------- fixed steps

TEST(FixedSteps, CountsOverOneRealSecond) {
    struct Case {
        const char* name;
        float timeScale;
        float step;
        int expected;
    };
    const Case cases[] = {
        {"normal", 1.0f, 0.02f, 50},
        {"slow motion", 0.01f, 0.0002f, 50},
        {"half speed", 0.5f, 0.02f, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        World w;
        w.scene.CreateObject("o").AddComponent<Recorder>(log, "o");
        w.scene.time().timeScale = c.timeScale;
        w.scene.time().fixedDeltaTime = c.step;
        for (int i = 0; i < 60; ++i)
            w.scene.Frame(1.0f / 60.0f);
        EXPECT_EQ(std::count(log.begin(), log.end(), "o.FixedUpdate"), c.expected);
    }
}

// A component that shortens the step from inside a fixed hook, as the slow-motion kick does.
class StepChanger : public Component {
public:
    int steps = 0;
    void FixedUpdate() override {
        if (++steps == 1)
            scene().time().fixedDeltaTime = 0.005f;
    }
};

TEST(FixedSteps, StepLengthChangeTakesEffectAtOnce) {
    World w;
    auto& c = w.scene.CreateObject("o").AddComponent<StepChanger>();
    w.scene.Frame(0.04f);
    // One step of 0.02, then the remaining 0.02 in steps of 0.005.
    EXPECT_EQ(c.steps, 5);
}

TEST(Random, DrawsStayInTheirRangesAndRepeatWithTheSeed) {
    Random a(42), b(42);
    bool sawMaxFloat = false;
    for (int i = 0; i < 20000; ++i) {
        int n = a.Range(15, 30);
        ASSERT_GE(n, 15);
        ASSERT_LT(n, 30);
        float f = a.Range(2.0f, 7.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 7.0f);
        sawMaxFloat = sawMaxFloat || f == 7.0f;
        b.Range(15, 30);
        b.Range(2.0f, 7.0f);
    }
    EXPECT_EQ(a.NextU32(), b.NextU32());
    EXPECT_EQ(a.Range(5, 5), 5);
    EXPECT_EQ(a.Range(5, 3), 5);
}

TEST(EntryPoints, CallByNameAndForgetDestroyedOwners) {
    std::vector<std::string> log; // outlives the scene, whose teardown still logs
    World w;
    GameObject& o = w.scene.CreateObject("o");
    auto& r = o.AddComponent<Recorder>(log, "o");
    int calls = 0;
    w.scene.entryPoints().Register("ForceGainXP", &r, [&] { ++calls; });
    EXPECT_TRUE(w.scene.entryPoints().Call("ForceGainXP"));
    EXPECT_FALSE(w.scene.entryPoints().Call("Missing"));
    w.scene.Destroy(o);
    w.scene.Frame(0.02f);
    EXPECT_FALSE(w.scene.entryPoints().Call("ForceGainXP"));
    EXPECT_EQ(calls, 1);
}

TEST(EntryPoints, ANameTakenByAnotherComponentIsRefusedLoudly) {
    std::vector<std::string> log;
    World w;
    auto& first = w.scene.CreateObject("a").AddComponent<Recorder>(log, "a");
    auto& second = w.scene.CreateObject("b").AddComponent<Recorder>(log, "b");
    int calls = 0;
    w.scene.entryPoints().Register("ShowMapPanel", &first, [&] { ++calls; });
    EXPECT_NO_THROW(w.scene.entryPoints().Register("ShowMapPanel", &first, [&] { calls += 10; }));
    EXPECT_THROW(w.scene.entryPoints().Register("ShowMapPanel", &second, [] {}), std::logic_error);
    EXPECT_TRUE(w.scene.entryPoints().Call("ShowMapPanel"));
    EXPECT_EQ(calls, 10) << "the owner's own second registration replaced its first";
}

TEST(EntryPoints, NumberedFamilyCallsWithItsNumberAndGoesWithItsOwner) {
    std::vector<std::string> log;
    World w;
    GameObject& o = w.scene.CreateObject("o");
    auto& r = o.AddComponent<Recorder>(log, "o");
    std::vector<int> called;
    w.scene.entryPoints().RegisterNumbered("OpenChest", 0, 11, &r, [&](int n) { called.push_back(n); });
    for (const char* name : {"OpenChest0", "OpenChest11", "OpenChest3"})
        EXPECT_TRUE(w.scene.entryPoints().Call(name)) << name;
    for (const char* name : {"OpenChest12", "OpenChest-1", "OpenChest", "OpenChest03"})
        EXPECT_FALSE(w.scene.entryPoints().Has(name)) << name;
    EXPECT_EQ(called, (std::vector<int>{0, 11, 3}));
    w.scene.Destroy(o);
    w.scene.Frame(0.02f);
    EXPECT_FALSE(w.scene.entryPoints().Call("OpenChest0"));
    EXPECT_EQ(called.size(), 3u);
}

// A contributor may capture its component: it is dropped when the component's object is freed, and only
// that one; a destroyed object's contributor still reports until the end of the frame frees it.
TEST(Dumps, ContributorsGoWithTheirOwner) {
    std::vector<std::string> log;
    World w;
    GameObject& a = w.scene.CreateObject("a");
    GameObject& b = w.scene.CreateObject("b");
    auto& ra = a.AddComponent<Recorder>(log, "a");
    auto& rb = b.AddComponent<Recorder>(log, "b");
    w.scene.AddDumpContributor("state", &ra, [&ra](nlohmann::json& j) { j["a"] = ra.gameObject().name(); });
    w.scene.AddDumpContributor("state", &rb, [&rb](nlohmann::json& j) { j["b"] = rb.gameObject().name(); });
    w.scene.AddDumpContributor("state", [](nlohmann::json& j) { j["system"] = true; });
    EXPECT_EQ(w.scene.Dump("state"), (nlohmann::json{{"a", "a"}, {"b", "b"}, {"system", true}}));
    w.scene.Destroy(a);
    EXPECT_TRUE(w.scene.Dump("state").contains("a"));
    w.scene.Frame(0.02f);
    EXPECT_EQ(w.scene.Dump("state"), (nlohmann::json{{"b", "b"}, {"system", true}}));
}

// ---------------------------------------------------------------- which components a pass visits

// Only a frame hook, and a Start of its own that enables a sibling object's component.
class Updater : public Component {
public:
    Updater(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void Update() override {
        log_.push_back(name_ + ".Update");
        if (onUpdate)
            onUpdate();
    }
    std::function<void()> onUpdate;

private:
    std::vector<std::string>& log_;
    std::string name_;
};

class Starter : public Component {
public:
    Starter(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void Start() override { log_.push_back(name_ + ".Start"); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// A component made live during a pass is reached in that pass when it comes later in scene order, and
// waits for the next pass when it comes earlier or its object was made during the pass; the Start of a
// class with no other hook runs in whichever pass reaches it first.
TEST(ScenePasses, ComponentsMadeLiveMidPassFollowSceneOrder) {
    std::vector<std::string> log;
    World w;
    GameObject& early = w.scene.CreateObject("early");
    auto& earlyStarter = early.AddComponent<Starter>(log, "early");
    earlyStarter.SetEnabled(false);
    GameObject& driver = w.scene.CreateObject("driver");
    auto& updater = driver.AddComponent<Updater>(log, "driver");
    GameObject& late = w.scene.CreateObject("late");
    late.SetActive(false);
    late.AddComponent<Starter>(log, "lateStarter");
    late.AddComponent<Recorder>(log, "late");
    GameObject* made = nullptr;
    updater.onUpdate = [&] {
        earlyStarter.SetEnabled(true);
        late.SetActive(true);
        made = &w.scene.CreateObject("made");
        made->AddComponent<Recorder>(log, "made");
        updater.onUpdate = nullptr;
    };
    log.clear();
    w.scene.Frame(0.02f);
    w.scene.Frame(0.02f);
    std::vector<std::string> expected = {// frame 1: the frame pass, then the late pass
                                         "driver.Update", "late.OnEnable", "made.Awake", "made.OnEnable",
                                         "lateStarter.Start", "late.Start", "late.Update", "early.Start",
                                         "late.LateUpdate", "made.Start", "made.LateUpdate",
                                         // frame 2
                                         "late.FixedUpdate", "made.FixedUpdate", "driver.Update",
                                         "late.Update", "made.Update", "late.LateUpdate", "made.LateUpdate"};
    EXPECT_EQ(log, expected);
}

// Deactivating and reactivating between frames, or disabling and re-enabling a component, keeps it in its
// passes once, in its place; a component added to a live object joins the passes at once.
TEST(ScenePasses, ActivityChangesBetweenFramesKeepOnePlaceInEachPass) {
    std::vector<std::string> log;
    World w;
    GameObject& a = w.scene.CreateObject("a");
    auto& ra = a.AddComponent<Recorder>(log, "a");
    GameObject& b = w.scene.CreateObject("b");
    b.AddComponent<Updater>(log, "b");
    w.scene.Frame(0.02f);
    a.SetActive(false);
    a.SetActive(true);
    ra.SetEnabled(false);
    ra.SetEnabled(true);
    a.AddComponent<Updater>(log, "a2");
    b.SetActive(false);
    log.clear();
    w.scene.Frame(0.02f);
    std::vector<std::string> expected = {"a.FixedUpdate", "a.Update", "a2.Update", "a.LateUpdate"};
    EXPECT_EQ(log, expected);
    b.SetActive(true);
    log.clear();
    w.scene.Frame(0.02f);
    expected = {"a.FixedUpdate", "a.Update", "a2.Update", "b.Update", "a.LateUpdate"};
    EXPECT_EQ(log, expected);
}

} // namespace
