// The horse moving under the stick in the real world: gaits and styles, keys, jumping, water and rest.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/animation/animation.h"
#include "platform/hud/hud.h"
#include "platform/particles/particle_system.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "player/chase_camera.h"
#include "player/skill_button.h"
#include "support/game.h"

namespace {

using platform::Vec3;
using support::Game;
using support::Horizontal;

// Open, flat ground away from rocks, the lake and the spawners.
const Vec3 kMeadow{40.0f, 0.0f, -60.0f};
// Ground contact costs the horse about one step of friction each physics step (some 0.05 units per
// second); the gait formulas themselves differ by far more than that.
constexpr float kContactAllowance = 0.08f;

// Each case runs in a fresh game, so neither the camera style nor a run carries over. The speed is
// the straight-line distance covered in four seconds divided by four, so a horse that kept curving
// would read too slow.
TEST(Locomotion, TopSpeedsPerStyleAndGait) {
    struct Case {
        const char* name;
        bool free;
        bool run;
        float x, y;
        float speed;
    };
    // Half the square root of two, so the stick at (d, d) has length 1, the same as (0, 1). The
    // free style is still faster on the diagonal, by a factor of 1.2: 2.0 becomes 2.4 walking and
    // 5.2 becomes 6.24 running.
    const float d = 0.70710678f;
    // The quotients come to about 1.67 for the locked walk, 0.83 for walking back and 1.17 for
    // running back. The closest pairs still lie much further apart than the allowance, so a
    // mixed-up gait fails.
    const Case cases[] = {
        {"locked walk", false, false, 0, 1, 2.0f / 1.2f},
        {"locked run", false, true, 0, 1, 7.0f},
        {"locked back", false, false, 0, -1, 1.0f / 1.2f},
        {"locked run back", false, true, 0, -1, 1.0f / 3.0f / 1.2f * 4.2f},
        {"free walk ahead", true, false, 0, 1, 2.0f},
        {"free walk, top", true, false, d, d, 2.4f},
        {"free run ahead", true, true, 0, 1, 5.2f},
        {"free run, top", true, true, d, d, 6.24f},
        {"free back", true, false, 0, -1, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g;
        g.Start();
        if (c.free)
            g.Call("FreeCamera");
        g.Place(kMeadow);
        if (c.run)
            g.Call("Run");
        g.Stick(c.x, c.y);
        // The first second is left out of the measurement, so getting up to speed and turning to
        // the stick's direction do not lower the average.
        g.Seconds(1.0);
        Vec3 from = g.position();
        g.Seconds(4.0);
        float speed = Horizontal(from, g.position()) / 4.0f;
        EXPECT_NEAR(speed, c.speed, kContactAllowance);
        // Read after five seconds of movement, so this also shows that the run was neither dropped
        // nor started along the way.
        EXPECT_EQ(g.horse().isRunning, c.run);
    }
}

// The same locked walk as in the speed table, but driven by a scenario script and read back from
// the JSON dump. The extra second after the release lets the horse come to rest before the state
// is written.
TEST(Locomotion, HoldingTheStickForwardForTenSecondsWalksItsDistance) {
    Game g;
    g.Start();
    Vec3 from = g.position();
    std::ostringstream out;
    g.host->RunScenario(app::ParseScenario("stick 0 1\nwait 10\nstick 0 0\nwait 1\ndump state\n"), out);
    nlohmann::json state = nlohmann::json::parse(out.str())["state"];
    Vec3 to(state["position"][0].get<float>(), state["position"][1].get<float>(),
            state["position"][2].get<float>());
    // Ten seconds at 2.0 / 1.2 is about 16.67 units. The allowance is a speed, so it is multiplied
    // by the same ten seconds and gives 0.8 units.
    EXPECT_NEAR(Horizontal(from, to), 10.0f * 2.0f / 1.2f, 10.0f * kContactAllowance);
    EXPECT_NEAR(to.x, from.x, 0.05f); // straight ahead, the way it faced
    EXPECT_GT(to.z, from.z);
    EXPECT_EQ(state["player"]["isWalking"], false);
    EXPECT_EQ(state["player"]["forceAmount"], 0.0);
}

// W or S decides the force and A or D the turn, each in place of that stick axis. With both keys
// of a pair held, W wins over S and A over D; the stick counts where no key of the pair is down.
TEST(Locomotion, KeysBeatTheStickAndLeftBeatsRight) {
    struct Case {
        const char* name;
        float stickX, stickY;
        bool w, s, a, dKey;
        float force, rotate;
    };
    // Forward is a force of 2 and back only -1, while turning is 1.9 either way. The expected sign
    // therefore tells which input won, as in the first row, where a stick held back alone would
    // not give 2.
    const Case cases[] = {
        {"W over a stick held back", 0, -1, true, false, false, false, 2.0f, 0.0f},
        {"S alone", 0, 0, false, true, false, false, -1.0f, 0.0f},
        {"W and S", 0, 0, true, true, false, false, 2.0f, 0.0f},
        {"A and D", 0, 0, false, false, true, true, 0.0f, -1.9f},
        {"D over a stick to the left", -1, 0, false, false, false, true, 0.0f, 1.9f},
        {"stick alone", 1, 0, false, false, false, false, 0.0f, 1.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g;
        g.Start();
        g.Stick(c.stickX, c.stickY);
        g.Key(platform::KeyCode::W, c.w);
        g.Key(platform::KeyCode::S, c.s);
        g.Key(platform::KeyCode::A, c.a);
        g.Key(platform::KeyCode::D, c.dKey);
        g.Frames(3);
        EXPECT_FLOAT_EQ(g.horse().forceAmount, c.force);
        EXPECT_FLOAT_EQ(g.horse().rotateAmount, c.rotate);
    }
}

// Here the sideways stick turns the horse by way of the orbit camera, so the test checks both the
// angle reached and that horse and camera agree on it.
TEST(Locomotion, TheLockedStyleTurnsTheHorseThroughTheCamera) {
    Game g;
    g.Start();
    g.Place(kMeadow);
    g.Stick(1, 0);
    g.Seconds(1.0);
    g.Stick(0, 0);
    g.Frames(2);
    // 1.9 × 1.15 degrees a step at 50 steps a second, and the extra turn of the stick's first push.
    float yaw = g.horse().transform().eulerAngles().y;
    // 50 x 1.9 x 1.15 is 109.25 degrees, and 4 more for the first push makes 113.25. The tolerance
    // of 4 accepts 109.25 to 117.25, so a step more or less does not matter.
    EXPECT_NEAR(yaw, 50.0f * 1.9f * 1.15f + 4.0f, 4.0f);
    EXPECT_NEAR(g.horse().myCamController->originRotation.x, yaw, 0.01f);
}

// A jump needs two things: the lock-out must be over (canJump) and the horse must be on the ground
// or swimming. The test takes these apart by finding a moment where only the first holds, then one
// where swimming stands in for the ground.
TEST(Locomotion, JumpIsRefusedInTheAirAndAllowedFromWater) {
    Game g;
    g.Start();
    g.Place(kMeadow);
    g.Call("Jump");
    EXPECT_FALSE(g.horse().canJump);
    // Checked straight after the call with no frame in between, so gravity has not yet taken
    // anything off the 6.0.
    EXPECT_FLOAT_EQ(g.body().velocity().y, 6.0f);
    EXPECT_TRUE(g.horse().jumpCooldownSprite->isCooling);
    g.Frames(20);
    EXPECT_GT(g.position().y, 0.5f);
    g.Seconds(0.6); // the lock-out is over but the horse is still in the air
    ASSERT_TRUE(g.horse().canJump);
    ASSERT_FALSE(g.horse().isGrounded);
    g.Call("Jump");
    // A jump that was granted would set the upward speed to exactly 6.0 again. Anything lower
    // means the call left the fall alone, and canJump staying true means no new lock-out began.
    EXPECT_LT(g.body().velocity().y, 6.0f);
    EXPECT_TRUE(g.horse().canJump);

    g.Seconds(2.0);
    EXPECT_TRUE(g.horse().isGrounded);
    g.Call("Jump");
    EXPECT_FALSE(g.horse().canJump); // back on the ground and cooled down: allowed again

    g.Seconds(2.0);
    g.Place({90.0f, -1.6f, -90.0f}, 60); // the lake's deep core
    ASSERT_TRUE(g.horse().isSwimming);
    // Without this the last jump could pass as an ordinary jump from the ground and prove nothing
    // about water.
    ASSERT_FALSE(g.horse().isGrounded);
    g.Call("Jump");
    EXPECT_FALSE(g.horse().canJump);
    EXPECT_FLOAT_EQ(g.body().velocity().y, 6.0f);
}

// The ground and the lock-out would both allow this jump, so the tiny energy left is the only
// reason to refuse. A refusal must start neither the lock-out nor the button's cooldown.
TEST(Locomotion, JumpNeedsEnergy) {
    Game g;
    g.Start();
    g.Place(kMeadow);
    g.sm().energyAmount = 0.01f;
    g.Call("Jump");
    EXPECT_TRUE(g.horse().canJump);
    EXPECT_FALSE(g.horse().jumpCooldownSprite->isCooling);
}

// The horse starts outside the lake at z -130 and runs towards its middle at z -90, passing
// through the wading ring before the deep core. One walk thus shows both changes in order, and the
// way back out is checked at the end.
TEST(Locomotion, WalkingIntoTheLakeWadesThenSwimsAndStopsARun) {
    Game g;
    g.Start();
    g.Place({90.0f, 0.0f, -130.0f});
    g.Call("Run");
    g.Stick(0, 1);
    bool waded = false;
    // The loop stops at the first swimming frame, with eight seconds as the limit, so a horse that
    // never reaches deep water fails below instead of hanging the test.
    for (int i = 0; i < 60 * 8 && !g.horse().isSwimming; ++i) {
        g.Frames(1);
        if (g.horse().isInWater && !g.horse().isSwimming) {
            waded = true;
            EXPECT_TRUE(g.horse().isRunning); // wading keeps the run
        }
    }
    EXPECT_TRUE(waded);
    ASSERT_TRUE(g.horse().isSwimming);
    EXPECT_FALSE(g.horse().isRunning);
    EXPECT_FALSE(g.sm().isRunning);
    EXPECT_FALSE(g.body().useGravity());
    // Taken at the moment swimming starts. With gravity off nothing pulls the horse down, and two
    // more seconds of forward stick must not change this height.
    float height = g.position().y;
    g.Call("Run"); // refused in the water
    g.Seconds(2.0);
    EXPECT_FALSE(g.horse().isRunning);
    EXPECT_NEAR(g.position().y, height, 0.01f); // it keeps the height it began to swim at
    // A distance cannot be negative, so 18 plus or minus 18 simply means at most 36 units from the
    // middle of the lake.
    EXPECT_NEAR(Horizontal({90, 0, -90}, g.position()), 18.0f, 18.0f); // within the deep core

    g.Stick(0, -1);
    g.Seconds(0.2);
    g.Call("FreeCamera");
    g.Stick(0, -1);
    // Up to twenty seconds to get out again. Leaving the deep water must bring gravity back, or
    // the horse would stay at its swimming height over land.
    for (int i = 0; i < 60 * 20 && g.horse().isSwimming; ++i)
        g.Frames(1);
    EXPECT_FALSE(g.horse().isSwimming);
    EXPECT_TRUE(g.body().useGravity());
}

// Each case ends in the wading ring, so the depth is alike and only the way in differs. A splash
// is expected for the drops and not for walking in.
TEST(Locomotion, OnlyAFastFallIntoWaterSplashes) {
    struct Case {
        const char* name;
        Vec3 start;
        bool walkIn;
        bool splash;
    };
    const Case cases[] = {
        {"walked in from the floodplain", {90.0f, -1.0f, -118.0f}, true, false},
        {"dropped into the wading ring", {90.0f, 2.0f, -112.0f}, false, true},
        // So fast that the body is in the water a frame before the probe finds the ground.
        {"dropped from high into the wading ring", {90.0f, 20.0f, -112.0f}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g;
        g.Start();
        g.Place(c.start, 1);
        if (c.walkIn)
            g.Stick(0, 1);
        // Stopping at the first frame in the water means the splash has to be played on entry; one
        // that came later would be missed and fail the drop cases.
        for (int i = 0; i < 60 * 6 && !g.horse().isInWater; ++i)
            g.Frames(1);
        EXPECT_TRUE(g.horse().isInWater);
        EXPECT_FALSE(g.horse().isSwimming);
        EXPECT_EQ(g.horse().splashParticles->playCount() > 0, c.splash);
    }
}

// The lie-down begins between 4 and 5.2 seconds of standing, and the resting clip follows within
// three more. A name found by rfind at position 0 starts with that prefix, so any layDown variant
// counts.
TEST(Locomotion, StandingStillLiesDownButNeverWhileSwimming) {
    struct Case {
        const char* name;
        Vec3 at;
        bool liesDown;
    };
    const Case cases[] = {
        {"on the meadow", kMeadow, true},
        {"wading", {90.0f, -1.4f, -112.0f}, true},
        {"swimming", {90.0f, -1.6f, -90.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g;
        g.Start();
        g.Place(c.at, 1);
        g.Seconds(4.0);
        platform::Animation& anim = *g.horse().animationBody;
        // No clip may be playing yet at this point, so the pointer is tested before its name is
        // read.
        EXPECT_FALSE(anim.current() && anim.current()->name().rfind("layDown", 0) == 0);
        g.Seconds(1.2);
        const platform::AnimationState* clip = anim.current();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name().rfind("layDown", 0) == 0, c.liesDown) << clip->name();
        g.Seconds(3.0);
        EXPECT_EQ(anim.current()->name() == "restLoop" || anim.current()->name() == "rest", c.liesDown);
    }
}

// The delay counts from the moment the horse stops, not from the start of the game: 4.5 seconds
// after the release it still idles, and at 5.5 it is lying down.
TEST(Locomotion, StoppingReArmsTheLieDownAndMovingCancelsIt) {
    Game g;
    g.Start();
    g.Place(kMeadow);
    g.Stick(0, 1);
    g.Seconds(6.0); // walking past the first lie-down: it is refused while moving
    g.Stick(0, 0);
    g.Seconds(4.5);
    EXPECT_EQ(g.horse().animationBody->current()->name().rfind("idle", 0), 0u);
    g.Seconds(1.0);
    EXPECT_EQ(g.horse().animationBody->current()->name().rfind("layDown", 0), 0u);
}

// The pull-in must be complete within ten frames and is compared exactly. The way back out is
// given 120 frames and a small tolerance, since the distance only has to come close to 5.
TEST(Locomotion, TheCameraPullsInAgainstARockBehindTheHorse) {
    Game g;
    g.Start();
    g.Place({6.0f, 0.0f, -11.5f}); // a boulder's face one unit behind
    g.Frames(10);
    EXPECT_FLOAT_EQ(g.horse().myCamController->distance, 0.7f);
    g.Place({-40.0f, 0.0f, -40.0f}, 120);
    EXPECT_NEAR(g.horse().myCamController->distance, 5.0f, 0.05f);
}

// The style is written to the store when chosen and read back at the next start. First person
// counts as locked too, which is why its row has both flags set.
TEST(Locomotion, CameraStyleIsRememberedAndRestored) {
    struct Case {
        const char* entry;
        int stored;
        bool locked;
        bool pov;
    };
    const Case cases[] = {
        {"FreeCamera", 1, false, false}, {"POVCamera", 2, true, true}, {"LockCamera", 0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        Game g;
        g.Start();
        g.Call(c.entry);
        g.Frames(1);
        // The default of -1 matches none of the styles, so a missing key cannot pass for the
        // locked style, which is stored as 0.
        EXPECT_EQ(g.store->GetInt("CameraStyle", -1), c.stored);
        // Dropping the host ends the first session while the store lives on in the Game, so the
        // second Start sees only what was saved.
        g.host.reset();
        g.Start();
        EXPECT_EQ(g.horse().cameraIsLocked, c.locked);
        EXPECT_EQ(g.horse().isPOV, c.pov);
        EXPECT_EQ(g.horse().myCamController->enabled(), !c.pov);
        EXPECT_EQ(g.horse().animal.dogRenderer->enabled(), !c.pov);
        // In first person the camera hangs on the eye point of the horse's body, while the orbit
        // script and the body's renderer are off. In the other styles all three are reversed.
        bool onEye =
            g.horse().camTransform->transform().parent() == &g.horse().animal.povTransform->transform();
        EXPECT_EQ(onEye, c.pov);
    }
}

// First person steers the body itself: 3.8 radians a second for half a second is 1.9 radians,
// about 109 degrees. The second half swaps the horse's body, which brings new renderers and a new
// eye point that must be set up again.
TEST(Locomotion, FirstPersonTurnsByAngularVelocityAndSurvivesABodyChange) {
    Game g;
    g.Start();
    g.Place(kMeadow);
    g.Call("POVCamera");
    g.Frames(1);
    ASSERT_TRUE(g.horse().isPOV);
    g.Stick(1, 0);
    g.Seconds(0.5);
    g.Stick(0, 0);
    g.Frames(1);
    // 2 × 1.9 radians a second for half a second; the orbit camera no longer steers it.
    float turned = g.horse().transform().eulerAngles().y;
    EXPECT_NEAR(turned, 0.5f * 3.8f * platform::math::kRad2Deg, 12.0f);
    // Stops any spin left from the turn before the body is swapped.
    g.body().SetAngularVelocity(Vec3(0.0f));

    g.horse().SetDog(1, 1, 0, 1, 2, 2, "black", "black"); // playing as another horse keeps the eye view
    EXPECT_FALSE(g.horse().animal.dogRenderer->enabled());
    EXPECT_FALSE(g.horse().animal.maneRenderer->enabled());
    EXPECT_EQ(g.horse().camTransform->transform().parent(), &g.horse().animal.povTransform->transform());
    EXPECT_EQ(g.horse().camTransform->transform().localPosition(), Vec3(0.0f));
}

// The second push comes twelve frames after the first, about 0.2 seconds, and so counts as a
// double tap. The first push alone must not start a run.
TEST(Locomotion, ADoubleTapOnTheStickStartsARunAndTheViewWidens) {
    Game g;
    g.Start();
    g.Place(kMeadow);
    g.Stick(0, 1);
    g.Frames(6);
    g.Stick(0, 0);
    g.Frames(6);
    EXPECT_FALSE(g.horse().isRunning);
    g.Stick(0, 1);
    g.Frames(2);
    EXPECT_TRUE(g.horse().isRunning);
    g.Seconds(0.8);
    EXPECT_NEAR(g.horse().playerCamera->fieldOfView, 65.0f, 1e-3f);

    // Stopping straight after starting: the narrowing is the last word, not the slower widening.
    g.Call("Run");
    // The three calls switch the run off, on and off again. The last comes only three frames after
    // the second, while the view is still widening, so a tween left alive would end at 65 and not
    // at 50.
    g.Frames(1);
    g.Call("Run");
    g.Frames(3);
    g.Call("Run");
    EXPECT_FALSE(g.horse().isRunning);
    g.Seconds(1.0);
    EXPECT_NEAR(g.horse().playerCamera->fieldOfView, 50.0f, 1e-3f);
}

// Drags go through the screen like a real finger, so this covers the path from touch to movement
// that direct stick input skips.
TEST(Locomotion, ScenarioDragsWorkTheStickAndTurnTheCamera) {
    Game g;
    g.Start();
    g.Call("EndInstructions"); // a new slot's first page would cover the world
    if (platform::GameObject* page = platform::Hud::Of(g.scene()).Find("customizationPanel"))
        page->SetActive(false);
    g.Frames(1);
    Vec3 from = g.position();
    std::ostringstream out;
    // A finger pushed up from the stick's resting place, held there for two seconds.
    g.host->RunScenario(app::ParseScenario("drag 170 560 170 480 2\n"), out);
    // Two seconds of locked walking cover about 3.3 units; asking for more than 2 leaves room for
    // the time the drag needs to take effect.
    EXPECT_GT(g.position().z - from.z, 2.0f);
    EXPECT_NEAR(g.position().x, from.x, 0.05f);

    float yaw = g.horse().myCamController->originRotation.x;
    // The finger moves 10 pixels sideways and none up or down, so the camera turns by 10 x 3 = 30
    // degrees.
    g.host->RunScenario(app::ParseScenario("drag 800 300 810 300 0.2\n"), out);
    EXPECT_NEAR(g.horse().myCamController->originRotation.x, yaw + 30.0f, 1e-3f); // three degrees a pixel
}

// Guards the field names that scenario scripts and other tests read from the dump, along with the
// starting place at z -10 and the heading of 0.
TEST(Locomotion, StateDumpShowsTheHorse) {
    Game g;
    g.Start();
    nlohmann::json state = g.host->DumpSection("state");
    ASSERT_TRUE(state.contains("player"));
    for (const char* field : {"forceMultiplier", "isGrounded", "isSwimming", "cameraIsLocked", "attackDamage",
                              "curAgeIndex", "isRunning"})
        EXPECT_TRUE(state["player"].contains(field)) << field;
    EXPECT_FLOAT_EQ(state["position"][2].get<float>(), -10.0f);
    EXPECT_FLOAT_EQ(state["yaw"].get<float>(), 0.0f);
}

} // namespace
