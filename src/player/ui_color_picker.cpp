/*
 * Converts between places on the screen and colours of the spectrum: GetColor samples the texture
 * at the thumb's centre, and UpdateThumbPosition moves the thumb to the last touch. The button
 * callbacks run them in that order, storing the sample in mValue, which a drag then passes to
 * SimManager.
 */
#include "player/ui_color_picker.h"

#include <algorithm>
#include <cmath>

#include "core/sim_manager.h"
#include "platform/hud/widget.h"
#include "platform/input.h"

UIColorPicker* UIColorPicker::current = nullptr;

namespace {

platform::Widget* WidgetOf(const platform::ObjectRef& o) {
    return o ? o->GetComponent<platform::Widget>() : nullptr;
}

} // namespace

void UIColorPicker::SetValue(const platform::Color& c) {
    if (c == mValue)
        return;
    current = this;
    mValue = c;
    current = nullptr;
}

platform::Color UIColorPicker::GetColor() const {
    platform::Widget* area = WidgetOf(colorSpectrum);
    platform::Widget* knob = WidgetOf(thumb);
    if (!area || !knob)
        return mValue;
    platform::Rect rect = area->ScreenRect();
    // An area without size would make the divisions below fail, so the last value stands.
    if (rect.size.x <= 0.0f || rect.size.y <= 0.0f)
        return mValue;
    platform::Vec2 offset = knob->ScreenRect().center() - rect.center();
    // Moves the origin from the centre to the edge: on a spectrum 200 wide, an offset of 50 gives
    // 150 / 200 = 0.75.
    float u = (offset.x + rect.size.x / 2.0f) / rect.size.x;
    float v = (offset.y + rect.size.y / 2.0f) / rect.size.y;
    return spectrum.GetPixelBilinear(u, v);
}

void UIColorPicker::UpdateThumbPosition() {
    platform::Widget* area = WidgetOf(colorSpectrum);
    platform::Widget* knob = WidgetOf(thumb);
    auto* button = gameObject().GetComponent<platform::Button>();
    if (!area || !knob || !button)
        return;
    platform::Vec2 touch = button->lastTouchPosition();
    touch.x = std::clamp(touch.x, 0.0f, platform::kReferenceWidth);
    touch.y = std::clamp(touch.y, 0.0f, platform::kReferenceHeight);
    platform::Rect rect = area->ScreenRect();
    platform::Vec2 half = rect.size * 0.5f;
    platform::Vec2 knobHalf = knob->ScreenRect().size * 0.5f;
    platform::Vec2 local = touch - rect.center();
    if (circular) {
        // With a spectrum 200 wide and a thumb 20 wide the reach is 90, so a touch 120 from the
        // centre is scaled by 0.75.
        float reach = std::max(0.0f, half.x - knobHalf.x);
        float d = std::hypot(local.x, local.y);
        if (d > reach && d > 0.0f)
            local *= reach / d;
    } else {
        // A thumb larger than the spectrum gets a reach of 0 and stays centred.
        platform::Vec2 reach = glm::max(half - knobHalf, platform::Vec2(0.0f));
        local = glm::clamp(local, -reach, reach);
    }
    knob->SetScreenPosition(rect.center() + local);
}

void UIColorPicker::Start() {
    SetValue(GetColor());
}

void UIColorPicker::OnButtonPressed(bool pressed) {
    if (!pressed)
        return;
    SetValue(GetColor());
    UpdateThumbPosition();
}

void UIColorPicker::OnButtonDrag(platform::Vec2) {
    SetValue(GetColor());
    UpdateThumbPosition();
    if (SimManager* sm = SimManager::instance)
        sm->ApplyTint(mValue);
}
