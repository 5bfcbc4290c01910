#include "scene/component_registrations.h"

void RegisterQuestComponents(scene::ComponentRegistry& /*registry*/) {}
