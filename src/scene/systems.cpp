#include "platform/sky/sky.h"
#include "platform/tween/tween_system.h"
#include "scene/game_scene.h"

namespace scene {

// Order matters: systems are stepped in the order added (physics before anything that reads poses;
// tweens before animation and audio; the HUD last so follow widgets see the cameras' final pose).
void AddEngineSystems(platform::Scene& scene) {
    scene.AddSystem<platform::TweenSystem>();
    scene.AddSystem<platform::Sky>();
}

} // namespace scene
