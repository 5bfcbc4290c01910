/*
 * Gathers the component types of the engine, the demo and each game subsystem into one registry,
 * where a later registration replaces an earlier one of the same name without an error.
 */
#include "scene/component_registrations.h"
#include "scene/demo_components.h"
#include "scene/game_scene.h"

namespace scene {

ComponentRegistry BuildComponentRegistry() {
    ComponentRegistry registry;
    RegisterEngineComponents(registry);
    RegisterDemoComponents(registry);
    RegisterCoreComponents(registry);
    RegisterPlayerComponents(registry);
    RegisterHerdComponents(registry);
    RegisterWildlifeComponents(registry);
    RegisterProgressionComponents(registry);
    RegisterQuestComponents(registry);
    RegisterWorldComponents(registry);
    RegisterUiComponents(registry);
    return registry;
}

} // namespace scene
