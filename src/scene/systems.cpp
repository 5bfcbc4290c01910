#include "scene/game_scene.h"

namespace scene {

void AddEngineSystems(platform::Scene& /*scene*/) {
    // Physics, HUD, tweens, animation, audio, sky: added here in stepping order as they land.
}

} // namespace scene
