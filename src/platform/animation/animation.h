#pragma once

// The clip animation player: named clips with their own time, speed and weight, cross-fades, queued
// cross-fades and blends. It keeps state only (no skinning), so tests and dumps can read every clip's time
// and weight exactly.
//
// Rules:
//  - Time is a clip's own position in seconds. Loop and PingPong clips keep counting past their length
//    (normalized time 2.5 is halfway through the third cycle); Once and ClampForever clips stop at their
//    end (the length, or 0 when the speed is negative).
//  - A Once clip that reaches its end stops and keeps its end time, so "jump to the last frame" shows as
//    time == length. A ClampForever clip holds its end pose: it stays enabled but no longer counts as
//    playing, which is what lets idle fallbacks take over.
//  - Starting a clip that is not enabled and sits at its end starts it over (from the length when it plays
//    backwards). Stop rewinds to 0.
//  - Fades are linear in time: a fade of f seconds reaches its target weight exactly f seconds after the
//    request, whatever weight it starts from. A clip faded out to 0 stops. A Once clip that ends while it
//    fades out holds its last frame until the fade finishes.
//  - A CrossFade to a clip already enabled and heading for full weight changes nothing, other clips
//    included, so movement code may request it every frame without cutting off blends made on top. A Blend
//    to the weight a clip already heads for is ignored the same way. Play, Stop() and a CrossFade that does
//    something drop queued requests.
//  - A queued cross-fade starts the moment the current clip (the last one played or cross-faded to) ends:
//    a Once or ClampForever clip at its end, a Loop clip at the end of its cycle, a PingPong clip when it
//    is back at its start. The rest of that frame's time is spent on the new clip.
//  - Weights above 1 are relative: a clip's share of a bone is its weight over the sum of the weights on
//    that bone, once that sum exceeds 1. A clip with mixing bones moves those bones only.
//  - Durations within ten microseconds of their end count as reached, so frames of 0.02 s end a 1 s clip
//    on the 50th frame despite float rounding.

#include <cstdint>
#include <deque>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene.h"

namespace platform {

enum class WrapMode { Once, Loop, PingPong, ClampForever };

class AnimationState {
public:
    WrapMode wrapMode = WrapMode::Once;
    float speed = 1.0f; // negative plays backwards
    float time = 0.0f;  // seconds
    // Owned by a running fade while one is in progress.
    float weight = 0.0f;
    bool enabled = false;

    const std::string& name() const { return name_; }
    float length() const { return length_; }
    float normalizedTime() const { return length_ > 0.0f ? time / length_ : 0.0f; }
    void SetNormalizedTime(float t) { time = t * length_; }
    // Where in the clip the pose is taken from, in [0, length].
    float sampleTime() const;
    bool atEnd() const;
    // The weight it is fading towards (its weight when no fade runs).
    float targetWeight() const { return fading_ ? fadeTo_ : weight; }
    bool fadingOut() const { return fading_ && fadeTo_ == 0.0f; }

    // Bones, by name, this clip moves; none means the whole body.
    void AddMixingTransform(std::string bone);
    void RemoveMixingTransform(std::string_view bone);
    const std::vector<std::string>& mixingBones() const { return mixingBones_; }
    bool Moves(std::string_view bone) const;

private:
    friend class Animation;
    AnimationState(std::string name, float length, WrapMode wrap);

    std::string name_;
    float length_ = 0.0f;
    std::vector<std::string> mixingBones_;
    bool fading_ = false;
    float fadeFrom_ = 0.0f;
    float fadeTo_ = 0.0f;
    float fadeDuration_ = 0.0f;
    float fadeElapsed_ = 0.0f;
};

enum class AnimationRequestKind { Play, CrossFade, CrossFadeQueued, QueuedStart, Blend, Stop, StopAll };
const char* ToString(AnimationRequestKind kind);

struct AnimationRequest {
    double time = 0.0; // scene time the request was made or, for QueuedStart, took effect
    AnimationRequestKind kind = AnimationRequestKind::Play;
    std::string clip;
    float fade = 0.0f;
    float weight = 0.0f;
    bool applied = false; // false for unknown clips and no-op requests
};

class AnimationSystem;

class Animation : public Component {
public:
    static constexpr float kDefaultFade = 0.3f;
    static constexpr size_t kRequestHistory = 64;

    // Played on enable while no clip plays, if set and known.
    std::string defaultClip;
    bool playAutomatically = true;

    ~Animation() override;

    // Adds a clip, or redefines the length and wrap mode of one with that name. A negative or non-finite
    // length becomes 0.
    AnimationState& AddClip(std::string name, float length, WrapMode wrap = WrapMode::Once);
    AnimationState* GetState(std::string_view clip);
    const AnimationState* GetState(std::string_view clip) const;
    const std::vector<std::unique_ptr<AnimationState>>& states() const { return states_; }

    // Each returns whether it changed anything; an unknown clip changes nothing.
    bool Play(std::string_view clip);
    bool CrossFade(std::string_view clip, float fade = kDefaultFade);
    bool CrossFadeQueued(std::string_view clip, float fade = kDefaultFade);
    bool Blend(std::string_view clip, float weight = 1.0f, float fade = kDefaultFade);
    void Stop();
    bool Stop(std::string_view clip);
    bool Rewind(std::string_view clip);

    bool IsPlaying(std::string_view clip) const;
    // Any clip playing; false once every non-looping clip has ended.
    bool isPlaying() const;
    // The clip last played, cross-faded to or started from the queue; null when none is enabled.
    const AnimationState* current() const;
    size_t queuedCount() const { return queue_.size(); }
    // This clip's share of a bone ("" is the body: every bone no mixing list names).
    float EffectiveWeight(std::string_view clip, std::string_view bone = "") const;

    // Moves every clip on by dt scaled seconds. The animation system calls it once per frame.
    void Step(float dt);

    const std::deque<AnimationRequest>& requests() const { return requests_; }
    uint64_t requestCount() const { return requestCount_; }
    nlohmann::json ToJson() const;

    void Awake() override;
    void OnEnable() override;

private:
    struct Queued {
        AnimationState* state;
        float fade;
    };

    void Record(AnimationRequestKind kind, std::string_view clip, float fade, float weight, bool applied,
                double atTime);
    void Record(AnimationRequestKind kind, std::string_view clip, float fade, float weight, bool applied);
    double Now() const;
    void StartCrossFade(AnimationState& s, float fade, bool restart);
    void FadeTo(AnimationState& s, float target, float duration);
    void StopState(AnimationState& s);
    void AdvanceClips(float dt, const AnimationState* holdAtEnd);
    float TimeUntilEnd(const AnimationState& s) const;
    AnimationState* CurrentEnabled() const;

    std::vector<std::unique_ptr<AnimationState>> states_;
    AnimationState* current_ = nullptr;
    std::deque<Queued> queue_;
    std::deque<AnimationRequest> requests_;
    uint64_t requestCount_ = 0;
    AnimationSystem* system_ = nullptr;
};

// Steps every enabled Animation on an active object once per frame, in scaled time.
class AnimationSystem : public SceneSystem {
public:
    // The scene's animation system, added on first use.
    static AnimationSystem& Of(Scene& scene);

    void Advance(float scaledDelta, float unscaledDelta) override;

    void Register(Animation* animation);
    void Unregister(Animation* animation);
    size_t registeredCount() const { return animations_.size(); }

private:
    std::vector<Animation*> animations_; // registration order keeps stepping deterministic
    LiveMembers<Animation> live_;
};

} // namespace platform
