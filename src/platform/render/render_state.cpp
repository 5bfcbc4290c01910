/*
 * Holds the quality level rules and writes a scene's render settings out as JSON. With no level
 * names the level stays -1, SetLevel refuses every index and the name is empty.
 */
#include "platform/render/render_state.h"

#include <nlohmann/json.hpp>

namespace platform {

std::vector<std::string> QualitySettings::DefaultNames() {
    return {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
}

// The count is read from names_, since the parameter has been moved from; six names start at level
// 3.
QualitySettings::QualitySettings(std::vector<std::string> names) : names_(std::move(names)) {
    // Start in the middle of the range until the player's saved choice is applied.
    level_ = names_.empty() ? -1 : count() / 2;
}

const std::string& QualitySettings::levelName() const {
    // Lasts for the whole run, so a reference to it can be returned.
    static const std::string kNone;
    return level_ < 0 ? kNone : names_[static_cast<size_t>(level_)];
}

bool QualitySettings::SetLevel(int index) {
    if (names_.empty())
        return false;
    bool inRange = index >= 0 && index < count();
    int clamped = index < 0 ? 0 : (index >= count() ? count() - 1 : index);
    // Only a real change counts: with six levels at 3, SetLevel(9) moves to 5 and returns false,
    // and a repeat leaves changeCount_ alone.
    if (clamped != level_) {
        level_ = clamped;
        ++changeCount_;
    }
    return inRange;
}

RenderState& RenderState::Of(Scene& scene) {
    if (auto* s = scene.GetSystem<RenderState>())
        return *s;
    return scene.AddSystem<RenderState>();
}

nlohmann::json RenderState::ToJson() const {
    auto color = [](const Color& c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); };
    return {{"fog", settings.fog},
            {"fogColor", color(settings.fogColor)},
            {"fogStartDistance", settings.fogStartDistance},
            {"fogEndDistance", settings.fogEndDistance},
            {"ambientLight", color(settings.ambientLight)},
            {"qualityLevel", quality.level()},
            {"qualityName", quality.levelName()},
            {"qualityLevels", quality.names()}};
}

} // namespace platform
