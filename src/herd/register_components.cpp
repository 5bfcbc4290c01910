// The herd's components as the data files name them.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "herd/mate_aggressive_script.h"
#include "herd/mate_behavior_controller.h"
#include "herd/mate_death_timer.h"
#include "herd/mate_follow_behavior.h"
#include "herd/mate_idle_behavior.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/hud/widget.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer.h"
#include "scene/component_registrations.h"

using scene::BuildContext;
using scene::DataReader;

namespace {

// Unlengthed herd sounds last one second.
constexpr float kClipLength = 1.0f;
platform::AudioClip Clip(const DataReader& p, const std::string& key) {
    return scene::ReadAudioClip(p, key, kClipLength);
}
std::vector<platform::AudioClip> Clips(const DataReader& p, const std::string& key) {
    return scene::ReadAudioClips(p, key, kClipLength);
}

void String(const DataReader& p, const std::string& key, std::string& out) {
    out = p.String(key, out);
}
void Strings(const DataReader& p, const std::string& key, std::vector<std::string>& out) {
    if (p.Has(key))
        out = p.Strings(key);
}

void DisableUnless(platform::Component& c, const DataReader& p) {
    if (!p.Bool("enabled", true))
        c.SetEnabled(false);
}

MateBehaviorController::AgeLevel ReadAgeLevel(const DataReader& a) {
    MateBehaviorController::AgeLevel s;
    s.typeMeshes = a.Strings("typeMeshes");
    String(a, "shaderName", s.shaderName);
    s.maleScale = a.Float("maleScale", s.maleScale);
    s.femaleScale = a.Float("femaleScale", s.femaleScale);
    s.walkAnimationSpeed = a.Float("walkAnimationSpeed", s.walkAnimationSpeed);
    s.runAnimationSpeed = a.Float("runAnimationSpeed", s.runAnimationSpeed);
    s.runSpeed = a.Float("runSpeed", s.runSpeed);
    String(a, "myTag", s.myTag);
    s.howlSounds = Clips(a, "howlSounds");
    s.barkSound = Clip(a, "barkSound");
    s.floatHeight = a.Float("floatHeight", s.floatHeight);
    if (!(s.floatHeight >= 0.0f))
        a.FailAt("floatHeight", "must not be negative");
    if (s.typeMeshes.empty())
        a.FailAt("typeMeshes", "an age stage needs its body meshes");
    return s;
}

} // namespace

void RegisterHerdComponents(scene::ComponentRegistry& registry) {
    registry.Register("MateBehaviorController",
                      [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
                          auto& c = o.AddComponent<MateBehaviorController>();
                          String(p, "walkAnimationName", c.walkAnimationName);
                          String(p, "barkAnimationName", c.barkAnimationName);
                          String(p, "howlAnimationName", c.howlAnimationName);
                          String(p, "eatAnimationName", c.eatAnimationName);
                          String(p, "sleepAnimationName", c.sleepAnimationName);
                          String(p, "snuggleAnimationName", c.snuggleAnimationName);
                          String(p, "gettingCleanedAnimationName", c.gettingCleanedAnimationName);
                          String(p, "wrestleAnimationName", c.wrestleAnimationName);
                          String(p, "layDownAnimationName", c.layDownAnimationName);
                          String(p, "wakeUpAnimationName", c.wakeUpAnimationName);
                          Strings(p, "reactionAnimationNames", c.reactionAnimationNames);
                          Strings(p, "maneMeshes", c.maneMeshes);
                          c.reactionSoundClips = Clips(p, "reactionSoundClips");
                          for (const DataReader& a : p.Elements("myAgeLevels"))
                              c.myAgeLevels.push_back(ReadAgeLevel(a));
                          // Other Parts tell a foal by its tag; without the two stages a foal could not
                          // exist.
                          if (c.myAgeLevels.size() != 2)
                              p.FailAt("myAgeLevels", "expected two age stages: the adult, then the foal");
                          if (c.myAgeLevels[1].myTag != "Puppy")
                              p.FailAt("myAgeLevels", "the foal stage must be tagged \"Puppy\"");
                          if (p.Has("rayLayerMask"))
                              c.rayLayerMask = ctx.layers().Mask(p, "rayLayerMask");
                          ctx.Wire(p, "myAnimation", c.myAnimation);
                          ctx.Wire(p, "myRenderer", c.myRenderer);
                          ctx.Wire(p, "myManeRenderer", c.myManeRenderer);
                          ctx.Wire(p, "swimCollider", c.swimCollider);
                          ctx.Wire(p, "myLoveParticles", c.myLoveParticles);
                          ctx.Wire(p, "eatLoopSource", c.eatLoopSource);
                          ctx.Wire(p, "mouthTreatPosition", c.mouthTreatPosition);
                          ctx.Wire(p, "panelFollowTarget", c.panelFollowTarget);
                          ctx.Wire(p, "unicornHorn", c.unicornHorn);
                          ctx.Wire(p, "avoidanceRayTransform", c.avoidanceRayTransform);
                      });
    registry.Register("MateIdleBehavior", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& i = o.AddComponent<MateIdleBehavior>();
        i.moveSpeed = p.Float("moveSpeed", i.moveSpeed);
        i.normalSpeed = p.Float("normalSpeed", i.normalSpeed);
        i.minTiltTime = p.Float("minTiltTime", i.minTiltTime);
        i.maxTiltTime = p.Float("maxTiltTime", i.maxTiltTime);
        i.minTurnTime = p.Float("minTurnTime", i.minTurnTime);
        i.maxTurnTime = p.Float("maxTurnTime", i.maxTurnTime);
        if (i.minTiltTime > i.maxTiltTime)
            p.FailAt("minTiltTime", "must not exceed maxTiltTime");
        if (i.minTurnTime > 2.0f * i.maxTurnTime)
            p.FailAt("minTurnTime", "must not exceed twice maxTurnTime");
        Strings(p, "idleAnimationNames", i.idleAnimationNames);
        String(p, "walkAnimationName", i.walkAnimationName);
        String(p, "runAnimationName", i.runAnimationName);
        String(p, "swimAnimationName", i.swimAnimationName);
        Strings(p, "actionAnimationNames", i.actionAnimationNames);
        i.actionAnimationSounds = Clips(p, "actionAnimationSounds");
        i.babyActionAnimationSounds = Clips(p, "babyActionAnimationSounds");
        DisableUnless(i, p);
    });
    registry.Register("MateFollowBehavior", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& f = o.AddComponent<MateFollowBehavior>();
        f.followDistance = p.Float("followDistance", f.followDistance);
        if (!(f.followDistance > 0.0f))
            p.FailAt("followDistance", "must be greater than 0");
        // Below this, a member handed to wandering close by would at once be handed back, and one handed
        // to following at 12 units would never come near enough to wander again.
        if (!(MateFollowBehavior::kFarBands * f.followDistance < MateIdleBehavior::kFollowHandOverDistance))
            p.FailAt("followDistance", "30 x followDistance must stay below the 12-unit hand-over distance");
        f.movementSpeed = p.Float("movementSpeed", f.movementSpeed);
        String(p, "idleAnimationName", f.idleAnimationName);
        String(p, "prowlAnimationName", f.prowlAnimationName);
        String(p, "runForwardAnimationName", f.runForwardAnimationName);
        String(p, "walkBackwardAnimationName", f.walkBackwardAnimationName);
        String(p, "swimAnimationName", f.swimAnimationName);
        String(p, "sitAnimationName", f.sitAnimationName);
        DisableUnless(f, p);
    });
    registry.Register("MateAggressiveScript",
                      [](platform::GameObject& o, const DataReader& p, BuildContext&) {
                          auto& a = o.AddComponent<MateAggressiveScript>();
                          a.attackDistance = p.Float("attackDistance", a.attackDistance);
                          a.initAttack = p.Int("initAttack", a.initAttack);
                          a.initMovementSpeed = p.Float("initMovementSpeed", a.initMovementSpeed);
                          a.movementSpeed = a.initMovementSpeed;
                          String(p, "idleAnimationName", a.idleAnimationName);
                          String(p, "walkForwardAnimationName", a.walkForwardAnimationName);
                          Strings(p, "attackAnimationNames", a.attackAnimationNames);
                          a.attackSounds = Clips(p, "attackSounds");
                          a.CalculateAttackDamage();
                          DisableUnless(a, p);
                      });
    registry.Register("MateDeathTimer", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
        auto& t = o.AddComponent<MateDeathTimer>();
        t.mateIndex = p.Int("mateIndex");
        if (t.mateIndex < 0 || t.mateIndex > 4)
            p.FailAt("mateIndex", "expected a herd slot, 0 to 4");
        t.startTime = p.Float("startTime", t.startTime);
        if (!(t.startTime > 0.0f))
            p.FailAt("startTime", "must be greater than 0");
        t.timeLeft = t.startTime;
        ctx.Wire(p, "timerLabel", t.timerLabel);
        ctx.Wire(p, "timerSprite", t.timerSprite);
        ctx.Wire(p, "timerHand", t.timerHand);
    });
}
