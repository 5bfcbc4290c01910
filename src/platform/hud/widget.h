#pragma once

// Widgets of the retained-mode HUD: a state model on the 1280x720 reference screen (origin top-left,
// y down) that a front end draws and tests read. Every widget is a scene object with a Widget component;
// showing a panel is activating its object, hiding it is deactivating it. The content kinds (Label,
// Slider, Sprite, Button, ...) are further components on the same object.
//
// Geometry: a widget sits inside its parent widget's rect (the nearest ancestor object with a Widget),
// or inside the screen when it has none. `anchor` is a normalized point of that rect, `position` a pixel
// offset from it, and `pivot` the normalized point of the widget's own rect that lands there. `size` is
// in pixels before scaling; `scale` multiplies the widget and everything under it, about its pivot.
// All of it is resolved in Widget::ScreenRect and nowhere else.

#include <string>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

// Axis-aligned, in screen pixels. Contains is half-open, so neighbouring cells never share a point.
struct Rect {
    Vec2 min{0.0f};
    Vec2 size{0.0f};
    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    bool Contains(Vec2 p) const;
};

enum class AnchorPreset { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// The normalized point of a preset: (0, 0) top-left, (1, 1) bottom-right.
Vec2 AnchorPoint(AnchorPreset preset);

class Widget : public Component {
public:
    Vec2 anchor{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0.0f}; // pixels from the anchor point, y down, in the parent's scale
    Vec2 size{100.0f, 100.0f};
    Vec2 scale{1.0f, 1.0f};
    float rotation = 0.0f; // degrees about the screen's axis, about the pivot; drawing only, never hits
    float alpha = 1.0f;    // multiplies down the widget tree; drawing only, never visibility or hits
    Color color = Color::White();
    // Panels that swallow touches, so the world behind them (camera drag, taps) ignores them. Buttons
    // always block.
    bool blocksInput = false;

    void SetAnchor(AnchorPreset preset) { anchor = AnchorPoint(preset); }
    void SetPivot(AnchorPreset preset) { pivot = AnchorPoint(preset); }

    Rect ScreenRect() const;
    // The product of the scales from the screen down to this widget.
    Vec2 LossyScale() const;
    float EffectiveAlpha() const;
    // Moves the widget so that its pivot lands on a screen point, whatever its anchor and parents.
    void SetScreenPosition(Vec2 screenPoint);

    Widget* parentWidget() const;
    // Shown: the object is active in the hierarchy, this component enabled, and not being destroyed.
    bool IsVisible() const;

    void Awake() override;

private:
    void Resolve(Rect& rect, Vec2& lossyScale) const;
    void ResolveParent(Rect& rect, Vec2& lossyScale) const;
};

// Adds a Widget to the object if it has none; kinds that need a rect call it from their creation hook.
Widget& RequireWidget(GameObject& object);

class Label : public Component {
public:
    std::string text;
    Color color = Color::White();
    // Pixels of the reference screen; zero or less fits the text to its widget's height.
    float fontSize = 0.0f;
    // Where the text sits in its widget's rect; lines wrap at the rect's width.
    AnchorPreset alignment = AnchorPreset::Center;
};

class Slider : public Component {
public:
    float value() const { return value_; }
    // Clamped to [0, 1]; NaN reads as 0.
    void SetValue(float v);

private:
    float value_ = 0.0f;
};

class Sprite : public Component {
public:
    std::string spriteName;
    Color color = Color::White();

    float fillAmount() const { return fillAmount_; }
    // Clamped to [0, 1]; NaN reads as 0.
    void SetFillAmount(float fill);

private:
    float fillAmount_ = 1.0f;
};

} // namespace platform
