/*
 * Runs timed changes of widget properties. A kind's Begin goes through BeginTween, which takes the
 * widget's present value as the start and plays the tween. Step then moves factor_ by the frame's
 * share of the duration, ApplyNow eases it and hands it to the kind's Apply, and Finish ends a
 * Once run. factor_ stays linear and un-eased, so turning a tween round continues from the same
 * progress.
 */
#include "platform/hud/hud_tween.h"

#include <algorithm>
#include <cmath>

#include "platform/hud/hud.h"
#include "platform/hud/widget.h"

namespace platform {

namespace {

constexpr double kEndTolerance = 1e-5;
// Seconds: float frame times never add up to a delay exactly.
constexpr double kDelayTolerance = 1e-6;

double SanitiseSeconds(float s) {
    return std::isfinite(s) && s > 0.0f ? static_cast<double>(s) : 0.0;
}

// Gets or adds the object's tween of that kind and starts it from the widget's current value.
template <class T, class V>
T& BeginTween(GameObject& object, float duration, V current, V target, Ease ease) {
    // A reused tween keeps its delay, ignoreTimeScale and onFinished from before; only the fields
    // set below are replaced.
    T* t = object.GetComponent<T>();
    if (!t)
        t = &object.AddComponent<T>();
    t->from = current;
    t->to = target;
    t->duration = duration;
    t->easing = ease;
    t->style = TweenStyle::Once;
    // The order matters: Stop makes PlayForward count as a fresh start, and PlayForward sets the
    // direction that ResetToBeginning reads to choose factor 0.
    t->Stop();
    t->PlayForward();
    t->ResetToBeginning();
    return *t;
}

// Pinned at the ends so a finished tween lands exactly on its target.
template <class V> V Mix(const V& a, const V& b, float t) {
    return t >= 1.0f ? b : a + (b - a) * t;
}

} // namespace

void HudTween::Awake() {
    if (Hud* hud = scene().GetSystem<Hud>())
        hud->Track(*this);
}

void HudTween::Play(bool forward) {
    forward_ = forward;
    // A running tween keeps its remaining delay and its progress; only the direction changes.
    if (running_)
        return;
    running_ = true;
    delayLeft_ = SanitiseSeconds(delay);
    playFrame_ = scene().time().frameCount;
}

void HudTween::ResetToBeginning() {
    factor_ = forward_ ? 0.0 : 1.0;
    delayLeft_ = SanitiseSeconds(delay);
    playFrame_ = scene().time().frameCount;
    ApplyNow();
}

void HudTween::Sample(float factor) {
    factor_ = std::isfinite(factor) ? math::Clamp01(factor) : 0.0;
    ApplyNow();
}

void HudTween::ApplyNow() {
    if (Widget* w = gameObject().GetComponent<Widget>())
        Apply(*w, ApplyEase(easing, static_cast<float>(factor_)));
}

// running_ is cleared before the callback, so a Play made inside it counts as a fresh start and
// waits the delay again.
void HudTween::Finish() {
    running_ = false;
    if (onFinished) {
        auto fn = onFinished; // the callback may replace itself
        fn();
    }
}

void HudTween::Step(float scaledDelta, float unscaledDelta) {
    if (!running_ || playFrame_ == scene().time().frameCount)
        return;
    double dt = static_cast<double>(ignoreTimeScale ? unscaledDelta : scaledDelta);
    if (!std::isfinite(dt) || dt < 0.0)
        dt = 0.0;
    // With a delay of 0.05 and steps of 0.02, the third step leaves -0.01, so 0.01 s goes into the
    // run.
    if (delayLeft_ > 0.0) {
        delayLeft_ -= dt;
        if (delayLeft_ > kDelayTolerance)
            return;
        dt = std::max(0.0, -delayLeft_);
        delayLeft_ = 0.0;
    }
    double length = SanitiseSeconds(duration);
    if (length == 0.0) {
        factor_ = forward_ ? 1.0 : 0.0;
        ApplyNow();
        Finish();
        return;
    }
    double move = dt / length;
    switch (style) {
    case TweenStyle::Once: {
        double f = factor_ + (forward_ ? move : -move);
        bool ended = forward_ ? f >= 1.0 - kEndTolerance : f <= kEndTolerance;
        factor_ = ended ? (forward_ ? 1.0 : 0.0) : f;
        ApplyNow();
        if (ended)
            Finish();
        return;
    }
    case TweenStyle::Loop: {
        double f = factor_ + (forward_ ? move : -move);
        // Forward, 1.25 wraps to 0.25; in reverse, -0.25 wraps to 0.75. The tolerance wraps a
        // value just short of the end too, and the clamp removes the tiny overshoot this leaves.
        f = forward_ ? f - std::floor(f + kEndTolerance) : f - std::floor(f - kEndTolerance);
        factor_ = std::clamp(f, 0.0, 1.0);
        break;
    }
    case TweenStyle::PingPong: {
        // Unfolded, one there-and-back is [0, 2) and the motion always increases.
        double p = forward_ ? factor_ : 2.0 - factor_;
        p += move;
        double nearest = std::round(p);
        if (std::abs(p - nearest) < kEndTolerance)
            p = nearest;
        p = std::fmod(p, 2.0);
        forward_ = p < 1.0;
        factor_ = forward_ ? p : 2.0 - p;
        break;
    }
    }
    ApplyNow();
}

void TweenAlpha::Apply(Widget& widget, float eased) {
    widget.alpha = Mix(from, to, eased);
}

void TweenPosition::Apply(Widget& widget, float eased) {
    widget.position = Mix(from, to, eased);
}

void TweenScale::Apply(Widget& widget, float eased) {
    widget.scale = Mix(from, to, eased);
}

void TweenColor::Apply(Widget& widget, float eased) {
    // Lerp clamps its progress, so an eased value below 0 stays at from here, while Mix would go
    // past it.
    widget.color = eased >= 1.0f ? to : Lerp(from, to, eased);
}

TweenAlpha& TweenAlpha::Begin(GameObject& object, float duration, float alpha, Ease ease) {
    return BeginTween<TweenAlpha>(object, duration, RequireWidget(object).alpha, alpha, ease);
}

TweenPosition& TweenPosition::Begin(GameObject& object, float duration, Vec2 position, Ease ease) {
    return BeginTween<TweenPosition>(object, duration, RequireWidget(object).position, position, ease);
}

TweenScale& TweenScale::Begin(GameObject& object, float duration, Vec2 scale, Ease ease) {
    return BeginTween<TweenScale>(object, duration, RequireWidget(object).scale, scale, ease);
}

TweenColor& TweenColor::Begin(GameObject& object, float duration, Color color, Ease ease) {
    return BeginTween<TweenColor>(object, duration, RequireWidget(object).color, color, ease);
}

} // namespace platform
