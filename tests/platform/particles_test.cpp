/*
 * Checks when particles are born and die, and how a system moves between playing, paused and
 * stopped. Each test makes systems through the fixture, sets them up and then advances time,
 * either by running scene frames of 0.02 s or by calling Simulate. Expected counts follow from
 * that clock: at the usual rate of 10 per second a particle is born every 5 frames and lives 50.
 */
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/particles/particle_system.h"
#include "platform/scene.h"
#include "support/bare_scene.h"

using namespace platform;

namespace {

constexpr float kFrame = 0.02f;

// BareScene is a base class, so its scene is already built when the driver member below is
// initialised from it.
class ParticlesTest : public testing::Test, public support::BareScene {
protected:
    // The settings are made inside the build so that playOnAwake is already off when the system is
    // enabled; otherwise it could start by itself.
    ParticleSystem& Make(const char* name, Transform* parent = nullptr) {
        scene.BeginBuild();
        auto& ps = scene.CreateObject(name, parent).AddComponent<ParticleSystem>();
        ps.playOnAwake = false;
        ps.emissionRate = 10.0f;
        ps.startLifetime = 1.0f;
        scene.EndBuild();
        return ps;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            scene.Frame(kFrame);
    }

    ParticleDriver& driver = scene.AddSystem<ParticleDriver>();
};

TEST_F(ParticlesTest, SimulateMovesOnByItsTimeAndLeavesTheSystemPaused) {
    ParticleSystem& ps = Make("rain");
    // Here t is the step passed to Simulate and time the total expected after it; restart begins
    // again from zero.
    struct Step {
        float t;
        bool restart;
        float time;
        int particles;
    };
    const Step steps[] = {
        {0.5f, true, 0.5f, 5},   // born at 0.1 .. 0.5
        {0.5f, false, 1.0f, 10}, // none old enough to die yet
        {0.5f, false, 1.5f, 10}, // the first five reached their 1 s lifetime: rate x lifetime
        {0.25f, true, 0.25f, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "to " << s.time);
        ps.Simulate(s.t, true, s.restart);
        EXPECT_NEAR(ps.time(), s.time, 1e-4f);
        EXPECT_EQ(ps.particleCount(), s.particles);
        EXPECT_TRUE(ps.isPaused());
        EXPECT_FALSE(ps.isPlaying());
    }
    Run(10); // the scene leaves a simulated system alone
    EXPECT_NEAR(ps.time(), 0.25f, 1e-4f);

    // Five frames add 0.1 s to 0.25 s, which passes the third birth at 0.30 s.
    ps.Play(); // resumes where it was
    Run(5);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_NEAR(ps.time(), 0.35f, 1e-4f);
    EXPECT_EQ(ps.particleCount(), 3);

    // Stop ends emission; what is out lives on, then the system is stopped.
    ps.Stop();
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.IsAlive());
    // From 0.35 s, 47 frames reach 1.29 s, just short of the 1.30 s at which the last particle
    // dies. One more frame passes it, and the system becomes stopped.
    Run(47); // the youngest was born at 0.30 s
    EXPECT_EQ(ps.particleCount(), 1);
    Run(1);
    EXPECT_TRUE(ps.isStopped());
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticlesTest, ASystemThatDoesNotLoopStopsWhenItsLastParticleDies) {
    ParticleSystem& ps = Make("splash");
    ps.loop = false;
    ps.duration = 1.0f;
    ps.startLifetime = 0.5f;
    ps.Play();
    // 49 frames make 0.98 s, still inside the 1 s duration.
    Run(49);
    EXPECT_TRUE(ps.isEmitting());
    Run(1); // 1.0 s: the last particle is born
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying());
    // With a lifetime of 0.5 s, the particles born from 0.6 to 1.0 s are still out.
    EXPECT_EQ(ps.particleCount(), 5);
    EXPECT_FLOAT_EQ(ps.time(), 1.0f);
    Run(24);
    EXPECT_TRUE(ps.isPlaying());
    Run(1); // 1.5 s
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_TRUE(ps.isStopped());

    // Playing again starts a new run from the beginning.
    ps.Play();
    EXPECT_FLOAT_EQ(ps.time(), 0.0f);
    EXPECT_EQ(ps.playCount(), 2u);
}

TEST_F(ParticlesTest, PlayStopAndPauseReachChildSystemsOnlyWhenAsked) {
    ParticleSystem& root = Make("aura");
    ParticleSystem& child = Make("sparks", &root.transform());
    ParticleSystem& grandchild = Make("glow", &child.transform());
    // Passing false keeps the call to this one system; without an argument it reaches children and
    // grandchildren.
    root.Play(false);
    EXPECT_TRUE(root.isPlaying());
    EXPECT_FALSE(child.isPlaying());
    root.Play();
    EXPECT_TRUE(child.isPlaying());
    EXPECT_TRUE(grandchild.isPlaying());

    Run(10);
    root.Pause();
    EXPECT_TRUE(grandchild.isPaused());
    Run(10);
    // Just the ten frames before the pause count: 10 * 0.02 = 0.2 s.
    EXPECT_NEAR(grandchild.time(), 0.2f, 1e-4f);
    root.Play();
    EXPECT_FALSE(grandchild.isPaused());

    // The second argument also clears live particles, which a plain Stop leaves to live out their
    // time.
    root.Stop(true, true);
    for (ParticleSystem* ps : {&root, &child, &grandchild}) {
        EXPECT_TRUE(ps->isStopped()) << ps->gameObject().name();
        EXPECT_EQ(ps->particleCount(), 0);
    }
}

TEST_F(ParticlesTest, ParticlesKeepTheStartValuesInForceWhenTheyAreBorn) {
    ParticleSystem& ps = Make("hoofprints");
    ps.emissionEnabled = false;
    ps.startSize = 0.4f;
    ps.startRotation = 1.5f;
    // Emit works even with emission switched off and before the system plays.
    ps.Emit(1);
    ps.startSize = 0.8f;
    ps.startLifetime = 0.3f;
    ps.Emit(1);
    ASSERT_EQ(ps.particleCount(), 2);
    EXPECT_FLOAT_EQ(ps.particles()[0].size, 0.4f);
    EXPECT_FLOAT_EQ(ps.particles()[0].rotation, 1.5f);
    EXPECT_FLOAT_EQ(ps.particles()[0].lifetime, 1.0f);
    EXPECT_FLOAT_EQ(ps.particles()[1].size, 0.8f);
    ps.Play();
    // 15 frames are 0.3 s, the whole life of the second particle, while the first has 1 s.
    Run(15); // no emission: only the short-lived print goes
    EXPECT_EQ(ps.particleCount(), 1);
}

TEST_F(ParticlesTest, ScaledAndUnscaledSystemsFollowTheirOwnClock) {
    ParticleSystem& scaled = Make("dust");
    ParticleSystem& unscaled = Make("confetti");
    unscaled.useUnscaledTime = true;
    scaled.Play();
    unscaled.Play();
    // Stops scaled time, so just the system on unscaled time moves on.
    scene.time().timeScale = 0.0f;
    Run(10);
    EXPECT_FLOAT_EQ(scaled.time(), 0.0f);
    EXPECT_NEAR(unscaled.time(), 0.2f, 1e-4f);
}

TEST_F(ParticlesTest, EnablingPlaysOnAwakeAndDisablingStopsAndClears) {
    ParticleSystem& ps = Make("hearts");
    ps.playOnAwake = true;
    ps.sortingLayerName = "Foreground";
    ps.sortingOrder = 3;
    // Make had playOnAwake off during creation, so the first run has to be started by hand; the
    // later SetActive(true) starts one without a call to Play.
    ps.Play();
    Run(10);
    ASSERT_GT(ps.particleCount(), 0);
    ps.gameObject().SetActive(false);
    EXPECT_TRUE(ps.isStopped());
    EXPECT_EQ(ps.particleCount(), 0);
    ps.gameObject().SetActive(true);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_FLOAT_EQ(ps.time(), 0.0f);

    nlohmann::json dump = ps.ToJson();
    EXPECT_EQ(dump["sortingLayer"], "Foreground");
    EXPECT_EQ(dump["sortingOrder"], 3);
    EXPECT_EQ(dump["playing"], true);

    // A destroyed system leaves the driver.
    EXPECT_EQ(driver.registeredCount(), 1u);
    scene.Destroy(ps.gameObject());
    // The driver's count is read after a frame has run following Destroy.
    Run(1);
    EXPECT_EQ(driver.registeredCount(), 0u);
}

TEST_F(ParticlesTest, OddSettingsFallBackToSensibleValues) {
    ParticleSystem& ps = Make("storm");
    ps.maxParticles = 50;
    // One frame would ask for 2e28 births, far beyond an int, so the count has to stop at
    // maxParticles.
    ps.emissionRate = 1e30f;
    ps.Play();
    Run(3);
    EXPECT_EQ(ps.particleCount(), 50);

    ParticleSystem& odd = Make("odd");
    // A negative rate emits nothing, and a NaN duration counts as zero length.
    odd.emissionRate = -5.0f;
    odd.loop = false;
    odd.duration = std::numeric_limits<float>::quiet_NaN();
    odd.Play();
    Run(1);
    EXPECT_EQ(odd.particleCount(), 0);
    EXPECT_TRUE(odd.isStopped()); // a run of no length is over at once
    // An infinite step must return and leave no particles behind.
    odd.Simulate(std::numeric_limits<float>::infinity());
    EXPECT_EQ(odd.particleCount(), 0);
}

} // namespace
