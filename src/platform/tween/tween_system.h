#pragma once

// Tweens of scene objects (position, one axis, shake, scale, yaw, alpha) and of plain values, stepped in
// the scene's Advance phase.
//
// Timing rules:
//  - A tween started during a frame takes its first step in the next frame, so its duration counts from
//    the scene time it was started at, like a deferred call's delay.
//  - Start values are read when the tween begins, after its delay: a delayed move starts from wherever
//    the object is by then.
//  - Durations and delays within a microsecond of their end count as reached, so a 0.1 s tween stepped at
//    0.02 s ends on its fifth frame despite float rounding.
//  - A zero (or invalid) duration finishes at the first step and ignores looping.
// Ownership: every tween belongs to one object (a value tween to the owner passed in). The tweens of an
// object that is inactive in the hierarchy hold still, delay included, and carry on when it is active
// again. Tweens of a destroyed object vanish without completing. Cancelled tweens never complete.
// Several tweens may drive the same property; they step in the order started, so the last one wins.
// Callbacks may start and cancel tweens freely; tweens started from a callback begin next frame.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/tween/easing.h"

namespace platform {

enum class TweenLoop {
    None,
    Loop,     // restarts from the start value each cycle
    PingPong, // there and back is one cycle; a finite run ends on the start value
};

inline constexpr int kLoopForever = 0;

struct TweenOptions {
    Ease ease = Ease::Linear;
    float delay = 0.0f; // seconds, in the tween's own time base
    TweenLoop loop = TweenLoop::None;
    int loopCount = kLoopForever; // cycles for Loop and PingPong; zero or less runs until cancelled
    bool ignoreTimeScale = false; // real seconds: keeps pace while the game is slowed or paused
    std::function<void()> onComplete;
};

// Names one tween for Cancel and IsRunning. Empty when the tween could not start.
struct TweenId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const TweenId&) const = default;
};

enum class Axis { X, Y, Z };

// An absolute target or a change relative to the value when the tween begins.
struct Goal {
    float value = 0.0f;
    bool relative = false;
    static Goal To(float v) { return {v, false}; }
    static Goal By(float v) { return {v, true}; }
};

// What AlphaTo drives. Renderers and overlays derive from it and show the alpha in ApplyAlpha.
class Fadeable : public Component {
public:
    float alpha() const { return alpha_; }
    // Clamped to [0, 1]; a non-finite alpha is ignored.
    void SetAlpha(float alpha);

protected:
    virtual void ApplyAlpha(float /*alpha*/) {}

private:
    float alpha_ = 1.0f;
};

class TweenSystem : public SceneSystem {
public:
    // The scene's tween system, added on first use.
    static TweenSystem& Of(Scene& scene);

    // Each returns an empty id, and starts nothing, for a destroyed object or a non-finite target.
    TweenId MoveTo(GameObject& object, const Vec3& worldTarget, float duration, TweenOptions options = {});
    // Moves along one world axis only; the other two stay free for other code to move.
    TweenId MoveAxis(GameObject& object, Axis axis, Goal goal, float duration, TweenOptions options = {});
    // Swings the world position about its start along `amount` and settles back on the start. Always uses
    // the shake curve, whatever the options' easing.
    TweenId ShakePosition(GameObject& object, const Vec3& amount, float duration, TweenOptions options = {});
    TweenId ScaleTo(GameObject& object, const Vec3& localScale, float duration, TweenOptions options = {});
    // Turns about the world up axis, keeping pitch and roll. To takes the short way round; By may spin
    // several turns.
    TweenId RotateYaw(GameObject& object, Goal degrees, float duration, TweenOptions options = {});
    // Fades every Fadeable on the object and its children, from the first one's alpha when it begins. An
    // object without one still runs the tween, so its completion callback keeps its timing.
    TweenId AlphaTo(GameObject& object, float alpha, float duration, TweenOptions options = {});
    TweenId ValueTo(GameObject& owner, float from, float to, float duration,
                    std::function<void(float)> onUpdate, TweenOptions options = {});

    // Returns whether the tween was still running.
    bool Cancel(TweenId id);
    // Cancels exactly this object's tweens, its value tweens included; returns how many.
    int CancelAll(const GameObject& object);
    void CancelEverything();

    bool IsRunning(TweenId id) const;
    // True while the object owns a tween that has not ended, including delayed and paused ones.
    bool IsTweening(const GameObject& object) const;
    size_t runningCount() const;

    void Advance(float scaledDelta, float unscaledDelta) override;
    void OnObjectDestroyed(GameObject& object) override;

private:
    enum class Kind { Move, Axis, Shake, Scale, Yaw, Alpha, Value };
    struct Tween {
        uint64_t id = 0;
        Kind kind = Kind::Value;
        ObjectRef owner;
        TweenOptions options;
        std::function<void(float)> onUpdate;
        double duration = 0.0;
        double delayLeft = 0.0;
        double elapsed = 0.0;
        uint64_t createdFrame = 0;
        bool begun = false;
        bool done = false;
        // The request, then what Begin derives from it.
        Vec3 target{0.0f};
        Axis axis = Axis::X;
        Goal goal;
        Vec3 startVector{0.0f};
        Quat startRotation{1, 0, 0, 0};
        float from = 0.0f;
        float to = 0.0f;
        std::vector<Ref<Fadeable>> fadeables;
    };

    Tween* Add(Kind kind, GameObject& owner, float duration, TweenOptions options);
    void Step(Tween& t, double dt);
    void Begin(Tween& t, GameObject& owner);
    void Apply(Tween& t, GameObject& owner, float eased);
    void Compact();

    std::vector<std::unique_ptr<Tween>> tweens_; // boxed: callbacks may add tweens mid-pass
    uint64_t nextId_ = 1;
    bool advancing_ = false;
};

} // namespace platform
