#include "scene/component_registrations.h"

void RegisterCoreComponents(scene::ComponentRegistry& /*registry*/) {}
