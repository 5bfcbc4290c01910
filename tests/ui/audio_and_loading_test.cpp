/*
 * Drives the slow-motion audio and the loading screen in a bare scene, stepping frames by hand so
 * that each timed change can be checked between two steps. AudioScene builds the audio manager
 * with its sources before the test body runs; the loading test builds its own objects and reads
 * the requested scene from the host's pendingSceneLoad. The tests look at the request itself, with
 * -1 standing for none.
 */
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/hud/button.h"
#include "platform/hud/hud.h"
#include "platform/hud/hud_tween.h"
#include "platform/hud/widget.h"
#include "support/bare_scene.h"
#include "ui/audio_manager.h"
#include "ui/loading_screen.h"

using namespace platform;

namespace {

// The references are initialized in the order they are declared, so managerObj has to stay above
// the two components made on it.
struct AudioScene : support::BareScene {
    GameObject& managerObj = scene.CreateObject("AudioManager");
    AudioSource& whoosh = managerObj.AddComponent<AudioSource>();
    AudioManager& manager = managerObj.AddComponent<AudioManager>();
    std::vector<AudioSource*> ambient;
    AudioScene() {
        whoosh.clip = AudioClip{"slowMotion", 1.0f};
        manager.myAudioSource = &whoosh;
        for (int i = 0; i < 3; ++i) {
            AudioSource& s = scene.CreateObject("Ambient" + std::to_string(i)).AddComponent<AudioSource>();
            ambient.push_back(&s);
            manager.allAmbientAudios.emplace_back(&s);
        }
        manager.allAmbientAudios.emplace_back(); // a source gone from the scene is stepped over
    }
};

TEST(AudioManager, SlowMotionLowersTheAmbientPitchOneSourceAtATimeAndBringsItBack) {
    AudioScene w;
    w.manager.SlowTime();
    EXPECT_EQ(AudioSystem::Of(w.scene).PlayCountOf("slowMotion"), 1u);
    // The first source at once, then one every 0.01 s of game time.
    EXPECT_FLOAT_EQ(w.ambient[0]->pitch, 0.1f);
    EXPECT_FLOAT_EQ(w.ambient[1]->pitch, 1.0f);
    w.scene.Frame(0.01f);
    EXPECT_FLOAT_EQ(w.ambient[1]->pitch, 0.1f);
    EXPECT_FLOAT_EQ(w.ambient[2]->pitch, 1.0f);
    // Two sources are lowered by now; five more steps of 0.01 s reach the third and leave room for
    // the empty entry after it.
    for (int i = 0; i < 5; ++i)
        w.scene.Frame(0.01f);
    for (AudioSource* s : w.ambient)
        EXPECT_FLOAT_EQ(s->pitch, 0.1f);

    w.manager.NormalTime();
    for (int i = 0; i < 5; ++i)
        w.scene.Frame(0.01f);
    for (AudioSource* s : w.ambient)
        EXPECT_FLOAT_EQ(s->pitch, 1.0f);
    EXPECT_EQ(w.scene.runningRoutines(), 0u);
}

TEST(LoadingScreen, PulsesAndLoadsTheGameSceneOnceShownAndItsButtonLightsUnderThePointer) {
    support::BareScene w;
    Hud& hud = w.scene.AddSystem<Hud>(w.scene);
    GameObject& screen = w.scene.CreateObject("Loading");
    RequireWidget(screen);
    // Hidden before the handler is added, so no frame can run it while the object is active.
    screen.SetActive(false);
    screen.AddComponent<AsynchLoadLevelHandler>().levelToLoadIndex = 0;
    w.scene.Frame(0.02f);
    EXPECT_EQ(w.host.pendingSceneLoad, -1) << "a hidden loading screen loads nothing";

    screen.SetActive(true);
    w.scene.Frame(0.02f);
    EXPECT_EQ(w.host.pendingSceneLoad, 0);
    TweenAlpha* pulse = screen.GetComponent<TweenAlpha>();
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(pulse->style, TweenStyle::PingPong);
    EXPECT_TRUE(pulse->isRunning());

    // Cleared so that the 0 checked at the end can only come from the button.
    w.host.pendingSceneLoad = -1;
    GameObject& play = w.scene.CreateObject("Play");
    Widget& area = RequireWidget(play);
    area.size = Vec2(200, 80);
    play.AddComponent<Sprite>();
    play.AddComponent<Button>().onClick = "StartGame";
    LoadLevelButton& button = play.AddComponent<LoadLevelButton>();
    button.normalTex = "play";
    button.hoverTex = "playLit";
    button.loadLevel = 0;
    button.OnButtonHover(true);
    EXPECT_EQ(play.GetComponent<Sprite>()->spriteName, "playLit");
    button.OnButtonHover(false);
    EXPECT_EQ(play.GetComponent<Sprite>()->spriteName, "play");
    EXPECT_TRUE(hud.Press("StartGame"));
    EXPECT_EQ(w.host.pendingSceneLoad, 0);
}

} // namespace
