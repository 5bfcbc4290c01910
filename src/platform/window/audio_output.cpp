/*
 * Turns the audio system's play records and its looping sources into voices, and mixes those into
 * a stereo float stream on SDL's audio thread. Update runs on the game's side: it reads the scene,
 * prepares new one-offs and the wanted loops, then merges them into the voice list under the
 * device lock. SDL calls Mix through Callback, which adds up the voices, advances them and drops
 * finished one-offs. The voice list is the state both threads change; the clip cache and the play
 * counter belong to the game's side.
 */
#include "platform/window/audio_output.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/render/camera.h"
#include "platform/window/sound_synth.h"

namespace platform::window {

namespace {

using Samples = std::shared_ptr<const std::vector<float>>;

// One sound being mixed. It shares ownership of its samples, so the callback can read them without
// touching the clip cache.
struct Voice {
    Samples samples;
    // Counted in samples, with a fraction, so that a step other than 1 adds up exactly enough: at
    // step 0.5 each sample is heard for two frames.
    double position = 0.0;
    float step = 1.0f; // pitch
    StereoGain gain;
    bool loop = false;
    uint64_t key = 0; // which source's loop, 0 for a one-off
};

class SdlAudioOutput final : public AudioOutput {
public:
    ~SdlAudioOutput() override {
        // Closing the device ends the callback, so it must come before the voices are destroyed
        // with the other members.
        if (device_)
            SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = std::string("no sound: ") + SDL_GetError();
            return false;
        }
        SDL_AudioSpec want{}, have{};
        want.freq = kSampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlAudioOutput::Callback;
        want.userdata = this;
        // With no changes allowed, SDL converts to the hardware's format itself, and Mix can rely
        // on interleaved stereo floats at kSampleRate.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!device_) {
            error = std::string("no sound device: ") + SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        // SDL opens a device paused; the callback starts running from here.
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void Update(Scene& scene) override;
    int voiceCount() const override {
        // The callback erases finished voices on its own thread, so even reading the size needs
        // the lock.
        SDL_LockAudioDevice(device_);
        int n = static_cast<int>(voices_.size());
        SDL_UnlockAudioDevice(device_);
        return n;
    }
    int clipsMade() const override { return static_cast<int>(clips_.size()); }

private:
    static void Callback(void* user, Uint8* stream, int bytes) {
        // A frame is one left and one right float, 8 bytes: a buffer of 8192 bytes holds 1024
        // frames.
        static_cast<SdlAudioOutput*>(user)->Mix(reinterpret_cast<float*>(stream),
                                                static_cast<size_t>(bytes) / (sizeof(float) * 2));
    }
    void Mix(float* out, size_t frames);
    Samples Clip(const std::string& name, bool loop);

    SDL_AudioDeviceID device_ = 0;
    std::vector<Voice> voices_; // shared with the device's thread under its lock
    // Keyed by name and loop flag, as the flag also goes into the synthesis. Entries stay for the
    // life of the output.
    std::map<std::pair<std::string, bool>, Samples> clips_;
    // Kept for comparison with the current scene's system, never dereferenced.
    const AudioSystem* system_ = nullptr;
    uint64_t seenPlays_ = 0;
};

Samples SdlAudioOutput::Clip(const std::string& name, bool loop) {
    auto key = std::make_pair(name, loop);
    auto it = clips_.find(key);
    if (it != clips_.end())
        return it->second;
    auto s = std::make_shared<const std::vector<float>>(SynthesizeClip(name, loop));
    clips_[key] = s;
    return s;
}

void SdlAudioOutput::Mix(float* out, size_t frames) {
    // SDL does not promise a cleared buffer, and the voices below are added onto what is there.
    std::fill(out, out + frames * 2, 0.0f);
    for (Voice& v : voices_) {
        const std::vector<float>& s = *v.samples;
        if (s.empty())
            continue;
        for (size_t f = 0; f < frames; ++f) {
            size_t i = static_cast<size_t>(v.position);
            if (i >= s.size()) {
                if (!v.loop)
                    break;
                // Wrapping with fmod keeps the fraction, so the loop stays in step: position 101.5
                // in a clip of 100 samples becomes 1.5.
                v.position = std::fmod(v.position, static_cast<double>(s.size()));
                i = static_cast<size_t>(v.position);
            }
            out[f * 2] += s[i] * v.gain.left;
            out[f * 2 + 1] += s[i] * v.gain.right;
            v.position += v.step;
        }
    }
    // An empty one-off goes here too, as its position 0 already equals its size. Loops stay until
    // Update finds that their source no longer wants them.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) {
                                     return !v.loop && v.position >= static_cast<double>(v.samples->size());
                                 }),
                  voices_.end());
    // Limiting comes after summing, since several voices together can pass full scale.
    for (size_t i = 0; i < frames * 2; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void SdlAudioOutput::Update(Scene& scene) {
    const AudioSystem* sys = scene.GetSystem<AudioSystem>();
    // The listener: the active listener component, else the camera that renders.
    Vec3 ear(0.0f), right(1, 0, 0);
    if (auto* l = scene.FindComponent<AudioListener>()) {
        ear = l->transform().position();
        right = l->transform().right();
    } else if (Camera* cam = Camera::Main(scene)) {
        ear = cam->transform().position();
        right = cam->transform().right();
    }

    std::vector<Voice> started;
    if (sys != system_) { // a new scene: its record starts from nothing
        system_ = sys;
        seenPlays_ = 0;
    }
    if (sys) {
        // The min keeps the unsigned subtraction from wrapping if the count is below what was
        // seen.
        uint64_t fresh = sys->playCount() - std::min(seenPlays_, sys->playCount());
        const auto& plays = sys->plays();
        // The list may hold fewer plays than were counted: with 10 seen, 13 counted and 2 kept,
        // fresh is 3 and the last 2 are taken.
        size_t take = static_cast<size_t>(std::min<uint64_t>(fresh, plays.size()));
        for (size_t i = plays.size() - take; i < plays.size(); ++i) {
            const AudioPlay& p = plays[i];
            if (p.loop)
                continue; // loops follow their source below
            Voice v;
            v.samples = Clip(p.clip, false);
            // The lower bound keeps a one-off moving so that it ends; a non-finite pitch plays at
            // normal speed.
            v.step = std::clamp(std::isfinite(p.pitch) ? p.pitch : 1.0f, 0.05f, 4.0f);
            v.gain = Attenuate(p.volume * p.listenerVolume, p.spatial, p.point, ear, right);
            // Inaudible one-offs take no voice. Their gain is fixed now and is not updated as the
            // listener moves.
            if (v.gain.left + v.gain.right > 0.0005f)
                started.push_back(std::move(v));
        }
        seenPlays_ = sys->playCount();
    }

    // Loops: one voice per source whose looping main clip is playing.
    std::map<uint64_t, Voice> loops;
    float master = AudioListener::volume(scene);
    for (AudioSource* s : scene.FindComponents<AudioSource>()) {
        if (!s->loop || !s->mainPlaying() || s->clip.empty())
            continue;
        ObjectId id = s->gameObject().id();
        // The clip name is part of the key, so a source that changes its clip loses the old voice
        // and starts a new one from the beginning.
        uint64_t key = ((static_cast<uint64_t>(id.index) << 32) | id.generation) * 31 +
                       std::hash<std::string>{}(s->clip.name);
        Voice v;
        v.samples = Clip(s->clip.name, true);
        v.loop = true;
        v.key = key;
        v.step = std::clamp(std::isfinite(s->pitch) ? s->pitch : 1.0f, 0.05f, 4.0f);
        v.gain = Attenuate(s->volume * master, s->spatial, s->transform().position(), ear, right);
        loops[key] = std::move(v);
    }

    // Clips were synthesized above, before locking, so the callback waits just for this short
    // merge.
    SDL_LockAudioDevice(device_);
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (!it->loop) {
            ++it;
            continue;
        }
        auto l = loops.find(it->key);
        if (l == loops.end()) {
            it = voices_.erase(it);
            continue;
        }
        // Position is left alone: the loop plays on with fresh gain and pitch instead of
        // restarting. Erasing the match leaves in the map the loops that still need a voice.
        it->gain = l->second.gain;
        it->step = l->second.step;
        loops.erase(l);
        ++it;
    }
    for (auto& [key, v] : loops)
        voices_.push_back(std::move(v));
    for (Voice& v : started)
        voices_.push_back(std::move(v));
    // A flood of sounds (a whole herd at once) keeps the newest.
    const size_t kMaxVoices = 48;
    // New voices were appended, so the front holds the oldest: with 50 voices the first 2 go.
    if (voices_.size() > kMaxVoices)
        voices_.erase(voices_.begin(), voices_.begin() + static_cast<long>(voices_.size() - kMaxVoices));
    SDL_UnlockAudioDevice(device_);
}

} // namespace

std::unique_ptr<AudioOutput> AudioOutput::Open(std::string& error) {
    // The object is on the heap before the device opens, because the callback keeps its address.
    auto out = std::make_unique<SdlAudioOutput>();
    if (!out->Open(error))
        return nullptr;
    return out;
}

} // namespace platform::window
