#pragma once

// Where a plant of the travelling set goes: a first spot anywhere near the horse, later spots on a circle
// ahead of it, each dropped onto the ground with one ray. The game manager's placement operations are
// thin calls into these.

#include <cstdint>
#include <string>

#include "platform/math.h"

namespace platform {
class Random;
class Scene;
} // namespace platform

class GrassMover;
class SimManager;

namespace vegetation {

inline constexpr const char* kNearMoverTag = "FaunaMoverClose";
inline constexpr float kNearFraction = 0.2f; // near plants keep to a fifth of the travelling radius
inline constexpr float kRayLength = 300.0f;
inline constexpr float kAheadSpread = 120.0f; // degrees either side of the heading

// What a placement needs to know about the horse and the world.
struct Surroundings {
    platform::Vec3 player{0.0f};
    float playerHeading = 0.0f;          // degrees about the vertical
    float radius = 0.0f;                 // the travelling sphere's radius
    platform::Vec3 tiltForward{0, 0, 1}; // near plants look this way along the slope
    uint32_t groundMask = 0;
};

// The distance a plant of that mover tag is placed at.
float PlacementRadius(float sphereRadius, const std::string& moverTag);
// Anywhere within the radius of the horse: an angle and two separate radii for x and z.
platform::Vec2 InitialSpot(platform::Random& random, const Surroundings& s, float radius);
// On the circle of the radius, within the spread of the horse's heading.
platform::Vec2 SpotAhead(platform::Random& random, const Surroundings& s, float radius);
// Drops the plant onto the ground at (x, z), or hides it at the horse when there is no ground there (a
// rock, the sky, a plant that is not grass); then turns it about its own up by a random angle.
void PlaceOnGround(platform::Scene& scene, GrassMover& plant, const Surroundings& s, platform::Vec2 spot);

// The game's surroundings: the horse, the travelling sphere (faunaMoveCollider) and the ground mask.
// False while there is no horse or no sphere to place by.
bool SurroundingsOf(SimManager& sm, Surroundings& out);
// The two placements the game manager offers, by a plant's mover tag.
void InitialRepositionGrass(SimManager& sm, GrassMover& plant, const std::string& moverTag);
void RepositionGrass(SimManager& sm, GrassMover& plant, const std::string& moverTag);

} // namespace vegetation
