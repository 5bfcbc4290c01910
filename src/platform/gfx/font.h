#pragma once

// A baked font atlas (stb_truetype) and text layout in reference pixels. The atlas is one channel of
// coverage; its bottom-right texel is solid so shapes and text share one texture.

#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

namespace platform::gfx {

struct GlyphQuad {
    Vec2 min, max;     // pixels at the requested size, y down, relative to the pen on the baseline
    Vec2 uvMin, uvMax; // in the atlas
};

class Font {
public:
    static constexpr int kAtlasSize = 1024;
    static constexpr float kBakedSize = 40.0f;

    // Null with a message when the file cannot be read or packed.
    static std::unique_ptr<Font> Load(const std::string& path, std::string& error);

    const std::vector<unsigned char>& atlas() const { return atlas_; }
    Vec2 solidUv() const;

    // Codepoints outside the baked range draw as '?'.
    float Advance(uint32_t codepoint, float size) const;
    GlyphQuad Quad(uint32_t codepoint, float size) const;
    float ascent(float size) const { return ascent_ * size / kBakedSize; }
    float lineHeight(float size) const { return size * 1.2f; }

    float Measure(const std::string& utf8, float size) const;
    // Splits at spaces (and explicit newlines) so no line is wider than maxWidth when a word break can
    // help; a single long word stays on its own line.
    std::vector<std::string> Wrap(const std::string& utf8, float size, float maxWidth) const;

    static std::vector<uint32_t> Decode(const std::string& utf8);

private:
    struct Packed;
    Font() = default;
    const void* Find(uint32_t codepoint) const;

    std::vector<unsigned char> atlas_;
    std::shared_ptr<Packed> packed_;
    float ascent_ = 30.0f;
};

} // namespace platform::gfx
