/*
 * Ties component names in the scene data to functions that build them. A typical builder adds its
 * component to the given object, reads plain values at once with the member's present value as
 * fallback, so defaults stay in the class, and leaves references to ctx.Wire, since the objects
 * they name may come later in the data. Values out of range are reported through the reader.
 * RegisterWorldComponents is the way in: it runs the three group functions and adds one entry
 * itself. The Vegetation entry differs in adding no component and only linking existing objects.
 */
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

void RegisterFoodComponents(scene::ComponentRegistry& registry) {
    registry.Register("GrassMover",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
                          auto& g = o.AddComponent<GrassMover>();
                          // The tag decides two things: which travelling sphere's exit moves the
                          // plant, and whether the plant is placed at the full radius or a fifth
                          // of it. Left out, it stays FaunaMoverClose, a near plant.
                          g.myMoverTag = p.String("myMoverTag", g.myMoverTag);
                          g.rayHeight = p.Float("rayHeight", g.rayHeight);
                          ctx.Wire(p, "myRenderer", g.myRenderer);
                          ctx.Wire(p, "alternateRenderers", g.alternateRenderers);
                          ctx.Wire(p, "myCapCollider", g.myCapCollider);
                          // These need myCapCollider as well, because GrassMover::Show reaches
                          // them only when the main capsule resolves.
                          ctx.Wire(p, "secondaryColliders", g.secondaryColliders);
                          ctx.Wire(p, "myBoxCollider", g.myBoxCollider);
                          ctx.Wire(p, "myBillboardRenderer", g.myBillboardRenderer);
                          ctx.Wire(p, "myMeshCollider", g.myMeshCollider);
                          ctx.Wire(p, "myRigidbody", g.myRigidbody);
                          ctx.Wire(p, "myParticlesGameobject", g.myParticlesGameobject);
                      });
    registry.Register("CropScript",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
                          auto& c = o.AddComponent<CropScript>();
                          // Whatever is still unset when CropScript::Start runs is taken from the
                          // crop's own object, so a crop with a single renderer and collider can
                          // omit both keys.
                          ctx.Wire(p, "myRenderers", c.myRenderers);
                          ctx.Wire(p, "myCollider", c.myCollider);
                      });
    // Takes no data: the sensor looks its plant up on its parent in Awake, so it belongs on a
    // direct child of the object carrying GrassMover.
    registry.Register("GrassMoverSensor", [](platform::GameObject& o, const scene::DataReader&,
                                             scene::BuildContext&) { o.AddComponent<GrassMoverSensor>(); });
    // Belongs on a direct child of the object carrying CropScript, for the same reason.
    registry.Register("CropRegrowSensor", [](platform::GameObject& o, const scene::DataReader&,
                                             scene::BuildContext&) { o.AddComponent<CropRegrowSensor>(); });
    // Not a component: the travelling spheres hung under the horse, and the game manager's sphere and
    // removable flora, kept with the vegetation's own data.
    registry.Register(
        "Vegetation", [](platform::GameObject&, const scene::DataReader& p, scene::BuildContext& ctx) {
            // The callback holds ctx by reference, so it has to run while the build context still
            // exists.
            ctx.Wire(p, [&ctx](const scene::DataReader& d) {
                // The travelling spheres are read only when attachTo names a holder; without one
                // the list is ignored and the spheres keep their parents.
                if (d.Has("attachTo")) {
                    platform::Transform& holder = ctx.Require(d, "attachTo").transform();
                    for (const scene::DataReader& id : d.Elements("travellingSpheres"))
                        ctx.Require(id).transform().SetParent(&holder, false);
                }
                // Read in a fixture world without the game manager too, so its data is checked there.
                platform::Ref<platform::SphereCollider> sphere;
                if (d.Has("faunaMoveCollider"))
                    sphere = &ctx.RequireComponent<platform::SphereCollider>(d, "faunaMoveCollider");
                // Null means the data names no flora, and the manager's list is then left as it
                // is.
                platform::GameObject* flora =
                    d.Has("removableFlora") ? &ctx.Require(d, "removableFlora") : nullptr;
                SimManager* sm = ctx.scene().FindComponent<SimManager>(true);
                if (!sm)
                    return;
                // Tests the key again instead of assigning outright: without it the local
                // reference is empty and would wipe the sphere the manager already has.
                if (d.Has("faunaMoveCollider"))
                    sm->faunaMoveCollider = sphere;
                if (flora) {
                    // Emptied first, so the list ends up holding just this object's children and a
                    // repeated run adds no duplicates.
                    sm->removableFlora.clear();
                    for (platform::Transform* plant : flora->transform().children())
                        sm->removableFlora.emplace_back(&plant->gameObject());
                }
            });
        });
    // No delay is read here, since the caller passes it to ActivateInTime.
    registry.Register("EnableOverTime", [](platform::GameObject& o, const scene::DataReader&,
                                           scene::BuildContext&) { o.AddComponent<EnableOverTime>(); });
    registry.Register("IndexScript",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext&) {
                          // An object without the key reads as index 0, so it cannot be told apart
                          // from one numbered 0 on purpose.
                          o.AddComponent<IndexScript>().myIndex = p.Int("myIndex", 0);
                      });
}

void RegisterWeatherComponents(scene::ComponentRegistry& registry) {
    registry.Register("TornadoScript",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
                          auto& t = o.AddComponent<TornadoScript>();
                          t.projectileSpeed = p.Float("projectileSpeed", t.projectileSpeed);
                          t.projectileDamage = p.Int("projectileDamage", t.projectileDamage);
                          // Zero is accepted. The check follows the fallback, so it covers the
                          // class default as well as a value from the data.
                          if (t.projectileDamage < 0)
                              p.FailAt("projectileDamage", "must not be negative");
                          // Its own body unless the data names another; the body may come later in the list.
                          TornadoScript* tp = &t;
                          // Queued before the named reference so that a body given in the data
                          // replaces the tornado's own. With the two calls swapped, this default
                          // would overwrite the named body.
                          ctx.Wire(p, [tp](const scene::DataReader&) {
                              tp->myRigidbody = tp->gameObject().GetComponent<platform::Rigidbody>();
                          });
                          ctx.Wire(p, "myRigidbody", t.myRigidbody);
                          ctx.Wire(p, "myParticles", t.myParticles);
                      });
    // Only the object's height matters in its placement; x and z are overwritten from the camera.
    registry.Register("RainConrtoller", [](platform::GameObject& o, const scene::DataReader&,
                                           scene::BuildContext&) { o.AddComponent<RainConrtoller>(); });
    registry.Register(
        "DayNightCycle", [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
            auto& d = o.AddComponent<DayNightCycle>();
            d.startHour = p.Float("startHour", d.startHour);
            d.dayLengthMinutes = p.Float("dayLengthMinutes", d.dayLengthMinutes);
            // The negated comparison rejects NaN along with zero and negative lengths, which a
            // plain <= 0 test would let through.
            if (!(d.dayLengthMinutes > 0.0f))
                p.FailAt("dayLengthMinutes", "must be greater than 0");
            d.sunriseHour = p.Float("sunriseHour", d.sunriseHour);
            d.sunsetHour = p.Float("sunsetHour", d.sunsetHour);
            // Keeps the day longer than 0 and shorter than 24 hours, so SunElevation can divide by
            // both the day and the night length. The pair 6 and 19 passes; 19 and 6 fails, as does
            // a sunset of 24, so a day cannot run across midnight. NaN fails too.
            if (!(d.sunriseHour >= 0.0f && d.sunriseHour < d.sunsetHour && d.sunsetHour < 24.0f))
                p.Fail("needs 0 <= sunriseHour < sunsetHour < 24");
            d.twilightHours = p.Float("twilightHours", d.twilightHours);
            d.dayIntensity = p.Float("dayIntensity", d.dayIntensity);
            d.nightIntensity = p.Float("nightIntensity", d.nightIntensity);
            d.sunYaw = p.Float("sunYaw", d.sunYaw);
            // If this does not resolve, ApplySun returns early, yet Awake still sets up the sky's
            // clock.
            ctx.Wire(p, "sun", d.sun);
        });
}

void RegisterSmallComponents(scene::ComponentRegistry& registry) {
    // This entry and the next two read plain values only, so their components are fully set when
    // the builder returns and nothing is left to wire.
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
                          ctx.Wire(p, "_particleSystem", s._particleSystem);
                          ctx.Wire(p, "_Renderer", s._Renderer);
                      });
    registry.Register("Billboard",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
                          auto& b = o.AddComponent<Billboard>();
                          ctx.Wire(p, "camera", b.camera);
                      });
    registry.Register("CameraShake",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext&) {
                          auto& c = o.AddComponent<CameraShake>();
                          // These values have to be in place before CameraShake::Awake, which
                          // copies the two speeds into the noise sources; a speed changed later
                          // has no effect. The radii are read every frame and can change at any
                          // time.
                          c.bigRadius = p.Float("bigRadius", c.bigRadius);
                          c.bigSpeed = p.Float("bigSpeed", c.bigSpeed);
                          c.smallRadius = p.Float("smallRadius", c.smallRadius);
                          c.smallSpeed = p.Float("smallSpeed", c.smallSpeed);
                      });
    // The reward is a constant of the class, and the sound comes from an audio source on the same
    // object, so there is nothing to read.
    registry.Register("GoalScript", [](platform::GameObject& o, const scene::DataReader&,
                                       scene::BuildContext&) { o.AddComponent<GoalScript>(); });
    registry.Register(
        "ImpactSound", [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext&) {
            // Only the clip comes from the data; the speed threshold is a constant of the class.
            o.AddComponent<ImpactSound>().trashHitSound = scene::ReadAudioClip(p, "trashHitSound", 0.3f);
        });
    registry.Register("MoveCameraToCharacter", [](platform::GameObject& o, const scene::DataReader& p,
                                                  scene::BuildContext& ctx) {
        auto& m = o.AddComponent<MoveCameraToCharacter>();
        // The pointer is held until the wiring runs, so the component has to stay at this address
        // until then.
        MoveCameraToCharacter* mp = &m;
        // Target is asked for without a Has test, unlike the optional Vegetation keys.
        ctx.Wire(p, [&ctx, mp](const scene::DataReader& d) { mp->Target = &ctx.Require(d, "Target"); });
    });
    registry.Register("ParticlesIgnoreTimescale",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
                          auto& m = o.AddComponent<ParticlesIgnoreTimescale>();
                          ParticlesIgnoreTimescale* mp = &m;
                          // Its own particles unless the data names others; they may come later in the list.
                          ctx.Wire(p, [mp](const scene::DataReader&) {
                              mp->myParticles = mp->gameObject().GetComponent<platform::ParticleSystem>();
                          });
                          ctx.Wire(p, "myParticles", m.myParticles);
                      });
    registry.Register("SmoothFollowHorizontal",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
                          auto& f = o.AddComponent<SmoothFollowHorizontal>();
                          f.distance = p.Float("distance", f.distance);
                          f.rotationDamping = p.Float("rotationDamping", f.rotationDamping);
                          ctx.Wire(p, "target", f.target);
                      });
    registry.Register("SmoothLookAtHorizontal",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
                          auto& l = o.AddComponent<SmoothLookAtHorizontal>();
                          l.damping = p.Float("damping", l.damping);
                          l.smooth = p.Bool("smooth", l.smooth);
                          ctx.Wire(p, "target", l.target);
                      });
}

} // namespace

// The group functions sit in an unnamed namespace, so other files can reach them only through this
// call. A new world component has to be registered in one of the groups or here before scene data
// can name it.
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
                          // Of the entries here, only this one reads an enabled key. Leaving it
                          // out keeps the component on; false switches off the component alone,
                          // not its object, and the target below is wired either way.
                          if (!p.Bool("enabled", true))
                              l.SetEnabled(false);
                          ctx.Wire(p, "target", l.target);
                      });
}
