#pragma once

// Audio as state and events: nothing is heard. Sources know what they play and for how long, and every
// play is recorded (when, by whom, which clip, how loud, at what pitch, where) for tests and dumps.
//
// Rules:
//  - A voice lasts its clip's length divided by the source's pitch, in scaled time; a pitch change applies
//    to voices already playing. A looping main clip never ends. A zero pitch holds a voice where it is.
//  - isPlaying covers the main clip and the source's one-shots, so "the source is silent" means both ended.
//  - Play restarts the main clip. Giving the source another clip stops the main clip, as the old sound no
//    longer has a source. A source that is disabled or on an inactive object plays nothing, and disabling
//    it silences it.
//  - Volumes are recorded as played (the source's volume times any one-shot scale, at least 0); the
//    listener's master volume at that moment is recorded beside it.

#include <cstdint>
#include <deque>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

// A sound asset by name. The empty clip is "no clip".
struct AudioClip {
    std::string name;
    float length = 0.0f; // seconds at pitch 1
    bool empty() const { return name.empty(); }
    bool operator==(const AudioClip&) const = default;
};

enum class AudioPlayKind { Play, OneShot, AtPoint };
const char* ToString(AudioPlayKind kind);

struct AudioPlay {
    double time = 0.0; // scene time
    AudioPlayKind kind = AudioPlayKind::Play;
    std::string source; // the source's object name; empty for a clip played at a point
    std::string clip;
    float volume = 1.0f;
    float listenerVolume = 1.0f;
    float pitch = 1.0f;
    Vec3 point{0.0f};
    bool spatial = true;
    bool loop = false;
};

class AudioSystem;

class AudioSource : public Component {
public:
    static constexpr size_t kMaxOneShots = 32;

    AudioClip clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool spatial = true; // false for the 2D source whose sounds ignore the listener's position
    bool playOnAwake = false;

    ~AudioSource() override;

    // Each returns whether something started; nothing starts without a clip or while inactive.
    bool Play();
    bool PlayOneShot(const AudioClip& oneShot, float volumeScale = 1.0f);
    // Silences the main clip and every one-shot.
    void Stop();

    bool isPlaying() const { return mainPlaying() || !oneShots_.empty(); }
    bool mainPlaying() const { return mainPlaying_ && clip == playingClip_; }
    // Main clip position in clip seconds (wrapped for a loop).
    float time() const { return mainTime_; }
    size_t oneShotCount() const { return oneShots_.size(); }

    // Moves the voices on by dt scaled seconds. The audio system calls it once per frame.
    void Step(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Voice {
        float length;
        float played; // clip seconds
    };
    bool CanPlay() const;

    bool mainPlaying_ = false;
    AudioClip playingClip_;
    float mainTime_ = 0.0f;
    std::vector<Voice> oneShots_;
    AudioSystem* system_ = nullptr;
};

// Marks where the game hears from; the master volume belongs to the scene, so each scene starts at full
// volume whichever listener is current.
class AudioListener : public Component {
public:
    static float volume(Scene& scene);
    // Clamped to [0, 1]; a non-finite volume is ignored.
    static void SetVolume(Scene& scene, float volume);
};

// Plays a clip from a temporary, positional voice at a point in the world. Returns false without a clip.
bool PlayClipAtPoint(Scene& scene, const AudioClip& clip, const Vec3& point, float volume = 1.0f);

// Steps every source once per frame in scaled time and keeps the record of plays.
class AudioSystem : public SceneSystem {
public:
    static constexpr size_t kRecordCapacity = 256;
    static constexpr size_t kMaxPointVoices = 64;

    // The scene's audio system, added on first use.
    static AudioSystem& Of(Scene& scene);

    float masterVolume() const { return masterVolume_; }
    void SetMasterVolume(float volume);

    void RecordPlay(AudioPlay play);
    const std::deque<AudioPlay>& plays() const { return plays_; }
    uint64_t playCount() const { return playCount_; }
    // Plays of one clip since the scene started (not limited by the record's size).
    uint64_t PlayCountOf(std::string_view clip) const;
    const AudioPlay* lastPlay() const { return plays_.empty() ? nullptr : &plays_.back(); }

    void AddPointVoice(float length);
    size_t pointVoiceCount() const { return pointVoices_.size(); }

    void Register(AudioSource* source);
    void Unregister(AudioSource* source);

    void Advance(float scaledDelta, float unscaledDelta) override;
    nlohmann::json ToJson() const;

private:
    float masterVolume_ = 1.0f;
    std::deque<AudioPlay> plays_;
    uint64_t playCount_ = 0;
    std::map<std::string, uint64_t, std::less<>> countByClip_;
    std::vector<float> pointVoices_; // clip seconds left
    std::vector<AudioSource*> sources_;
    LiveMembers<AudioSource> live_;
};

} // namespace platform
