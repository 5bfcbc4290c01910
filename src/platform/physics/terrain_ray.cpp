/*
 * Answers a ray test against a heightfield when the ray starts and ends over the same cell. The
 * ray goes from world space to the shape's frame, in which the triangles are tested, and on to
 * grid units, which serve only to pick the cell. Report carries hits back to the caller's callback
 * with a world-space normal.
 */
#include "platform/physics/terrain_ray.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <cmath>

namespace platform {

namespace {

// What Bullet's world query hands a triangle hit on a concave shape to.
struct Report : btTriangleRaycastCallback {
    btCollisionWorld::RayResultCallback* result;
    const btCollisionObject* object;
    const btTransform* pose;

    Report(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback* r,
           const btCollisionObject* o, const btTransform* p)
        : btTriangleRaycastCallback(from, to, r->m_flags), result(r), object(o), pose(p) {}

    // The callback's return value becomes m_hitFraction in the base class, so a hit on the first
    // triangle limits how far the second is searched.
    btScalar reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int partId,
                       int triangleIndex) override {
        btCollisionWorld::LocalShapeInfo shapeInfo;
        shapeInfo.m_shapePart = partId;
        shapeInfo.m_triangleIndex = triangleIndex;
        btVector3 hitNormalWorld = pose->getBasis() * hitNormalLocal;
        btCollisionWorld::LocalRayResult rayResult(object, &shapeInfo, hitNormalWorld, hitFraction);
        return result->addSingleResult(rayResult, true);
    }
};

} // namespace

bool RaycastOneCell(const btHeightfieldTerrainShape& shape, const TerrainGrid& grid,
                    const btCollisionObject& object, const btVector3& from, const btVector3& to,
                    btCollisionWorld::RayResultCallback& result) {
    // The ray in the shape's frame and on its grid, worked out as Bullet works them out.
    const btTransform& pose = object.getWorldTransform();
    const btTransform toShape = pose.inverse();
    const btVector3 a = toShape * from, b = toShape * to;
    const btScalar cellsX = btScalar(grid.width - 1), cellsZ = btScalar(grid.length - 1);
    // Shifts the centred shape so that grid corner (0, 0) is the origin: with 5 samples along X,
    // middle.x is 2 and an unscaled local x of -1.5 lands at 0.5, in cell 0.
    const btVector3 middle =
        btScalar(0.5) * (btVector3(0, grid.minHeight, 0) + btVector3(cellsX, grid.maxHeight, cellsZ));
    const btVector3 begin = a / shape.getLocalScaling() + middle;
    const btVector3 end = b / shape.getLocalScaling() + middle;
    const int x = static_cast<int>(std::floor(begin.x())), z = static_cast<int>(std::floor(begin.z()));
    if (x != static_cast<int>(std::floor(end.x())) || z != static_cast<int>(std::floor(end.z())))
        return false;
    // The last sample starts no cell: 5 samples give cells 0 to 3. Off the grid the answer is a
    // settled miss, hence true with nothing reported.
    if (x < 0 || z < 0 || x >= grid.width - 1 || z >= grid.length - 1)
        return true;
    Report report(a, b, &result, &object, &pose);
    // Starts from the closest hit so far, so farther ones in this cell are not reported.
    report.m_hitFraction = result.m_closestHitFraction;
    // The cell's corners as Bullet's getVertex makes them.
    const btVector3& scale = shape.getLocalScaling();
    auto corner = [&](int cx, int cz) {
        const btScalar h =
            grid.heights[static_cast<size_t>(cz) * static_cast<size_t>(grid.width) + static_cast<size_t>(cx)];
        btVector3 v((-cellsX / btScalar(2.0)) + btScalar(cx), h - middle.y(),
                    (-cellsZ / btScalar(2.0)) + btScalar(cz));
        return v * scale;
    };
    const btVector3 near = corner(x, z), right = corner(x + 1, z), up = corner(x, z + 1),
                    far = corner(x + 1, z + 1);
    // Both triangles share the right-up edge and wind so that their normals point up Y when the
    // scale is positive.
    btVector3 v[3] = {near, up, right};
    report.processTriangle(v, x, z);
    v[0] = right;
    v[1] = up;
    v[2] = far;
    report.processTriangle(v, x, z);
    return true;
}

} // namespace platform
