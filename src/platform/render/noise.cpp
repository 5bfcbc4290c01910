#include "platform/render/noise.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "platform/math.h"

namespace platform {

namespace {

// A fixed shuffle of 0..255, doubled so lookups never wrap; generated at compile time from a fixed seed so
// the noise is the same on every build.
constexpr std::array<uint8_t, 512> MakePermutation() {
    std::array<uint8_t, 256> perm{};
    for (int i = 0; i < 256; ++i)
        perm[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    uint32_t s = 0x2545F491u;
    for (int i = 255; i > 0; --i) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        auto j = static_cast<size_t>(s % static_cast<uint32_t>(i + 1));
        uint8_t t = perm[static_cast<size_t>(i)];
        perm[static_cast<size_t>(i)] = perm[j];
        perm[j] = t;
    }
    std::array<uint8_t, 512> out{};
    for (size_t i = 0; i < 512; ++i)
        out[i] = perm[i & 255];
    return out;
}

constexpr std::array<uint8_t, 512> kPerm = MakePermutation();

// The sum of four unit-gradient corners never exceeds this in magnitude.
constexpr float kMaxRaw = 0.70710678f;

float Fade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}

// Eight unit gradients: the axes and the diagonals.
float Grad(int hash, float x, float y) {
    constexpr float d = 0.70710678f;
    switch (hash & 7) {
    case 0:
        return x;
    case 1:
        return -x;
    case 2:
        return y;
    case 3:
        return -y;
    case 4:
        return (x + y) * d;
    case 5:
        return (y - x) * d;
    case 6:
        return (x - y) * d;
    default:
        return -(x + y) * d;
    }
}

// The lattice cell of a coordinate, folded into the table's period without overflowing an int.
int Cell(double floored) {
    double m = std::fmod(floored, 256.0);
    if (m < 0.0)
        m += 256.0;
    return static_cast<int>(m) & 255;
}

int P(int i) {
    return kPerm[static_cast<size_t>(i)];
}

} // namespace

float PerlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0.5f;
    double fx = std::floor(static_cast<double>(x));
    double fy = std::floor(static_cast<double>(y));
    auto xf = static_cast<float>(static_cast<double>(x) - fx);
    auto yf = static_cast<float>(static_cast<double>(y) - fy);
    int xi = Cell(fx);
    int yi = Cell(fy);
    float u = Fade(xf);
    float v = Fade(yf);
    int aa = P(P(xi) + yi), ab = P(P(xi) + yi + 1);
    int ba = P(P(xi + 1) + yi), bb = P(P(xi + 1) + yi + 1);
    float bottom = Mix(Grad(aa, xf, yf), Grad(ba, xf - 1.0f, yf), u);
    float top = Mix(Grad(ab, xf, yf - 1.0f), Grad(bb, xf - 1.0f, yf - 1.0f), u);
    float n = Mix(bottom, top, v);
    return math::Clamp01(0.5f + n * (0.5f / kMaxRaw));
}

} // namespace platform
