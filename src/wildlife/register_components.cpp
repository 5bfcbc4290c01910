/*
 * Builds the wildlife components from scene data: RegisterWildlifeComponents gives the registry a
 * builder under each kind name. A builder adds its component, reads plain values, with the class
 * defaults as fallback for many of them, and passes references to other objects through the build
 * context's Wire. Values that break a rule are reported through Fail or FailAt at the place in the
 * data. ThreatAwareness and WildlifePools add no component; they collect values in a shared holder
 * and a wired callback moves them into the SimManager.
 */
#include <string>
#include <vector>

#include "core/sim_manager.h"
#include "platform/hud/floating_text.h"
#include "platform/hud/follow_widget.h"
#include "platform/hud/widget.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer.h"
#include "scene/component_registrations.h"
#include "wildlife/carcass_script.h"
#include "wildlife/enemy_aggressive_script.h"
#include "wildlife/enemy_behavior_controller.h"
#include "wildlife/enemy_evasive_behavior.h"
#include "wildlife/enemy_idle_behavior.h"
#include "wildlife/fish_script.h"
#include "wildlife/hud_follow_elements.h"
#include "wildlife/perimeter_detection_script.h"
#include "wildlife/proximity_barn_spawner.h"
#include "wildlife/proximity_enemy_spawner.h"
#include "wildlife/spawn_enabler.h"
#include "world/smooth_follow_horizontal.h"

using scene::BuildContext;
using scene::DataReader;

namespace {

// Unlengthed animal sounds last one second.
constexpr scene::ClipReader Clip{1.0f};

// A material is a texture name, or {"name", "mainTexture", "color"}.
std::vector<platform::MaterialPtr> Materials(const DataReader& p, const std::string& key) {
    std::vector<platform::MaterialPtr> out;
    for (const DataReader& m : p.Elements(key)) {
        // A bare string serves as both the material's name and its texture, so "fur" equals an
        // object with name and mainTexture "fur", apart from the colour argument, which is passed
        // only for objects and is white when absent.
        if (m.value().is_string())
            out.push_back(platform::MakeMaterial(m.AsString(), m.AsString()));
        else
            out.push_back(platform::MakeMaterial(m.String("name", ""), m.String("mainTexture", ""),
                                                 m.Color("color", platform::Color::White())));
    }
    return out;
}

// Maps a name in the data to an enum value. An absent key gives the default; a present one must
// match a listed name exactly, case included. For myBehavior, "neutral" is refused with a message
// that lists Aggressive, Neutral, Evasive.
template <class E>
E EnumOf(const DataReader& p, const std::string& key, E def,
         std::initializer_list<std::pair<const char*, E>> names) {
    if (!p.Has(key))
        return def;
    std::string name = p.String(key);
    for (const auto& [n, value] : names)
        if (name == n)
            return value;
    std::string expected;
    for (const auto& [n, value] : names)
        expected += (expected.empty() ? "" : ", ") + std::string(n);
    // No return follows, so this relies on FailAt not coming back.
    p.FailAt(key, "unknown value '" + name + "' (expected one of " + expected + ")");
}

// Reads one pool description into an existing entry. The prefab name is read without a fallback,
// while the three counts keep the entry's own values when absent.
void ReadPool(const DataReader& p, SimManager::Dinosaurs& kind) {
    kind.dinoPrefab = p.String("dinoPrefab");
    kind.minToSpawn = p.Int("minToSpawn", kind.minToSpawn);
    kind.maxToSpawn = p.Int("maxToSpawn", kind.maxToSpawn);
    kind.amountToPool = p.Int("amountToPool", kind.amountToPool);
    // Tested after the fallbacks are filled in, so data that gives only a minToSpawn above the
    // default maximum fails too. Equal limits are allowed and give a batch of fixed size; 3 to 2
    // is refused.
    if (kind.minToSpawn < 0 || kind.maxToSpawn < kind.minToSpawn)
        p.Fail("a batch needs 0 <= minToSpawn <= maxToSpawn");
    if (kind.amountToPool < 0)
        p.FailAt("amountToPool", "must not be negative");
}

using Behave = EnemyBehaviorController::BehaveType;
using Kind = EnemyBehaviorController::EnemyType;

} // namespace

// The registered names are the keys by which the data picks a builder, so renaming one means
// changing the data as well. The builders capture nothing; what a wired callback needs later is
// captured there as a pointer or a shared holder.
void RegisterWildlifeComponents(scene::ComponentRegistry& registry) {
    registry.Register("EnemyBehaviorController", [](platform::GameObject& o, const DataReader& p,
                                                    BuildContext& ctx) {
        auto& c = o.AddComponent<EnemyBehaviorController>();
        // Passing the member's present value as the default keeps the defaults in the class alone;
        // changing one there changes it here too.
        c.myBehavior = EnumOf<Behave>(
            p, "myBehavior", c.myBehavior,
            {{"Aggressive", Behave::Aggressive}, {"Neutral", Behave::Neutral}, {"Evasive", Behave::Evasive}});
        c.myEnemyType = EnumOf<Kind>(p, "myEnemyType", c.myEnemyType,
                                     {{"forestAnimal", Kind::forestAnimal},
                                      {"mateSpecies", Kind::mateSpecies},
                                      {"fish", Kind::fish},
                                      {"crocodile", Kind::crocodile},
                                      {"babyenemy", Kind::babyenemy}});
        c.enemyIndex = p.Int("enemyIndex", c.enemyIndex);
        c.isBarnAnimal = p.Bool("isBarnAnimal", c.isBarnAnimal);
        c.aggrivatedSounds = Clip.List(p, "aggrivatedSounds");
        c.myMaterials = Materials(p, "myMaterials");
        c.myManeMaterials = Materials(p, "myManeMaterials");
        // Without the key, the mask set by the class stays.
        if (p.Has("rayLayerMask"))
            c.rayLayerMask = ctx.layers().Mask(p, "rayLayerMask");
        // An absent or empty list passes, and any other count than four is refused. The order
        // carries the meaning: index 1 is the type 1 adult and index 2 the type 0 young, so a
        // shorter list could not tell which mesh is left out.
        if (p.Has("animalMeshes") && p.At("animalMeshes").Size() != 0 && p.At("animalMeshes").Size() != 4)
            p.FailAt("animalMeshes", "expected four meshes: type 0 and 1 adult, then type 0 and 1 young");
        // From here on the keys name other objects, so they go through the build context instead
        // of being read as values.
        ctx.Wire(p, "animationBody", c.animationBody);
        ctx.Wire(p, "myBodies", c.myBodies);
        ctx.Wire(p, "animalMeshes", c.animalMeshes);
        ctx.Wire(p, "maneMeshes", c.maneMeshes);
        ctx.Wire(p, "myRenderer", c.myRenderer);
        ctx.Wire(p, "myManeRenderer", c.myManeRenderer);
        ctx.Wire(p, "avoidanceRayTransform", c.avoidanceRayTransform);
    });
    registry.Register("EnemyIdleBehavior", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& i = o.AddComponent<EnemyIdleBehavior>();
        i.moveSpeed = p.Float("moveSpeed", i.moveSpeed);
        i.normalSpeed = p.Float("normalSpeed", i.normalSpeed);
        i.minTiltTime = p.Float("minTiltTime", i.minTiltTime);
        i.maxTiltTime = p.Float("maxTiltTime", i.maxTiltTime);
        // May stay empty: ChangeSpeed then stops the animal without fading to a standing clip.
        i.idleAnimationNames = p.Strings("idleAnimationNames");
        i.walkAnimationName = p.String("walkAnimationName", i.walkAnimationName);
        i.runAnimationName = p.String("runAnimationName", i.runAnimationName);
        i.swimAnimationName = p.String("swimAnimationName", i.swimAnimationName);
        i.doRotation = p.Bool("doRotation", i.doRotation);
        i.canSwim = p.Bool("canSwim", i.canSwim);
        i.alwayRun = p.Bool("alwayRun", i.alwayRun);
        // ChoosePace tests running first and takes walkingChance as an upper limit, so
        // walkingChance has to lie above runningChance to leave room for walking. With 0.5 and
        // 0.4, draws below 0.5 run and the rest stand.
        i.runningChance = p.Float("runningChance", i.runningChance);
        i.walkingChance = p.Float("walkingChance", i.walkingChance);
        i.idleSounds = Clip.List(p, "idleSounds");
        // Both times bound the random waits for pace changes and turns, so a reversed pair would
        // give the draw a reversed range. Equal times are fine and make the wait constant.
        if (i.minTiltTime > i.maxTiltTime)
            p.FailAt("minTiltTime", "must not exceed maxTiltTime");
        scene::DisableUnlessEnabled(i, p);
    });
    registry.Register("EnemyEvasiveBehavior",
                      [](platform::GameObject& o, const DataReader& p, BuildContext&) {
                          // The data sets only the clip and the speed. moveMultiplier keeps its
                          // class value of 1, because Injured lowers it during play.
                          auto& e = o.AddComponent<EnemyEvasiveBehavior>();
                          e.runClipName = p.String("runClipName", e.runClipName);
                          e.moveSpeed = p.Float("moveSpeed", e.moveSpeed);
                          scene::DisableUnlessEnabled(e, p);
                      });
    registry.Register("EnemyAggressiveScript",
                      [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
                          auto& a = o.AddComponent<EnemyAggressiveScript>();
                          a.enemyName = p.String("enemyName", a.enemyName);
                          a.oneHitWonder = p.Bool("oneHitWonder", a.oneHitWonder);
                          a.isBoss = p.Bool("isBoss", a.isBoss);
                          a.myExperience = p.Int("myExperience", a.myExperience);
                          a.maxHealth = p.Int("maxHealth", a.maxHealth);
                          // Tested on the final value, so a default from the class has to pass as
                          // well.
                          if (a.maxHealth <= 0)
                              p.FailAt("maxHealth", "must be greater than 0");
                          a.attackDistance = p.Float("attackDistance", a.attackDistance);
                          a.attackDamage = p.Int("attackDamage", a.attackDamage);
                          a.movementSpeed = p.Float("movementSpeed", a.movementSpeed);
                          a.maxEatLevel = p.Int("maxEatLevel", a.maxEatLevel);
                          // Has to follow the reading of maxEatLevel; placed earlier it would copy
                          // the class default instead of the value from the data.
                          a.eatenLevel = a.maxEatLevel;
                          a.attackAnimationSpeed = p.Float("attackAnimationSpeed", a.attackAnimationSpeed);
                          // Unlike the fields above, an absent clip name here becomes an empty
                          // string, whatever the class had set. The same goes for the other names
                          // read with an empty fallback.
                          a.idleAnimationName = p.String("idleAnimationName", "");
                          a.walkForwardAnimationName = p.String("walkForwardAnimationName", "");
                          a.walkBackwardAnimationName = p.String("walkBackwardAnimationName", "");
                          a.hitAnimationNames = p.Strings("hitAnimationNames");
                          a.attackAnimationNames = p.Strings("attackAnimationNames");
                          a.deathAnimationName = p.String("deathAnimationName", "");
                          a.startAnimationName = p.String("startAnimationName", "");
                          a.deathSound = Clip(p, "deathSound");
                          a.attackSounds = Clip.List(p, "attackSounds");
                          a.startSoundClip = Clip(p, "startSoundClip");
                          scene::DisableUnlessEnabled(a, p);
                          ctx.Wire(p, "camZoomPosition", a.camZoomPosition);
                          ctx.Wire(p, "pounceTargets", a.pounceTargets);
                          ctx.Wire(p, "myDamageTextPosition", a.myDamageTextPosition);
                          ctx.Wire(p, "stunParticles", a.stunParticles);
                          // Limbs without a body of their own are no part of the ragdoll.
                          EnemyAggressiveScript* ap = &a;
                          // A callback instead of a plain field, because each listed object has to
                          // be asked for its Rigidbody first. It holds the component's address, so
                          // the component must not move or go away before the callback runs. The
                          // bodies keep the order of the data.
                          ctx.Wire(p, [&ctx, ap](const DataReader& d) {
                              for (const DataReader& id : d.Elements("ragdollRigidbodies"))
                                  if (auto* b = ctx.Require(id).GetComponent<platform::Rigidbody>())
                                      ap->ragdollRigidbodies.emplace_back(b);
                          });
                      });
    registry.Register("PerimeterDetectionScript",
                      [](platform::GameObject& o, const DataReader&, BuildContext&) {
                          // Takes no data: its Awake looks for the controller among the parents,
                          // so the volume has to hang under the animal it reports to.
                          o.AddComponent<PerimeterDetectionScript>();
                      });
    registry.Register("FishScript", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
        auto& f = o.AddComponent<FishScript>();
        f.normalSpeed = p.Float("normalSpeed", f.normalSpeed);
        f.minTiltTime = p.Float("minTiltTime", f.minTiltTime);
        f.maxTiltTime = p.Float("maxTiltTime", f.maxTiltTime);
        ctx.Wire(p, "fullTrack", f.fullTrack);
        // The first OnEnable picks no waypoint and FixedUpdate does nothing without one. A fish
        // lacking this key therefore stays put until it is enabled again or gets a goal from
        // SetNewWaypoint.
        ctx.Wire(p, "myTrack_Waypoint", f.myTrack_Waypoint);
        FishScript* fp = &f;
        // Counted in a callback after fullTrack is wired, since a count taken directly in the
        // builder could still see an empty list. The fish recounts in Awake and FixedUpdate too.
        ctx.Wire(
            p, [fp](const DataReader&) { fp->totalRaceWaypoints = static_cast<int>(fp->fullTrack.size()); });
    });
    registry.Register(
        "ProximityEnemySpawner", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
            using Type = ProximityEnemySpawner::SpawnerType;
            auto& s = o.AddComponent<ProximityEnemySpawner>();
            s.mySpawnType = EnumOf<Type>(p, "mySpawnType", s.mySpawnType,
                                         {{"animal", Type::animal},
                                          {"crocodile", Type::crocodile},
                                          {"babyEnemy", Type::babyEnemy},
                                          {"fish", Type::fish}});
            s.spawnableAnimalIndexes = p.Ints("spawnableAnimalIndexes");
            s.canForceSpawnMainAnimal = p.Bool("canForceSpawnMainAnimal", s.canForceSpawnMainAnimal);
            s.spawnBoss = p.Bool("spawnBoss", s.spawnBoss);
            s.bossPrefab = p.String("bossPrefab", "");
            s.numOfBosses = p.Int("numOfBosses", s.numOfBosses);
            // Applies to boss spawners only; others may leave both keys out. With a count of 0 the
            // spawn loop in ActivateSpawner would not run once, and the mistake would show only as
            // an empty spot in the world.
            if (s.spawnBoss && (s.bossPrefab.empty() || s.numOfBosses < 1))
                p.Fail("a boss spawner needs a bossPrefab and at least one boss");
        });
    registry.Register("ProximityBarnSpawner", [](platform::GameObject& o, const DataReader&, BuildContext&) {
        // Needs no settings: the spawner asks the SimManager for its animals, whose barn pool
        // comes from the WildlifePools entry.
        o.AddComponent<ProximityBarnSpawner>();
    });
    // Its pieces are objects carrying the widget kinds: "levelLabel" a Label, "healthSlider" a Slider, ...
    registry.Register("HUDFollowElements", [](platform::GameObject& o, const DataReader& p,
                                              BuildContext& ctx) {
        auto& h = o.AddComponent<HUDFollowElements>();
        // The one piece that is required, because IsFree returns false without it and the panel
        // could not be borrowed. The other pieces are wired without such a check.
        if (!p.Has("followScript"))
            p.FailAt("followScript", "a panel needs a follow widget (it is free while that has no target)");
        ctx.Wire(p, "levelLabel", h.levelLabel);
        ctx.Wire(p, "followScript", h.followScript);
        ctx.Wire(p, "levelOutlineSprite", h.levelOutlineSprite);
        ctx.Wire(p, "damageLabel", h.damageLabel);
        ctx.Wire(p, "healthSlider", h.healthSlider);
        ctx.Wire(p, "eatPercentageSprites", h.eatPercentageSprites);
    });
    registry.Register("CarcassScript", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
        // The component is added inside the argument, so the reference is bound straight to its
        // field.
        ctx.Wire(p, "flyParticles", o.AddComponent<CarcassScript>().flyParticles);
    });
    registry.Register("CarcassPiece", [](platform::GameObject& o, const DataReader&, BuildContext&) {
        o.AddComponent<CarcassPiece>();
    });
    registry.Register("SpawnEnabler", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
        auto& s = o.AddComponent<SpawnEnabler>();
        s.lowRadius = p.Float("lowRadius", s.lowRadius);
        s.mediumRadius = p.Float("mediumRadius", s.mediumRadius);
        s.highRadius = p.Float("highRadius", s.highRadius);
        // The callback captures a pointer to the object, which therefore has to stay in place
        // until the callback runs.
        platform::GameObject* op = &o;
        // "attachTo" hangs the sphere under the player from the wildlife's own data, keeping its local pose.
        ctx.Wire(p, [&ctx, op](const DataReader& d) {
            if (d.Has("attachTo"))
                op->transform().SetParent(&ctx.Require(d, "attachTo").transform(), false);
            // A scene without a SimManager just skips this link. The collider is taken from the
            // same object, so the sphere has to sit on the object that carries SpawnEnabler and
            // not on a child.
            if (SimManager* sm = ctx.scene().FindComponent<SimManager>(true))
                sm->enemySpawnCollider = op->GetComponent<platform::SphereCollider>();
        });
    });
    // Not a component: the game manager's tracking arrow and boss sounds, kept with the threat's own data.
    // "arrowParent" hangs the arrow over the horse, keeping its local pose.
    registry.Register("ThreatAwareness", [](platform::GameObject&, const DataReader& p, BuildContext& ctx) {
        // Holds the values between the builder, which returns first, and the callback that copies
        // them to the SimManager.
        struct Threat {
            platform::ObjectRef arrow;
            platform::Ref<SmoothLookAtHorizontal> pointer;
            platform::AudioClip bossDefeat;
        };
        // Shared so that it outlives the builder: the callback below owns a copy of the pointer,
        // which keeps alive the fields that Wire gets by reference.
        auto t = std::make_shared<Threat>();
        t->bossDefeat = scene::ReadAudioClip(p, "bossDefeatSound", 2.0f);
        ctx.Wire(p, "closestEnemyArrow", t->arrow);
        ctx.Wire(p, "arrowFollowScript", t->pointer);
        // Reads the two references wired above, so it has to stay behind them. The arrow is
        // attached before the manager is looked up and so gets its parent even in a scene without
        // one.
        ctx.Wire(p, [&ctx, t](const DataReader& d) {
            if (d.Has("arrowParent") && t->arrow)
                t->arrow->transform().SetParent(&ctx.Require(d, "arrowParent").transform(), false);
            SimManager* sm = ctx.scene().FindComponent<SimManager>(true);
            if (!sm)
                return;
            // Assigned without a test: an absent arrow or pointer replaces what the manager held
            // with an empty reference.
            sm->closestEnemyArrow = t->arrow;
            sm->arrowFollowScript = t->pointer;
            sm->bossDefeatSound = t->bossDefeat;
        });
    });
    // Not a component: the pools and holders of the scene's SimManager, kept with the wildlife's own data.
    // The pools are read even in a fixture world without the game manager, so their data is checked there
    // too.
    registry.Register("WildlifePools", [](platform::GameObject&, const DataReader& p, BuildContext& ctx) {
        // Collects the whole description first, so that the pool checks in ReadPool run during the
        // build, whether or not a manager is found later.
        struct Pools {
            std::vector<SimManager::Dinosaurs> forest, crocodiles;
            SimManager::Dinosaurs barn;
            // Tells a missing barn section from one that only uses defaults, which the barn entry
            // alone could not show.
            bool hasBarn = false;
            platform::ObjectRef dinoPoolHolder, enemySpawnPointHolder;
            std::vector<platform::Ref<HUDFollowElements>> panels;
        };
        // Shared for the same reason as the threat holder: the wired fields and the callback are
        // used after this builder has returned.
        auto pools = std::make_shared<Pools>();
        // emplace_back returns the new entry and ReadPool fills it in place, so the pools keep the
        // order of the data. A list without entries leaves the vector empty.
        for (const DataReader& k : p.Elements("forestAnimalList"))
            ReadPool(k, pools->forest.emplace_back());
        for (const DataReader& k : p.Elements("crocodileList"))
            ReadPool(k, pools->crocodiles.emplace_back());
        if (p.Has("barnAnimal")) {
            pools->hasBarn = true;
            ReadPool(p.At("barnAnimal"), pools->barn);
        }
        ctx.Wire(p, "dinoPoolHolder", pools->dinoPoolHolder);
        ctx.Wire(p, "enemySpawnPointHolder", pools->enemySpawnPointHolder);
        ctx.Wire(p, "allHUDElements", pools->panels);
        ctx.Wire(p, [&ctx, pools](const DataReader&) {
            SimManager* sm = ctx.scene().FindComponent<SimManager>(true);
            if (!sm)
                return; // a fixture world without the game manager
            // Moved, not copied, so the callback is good for one run; a second one would find the
            // holder's lists emptied. Both lists replace the manager's even when the data names no
            // pools.
            sm->forestAnimalList = std::move(pools->forest);
            sm->crocodileList = std::move(pools->crocodiles);
            // Without a barn section the manager keeps the barn pool it already has, in contrast
            // to the two lists above.
            if (pools->hasBarn)
                sm->barnAnimal = std::move(pools->barn);
            sm->dinoPoolHolder = pools->dinoPoolHolder;
            sm->enemySpawnPointHolder = pools->enemySpawnPointHolder;
            sm->allHUDElements = std::move(pools->panels);
        });
    });
}
