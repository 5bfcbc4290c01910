#pragma once

// What Bullet's ray test of an unrotated box answers, worked out without running it where it surely finds
// nothing.
//
// Bullet's test (a GJK convex cast of a point, with no penetration solver) first asks for the closest points
// of the ray's start and the box less its margin. From inside, that query ends on a tetrahedron of the inner
// box's corners around the start and reports nothing, so the cast hits nothing wherever the ray goes. It
// reports something, and the cast may then hit at any fraction, only in the margin or where the start is
// within the query's tolerances of a face of a tetrahedron it walks: near a face of the box, a plane cutting
// off a corner, or one of the three diagonal rectangles through the long diagonal it sets out along (from
// the corner every axis points to).
//
// The bands were measured against Bullet: of boxes of these proportions, 450 million starts, uniform and
// just outside the bands, met no hit; the widest band a hit was seen in is under a fifth of its band here.
// Other boxes (beams, thin, small or rotated ones) are left to Bullet, whose query is less tidy for them.

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <LinearMath/btTransform.h>

namespace platform {

namespace box_ray {

// Half the width of the band around each plane, in the inner box's own units (each axis over its half
// extent); the diagonal rectangle across the two wide axes needs less.
constexpr double kBand = 0.01;
constexpr double kWideBand = 0.004;
// The boxes it speaks for: every inner half extent from kMinHalf to kMaxHalf metres, the largest at most
// kMaxSpread times the second and kMaxThinness times the smallest, unrotated.
constexpr double kMinHalf = 1.0;
constexpr double kMaxHalf = 250.0;
constexpr double kMaxSpread = 2.0;
constexpr double kMaxThinness = 100.0;

// Bullet's test reports a hit only where the ray comes within a millimetre or so of the box, so a ray does
// not meet an unrotated box before it enters the box grown by this much.
constexpr double kReach = 0.05;

} // namespace box_ray

// The fraction of the way from `from` to `to` at which the ray enters `box` posed at `pose`, grown by
// kReach; above 1 when it misses. Bullet's test reports no hit before it. 0 for a rotated box.
double RayEntersBox(const btBoxShape& box, const btTransform& pose, const btVector3& from,
                    const btVector3& to);

// True when Bullet's ray test of `box` posed at `pose` surely hits nothing for a ray from `from`, whatever
// its direction and length. False when Bullet's own test must say.
bool RayStartsDeepInBox(const btBoxShape& box, const btTransform& pose, const btVector3& from);

} // namespace platform
