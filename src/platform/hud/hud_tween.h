#pragma once

// Tweens of widget properties, as components on the widget's object, stepped by the Hud in the Advance
// phase. Each runs a progress factor between 0 (from) and 1 (to) in the direction it was last played.
//
// Timing rules:
//  - HUD tweens keep pace with real time and ignore the time scale, unless ignoreTimeScale is false.
//  - A tween played during a frame takes its first step in the next one, so its duration counts from the
//    moment it was played.
//  - The delay is waited each time a stopped tween is played, and again after ResetToBeginning; the
//    value is left alone meanwhile. Time left over from the frame that ends the delay goes into the run.
//  - Progress within 1e-5 of an end counts as reached, so 0.1 s stepped at 0.02 s ends on the fifth step.
//  - A zero (or invalid) duration jumps to the end at the first step and finishes, whatever the style.
//  - Only Once finishes (the onFinished callback, after the final value is applied); Loop and PingPong
//    run until stopped. A tween on a hidden object holds still and carries on when shown again.
// Each kind's Begin starts a Once tween now, from the widget's current value to the given one, reusing the
// object's tween of that kind if it has one (a joystick fading in on touch and out on release).

#include <cstdint>
#include <functional>

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/tween/easing.h"

namespace platform {

class Widget;

enum class TweenStyle {
    Once,
    Loop,     // wraps back to the start
    PingPong, // bounces between the ends
};

class HudTween : public Component {
public:
    float duration = 1.0f;
    float delay = 0.0f;
    Ease easing = Ease::Linear; // the engine's shared table: InSine, OutSine, InOutSine, ...
    TweenStyle style = TweenStyle::Once;
    bool ignoreTimeScale = true;
    std::function<void()> onFinished;

    // From where it is now, towards 1 or 0. Playing a running tween only turns it round.
    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    void Play(bool forward);
    // Back to the start of the current direction (0 forward, 1 reverse), applied at once; re-arms the
    // delay and leaves running or stopped as it was.
    void ResetToBeginning();
    void Stop() { running_ = false; }
    // Jumps to a progress and applies it, without starting or stopping.
    void Sample(float factor);

    bool isRunning() const { return running_; }
    bool isPlayingForward() const { return forward_; }
    float factor() const { return static_cast<float>(factor_); }

    // Called by the Hud with both of the frame's deltas.
    void Step(float scaledDelta, float unscaledDelta);

    void Awake() override;

protected:
    // The eased progress, applied to the widget on this object (which may be missing: nothing to do).
    virtual void Apply(Widget& widget, float eased) = 0;

private:
    void ApplyNow();
    void Finish();

    double factor_ = 0.0;
    double delayLeft_ = 0.0;
    bool forward_ = true;
    bool running_ = false;
    uint64_t playFrame_ = 0;
};

class TweenAlpha : public HudTween {
public:
    float from = 0.0f;
    float to = 1.0f;
    static TweenAlpha& Begin(GameObject& object, float duration, float alpha, Ease ease = Ease::Linear);

protected:
    void Apply(Widget& widget, float eased) override;
};

class TweenPosition : public HudTween {
public:
    Vec2 from{0.0f};
    Vec2 to{0.0f};
    static TweenPosition& Begin(GameObject& object, float duration, Vec2 position, Ease ease = Ease::Linear);

protected:
    void Apply(Widget& widget, float eased) override;
};

class TweenScale : public HudTween {
public:
    Vec2 from{1.0f};
    Vec2 to{1.0f};
    static TweenScale& Begin(GameObject& object, float duration, Vec2 scale, Ease ease = Ease::Linear);

protected:
    void Apply(Widget& widget, float eased) override;
};

// Drives the widget's tint.
class TweenColor : public HudTween {
public:
    Color from = Color::White();
    Color to = Color::White();
    static TweenColor& Begin(GameObject& object, float duration, Color color, Ease ease = Ease::Linear);

protected:
    void Apply(Widget& widget, float eased) override;
};

} // namespace platform
