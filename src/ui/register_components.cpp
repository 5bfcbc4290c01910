/*
 * Tells the scene loader how to build the UI components from data. Each registration pairs a type
 * name with a function that adds the component, reads its plain values and passes its references
 * to the build context's Wire. RegisterUiComponents is the entry point and must run on a registry
 * before scenes naming these types are built from it.
 */
#include "core/sim_manager.h"
#include "platform/audio/audio.h"
#include "platform/hud/widget.h"
#include "scene/component_registrations.h"
#include "ui/audio_manager.h"
#include "ui/custom_keyboard_script.h"
#include "ui/loading_screen.h"

namespace {

void RegisterAudioAndLoading(scene::ComponentRegistry& registry) {
    // Not a component: the settings page's sounds for the scene's game manager, kept with the page.
    registry.Register("SettingsSounds",
                      [](platform::GameObject&, const scene::DataReader& p, scene::BuildContext& ctx) {
                          platform::AudioClip up = scene::ReadAudioClip(p, "volumeUpSoundClip", 0.2f);
                          platform::AudioClip down = scene::ReadAudioClip(p, "volumeDownSoundClip", 0.2f);
                          // The clips are captured by value so the callback does not depend on
                          // this function's locals. The context is captured by reference and must
                          // still exist when the callback runs.
                          ctx.Wire(p, [&ctx, up, down](const scene::DataReader&) {
                              // Without a SimManager in the scene the clips are simply not used.
                              if (SimManager* sm = ctx.scene().FindComponent<SimManager>(true)) {
                                  sm->volumeUpSoundClip = up;
                                  sm->volumeDownSoundClip = down;
                              }
                          });
                      });
    registry.Register("AudioManager",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
                          AudioManager& m = o.AddComponent<AudioManager>();
                          // A source on the same object is the starting value. It is set before
                          // Wire receives the field, because setting it later could overwrite a
                          // wired one.
                          m.myAudioSource = o.GetComponent<platform::AudioSource>();
                          ctx.Wire(p, "allAmbientAudios", m.allAmbientAudios);
                          ctx.Wire(p, "myAudioSource", m.myAudioSource);
                      });
    registry.Register("AsynchLoadLevelHandler",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext&) {
                          int index = p.Int("levelToLoadIndex", 0);
                          // Checked before the component is added. Zero is valid and is also the
                          // default.
                          if (index < 0)
                              p.FailAt("levelToLoadIndex", "must not be negative");
                          o.AddComponent<AsynchLoadLevelHandler>().levelToLoadIndex = index;
                      });
    registry.Register("LoadLevelButton",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext&) {
                          auto& b = o.AddComponent<LoadLevelButton>();
                          b.normalTex = p.String("normalTex", "");
                          b.hoverTex = p.String("hoverTex", "");
                          b.loadLevel = p.Int("loadLevel", 0);
                          if (b.loadLevel < 0)
                              p.FailAt("loadLevel", "must not be negative");
                      });
}

} // namespace

void RegisterUiComponents(scene::ComponentRegistry& registry) {
    RegisterAudioAndLoading(registry);
    // The keyboard hides its own panel; the display is a label by id.
    registry.Register("CustomKeyboardScript",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
                          CustomKeyboardScript* k = &o.AddComponent<CustomKeyboardScript>();
                          // The panel starts as the keyboard's own object, so Hide has something
                          // to close even when the data names no keyboardPanel.
                          k->keyboardPanel = &o;
                          ctx.Wire(p, "keyboardPanel", k->keyboardPanel);
                          ctx.Wire(p, "curNameDisplay", k->curNameDisplay);
                      });
}
