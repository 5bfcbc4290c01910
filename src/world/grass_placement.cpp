/*
 * Picks a spot for a plant and puts it there. Both Reposition functions gather the horse's
 * position, heading and sphere radius, choose a spot around the horse or on an arc ahead, and hand
 * it to PlaceOnGround, which casts a ray and shows or hides the plant. Without a horse or sphere
 * the plant is left untouched.
 */
#include "world/grass_placement.h"

#include <algorithm>
#include <cmath>

#include "core/sim_manager.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "player/player_controller.h"
#include "world/grass_mover.h"

namespace vegetation {

float PlacementRadius(float sphereRadius, const std::string& moverTag) {
    // With a sphere radius of 50, near plants are placed at 10 and the others at 50.
    return moverTag == kNearMoverTag ? kNearFraction * sphereRadius : sphereRadius;
}

platform::Vec2 InitialSpot(platform::Random& random, const Surroundings& s, float radius) {
    float a = random.Range(0.0f, 360.0f) * platform::math::kDeg2Rad;
    float r1 = random.Range(0.0f, radius);
    float r2 = random.Range(0.0f, radius);
    // The offsets are at most the radius times cos and sin, so the spot cannot leave the circle.
    return {s.player.x + std::cos(a) * r1, s.player.z + std::sin(a) * r2};
}

platform::Vec2 SpotAhead(platform::Random& random, const Surroundings& s, float radius) {
    float a = (s.playerHeading + random.Range(-kAheadSpread, kAheadSpread)) * platform::math::kDeg2Rad;
    // Heading 0 faces +z, hence sin for x and cos for z: an angle of 90 gives a spot straight
    // along +x.
    return {s.player.x + radius * std::sin(a), s.player.z + radius * std::cos(a)};
}

void PlaceOnGround(platform::Scene& scene, GrassMover& plant, const Surroundings& s, platform::Vec2 spot) {
    platform::Transform& t = plant.transform();
    bool isGrass = plant.gameObject().CompareTag("Grass") || plant.gameObject().CompareTag("GrassEdible");
    platform::RaycastHit hit;
    bool onGround = false;
    if (isGrass)
        if (platform::PhysicsWorld* physics = scene.GetSystem<platform::PhysicsWorld>()) {
            // Transforms moved since the last physics step must reach the physics world first, or
            // the ray could hit colliders where they used to be.
            physics->SyncTransforms();
            // Measured from the horse's height, so the default rayHeight of 50 covers 50 above to
            // 250 below it. The spot's y holds the world z.
            platform::Vec3 from(spot.x, s.player.y + plant.rayHeight, spot.y);
            onGround = physics->Raycast(from, platform::math::kDown, kRayLength, hit, s.groundMask) &&
                       hit.gameObject && hit.gameObject->CompareTag("Ground");
        }
    if (onGround) {
        t.SetPosition(platform::Vec3(spot.x, hit.point.y, spot.y));
        plant.EnableRenderer();
        if (plant.myMoverTag == kNearMoverTag) {
            // Projected onto the slope, the forward direction is square to the normal, so the
            // rotation can honour both.
            platform::Vec3 along = platform::math::ProjectOnPlane(s.tiltForward, hit.normal);
            t.SetRotation(platform::math::LookRotation(along, hit.normal));
        }
    } else {
        // Parked at the horse, it is placed again as soon as the horse has moved a radius away.
        plant.DisableRenderer();
        t.SetPosition(s.player);
    }
    // Done last and about the plant's own up, so a near plant keeps the slope tilt just set.
    t.Rotate(platform::math::kUp, scene.random().Range(0.0f, 360.0f), platform::Space::Self);
}

bool SurroundingsOf(SimManager& sm, Surroundings& out) {
    PlayerController* player = sm.curPlayer.Get();
    platform::SphereCollider* sphere = sm.faunaMoveCollider.Get();
    if (!player || !sphere)
        return false;
    const platform::Transform& t = player->transform();
    out.player = t.position();
    out.playerHeading = t.eulerAngles().y;
    // The collider's radius is local, so the largest absolute axis scale makes it world size:
    // radius 5 under scale (1, 2, -3) gives 15.
    platform::Vec3 scale = sphere->transform().lossyScale();
    out.radius =
        sphere->radius() * std::max(std::abs(scale.x), std::max(std::abs(scale.y), std::abs(scale.z)));
    // Taken from the manager's own transform, not the horse's.
    out.tiltForward = sm.transform().forward();
    out.groundMask = sm.newMask;
    return true;
}

void InitialRepositionGrass(SimManager& sm, GrassMover& plant, const std::string& moverTag) {
    Surroundings s;
    if (!SurroundingsOf(sm, s))
        return;
    platform::Scene& scene = sm.scene();
    PlaceOnGround(scene, plant, s, InitialSpot(scene.random(), s, PlacementRadius(s.radius, moverTag)));
}

void RepositionGrass(SimManager& sm, GrassMover& plant, const std::string& moverTag) {
    Surroundings s;
    if (!SurroundingsOf(sm, s))
        return;
    platform::Scene& scene = sm.scene();
    PlaceOnGround(scene, plant, s, SpotAhead(scene.random(), s, PlacementRadius(s.radius, moverTag)));
}

} // namespace vegetation
