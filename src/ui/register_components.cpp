#include "scene/component_registrations.h"

void RegisterUiComponents(scene::ComponentRegistry& /*registry*/) {}
