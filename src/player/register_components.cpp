// The player's components as the data files name them.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/sim_manager.h"
#include "herd/mate_behavior_controller.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/hud/floating_text.h"
#include "platform/hud/widget.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "player/chase_camera.h"
#include "player/follow_ground_height.h"
#include "player/player_attack_detect_script.h"
#include "player/player_controller.h"
#include "player/skill_button.h"
#include "player/smooth_follow_camera.h"
#include "player/swim_detection.h"
#include "player/touch_manager.h"
#include "player/ui_color_picker.h"
#include "player/ui_joystick.h"
#include "scene/component_registrations.h"
#include "ui/audio_manager.h"
#include "world/smooth_look_at.h"

namespace {

using scene::BuildContext;
using scene::DataReader;

// Unlengthed sounds of the horse last half a second.
constexpr scene::ClipReader Clip{0.5f};

// Reads one growth stage. Numbers and the mesh position fall back to the value the struct already
// holds, so the defaults live with AgeLevel and the data need only name what differs.
PlayerController::AgeLevel ReadAgeLevel(const DataReader& a) {
    PlayerController::AgeLevel s;
    s.typeMeshes = a.Strings("typeMeshes");
    s.maleScale = a.Float("maleScale", s.maleScale);
    s.femaleScale = a.Float("femaleScale", s.femaleScale);
    s.walkAnimationSpeed = a.Float("walkAnimationSpeed", s.walkAnimationSpeed);
    s.runAnimationSpeed = a.Float("runAnimationSpeed", s.runAnimationSpeed);
    s.runSpeed = a.Float("runSpeed", s.runSpeed);
    s.cameraOffsetY = a.Float("cameraOffsetY", s.cameraOffsetY);
    s.swimColliderOffsetY = a.Float("swimColliderOffsetY", s.swimColliderOffsetY);
    s.meshPosition = a.Vec3("meshPosition", s.meshPosition);
    s.colliderLength = a.Float("colliderLength", s.colliderLength);
    s.colliderRadius = a.Float("colliderRadius", s.colliderRadius);
    // Written as a negated test so that a NaN fails as well, which a plain <= 0 would let through.
    // It runs after the fallback, so the default is held to the same rule.
    if (!(s.colliderLength > 0.0f))
        a.FailAt("colliderLength", "must be greater than 0");
    if (!(s.colliderRadius > 0.0f))
        a.FailAt("colliderRadius", "must be greater than 0");
    s.pawPrintSize = a.Float("pawPrintSize", s.pawPrintSize);
    s.roarSounds = Clip.List(a, "roarSounds");
    s.growlSounds = Clip.List(a, "growlSounds");
    s.attackSounds = Clip.List(a, "attackSounds");
    s.yawnSound = Clip(a, "yawnSound");
    s.wrestleSound = Clip(a, "wrestleSound");
    return s;
}

// Clip names default to their field's stem ("walkClipName" plays "walk").
void ReadClipNames(const DataReader& p, PlayerController& c) {
    // One row ties a data key to the field it fills and to the clip used by default. A new clip
    // needs only a new row.
    struct Named {
        const char* key;
        std::string* field;
        // Spelled out for each row because the keys don't share one ending: growlAnimation gives
        // "growl", wakeUpClip gives "wakeUp" and lickAnimationName gives "lick", so cutting off a
        // fixed suffix wouldn't do.
        const char* stem;
    };
    // The rows point straight into the controller and are used only during this call.
    const Named names[] = {
        {"battleIdleClipName", &c.battleIdleClipName, "battleIdle"},
        {"walkClipName", &c.walkClipName, "walk"},
        {"walkBackwardsClipName", &c.walkBackwardsClipName, "walkBackwards"},
        {"runClipName", &c.runClipName, "run"},
        {"runFastClipName", &c.runFastClipName, "runFast"},
        {"creepClipName", &c.creepClipName, "creep"},
        {"trackClipName", &c.trackClipName, "track"},
        {"strafeLeftClipName", &c.strafeLeftClipName, "strafeLeft"},
        {"strafeRightClipName", &c.strafeRightClipName, "strafeRight"},
        {"roarClipName", &c.roarClipName, "roar"},
        {"roarFastClipName", &c.roarFastClipName, "roarFast"},
        {"growlAnimation", &c.growlAnimation, "growl"},
        {"runAttackClipName", &c.runAttackClipName, "runAttack"},
        {"attack2ClipName", &c.attack2ClipName, "attack2"},
        {"skill1ClipName", &c.skill1ClipName, "skill1"},
        {"ability3ClipName", &c.ability3ClipName, "ability3"},
        {"peeClipName", &c.peeClipName, "pee"},
        {"hitClipName", &c.hitClipName, "hit"},
        {"dodgeClipName", &c.dodgeClipName, "dodge"},
        {"swallowClipName", &c.swallowClipName, "swallow"},
        {"eatFromFloorClipName", &c.eatFromFloorClipName, "eatFromFloor"},
        {"drinkClipName", &c.drinkClipName, "drink"},
        {"deathClipName", &c.deathClipName, "death"},
        {"sleepClipName", &c.sleepClipName, "sleep"},
        {"wakeUpClip", &c.wakeUpClip, "wakeUp"},
        {"jumpClipName", &c.jumpClipName, "jump"},
        {"jumpingLoopClipName", &c.jumpingLoopClipName, "jumpingLoop"},
        {"swimClipName", &c.swimClipName, "swim"},
        {"restClipName", &c.restClipName, "rest"},
        {"restLoopClipName", &c.restLoopClipName, "restLoop"},
        {"dragIdleClipName", &c.dragIdleClipName, "dragIdle"},
        {"dragWalkClipName", &c.dragWalkClipName, "dragWalk"},
        {"lickAnimationName", &c.lickAnimationName, "lick"},
        {"pawAnimationName", &c.pawAnimationName, "paw"},
        {"snuggleAnimationName", &c.snuggleAnimationName, "snuggle"},
        {"wrestleAnimationName", &c.wrestleAnimationName, "wrestle"},
    };
    // The default goes in first and the data is read over it. Swapping the two steps would wipe
    // out every name the data gives.
    for (const Named& n : names) {
        *n.field = n.stem;
        scene::ReadString(p, n.key, *n.field);
    }
    // Order matters in the idle list: the horse settles into the first clip on most stops, and the
    // rest turn up only in an occasional random draw. The other idle clips are best thought of as
    // variations on it.
    c.idleClipNames = {"idle0", "idle1"};
    c.attackClipNames = {"attack0", "attack1"};
    c.layDownClipNames = {"layDown0", "layDown1"};
    scene::ReadStrings(p, "idleClipNames", c.idleClipNames);
    scene::ReadStrings(p, "attackClipNames", c.attackClipNames);
    scene::ReadStrings(p, "layDownClipNames", c.layDownClipNames);
}

// Fills the horse's sounds from one table of keys and fields. Unlike the clip names, no default is
// set beforehand: each field takes whatever the reader returns for its key.
void ReadSounds(const DataReader& p, PlayerController& c) {
    struct Named {
        const char* key;
        platform::AudioClip* field;
    };
    const Named sounds[] = {
        {"walkSoundClip", &c.walkSoundClip},
        {"runSoundClip", &c.runSoundClip},
        {"swimSoundClip", &c.swimSoundClip},
        {"creepSoundClip", &c.creepSoundClip},
        {"deathSoundClip", &c.deathSoundClip},
        {"skill2SoundClip", &c.skill2SoundClip},
        {"jumpSoundClip", &c.jumpSoundClip},
        {"chewSoundClip", &c.chewSoundClip},
        {"drinkSoundClip", &c.drinkSoundClip},
        {"splashSoundClip", &c.splashSoundClip},
        {"enterStealthSoundClip", &c.enterStealthSoundClip},
        {"peeSoundClip", &c.peeSoundClip},
        {"sleepSoundClip", &c.sleepSoundClip},
        {"ability3Sound", &c.ability3Sound},
    };
    for (const Named& s : sounds)
        *s.field = Clip(p, s.key);
    // These three hold several variants each, so they are read as lists instead of through the
    // table.
    c.attackSoundClips = Clip.List(p, "attackSoundClips");
    c.roarSoundClips = Clip.List(p, "roarSoundClips");
    c.growlSoundClips = Clip.List(p, "growlSoundClips");
}

// The horse's own copy of a renderer's first material, which its coat colour and tint then edit.
platform::MaterialPtr OwnMaterial(platform::Renderer& r) {
    // Editing the shared material would recolour every other renderer that uses it, so it is
    // copied first. A renderer without one gets a new material made from its mesh name, so the
    // caller receives a material in both cases.
    platform::Material* shared = r.sharedMaterial(0);
    auto own = shared ? std::make_shared<platform::Material>(*shared) : platform::MakeMaterial(r.meshName);
    // Only slot 0 is replaced. The renderer and the returned pointer then hold the same material,
    // which is why later colour edits through the pointer show on the horse.
    r.SetSharedMaterial(own, 0);
    return own;
}

// Plain values are read at once, while links to other objects go through ctx.Wire and are filled
// in later, when the objects they name can be found. Nothing in the builder itself may therefore
// use a wired field; work that needs one has to be wired too, after the links it depends on.
void RegisterPlayerController(scene::ComponentRegistry& registry) {
    registry.Register(
        "PlayerController", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
            auto& c = o.AddComponent<PlayerController>();
            // Captured by value in the wiring step below, which runs after this function has
            // returned. The local reference c is gone by then, but the component it refers to is
            // still there.
            PlayerController* pc = &c;
            // Read only when present, so the controller's own default mask stays in force
            // otherwise. ProbeGround casts against this mask: a layer left out of it can't hold
            // the horse up.
            if (p.Has("groundLayers"))
                c.groundLayers = ctx.layers().Mask(p, "groundLayers");
            c.isSniffing = p.Bool("isSniffing", c.isSniffing);
            c.totalStackForInstakill = p.Int("totalStackForInstakill", c.totalStackForInstakill);
            ReadClipNames(p, c);
            ReadSounds(p, c);
            // The rig block is optional. Without it no age levels are added here and no materials
            // are made.
            if (p.Has("animal")) {
                DataReader a = p.At("animal");
                PlayerController::DogType& rig = c.animal;
                rig.maneMeshes = a.Strings("maneMeshes");
                // Stages are added in the order of the data, so their position in the list is
                // their index.
                for (const DataReader& stage : a.Elements("ageLevels"))
                    rig.ageLevels.push_back(ReadAgeLevel(stage));
                ctx.Wire(a, "animationBody", rig.animationBody);
                ctx.Wire(a, "neckTransform", rig.neckTransform);
                ctx.Wire(a, "mouthTreatPosition", rig.mouthTreatPosition);
                ctx.Wire(a, "dogRenderer", rig.dogRenderer);
                ctx.Wire(a, "maneRenderer", rig.maneRenderer);
                ctx.Wire(a, "povTransform", rig.povTransform);
                // After the renderers above: wiring runs in the order it is asked for.
                ctx.Wire(a, [pc](const DataReader&) {
                    PlayerController::DogType& r = pc->animal;
                    // Each renderer is tested by itself, so a horse without a mane still gets its
                    // own coat material.
                    if (r.dogRenderer)
                        r.dogMaterial = OwnMaterial(*r.dogRenderer);
                    if (r.maneRenderer)
                        r.maneMaterial = OwnMaterial(*r.maneRenderer);
                    // Movement plays its clips through the controller's own animationBody, not the
                    // rig's. The copy has to wait until the rig's link is filled, or it would copy
                    // an empty one and the horse would glide without animation.
                    pc->animationBody = r.animationBody;
                });
            }
            ctx.Wire(p, "unicornHorn", c.unicornHorn);
            ctx.Wire(p, "levelUpParticles", c.levelUpParticles);
            // The start of the ground ray. While it is empty ProbeGround returns at once, so
            // isGrounded is no longer updated from the ground.
            ctx.Wire(p, "rayPosition", c.rayPosition);
            // Takes the slope tilt, so it should hold the visible model and not be the horse's own
            // object, whose rotation FixedUpdate sets.
            ctx.Wire(p, "modelHolder", c.modelHolder);
            // Its yaw turns stick directions into headings under the free camera; left empty, the
            // yaw counts as 0. It is also the object that gets parented to povTransform for the
            // eye view.
            ctx.Wire(p, "camTransform", c.camTransform);
            ctx.Wire(p, "bodyCollider", c.bodyCollider);
            // Left empty, the stick reads as centred and the keys still steer.
            ctx.Wire(p, "fullJoystick", c.fullJoystick);
            ctx.Wire(p, "myCamController", c.myCamController);
            ctx.Wire(p, "deathFallCamera", c.deathFallCamera);
            ctx.Wire(p, "playerCamera", c.playerCamera);
            ctx.Wire(p, "swimCollider", c.swimCollider);
            // Optional: without it a jump is held back only by the half-second lock in the
            // controller.
            ctx.Wire(p, "jumpCooldownSprite", c.jumpCooldownSprite);
            // The movement code tests each effect before using it, so a horse may leave out any of
            // these four.
            ctx.Wire(p, "runDustParticles", c.runDustParticles);
            ctx.Wire(p, "runWaterParticles", c.runWaterParticles);
            ctx.Wire(p, "splashParticles", c.splashParticles);
            ctx.Wire(p, "pawPrintEffects", c.pawPrintEffects);
            ctx.Wire(p, "mouthCollider", c.mouthCollider);
            ctx.Wire(p, "roarCollider", c.roarCollider);
            ctx.Wire(p, "swipeCollider", c.swipeCollider);
            ctx.Wire(p, "peeCollider", c.peeCollider);
            ctx.Wire(p, "eatCollider", c.eatCollider);
            ctx.Wire(p, "eatButton", c.eatButton);
            ctx.Wire(p, "eatSlider", c.eatSlider);
            ctx.Wire(p, "ability1CooldownSprite", c.ability1CooldownSprite);
            ctx.Wire(p, "ability2CooldownSprite", c.ability2CooldownSprite);
            ctx.Wire(p, "ability3CooldownSprite", c.ability3CooldownSprite);
            ctx.Wire(p, "peeParticleEffect", c.peeParticleEffect);
            ctx.Wire(p, "rageParticles", c.rageParticles);
            ctx.Wire(p, "beehiveBreakParticles", c.beehiveBreakParticles);
            ctx.Wire(p, "beeSwarmParticles", c.beeSwarmParticles);
            ctx.Wire(p, "eatingLoop", c.eatingLoop);
            ctx.Wire(p, "biteStackSprite", c.biteStackSprite);
            ctx.Wire(p, "instaKillParticle", c.instaKillParticle);
            ctx.Wire(p, "myHudText", c.myHudText);
        });
}

// Each number is read with the field's present value as its fallback, so a short entry in the data
// keeps the component's own defaults.
void RegisterInputComponents(scene::ComponentRegistry& registry) {
    registry.Register("UIJoystick", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
        auto& j = o.AddComponent<UIJoystick>();
        j.scale = p.Vec3("scale", j.scale);
        j.radius = p.Float("radius", j.radius);
        // Checked after the fallback and written as a negation, so 0, negative values and NaN are
        // all refused while loading instead of showing up later in play.
        if (!(j.radius > 0.0f))
            p.FailAt("radius", "must be greater than 0");
        j.centerOnPress = p.Bool("centerOnPress", j.centerOnPress);
        j.analogOutput = p.Bool("analogOutput", j.analogOutput);
        j.normalize = p.Bool("normalize", j.normalize);
        j.deadZone = p.Float("deadZone", j.deadZone);
        j.fadeOutAlpha = p.Float("fadeOutAlpha", j.fadeOutAlpha);
        j.fadeOutDelay = p.Float("fadeOutDelay", j.fadeOutDelay);
        j.doubleTapTimeWindow = p.Float("doubleTapTimeWindow", j.doubleTapTimeWindow);
        j.doubleTabMethodeName = p.String("doubleTabMethodeName", "");
        // The two message and target links and the two widget lists are resolved after the objects
        // are built, so the data may name objects that come later in the scene.
        ctx.Wire(p, "target", j.target);
        ctx.Wire(p, "doubleTapMessageTarget", j.doubleTapMessageTarget);
        ctx.Wire(p, "widgetsToFade", j.widgetsToFade);
        ctx.Wire(p, "widgetsToCenter", j.widgetsToCenter);
    });
    // The context stays unnamed because this component has nothing to wire and no layers to look
    // up.
    registry.Register("SkillButton", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& b = o.AddComponent<SkillButton>();
        b.coolTimeMax = p.Float("coolTimeMax", b.coolTimeMax);
    });
    registry.Register("TouchManager", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
        auto& t = o.AddComponent<TouchManager>();
        // Layer names are turned into a mask only when given; otherwise the component keeps its
        // default.
        if (p.Has("rayLayers"))
            t.rayLayers = ctx.layers().Mask(p, "rayLayers");
        ctx.Wire(p, "sManager", t.sManager);
    });
}

// The detector volumes and the hooks on the horse's own object; a detector without "playerScript" serves
// the horse it hangs under.
void RegisterActionComponents(scene::ComponentRegistry& registry) {
    registry.Register("PlayerAttackDetectScript",
                      [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
                          auto& d = o.AddComponent<PlayerAttackDetectScript>();
                          // Links only what the data names. Finding the horse above a detector
                          // without this key isn't done here, so it has to happen in the component
                          // once the scene stands.
                          ctx.Wire(p, "playerScript", d.playerScript);
                          ctx.Wire(p, "mateScript", d.mateScript);
                      });
    // Takes no settings, so neither the reader nor the context is used; being on the object is all
    // the data asks for.
    registry.Register("PlayerActionHooks", [](platform::GameObject& o, const DataReader&, BuildContext&) {
        o.AddComponent<PlayerActionHooks>();
    });
}

void RegisterCameraAndHelpers(scene::ComponentRegistry& registry) {
    // "spectrum": {"width": w, "height": h, "pixels": [[r, g, b], ...]} row by row from the top.
    registry.Register("UIColorPicker", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
        auto& c = o.AddComponent<UIColorPicker>();
        c.circular = p.Bool("circular", c.circular);
        // Read without asking whether it is there, unlike the optional blocks elsewhere: a picker
        // needs its colours.
        DataReader spectrum = p.At("spectrum");
        c.spectrum.width = spectrum.Int("width");
        c.spectrum.height = spectrum.Int("height");
        // Tested before the pixels are read, so a bad size is reported as such and not as a wrong
        // number of colours.
        if (c.spectrum.width <= 0 || c.spectrum.height <= 0)
            spectrum.Fail("width and height must be at least 1");
        for (const DataReader& px : spectrum.Elements("pixels")) {
            // Checked for each pixel before its parts are read, so the error points at the faulty
            // entry and not at the list as a whole.
            if (!px.IsArray() || px.Size() != 3)
                px.Fail("expected [r, g, b]");
            // The data carries no alpha, so every colour is stored fully opaque.
            c.spectrum.pixels.push_back({px.At(0).AsFloat(), px.At(1).AsFloat(), px.At(2).AsFloat(), 1.0f});
        }
        // Has to wait until all pixels are in, as it compares them with the size: a spectrum 4
        // wide and 2 high needs 8 colours.
        if (!c.spectrum.valid())
            spectrum.FailAt("pixels", "expected width x height colours");
        ctx.Wire(p, "colorSpectrum", c.colorSpectrum);
        ctx.Wire(p, "thumb", c.thumb);
    });
    registry.Register("SmoothFollowCamera",
                      [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
                          auto& c = o.AddComponent<SmoothFollowCamera>();
                          c.distance = p.Float("distance", c.distance);
                          c.height = p.Float("height", c.height);
                          c.heightDamping = p.Float("heightDamping", c.heightDamping);
                          // Acts only on an explicit false; with true or no key the component
                          // keeps the state it was created in.
                          if (!p.Bool("enabled", true))
                              c.SetEnabled(false);
                          ctx.Wire(p, "target", c.target);
                      });
    registry.Register("ChaseCamera", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
        auto& c = o.AddComponent<ChaseCamera>();
        c.targetTag = p.String("targetTag", c.targetTag);
        // Same rule as for the other masks: no key, no change to the default.
        if (p.Has("collisionLayers"))
            c.collisionLayers = ctx.layers().Mask(p, "collisionLayers");
        c.allowRotation = p.Bool("allowRotation", c.allowRotation);
        c.invertX = p.Bool("invertX", c.invertX);
        c.invertY = p.Bool("invertY", c.invertY);
        c.allowPanning = p.Bool("allowPanning", c.allowPanning);
        c.targetOffset = p.Vec2("targetOffset", c.targetOffset);
        c.fadeObjects = p.Bool("fadeObjects", c.fadeObjects);
        c.fadeDistance = p.Float("fadeDistance", c.fadeDistance);
        c.originRotation = p.Vec2("originRotation", c.originRotation);
        c.returnSmoothing = p.Float("returnSmoothing", c.returnSmoothing);
        c.distance = p.Float("distance", c.distance);
        c.minDistance = p.Float("minDistance", c.minDistance);
        c.maxDistance = p.Float("maxDistance", c.maxDistance);
        // Tested after both are read, so a file that gives only one of them is checked against the
        // default of the other. Equal values pass and leave a single permitted distance.
        if (c.minDistance > c.maxDistance)
            p.FailAt("minDistance", "must not exceed maxDistance");
        c.zoomSpeed = p.Float("zoomSpeed", c.zoomSpeed);
        c.zoomSmoothing = p.Float("zoomSmoothing", c.zoomSmoothing);
        c.zoomInvert = p.Bool("zoomInvert", c.zoomInvert);
        c.minAngle = p.Float("minAngle", c.minAngle);
        c.maxAngle = p.Float("maxAngle", c.maxAngle);
        // Copied from the offset read above, so it must stay below that line; placed earlier it
        // would start from the default height and ignore the data.
        c.curYOffset = c.targetOffset.y;
        c.volumeUpSoundClip = Clip(p, "volumeUpSoundClip");
        c.volumeDownSoundClip = Clip(p, "volumeDownSoundClip");
        ctx.Wire(p, "target", c.target);
        ctx.Wire(p, "objectsToFade", c.objectsToFade);
    });
    registry.Register("SwimDetection", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
        auto& s = o.AddComponent<SwimDetection>();
        // The same detector type can be linked to the horse or to a mate, so each has its own key.
        ctx.Wire(p, "myPlayer", s.myPlayer);
        ctx.Wire(p, "myMate", s.myMate);
    });
    registry.Register("FollowGroundHeight",
                      [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
                          auto& f = o.AddComponent<FollowGroundHeight>();
                          // The mask is looked up by layer name at load time, and only if the data
                          // gives one.
                          if (p.Has("rayLayerMask"))
                              f.rayLayerMask = ctx.layers().Mask(p, "rayLayerMask");
                      });
}

// Not a component: the perfect kick's and the touch actions' scene parts, for the game manager and the
// horse, kept with the kick's own data.
void RegisterPerfectKick(scene::ComponentRegistry& registry) {
    registry.Register("PerfectKick", [](platform::GameObject&, const DataReader& p, BuildContext& ctx) {
        // Holds the links between the moment they are asked for and the moment they are handed
        // out. No object in the scene keeps it.
        struct Kick {
            platform::Ref<PlayerController> player;
            platform::Ref<SmoothLookAt> camLookScript;
            platform::Ref<platform::ParticleSystem> perfectPounceEffect, slashEffect;
            platform::Ref<platform::AudioSource> slashAudio;
            platform::Ref<AudioManager> audioManager;
            platform::ObjectRef surroundHolder;
            std::vector<platform::ObjectRef> surroundSpots;
        };
        // Shared because wiring happens after this function returns. The links are written into
        // this struct, and the last wiring step holds the pointer that keeps it alive until then;
        // a plain local would be gone.
        auto k = std::make_shared<Kick>();
        ctx.Wire(p, "player", k->player);
        ctx.Wire(p, "camLookScript", k->camLookScript);
        ctx.Wire(p, "perfectPounceEffect", k->perfectPounceEffect);
        ctx.Wire(p, "slashEffect", k->slashEffect);
        ctx.Wire(p, "slashAudio", k->slashAudio);
        ctx.Wire(p, "myAudioManager", k->audioManager);
        ctx.Wire(p, "surroundHolder", k->surroundHolder);
        ctx.Wire(p, "surroundSpotTransforms", k->surroundSpots);
        // Asked for last, so it runs once every link above has been filled. It captures the
        // context by reference, which therefore has to outlive the wiring.
        ctx.Wire(p, [&ctx, k](const DataReader&) {
            // The horse and the manager are served separately: without a player the manager still
            // gets its parts.
            if (PlayerController* pc = k->player.Get()) {
                pc->camLookScript = k->camLookScript;
                pc->perfectPounceEffect = k->perfectPounceEffect;
            }
            // Looked up in the scene instead of being named in the data, so the kick's entry has
            // no key for it. If there is none, the horse's two links stay set and the rest is
            // dropped.
            SimManager* sm = ctx.scene().FindComponent<SimManager>(true);
            if (!sm)
                return;
            sm->slashEffect = k->slashEffect;
            sm->slashAudio = k->slashAudio;
            sm->myAudioManager = k->audioManager;
            sm->surroundHolder = k->surroundHolder;
            // Copied in the order of the data, as is the holder above, so the manager no longer
            // depends on the temporary struct once this step ends.
            sm->surroundSpotTransforms = k->surroundSpots;
        });
    });
}

} // namespace

// The one entry point for the names registered above. A new helper has to be called from here, or
// the data can't use its components.
void RegisterPlayerComponents(scene::ComponentRegistry& registry) {
    RegisterPlayerController(registry);
    RegisterInputComponents(registry);
    RegisterActionComponents(registry);
    RegisterCameraAndHelpers(registry);
    RegisterPerfectKick(registry);
}
