#include "platform/hud/button.h"

#include <vector>

#include "platform/hud/widget.h"

namespace platform {

bool Button::IsBoundTo(std::string_view entry) const {
    return !entry.empty() && (onClick == entry || onPress == entry || onRelease == entry);
}

bool Button::CanPress() const {
    const Widget* w = gameObject().GetComponent<Widget>();
    return isEnabled && enabled() && w && w->IsVisible();
}

template <class Fn> void Button::Notify(Fn&& fn) {
    // Listeners may add components; the snapshot keeps the pass stable and Refs catch a destroy.
    std::vector<Ref<Component>> targets;
    for (auto& c : gameObject().components())
        if (dynamic_cast<ButtonListener*>(c.get()))
            targets.emplace_back(c.get());
    for (auto& ref : targets)
        if (Component* c = ref.Get())
            fn(*dynamic_cast<ButtonListener*>(c));
}

void Button::CallEntry(const std::string& entry) {
    // An entry the scene never registered is a binding mistake, not a reason to stop the frame.
    if (!entry.empty())
        scene().entryPoints().Call(entry);
}

bool Button::Press(Vec2 touch) {
    if (pressed_ || !CanPress())
        return false;
    pressed_ = true;
    lastTouch_ = touch;
    CallEntry(onPress);
    Notify([](ButtonListener& l) { l.OnButtonPressed(true); });
    return true;
}

void Button::Drag(Vec2 touch, Vec2 delta) {
    if (!pressed_)
        return;
    lastTouch_ = touch;
    Notify([delta](ButtonListener& l) { l.OnButtonDrag(delta); });
}

void Button::Release(Vec2 touch, bool click) {
    if (!pressed_)
        return;
    pressed_ = false;
    lastTouch_ = touch;
    CallEntry(onRelease);
    Notify([](ButtonListener& l) { l.OnButtonPressed(false); });
    // The release entry may have hidden or greyed the button; a click then no longer applies.
    if (click && CanPress())
        CallEntry(onClick);
}

void Button::SetHovered(bool hovered) {
    if (hovered_ == hovered)
        return;
    hovered_ = hovered;
    Notify([hovered](ButtonListener& l) { l.OnButtonHover(hovered); });
}

void Button::Awake() {
    RequireWidget(gameObject());
}

} // namespace platform
