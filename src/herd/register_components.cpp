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
constexpr scene::ClipReader Clip{1.0f};

// Builds one age stage by value. Each number passes the field's own initial value as the fallback,
// so the defaults live in the AgeLevel type and not here.
MateBehaviorController::AgeLevel ReadAgeLevel(const DataReader& a) {
    MateBehaviorController::AgeLevel s;
    s.typeMeshes = a.Strings("typeMeshes");
    scene::ReadString(a, "shaderName", s.shaderName);
    s.maleScale = a.Float("maleScale", s.maleScale);
    s.femaleScale = a.Float("femaleScale", s.femaleScale);
    s.walkAnimationSpeed = a.Float("walkAnimationSpeed", s.walkAnimationSpeed);
    s.runAnimationSpeed = a.Float("runAnimationSpeed", s.runAnimationSpeed);
    s.runSpeed = a.Float("runSpeed", s.runSpeed);
    scene::ReadString(a, "myTag", s.myTag);
    s.howlSounds = Clip.List(a, "howlSounds");
    s.barkSound = Clip(a, "barkSound");
    s.floatHeight = a.Float("floatHeight", s.floatHeight);
    // Written as a negated comparison so that a NaN is refused along with negative heights; a
    // plain test for less than zero would let NaN through.
    if (!(s.floatHeight >= 0.0f))
        a.FailAt("floatHeight", "must not be negative");
    // A stage with no body mesh would leave nothing to choose a body from, so the data is refused
    // while loading and not when the animal is first shown.
    if (s.typeMeshes.empty())
        a.FailAt("typeMeshes", "an age stage needs its body meshes");
    return s;
}

} // namespace

// Each entry pairs a type name from the data with a builder that adds the component to the object,
// then copies the data into its fields. Numbers fall back on the values the new component already
// holds, so changing a default in a component's header also changes what data without that key
// produces.
void RegisterHerdComponents(scene::ComponentRegistry& registry) {
    registry.Register("MateBehaviorController",
                      [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
                          auto& c = o.AddComponent<MateBehaviorController>();
                          scene::ReadString(p, "walkAnimationName", c.walkAnimationName);
                          scene::ReadString(p, "barkAnimationName", c.barkAnimationName);
                          scene::ReadString(p, "howlAnimationName", c.howlAnimationName);
                          scene::ReadString(p, "eatAnimationName", c.eatAnimationName);
                          scene::ReadString(p, "sleepAnimationName", c.sleepAnimationName);
                          scene::ReadString(p, "snuggleAnimationName", c.snuggleAnimationName);
                          scene::ReadString(p, "gettingCleanedAnimationName", c.gettingCleanedAnimationName);
                          scene::ReadString(p, "wrestleAnimationName", c.wrestleAnimationName);
                          scene::ReadString(p, "layDownAnimationName", c.layDownAnimationName);
                          scene::ReadString(p, "wakeUpAnimationName", c.wakeUpAnimationName);
                          scene::ReadStrings(p, "reactionAnimationNames", c.reactionAnimationNames);
                          scene::ReadStrings(p, "maneMeshes", c.maneMeshes);
                          c.reactionSoundClips = Clip.List(p, "reactionSoundClips");
                          // Stages are appended in the order the data lists them, and that order
                          // carries meaning: index 0 is the adult and index 1 the foal. The
                          // bonding code uses the same numbering when it saves an age of 1 for a
                          // newborn.
                          for (const DataReader& a : p.Elements("myAgeLevels"))
                              c.myAgeLevels.push_back(ReadAgeLevel(a));
                          // The rest of the game tells a foal by its tag; without the two stages a foal could
                          // not exist.
                          if (c.myAgeLevels.size() != 2)
                              p.FailAt("myAgeLevels", "expected two age stages: the adult, then the foal");
                          // The size check has to come first, because index 1 exists only when
                          // there are two stages. The tag must match exactly, as MateIdleBehavior
                          // compares against the same word to pick the foal's action sounds.
                          if (c.myAgeLevels[1].myTag != "Puppy")
                              p.FailAt("myAgeLevels", "the foal stage must be tagged \"Puppy\"");
                          // Without the key, the component keeps the mask it was constructed with.
                          // Layer names are resolved through the build context, which is why this
                          // builder needs ctx where the idle one leaves it unnamed.
                          if (p.Has("rayLayerMask"))
                              c.rayLayerMask = ctx.layers().Mask(p, "rayLayerMask");
                          // These fields refer to other objects or components, so they go through
                          // the context and not through the plain value readers.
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
        // Compared after both reads, so a default takes part too: data giving only a minTiltTime
        // of 8 fails against the default maximum of 7. MateIdleBehavior uses the pair as the
        // bounds of its random delays, and a third of each for the length of a turn.
        if (i.minTiltTime > i.maxTiltTime)
            p.FailAt("minTiltTime", "must not exceed maxTiltTime");
        // RandomAction draws its delay between minTurnTime and twice maxTurnTime, so that doubled
        // value is the real upper bound. With a maximum of 15, a minimum of 20 is accepted
        // although it exceeds 15, while 31 is refused.
        if (i.minTurnTime > 2.0f * i.maxTurnTime)
            p.FailAt("minTurnTime", "must not exceed twice maxTurnTime");
        scene::ReadStrings(p, "idleAnimationNames", i.idleAnimationNames);
        scene::ReadString(p, "walkAnimationName", i.walkAnimationName);
        scene::ReadString(p, "runAnimationName", i.runAnimationName);
        scene::ReadString(p, "swimAnimationName", i.swimAnimationName);
        scene::ReadStrings(p, "actionAnimationNames", i.actionAnimationNames);
        // Matched to actionAnimationNames by position. An action without a sound needs an empty
        // entry to hold its place, or the later sounds would shift onto the wrong clips.
        i.actionAnimationSounds = Clip.List(p, "actionAnimationSounds");
        i.babyActionAnimationSounds = Clip.List(p, "babyActionAnimationSounds");
        // Left until the fields are filled, so the enabled state is settled on a fully configured
        // component.
        scene::DisableUnlessEnabled(i, p);
    });
    registry.Register("MateFollowBehavior", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& f = o.AddComponent<MateFollowBehavior>();
        // Two checks below bound this value. With the factor of 30 named in the second message,
        // 0.39 gives 11.7 and passes, while 0.4 gives 12, which is not below the hand-over
        // distance, and fails.
        f.followDistance = p.Float("followDistance", f.followDistance);
        // The negated form refuses zero, negatives and NaN in one test.
        if (!(f.followDistance > 0.0f))
            p.FailAt("followDistance", "must be greater than 0");
        // Below this, a member handed to wandering close by would at once be handed back, and one handed
        // to following at 12 units would never come near enough to wander again.
        if (!(MateFollowBehavior::kFarBands * f.followDistance < MateIdleBehavior::kFollowHandOverDistance))
            p.FailAt("followDistance", "30 x followDistance must stay below the 12-unit hand-over distance");
        f.movementSpeed = p.Float("movementSpeed", f.movementSpeed);
        scene::ReadString(p, "idleAnimationName", f.idleAnimationName);
        scene::ReadString(p, "prowlAnimationName", f.prowlAnimationName);
        scene::ReadString(p, "runForwardAnimationName", f.runForwardAnimationName);
        scene::ReadString(p, "walkBackwardAnimationName", f.walkBackwardAnimationName);
        scene::ReadString(p, "swimAnimationName", f.swimAnimationName);
        scene::ReadString(p, "sitAnimationName", f.sitAnimationName);
        scene::DisableUnlessEnabled(f, p);
    });
    registry.Register("MateAggressiveScript",
                      [](platform::GameObject& o, const DataReader& p, BuildContext&) {
                          auto& a = o.AddComponent<MateAggressiveScript>();
                          a.attackDistance = p.Float("attackDistance", a.attackDistance);
                          a.initAttack = p.Int("initAttack", a.initAttack);
                          a.initMovementSpeed = p.Float("initMovementSpeed", a.initMovementSpeed);
                          // The working speed has no key of its own here; it starts out equal to
                          // the initial speed, whether that came from the data or from the
                          // default.
                          a.movementSpeed = a.initMovementSpeed;
                          scene::ReadString(p, "idleAnimationName", a.idleAnimationName);
                          scene::ReadString(p, "walkForwardAnimationName", a.walkForwardAnimationName);
                          scene::ReadStrings(p, "attackAnimationNames", a.attackAnimationNames);
                          a.attackSounds = Clip.List(p, "attackSounds");
                          // Called after the reads above, so that anything it takes from these
                          // fields sees the data's values and not the constructed defaults.
                          a.CalculateAttackDamage();
                          scene::DisableUnlessEnabled(a, p);
                      });
    registry.Register("MateDeathTimer", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
        auto& t = o.AddComponent<MateDeathTimer>();
        // No fallback is passed here, unlike the other numbers in this function, because there is
        // no sensible default for which member a timer belongs to.
        t.mateIndex = p.Int("mateIndex");
        // Slots count from zero, so 4 is the fifth member and 5 is already out of range.
        if (t.mateIndex < 0 || t.mateIndex > 4)
            p.FailAt("mateIndex", "expected a herd slot, 0 to 4");
        t.startTime = p.Float("startTime", t.startTime);
        if (!(t.startTime > 0.0f))
            p.FailAt("startTime", "must be greater than 0");
        // The countdown begins full. It is set after the check, so it starts from a value greater
        // than 0.
        t.timeLeft = t.startTime;
        ctx.Wire(p, "timerLabel", t.timerLabel);
        ctx.Wire(p, "timerSprite", t.timerSprite);
        ctx.Wire(p, "timerHand", t.timerHand);
    });
}
