#pragma once

#include "scene/scene_data.h"

// Each subsystem registers the component types its data files may name, in its own folder's
// register_components.cpp. BuildComponentRegistry() calls them all.
namespace scene {
void RegisterEngineComponents(ComponentRegistry& registry);
} // namespace scene

void RegisterCoreComponents(scene::ComponentRegistry& registry);
void RegisterPlayerComponents(scene::ComponentRegistry& registry);
void RegisterHerdComponents(scene::ComponentRegistry& registry);
void RegisterWildlifeComponents(scene::ComponentRegistry& registry);
void RegisterProgressionComponents(scene::ComponentRegistry& registry);
void RegisterQuestComponents(scene::ComponentRegistry& registry);
void RegisterWorldComponents(scene::ComponentRegistry& registry);
void RegisterUiComponents(scene::ComponentRegistry& registry);
