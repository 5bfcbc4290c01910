#include "scene/component_registrations.h"

void RegisterWildlifeComponents(scene::ComponentRegistry& /*registry*/) {}
