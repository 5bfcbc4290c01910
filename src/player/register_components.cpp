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
#include "player/ui_joystick.h"
#include "scene/component_registrations.h"

namespace {

using scene::BuildContext;
using scene::DataReader;

// A component's data kept for the fix-ups that wire references once every object exists: those run after
// the file that held the data may have been let go.
struct KeptData {
    std::shared_ptr<const nlohmann::json> json;
    std::string file;
    std::string pointer;
    DataReader Reader() const { return DataReader(*json, file, pointer); }
};

KeptData Keep(const DataReader& p) {
    return {std::make_shared<const nlohmann::json>(p.value()), p.file(), p.pointer()};
}

// Unlengthed sounds of the horse last half a second.
constexpr float kClipLength = 0.5f;
platform::AudioClip Clip(const DataReader& p, const std::string& key) {
    return scene::ReadAudioClip(p, key, kClipLength);
}
std::vector<platform::AudioClip> Clips(const DataReader& p, const std::string& key) {
    return scene::ReadAudioClips(p, key, kClipLength);
}

// The component of type T on the object a key names; a missing object or component is reported there.
template <class T> T& RequireComponent(BuildContext& ctx, const DataReader& p, const std::string& key) {
    platform::GameObject& o = ctx.Require(p, key);
    T* c = o.GetComponent<T>();
    if (!c)
        p.FailAt(key, "'" + o.name() + "' has no " + key + " component of the expected kind");
    return *c;
}

template <class T>
void ReadRef(BuildContext& ctx, const DataReader& p, const std::string& key, platform::Ref<T>& out) {
    if (p.Has(key))
        out = &RequireComponent<T>(ctx, p, key);
}

void ReadObject(BuildContext& ctx, const DataReader& p, const std::string& key, platform::ObjectRef& out) {
    if (p.Has(key))
        out = &ctx.Require(p, key);
}

std::vector<platform::ObjectRef> ReadObjects(BuildContext& ctx, const DataReader& p, const std::string& key) {
    std::vector<platform::ObjectRef> out;
    for (const DataReader& id : p.Elements(key)) {
        platform::GameObject* o = ctx.Find(id.AsString());
        if (!o)
            id.Fail("no object with id '" + id.AsString() + "'");
        out.emplace_back(o);
    }
    return out;
}

void String(const DataReader& p, const std::string& key, std::string& out) {
    out = p.String(key, out);
}

void Strings(const DataReader& p, const std::string& key, std::vector<std::string>& out) {
    if (p.Has(key))
        out = p.Strings(key);
}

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
    if (!(s.colliderLength > 0.0f))
        a.FailAt("colliderLength", "must be greater than 0");
    if (!(s.colliderRadius > 0.0f))
        a.FailAt("colliderRadius", "must be greater than 0");
    s.pawPrintSize = a.Float("pawPrintSize", s.pawPrintSize);
    s.roarSounds = Clips(a, "roarSounds");
    s.growlSounds = Clips(a, "growlSounds");
    s.attackSounds = Clips(a, "attackSounds");
    s.yawnSound = Clip(a, "yawnSound");
    s.wrestleSound = Clip(a, "wrestleSound");
    return s;
}

// Clip names default to their field's stem ("walkClipName" plays "walk").
void ReadClipNames(const DataReader& p, PlayerController& c) {
    struct Named {
        const char* key;
        std::string* field;
        const char* stem;
    };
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
    for (const Named& n : names) {
        *n.field = n.stem;
        String(p, n.key, *n.field);
    }
    c.idleClipNames = {"idle0", "idle1"};
    c.attackClipNames = {"attack0", "attack1"};
    c.layDownClipNames = {"layDown0", "layDown1"};
    Strings(p, "idleClipNames", c.idleClipNames);
    Strings(p, "attackClipNames", c.attackClipNames);
    Strings(p, "layDownClipNames", c.layDownClipNames);
}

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
    c.attackSoundClips = Clips(p, "attackSoundClips");
    c.roarSoundClips = Clips(p, "roarSoundClips");
    c.growlSoundClips = Clips(p, "growlSoundClips");
}

// The horse's own copy of a renderer's first material, which its coat colour and tint then edit.
platform::MaterialPtr OwnMaterial(platform::Renderer& r) {
    platform::Material* shared = r.sharedMaterial(0);
    auto own = shared ? std::make_shared<platform::Material>(*shared) : platform::MakeMaterial(r.meshName);
    r.SetSharedMaterial(own, 0);
    return own;
}

void RegisterPlayerController(scene::ComponentRegistry& registry) {
    registry.Register(
        "PlayerController", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
            auto& c = o.AddComponent<PlayerController>();
            PlayerController* pc = &c;
            if (p.Has("groundLayers"))
                c.groundLayers = ctx.layers().Mask(p, "groundLayers");
            c.isSniffing = p.Bool("isSniffing", c.isSniffing);
            c.totalStackForInstakill = p.Int("totalStackForInstakill", c.totalStackForInstakill);
            ReadClipNames(p, c);
            ReadSounds(p, c);
            if (p.Has("animal")) {
                DataReader a = p.At("animal");
                c.animal.maneMeshes = a.Strings("maneMeshes");
                for (const DataReader& stage : a.Elements("ageLevels"))
                    c.animal.ageLevels.push_back(ReadAgeLevel(stage));
            }
            ctx.Defer([&ctx, kept = Keep(p), pc] {
                DataReader data = kept.Reader();
                if (data.Has("animal")) {
                    DataReader a = data.At("animal");
                    PlayerController::DogType& rig = pc->animal;
                    ReadRef(ctx, a, "animationBody", rig.animationBody);
                    ReadObject(ctx, a, "neckTransform", rig.neckTransform);
                    ReadObject(ctx, a, "mouthTreatPosition", rig.mouthTreatPosition);
                    ReadRef(ctx, a, "dogRenderer", rig.dogRenderer);
                    ReadRef(ctx, a, "maneRenderer", rig.maneRenderer);
                    ReadObject(ctx, a, "povTransform", rig.povTransform);
                    if (rig.dogRenderer)
                        rig.dogMaterial = OwnMaterial(*rig.dogRenderer);
                    if (rig.maneRenderer)
                        rig.maneMaterial = OwnMaterial(*rig.maneRenderer);
                    pc->animationBody = rig.animationBody;
                }
                ReadObject(ctx, data, "unicornHorn", pc->unicornHorn);
                ReadObject(ctx, data, "levelUpParticles", pc->levelUpParticles);
                ReadObject(ctx, data, "rayPosition", pc->rayPosition);
                ReadObject(ctx, data, "modelHolder", pc->modelHolder);
                ReadObject(ctx, data, "camTransform", pc->camTransform);
                ReadRef(ctx, data, "bodyCollider", pc->bodyCollider);
                ReadRef(ctx, data, "fullJoystick", pc->fullJoystick);
                ReadRef(ctx, data, "myCamController", pc->myCamController);
                ReadRef(ctx, data, "deathFallCamera", pc->deathFallCamera);
                ReadRef(ctx, data, "playerCamera", pc->playerCamera);
                ReadRef(ctx, data, "swimCollider", pc->swimCollider);
                ReadRef(ctx, data, "jumpCooldownSprite", pc->jumpCooldownSprite);
                ReadRef(ctx, data, "runDustParticles", pc->runDustParticles);
                ReadRef(ctx, data, "runWaterParticles", pc->runWaterParticles);
                ReadRef(ctx, data, "splashParticles", pc->splashParticles);
                ReadRef(ctx, data, "pawPrintEffects", pc->pawPrintEffects);
                ReadRef(ctx, data, "mouthCollider", pc->mouthCollider);
                ReadRef(ctx, data, "roarCollider", pc->roarCollider);
                ReadRef(ctx, data, "swipeCollider", pc->swipeCollider);
                ReadRef(ctx, data, "peeCollider", pc->peeCollider);
                ReadRef(ctx, data, "eatCollider", pc->eatCollider);
                ReadObject(ctx, data, "eatButton", pc->eatButton);
                ReadRef(ctx, data, "eatSlider", pc->eatSlider);
                ReadRef(ctx, data, "ability1CooldownSprite", pc->ability1CooldownSprite);
                ReadRef(ctx, data, "ability2CooldownSprite", pc->ability2CooldownSprite);
                ReadRef(ctx, data, "ability3CooldownSprite", pc->ability3CooldownSprite);
                ReadRef(ctx, data, "peeParticleEffect", pc->peeParticleEffect);
                ReadRef(ctx, data, "rageParticles", pc->rageParticles);
                ReadRef(ctx, data, "beehiveBreakParticles", pc->beehiveBreakParticles);
                ReadRef(ctx, data, "beeSwarmParticles", pc->beeSwarmParticles);
                ReadRef(ctx, data, "eatingLoop", pc->eatingLoop);
                ReadRef(ctx, data, "biteStackSprite", pc->biteStackSprite);
                ReadRef(ctx, data, "instaKillParticle", pc->instaKillParticle);
                ReadRef(ctx, data, "myHudText", pc->myHudText);
            });
        });
}

void RegisterInputComponents(scene::ComponentRegistry& registry) {
    registry.Register("UIJoystick", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
        auto& j = o.AddComponent<UIJoystick>();
        j.scale = p.Vec3("scale", j.scale);
        j.radius = p.Float("radius", j.radius);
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
        UIJoystick* jp = &j;
        ctx.Defer([&ctx, kept = Keep(p), jp] {
            DataReader data = kept.Reader();
            ReadObject(ctx, data, "target", jp->target);
            ReadObject(ctx, data, "doubleTapMessageTarget", jp->doubleTapMessageTarget);
            jp->widgetsToFade = ReadObjects(ctx, data, "widgetsToFade");
            jp->widgetsToCenter = ReadObjects(ctx, data, "widgetsToCenter");
        });
    });
    registry.Register("SkillButton", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& b = o.AddComponent<SkillButton>();
        b.coolTimeMax = p.Float("coolTimeMax", b.coolTimeMax);
    });
    registry.Register("TouchManager", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
        auto& t = o.AddComponent<TouchManager>();
        if (p.Has("rayLayers"))
            t.rayLayers = ctx.layers().Mask(p, "rayLayers");
        TouchManager* tp = &t;
        ctx.Defer([&ctx, kept = Keep(p), tp] { ReadRef(ctx, kept.Reader(), "sManager", tp->sManager); });
    });
}

// The detector volumes and the hooks on the horse's own object; a detector without "playerScript" serves
// the horse it hangs under.
void RegisterActionComponents(scene::ComponentRegistry& registry) {
    registry.Register("PlayerAttackDetectScript",
                      [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
                          auto& d = o.AddComponent<PlayerAttackDetectScript>();
                          PlayerAttackDetectScript* dp = &d;
                          ctx.Defer([&ctx, kept = Keep(p), dp] {
                              ReadRef(ctx, kept.Reader(), "playerScript", dp->playerScript);
                              ReadRef(ctx, kept.Reader(), "mateScript", dp->mateScript);
                          });
                      });
    registry.Register("PlayerActionHooks", [](platform::GameObject& o, const DataReader&, BuildContext&) {
        o.AddComponent<PlayerActionHooks>();
    });
}

void RegisterCameraAndHelpers(scene::ComponentRegistry& registry) {
    registry.Register(
        "SmoothFollowCamera", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
            auto& c = o.AddComponent<SmoothFollowCamera>();
            c.distance = p.Float("distance", c.distance);
            c.height = p.Float("height", c.height);
            c.heightDamping = p.Float("heightDamping", c.heightDamping);
            if (!p.Bool("enabled", true))
                c.SetEnabled(false);
            SmoothFollowCamera* cp = &c;
            ctx.Defer([&ctx, kept = Keep(p), cp] { ReadObject(ctx, kept.Reader(), "target", cp->target); });
        });
    registry.Register("ChaseCamera", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
        auto& c = o.AddComponent<ChaseCamera>();
        c.targetTag = p.String("targetTag", c.targetTag);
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
        if (c.minDistance > c.maxDistance)
            p.FailAt("minDistance", "must not exceed maxDistance");
        c.zoomSpeed = p.Float("zoomSpeed", c.zoomSpeed);
        c.zoomSmoothing = p.Float("zoomSmoothing", c.zoomSmoothing);
        c.zoomInvert = p.Bool("zoomInvert", c.zoomInvert);
        c.minAngle = p.Float("minAngle", c.minAngle);
        c.maxAngle = p.Float("maxAngle", c.maxAngle);
        c.curYOffset = c.targetOffset.y;
        c.volumeUpSoundClip = Clip(p, "volumeUpSoundClip");
        c.volumeDownSoundClip = Clip(p, "volumeDownSoundClip");
        ChaseCamera* cp = &c;
        ctx.Defer([&ctx, kept = Keep(p), cp] {
            DataReader data = kept.Reader();
            ReadObject(ctx, data, "target", cp->target);
            for (const DataReader& id : data.Elements("objectsToFade")) {
                platform::GameObject* r = ctx.Find(id.AsString());
                if (!r || !r->GetComponent<platform::Renderer>())
                    id.Fail("no object with a Renderer and id '" + id.AsString() + "'");
                cp->objectsToFade.emplace_back(r->GetComponent<platform::Renderer>());
            }
        });
    });
    registry.Register("SwimDetection", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
        auto& s = o.AddComponent<SwimDetection>();
        SwimDetection* sp = &s;
        ctx.Defer([&ctx, kept = Keep(p), sp] {
            DataReader data = kept.Reader();
            ReadRef(ctx, data, "myPlayer", sp->myPlayer);
            ReadObject(ctx, data, "myMate", sp->myMate);
        });
    });
    registry.Register("FollowGroundHeight",
                      [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
                          auto& f = o.AddComponent<FollowGroundHeight>();
                          if (p.Has("rayLayerMask"))
                              f.rayLayerMask = ctx.layers().Mask(p, "rayLayerMask");
                      });
}

} // namespace

void RegisterPlayerComponents(scene::ComponentRegistry& registry) {
    RegisterPlayerController(registry);
    RegisterInputComponents(registry);
    RegisterActionComponents(registry);
    RegisterCameraAndHelpers(registry);
}
