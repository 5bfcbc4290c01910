/*
 * Works out where widgets lie on the reference screen and how opaque they are. Resolve and
 * ResolveParent call each other up the parent chain until the screen itself is the parent, then
 * build the rects on the way back down. Nothing is cached, so a change to an ancestor shows in the
 * next call.
 */
#include "platform/hud/widget.h"

#include <cmath>

#include "platform/hud/hud.h"
#include "platform/input.h"

namespace platform {

namespace {

float SafeDiv(float a, float b) {
    return b != 0.0f ? a / b : 0.0f;
}

// NaN fails both comparisons in Clamp and would pass through unchanged.
float Clamp01OrZero(float v) {
    return std::isnan(v) ? 0.0f : math::Clamp01(v);
}

} // namespace

bool Rect::Contains(Vec2 p) const {
    return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y;
}

Vec2 AnchorPoint(AnchorPreset preset) {
    // The presets run row by row in threes: BottomLeft is 6, so column 0 and row 2 give (0, 1).
    int i = static_cast<int>(preset);
    if (i < 0 || i > 8)
        return {0.5f, 0.5f};
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

Widget* Widget::parentWidget() const {
    // Starting at the parent object keeps a widget from finding itself, which would make Resolve
    // recurse without end.
    Transform* p = transform().parent();
    return p ? p->gameObject().GetComponentInParent<Widget>() : nullptr;
}

void Widget::ResolveParent(Rect& rect, Vec2& lossyScale) const {
    if (Widget* parent = parentWidget()) {
        parent->Resolve(rect, lossyScale);
        return;
    }
    rect = Rect{{0.0f, 0.0f}, {kReferenceWidth, kReferenceHeight}};
    lossyScale = Vec2(1.0f);
}

void Widget::Resolve(Rect& rect, Vec2& lossyScale) const {
    Rect parentRect;
    Vec2 parentScale;
    ResolveParent(parentRect, parentScale);
    // The offset uses the parent's scale, not the widget's own. A default 100x100 widget at
    // position (10, 0) on the screen has its pivot at (650, 360) and its corner at (600, 310).
    Vec2 pivotPoint = parentRect.min + anchor * parentRect.size + position * parentScale;
    lossyScale = parentScale * scale;
    rect.size = size * lossyScale;
    rect.min = pivotPoint - pivot * rect.size;
}

Rect Widget::ScreenRect() const {
    Rect r;
    Vec2 s;
    Resolve(r, s);
    return r;
}

Vec2 Widget::LossyScale() const {
    Rect r;
    Vec2 s;
    Resolve(r, s);
    return s;
}

float Widget::EffectiveAlpha() const {
    float a = alpha;
    for (Widget* w = parentWidget(); w; w = w->parentWidget())
        a *= w->alpha;
    return a;
}

void Widget::SetScreenPosition(Vec2 screenPoint) {
    Rect parentRect;
    Vec2 parentScale;
    ResolveParent(parentRect, parentScale);
    // Resolve's pivot sum solved for position; an axis whose parent scale is zero gets offset 0.
    Vec2 offset = screenPoint - (parentRect.min + anchor * parentRect.size);
    position = {SafeDiv(offset.x, parentScale.x), SafeDiv(offset.y, parentScale.y)};
}

bool Widget::IsVisible() const {
    return isActiveAndEnabled() && !gameObject().isDestroyed();
}

void Widget::Awake() {
    if (Hud* hud = scene().GetSystem<Hud>())
        hud->Track(*this);
}

Widget& RequireWidget(GameObject& object) {
    if (Widget* w = object.GetComponent<Widget>())
        return *w;
    return object.AddComponent<Widget>();
}

void Slider::SetValue(float v) {
    value_ = Clamp01OrZero(v);
}

void Sprite::SetFillAmount(float fill) {
    fillAmount_ = Clamp01OrZero(fill);
}

} // namespace platform
