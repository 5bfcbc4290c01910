#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "platform/math.h"

namespace platform {

// Screen positions are pixels of the 1280x720 reference screen, origin at the top-left, y down.
constexpr float kReferenceWidth = 1280.0f;
constexpr float kReferenceHeight = 720.0f;

enum class KeyCode { W, A, S, D, Back, Space, Count };
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.0f};
    Vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

// One raw event as a host fed it, for a journal that records a run to replay it.
struct InputEvent {
    enum class Kind { KeyDown, KeyUp, TouchDown, TouchMove, TouchUp, Stick };
    Kind kind;
    int code = 0;        // the key, or the finger
    Vec2 position{0.0f}; // a touch's position, or the stick's axis
    bool held = false;   // the stick's
};

// One frame's snapshot of the devices. Hosts feed raw events (from a window, a scenario or a test) at any
// time; BeginFrame turns them into this frame's state with down/held/up edges. A press and release fed
// between two frames still shows as Began in one frame and Ended in the next.
class Input {
public:
    // Queries (game side).
    bool GetKey(KeyCode k) const { return held_[Index(k)]; }
    bool GetKeyDown(KeyCode k) const { return down_[Index(k)]; }
    bool GetKeyUp(KeyCode k) const { return up_[Index(k)]; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int i) const { return touches_.at(static_cast<size_t>(i)); }
    const std::vector<Touch>& touches() const { return touches_; }
    // The primary pointer follows finger 0.
    Vec2 mousePosition() const { return mousePosition_; }
    bool GetMouseButton(int button) const { return button == 0 && mouseHeld_; }
    bool GetMouseButtonDown(int button) const { return button == 0 && mouseDown_; }
    bool GetMouseButtonUp(int button) const { return button == 0 && mouseUp_; }
    // A movement stick driven directly by a host (the scenario's `stick`), read by the on-screen stick.
    Vec2 stickAxis() const { return stickAxis_; }
    bool stickHeld() const { return stickHeld_; }

    // Feeding (host side).
    void FeedKey(KeyCode k, bool down);
    void FeedTouchDown(int finger, Vec2 position);
    void FeedTouchMove(int finger, Vec2 position);
    void FeedTouchUp(int finger);
    void FeedStick(Vec2 axis, bool held);
    // Told of every event fed from now on, as it is fed (null stops it).
    void SetObserver(std::function<void(const InputEvent&)> observer) { observer_ = std::move(observer); }

    void BeginFrame();

private:
    static size_t Index(KeyCode k) { return static_cast<size_t>(k); }
    enum class EventKind { KeyDown, KeyUp, TouchDown, TouchMove, TouchUp };
    struct Event {
        EventKind kind;
        int code;
        Vec2 position;
    };
    struct Finger {
        Vec2 position{0.0f};
        Vec2 lastReported{0.0f};
        bool began = false;
        bool ending = false;
        int tapCount = 1;
    };

    std::deque<Event> pending_;
    std::array<bool, static_cast<size_t>(KeyCode::Count)> held_{}, down_{}, up_{};
    std::map<int, Finger> fingers_;
    std::vector<Touch> touches_;
    Vec2 mousePosition_{0.0f};
    bool mouseHeld_ = false, mouseDown_ = false, mouseUp_ = false;
    Vec2 stickAxis_{0.0f};
    bool stickHeld_ = false;
    std::function<void(const InputEvent&)> observer_;
};

} // namespace platform
