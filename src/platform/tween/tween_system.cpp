/*
 * Runs timed changes to a scene object's position, scale, yaw or alpha, or to a plain number
 * handed to a callback. The creation calls check their target and queue a tween through Add;
 * nothing moves until a later frame's Advance. Advance passes each eligible tween to Step, which
 * uses up the delay, records the start state in Begin, then turns elapsed time into eased progress
 * for Apply. Cancelling, finishing and losing the owner all just set a done flag, and Compact
 * later erases flagged entries, so callbacks can start or cancel tweens in the middle of a pass.
 */
#include "platform/tween/tween_system.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Slack in seconds for rounding in summed frame times. Fifty steps of 0.02f add up to about
// 0.99999998, and without the slack a one-second tween would need a fifty-first step.
constexpr double kReachedTolerance = 1e-6;

// Exact at both ends, unlike a + (b - a) * e, so a finished tween lands on its target bit for bit.
float Mix(float a, float b, float e) {
    return a * (1.0f - e) + b * e;
}

Vec3 Mix(const Vec3& a, const Vec3& b, float e) {
    return {Mix(a.x, b.x, e), Mix(a.y, b.y, e), Mix(a.z, b.z, e)};
}

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float SanitiseSeconds(float s) {
    return std::isfinite(s) && s > 0.0f ? s : 0.0f;
}

int AxisIndex(Axis a) {
    return a == Axis::X ? 0 : a == Axis::Y ? 1 : 2;
}

struct Progress {
    float p;
    bool finished;
};

// A ping-pong loop counts as two legs, out and back: with duration 2 and loopCount 3, Loop ends at
// 6 seconds and PingPong at 12. A loopCount of zero or less repeats without end, unless the
// duration is zero.
Progress ProgressOf(double elapsed, double duration, TweenLoop loop, int loopCount) {
    bool finite = loop == TweenLoop::None || loopCount > 0;
    double legs = loop == TweenLoop::None   ? 1.0
                  : loop == TweenLoop::Loop ? static_cast<double>(loopCount)
                                            : 2.0 * loopCount;
    // Testing the duration first also keeps the division below away from zero. A finished
    // ping-pong reports progress 0 because its last leg ends back at the start.
    if (duration <= 0.0 || (finite && elapsed >= legs * duration - kReachedTolerance))
        return {loop == TweenLoop::PingPong ? 0.0f : 1.0f, true};
    double passes = elapsed / duration;
    if (loop == TweenLoop::None)
        return {static_cast<float>(passes), false};
    double whole = std::floor(passes);
    float frac = static_cast<float>(passes - whole);
    // Odd legs run backwards. With duration 2 and elapsed 2.5, passes is 1.25, so whole is 1, frac
    // is 0.25 and the result is 0.75; Loop would give 0.25.
    if (loop == TweenLoop::PingPong && std::fmod(whole, 2.0) != 0.0)
        return {1.0f - frac, false};
    return {frac, false};
}

} // namespace

// A NaN or infinite alpha is ignored and the previous value stays; anything else is clamped before
// it is stored and applied.
void Fadeable::SetAlpha(float alpha) {
    if (!std::isfinite(alpha))
        return;
    alpha_ = math::Clamp01(alpha);
    ApplyAlpha(alpha_);
}

TweenSystem& TweenSystem::Of(Scene& scene) {
    if (auto* s = scene.GetSystem<TweenSystem>())
        return *s;
    return scene.AddSystem<TweenSystem>();
}

// Returns null for a destroyed owner, so callers must test the result before filling in the fields
// for their kind. The list holds pointers, so the returned address survives later growth of the
// vector. A negative or non-finite duration becomes 0, which finishes on the tween's first step
// after its delay.
TweenSystem::Tween* TweenSystem::Add(Kind kind, GameObject& owner, float duration, TweenOptions options) {
    if (owner.isDestroyed())
        return nullptr;
    auto t = std::make_unique<Tween>();
    t->id = nextId_++;
    t->kind = kind;
    t->owner = ObjectRef(&owner);
    t->duration = SanitiseSeconds(duration);
    options.delay = SanitiseSeconds(options.delay);
    t->delayLeft = options.delay;
    t->options = std::move(options);
    t->createdFrame = owner.scene().time().frameCount;
    tweens_.push_back(std::move(t));
    return tweens_.back().get();
}

TweenId TweenSystem::MoveTo(GameObject& object, const Vec3& worldTarget, float duration,
                            TweenOptions options) {
    if (!Finite(worldTarget))
        return {};
    Tween* t = Add(Kind::Move, object, duration, std::move(options));
    if (!t)
        return {};
    t->target = worldTarget;
    return {t->id};
}

TweenId TweenSystem::MoveAxis(GameObject& object, Axis axis, Goal goal, float duration,
                              TweenOptions options) {
    if (!std::isfinite(goal.value))
        return {};
    Tween* t = Add(Kind::Axis, object, duration, std::move(options));
    if (!t)
        return {};
    t->axis = axis;
    t->goal = goal;
    return {t->id};
}

TweenId TweenSystem::ShakePosition(GameObject& object, const Vec3& amount, float duration,
                                   TweenOptions options) {
    if (!Finite(amount))
        return {};
    // Replaces whatever ease the caller chose: this curve is 0 at both ends, which brings the
    // object back to its starting position.
    options.ease = Ease::Shake;
    Tween* t = Add(Kind::Shake, object, duration, std::move(options));
    if (!t)
        return {};
    t->target = amount;
    return {t->id};
}

TweenId TweenSystem::ScaleTo(GameObject& object, const Vec3& localScale, float duration,
                             TweenOptions options) {
    if (!Finite(localScale))
        return {};
    Tween* t = Add(Kind::Scale, object, duration, std::move(options));
    if (!t)
        return {};
    t->target = localScale;
    return {t->id};
}

TweenId TweenSystem::RotateYaw(GameObject& object, Goal degrees, float duration, TweenOptions options) {
    if (!std::isfinite(degrees.value))
        return {};
    Tween* t = Add(Kind::Yaw, object, duration, std::move(options));
    if (!t)
        return {};
    t->goal = degrees;
    return {t->id};
}

TweenId TweenSystem::AlphaTo(GameObject& object, float alpha, float duration, TweenOptions options) {
    if (!std::isfinite(alpha))
        return {};
    Tween* t = Add(Kind::Alpha, object, duration, std::move(options));
    if (!t)
        return {};
    // Only the end value is known here; Begin reads the starting alpha once the delay is over.
    t->to = math::Clamp01(alpha);
    return {t->id};
}

TweenId TweenSystem::ValueTo(GameObject& owner, float from, float to, float duration,
                             std::function<void(float)> onUpdate, TweenOptions options) {
    if (!std::isfinite(from) || !std::isfinite(to))
        return {};
    Tween* t = Add(Kind::Value, owner, duration, std::move(options));
    if (!t)
        return {};
    t->from = from;
    t->to = to;
    t->onUpdate = std::move(onUpdate);
    return {t->id};
}

// Leaves the entry in the list and does not run onComplete. Returns false for an id that is
// unknown, finished or already cancelled.
bool TweenSystem::Cancel(TweenId id) {
    for (auto& t : tweens_)
        if (t->id == id.value && !t->done) {
            t->done = true;
            return true;
        }
    return false;
}

int TweenSystem::CancelAll(const GameObject& object) {
    int n = 0;
    for (auto& t : tweens_)
        if (!t->done && t->owner.Get() == &object) {
            t->done = true;
            ++n;
        }
    return n;
}

void TweenSystem::CancelEverything() {
    for (auto& t : tweens_)
        t->done = true;
}

// Stays true during the delay and while the owner is inactive.
bool TweenSystem::IsRunning(TweenId id) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const auto& t) { return t->id == id.value && !t->done && t->owner.Get(); });
}

bool TweenSystem::IsTweening(const GameObject& object) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const auto& t) { return !t->done && t->owner.Get() == &object; });
}

size_t TweenSystem::runningCount() const {
    return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(),
                                             [](const auto& t) { return !t->done && t->owner.Get(); }));
}

void TweenSystem::Advance(float scaledDelta, float unscaledDelta) {
    // While this is set, OnObjectDestroyed leaves the list alone; erasing then would shift the
    // indices and free the tween being stepped.
    advancing_ = true;
    // Tweens added by callbacks during the pass wait for the next frame.
    size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        Tween& t = *tweens_[i];
        if (t.done)
            continue;
        GameObject* owner = t.owner.Get();
        if (!owner) {
            t.done = true;
            continue;
        }
        // An inactive owner pauses its tween: neither delay nor elapsed time advances until it is
        // active again.
        if (owner->isDestroyed() || !owner->activeInHierarchy())
            continue;
        if (t.createdFrame == owner->scene().time().frameCount)
            continue; // started during this frame
        Step(t, t.options.ignoreTimeScale ? unscaledDelta : scaledDelta);
    }
    advancing_ = false;
    Compact();
}

void TweenSystem::Step(Tween& t, double dt) {
    if (!t.begun) {
        if (t.delayLeft - dt > kReachedTolerance) {
            t.delayLeft -= dt;
            return;
        }
        // The part of the frame left after the delay counts towards the tween. With 0.01 of delay
        // left and a 0.02 step, it starts 0.01 in. The max covers a delay that exceeds the step by
        // less than the tolerance.
        dt = std::max(0.0, dt - t.delayLeft);
        t.delayLeft = 0.0;
        t.begun = true;
        Begin(t, *t.owner.Get());
    }
    t.elapsed += dt;
    Progress pr = ProgressOf(t.elapsed, t.duration, t.options.loop, t.options.loopCount);
    Apply(t, *t.owner.Get(), ApplyEase(t.options.ease, pr.p));
    // A callback may have cancelled the tween or destroyed its object.
    if (!pr.finished || t.done)
        return;
    // Set before the callback, so code inside onComplete already sees this tween as not running.
    t.done = true;
    if (t.options.onComplete)
        t.options.onComplete();
}

void TweenSystem::Begin(Tween& t, GameObject& owner) {
    Transform& tr = owner.transform();
    switch (t.kind) {
    case Kind::Move:
    case Kind::Shake:
        t.startVector = tr.position();
        break;
    case Kind::Axis: {
        t.startVector = tr.position();
        float start = t.startVector[AxisIndex(t.axis)];
        t.from = start;
        // From a start of 3, a goal value of 2 ends at 5 when relative and at 2 when absolute.
        t.to = t.goal.relative ? start + t.goal.value : t.goal.value;
        break;
    }
    case Kind::Scale:
        t.startVector = tr.localScale();
        break;
    case Kind::Yaw:
        t.startRotation = tr.rotation();
        t.from = 0.0f;
        // Yaw is held as an offset from startRotation, hence from is 0. A relative goal is used
        // unchanged, so 720 makes two full turns.
        t.to = t.goal.relative ? t.goal.value : math::DeltaAngle(tr.eulerAngles().y, t.goal.value);
        break;
    case Kind::Alpha:
        for (Fadeable* f : owner.GetComponentsInChildren<Fadeable>(true))
            t.fadeables.emplace_back(f);
        // One starting alpha serves the whole group: if the first reads 0.2, the others are also
        // driven from 0.2.
        t.from = t.fadeables.empty() ? 1.0f : t.fadeables.front()->alpha();
        break;
    case Kind::Value:
        break;
    }
}

void TweenSystem::Apply(Tween& t, GameObject& owner, float eased) {
    Transform& tr = owner.transform();
    switch (t.kind) {
    case Kind::Move:
        tr.SetPosition(Mix(t.startVector, t.target, eased));
        break;
    case Kind::Axis: {
        // Reads the current position and replaces one component, so tweens on different axes of
        // one object can run together.
        Vec3 p = tr.position();
        p[AxisIndex(t.axis)] = Mix(t.from, t.to, eased);
        tr.SetPosition(p);
        break;
    }
    case Kind::Shake:
        // Offsets from the recorded start, so other movement of the object during the shake is
        // overwritten.
        tr.SetPosition(t.startVector + t.target * eased);
        break;
    case Kind::Scale:
        tr.SetLocalScale(Mix(t.startVector, t.target, eased));
        break;
    case Kind::Yaw:
        // Rebuilt from startRotation on each call, so rounding does not build up over frames.
        tr.SetRotation(math::AngleAxis(Mix(t.from, t.to, eased), math::kUp) * t.startRotation);
        break;
    case Kind::Alpha: {
        float a = Mix(t.from, t.to, eased);
        // Components may vanish during the fade, so each reference is resolved again. Back curves
        // can overshoot, and SetAlpha clamps the result.
        for (auto& f : t.fadeables)
            if (Fadeable* fade = f.Get())
                fade->SetAlpha(a);
        break;
    }
    case Kind::Value:
        if (t.onUpdate)
            t.onUpdate(Mix(t.from, t.to, eased));
        break;
    }
}

void TweenSystem::OnObjectDestroyed(GameObject& object) {
    for (auto& t : tweens_)
        if (t->owner.Get() == &object)
            t->done = true;
    if (!advancing_)
        Compact();
}

// Destroys finished tweens along with their stored callbacks, so it must not run while Advance is
// walking the list.
void TweenSystem::Compact() {
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->done; }),
                  tweens_.end());
}

} // namespace platform
