#include "core/sim_manager.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/renderer.h"
#include "scene/component_registrations.h"
#include "world/camera_shake.h"
#include "world/crop_script.h"
#include "world/day_night_cycle.h"
#include "world/enable_over_time.h"
#include "world/grass_mover.h"
#include "world/index_script.h"
#include "world/props.h"
#include "world/rain_conrtoller.h"
#include "world/smooth_follow_horizontal.h"
#include "world/smooth_look_at.h"
#include "world/spin.h"
#include "world/tornado_script.h"
#include "world/visual_effects.h"

namespace {

// The component of type T on the object an id names; an unknown id or a missing component is reported.
template <class T> T* Named(scene::BuildContext& ctx, const scene::DataReader& where, const std::string& id) {
    platform::GameObject* o = ctx.Find(id);
    if (!o)
        where.Fail("no object with id '" + id + "'");
    T* c = o->GetComponent<T>();
    if (!c)
        where.Fail("'" + id + "' has no component of the expected kind");
    return c;
}

template <class T>
void ReadRef(scene::BuildContext& ctx, const scene::DataReader& p, const std::string& key,
             platform::Ref<T>& out) {
    if (p.Has(key))
        out = Named<T>(ctx, p.At(key), p.String(key));
}

template <class T>
void ReadRefs(scene::BuildContext& ctx, const scene::DataReader& p, const std::string& key,
              std::vector<platform::Ref<T>>& out) {
    for (const scene::DataReader& id : p.Elements(key))
        out.emplace_back(Named<T>(ctx, id, id.AsString()));
}

void RegisterFoodComponents(scene::ComponentRegistry& registry) {
    registry.Register("GrassMover",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
                          auto& g = o.AddComponent<GrassMover>();
                          g.myMoverTag = p.String("myMoverTag", g.myMoverTag);
                          g.rayHeight = p.Float("rayHeight", g.rayHeight);
                          GrassMover* gp = &g;
                          ctx.Defer([&ctx, p, gp] {
                              ReadRef(ctx, p, "myRenderer", gp->myRenderer);
                              ReadRefs(ctx, p, "alternateRenderers", gp->alternateRenderers);
                              ReadRef(ctx, p, "myCapCollider", gp->myCapCollider);
                              ReadRefs(ctx, p, "secondaryColliders", gp->secondaryColliders);
                              ReadRef(ctx, p, "myBoxCollider", gp->myBoxCollider);
                              ReadRef(ctx, p, "myBillboardRenderer", gp->myBillboardRenderer);
                              ReadRef(ctx, p, "myMeshCollider", gp->myMeshCollider);
                              ReadRef(ctx, p, "myRigidbody", gp->myRigidbody);
                              if (p.Has("myParticlesGameobject"))
                                  gp->myParticlesGameobject = &ctx.Require(p, "myParticlesGameobject");
                          });
                      });
    registry.Register("CropScript",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
                          auto& c = o.AddComponent<CropScript>();
                          CropScript* cp = &c;
                          ctx.Defer([&ctx, p, cp] {
                              ReadRefs(ctx, p, "myRenderers", cp->myRenderers);
                              ReadRef(ctx, p, "myCollider", cp->myCollider);
                          });
                      });
    registry.Register("GrassMoverSensor", [](platform::GameObject& o, const scene::DataReader&,
                                             scene::BuildContext&) { o.AddComponent<GrassMoverSensor>(); });
    registry.Register("CropRegrowSensor", [](platform::GameObject& o, const scene::DataReader&,
                                             scene::BuildContext&) { o.AddComponent<CropRegrowSensor>(); });
    // Not a component: the travelling spheres hung under the horse, and the game manager's sphere and
    // removable flora, kept with the vegetation's own data.
    registry.Register(
        "Vegetation", [](platform::GameObject&, const scene::DataReader& p, scene::BuildContext& ctx) {
            ctx.Defer([&ctx, p] {
                if (p.Has("attachTo")) {
                    platform::Transform& holder = ctx.Require(p, "attachTo").transform();
                    for (const scene::DataReader& id : p.Elements("travellingSpheres")) {
                        platform::GameObject* sphere = ctx.Find(id.AsString());
                        if (!sphere)
                            id.Fail("no object with id '" + id.AsString() + "'");
                        sphere->transform().SetParent(&holder, false);
                    }
                }
                SimManager* sm = ctx.scene().FindComponent<SimManager>(true);
                if (!sm)
                    return; // a fixture world without the game manager
                if (p.Has("faunaMoveCollider"))
                    sm->faunaMoveCollider = Named<platform::SphereCollider>(ctx, p.At("faunaMoveCollider"),
                                                                            p.String("faunaMoveCollider"));
                if (p.Has("removableFlora")) {
                    sm->removableFlora.clear();
                    for (platform::Transform* plant : ctx.Require(p, "removableFlora").transform().children())
                        sm->removableFlora.emplace_back(&plant->gameObject());
                }
            });
        });
    registry.Register("EnableOverTime", [](platform::GameObject& o, const scene::DataReader&,
                                           scene::BuildContext&) { o.AddComponent<EnableOverTime>(); });
    registry.Register("IndexScript",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext&) {
                          o.AddComponent<IndexScript>().myIndex = p.Int("myIndex", 0);
                      });
}

void RegisterWeatherComponents(scene::ComponentRegistry& registry) {
    registry.Register("TornadoScript",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
                          auto& t = o.AddComponent<TornadoScript>();
                          t.projectileSpeed = p.Float("projectileSpeed", t.projectileSpeed);
                          t.projectileDamage = p.Int("projectileDamage", t.projectileDamage);
                          if (t.projectileDamage < 0)
                              p.FailAt("projectileDamage", "must not be negative");
                          TornadoScript* tp = &t;
                          ctx.Defer([&ctx, p, tp] {
                              tp->myRigidbody = tp->gameObject().GetComponent<platform::Rigidbody>();
                              ReadRef(ctx, p, "myRigidbody", tp->myRigidbody);
                              ReadRef(ctx, p, "myParticles", tp->myParticles);
                          });
                      });
    registry.Register("RainConrtoller", [](platform::GameObject& o, const scene::DataReader&,
                                           scene::BuildContext&) { o.AddComponent<RainConrtoller>(); });
    registry.Register(
        "DayNightCycle", [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
            auto& d = o.AddComponent<DayNightCycle>();
            d.startHour = p.Float("startHour", d.startHour);
            d.dayLengthMinutes = p.Float("dayLengthMinutes", d.dayLengthMinutes);
            if (!(d.dayLengthMinutes > 0.0f))
                p.FailAt("dayLengthMinutes", "must be greater than 0");
            d.sunriseHour = p.Float("sunriseHour", d.sunriseHour);
            d.sunsetHour = p.Float("sunsetHour", d.sunsetHour);
            if (!(d.sunriseHour >= 0.0f && d.sunriseHour < d.sunsetHour && d.sunsetHour < 24.0f))
                p.Fail("needs 0 <= sunriseHour < sunsetHour < 24");
            d.twilightHours = p.Float("twilightHours", d.twilightHours);
            d.dayIntensity = p.Float("dayIntensity", d.dayIntensity);
            d.nightIntensity = p.Float("nightIntensity", d.nightIntensity);
            d.sunYaw = p.Float("sunYaw", d.sunYaw);
            DayNightCycle* dp = &d;
            ctx.Defer([&ctx, p, dp] { ReadRef(ctx, p, "sun", dp->sun); });
        });
}

template <class T> void ReadTarget(scene::BuildContext& ctx, const scene::DataReader& p, T& c) {
    if (p.Has("target")) {
        T* cp = &c;
        ctx.Defer([&ctx, p, cp] { cp->target = &ctx.Require(p, "target"); });
    }
}

void RegisterSmallComponents(scene::ComponentRegistry& registry) {
    registry.Register("Rotate",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext&) {
                          auto& r = o.AddComponent<Rotate>();
                          r.axis = p.Vec3("axis", r.axis);
                          r.rate = p.Float("rate", r.rate);
                      });
    registry.Register("RotateConstantly",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext&) {
                          auto& r = o.AddComponent<RotateConstantly>();
                          r.rotationSpeed = p.Float("rotationSpeed", r.rotationSpeed);
                      });
    registry.Register("RunTexture",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext&) {
                          auto& r = o.AddComponent<RunTexture>();
                          r.offsetSpeed = p.Float("offsetSpeed", r.offsetSpeed);
                          r.offsetSpeedX = p.Float("offsetSpeedX", r.offsetSpeedX);
                      });
    registry.Register("SelfDestruct", [](platform::GameObject& o, const scene::DataReader&,
                                         scene::BuildContext&) { o.AddComponent<SelfDestruct>(); });
    registry.Register("SetSortingLayer",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
                          auto& s = o.AddComponent<SetSortingLayer>();
                          s.sortingOrder = p.Int("sortingOrder", s.sortingOrder);
                          SetSortingLayer* sp = &s;
                          ctx.Defer([&ctx, p, sp] {
                              ReadRef(ctx, p, "_particleSystem", sp->_particleSystem);
                              ReadRef(ctx, p, "_Renderer", sp->_Renderer);
                          });
                      });
    registry.Register("Billboard",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
                          auto& b = o.AddComponent<Billboard>();
                          Billboard* bp = &b;
                          ctx.Defer([&ctx, p, bp] { ReadRef(ctx, p, "camera", bp->camera); });
                      });
    registry.Register("CameraShake",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext&) {
                          auto& c = o.AddComponent<CameraShake>();
                          c.bigRadius = p.Float("bigRadius", c.bigRadius);
                          c.bigSpeed = p.Float("bigSpeed", c.bigSpeed);
                          c.smallRadius = p.Float("smallRadius", c.smallRadius);
                          c.smallSpeed = p.Float("smallSpeed", c.smallSpeed);
                      });
    registry.Register("GoalScript", [](platform::GameObject& o, const scene::DataReader&,
                                       scene::BuildContext&) { o.AddComponent<GoalScript>(); });
    registry.Register(
        "ImpactSound", [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext&) {
            o.AddComponent<ImpactSound>().trashHitSound = scene::ReadAudioClip(p, "trashHitSound", 0.3f);
        });
    registry.Register("MoveCameraToCharacter",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
                          auto& m = o.AddComponent<MoveCameraToCharacter>();
                          MoveCameraToCharacter* mp = &m;
                          ctx.Defer([&ctx, p, mp] { mp->Target = &ctx.Require(p, "Target"); });
                      });
    registry.Register("ParticlesIgnoreTimescale",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
                          auto& m = o.AddComponent<ParticlesIgnoreTimescale>();
                          ParticlesIgnoreTimescale* mp = &m;
                          ctx.Defer([&ctx, p, mp] {
                              if (p.Has("myParticles"))
                                  ReadRef(ctx, p, "myParticles", mp->myParticles);
                              else
                                  mp->myParticles = mp->gameObject().GetComponent<platform::ParticleSystem>();
                          });
                      });
    registry.Register("SmoothFollowHorizontal",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
                          auto& f = o.AddComponent<SmoothFollowHorizontal>();
                          f.distance = p.Float("distance", f.distance);
                          f.rotationDamping = p.Float("rotationDamping", f.rotationDamping);
                          ReadTarget(ctx, p, f);
                      });
    registry.Register("SmoothLookAtHorizontal",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
                          auto& l = o.AddComponent<SmoothLookAtHorizontal>();
                          l.damping = p.Float("damping", l.damping);
                          l.smooth = p.Bool("smooth", l.smooth);
                          ReadTarget(ctx, p, l);
                      });
}

} // namespace

void RegisterWorldComponents(scene::ComponentRegistry& registry) {
    RegisterFoodComponents(registry);
    RegisterWeatherComponents(registry);
    RegisterSmallComponents(registry);
    registry.Register("SmoothLookAt",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
                          auto& l = o.AddComponent<SmoothLookAt>();
                          l.damping = p.Float("damping", l.damping);
                          l.smooth = p.Bool("smooth", l.smooth);
                          l.minDistance = p.Float("minDistance", l.minDistance);
                          if (!p.Bool("enabled", true))
                              l.SetEnabled(false);
                          if (p.Has("target")) {
                              SmoothLookAt* lp = &l;
                              ctx.Defer([&ctx, p, lp] { lp->target = &ctx.Require(p, "target"); });
                          }
                      });
}
