#include "platform/sky/weather.h"
#include "platform/tween/tween_system.h"
#include "scene/component_registrations.h"

namespace scene {

// Engine components as the data files name them. Keep one registration per type, alphabetical within
// each engine area, so concurrent additions do not collide.
void RegisterEngineComponents(ComponentRegistry& registry) {
    // ---- tweens and sky ----
    registry.Register("Fadeable", [](platform::GameObject& o, const DataReader&, BuildContext&) {
        o.AddComponent<platform::Fadeable>();
    });
    registry.Register("Lightning", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& l = o.AddComponent<platform::Lightning>();
        if (p.Bool("automatic", false))
            l.SetAutomatic(true);
    });
    registry.Register("WeatherController", [](platform::GameObject& o, const DataReader&, BuildContext&) {
        o.AddComponent<platform::WeatherController>();
    });
}

} // namespace scene
