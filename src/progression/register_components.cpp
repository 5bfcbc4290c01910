#include "scene/component_registrations.h"

void RegisterProgressionComponents(scene::ComponentRegistry& /*registry*/) {}
