#pragma once

// The tint picker of the customization screen: a colour spectrum with a thumb the player drags over it.
// Its object carries the Button that takes the touches. Pressing moves the thumb to the finger; dragging
// also tints the horse with the colour under the thumb. The colour is read before the thumb moves, so the
// tint applied trails the thumb by one touch event, and a tap alone never tints.

#include <functional>
#include <vector>

#include "platform/hud/button.h"
#include "platform/math.h"
#include "platform/render/texture.h"
#include "platform/scene.h"

class UIColorPicker : public platform::Component, public platform::ButtonListener {
public:
    // The picker whose value is being changed, only while it changes.
    static UIColorPicker* current;

    std::vector<std::function<void()>> onChange; // kept for the data; never called
    bool circular = false;
    platform::ObjectRef colorSpectrum; // a widget; its texture is `spectrum`
    platform::Texture2D spectrum;
    platform::ObjectRef thumb;

    const platform::Color& value() const { return mValue; }
    void SetValue(const platform::Color& c);
    // The colour of the spectrum under the thumb's centre.
    platform::Color GetColor() const;
    // Puts the thumb under the last touch, kept on the spectrum.
    void UpdateThumbPosition();

    void Start() override;
    void OnButtonPressed(bool pressed) override;
    void OnButtonDrag(platform::Vec2 delta) override;

private:
    platform::Color mValue = platform::Color::White();
};
