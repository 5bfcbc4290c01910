#pragma once

// Scene-wide render settings (fog, ambient light) and quality levels, as state.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

struct RenderSettings {
    bool fog = false;
    Color fogColor = Color::Grey();
    float fogStartDistance = 0.0f;
    float fogEndDistance = 300.0f; // linear fog
    Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};
};

// Named quality levels by index. A platform may have none.
class QualitySettings {
public:
    static std::vector<std::string> DefaultNames();

    explicit QualitySettings(std::vector<std::string> names = DefaultNames());

    const std::vector<std::string>& names() const { return names_; }
    int count() const { return static_cast<int>(names_.size()); }
    // -1 when there are no levels.
    int level() const { return level_; }
    // Empty when there are no levels.
    const std::string& levelName() const;
    // Clamps into range and returns whether the index was in range. Does nothing without levels.
    bool SetLevel(int index);
    int changeCount() const { return changeCount_; }

private:
    std::vector<std::string> names_;
    int level_ = -1;
    int changeCount_ = 0;
};

class RenderState : public SceneSystem {
public:
    // The scene's render state, added on first use.
    static RenderState& Of(Scene& scene);

    RenderSettings settings;
    QualitySettings quality;

    nlohmann::json ToJson() const;
};

} // namespace platform
