/*
 * Tracks how long sounds last and logs their starts, without producing any output itself. Play,
 * PlayOneShot and PlayClipAtPoint hand a record to the scene's AudioSystem, which is created on
 * first use. A source keeps its main voice and one-shots, while voices played at a point belong to
 * the system. AudioSystem::Advance then moves both kinds on in scaled time and drops those that
 * have run out. A source must have been registered by Awake to be stepped.
 */
#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace platform {

namespace {

// Float frame times drift by a few ulps; ten microseconds is far below any frame.
constexpr float kTimeEpsilon = 1e-5f;

// A bad length becomes 0, so such a one-shot or point voice is dropped on the next step instead of
// staying forever.
float SafeLength(float length) {
    return std::isfinite(length) && length > 0.0f ? length : 0.0f;
}

// Only the lower end is limited; a volume above 1 is recorded as it is.
float SafeVolume(float volume) {
    return std::isfinite(volume) && volume > 0.0f ? volume : 0.0f;
}

// Clip seconds covered in dt scaled seconds; a backwards pitch still uses the clip up.
float ClipSeconds(float dt, float pitch) {
    // At pitch -2 a step of 0.02 s uses up 0.04 s of clip. A non-finite pitch counts as 0, which
    // leaves the voices where they are.
    float p = std::isfinite(pitch) ? std::abs(pitch) : 0.0f;
    return dt * p;
}

} // namespace

const char* ToString(AudioPlayKind kind) {
    switch (kind) {
    case AudioPlayKind::Play:
        return "Play";
    case AudioPlayKind::OneShot:
        return "OneShot";
    case AudioPlayKind::AtPoint:
        return "AtPoint";
    }
    return "?";
}

// ---------------------------------------------------------------- source

AudioSource::~AudioSource() {
    if (system_)
        system_->Unregister(this);
}

void AudioSource::Awake() {
    system_ = &AudioSystem::Of(scene());
    system_->Register(this);
}

// OnDisable has stopped the voices, so enabling the source again starts the clip from its
// beginning.
void AudioSource::OnEnable() {
    if (playOnAwake && !clip.empty())
        Play();
}

void AudioSource::OnDisable() {
    Stop();
}

bool AudioSource::CanPlay() const {
    return isActiveAndEnabled() && !gameObject().isDestroyed();
}

// Calling this while the clip plays restarts it from 0 and logs another play. One-shots already
// running are not touched.
bool AudioSource::Play() {
    if (clip.empty() || !CanPlay())
        return false;
    mainPlaying_ = true;
    // Step compares this with clip to notice that the clip was changed during playback.
    playingClip_ = clip;
    mainTime_ = 0.0f;
    AudioSystem& sys = AudioSystem::Of(scene());
    sys.RecordPlay(AudioPlay{scene().time().time, AudioPlayKind::Play, gameObject().name(), clip.name,
                             SafeVolume(volume), sys.masterVolume(), pitch, transform().position(), spatial,
                             loop});
    return true;
}

// The length is fixed at the start, but pitch is read again on each step, so changing the source's
// pitch also speeds up or slows down one-shots already running.
bool AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
    if (oneShot.empty() || !CanPlay())
        return false;
    oneShots_.push_back(Voice{SafeLength(oneShot.length), 0.0f});
    if (oneShots_.size() > kMaxOneShots)
        oneShots_.erase(oneShots_.begin()); // the oldest voice gives way, as on a real mixer
    AudioSystem& sys = AudioSystem::Of(scene());
    sys.RecordPlay(AudioPlay{scene().time().time, AudioPlayKind::OneShot, gameObject().name(), oneShot.name,
                             SafeVolume(volume * volumeScale), sys.masterVolume(), pitch,
                             transform().position(), spatial, false});
    return true;
}

// Ends the one-shots as well as the main voice.
void AudioSource::Stop() {
    mainPlaying_ = false;
    mainTime_ = 0.0f;
    oneShots_.clear();
}

void AudioSource::Step(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt))
        return;
    float advance = ClipSeconds(dt, pitch);
    if (mainPlaying_ && !(clip == playingClip_))
        Stop(); // the clip was swapped under a playing voice
    if (mainPlaying_) {
        float length = SafeLength(playingClip_.length);
        mainTime_ += advance;
        if (loop) {
            // Keeps the part beyond the end, so a 2 s loop that reaches 2.01 continues at 0.01 and
            // does not drift. A looping voice ends only through Stop.
            mainTime_ = math::Repeat(mainTime_, length);
        } else if (mainTime_ >= length - kTimeEpsilon) {
            mainPlaying_ = false;
            mainTime_ = 0.0f;
        }
    }
    for (Voice& v : oneShots_)
        v.played += advance;
    // The tolerance lets a 0.5 s one-shot at pitch 1 end on the 25th step of 0.02 s despite
    // rounding.
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                   [](const Voice& v) { return v.played >= v.length - kTimeEpsilon; }),
                    oneShots_.end());
}

// ---------------------------------------------------------------- listener and one-off voices

float AudioListener::volume(Scene& scene) {
    return AudioSystem::Of(scene).masterVolume();
}

void AudioListener::SetVolume(Scene& scene, float volume) {
    AudioSystem::Of(scene).SetMasterVolume(volume);
}

// Needs no source, so the record has an empty source name and pitch 1. The volume goes into the
// log only; the voice itself is just a remaining length.
bool PlayClipAtPoint(Scene& scene, const AudioClip& clip, const Vec3& point, float volume) {
    if (clip.empty())
        return false;
    AudioSystem& sys = AudioSystem::Of(scene);
    sys.RecordPlay(AudioPlay{scene.time().time, AudioPlayKind::AtPoint, "", clip.name, SafeVolume(volume),
                             sys.masterVolume(), 1.0f, point, true, false});
    sys.AddPointVoice(clip.length);
    return true;
}

// ---------------------------------------------------------------- system

AudioSystem& AudioSystem::Of(Scene& scene) {
    if (auto* s = scene.GetSystem<AudioSystem>())
        return *s;
    return scene.AddSystem<AudioSystem>();
}

void AudioSystem::SetMasterVolume(float volume) {
    // A non-finite volume is ignored and the old one stays, while 1.5 becomes 1.
    if (std::isfinite(volume))
        masterVolume_ = math::Clamp01(volume);
}

void AudioSystem::RecordPlay(AudioPlay play) {
    // The clip name must be counted before the record is moved into the history. These counts also
    // cover plays the capped history has since dropped.
    ++countByClip_[play.clip];
    plays_.push_back(std::move(play));
    if (plays_.size() > kRecordCapacity)
        plays_.pop_front();
    ++playCount_;
}

uint64_t AudioSystem::PlayCountOf(std::string_view clip) const {
    auto it = countByClip_.find(clip);
    return it == countByClip_.end() ? 0 : it->second;
}

// Unlike a source's voices, which count up, this stores the seconds left. New voices go to the
// back, so the one erased at the limit is the oldest.
void AudioSystem::AddPointVoice(float length) {
    pointVoices_.push_back(SafeLength(length));
    if (pointVoices_.size() > kMaxPointVoices)
        pointVoices_.erase(pointVoices_.begin());
}

void AudioSystem::Register(AudioSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end())
        sources_.push_back(source);
    live_.Changed();
}

void AudioSystem::Unregister(AudioSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
    live_.Changed();
}

void AudioSystem::Advance(float scaledDelta, float /*unscaledDelta*/) {
    // Stepping a source only moves its voices on.
    for (AudioSource* s : live_.Pick(sources_, [](const AudioSource& a) { return a.isActiveAndEnabled(); }))
        s->Step(scaledDelta);
    // Step makes this check for sources itself; here it protects the point voices, which stand
    // still while scaled time is paused.
    if (!(scaledDelta > 0.0f) || !std::isfinite(scaledDelta))
        return;
    for (float& left : pointVoices_)
        left -= scaledDelta;
    pointVoices_.erase(std::remove_if(pointVoices_.begin(), pointVoices_.end(),
                                      [](float left) { return left <= kTimeEpsilon; }),
                       pointVoices_.end());
}

// The list holds just the recent plays still in the history, oldest first, while playCount is the
// total since the system was created.
nlohmann::json AudioSystem::ToJson() const {
    nlohmann::json plays = nlohmann::json::array();
    for (const AudioPlay& p : plays_)
        plays.push_back({{"time", p.time},
                         {"kind", ToString(p.kind)},
                         {"source", p.source},
                         {"clip", p.clip},
                         {"volume", p.volume},
                         {"listenerVolume", p.listenerVolume},
                         {"pitch", p.pitch},
                         {"point", {p.point.x, p.point.y, p.point.z}},
                         {"spatial", p.spatial},
                         {"loop", p.loop}});
    return {{"masterVolume", masterVolume_},
            {"playCount", playCount_},
            {"pointVoices", pointVoices_.size()},
            {"plays", std::move(plays)}};
}

} // namespace platform
