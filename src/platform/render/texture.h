#pragma once

// A small texture held as colours, for what the game reads back from a texture (a colour spectrum under a
// picker's thumb). Row 0 is the top of the image, so v grows downwards like screen y.

#include <vector>

#include "platform/math.h"

namespace platform {

struct Texture2D {
    int width = 0;
    int height = 0;
    std::vector<Color> pixels; // row-major, width x height

    bool valid() const {
        return width > 0 && height > 0 && pixels.size() == static_cast<size_t>(width) * height;
    }
    Color GetPixel(int x, int y) const; // clamped to the edges
    // Bilinear between pixel centres; u and v outside [0, 1] take the edge. An invalid texture reads white.
    Color GetPixelBilinear(float u, float v) const;
};

} // namespace platform
