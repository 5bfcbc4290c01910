/*
 * Reads colours out of a texture, either one pixel or a blend of the four around a point.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <cmath>

namespace platform {

Color Texture2D::GetPixel(int x, int y) const {
    if (!valid())
        return Color::White();
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    if (!valid())
        return Color::White();
    // A NaN would pass through clamp and make the cast to int undefined.
    if (!std::isfinite(u))
        u = 0.0f;
    if (!std::isfinite(v))
        v = 0.0f;
    // Pixel centres sit at half units: with width 4, u = 0.5 gives 1.5, an even mix of pixels 1
    // and 2; u = 0 gives -0.5, where GetPixel clamps x0 = -1 to 0.
    float fx = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(width) - 0.5f;
    float fy = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(height) - 0.5f;
    int x0 = static_cast<int>(std::floor(fx));
    int y0 = static_cast<int>(std::floor(fy));
    float tx = fx - static_cast<float>(x0);
    float ty = fy - static_cast<float>(y0);
    Color top = Lerp(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
    Color bottom = Lerp(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
    return Lerp(top, bottom, ty);
}

} // namespace platform
