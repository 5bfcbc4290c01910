/*
 * Checks bilinear reads from small hand-made textures: blending between pixel centres, clamping
 * beyond the edges, and the fixed colours returned for malformed textures and NaN coordinates.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/render/texture.h"

using namespace platform;

namespace {

// A 2 x 2 texture: red, green on top; blue, white below.
Texture2D Quad() {
    return Texture2D{2, 2, {Color::Red(), Color::Green(), Color{0, 0, 1, 1}, Color::White()}};
}

void ExpectColor(Color a, Color b) {
    EXPECT_NEAR(a.r, b.r, 1e-5f);
    EXPECT_NEAR(a.g, b.g, 1e-5f);
    EXPECT_NEAR(a.b, b.b, 1e-5f);
    EXPECT_NEAR(a.a, b.a, 1e-5f);
}

TEST(Texture, BilinearSamplesBlendBetweenPixelCentresAndClampAtTheEdges) {
    Texture2D t = Quad();
    struct Case {
        float u, v;
        Color expected;
    };
    // With two pixels across, the centres lie at 0.25 and 0.75, so u = 0.5 at v = 0.25 mixes red
    // and green half and half, while (-3, 9) clamps to the bottom left pixel, blue.
    for (Case c : {Case{0.25f, 0.25f, Color::Red()}, Case{0.75f, 0.25f, Color::Green()},
                   Case{0.25f, 0.75f, Color{0, 0, 1, 1}}, Case{0.5f, 0.25f, Color{0.5f, 0.5f, 0, 1}},
                   Case{0.5f, 0.5f, Color{0.5f, 0.5f, 0.5f, 1}}, Case{0.0f, 0.0f, Color::Red()},
                   Case{-3.0f, 9.0f, Color{0, 0, 1, 1}}, Case{1.0f, 1.0f, Color::White()}}) {
        SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
        ExpectColor(t.GetPixelBilinear(c.u, c.v), c.expected);
    }
}

TEST(Texture, AMalformedTextureOrABadCoordinateReadsSafely) {
    Texture2D broken{3, 3, {Color::Red()}}; // fewer pixels than its size says
    EXPECT_FALSE(broken.valid());
    // The one stored pixel is red, so white can only be the fallback.
    ExpectColor(broken.GetPixelBilinear(0.5f, 0.5f), Color::White());
    ExpectColor(Texture2D{}.GetPixelBilinear(0.5f, 0.5f), Color::White());
    float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN reads the first pixel here, not the white fallback.
    ExpectColor(Quad().GetPixelBilinear(nan, nan), Color::Red());
}

} // namespace
