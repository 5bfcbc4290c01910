/*
 * Turns a finger or the host's stick into one thumb position and an output vector. Both sources go
 * through Press, Drag and Release, with stickDriving_ telling which one owns the current press.
 * Press fixes the origin in userInitTouchPos, Drag measures from it and writes position, and
 * Release recentres everything. When centerOnPress is set, the widgets also fade out at rest and
 * return on a press.
 */
#include "player/ui_joystick.h"

#include <cmath>

#include "platform/hud/hud_tween.h"
#include "platform/hud/widget.h"

namespace {

// A fully deflected host stick is a thumb pushed against the rim, not resting exactly on it: the rim rule
// is what updates the output when the stick is not analog.
constexpr float kRimPush = 1.05f;
constexpr float kFullDeflection = 0.999f;

// Screen y grows downward and stick y upward; ToScreen is the reverse.
platform::Vec2 ToStick(platform::Vec2 screen) {
    return {screen.x, -screen.y};
}

platform::Vec2 ToScreen(platform::Vec2 stick) {
    return {stick.x, -stick.y};
}

platform::Widget* WidgetOf(const platform::ObjectRef& ref) {
    return ref ? ref->GetComponent<platform::Widget>() : nullptr;
}

} // namespace

void UIJoystick::Awake() {
    platform::RequireWidget(gameObject());
}

void UIJoystick::OnEnable() {
    ResetJoystick();
}

void UIJoystick::Start() {
    if (centerOnPress)
        StartFadeOut();
}

void UIJoystick::Update() {
    const platform::Input& input = scene().input();
    // The host's stick can begin only when no finger is pressing, and continues only while it
    // still owns the press.
    if (input.stickHeld() && (!mPressed || stickDriving_)) {
        platform::Vec2 centre = BaseCentre();
        if (!stickDriving_) {
            stickDriving_ = true;
            Press(centre);
            // Press may have moved the widgets, so the centre is read again.
            centre = BaseCentre();
        }
        platform::Vec2 axis = input.stickAxis();
        platform::Vec2 push = axis * radius;
        if (std::sqrt(axis.x * axis.x + axis.y * axis.y) >= kFullDeflection)
            push *= kRimPush;
        Drag(centre + ToScreen(push));
    } else if (!input.stickHeld() && stickDriving_) {
        stickDriving_ = false;
        Release();
    }
}

void UIJoystick::OnButtonPressed(bool pressed) {
    if (pressed) {
        stickDriving_ = false; // a finger takes the stick over from the host's
        Press(ButtonTouch());
    } else if (mPressed && !stickDriving_) {
        Release();
    }
}

void UIJoystick::OnButtonDrag(platform::Vec2 /*delta*/) {
    if (mPressed && !stickDriving_)
        Drag(ButtonTouch());
}

void UIJoystick::Press(platform::Vec2 screenPoint) {
    if (!target)
        return;
    mPressed = true;
    StopRoutine("FadeOut");

    float now = static_cast<float>(scene().time().unscaledTime);
    // The very first press has no earlier one to pair with, whenever it comes.
    if (hasTapped_ && now < lastTapTime + doubleTapTimeWindow) {
        if (doubleTapMessageTarget && !doubleTabMethodeName.empty()) {
            doubleTapMessageTarget->SendMessage(doubleTabMethodeName);
            ++tapCount;
        }
    } else {
        tapCount = 1;
    }
    lastTapTime = now;
    hasTapped_ = true;

    if (centerOnPress) {
        // The touch itself becomes the origin, so the stick starts from zero wherever it is
        // pressed.
        platform::Vec2 p = ToStick(screenPoint);
        userInitTouchPos = platform::Vec3(p.x, p.y, 0.0f);
        for (const platform::ObjectRef& w : widgetsToFade)
            if (w)
                platform::TweenColor::Begin(*w.Get(), 0.1f, platform::Color::White(), platform::Ease::InSine);
        for (const platform::ObjectRef& node : widgetsToCenter)
            if (platform::Widget* widget = WidgetOf(node))
                widget->SetScreenPosition(screenPoint);
    } else {
        // Here the origin is the thumb's centre, so a press off-centre deflects the stick at once.
        platform::Vec2 thumb =
            ToStick(WidgetOf(target) ? WidgetOf(target)->ScreenRect().center() : screenPoint);
        userInitTouchPos = platform::Vec3(thumb.x, thumb.y, 0.0f);
        Drag(screenPoint);
    }
}

void UIJoystick::Drag(platform::Vec2 screenPoint) {
    platform::Widget* thumb = WidgetOf(target);
    if (!thumb)
        return;
    platform::Vec2 p = ToStick(screenPoint);
    platform::Vec2 origin(userInitTouchPos.x, userInitTouchPos.y);
    platform::Vec2 offset = p - origin;
    if (offset.x != 0.0f || offset.y != 0.0f)
        offset = {offset.x * scale.x, offset.y * scale.y};
    thumb->SetScreenPosition(ToScreen(origin + offset));

    // Read back relative to the thumb's parent: dead zone and radius are measured from there, not
    // from the touch origin.
    platform::Vec2 local = ToStick(thumb->position);
    float length = std::sqrt(local.x * local.x + local.y * local.y);
    // With a dead zone of 10 and a radius of 100, length 5 snaps to zero and 125 is scaled by 0.8
    // onto the rim. At 50 the thumb moves, but position changes only with analogOutput.
    if (length < deadZone) {
        local = platform::Vec2(0.0f);
        position = local;
        thumb->position = local;
    } else if (length > radius) {
        local *= radius / length;
        thumb->position = ToScreen(local);
        position = local;
    }
    if (analogOutput)
        position = local;
    if (normalize && radius > 0.0f)
        position = position / radius * platform::math::InverseLerp(radius, deadZone, 1.0f);
}

void UIJoystick::Release() {
    mPressed = false;
    ResetJoystick();
}

void UIJoystick::ResetJoystick() {
    tapCount = 0;
    position = platform::Vec2(0.0f);
    if (platform::Widget* thumb = WidgetOf(target))
        thumb->position = platform::Vec2(0.0f);
    if (centerOnPress)
        StartFadeOut();
}

void UIJoystick::Disable() {
    gameObject().SetActive(false);
}

platform::Vec2 UIJoystick::ButtonTouch() const {
    if (const auto* button = gameObject().GetComponent<platform::Button>())
        return button->lastTouchPosition();
    return BaseCentre();
}

platform::Vec2 UIJoystick::BaseCentre() const {
    platform::Widget* thumb = WidgetOf(target);
    if (!thumb)
        return platform::Vec2(0.0f);
    if (platform::Widget* base = thumb->parentWidget())
        return base->ScreenRect().center();
    return thumb->ScreenRect().center();
}

void UIJoystick::StartFadeOut() {
    // No fade starts on an inactive object; OnEnable resets the stick and so asks for it again.
    if (!gameObject().activeInHierarchy())
        return;
    StopRoutine("FadeOut");
    StartRoutine("FadeOut", FadeOut());
}

platform::TimedRoutine UIJoystick::FadeOut() {
    co_await platform::Wait(fadeOutDelay);
    for (const platform::ObjectRef& w : widgetsToFade) {
        platform::Widget* widget = WidgetOf(w);
        if (!widget)
            continue;
        // Taken after the delay, so the fade starts from the current colour and changes only its
        // alpha.
        platform::Color faded = widget->color;
        faded.a = fadeOutAlpha;
        platform::TweenColor::Begin(*w.Get(), 0.5f, faded, platform::Ease::OutSine);
    }
}
