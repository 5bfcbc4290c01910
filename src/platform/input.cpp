/*
 * Turns raw device events into one steady state per frame. The key and touch Feed methods only
 * queue, and BeginFrame drains the queue into held keys, fingers and their edges, then rebuilds
 * the touch list and the primary pointer from the fingers. The stick bypasses the queue. The
 * observer hears of an event when it is fed, which can be before any query shows it.
 */
#include "platform/input.h"

#include <set>

namespace platform {

void Input::FeedKey(KeyCode k, bool down) {
    pending_.push_back({down ? EventKind::KeyDown : EventKind::KeyUp, static_cast<int>(k), {}});
    if (observer_)
        observer_(
            {down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, static_cast<int>(k), {}, false});
}
void Input::FeedTouchDown(int finger, Vec2 position) {
    pending_.push_back({EventKind::TouchDown, finger, position});
    if (observer_)
        observer_({InputEvent::Kind::TouchDown, finger, position, false});
}
void Input::FeedTouchMove(int finger, Vec2 position) {
    pending_.push_back({EventKind::TouchMove, finger, position});
    if (observer_)
        observer_({InputEvent::Kind::TouchMove, finger, position, false});
}
void Input::FeedTouchUp(int finger) {
    pending_.push_back({EventKind::TouchUp, finger, {}});
    if (observer_)
        observer_({InputEvent::Kind::TouchUp, finger, {}, false});
}
void Input::FeedStick(Vec2 axis, bool held) {
    // Takes effect at once, without waiting for BeginFrame. A released stick reads as zero, though
    // the observer still gets the axis as it was fed.
    stickAxis_ = held ? axis : Vec2(0.0f);
    stickHeld_ = held;
    if (observer_)
        observer_({InputEvent::Kind::Stick, 0, axis, held});
}

void Input::BeginFrame() {
    down_.fill(false);
    up_.fill(false);
    mouseDown_ = mouseUp_ = false;

    // Fingers that ended last frame are gone now.
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        // An ended finger stays for one BeginFrame so that its Ended phase can be read, and is
        // dropped at the next.
        if (it->second.ending)
            it = fingers_.erase(it);
        else {
            it->second.began = false;
            ++it;
        }
    }

    // Apply queued events, but stop at an event that would make an edge of this frame invisible
    // (a key released or a finger lifted in the same frame it went down); it waits for the next frame.
    std::set<int> keysChanged, fingersChanged;
    // A break leaves the event and everything behind it queued, even for other keys, so the order
    // fed is kept. W pressed and released between two frames gives down in the first and up in the
    // second.
    while (!pending_.empty()) {
        const Event e = pending_.front();
        bool isKey = e.kind == EventKind::KeyDown || e.kind == EventKind::KeyUp;
        if (isKey) {
            if (keysChanged.count(e.code))
                break;
            size_t i = static_cast<size_t>(e.code);
            bool down = e.kind == EventKind::KeyDown;
            // A repeated press of a held key makes no edge and is simply consumed.
            if (held_[i] != down) {
                held_[i] = down;
                (down ? down_ : up_)[i] = true;
                keysChanged.insert(e.code);
            }
        } else if (e.kind == EventKind::TouchDown) {
            if (fingersChanged.count(e.code))
                break;
            Finger& f = fingers_[e.code];
            f.position = f.lastReported = e.position;
            f.began = true;
            f.ending = false;
            fingersChanged.insert(e.code);
        } else if (e.kind == EventKind::TouchMove) {
            auto it = fingers_.find(e.code);
            // Moves of a finger that is not down, or already lifted, are dropped. Several moves in
            // one frame leave just the last position.
            if (it != fingers_.end() && !it->second.ending)
                it->second.position = e.position;
        } else { // TouchUp
            auto it = fingers_.find(e.code);
            if (it != fingers_.end()) {
                if (fingersChanged.count(e.code))
                    break;
                it->second.ending = true;
                fingersChanged.insert(e.code);
            }
        }
        pending_.pop_front();
    }

    touches_.clear();
    for (auto& [id, f] : fingers_) {
        Touch t;
        t.fingerId = id;
        t.position = f.position;
        // Measured from the position last reported: from (100, 100), moves to (110, 100) and (130,
        // 100) in one frame give (30, 0). A new touch reports zero even if it moved in its first
        // frame.
        t.deltaPosition = f.began ? Vec2(0.0f) : f.position - f.lastReported;
        t.tapCount = f.tapCount;
        if (f.began)
            t.phase = TouchPhase::Began;
        else if (f.ending)
            t.phase = TouchPhase::Ended;
        else if (t.deltaPosition != Vec2(0.0f))
            t.phase = TouchPhase::Moved;
        else
            t.phase = TouchPhase::Stationary;
        f.lastReported = f.position;
        touches_.push_back(t);
    }

    // When finger 0 is gone the pointer keeps its last position, and the edges stay at the false
    // set at the top.
    auto primary = fingers_.find(0);
    if (primary != fingers_.end()) {
        mousePosition_ = primary->second.position;
        mouseHeld_ = !primary->second.ending;
        mouseDown_ = primary->second.began;
        mouseUp_ = primary->second.ending;
    } else {
        mouseHeld_ = false;
    }
}

} // namespace platform
