#include "scene/component_registrations.h"

void RegisterPlayerComponents(scene::ComponentRegistry& /*registry*/) {}
