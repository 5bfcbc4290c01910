// The settings page in the real game: the quality table, shadows, blood, the stick layout, recording and
// the volume, and what a reload keeps.
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/hud/hud.h"
#include "platform/hud/widget.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/render_state.h"
#include "support/game.h"

using support::Game;

namespace {

// A plant that is gone counts as not shown, like one that is switched off.
int FloraShown(SimManager& sm) {
    int shown = 0;
    for (const platform::ObjectRef& plant : sm.removableFlora)
        shown += plant && plant->activeSelf() ? 1 : 0;
    return shown;
}

// Looked up by the clip's name, not by the source that played it.
uint64_t Plays(Game& g, const platform::AudioClip& clip) {
    return platform::AudioSystem::Of(g.scene()).PlayCountOf(clip.name);
}

TEST(Quality, EachSettingAppliesItsRowAndTheEngineLevelForHoweverManyLevelsThereAre) {
    // What one quality button must bring about. The stored number runs from -1 to 1 while the enum
    // runs from 0 to 2; the two level columns give the engine level expected with six and with
    // three levels.
    struct Case {
        const char* entry;
        float fogEnd, farClip, radius;
        int stored;
        int levelOfSix, levelOfThree;
        bool flora;
    };
    // The rows stay in the order of the enum, because the index of a row is compared with
    // curGraphicsSettings below.
    const Case cases[] = {{"SetQualityLow", 80, 60, 40, -1, 0, 0, false},
                          {"SetQualityMedium", 120, 90, 50, 0, 3, 1, true},
                          {"SetQualityHigh", 150, 120, 70, 1, 4, 1, true}};
    // With no levels at all the engine level is expected to be -1, while fog, clip distance,
    // radius and flora still change.
    for (int levels : {6, 3, 0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.entry) + " with " + std::to_string(levels) + " levels");
            Game g;
            g.Start();
            SimManager& sm = g.sm();
            platform::RenderState& render = platform::RenderState::Of(g.scene());
            std::vector<std::string> names;
            for (int i = 0; i < levels; ++i)
                names.push_back("level" + std::to_string(i));
            render.quality = platform::QualitySettings(names);
            g.Call(c.flora ? "SetQualityLow" : "SetQualityHigh"); // every value has to move
            // Lets the flora finish before the real press: 40 plants at no more than two frames
            // each take 80 frames, or 1.33 s at 60 frames a second.
            g.Seconds(1.5);
            ASSERT_TRUE(platform::Hud::Of(g.scene()).Press("ToggleHUDPanel"));
            ASSERT_TRUE(platform::Hud::Of(g.scene()).Press("ShowSettingsPanel"));
            ASSERT_TRUE(platform::Hud::Of(g.scene()).Press(c.entry));
            g.Seconds(1.5); // 40 bushes, one every 0.02 s: a frame and a bit each at 60 frames a second
            EXPECT_FLOAT_EQ(render.settings.fogEndDistance, c.fogEnd);
            EXPECT_FLOAT_EQ(sm.mainCamera->farClipPlane, c.farClip);
            EXPECT_FLOAT_EQ(sm.enemySpawnCollider->radius(), c.radius);
            EXPECT_EQ(render.quality.level(), levels == 6 ? c.levelOfSix : levels == 3 ? c.levelOfThree : -1);
            EXPECT_EQ(g.store->GetInt("0GameQuality"), c.stored);
            EXPECT_EQ(static_cast<int>(sm.curGraphicsSettings), static_cast<int>(&c - cases));
            EXPECT_EQ(FloraShown(sm), c.flora ? 40 : 0);
        }
    }
}

TEST(Quality, TheFloraIsSwitchedOnePlantAtATime) {
    Game g;
    g.Start();
    SimManager& sm = g.sm();
    ASSERT_EQ(sm.removableFlora.size(), 40u);
    g.Call("SetQualityLow");
    EXPECT_EQ(FloraShown(sm), 39); // the first at once
    // At one plant every 0.02 s, at most about ten more go in 0.2 s, which leaves roughly 29 or a
    // few more.
    g.Seconds(0.2);
    EXPECT_GT(FloraShown(sm), 20);
    EXPECT_LT(FloraShown(sm), 39);
    g.Seconds(1.5);
    EXPECT_EQ(FloraShown(sm), 0);
}

TEST(Settings, EverySettingButVolumeAndRecordingSurvivesAReload) {
    Game g;
    g.Start();
    SimManager& sm = g.sm();
    ASSERT_TRUE(sm.gameDirLight) << "the world's directional light is found";
    for (const char* entry : {"SetQualityLow", "TurnShadowsOn", "TurnBloodOn", "SetDualJoysticks",
                              "TurnRecordingOn", "VolumeDown", "VolumeDown"})
        g.Call(entry);
    EXPECT_EQ(sm.gameDirLight->shadows, platform::LightShadows::Soft);
    EXPECT_TRUE(sm.recordingPanel->activeSelf());
    // Volume starts at 10, so two steps down give 8, heard as 0.8.
    EXPECT_FLOAT_EQ(platform::AudioListener::volume(g.scene()), 0.8f);
    EXPECT_FALSE(sm.singleJoystick->activeSelf());

    // Ends the running game but not the store, so the next Start has only the saved values to go
    // by.
    g.host.reset();
    g.Start();
    SimManager& again = g.sm();
    g.Seconds(1.5);
    EXPECT_EQ(again.curGraphicsSettings, SimManager::GraphicsQuality::low);
    EXPECT_FLOAT_EQ(platform::RenderState::Of(g.scene()).settings.fogEndDistance, 80.0f);
    EXPECT_EQ(FloraShown(again), 0);
    EXPECT_EQ(again.gameDirLight->shadows, platform::LightShadows::Soft);
    EXPECT_TRUE(again.IsBloodOn());
    EXPECT_FALSE(again.singleJoystick->activeSelf());
    // Opening a page and closing the menu is the path that brings the single stick back in the
    // other layout, so it is tried with the dual one.
    g.Call("ShowMapPanel");
    g.Call("ToggleHUDPanel");
    EXPECT_FALSE(again.singleJoystick->activeSelf()) << "closing the menu brings no single stick back";
    EXPECT_FALSE(again.recordingPanel->activeSelf());
    // Volume and recording are back at their starting values: ten steps and no panel.
    EXPECT_EQ(again.volumeLevel, 10);
    EXPECT_FLOAT_EQ(platform::AudioListener::volume(g.scene()), 1.0f);

    // And the other way round.
    for (const char* entry : {"SetQualityMedium", "TurnShadowsOff", "TurnBloodOff", "SetSingleJoysticks"})
        g.Call(entry);
    g.host.reset();
    g.Start();
    EXPECT_EQ(g.sm().gameDirLight->shadows, platform::LightShadows::None);
    EXPECT_FALSE(g.sm().IsBloodOn());
    EXPECT_TRUE(g.sm().singleJoystick->activeSelf());
    EXPECT_EQ(g.sm().curGraphicsSettings, SimManager::GraphicsQuality::medium);
}

TEST(Settings, BloodSurvivesAResetOfTheSlot) {
    Game g;
    g.Start();
    g.Call("TurnBloodOn");
    g.Call("ResetData");
    g.Frames(2); // the scene reloads at the end of the frame
    EXPECT_TRUE(g.sm().IsBloodOn());
}

TEST(Settings, StartUpAppliesTheLayoutSilentlyAndBloodWithItsSound) {
    Game g;
    g.store->SetInt("0ControlSettings", 1);
    g.store->SetInt("0ActivateBlood", 1);
    g.Start();
    SimManager& sm = g.sm();
    // The clip that a press of SetDualJoysticks plays, as the end of the test shows; setting the
    // layout at start-up leaves its count at 0.
    EXPECT_EQ(Plays(g, sm.volumeDownSoundClip), 0u);
    EXPECT_EQ(Plays(g, sm.volumeUpSoundClip), 1u); // the blood, once
    // Down again once start-up is over, so later presses are heard.
    EXPECT_FALSE(sm.initSet);
    g.Call("SetDualJoysticks");
    EXPECT_EQ(Plays(g, sm.volumeDownSoundClip), 1u);
}

TEST(Volume, TenStepsDownReachSilenceAndTheEleventhDoesNothing) {
    Game g;
    g.Start();
    SimManager& sm = g.sm();
    g.Call("ShowSettingsPanel");
    ASSERT_EQ(sm.volumeSprites.size(), 10u);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(platform::Hud::Of(g.scene()).Press("VolumeDown"));
    EXPECT_FLOAT_EQ(platform::AudioListener::volume(g.scene()), 0.0f);
    for (const auto& step : sm.volumeSprites)
        EXPECT_EQ(step->spriteName, "Slot 2");
    // Taken after the ten audible steps, so only a sound from the eleventh press could change it.
    uint64_t downs = Plays(g, sm.volumeDownSoundClip);
    g.Call("VolumeDown");
    EXPECT_EQ(sm.volumeLevel, 0);
    EXPECT_EQ(Plays(g, sm.volumeDownSoundClip), downs) << "an eleventh press plays nothing";

    g.Call("VolumeUp");
    EXPECT_FLOAT_EQ(platform::AudioListener::volume(g.scene()), 0.1f);
    // The steps fill from index 0, so level 1 lights the first sprite and not the second.
    EXPECT_EQ(sm.volumeSprites[0]->spriteName, "Slot2Filled");
    EXPECT_EQ(sm.volumeSprites[1]->spriteName, "Slot 2");
    // From level 1, nine presses reach 10 and the other three must change nothing.
    for (int i = 0; i < 12; ++i)
        g.Call("VolumeUp");
    EXPECT_EQ(sm.volumeLevel, 10);
    EXPECT_FLOAT_EQ(platform::AudioListener::volume(g.scene()), 1.0f);
}

} // namespace
