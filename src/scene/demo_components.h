#pragma once

#include "scene/scene_data.h"

namespace scene {

// The engine diorama shown while scene 0 has no game manager yet.
void RegisterDemoComponents(ComponentRegistry& registry);

} // namespace scene
