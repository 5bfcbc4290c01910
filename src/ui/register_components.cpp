#include "platform/hud/widget.h"
#include "scene/component_registrations.h"
#include "ui/custom_keyboard_script.h"

void RegisterUiComponents(scene::ComponentRegistry& registry) {
    // The keyboard hides its own panel; the display is a label by id.
    registry.Register("CustomKeyboardScript", [](platform::GameObject& o, const scene::DataReader& p,
                                                 scene::BuildContext& ctx) {
        CustomKeyboardScript* k = &o.AddComponent<CustomKeyboardScript>();
        k->keyboardPanel = &o;
        ctx.Defer([&ctx, params = p.value(), file = p.file(), pointer = p.pointer(), k] {
            scene::DataReader data(params, file, pointer);
            if (data.Has("keyboardPanel"))
                k->keyboardPanel = &ctx.Require(data, "keyboardPanel");
            if (data.Has("curNameDisplay")) {
                k->curNameDisplay = ctx.Require(data, "curNameDisplay").GetComponent<platform::Label>();
                if (!k->curNameDisplay)
                    data.FailAt("curNameDisplay", "the object has no Label");
            }
        });
    });
}
