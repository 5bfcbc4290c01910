#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A tint as saved; the engine maps it to its own colour type.
struct StoredColor {
    float r, g, b, a;

    bool operator==(const StoredColor&) const = default;
};

constexpr StoredColor kOpaqueWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Base64 with the standard alphabet and '=' padding.
std::string EncodeBase64(std::string_view bytes);
// Strict: any character outside the alphabet, misplaced or missing padding, or non-zero padding bits
// gives nullopt.
std::optional<std::string> DecodeBase64(std::string_view text);

// Saved as Base64 of a type tag byte (0: list of floats) followed by little-endian IEEE floats r, g, b, a.
std::string EncodeColor(StoredColor color);
// Anything unreadable reads as opaque white; extra floats past the fourth are ignored.
StoredColor DecodeColor(const std::string& text);

} // namespace platform
