#include "scene/component_registrations.h"

void RegisterHerdComponents(scene::ComponentRegistry& /*registry*/) {}
