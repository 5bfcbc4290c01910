#include "platform/float_json.h"

#include <charconv>
#include <cmath>

namespace platform {

std::string ShortestFloatText(float value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

nlohmann::json FloatToJson(float value) {
    if (!std::isfinite(value))
        return nullptr;
    const std::string text = ShortestFloatText(value);
    double pretty = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), pretty);
    // The double nearest that decimal prints as the decimal. Should narrowing it ever land on another float,
    // the exact widening is still the same value.
    return static_cast<float>(pretty) == value ? pretty : static_cast<double>(value);
}

} // namespace platform
