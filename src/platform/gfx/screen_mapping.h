#pragma once

// How the 1280x720 reference screen sits in a window of any size: scaled by the shorter side (the largest
// uniform scale that fits) and centred, with bars on the other side. The world and the HUD share this
// rectangle, so a widget projected through the camera lands where its hit rect is.

#include "platform/math.h"

namespace platform::gfx {

struct ScreenMapping {
    int windowWidth = 1280;
    int windowHeight = 720;
    float scale = 1.0f;
    Vec2 offset{0.0f}; // window pixels from the top-left corner to the reference screen's origin

    static ScreenMapping Letterbox(int windowWidth, int windowHeight);

    Vec2 ToReference(Vec2 window) const { return (window - offset) / scale; }
    Vec2 ToWindow(Vec2 reference) const { return reference * scale + offset; }
    // The reference screen's rectangle in window pixels, rounded to whole pixels (what the viewport uses).
    int viewportX() const;
    int viewportY() const; // from the top
    int viewportWidth() const;
    int viewportHeight() const;
};

} // namespace platform::gfx
