#include "scene/component_registrations.h"

namespace scene {

// Engine components (colliders, bodies, widgets, ...) as the data files name them.
void RegisterEngineComponents(ComponentRegistry& /*registry*/) {}

} // namespace scene
