/*
 * Bakes one TrueType face into a single-channel atlas at a fixed pixel size, then answers layout
 * questions by scaling the baked metrics. Load fills the atlas, the packed glyph table and the
 * ascent together, and the other methods read them without changing them. Text arrives as UTF-8:
 * Decode turns it into codepoints, Measure sums their advances, and Wrap calls Measure to choose
 * its line breaks.
 */
#include "platform/gfx/font.h"

#include <fstream>
#include <iterator>
#include <stb_truetype.h>

namespace platform::gfx {

namespace {
constexpr uint32_t kFirst = 32;
constexpr uint32_t kCount = 224; // Latin-1 printable range, 32..255
} // namespace

struct Font::Packed {
    stbtt_packedchar chars[kCount];
};

std::unique_ptr<Font> Font::Load(const std::string& path, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read the font " + path + " (Debian's fonts-dejavu-core provides it)";
        return nullptr;
    }
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::unique_ptr<Font> font(new Font());
    font->atlas_.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    font->packed_ = std::make_shared<Packed>();
    stbtt_fontinfo info;
    // The empty check comes first, so stb_truetype is not handed a buffer with no bytes.
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        error = "not a TrueType font: " + path;
        return nullptr;
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    font->ascent_ = static_cast<float>(ascent) * stbtt_ScaleForPixelHeight(&info, kBakedSize);

    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, font->atlas_.data(), kAtlasSize, kAtlasSize, 0, 1, nullptr)) {
        error = "cannot pack the font atlas";
        return nullptr;
    }
    stbtt_PackSetOversampling(&pc, 2, 2);
    int ok = stbtt_PackFontRange(&pc, ttf.data(), 0, kBakedSize, static_cast<int>(kFirst),
                                 static_cast<int>(kCount), font->packed_->chars);
    stbtt_PackEnd(&pc);
    if (!ok) {
        error = "the font does not fit its atlas: " + path;
        return nullptr;
    }
    // The solid block is written after packing, because stbtt_PackBegin clears the whole atlas.
    // Four by four texels leave a margin round the point solidUv returns, so linear filtering
    // there still reads full coverage.
    for (int y = kAtlasSize - 4; y < kAtlasSize; ++y)
        for (int x = kAtlasSize - 4; x < kAtlasSize; ++x)
            font->atlas_[static_cast<size_t>(y) * kAtlasSize + static_cast<size_t>(x)] = 255;
    return font;
}

Vec2 Font::solidUv() const {
    // With a 1024 atlas this is 1022/1024, the middle of the 4x4 solid block that Load writes.
    float c = (static_cast<float>(kAtlasSize) - 2.0f) / static_cast<float>(kAtlasSize);
    return Vec2(c, c);
}

// The pointer is untyped because the header does not expose the stb type; it points into packed_
// and is valid as long as that table.
const void* Font::Find(uint32_t codepoint) const {
    if (codepoint < kFirst || codepoint >= kFirst + kCount)
        codepoint = '?';
    return &packed_->chars[codepoint - kFirst];
}

float Font::Advance(uint32_t codepoint, float size) const {
    const auto* c = static_cast<const stbtt_packedchar*>(Find(codepoint));
    return c->xadvance * size / kBakedSize;
}

GlyphQuad Font::Quad(uint32_t codepoint, float size) const {
    const auto* c = static_cast<const stbtt_packedchar*>(Find(codepoint));
    // Offsets scale with the text size and atlas coordinates do not: at size 20 the scale is 20/40
    // = 0.5, over the same texels.
    float s = size / kBakedSize;
    float inv = 1.0f / static_cast<float>(kAtlasSize);
    GlyphQuad q;
    q.min = Vec2(c->xoff, c->yoff) * s;
    q.max = Vec2(c->xoff2, c->yoff2) * s;
    q.uvMin = Vec2(static_cast<float>(c->x0) * inv, static_cast<float>(c->y0) * inv);
    q.uvMax = Vec2(static_cast<float>(c->x1) * inv, static_cast<float>(c->y1) * inv);
    return q;
}

std::vector<uint32_t> Font::Decode(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the number of continuation bytes: 0xC3 >> 5 is 6, so one
        // follows. A stray continuation byte fits no class and gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A multi-byte sequence is rejected when it would run past the end of the string; for
        // ASCII the added 1 keeps this test false.
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
            out.push_back('?');
            ++i;
            continue;
        }
        uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc >> 6) != 2)
                bad = true;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(bad ? '?' : cp);
        // A malformed sequence consumes one byte, so a valid character straight after a broken
        // lead byte is still read.
        i += bad ? 1 : static_cast<size_t>(extra) + 1;
    }
    return out;
}

float Font::Measure(const std::string& utf8, float size) const {
    float w = 0;
    for (uint32_t cp : Decode(utf8))
        w += Advance(cp, size);
    return w;
}

std::vector<std::string> Font::Wrap(const std::string& text, float size, float maxWidth) const {
    std::vector<std::string> lines;
    size_t start = 0;
    // The <= makes empty text yield one empty line, and "a\n" yield "a" and then an empty line.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        std::string line;
        size_t pos = 0;
        while (pos <= para.size()) {
            size_t sp = para.find(' ', pos);
            std::string word = para.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos);
            std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && Measure(candidate, size) > maxWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            if (sp == std::string::npos)
                break;
            pos = sp + 1;
        }
        lines.push_back(line);
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return lines;
}

} // namespace platform::gfx
