#include "platform/hud/widget.h"
#include "scene/component_registrations.h"
#include "ui/custom_keyboard_script.h"

void RegisterUiComponents(scene::ComponentRegistry& registry) {
    // The keyboard hides its own panel; the display is a label by id.
    registry.Register("CustomKeyboardScript",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
                          CustomKeyboardScript* k = &o.AddComponent<CustomKeyboardScript>();
                          k->keyboardPanel = &o;
                          ctx.Wire(p, "keyboardPanel", k->keyboardPanel);
                          ctx.Wire(p, "curNameDisplay", k->curNameDisplay);
                      });
}
