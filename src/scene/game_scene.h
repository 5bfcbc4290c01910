#pragma once

#include "platform/engine.h"

namespace scene {

// Builds scene 0, the game world, from the data under assets/.
platform::SceneFactory GameSceneFactory();

} // namespace scene
