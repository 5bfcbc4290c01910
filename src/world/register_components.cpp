#include "scene/component_registrations.h"

void RegisterWorldComponents(scene::ComponentRegistry& /*registry*/) {}
