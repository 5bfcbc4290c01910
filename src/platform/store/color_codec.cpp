/*
 * Turns a tint into text for saving and back. EncodeColor packs a tag byte and four floats into 17
 * bytes, which EncodeBase64 spells as 24 characters. DecodeColor goes back through DecodeBase64
 * and checks the length and the tag before it reads a float. The decoder's lookup table is built
 * at compile time from the encoder's own alphabet, so the two directions cannot drift apart.
 */
#include "platform/store/color_codec.h"

#include <array>
#include <bit>
#include <cstdint>

namespace platform {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kFloatListTag = 0;

constexpr std::array<int8_t, 256> MakeReverse() {
    std::array<int8_t, 256> table{};
    table.fill(-1);
    // Stops at 64 to leave out the literal's closing NUL, which must stay at -1 to be refused.
    for (int i = 0; i < 64; ++i) {
        table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    }
    return table;
}
constexpr std::array<int8_t, 256> kReverse = MakeReverse();

void AppendFloat(std::string& bytes, float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    // Low byte first whatever the machine's own order: 1.0f is 0x3f800000 and is written as 00 00
    // 80 3f.
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<char>((bits >> shift) & 0xffu));
    }
}

float ReadFloat(const std::string& bytes, size_t offset) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        // Going through uint8_t prevents sign extension: 0x80 in a signed char would otherwise set
        // all the higher bits as well.
        bits |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
    }
    return std::bit_cast<float>(bits);
}

} // namespace

std::string EncodeBase64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t n = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16 |
                           static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8 |
                           static_cast<uint8_t>(bytes[i + 2]);
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(kAlphabet[(n >> 6) & 63]);
        out.push_back(kAlphabet[n & 63]);
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One leftover byte needs two characters and two need three, with '=' filling up the four:
        // "M" becomes "TQ==".
        uint32_t n = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
        if (rest == 2) {
            n |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
        }
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(rest == 2 ? kAlphabet[(n >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        // At most two characters count as padding, so the first '=' of "A===" is treated as data
        // and refused by the table.
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    }
    std::string out;
    out.reserve(text.size() / 4 * 3);
    const size_t dataChars = text.size() - padding;
    uint32_t accumulator = 0;
    int bits = 0;
    for (size_t i = 0; i < dataChars; ++i) {
        const int8_t value = kReverse[static_cast<uint8_t>(text[i])];
        if (value < 0) {
            return std::nullopt; // includes '=' anywhere but the end
        }
        // The accumulator is never cleared: bits already written out move up and fall off the top,
        // and only the low `bits` of them are still waiting.
        accumulator = (accumulator << 6) | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((accumulator >> bits) & 0xffu));
        }
    }
    // Leftover bits must be zero, so every byte string has exactly one accepted spelling.
    if ((accumulator & ((1u << bits) - 1)) != 0) {
        return std::nullopt;
    }
    return out;
}

std::string EncodeColor(StoredColor color) {
    std::string bytes(1, static_cast<char>(kFloatListTag));
    for (float channel : {color.r, color.g, color.b, color.a}) {
        AppendFloat(bytes, channel);
    }
    return EncodeBase64(bytes);
}

StoredColor DecodeColor(const std::string& text) {
    const std::optional<std::string> bytes = DecodeBase64(text);
    // Emptiness is tested first because size() - 1 would wrap round and [0] needs a byte. The
    // length must be 1 + 4n with n at least 4, so 17 and 21 bytes pass but 13 do not.
    if (!bytes || bytes->empty() || (bytes->size() - 1) % 4 != 0 ||
        static_cast<uint8_t>((*bytes)[0]) != kFloatListTag || (bytes->size() - 1) / 4 < 4) {
        return kOpaqueWhite;
    }
    return {ReadFloat(*bytes, 1), ReadFloat(*bytes, 5), ReadFloat(*bytes, 9), ReadFloat(*bytes, 13)};
}

} // namespace platform
