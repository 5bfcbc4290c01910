/*
 * Moves named clips on in time and blends their weights. Requests such as Play, CrossFade and
 * Blend change the clips' shared state at once, while Step later spends the frame's time on it,
 * splitting the frame where the current clip ends so a queued clip can start there. Direct and
 * queued cross-fades meet in StartCrossFade, which uses Begin for the clip's position and FadeTo
 * for the weights. current_ and queue_ hold raw pointers to clips owned by states_; these stay
 * valid because each clip has its own heap allocation and none is removed. Awake must register a
 * player before AnimationSystem can step it.
 */
#include "platform/animation/animation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace platform {

namespace {

// Float frame times drift by a few ulps over a clip; ten microseconds is far below any frame.
constexpr float kTimeEpsilon = 1e-5f;
// Zero-length clips can end several times in one frame; the rest waits for the next frame.
constexpr int kMaxQueueStartsPerStep = 8;
// CrossFadeQueued refuses requests beyond this instead of dropping older ones, so code that
// alternates two clips on each call cannot grow the queue without limit.
constexpr size_t kMaxQueued = 16;

// A negative, NaN or infinite fade becomes 0, which FadeTo treats as an immediate cut. An infinite
// duration would otherwise leave a fade that never finishes.
float SanitizeFade(float fade) {
    return std::isfinite(fade) && fade > 0.0f ? fade : 0.0f;
}

// These two modes have a real end where time stops; the other two keep counting, so atEnd is never
// true for them.
bool Clamped(WrapMode w) {
    return w == WrapMode::Once || w == WrapMode::ClampForever;
}

const char* WrapName(WrapMode w) {
    switch (w) {
    case WrapMode::Once:
        return "Once";
    case WrapMode::Loop:
        return "Loop";
    case WrapMode::PingPong:
        return "PingPong";
    case WrapMode::ClampForever:
        return "ClampForever";
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return "?";
}

// Puts a clip that is about to start back at its beginning if it has run to its end. One held at its end
// only while it fades out has finished too.
void Begin(AnimationState& s, bool restartEvenIfEnabled) {
    if (Clamped(s.wrapMode) && s.atEnd() && (!s.enabled || restartEvenIfEnabled || s.fadingOut()))
        s.time = s.speed < 0.0f ? s.length() : 0.0f;
    s.enabled = true;
}

} // namespace

const char* ToString(AnimationRequestKind kind) {
    switch (kind) {
    case AnimationRequestKind::Play:
        return "Play";
    case AnimationRequestKind::CrossFade:
        return "CrossFade";
    case AnimationRequestKind::CrossFadeQueued:
        return "CrossFadeQueued";
    case AnimationRequestKind::QueuedStart:
        return "QueuedStart";
    case AnimationRequestKind::Blend:
        return "Blend";
    case AnimationRequestKind::Stop:
        return "Stop";
    case AnimationRequestKind::StopAll:
        return "StopAll";
    }
    return "?";
}

// ---------------------------------------------------------------- state

AnimationState::AnimationState(std::string name, float length, WrapMode wrap)
    : wrapMode(wrap), name_(std::move(name)), length_(length) {}

// Maps the free-running time to a position inside the clip without changing time. For a PingPong
// clip of 2 s at time 3, Repeat over 4 s gives 3, which is past the length, so the pose comes from
// 4 - 3 = 1 s, on the way back.
float AnimationState::sampleTime() const {
    if (length_ <= 0.0f)
        return 0.0f;
    switch (wrapMode) {
    case WrapMode::Loop:
        return math::Repeat(time, length_);
    case WrapMode::PingPong: {
        float r = math::Repeat(time, 2.0f * length_);
        return r > length_ ? 2.0f * length_ - r : r;
    }
    default:
        return math::Clamp(time, 0.0f, length_);
    }
}

// The end depends on direction: the length when playing forwards, 0 when playing backwards. A
// speed of 0 counts as forwards.
bool AnimationState::atEnd() const {
    if (!Clamped(wrapMode))
        return false;
    return speed >= 0.0f ? time >= length_ - kTimeEpsilon : time <= kTimeEpsilon;
}

void AnimationState::AddMixingTransform(std::string bone) {
    if (bone.empty() || std::find(mixingBones_.begin(), mixingBones_.end(), bone) != mixingBones_.end())
        return;
    mixingBones_.push_back(std::move(bone));
}

// Removing the last bone leaves the list empty, which makes the clip move the whole body again.
void AnimationState::RemoveMixingTransform(std::string_view bone) {
    mixingBones_.erase(std::remove(mixingBones_.begin(), mixingBones_.end(), bone), mixingBones_.end());
}

bool AnimationState::Moves(std::string_view bone) const {
    if (mixingBones_.empty())
        return true;
    return std::find(mixingBones_.begin(), mixingBones_.end(), bone) != mixingBones_.end();
}

// ---------------------------------------------------------------- player

Animation::~Animation() {
    // system_ is still null when Awake never ran, and then there is no registration to take back.
    if (system_)
        system_->Unregister(this);
}

void Animation::Awake() {
    system_ = &AnimationSystem::Of(scene());
    system_->Register(this);
}

// Disabling a player does not stop its clips, so one switched off in mid-clip carries on where it
// was instead of starting defaultClip. The GetState check keeps an unknown default out of the
// request log, where Play would record it as refused.
void Animation::OnEnable() {
    if (playAutomatically && !defaultClip.empty() && !isPlaying() && GetState(defaultClip))
        Play(defaultClip);
}

AnimationState& Animation::AddClip(std::string name, float length, WrapMode wrap) {
    if (!std::isfinite(length) || length < 0.0f)
        length = 0.0f;
    // Redefining changes the clip in place, so references from earlier calls, current_ and queue_
    // stay valid. Its time, speed, weight and running fade are left as they are.
    if (AnimationState* s = GetState(name)) {
        s->length_ = length;
        s->wrapMode = wrap;
        return *s;
    }
    states_.push_back(std::unique_ptr<AnimationState>(new AnimationState(std::move(name), length, wrap)));
    return *states_.back();
}

AnimationState* Animation::GetState(std::string_view clip) {
    for (auto& s : states_)
        if (s->name() == clip)
            return s.get();
    return nullptr;
}

const AnimationState* Animation::GetState(std::string_view clip) const {
    for (auto& s : states_)
        if (s->name() == clip)
            return s.get();
    return nullptr;
}

double Animation::Now() const {
    return scene().time().time;
}

// Refused requests are logged too, with applied false. The history drops its oldest entry beyond
// kRequestHistory, while requestCount_ keeps the full total.
void Animation::Record(AnimationRequestKind kind, std::string_view clip, float fade, float weight,
                       bool applied, double atTime) {
    requests_.push_back(AnimationRequest{atTime, kind, std::string(clip), fade, weight, applied});
    if (requests_.size() > kRequestHistory)
        requests_.pop_front();
    ++requestCount_;
}

void Animation::Record(AnimationRequestKind kind, std::string_view clip, float fade, float weight,
                       bool applied) {
    Record(kind, clip, fade, weight, applied, Now());
}

// Clears the fade along with the weight, or a later start would pick up the old fade. It leaves
// current_ alone; readers go through CurrentEnabled, which ignores a disabled clip.
void Animation::StopState(AnimationState& s) {
    s.enabled = false;
    s.weight = 0.0f;
    s.fading_ = false;
    s.time = 0.0f;
}

bool Animation::Play(std::string_view clip) {
    AnimationState* s = GetState(clip);
    if (!s) {
        Record(AnimationRequestKind::Play, clip, 0.0f, 1.0f, false);
        return false;
    }
    // The other clips are cut without a fade and rewound. The requested clip is skipped, so
    // playing one that is already running keeps its position and only sets its weight to 1.
    for (auto& other : states_)
        if (other.get() != s && other->enabled)
            StopState(*other);
    Begin(*s, false);
    s->weight = 1.0f;
    s->fading_ = false;
    current_ = s;
    queue_.clear();
    Record(AnimationRequestKind::Play, clip, 0.0f, 1.0f, true);
    return true;
}

// Starts a linear fade from the weight the clip has now, replacing any fade in progress. With no
// duration, or when the weight is already there, it settles at once, and a target of 0 then stops
// and rewinds the clip.
void Animation::FadeTo(AnimationState& s, float target, float duration) {
    if (duration <= 0.0f || s.weight == target) {
        s.weight = target;
        s.fading_ = false;
        if (target == 0.0f)
            StopState(s);
        return;
    }
    s.fading_ = true;
    s.fadeFrom_ = s.weight;
    s.fadeTo_ = target;
    s.fadeDuration_ = duration;
    s.fadeElapsed_ = 0.0f;
}

// Begin has to run before FadeTo because it tests fadingOut, which the new fade would overwrite.
// With a fade of 0 the other enabled clips stop at once, including those already fading out.
void Animation::StartCrossFade(AnimationState& s, float fade, bool restart) {
    Begin(s, restart);
    FadeTo(s, 1.0f, fade);
    for (auto& other : states_) {
        if (other.get() == &s || !other->enabled)
            continue;
        // A clip already on its way out keeps its own fade rather than being stretched by this one.
        if (fade > 0.0f && other->fadingOut())
            continue;
        FadeTo(*other, 0.0f, fade);
    }
    current_ = &s;
}

bool Animation::CrossFade(std::string_view clip, float fade) {
    fade = SanitizeFade(fade);
    AnimationState* s = GetState(clip);
    // The target weight is compared, not the present one, so a clip still fading in is left alone
    // while one fading out is brought back. Returning here also keeps the queue.
    if (!s || (s->enabled && s->targetWeight() == 1.0f)) {
        Record(AnimationRequestKind::CrossFade, clip, fade, 1.0f, false);
        return false;
    }
    queue_.clear();
    StartCrossFade(*s, fade, false);
    Record(AnimationRequestKind::CrossFade, clip, fade, 1.0f, true);
    return true;
}

// Only a repeat of the last queued clip is refused, so A, B, A can be queued. The current clip may
// be queued as well, and it then starts over when it ends.
bool Animation::CrossFadeQueued(std::string_view clip, float fade) {
    fade = SanitizeFade(fade);
    AnimationState* s = GetState(clip);
    bool repeat = !queue_.empty() && queue_.back().state == s;
    if (!s || repeat || queue_.size() >= kMaxQueued) {
        Record(AnimationRequestKind::CrossFadeQueued, clip, fade, 1.0f, false);
        return false;
    }
    Record(AnimationRequestKind::CrossFadeQueued, clip, fade, 1.0f, true);
    // With nothing to wait for, the clip starts within this call and two entries are logged, the
    // request and its start. If clips are already waiting, it goes behind them to keep their
    // order.
    if (!CurrentEnabled() && queue_.empty()) {
        StartCrossFade(*s, fade, true);
        Record(AnimationRequestKind::QueuedStart, clip, fade, 1.0f, true);
        return true;
    }
    queue_.push_back({s, fade});
    return true;
}

// Changes one clip only: the others keep their weights, and current_ and the queue stay as they
// were, so a blended clip does not decide when queued clips start.
bool Animation::Blend(std::string_view clip, float weight, float fade) {
    fade = SanitizeFade(fade);
    AnimationState* s = GetState(clip);
    if (!std::isfinite(weight) || weight < 0.0f)
        weight = 0.0f;
    // A disabled clip already counts as being at weight 0, so blending it to 0 is a no-op.
    bool unchanged = s && (s->enabled ? s->targetWeight() == weight : weight == 0.0f);
    if (!s || unchanged) {
        Record(AnimationRequestKind::Blend, clip, fade, weight, false);
        return false;
    }
    if (weight > 0.0f)
        Begin(*s, false);
    FadeTo(*s, weight, fade);
    Record(AnimationRequestKind::Blend, clip, fade, weight, true);
    return true;
}

void Animation::Stop() {
    for (auto& s : states_)
        if (s->enabled)
            StopState(*s);
    queue_.clear();
    current_ = nullptr;
    Record(AnimationRequestKind::StopAll, "", 0.0f, 0.0f, true);
}

// The queue survives this. If the stopped clip was the current one, the next Step finds nothing to
// wait for and starts the first queued clip right away.
bool Animation::Stop(std::string_view clip) {
    AnimationState* s = GetState(clip);
    if (!s) {
        Record(AnimationRequestKind::Stop, clip, 0.0f, 0.0f, false);
        return false;
    }
    StopState(*s);
    if (current_ == s)
        current_ = nullptr;
    Record(AnimationRequestKind::Stop, clip, 0.0f, 0.0f, true);
    return true;
}

// Moves the position only: an enabled clip goes on playing and a disabled one stays off. A Once or
// ClampForever clip with negative speed goes to its length, since that is where it starts.
bool Animation::Rewind(std::string_view clip) {
    AnimationState* s = GetState(clip);
    if (!s)
        return false;
    s->time = Clamped(s->wrapMode) && s->speed < 0.0f ? s->length() : 0.0f;
    return true;
}

// A Once clip held on its last frame by a fade-out is still enabled and so still counts as
// playing.
bool Animation::IsPlaying(std::string_view clip) const {
    const AnimationState* s = GetState(clip);
    return s && s->enabled && !(s->wrapMode == WrapMode::ClampForever && s->atEnd());
}

bool Animation::isPlaying() const {
    for (auto& s : states_)
        if (IsPlaying(s->name()))
            return true;
    return false;
}

AnimationState* Animation::CurrentEnabled() const {
    return current_ && current_->enabled ? current_ : nullptr;
}

const AnimationState* Animation::current() const {
    return CurrentEnabled();
}

// Two clips of weight 1 on the same bone get 0.5 each, while 0.3 and 0.2 sum to less than 1 and
// stay as they are. With an empty bone name, clips that list mixing bones are left out and get 0
// themselves.
float Animation::EffectiveWeight(std::string_view clip, std::string_view bone) const {
    const AnimationState* s = GetState(clip);
    auto affects = [&](const AnimationState& st) {
        return st.mixingBones().empty() || (!bone.empty() && st.Moves(bone));
    };
    if (!s || !s->enabled || !affects(*s))
        return 0.0f;
    float sum = 0.0f;
    for (auto& other : states_)
        if (other->enabled && affects(*other))
            sum += other->weight;
    return sum > 1.0f ? s->weight / sum : s->weight;
}

// Gives seconds of play, not clip seconds, by dividing by the speed. A clip at speed 0 never ends,
// so clips queued behind it wait.
float Animation::TimeUntilEnd(const AnimationState& s) const {
    if (s.speed == 0.0f)
        return std::numeric_limits<float>::infinity();
    float len = s.length();
    if (Clamped(s.wrapMode)) {
        float r = s.speed > 0.0f ? (len - s.time) / s.speed : s.time / -s.speed;
        return std::max(0.0f, r);
    }
    float period = s.wrapMode == WrapMode::Loop ? len : 2.0f * len;
    if (period <= 0.0f)
        return 0.0f;
    if (s.speed > 0.0f) {
        // A Loop of 2 s at time 5 is in its third cycle: floor(2.5) + 1 = 3, the boundary is 6,
        // and at speed 1 there is 1 s left. Exactly on a boundary, the answer is a whole cycle,
        // not 0.
        float boundary = (std::floor(s.time / period) + 1.0f) * period;
        return (boundary - s.time) / s.speed;
    }
    // Going backwards, the same clip at time 5 heads for (ceil(2.5) - 1) * 2 = 4, also 1 s away at
    // speed -1.
    float boundary = (std::ceil(s.time / period) - 1.0f) * period;
    return (s.time - boundary) / -s.speed;
}

// holdAtEnd names a clip that must stay enabled on reaching its end. Step passes the current clip,
// so the cross-fade that follows can fade it out from its present weight.
void Animation::AdvanceClips(float dt, const AnimationState* holdAtEnd) {
    for (auto& ptr : states_) {
        AnimationState& s = *ptr;
        if (!s.enabled)
            continue;
        s.time += dt * s.speed;
        if (Clamped(s.wrapMode) && s.atEnd()) {
            s.time = s.speed >= 0.0f ? s.length() : 0.0f;
            // A Once clip fading out holds its last frame until the fade is done.
            if (s.wrapMode == WrapMode::Once && &s != holdAtEnd && !s.fadingOut()) {
                // StopState is not used here because it would rewind the clip and lose its end
                // time.
                s.enabled = false;
                s.weight = 0.0f;
                s.fading_ = false;
                continue;
            }
        }
        if (s.fading_) {
            // Fades run on dt whatever the clip's speed, so a clip at speed 0 still fades. From
            // 0.4 to 1 over 0.3 s, the weight after 0.1 s is 0.6.
            s.fadeElapsed_ += dt;
            if (s.fadeElapsed_ >= s.fadeDuration_ - kTimeEpsilon) {
                s.weight = s.fadeTo_;
                s.fading_ = false;
                if (s.weight == 0.0f)
                    StopState(s);
            } else {
                s.weight = s.fadeFrom_ + (s.fadeTo_ - s.fadeFrom_) * (s.fadeElapsed_ / s.fadeDuration_);
            }
        }
    }
}

void Animation::Step(float dt) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // steps.
    if (!(dt > 0.0f) || !std::isfinite(dt))
        return;
    float remaining = dt;
    for (int guard = 0; guard < kMaxQueueStartsPerStep && !queue_.empty(); ++guard) {
        AnimationState* cur = CurrentEnabled();
        // With no enabled current clip there is nothing to wait for, so the next queued clip
        // starts at once.
        float until = cur ? TimeUntilEnd(*cur) : 0.0f;
        if (until > remaining + kTimeEpsilon)
            break;
        // The test above lets until exceed remaining by the epsilon; clamping keeps remaining from
        // going negative.
        until = math::Clamp(until, 0.0f, remaining);
        AdvanceClips(until, cur);
        remaining -= until;
        Queued next = queue_.front();
        queue_.pop_front();
        StartCrossFade(*next.state, next.fade, true);
        // Backdated by the unspent time: if the clip ends 0.005 s into a 0.02 s frame, the start
        // is logged 0.015 s before Now().
        Record(AnimationRequestKind::QueuedStart, next.state->name(), next.fade, 1.0f, true,
               Now() - remaining);
    }
    // Spends what is left of the frame, on the newly started clip too. No clip is held here, so a
    // Once clip that ends is switched off.
    AdvanceClips(remaining, nullptr);
}

nlohmann::json Animation::ToJson() const {
    nlohmann::json clips = nlohmann::json::array();
    for (auto& s : states_)
        clips.push_back({{"name", s->name()},
                         {"wrap", WrapName(s->wrapMode)},
                         {"length", s->length()},
                         {"time", s->time},
                         {"speed", s->speed},
                         {"weight", s->weight},
                         {"enabled", s->enabled},
                         {"playing", IsPlaying(s->name())}});
    nlohmann::json queued = nlohmann::json::array();
    for (const Queued& q : queue_)
        queued.push_back(q.state->name());
    nlohmann::json requests = nlohmann::json::array();
    for (const AnimationRequest& r : requests_)
        requests.push_back({{"time", r.time},
                            {"kind", ToString(r.kind)},
                            {"clip", r.clip},
                            {"fade", r.fade},
                            {"weight", r.weight},
                            {"applied", r.applied}});
    const AnimationState* cur = current();
    return {{"current", cur ? nlohmann::json(cur->name()) : nlohmann::json(nullptr)},
            {"playing", isPlaying()},
            {"clips", std::move(clips)},
            {"queued", std::move(queued)},
            {"requests", std::move(requests)},
            {"requestCount", requestCount_}};
}

// ---------------------------------------------------------------- system

AnimationSystem& AnimationSystem::Of(Scene& scene) {
    if (auto* s = scene.GetSystem<AnimationSystem>())
        return *s;
    return scene.AddSystem<AnimationSystem>();
}

void AnimationSystem::Register(Animation* animation) {
    // A player listed twice would be stepped twice per pass and run at double speed.
    if (std::find(animations_.begin(), animations_.end(), animation) == animations_.end())
        animations_.push_back(animation);
    live_.Changed();
}

void AnimationSystem::Unregister(Animation* animation) {
    animations_.erase(std::remove(animations_.begin(), animations_.end(), animation), animations_.end());
    live_.Changed();
}

void AnimationSystem::Advance(float scaledDelta, float /*unscaledDelta*/) {
    // Nothing here calls game code, so the players picked before the pass are the ones it steps.
    for (Animation* a : live_.Pick(animations_, [](const Animation& x) {
             // Players leave the list only in their destructor, so one whose object is already
             // marked destroyed can still be listed.
             return x.isActiveAndEnabled() && !x.gameObject().isDestroyed();
         }))
        a->Step(scaledDelta);
}

} // namespace platform
