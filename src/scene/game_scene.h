#pragma once

#include <string>

#include "platform/engine.h"
#include "scene/scene_data.h"

namespace scene {

// Where the game's data lives: $WILDMANE_ASSETS if set, else the source tree's assets/.
std::string AssetsDir();

// Every component type the data files may name.
ComponentRegistry BuildComponentRegistry();

// The engine services every game scene has (physics, HUD, tweens, ...), added in stepping order.
void AddEngineSystems(platform::Scene& scene);

// Builds a scene from a data directory: layers.json, templates/*.json, world/*.json and hud/*.json (each
// folder in file-name order, so subsystems can keep their content in files of their own).
// Throws SceneDataError naming the file and field of the first problem.
void BuildSceneFromData(platform::Scene& scene, const std::string& assetsDir);

// Builds scene 0, the game world, from AssetsDir().
platform::SceneFactory GameSceneFactory();

} // namespace scene
