/*
 * Checks when sounds start, how long they last and what is recorded about them, without any real
 * audio output. A source plays one main clip and any number of one-shots over it, and a sound can
 * also be played at a point with no source. Voices advance as the scene runs its frames, so the
 * tests step 0.02 s at a time and look just before and just after an expected end. The scene's
 * AudioSystem keeps the play record, the counts and the listener volume that the tests read back.
 */
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/audio/audio.h"
#include "platform/scene.h"
#include "support/bare_scene.h"

using namespace platform;

namespace {

constexpr float kFrame = 0.02f;

class AudioTest : public testing::Test, public support::BareScene {
protected:
    AudioTest() { source.transform().SetPosition({1, 2, 3}); }

    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            scene.Frame(kFrame);
    }

    // Members are built in the order they are declared, after the BareScene base that provides the
    // scene. The system is therefore in place before the source is created, and the constructor
    // body can already move the source.
    AudioSystem& audio = scene.AddSystem<AudioSystem>();
    AudioSource& source = scene.CreateObject("horse").AddComponent<AudioSource>();
    const AudioClip neigh{"neigh", 1.0f};
};

TEST_F(AudioTest, AVoiceEndsWhenItsClipLengthHasPassedAtTheSourcePitch) {
    struct Case {
        bool oneShot;
        float pitch;
        float timeScale;
        int lastPlayingFrame; // frames of 0.02 s
    };
    // A clip of 1 s lasts 50 frames, so frame 49 is the last one playing. Pitch 2 halves that to
    // 25 frames and pitch 0.5 doubles it to 100. Pitch -1 takes as long as pitch 1, so the sign
    // does not affect the length.
    const Case cases[] =
        {
            {true, 1.0f, 1.0f, 49},  {true, 2.0f, 1.0f, 24},  {true, 0.5f, 1.0f, 99},
            {true, -1.0f, 1.0f, 49}, {false, 1.0f, 1.0f, 49}, {false, 2.0f, 1.0f, 24},
            {false, 1.0f, 0.5f, 99}, // scaled time: slow motion stretches the sound
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.oneShot ? "one-shot" : "main") << " pitch " << c.pitch
                                        << " scale " << c.timeScale);
        // Clears what the row before left, since isPlaying() covers both the main clip and the
        // one-shots.
        source.Stop();
        source.pitch = c.pitch;
        scene.time().timeScale = c.timeScale;
        if (c.oneShot) {
            ASSERT_TRUE(source.PlayOneShot(neigh));
        } else {
            source.clip = neigh;
            ASSERT_TRUE(source.Play());
        }
        Run(c.lastPlayingFrame);
        EXPECT_TRUE(source.isPlaying());
        Run(1);
        EXPECT_FALSE(source.isPlaying());
    }
}

TEST_F(AudioTest, ALoopingSourceKeepsPlayingUntilTheLoopIsTurnedOff) {
    source.clip = {"swim", 0.5f};
    source.loop = true;
    source.Play();
    Run(210); // 4.2 s: eight and a bit cycles
    EXPECT_TRUE(source.isPlaying());
    // 4.2 s is eight cycles of 0.5 s plus 0.2 s, so time() gives the position within the current
    // cycle and not the total played.
    EXPECT_NEAR(source.time(), 0.2f, 1e-3f);
    // Turning the loop off lets the current cycle finish: the 0.3 s left are 15 frames, so the
    // voice still plays after 14 and ends on the next.
    source.loop = false;
    Run(14);
    EXPECT_TRUE(source.isPlaying());
    Run(1);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, OneShotsLayerOverTheMainClipAndStopSilencesAll) {
    source.clip = {"eat", 2.0f};
    source.loop = true;
    source.Play();
    // The same clip played twice gives two voices, neither replacing the other. Both last 0.1 s,
    // which is the 5 frames run below.
    source.PlayOneShot({"snort", 0.1f});
    source.PlayOneShot({"snort", 0.1f});
    EXPECT_EQ(source.oneShotCount(), 2u);
    Run(5);
    EXPECT_EQ(source.oneShotCount(), 0u);
    EXPECT_TRUE(source.mainPlaying());
    source.Stop();
    EXPECT_FALSE(source.isPlaying());

    // Swapping the clip under a playing voice stops it; the game then plays the new one.
    source.Play();
    source.clip = {"gallop", 2.0f};
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, EveryPlayIsRecordedWithItsSourceVolumePitchAndPoint) {
    AudioListener::SetVolume(scene, 0.3f);
    // Three frames move the clock to 0.06 s, so the recorded time can be told apart from a default
    // of zero.
    Run(3);
    source.clip = {"step", 0.3f};
    source.volume = 0.8f;
    source.pitch = 1.1f;
    source.spatial = false;
    source.Play();
    source.PlayOneShot(neigh, 0.5f);
    ASSERT_TRUE(PlayClipAtPoint(scene, {"click", 0.2f}, {0, 0, 0}, 0.7f));

    ASSERT_EQ(audio.plays().size(), 3u);
    const AudioPlay& play = audio.plays()[0];
    EXPECT_EQ(play.kind, AudioPlayKind::Play);
    EXPECT_NEAR(play.time, 0.06, 1e-6);
    EXPECT_EQ(play.source, "horse");
    EXPECT_EQ(play.clip, "step");
    EXPECT_FLOAT_EQ(play.volume, 0.8f);
    // The listener volume is stored beside the source's own 0.8 and is not multiplied into it.
    EXPECT_FLOAT_EQ(play.listenerVolume, 0.3f);
    EXPECT_FLOAT_EQ(play.pitch, 1.1f);
    EXPECT_EQ(play.point, Vec3(1, 2, 3));
    EXPECT_FALSE(play.spatial);

    const AudioPlay& shot = audio.plays()[1];
    EXPECT_EQ(shot.kind, AudioPlayKind::OneShot);
    // The source's 0.8 times the scale of 0.5 passed to PlayOneShot.
    EXPECT_FLOAT_EQ(shot.volume, 0.4f); // volume times the one-shot's scale

    const AudioPlay& atPoint = audio.plays()[2];
    EXPECT_EQ(atPoint.kind, AudioPlayKind::AtPoint);
    EXPECT_EQ(atPoint.source, "");
    EXPECT_EQ(atPoint.clip, "click");
    EXPECT_FLOAT_EQ(atPoint.volume, 0.7f);
    EXPECT_EQ(atPoint.point, Vec3(0, 0, 0));
    // The source's spatial flag was turned off above, but a play at a point does not go through
    // that source and stays spatial.
    EXPECT_TRUE(atPoint.spatial);
    EXPECT_EQ(audio.pointVoiceCount(), 1u);
    // Ten frames are 0.2 s, the length of the click, after which its voice is dropped from the
    // count while its entry stays in the record.
    Run(10);
    EXPECT_EQ(audio.pointVoiceCount(), 0u);

    nlohmann::json dump = audio.ToJson();
    EXPECT_EQ(dump["playCount"], 3);
    EXPECT_EQ(dump["plays"][2]["kind"], "AtPoint");
}

TEST_F(AudioTest, TheRecordIsBoundedButCountsEveryPlay) {
    source.clip = {"step", 0.3f};
    // Forty plays more than the record can hold, and one more at a point follows. The total and
    // the count per clip must therefore be kept apart from the record, which has lost its oldest
    // entries by then.
    const int n = static_cast<int>(AudioSystem::kRecordCapacity) + 40;
    for (int i = 0; i < n; ++i)
        source.Play();
    PlayClipAtPoint(scene, neigh, {5, 0, 5});
    EXPECT_EQ(audio.plays().size(), AudioSystem::kRecordCapacity);
    EXPECT_EQ(audio.playCount(), static_cast<uint64_t>(n + 1));
    EXPECT_EQ(audio.PlayCountOf("step"), static_cast<uint64_t>(n));
    EXPECT_EQ(audio.PlayCountOf("neigh"), 1u);
    EXPECT_EQ(audio.PlayCountOf("whinny"), 0u);
    EXPECT_EQ(audio.lastPlay()->clip, "neigh");
}

TEST_F(AudioTest, SilentSourcesAndMissingClipsPlayNothing) {
    EXPECT_FALSE(source.Play()); // no clip
    EXPECT_FALSE(source.PlayOneShot({}));
    EXPECT_FALSE(PlayClipAtPoint(scene, {}, {0, 0, 0}));

    source.clip = neigh;
    source.loop = true;
    source.Play();
    source.SetEnabled(false);
    EXPECT_FALSE(source.isPlaying()); // disabling silences
    EXPECT_FALSE(source.Play());
    source.SetEnabled(true);
    source.gameObject().SetActive(false);
    EXPECT_FALSE(source.PlayOneShot(neigh));
    // The looping neigh was the one play that succeeded. Refused plays return false and are not
    // counted.
    EXPECT_EQ(audio.playCount(), 1u);

    // Odd numbers fall back: a negative volume plays silently, a bad clip length ends at once.
    source.gameObject().SetActive(true);
    source.volume = -2.0f;
    // Neither odd value makes the play fail: it is recorded with its volume raised to 0, and the
    // NaN length lets it end within one frame.
    source.PlayOneShot({"odd", std::numeric_limits<float>::quiet_NaN()});
    EXPECT_FLOAT_EQ(audio.lastPlay()->volume, 0.0f);
    Run(1);
    // This also shows that the looping neigh silenced by disabling did not resume when the source
    // was enabled and its object activated again.
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, ListenerVolumeIsClampedAndEachSceneStartsAtFullVolume) {
    EXPECT_FLOAT_EQ(AudioListener::volume(scene), 1.0f);
    AudioListener::SetVolume(scene, 0.4f);
    EXPECT_FLOAT_EQ(AudioListener::volume(scene), 0.4f);
    // NaN has no nearest valid value, so it is ignored and the earlier 0.4 stays. Numbers out of
    // range are pulled to the nearer limit, 3 to 1 and -1 to 0.
    AudioListener::SetVolume(scene, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(AudioListener::volume(scene), 0.4f);
    AudioListener::SetVolume(scene, 3.0f);
    EXPECT_FLOAT_EQ(audio.masterVolume(), 1.0f);
    AudioListener::SetVolume(scene, -1.0f);
    EXPECT_FLOAT_EQ(audio.masterVolume(), 0.0f);

    // The first scene's volume is at 0 here, so reading 1 from a second scene proves that the
    // setting is held per scene.
    Scene next(1, 1, input, host, nullptr);
    EXPECT_FLOAT_EQ(AudioListener::volume(next), 1.0f);
    ASSERT_NE(next.GetSystem<AudioSystem>(), nullptr); // added on first use
}

TEST_F(AudioTest, PlayOnAwakeStartsTheClipWhenTheSourceIsEnabled) {
    // The clip and the flag are set between BeginBuild() and EndBuild(), so they are in place when
    // the source is enabled at the end of the build.
    scene.BeginBuild();
    auto& ambient = scene.CreateObject("ambient").AddComponent<AudioSource>();
    ambient.clip = {"wind", 5.0f};
    ambient.loop = true;
    ambient.playOnAwake = true;
    scene.EndBuild();
    EXPECT_TRUE(ambient.isPlaying());
    ambient.gameObject().SetActive(false);
    // Activating the object enables the source again, which starts the clip as a new play, hence a
    // count of 2.
    ambient.gameObject().SetActive(true);
    EXPECT_TRUE(ambient.isPlaying());
    EXPECT_EQ(audio.PlayCountOf("wind"), 2u);
}

} // namespace
