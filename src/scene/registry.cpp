#include "scene/demo_components.h"
#include "scene/game_scene.h"

namespace scene {

ComponentRegistry BuildComponentRegistry() {
    ComponentRegistry registry;
    RegisterDemoComponents(registry);
    return registry;
}

} // namespace scene
