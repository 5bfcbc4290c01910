#include "platform/physics/box_ray.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

double RayEntersBox(const btBoxShape& box, const btTransform& pose, const btVector3& from,
                    const btVector3& to) {
    if (!(pose.getBasis() == btMatrix3x3::getIdentity()))
        return 0.0;
    const btVector3 half = box.getHalfExtentsWithMargin();
    const btVector3& at = pose.getOrigin();
    double enter = 0.0, leave = 1.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double low = static_cast<double>(at[axis]) - half[axis] - box_ray::kReach;
        const double high = static_cast<double>(at[axis]) + half[axis] + box_ray::kReach;
        const double start = from[axis], run = static_cast<double>(to[axis]) - start;
        if (run == 0.0) {
            if (start < low || start > high)
                return 2.0;
            continue;
        }
        double t0 = (low - start) / run, t1 = (high - start) / run;
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter <= leave ? enter : 2.0;
}

bool RayStartsDeepInBox(const btBoxShape& box, const btTransform& pose, const btVector3& from) {
    using namespace box_ray;
    const btMatrix3x3& basis = pose.getBasis();
    if (!(basis == btMatrix3x3::getIdentity()))
        return false;
    // The corners Bullet's query walks are those of the box less its margin.
    const btVector3& inner = box.getImplicitShapeDimensions();
    const int thin = inner.minAxis();
    const double e0 = inner[thin], e1 = inner[(thin + 1) % 3], e2 = inner[(thin + 2) % 3];
    const double large = std::max(e1, e2);
    if (!(e0 >= kMinHalf) || !(large <= kMaxHalf) || large > kMaxSpread * std::min(e1, e2) ||
        large > kMaxThinness * e0)
        return false;
    const btVector3& at = pose.getOrigin();
    double c[3];
    for (int axis = 0; axis < 3; ++axis)
        c[axis] = (static_cast<double>(from[axis]) - at[axis]) / inner[axis];
    const double u = c[thin], v = c[(thin + 1) % 3], w = c[(thin + 2) % 3];
    // The faces (this also turns away starts in the margin or outside).
    if (std::max({std::fabs(u), std::fabs(v), std::fabs(w)}) >= 1.0 - kBand)
        return false;
    // The query sets out from the corner every axis points to and the one opposite, so of the diagonal
    // rectangles only the three through that long diagonal are met, u = v and so on; the one across the two
    // wide axes has the narrower band.
    const double diagonal = kBand * std::sqrt(2.0);
    if (std::fabs(u - v) <= diagonal || std::fabs(u - w) <= diagonal ||
        std::fabs(v - w) <= kWideBand * std::sqrt(2.0))
        return false;
    // The planes cutting off a corner, ±u ± v ± w = 1.
    const double cut = kBand * std::sqrt(3.0);
    for (double su : {1.0, -1.0})
        for (double sv : {1.0, -1.0})
            for (double sw : {1.0, -1.0})
                if (std::fabs(su * u + sv * v + sw * w - 1.0) <= cut)
                    return false;
    return true;
}

} // namespace platform
