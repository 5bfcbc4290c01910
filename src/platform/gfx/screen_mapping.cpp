/*
 * Fits the reference screen into a window and rounds the resulting rectangle to whole pixels for
 * the viewport.
 */
#include "platform/gfx/screen_mapping.h"

#include <algorithm>
#include <cmath>

#include "platform/input.h"

namespace platform::gfx {

ScreenMapping ScreenMapping::Letterbox(int windowWidth, int windowHeight) {
    ScreenMapping m;
    // A window of zero size counts as one pixel, so scale stays above zero and ToReference can
    // divide by it.
    m.windowWidth = std::max(1, windowWidth);
    m.windowHeight = std::max(1, windowHeight);
    // A 1600x720 window gives ratios 1.25 and 1.0: scale is 1.0 and offset (160, 0).
    m.scale = std::min(static_cast<float>(m.windowWidth) / kReferenceWidth,
                       static_cast<float>(m.windowHeight) / kReferenceHeight);
    m.offset = Vec2((static_cast<float>(m.windowWidth) - kReferenceWidth * m.scale) * 0.5f,
                    (static_cast<float>(m.windowHeight) - kReferenceHeight * m.scale) * 0.5f);
    return m;
}

int ScreenMapping::viewportX() const {
    return static_cast<int>(std::lround(offset.x));
}
int ScreenMapping::viewportY() const {
    return static_cast<int>(std::lround(offset.y));
}
int ScreenMapping::viewportWidth() const {
    return std::max(1, static_cast<int>(std::lround(kReferenceWidth * scale)));
}
int ScreenMapping::viewportHeight() const {
    return std::max(1, static_cast<int>(std::lround(kReferenceHeight * scale)));
}

} // namespace platform::gfx
