#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/hud/hud.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_state.h"
#include "platform/sky/sky.h"
#include "platform/tween/tween_system.h"
#include "scene/game_scene.h"

namespace scene {

// Order matters: systems are stepped in the order added (physics before anything that reads poses;
// tweens before animation and audio; the HUD last so follow widgets see the cameras' final pose).
void AddEngineSystems(platform::Scene& scene) {
    scene.AddSystem<platform::PhysicsWorld>();
    scene.AddSystem<platform::TweenSystem>();
    scene.AddSystem<platform::AnimationSystem>();
    scene.AddSystem<platform::ParticleDriver>();
    scene.AddSystem<platform::AudioSystem>();
    scene.AddSystem<platform::RenderState>();
    scene.AddSystem<platform::Sky>();
    scene.AddSystem<platform::Hud>(scene);
}

} // namespace scene
