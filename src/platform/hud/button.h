#pragma once

// A HUD button: a widget bound to parameterless entry points by name. Touches reach it through the Hud's
// routing, scenarios through the Hud's ButtonDriver; both go through Press/Release here, so a button is
// pressed at most once at a time and every press gets exactly one release.

#include <string>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

// Implemented by game components on the button's object (joystick, colour picker, hold-to-eat) to hear
// what the touch does. Button::lastTouchPosition() holds the touch's screen point during each call.
class ButtonListener {
public:
    virtual ~ButtonListener() = default;
    virtual void OnButtonPressed(bool /*pressed*/) {}
    virtual void OnButtonDrag(Vec2 /*delta*/) {}
    virtual void OnButtonHover(bool /*hovered*/) {}
};

class Button : public Component {
public:
    std::string onClick;   // on a release still over the button
    std::string onPress;   // optional
    std::string onRelease; // optional; a press always ends in one, clicked or not
    // A greyed-out button still blocks touches but cannot be pressed.
    bool isEnabled = true;

    bool pressed() const { return pressed_; }
    bool hovered() const { return hovered_; }
    Vec2 lastTouchPosition() const { return lastTouch_; }
    // Whether any of the three entries names this entry point.
    bool IsBoundTo(std::string_view entry) const;
    // Visible, with this component enabled and isEnabled set.
    bool CanPress() const;

    // What touch routing and the button driver call. Press returns false when the button cannot be
    // pressed or is already down. Release does nothing unless pressed; it clicks only if asked and the
    // button can still be pressed.
    bool Press(Vec2 touch);
    void Drag(Vec2 touch, Vec2 delta);
    void Release(Vec2 touch, bool click);
    void SetHovered(bool hovered);

    void Awake() override;

private:
    template <class Fn> void Notify(Fn&& fn);
    void CallEntry(const std::string& entry);

    bool pressed_ = false;
    bool hovered_ = false;
    Vec2 lastTouch_{0.0f};
};

} // namespace platform
