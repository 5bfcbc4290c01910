#include "platform/physics/physics_world.h"

#include "platform/physics/box_ray.h"
#include "platform/physics/cast_index.h"
#include "platform/physics/terrain_ray.h"

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btConvexPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btAabbUtil2.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <btBulletDynamicsCommon.h>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>
#ifdef WM_CAST_CHECK
#include <cstdio>
#include <cstdlib>
#endif

namespace platform {

namespace {

constexpr float kMinExtent = 1e-3f;
constexpr float kMaxRayLength = 1e5f;
// Bullet's defaults (0.8 m/s, 1 rad/s) would freeze a horse ambling down a slope.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;
constexpr float kDefaultGravity = -9.81f;
// How far a riding volume's broadphase box reaches past its true one: a walk re-places it every few metres.
constexpr btScalar kRiderRoom = 1.0f;

btVector3 Bt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
btQuaternion Bt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
Vec3 ToVec(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
Quat ToQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

enum class Motion : uint8_t { Static, Kinematic, Dynamic };

float DampingFor(float drag, float step) {
    // Bullet scales velocity by (1 - damping)^step; choose damping so a step keeps 1 - drag * step.
    float keep = 1.0f - drag * step;
    if (keep <= 0.0f)
        return 1.0f;
    if (keep >= 1.0f)
        return 0.0f;
    return 1.0f - std::pow(keep, 1.0f / step);
}

} // namespace

struct BodyRecord;

// Whatever sits in the Bullet world on its own: a body, or a collider simulated as a volume. It is the
// user pointer of its collision object.
struct PhysicsObject {
    bool isBody = false;
    Motion motion = Motion::Static;
    bool trigger = false;
    bool hasShape = true;
    bool member = false; // a collider that is part of its body's shape
    // Read for every manifold that holds a point, so they sit here rather than in the records' own fields.
    bool awakeStatic = false; // a static added or moved: awake for one step so sleeping bodies meet it
    bool split = false;       // a body whose shape has several colliders: its points go to each
    int layer = 0;
    uint32_t id = 0; // a collider's physicsId_, kept here so contacts need not reach into the component
    GameObject* object = nullptr;
    BodyRecord* body = nullptr; // the body it moves with; a body points at itself
    // The object's HierarchyStamp as last synced. What a sync reads of every record sits in its first bytes.
    uint64_t syncedStamp = 0;
    btScalar breaking = 0; // its shape's contact breaking distance, kept as its shape is made
    // The one shape it is made of, as trigger pairs read it: a sphere or a box, alone or the one child of a
    // compound (set off by `child`), `other` for any other single shape and `none` for several.
    enum class Part : uint8_t { None, Sphere, Box, Other } part = Part::None;
    bool partOffset = false;
    btScalar partRadius = 0;     // a sphere's
    btVector3 partHalf{0, 0, 0}; // a box's half extents with its margin
    btScalar partMargin = 0;     // a box's
    btTransform partChild = btTransform::getIdentity();

    // Kept from the collision object's shape whenever it is set.
    void KeepShape(const btCollisionShape& shape) {
        breaking = shape.getContactBreakingThreshold(gContactBreakingThreshold);
        const btCollisionShape* one = &shape;
        partOffset = false;
        if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            const auto& compound = static_cast<const btCompoundShape&>(shape);
            if (compound.getNumChildShapes() != 1) {
                part = Part::None;
                return;
            }
            partOffset = true;
            partChild = compound.getChildTransform(0);
            one = compound.getChildShape(0);
        }
        if (one->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            part = Part::Sphere;
            partRadius = static_cast<const btSphereShape*>(one)->getRadius();
        } else if (one->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            part = Part::Box;
            const auto& box = *static_cast<const btBoxShape*>(one);
            partHalf = box.getHalfExtentsWithMargin();
            partMargin = box.getMargin();
        } else {
            part = Part::Other;
        }
    }
};

struct ColliderRecord : PhysicsObject {
    Collider* owner = nullptr;
    size_t slot = 0;
    std::unique_ptr<btCollisionShape> shape;
    std::shared_ptr<const TerrainHeights> terrain; // the heightfield reads these samples in place
    std::unique_ptr<btCollisionObject> volume;     // null while part of its body's shape
    Vec3 scale{1.0f};
    Vec3 center{0.0f};              // the owner's, as of the last attach (a change of it re-attaches)
    Quat basisRotation{1, 0, 0, 0}; // the rotation the volume's basis was last made from
    uint32_t watchEntry = 0;        // where its object's transform is among the watched
};

struct BodyRecord : PhysicsObject {
    Rigidbody* owner = nullptr;
    size_t slot = 0;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderRecord*> members; // solid colliders on the body's own object, by registration
    btTransform written = btTransform::getIdentity(); // pose last exchanged with the transform
    btVector3 preVelocity{0, 0, 0};
    btVector3 preAngular{0, 0, 0};
    btVector3 preCenter{0, 0, 0};
};

namespace {

// Records, objects and manifolds lie all over memory, and the passes over them read little of each: the
// lines they need are asked for a few items ahead, so the loads overlap instead of waiting one by one.
constexpr size_t kRecordAhead = 8; // a record's own first bytes
constexpr size_t kObjectAhead = 4; // then what its object's transform and flags hold

void PrefetchSyncRead(const GameObject& o) {
    // The object's layer and destroyed flag sit just before its transform, whose stamp and world pose lead.
    const char* t = reinterpret_cast<const char*>(&o.transform());
    __builtin_prefetch(t - 24);
    __builtin_prefetch(t + 40);
}

// Visits every set at(k), k < n, in order, asking for a record's first bytes kRecordAhead items ahead of its
// visit and for what `readAhead` names of it kObjectAhead items ahead.
template <class At, class ReadAhead, class Visit>
[[gnu::always_inline]] inline void ForEachReadingAhead(size_t n, At at, ReadAhead readAhead, Visit visit) {
    for (size_t k = 0; k < n; ++k) {
        if (k + kRecordAhead < n)
            if (const auto* ahead = at(k + kRecordAhead))
                __builtin_prefetch(ahead);
        if (k + kObjectAhead < n)
            if (const auto* ahead = at(k + kObjectAhead))
                readAhead(*ahead);
        if (auto* r = at(k))
            visit(*r);
    }
}

// A manifold's bodies and count follow its four points; the first point's depth is read too.
void PrefetchManifold(btPersistentManifold* m) {
    const char* points = reinterpret_cast<const char*>(&m->getContactPoint(0));
    __builtin_prefetch(points + MANIFOLD_CACHE_SIZE * sizeof(btManifoldPoint));
    __builtin_prefetch(points + offsetof(btManifoldPoint, m_distance1));
}

PhysicsObject* UserOf(const btCollisionObject* co) {
    return co ? static_cast<PhysicsObject*>(co->getUserPointer()) : nullptr;
}

// Which collider of `o` a contact or hit belongs to; `index` is a compound child index.
ColliderRecord* ColliderOf(PhysicsObject* o, int index) {
    if (!o)
        return nullptr;
    if (!o->isBody)
        return static_cast<ColliderRecord*>(o);
    auto& members = static_cast<BodyRecord*>(o)->members;
    if (members.empty())
        return nullptr;
    if (index >= 0 && static_cast<size_t>(index) < members.size())
        return members[static_cast<size_t>(index)];
    return members.front();
}

bool ShouldInteract(const PhysicsObject& a, const PhysicsObject& b,
                    const std::array<uint32_t, kLayerCount>& m) {
    if (!a.hasShape || !b.hasShape)
        return false;
    if (a.body && a.body == b.body)
        return false;
    if (a.motion == Motion::Static && b.motion == Motion::Static)
        return false;
    if (!a.trigger && !b.trigger && a.motion != Motion::Dynamic && b.motion != Motion::Dynamic)
        return false;
    return ((m[static_cast<size_t>(a.layer)] >> b.layer) & 1u) != 0;
}

// ------------------------------------------------------------ terrain contacts

// What a terrain is being tested against in the pair the dispatcher is on: a sphere or capsule's core (a
// segment, a point for a sphere) in the terrain's own frame, and how far from it a triangle can still give a
// contact point. Set only around one pair's test, so queries and casts see the terrain as it is.
struct TerrainProbe {
    const btCollisionShape* terrain = nullptr;
    btVector3 p0{0, 0, 0};
    btVector3 p1{0, 0, 0};
    double reach = 0.0;
};
thread_local const TerrainProbe* tProbe = nullptr;

using DVec = std::array<double, 3>;

DVec D(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
DVec Sub(const DVec& a, const DVec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
DVec Add(const DVec& a, const DVec& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
DVec Mul(const DVec& a, double k) {
    return {a[0] * k, a[1] * k, a[2] * k};
}
double Dot(const DVec& a, const DVec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
DVec Cross(const DVec& a, const DVec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Length2(const DVec& a) {
    return Dot(a, a);
}

// Squared distance from p to the triangle abc (the closest point by Voronoi regions).
double PointTriangle2(const DVec& p, const DVec& a, const DVec& b, const DVec& c) {
    DVec ab = Sub(b, a), ac = Sub(c, a), ap = Sub(p, a);
    double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return Length2(ap);
    DVec bp = Sub(p, b);
    double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return Length2(bp);
    double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return Length2(Sub(ap, Mul(ab, d1 / (d1 - d3))));
    DVec cp = Sub(p, c);
    double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return Length2(cp);
    double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return Length2(Sub(ap, Mul(ac, d2 / (d2 - d6))));
    double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return Length2(Sub(bp, Mul(Sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6)))));
    double denom = va + vb + vc;
    if (!(denom > 0))
        return 0.0; // degenerate: say it is near
    DVec q = Add(a, Add(Mul(ab, vb / denom), Mul(ac, vc / denom)));
    return Length2(Sub(p, q));
}

// Squared distance between the segments p0p1 and q0q1.
double SegmentSegment2(const DVec& p0, const DVec& p1, const DVec& q0, const DVec& q1) {
    DVec d1 = Sub(p1, p0), d2 = Sub(q1, q0), r = Sub(p0, q0);
    double a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    double s = 0, t = 0;
    if (a <= 1e-18 && e <= 1e-18)
        return Length2(r);
    if (a <= 1e-18) {
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        double c = Dot(d1, r);
        if (e <= 1e-18) {
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            double b = Dot(d1, d2);
            double denom = a * e - b * b;
            s = denom > 0 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    return Length2(Sub(Add(p0, Mul(d1, s)), Add(q0, Mul(d2, t))));
}

// Whether the triangle lies within `reach` of the probe's core, or could. A segment that meets the
// triangle's plane is taken as near: only a triangle clearly out of reach is left out.
bool Reachable(const TerrainProbe& probe, const btVector3* tri) {
    DVec a = D(tri[0]), b = D(tri[1]), c = D(tri[2]);
    DVec p0 = D(probe.p0), p1 = D(probe.p1);
    double reach2 = probe.reach * probe.reach;
    // The lower end first: it is the one that touches the ground.
    double d1 = PointTriangle2(p1, a, b, c);
    if (d1 <= reach2)
        return true;
    if (p0 == p1)
        return false;
    double d0 = PointTriangle2(p0, a, b, c);
    if (d0 <= reach2)
        return true;
    // Along the segment the distance changes no faster than the segment's length, so no point of it comes
    // nearer than this.
    if ((std::sqrt(d0) + std::sqrt(d1) - std::sqrt(Length2(Sub(p1, p0)))) * 0.5 > probe.reach)
        return false;
    DVec n = Cross(Sub(b, a), Sub(c, a));
    double s0 = Dot(n, Sub(p0, a)), s1 = Dot(n, Sub(p1, a));
    if (s0 * s1 <= 0)
        return true;
    return SegmentSegment2(p0, p1, a, b) <= reach2 || SegmentSegment2(p0, p1, b, c) <= reach2 ||
           SegmentSegment2(p0, p1, c, a) <= reach2;
}

// A heightfield that, while a pair test has set a probe for it, hands on only the triangles a sphere or a
// capsule can reach. Bullet gives a convex every triangle under its bounding box and runs a full
// closest-point test on each; one out of reach adds no point and changes nothing, so leaving it out keeps
// every contact as it was.
class Heightfield : public btHeightfieldTerrainShape {
public:
    using btHeightfieldTerrainShape::btHeightfieldTerrainShape;

    // How it was built, for casts over one of its cells.
    TerrainGrid grid;

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override {
        const TerrainProbe* probe = tProbe;
        if (!probe || probe->terrain != this) {
            btHeightfieldTerrainShape::processAllTriangles(callback, aabbMin, aabbMax);
            return;
        }
        // Triangles clear of the box are left out first, as the test that follows would leave them out.
        struct Near : btTriangleCallback {
            btTriangleCallback* inner = nullptr;
            const TerrainProbe* probe = nullptr;
            btVector3 boxMin, boxMax;
            void processTriangle(btVector3* tri, int part, int index) override {
                if (TestTriangleAgainstAabb2(tri, boxMin, boxMax) && Reachable(*probe, tri))
                    inner->processTriangle(tri, part, index);
            }
        } near;
        near.inner = callback;
        near.probe = probe;
        near.boxMin = aabbMin;
        near.boxMax = aabbMax;
        btHeightfieldTerrainShape::processAllTriangles(&near, aabbMin, aabbMax);
    }
};

// A trigger only asks whether two shapes overlap. Bullet searches for how deep two convex shapes sink
// into each other only once their cores (the shapes less their margins) meet, when they already overlap
// by the margins at least; a trigger has no use for that depth, so it reports a token one instead.
struct OverlapDepth : btConvexPenetrationDepthSolver {
    bool calcPenDepth(btSimplexSolverInterface&, const btConvexShape*, const btConvexShape*,
                      const btTransform& transA, const btTransform&, btVector3& v, btVector3& pa,
                      btVector3& pb, btIDebugDraw*) override {
        v.setValue(0, 1, 0);
        pa = transA.getOrigin();
        pb = pa + btVector3(0, kTokenDepth, 0);
        return true;
    }
    static constexpr btScalar kTokenDepth = 1e-3f;
};

// Convex pairs where either side is a trigger skip the depth search; every other pair is Bullet's own.
struct ConvexPairs : btConvexConvexAlgorithm::CreateFunc {
    explicit ConvexPairs(btConvexPenetrationDepthSolver* solid) : CreateFunc(solid) {}
    OverlapDepth overlap;
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* w0,
                                                   const btCollisionObjectWrapper* w1) override {
        bool trigger = !w0->getCollisionObject()->hasContactResponse() ||
                       !w1->getCollisionObject()->hasContactResponse();
        void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(btConvexConvexAlgorithm));
        return new (mem)
            btConvexConvexAlgorithm(ci.m_manifold, ci, w0, w1, trigger ? &overlap : m_pdSolver,
                                    m_numPerturbationIterations, m_minimumPointsPerturbationThreshold);
    }
};

struct CollisionConfig : btDefaultCollisionConfiguration {
    ConvexPairs convexPairs{m_pdSolver};
    btCollisionAlgorithmCreateFunc* defaultConvexPairs() const { return m_convexConvexCreateFunc; }
};

// Nothing pushes a trigger's shapes apart, so a contact point cached when they met would only sink
// deeper along its old normal and never be dropped. Trigger pairs start each step from fresh points.
struct Dispatcher : btCollisionDispatcher {
    explicit Dispatcher(CollisionConfig* config) : btCollisionDispatcher(config) {
        setNearCallback(&Dispatcher::NearCallback);
        // Contacts only: the queries' closest-point algorithms stay Bullet's.
        for (int i = 0; i < MAX_BROADPHASE_COLLISION_TYPES; ++i)
            for (int j = 0; j < MAX_BROADPHASE_COLLISION_TYPES; ++j)
                if (config->getCollisionAlgorithmCreateFunc(i, j) == config->defaultConvexPairs())
                    registerCollisionCreateFunc(i, j, &config->convexPairs);
    }
    btManifoldArray scratch;

    // The objects of each manifold, in the manifold array's order, which Bullet keeps by swapping the last
    // into a released slot: a walk over the manifolds reads them here rather than from two collision
    // objects each.
    std::vector<std::array<PhysicsObject*, 2>> users;

    btPersistentManifold* getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) override {
        btPersistentManifold* m = btCollisionDispatcher::getNewManifold(b0, b1);
        users.push_back({UserOf(b0), UserOf(b1)});
        assert(m->m_index1a == static_cast<int>(users.size()) - 1);
        return m;
    }

    void releaseManifold(btPersistentManifold* m) override {
        auto at = static_cast<size_t>(m->m_index1a);
        users[at] = users.back();
        users.pop_back();
        btCollisionDispatcher::releaseManifold(m);
    }

    // A solid pair's contacts are a function of the two poses and of the points its manifolds already
    // hold (the solver's impulses are carried over untouched). Once testing a pair at unchanged poses has
    // left every manifold exactly as it was, testing it again at those poses would too, so a body resting
    // against the ground (awake, but not moving by a bit) skips its terrain triangles until either pose
    // changes.
    struct Resting {
        btCollisionAlgorithm* algorithm = nullptr;
        btTransform pose0, pose1;
        bool settled = false;
        uint64_t seen = 0;
    };
    std::unordered_map<uint64_t, Resting> resting;
    uint64_t steps = 0;
    struct Held {
        btPersistentManifold* manifold;
        int index;
        int count;
    };
    std::vector<Held> held;
    std::vector<btManifoldPoint> heldPoints;

    static bool SamePose(const btTransform& x, const btTransform& y) {
        return std::memcmp(&x, &y, sizeof(btTransform)) == 0;
    }

    void Hold(btCollisionAlgorithm& algorithm) {
        scratch.resize(0);
        algorithm.getAllContactManifolds(scratch);
        held.clear();
        heldPoints.clear();
        for (int i = 0; i < scratch.size(); ++i) {
            btPersistentManifold* m = scratch[i];
            held.push_back(Held{m, m->m_index1a, m->getNumContacts()});
            for (int k = 0; k < m->getNumContacts(); ++k)
                heldPoints.push_back(m->getContactPoint(k));
        }
    }

    // Everything a test writes into a point, and what it carries over from the point it replaces; the
    // point's age and the friction directions the solver recomputes every step are left out.
    static bool SamePoint(const btManifoldPoint& x, const btManifoldPoint& y) {
        auto same = [](const auto& u, const auto& v) { return std::memcmp(&u, &v, sizeof(u)) == 0; };
        return same(x.m_localPointA, y.m_localPointA) && same(x.m_localPointB, y.m_localPointB) &&
               same(x.m_positionWorldOnA, y.m_positionWorldOnA) &&
               same(x.m_positionWorldOnB, y.m_positionWorldOnB) &&
               same(x.m_normalWorldOnB, y.m_normalWorldOnB) && same(x.m_distance1, y.m_distance1) &&
               same(x.m_combinedFriction, y.m_combinedFriction) &&
               same(x.m_combinedRollingFriction, y.m_combinedRollingFriction) &&
               same(x.m_combinedSpinningFriction, y.m_combinedSpinningFriction) &&
               same(x.m_combinedRestitution, y.m_combinedRestitution) && x.m_partId0 == y.m_partId0 &&
               x.m_partId1 == y.m_partId1 && x.m_index0 == y.m_index0 && x.m_index1 == y.m_index1 &&
               x.m_userPersistentData == y.m_userPersistentData &&
               x.m_contactPointFlags == y.m_contactPointFlags &&
               same(x.m_appliedImpulse, y.m_appliedImpulse) && same(x.m_prevRHS, y.m_prevRHS) &&
               same(x.m_appliedImpulseLateral1, y.m_appliedImpulseLateral1) &&
               same(x.m_appliedImpulseLateral2, y.m_appliedImpulseLateral2) &&
               same(x.m_contactMotion1, y.m_contactMotion1) && same(x.m_contactMotion2, y.m_contactMotion2) &&
               same(x.m_contactCFM, y.m_contactCFM) && same(x.m_contactERP, y.m_contactERP) &&
               same(x.m_frictionCFM, y.m_frictionCFM);
    }

    bool StillHeld(btCollisionAlgorithm& algorithm) {
        scratch.resize(0);
        algorithm.getAllContactManifolds(scratch);
        if (scratch.size() != static_cast<int>(held.size()))
            return false;
        size_t point = 0;
        for (int i = 0; i < scratch.size(); ++i) {
            btPersistentManifold* m = scratch[i];
            const Held& h = held[static_cast<size_t>(i)];
            if (m != h.manifold || m->m_index1a != h.index || m->getNumContacts() != h.count)
                return false;
            for (int k = 0; k < m->getNumContacts(); ++k)
                if (!SamePoint(m->getContactPoint(k), heldPoints[point++]))
                    return false;
        }
        return true;
    }

    // The one shape an object is made of and its pose: a body whose only collider is set off its centre
    // is a compound of one child. Null for several.
    static const btCollisionShape* Part(const btCollisionObject& co, btTransform& pose) {
        const btCollisionShape* shape = co.getCollisionShape();
        pose = co.getWorldTransform();
        if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE)
            return shape;
        const auto& compound = *static_cast<const btCompoundShape*>(shape);
        if (compound.getNumChildShapes() != 1)
            return nullptr;
        pose = pose * compound.getChildTransform(0);
        return compound.getChildShape(0);
    }

    // How far a sphere's surface is from a box's (negative inside). Bullet rounds a box's corners and edges
    // by its margin, so near those this is off by up to the margin.
    static void BoxGap(const PhysicsObject& sphere, const btTransform& pa, const PhysicsObject& box,
                       const btTransform& pb, btScalar& gap, btScalar& slack) {
        btVector3 p = pb.invXform(pa.getOrigin()).absolute() - box.partHalf;
        btVector3 out(std::max(p.x(), btScalar(0)), std::max(p.y(), btScalar(0)),
                      std::max(p.z(), btScalar(0)));
        gap = out.length() + std::min(std::max({p.x(), p.y(), p.z()}), btScalar(0)) - sphere.partRadius;
        slack = box.partMargin;
    }

    // A trigger pair only reports whether its shapes overlap. A sphere clearly inside or clearly apart from
    // a sphere or a box (alone, or the one part of a body), as their manifold already says, keeps it as it
    // is: the point it holds stands for the same answer. Near touching, Bullet decides as always.
    // The shapes are read from what their objects keep of them, which the pair has at hand already.
    static bool ShapesStayAsTheyWere(const btCollisionObject& a, const PhysicsObject& oa,
                                     const btCollisionObject& b, const PhysicsObject& ob,
                                     const btManifoldArray& manifolds) {
        if (manifolds.size() != 1 || manifolds[0]->getNumContacts() > 1)
            return false;
        using P = PhysicsObject::Part;
        btScalar gap = 0, slack = 0;
        if (oa.part == P::Sphere && ob.part == P::Sphere) {
            // Two spheres need only their centres: the same sums as the poses' products would give them.
            const btTransform& ta = a.getWorldTransform();
            const btTransform& tb = b.getWorldTransform();
            btVector3 ca = oa.partOffset ? ta(oa.partChild.getOrigin()) : ta.getOrigin();
            btVector3 cb = ob.partOffset ? tb(ob.partChild.getOrigin()) : tb.getOrigin();
            gap = (ca - cb).length() - oa.partRadius - ob.partRadius;
        } else if (!SphereBoxGap(a, oa, b, ob, gap, slack)) {
            return false;
        }
        return StaysAsHeld(*manifolds[0], gap, slack);
    }

    // A sphere's gap to a box, either way round; false for any other pair of parts.
    [[gnu::noinline]] static bool SphereBoxGap(const btCollisionObject& a, const PhysicsObject& oa,
                                               const btCollisionObject& b, const PhysicsObject& ob,
                                               btScalar& gap, btScalar& slack) {
        using P = PhysicsObject::Part;
        bool sphereA = oa.part == P::Sphere, sphereB = ob.part == P::Sphere;
        if (!(sphereA && ob.part == P::Box) && !(sphereB && oa.part == P::Box))
            return false;
        btTransform pa = a.getWorldTransform(), pb = b.getWorldTransform();
        if (oa.partOffset)
            pa = pa * oa.partChild;
        if (ob.partOffset)
            pb = pb * ob.partChild;
        if (sphereA)
            BoxGap(oa, pa, ob, pb, gap, slack);
        else
            BoxGap(ob, pb, oa, pa, gap, slack);
        return true;
    }

    static bool StaysAsHeld(const btPersistentManifold& m, btScalar gap, btScalar slack) {
        constexpr btScalar kBand = 0.01f;
        if (!(std::abs(gap) > kBand + 2 * slack))
            return false;
        bool held = m.getNumContacts() == 1 && m.getContactPoint(0).getDistance() < 0.0f;
        return held == (gap < 0.0f);
    }

    // Drops what is remembered of pairs that were not tested in the last step.
    void Stepped() {
        ++steps;
        if (steps % 64 != 0)
            return;
        for (auto it = resting.begin(); it != resting.end();)
            it = it->second.seen + 1 < steps ? resting.erase(it) : std::next(it);
    }

    // A sphere or a capsule (alone, or the one part of a body) against a terrain gets a probe for the test.
    static bool Probe(const btCollisionObject& terrain, const btCollisionObject& other, TerrainProbe& probe) {
        if (terrain.getCollisionShape()->getShapeType() != TERRAIN_SHAPE_PROXYTYPE)
            return false;
        btTransform pose;
        const btCollisionShape* shape = Part(other, pose);
        if (!shape)
            return false;
        btScalar radius = 0, half = 0;
        if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            radius = static_cast<const btSphereShape*>(shape)->getRadius();
        } else if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
            const auto& capsule = *static_cast<const btCapsuleShape*>(shape);
            if (capsule.getUpAxis() != 1)
                return false;
            radius = capsule.getRadius();
            half = capsule.getHalfHeight();
        } else {
            return false;
        }
        const btTransform& at = terrain.getWorldTransform();
        probe.terrain = terrain.getCollisionShape();
        probe.p0 = at.invXform(pose(btVector3(0, half, 0)));
        probe.p1 = half > 0 ? at.invXform(pose(btVector3(0, -half, 0))) : probe.p0;
        // The manifold's breaking distance is the smaller of the two shapes'; the band covers rounding in
        // Bullet's own tests, which stop on a tolerance.
        const PhysicsObject* user = UserOf(&other);
        btScalar breaking = std::max(
            gContactBreakingThreshold,
            user ? user->breaking
                 : other.getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold));
        constexpr double kBand = 0.01;
        probe.reach = static_cast<double>(radius) + static_cast<double>(probe.terrain->getMargin()) +
                      static_cast<double>(breaking) + kBand;
        return true;
    }

    // Bullet's own test of the pair, with a probe set while a terrain is in it.
    static void Test(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        const auto& a = *static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto& b = *static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        TerrainProbe probe;
        if (!Probe(a, b, probe) && !Probe(b, a, probe)) {
            btCollisionDispatcher::defaultNearCallback(pair, d, info);
            return;
        }
        tProbe = &probe;
        btCollisionDispatcher::defaultNearCallback(pair, d, info);
        tProbe = nullptr;
    }

    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        PhysicsObject* oa = UserOf(a);
        PhysicsObject* ob = UserOf(b);
        auto& self = static_cast<Dispatcher&>(d);
        if (pair.m_algorithm && oa && ob && (oa->trigger || ob->trigger)) {
            // A pair kept as it is needs no test whether or not Bullet would test it, so that is asked after.
            self.scratch.resize(0);
            pair.m_algorithm->getAllContactManifolds(self.scratch);
            if (ShapesStayAsTheyWere(*a, *oa, *b, *ob, self.scratch))
                return;
            if (d.needsCollision(a, b))
                for (int i = 0; i < self.scratch.size(); ++i)
                    self.scratch[i]->clearManifold();
        } else if (oa && ob && !oa->trigger && !ob->trigger && d.needsCollision(a, b)) {
            uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(pair.m_pProxy0->m_uniqueId)) << 32) |
                           static_cast<uint32_t>(pair.m_pProxy1->m_uniqueId);
            Resting& r = self.resting[key];
            r.seen = self.steps;
            // A pair whose algorithm is still to be made is new, or was reset: nothing it held counts.
            bool still = pair.m_algorithm && pair.m_algorithm == r.algorithm &&
                         SamePose(a->getWorldTransform(), r.pose0) &&
                         SamePose(b->getWorldTransform(), r.pose1);
            if (still && r.settled)
                return;
            if (still)
                self.Hold(*pair.m_algorithm);
            Test(pair, d, info);
            r.settled = still && pair.m_algorithm && self.StillHeld(*pair.m_algorithm);
            r.algorithm = pair.m_algorithm;
            r.pose0 = a->getWorldTransform();
            r.pose1 = b->getWorldTransform();
            return;
        }
        Test(pair, d, info);
    }
};

// Every object goes into the world with its layer as its proxy's filter group, which nothing else reads
// (this filter replaces Bullet's group test, and every query brings its own): a moving volume's search of
// the broadphase turns away the layers it never meets without reading the objects it passes.
struct PairFilter : btOverlapFilterCallback {
    const std::array<uint32_t, kLayerCount>* matrix = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        uint32_t row = (*matrix)[static_cast<size_t>(p0->m_collisionFilterGroup) & (kLayerCount - 1)];
        if (((row >> (p1->m_collisionFilterGroup & (kLayerCount - 1))) & 1u) == 0)
            return false;
        auto* a = UserOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        auto* b = UserOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        return a && b && ShouldInteract(*a, *b, *matrix);
    }
};

bool Castable(const PhysicsObject* o, uint32_t mask) {
    return o && o->hasShape && !o->object->isDestroyed() &&
           (mask & LayerMask::Bit(PhysicsLayer(o->object->layer()))) != 0;
}

// Keeps the nearest hit; the proxies it rejects never reach the narrow phase.
struct NearestRayCallback : btCollisionWorld::RayResultCallback {
    uint32_t mask = 0;
    int hitIndex = -1;
    btVector3 hitNormal{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Castable(UserOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hitIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        hitNormal = normalInWorldSpace
                        ? r.m_hitNormalLocal
                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    uint32_t mask = 0;
    const btCollisionObject* query = nullptr;
    std::vector<Collider*>* out = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Castable(UserOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), mask);
    }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        bool firstIsQuery = w0->getCollisionObject() == query;
        const btCollisionObject* other = firstIsQuery ? w1->getCollisionObject() : w0->getCollisionObject();
        if (ColliderRecord* rec = ColliderOf(UserOf(other), firstIsQuery ? index1 : index0))
            out->push_back(rec->owner);
        return 0;
    }
};

} // namespace

struct PhysicsWorld::Impl {
    // Tells worlds apart for what a caller keeps between casts, even one made where a freed world was.
    const uint64_t serial = [] {
        static std::atomic<uint64_t> worlds{0};
        return ++worlds;
    }();
    struct Contact {
        uint64_t key;
        ColliderRecord* a; // the lower id
        ColliderRecord* b;
        PhysicsObject* objA;
        PhysicsObject* objB;
        bool trigger;
        float distance;
        btVector3 point;
        btVector3 normal; // towards a
    };
    struct ActivePair {
        uint64_t key;
        Collider* a;
        Collider* b;
        bool trigger;
    };
    struct Event {
        Collider* a;
        Collider* b;
        uint32_t serialA;
        uint32_t serialB;
        float relativeSpeed;
        Vec3 point;
        Vec3 normal; // towards a
    };

    CollisionConfig config;
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btEmptyShape emptyShape;
    PairFilter filter;
    std::array<uint32_t, kLayerCount> layerMatrix{};
    CastIndex casts; // what ray casts walk: every collision object in the world, by layer

    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    std::vector<size_t> freeColliders;
    // The transforms colliders stand on, each watched under the index of its entry here, with the slots of
    // its colliders (nearly always one). The sync reads what the watcher was told since the last one (a pose,
    // a layer, a life that changed), marks those colliders' slots and visits them.
    struct Watched {
        Transform* transform = nullptr;
        uint32_t slot = 0;
        std::vector<uint32_t> more;
    };
    std::vector<Watched> watched;
    std::vector<uint32_t> freeWatched;
    TransformWatcher watcher;
    std::vector<uint32_t> visiting;
    std::vector<uint64_t> marked; // a bit per slot, clear between syncs

    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::vector<size_t> freeBodies;
    // Lookups only; nothing iterates it.
    std::unordered_map<const GameObject*, BodyRecord*> bodyByObject;
    std::vector<ColliderRecord*> awakeStatics;
    uint64_t staticStamp = 0;                        // counts every change to a collider with no body
    std::array<uint64_t, kLayerCount> layerStamps{}; // the same, by the collider's layer

    void StaticChanged(int layer) {
        ++staticStamp;
        ++layerStamps[static_cast<size_t>(layer) & (kLayerCount - 1)];
    }

    std::vector<Contact> found; // one step's points, in manifold order: the first `foundCount`
    size_t foundCount = 0;
    struct Rank {
        uint64_t key;
        float distance;
        uint32_t index; // into `found`
    };
    std::vector<Rank> order;        // `found` sorted by pair, then depth
    std::vector<uint32_t> contacts; // the deepest point of each pair (into `found`), by pair
    // The last sort of points that came one per pair: their pairs in manifold order, and the order found.
    std::vector<uint64_t> sortedKeys;
    std::vector<uint32_t> sortedOrder;
    bool sortedValid = false;
    std::vector<ActivePair> active, nextActive;
    // Slots of the colliders that move with a body, by slot; rebuilt after attachments change.
    std::vector<size_t> followers;
    bool followersStale = true;
    // Set while the step's own sync runs: Bullet bounds every active object again before its pair search,
    // so a moved body or static (made active) is left for it to bound once rather than bounded twice.
    bool boundByStep = false;
    std::vector<Event> exits, enters, collisions;

    uint32_t nextColliderId = 1;
    uint32_t nextSerial = 1;
    float dampingStep = 0.02f;
    bool timingEnabled = false;
    PhysicsStepTiming timing;

    Impl() {
        world.setGravity(btVector3(0, kDefaultGravity, 0));
        world.setForceUpdateAllAabbs(false);
        layerMatrix.fill(0xFFFFFFFFu);
        filter.matrix = &layerMatrix;
        world.getPairCache()->setOverlapFilterCallback(&filter);
    }

    // ------------------------------------------------------------ lookups and poses

    BodyRecord* FindBody(GameObject& o) const {
        for (Transform* t = &o.transform(); t; t = t->parent()) {
            auto it = bodyByObject.find(&t->gameObject());
            if (it != bodyByObject.end())
                return it->second;
        }
        return nullptr;
    }

    static btTransform PoseOf(const Transform& t) { return btTransform(Bt(t.rotation()), Bt(t.position())); }

    static btTransform VolumePose(const ColliderRecord& r) {
        const Transform& t = r.object->transform();
        const Collider& c = *r.owner;
        if (r.terrain) {
            // Bullet centres a heightfield on its grid and on the middle of its height range.
            const TerrainHeights& d = *r.terrain;
            Vec3 p =
                t.position() + c.center() + d.origin +
                Vec3(0.5f * static_cast<float>(d.width - 1) * d.cellSize, 0.5f * (d.minHeight + d.maxHeight),
                     0.5f * static_cast<float>(d.length - 1) * d.cellSize);
            return btTransform(btQuaternion::getIdentity(), Bt(p));
        }
        return btTransform(Bt(t.rotation()), Bt(t.TransformPoint(c.center())));
    }

    static bool ScaleChanged(const ColliderRecord& r) {
        return !r.terrain && r.object->transform().lossyScale() != r.scale;
    }

    // ------------------------------------------------------------ shapes

    void BuildShape(ColliderRecord& r) {
        r.shape.reset();
        r.terrain.reset();
        const Collider& c = *r.owner;
        r.scale = r.object->transform().lossyScale();
        Vec3 s = glm::abs(r.scale);
        switch (c.shape()) {
        case ColliderShape::Sphere: {
            float radius = static_cast<const SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z});
            r.shape = std::make_unique<btSphereShape>(std::max(radius, kMinExtent));
            break;
        }
        case ColliderShape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            float radius = std::max(cap.radius() * std::max(s.x, s.z), kMinExtent);
            float height = cap.height() * s.y;
            r.shape = std::make_unique<btCapsuleShape>(radius, std::max(0.0f, height - 2.0f * radius));
            break;
        }
        case ColliderShape::Box: {
            Vec3 half = glm::max(static_cast<const BoxCollider&>(c).size() * s * 0.5f, Vec3(kMinExtent));
            r.shape = std::make_unique<btBoxShape>(Bt(half));
            break;
        }
        case ColliderShape::Terrain: {
            const auto& data = static_cast<const TerrainCollider&>(c).data();
            if (!data)
                break;
            r.terrain = data;
            auto hf =
                std::make_unique<Heightfield>(data->width, data->length, data->heights.data(),
                                              btScalar(data->minHeight), btScalar(data->maxHeight), 1, false);
            hf->setLocalScaling(btVector3(data->cellSize, 1.0f, data->cellSize));
            hf->buildAccelerator();
            hf->grid = {data->width, data->length, data->minHeight, data->maxHeight, data->heights.data()};
            r.shape = std::move(hf);
            break;
        }
        }
        r.hasShape = r.shape != nullptr;
    }

    // ------------------------------------------------------------ bodies

    void ApplyDamping(BodyRecord& b) {
        b.rb->setDamping(DampingFor(b.owner->drag(), dampingStep),
                         DampingFor(b.owner->angularDrag(), dampingStep));
    }

    // Everything a Rigidbody's settings decide; the body may be in the world or out of it.
    void ApplyConfig(BodyRecord& b) {
        btRigidBody& rb = *b.rb;
        const Rigidbody& o = *b.owner;
        const int kinds = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT;
        if (o.isKinematic()) {
            b.motion = Motion::Kinematic;
            // Mass zero marks a body static; a kinematic one must stay movable.
            rb.setMassProps(0, btVector3(0, 0, 0));
            rb.setCollisionFlags((rb.getCollisionFlags() & ~kinds) | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
            rb.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            b.motion = Motion::Dynamic;
            btVector3 inertia(0, 0, 0);
            if (b.hasShape)
                rb.getCollisionShape()->calculateLocalInertia(o.mass(), inertia);
            else
                inertia.setValue(0.4f * o.mass(), 0.4f * o.mass(), 0.4f * o.mass());
            rb.setMassProps(o.mass(), inertia);
            rb.setCollisionFlags(rb.getCollisionFlags() & ~kinds);
            rb.forceActivationState(ACTIVE_TAG);
            rb.setDeactivationTime(0);
        }
        rb.updateInertiaTensor();

        RigidbodyConstraints c = o.constraints();
        auto keep = [&](RigidbodyConstraints f) { return HasConstraint(c, f) ? btScalar(0) : btScalar(1); };
        btVector3 linear(keep(RigidbodyConstraints::FreezePositionX),
                         keep(RigidbodyConstraints::FreezePositionY),
                         keep(RigidbodyConstraints::FreezePositionZ));
        btVector3 angular(keep(RigidbodyConstraints::FreezeRotationX),
                          keep(RigidbodyConstraints::FreezeRotationY),
                          keep(RigidbodyConstraints::FreezeRotationZ));
        rb.setLinearFactor(linear);
        rb.setAngularFactor(angular);
        rb.setLinearVelocity(rb.getLinearVelocity() * linear);
        rb.setAngularVelocity(rb.getAngularVelocity() * angular);

        int bodyFlags = rb.getFlags();
        // The gyroscopic term bypasses the angular factor, so it would turn a body about a frozen axis.
        if (angular == btVector3(1, 1, 1))
            bodyFlags |= BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
        else
            bodyFlags &= ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
        if (o.useGravity()) {
            bodyFlags &= ~BT_DISABLE_WORLD_GRAVITY;
            rb.setFlags(bodyFlags);
            rb.setGravity(world.getGravity());
        } else {
            bodyFlags |= BT_DISABLE_WORLD_GRAVITY;
            rb.setFlags(bodyFlags);
            rb.setGravity(btVector3(0, 0, 0));
        }
        ApplyDamping(b);
    }

    // Remakes the body's shape from its members (optionally rebuilding their shapes first) and puts the
    // body back into the world. Removal and re-adding also renews its broadphase pairs.
    void RebuildBody(BodyRecord& b, bool rebuildMemberShapes = false) {
        btRigidBody& rb = *b.rb;
        if (rb.isInWorld()) {
            casts.Remove(rb);
            world.removeRigidBody(&rb);
        }
        rb.setCollisionShape(&emptyShape);
        b.compound.reset();
        if (rebuildMemberShapes)
            for (ColliderRecord* m : b.members)
                BuildShape(*m);
        b.hasShape = !b.members.empty();
        b.split = b.members.size() > 1;
        if (b.members.size() == 1 && b.members[0]->owner->center() == Vec3(0.0f)) {
            rb.setCollisionShape(b.members[0]->shape.get());
        } else if (!b.members.empty()) {
            // No child tree: bodies have few parts, and the tree's ray walk allocates.
            b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.members.size()));
            for (ColliderRecord* m : b.members)
                b.compound->addChildShape(
                    btTransform(btQuaternion::getIdentity(), Bt(m->owner->center() * m->scale)),
                    m->shape.get());
            rb.setCollisionShape(b.compound.get());
        }
        b.KeepShape(*rb.getCollisionShape());
        ApplyConfig(b);
        world.addRigidBody(&rb, b.layer, btBroadphaseProxy::AllFilter);
        world.updateSingleAabb(&rb);
        if (b.hasShape) // ties between colliders go to the one registered first
            casts.Add(rb, b.layer, b.members.front()->owner->physicsId_, true);
    }

    void Teleport(BodyRecord& b) {
        btTransform pose = PoseOf(b.object->transform());
        b.rb->setWorldTransform(pose);
        // Setting the previous pose too keeps a kinematic teleport from turning into a velocity.
        b.rb->setInterpolationWorldTransform(pose);
        b.written = pose;
        if (b.motion == Motion::Dynamic)
            b.rb->activate(true);
        if (!(boundByStep && b.rb->isActive()))
            world.updateSingleAabb(b.rb.get());
        casts.Touch(*b.rb);
    }

    // ------------------------------------------------------------ colliders

    // Every static added, moved or re-added passes here.
    void MarkStaticAwake(ColliderRecord& r) {
        StaticChanged(r.layer);
        r.volume->forceActivationState(ACTIVE_TAG);
        casts.Touch(*r.volume);
        if (!r.awakeStatic) {
            r.awakeStatic = true;
            awakeStatics.push_back(&r);
        }
    }

    void ForgetAwake(ColliderRecord& r) {
        if (!r.awakeStatic)
            return;
        r.awakeStatic = false;
        awakeStatics.erase(std::remove(awakeStatics.begin(), awakeStatics.end(), &r), awakeStatics.end());
    }

    // Sleeping bodies resting on something that moves or vanishes must notice.
    void WakeContacts(const btCollisionObject* co) {
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* other = nullptr;
            if (m->getBody0() == co)
                other = m->getBody1();
            else if (m->getBody1() == co)
                other = m->getBody0();
            if (other && !other->isStaticOrKinematicObject())
                const_cast<btCollisionObject*>(other)->activate(true);
        }
    }

    void Attach(ColliderRecord& r) {
        followersStale = true;
        GameObject& o = *r.object;
        r.layer = PhysicsLayer(o.layer());
        r.trigger = r.owner->isTrigger();
        r.syncedStamp = o.transform().HierarchyStamp();
        r.body = FindBody(o);
        r.member = false;
        BuildShape(r);
        if (!r.shape)
            return; // a terrain without heights: registered, but nothing to simulate
        if (r.body && r.body->object == &o && !r.trigger && r.owner->shape() != ColliderShape::Terrain) {
            auto& members = r.body->members;
            auto at = std::find_if(members.begin(), members.end(), [&](ColliderRecord* m) {
                return m->owner->physicsId_ > r.owner->physicsId_;
            });
            members.insert(at, &r);
            r.member = true;
            r.motion = r.body->motion;
            RebuildBody(*r.body);
            return;
        }
        r.motion = r.body ? Motion::Kinematic : Motion::Static;
        auto co = std::make_unique<btCollisionObject>();
        co->setCollisionShape(r.shape.get());
        r.KeepShape(*r.shape);
        co->setUserPointer(static_cast<PhysicsObject*>(&r));
        int flags = r.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        if (r.trigger)
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        co->setCollisionFlags(flags);
        r.center = r.owner->center();
        r.basisRotation = o.transform().rotation();
        btTransform pose = VolumePose(r);
        co->setWorldTransform(pose);
        co->setInterpolationWorldTransform(pose);
        r.volume = std::move(co);
        if (r.body)
            r.volume->forceActivationState(DISABLE_DEACTIVATION);
        else
            MarkStaticAwake(r);
        world.addCollisionObject(r.volume.get(), r.layer, btBroadphaseProxy::AllFilter);
        casts.Add(*r.volume, r.layer, r.owner->physicsId_, r.body != nullptr);
    }

    void Detach(ColliderRecord& r) {
        followersStale = true;
        ForgetAwake(r);
        if (r.volume && r.motion == Motion::Static)
            StaticChanged(r.layer);
        if (r.volume) {
            if (!r.trigger)
                WakeContacts(r.volume.get());
            casts.Remove(*r.volume);
            world.removeCollisionObject(r.volume.get());
            r.volume.reset();
        } else if (r.member && r.body) {
            auto& members = r.body->members;
            members.erase(std::remove(members.begin(), members.end(), &r), members.end());
            r.member = false;
            WakeContacts(r.body->rb.get());
            RebuildBody(*r.body);
        }
        r.member = false;
        r.body = nullptr;
    }

    void MoveVolume(ColliderRecord& r) {
        if (!r.volume)
            return;
        btCollisionObject& co = *r.volume;
        btTransform pose;
        if (r.terrain) {
            pose = VolumePose(r);
        } else {
            // VolumePose's result, but for the basis: made again only when the rotation changed.
            const Transform& t = r.object->transform();
            Quat q = t.rotation();
            if (std::memcmp(&q, &r.basisRotation, sizeof q) == 0) {
                pose.setBasis(co.getWorldTransform().getBasis());
            } else {
                pose.setRotation(Bt(q));
                r.basisRotation = q;
            }
            // A centre of zero moves a point with no zero coordinate by nothing, to the bit.
            Vec3 p = t.position();
            bool atOrigin = r.center == Vec3(0.0f) && p.x != 0.0f && p.y != 0.0f && p.z != 0.0f;
            pose.setOrigin(Bt(atOrigin ? p : t.TransformPoint(r.center)));
        }
        co.setWorldTransform(pose);
        co.setInterpolationWorldTransform(pose);
        if (r.motion == Motion::Static) {
            if (!r.trigger)
                WakeContacts(&co);
            MarkStaticAwake(r);
        } else if (co.getInternalType() == btCollisionObject::CO_COLLISION_OBJECT) {
            BoundRider(r);
            return;
        }
        if (!(boundByStep && co.isActive()))
            world.updateSingleAabb(&co);
        casts.Touch(co);
    }

    // Bounds a volume riding on a body. Bullet keeps a moving leaf only a few centimetres past its box, so a
    // volume carried a few centimetres a step would leave its leaf every step, and Bullet would take it out
    // of its tree, put it back and search every leaf it overlaps for pairs. The leaf is handed a box with
    // room to travel instead, and placed again only once the true box leaves it; while it holds the true box
    // the broadphase is left alone, since such a volume is always active and Bullet bounds it with the true
    // box itself before its pair search. Pairs of a fat leaf are only candidates: what overlaps is decided by
    // the narrow test on the shapes, as always.
    void BoundRider(ColliderRecord& r) {
        btCollisionObject& co = *r.volume;
        auto* proxy = static_cast<btDbvtProxy*>(co.getBroadphaseHandle());
        btVector3 low, high;
        if (r.part == PhysicsObject::Part::Sphere && !r.partOffset) {
            // btSphereShape's own box, without the call.
            const btVector3 extent(r.partRadius, r.partRadius, r.partRadius);
            low = co.getWorldTransform().getOrigin() - extent;
            high = co.getWorldTransform().getOrigin() + extent;
#ifndef NDEBUG
            btVector3 l, h;
            co.getCollisionShape()->getAabb(co.getWorldTransform(), l, h);
            assert(l == low && h == high);
#endif
        } else {
            co.getCollisionShape()->getAabb(co.getWorldTransform(), low, high);
        }
        const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                                  gContactBreakingThreshold);
        low -= threshold;
        high += threshold;
        if (!proxy || !((high - low).length2() < btScalar(1e12))) {
            world.updateSingleAabb(&co); // Bullet's own handling of a box too large to be true
            casts.Touch(co);
            return;
        }
        if (!co.hasContactResponse()) {
            if (co.isActive() && proxy->stage != btDbvtBroadphase::STAGECOUNT &&
                proxy->leaf->volume.Contain(btDbvtVolume::FromMM(low, high)))
                return;
            const btVector3 room(kRiderRoom, kRiderRoom, kRiderRoom);
            low -= room;
            high += room;
        } else if (co.isActive() && proxy->stage != btDbvtBroadphase::STAGECOUNT &&
                   std::memcmp(&low, &proxy->m_aabbMin, 3 * sizeof(btScalar)) == 0 &&
                   std::memcmp(&high, &proxy->m_aabbMax, 3 * sizeof(btScalar)) == 0) {
            return;
        }
        world.getBroadphase()->setAabb(proxy, low, high, world.getDispatcher());
        casts.Touch(co);
    }

    void ForgetPairs(const Collider& c) {
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [&](const ActivePair& p) { return p.a == &c || p.b == &c; }),
                     active.end());
    }

    // A transform is watched from its first collider's registration until its last one goes.
    void Watch(ColliderRecord& r) {
        Transform& t = r.object->transform();
        auto slot = static_cast<uint32_t>(r.slot);
        if (t.watcher() == &watcher) {
            r.watchEntry = t.watchId();
            watched[r.watchEntry].more.push_back(slot);
            return;
        }
        assert(!t.watcher()); // a scene has one physics world
        uint32_t id;
        if (freeWatched.empty()) {
            id = static_cast<uint32_t>(watched.size());
            watched.emplace_back();
        } else {
            id = freeWatched.back();
            freeWatched.pop_back();
        }
        watched[id].transform = &t;
        watched[id].slot = slot;
        t.Watch(watcher, id);
        r.watchEntry = id;
    }

    void Unwatch(const ColliderRecord& r) {
        Watched& w = watched[r.watchEntry];
        auto slot = static_cast<uint32_t>(r.slot);
        if (w.slot != slot) {
            w.more.erase(std::find(w.more.begin(), w.more.end(), slot));
        } else if (!w.more.empty()) {
            w.slot = w.more.back();
            w.more.pop_back();
        } else {
            w.transform->Unwatch();
            w.transform = nullptr;
            freeWatched.push_back(r.watchEntry);
        }
    }

    void FreeCollider(ColliderRecord& r) {
        Unwatch(r);
        size_t slot = r.slot;
        colliders[slot].reset();
        freeColliders.push_back(slot);
    }

    void RemoveCollider(Collider& c) {
        ColliderRecord* r = c.record_;
        if (!r)
            return;
        Detach(*r);
        ForgetPairs(c);
        c.record_ = nullptr;
        FreeCollider(*r);
    }

    // `reattach` is false when the body's object is being freed: its colliders go with it, and the
    // hierarchy around them may already be gone.
    void RemoveBody(Rigidbody& o, bool reattach) {
        BodyRecord* b = o.record_;
        if (!b)
            return;
        o.velocity_ = ToVec(b->rb->getLinearVelocity());
        o.angularVelocity_ = ToVec(b->rb->getAngularVelocity());
        bodyByObject.erase(b->object);
        followersStale = true;
        std::vector<ColliderRecord*> attached = b->members;
        for (auto& r : colliders)
            if (r && r->body == b && !r->member)
                attached.push_back(r.get());
        WakeContacts(b->rb.get());
        casts.Remove(*b->rb);
        world.removeRigidBody(b->rb.get());
        for (ColliderRecord* r : attached) {
            ForgetAwake(*r);
            if (r->volume) {
                casts.Remove(*r->volume);
                world.removeCollisionObject(r->volume.get());
                r->volume.reset();
            }
            r->member = false;
            r->body = nullptr;
        }
        b->members.clear();
        o.record_ = nullptr;
        size_t slot = b->slot;
        bodies[slot].reset();
        freeBodies.push_back(slot);
        // Its colliders now move with the next body up, or stand still.
        if (reattach)
            for (ColliderRecord* r : attached)
                Attach(*r);
    }

    // Colliders under `t` that now belong to a different body.
    void ReattachSubtree(Transform& t) {
        for (auto& comp : t.gameObject().components())
            if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->record_) {
                ColliderRecord& r = *c->record_;
                if (FindBody(*r.object) != r.body) {
                    Detach(r);
                    Attach(r);
                }
            }
        for (Transform* child : t.children())
            ReattachSubtree(*child);
    }

    // ------------------------------------------------------------ the step

    // `followersOnly` after the step: only volumes riding on a body can have been moved by it.
    void SyncColliders(bool followersOnly) {
        if (followersOnly) {
            if (followersStale) {
                followers.clear();
                for (size_t i = 0; i < colliders.size(); ++i)
                    if (colliders[i] && colliders[i]->body)
                        followers.push_back(i);
                followersStale = false;
            }
            ForEachReadingAhead(
                followers.size(), [&](size_t k) { return colliders[followers[k]].get(); }, ReadObjectAhead,
                [&](ColliderRecord& r) {
                    if (r.body)
                        SyncCollider(r);
                });
            return;
        }
        // Only colliders on a transform whose watch reported can need anything. They are visited by slot,
        // as a walk over every collider would, so Bullet is called in the same order and steps the same.
        marked.resize((colliders.size() + 63) / 64);
        auto mark = [&](uint32_t slot) { marked[slot / 64] |= uint64_t{1} << (slot % 64); };
        for (size_t k = 0; k < watcher.count; ++k) {
            const Watched& w = watched[watcher.changed[k]];
            if (!w.transform)
                continue; // its colliders went
            mark(w.slot);
            for (uint32_t slot : w.more)
                mark(slot);
        }
        watcher.count = 0;
        ++watcher.epoch;
        visiting.clear();
        for (size_t k = 0; k < marked.size(); ++k)
            for (uint64_t bits = std::exchange(marked[k], 0); bits; bits &= bits - 1)
                visiting.push_back(
                    static_cast<uint32_t>(k * 64 + static_cast<size_t>(__builtin_ctzll(bits))));
        ForEachReadingAhead(
            visiting.size(), [&](size_t k) { return colliders[visiting[k]].get(); }, ReadObjectAhead,
            [&](ColliderRecord& r) { SyncCollider(r); });
#ifndef NDEBUG
        CheckAllSynced();
#endif
    }

#ifndef NDEBUG
    // What a walk over every collider would still find to do: nothing, or a watch was not told.
    void CheckAllSynced() const {
        for (const auto& r : colliders) {
            if (!r)
                continue;
            const GameObject& o = *r->object;
            assert(!o.isDestroyed());
            if (r->member)
                continue;
            uint64_t stamp = 0; // HierarchyStamp without refreshing anything
            for (const Transform* t = &o.transform(); t; t = t->parent())
                stamp = std::max(stamp, t->stamp());
            assert(stamp == r->syncedStamp);
            assert(PhysicsLayer(o.layer()) == r->layer);
        }
    }
#endif

    static void ReadObjectAhead(const ColliderRecord& r) {
        PrefetchSyncRead(*r.object);
    }

    // Most colliders have not moved: this part stays inline and small.
    void SyncCollider(ColliderRecord& r) {
        GameObject& o = *r.object;
        if (o.isDestroyed()) {
            RemoveCollider(*r.owner);
            return;
        }
        if (r.member)
            return; // its body follows the transform
        uint64_t stamp = o.transform().HierarchyStamp();
        int layer = PhysicsLayer(o.layer());
        if (stamp == r.syncedStamp && layer == r.layer)
            return;
        SyncMoved(r, stamp, layer);
    }

    [[gnu::noinline]] void SyncMoved(ColliderRecord& r, uint64_t stamp, int layer) {
        r.syncedStamp = stamp;
        if (layer != r.layer || !SameBody(r) || ScaleChanged(r)) {
            Detach(r);
            Attach(r);
            return;
        }
        MoveVolume(r);
    }

    // FindBody(o) == r.body without the lookups where that is certain. A body that appears on or above a
    // collider's object, or goes, re-attaches the colliders it concerns at once (Register, RemoveBody), so
    // only re-parenting can have changed the answer since; a collider hung straight under its body's
    // object, or on it, has the same body as long as it stays there.
    bool SameBody(const ColliderRecord& r) const {
        if (r.body) {
            const GameObject& o = *r.object;
            const Transform* parent = o.transform().parent();
            if (r.body->object == &o || (parent && &parent->gameObject() == r.body->object)) {
                assert(FindBody(*r.object) == r.body);
                return true;
            }
        }
        return FindBody(*r.object) == r.body;
    }

    void SyncBodies(bool snapshot) {
        auto readAhead = [](const BodyRecord& b) {
            PrefetchSyncRead(*b.object);
            __builtin_prefetch(&b.preVelocity);
        };
        ForEachReadingAhead(
            bodies.size(), [&](size_t i) { return bodies[i].get(); }, readAhead,
            [&](BodyRecord& b) {
                GameObject& o = *b.object;
                if (o.isDestroyed()) {
                    RemoveBody(*b.owner, false);
                    return;
                }
                int layer = PhysicsLayer(o.layer());
                if (layer != b.layer) {
                    b.layer = layer;
                    RebuildBody(b);
                }
                uint64_t stamp = o.transform().HierarchyStamp();
                if (stamp != b.syncedStamp) {
                    b.syncedStamp = stamp;
                    bool rescaled = std::any_of(b.members.begin(), b.members.end(),
                                                [](const ColliderRecord* m) { return ScaleChanged(*m); });
                    if (rescaled)
                        RebuildBody(b, true);
                    Teleport(b);
                }
                if (snapshot) {
                    b.preVelocity = b.rb->getLinearVelocity();
                    b.preAngular = b.rb->getAngularVelocity();
                    b.preCenter = b.rb->getCenterOfMassPosition();
                }
            });
    }

    void WriteBack() {
        const size_t n = bodies.size();
        for (size_t i = 0; i < n; ++i) {
            if (i + kObjectAhead < n)
                if (const BodyRecord* ahead = bodies[i + kObjectAhead].get()) {
                    __builtin_prefetch(&ahead->rb->getWorldTransform());
                    __builtin_prefetch(&ahead->written);
                    PrefetchSyncRead(*ahead->object);
                }
            BodyRecord* b = bodies[i].get();
            if (!b || b->motion != Motion::Dynamic)
                continue;
            const btTransform& t = b->rb->getWorldTransform();
            if (t == b->written)
                continue;
            b->written = t;
            Transform& tr = b->object->transform();
            tr.SetPositionAndRotation(ToVec(t.getOrigin()), ToQuat(t.getRotation()));
            b->syncedStamp = tr.HierarchyStamp();
        }
    }

    // Runs for every point that counts, a hundred and more a step: made in place, never called.
    [[gnu::always_inline]] void AddContact(ColliderRecord* ca, ColliderRecord* cb, PhysicsObject* oa,
                                           PhysicsObject* ob, const btManifoldPoint& pt) {
        bool trigger = ca->trigger || cb->trigger;
        float distance = pt.getDistance();
        if (trigger && distance >= 0.0f)
            return;
        bool swapped = ca->id > cb->id;
        if (swapped) {
            std::swap(ca, cb);
            std::swap(oa, ob);
        }
        uint64_t key = (static_cast<uint64_t>(ca->id) << 32) | cb->id;
        order.push_back(Rank{key, distance, static_cast<uint32_t>(foundCount)});
        // Points are overwritten in place: a trigger's point and normal are never read, so never cleared.
        if (foundCount == found.size())
            found.emplace_back();
        Contact& c = found[foundCount++];
        c.key = key;
        c.a = ca;
        c.b = cb;
        c.objA = oa;
        c.objB = ob;
        c.trigger = trigger;
        c.distance = distance;
        if (trigger)
            return; // a trigger event carries neither point nor normal
        c.point = 0.5f * (pt.getPositionWorldOnA() + pt.getPositionWorldOnB());
        // From body 1 towards body 0, i.e. towards the first collider.
        c.normal = swapped ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
    }

    void CollectContacts() {
        foundCount = 0;
        order.clear();
        int n = dispatcher.getNumManifolds();
        btPersistentManifold** manifolds = dispatcher.getInternalManifoldPointer();
        const auto& users = dispatcher.users;
        assert(users.size() == static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = manifolds[i];
            if (i + static_cast<int>(kObjectAhead) < n) {
                PrefetchManifold(manifolds[i + kObjectAhead]);
                for (const PhysicsObject* o : users[static_cast<size_t>(i) + kObjectAhead])
                    __builtin_prefetch(o);
            }
            int points = m->getNumContacts();
            if (points == 0)
                continue;
            auto [oa, ob] = users[static_cast<size_t>(i)];
            assert(oa == UserOf(m->getBody0()) && ob == UserOf(m->getBody1()));
            if (!oa || !ob)
                continue;
            if (oa->awakeStatic && ob->motion == Motion::Dynamic)
                const_cast<btCollisionObject*>(m->getBody1())->activate(true);
            if (ob->awakeStatic && oa->motion == Motion::Dynamic)
                const_cast<btCollisionObject*>(m->getBody0())->activate(true);
            bool split = oa->split || ob->split;
            if (!split) {
                int deepest = 0;
                for (int k = 1; k < points; ++k)
                    if (m->getContactPoint(k).getDistance() < m->getContactPoint(deepest).getDistance())
                        deepest = k;
                // Triggers near each other but apart are most of the manifolds that hold a point: a body's
                // colliders are never triggers, so its side of a trigger pair is told here already.
                if ((oa->trigger || ob->trigger) && m->getContactPoint(deepest).getDistance() >= 0.0f)
                    continue;
                ColliderRecord* ca = ColliderOf(oa, -1);
                ColliderRecord* cb = ColliderOf(ob, -1);
                if (ca && cb)
                    AddContact(ca, cb, oa, ob, m->getContactPoint(deepest));
                continue;
            }
            for (int k = 0; k < points; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                ColliderRecord* ca = ColliderOf(oa, pt.m_index0);
                ColliderRecord* cb = ColliderOf(ob, pt.m_index1);
                if (ca && cb)
                    AddContact(ca, cb, oa, ob, pt);
            }
        }
        contacts.clear();
        // Points of pairs that each gave one, in the same pairs manifold by manifold as last step, sort as
        // they did then.
        if (sortedValid && order.size() == sortedKeys.size() &&
            std::equal(order.begin(), order.end(), sortedKeys.begin(),
                       [](const Rank& r, uint64_t key) { return r.key == key; })) {
            contacts.assign(sortedOrder.begin(), sortedOrder.end());
            return;
        }
        sortedKeys.clear();
        for (const Rank& r : order)
            sortedKeys.push_back(r.key);
        // Sorting small ranks moves less than sorting the points and takes the same steps (the index is
        // no part of the order), so points of equal depth keep the order they always had.
        std::sort(order.begin(), order.end(), [](const Rank& a, const Rank& b) {
            return a.key != b.key ? a.key < b.key : a.distance < b.distance;
        });
        // Keep the deepest point of each pair.
        bool onePerPair = true;
        for (const Rank& r : order) {
            if (!contacts.empty() && found[contacts.back()].key == r.key) {
                onePerPair = false;
                continue;
            }
            contacts.push_back(r.index);
        }
        sortedOrder.clear();
        sortedValid = onePerPair; // with several points to a pair, their depths decide: sorted every step
        if (!onePerPair)
            return;
        for (const Rank& r : order)
            sortedOrder.push_back(r.index);
    }

    static btVector3 VelocityAt(const PhysicsObject* o, const btVector3& p) {
        if (!o->body)
            return btVector3(0, 0, 0);
        const BodyRecord& b = *o->body;
        return b.preVelocity + b.preAngular.cross(p - b.preCenter);
    }

    Event MakeEvent(Collider* a, Collider* b) const {
        return Event{a, b, a->serial_, b->serial_, 0.0f, {}, {}};
    }

    void DiffPairs() {
        nextActive.clear();
        exits.clear();
        enters.clear();
        collisions.clear();
        auto begin = [&](const Contact& c) {
            nextActive.push_back(ActivePair{c.key, c.a->owner, c.b->owner, c.trigger});
            Event e = MakeEvent(c.a->owner, c.b->owner);
            if (c.trigger) {
                enters.push_back(e);
                return;
            }
            e.relativeSpeed = (VelocityAt(c.objA, c.point) - VelocityAt(c.objB, c.point)).length();
            e.point = ToVec(c.point);
            e.normal = ToVec(c.normal);
            collisions.push_back(e);
        };
        // Most steps touch the same pairs as the one before: nothing to hear, nothing to copy.
        if (contacts.size() == active.size() &&
            std::equal(active.begin(), active.end(), contacts.begin(), [&](const ActivePair& a, uint32_t c) {
                return a.key == found[c].key && a.trigger == found[c].trigger;
            }))
            return;
        size_t i = 0, j = 0;
        while (i < active.size() || j < contacts.size()) {
            if (j == contacts.size() || (i < active.size() && active[i].key < found[contacts[j]].key)) {
                if (active[i].trigger)
                    exits.push_back(MakeEvent(active[i].a, active[i].b));
                ++i;
            } else if (i == active.size() || found[contacts[j]].key < active[i].key) {
                begin(found[contacts[j]]);
                ++j;
            } else {
                if (active[i].trigger == found[contacts[j]].trigger) {
                    nextActive.push_back(active[i]);
                } else {
                    // A collider switched between trigger and solid while touching.
                    if (active[i].trigger)
                        exits.push_back(MakeEvent(active[i].a, active[i].b));
                    begin(found[contacts[j]]);
                }
                ++i;
                ++j;
            }
        }
        active.swap(nextActive);
    }

    void SettleStatics() {
        for (ColliderRecord* r : awakeStatics) {
            r->awakeStatic = false;
            if (r->volume)
                r->volume->forceActivationState(ISLAND_SLEEPING);
        }
        awakeStatics.clear();
    }

    static bool Alive(const Collider* c, uint32_t serial) {
        return c->record_ && c->serial_ == serial && !c->gameObject().isDestroyed();
    }

    template <class Fn> static void Send(const Event& e, bool toA, Fn&& fn) {
        Collider* self = toA ? e.a : e.b;
        Collider* other = toA ? e.b : e.a;
        const auto& comps = self->gameObject().components();
        size_t n = comps.size(); // components added by a handler wait for the next event
        for (size_t k = 0; k < n && k < comps.size(); ++k) {
            if (!Alive(e.a, e.serialA) || !Alive(e.b, e.serialB))
                return;
            Component* comp = comps[k].get();
            if (comp->isActiveAndEnabled())
                fn(*comp, *other);
        }
    }

    void Dispatch() {
        for (const Event& e : exits)
            for (bool toA : {true, false})
                Send(e, toA, [](Component& c, Collider& other) { c.OnTriggerExit(other); });
        for (const Event& e : enters)
            for (bool toA : {true, false})
                Send(e, toA, [](Component& c, Collider& other) { c.OnTriggerEnter(other); });
        for (const Event& e : collisions)
            for (bool toA : {true, false}) {
                Collider* other = toA ? e.b : e.a;
                Collision info{other, &other->gameObject(), e.relativeSpeed, e.point,
                               toA ? e.normal : -e.normal};
                Send(e, toA, [&](Component& c, Collider&) { c.OnCollisionEnter(info); });
            }
    }

    void Step(float step) {
        if (step != dampingStep) {
            dampingStep = step;
            for (auto& b : bodies)
                if (b)
                    ApplyDamping(*b);
        }
        boundByStep = true;
        SyncColliders(false);
        SyncBodies(true);
        boundByStep = false;
        if (timingEnabled) {
            auto start = std::chrono::steady_clock::now();
            world.stepSimulation(step, 0, step);
            timing.bulletSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        } else {
            world.stepSimulation(step, 0, step);
        }
        casts.Stepped();
        dispatcher.Stepped();
        WriteBack();
        SyncColliders(true); // volumes follow the poses just written
        CollectContacts();
        SettleStatics();
        DiffPairs();
        if (timingEnabled) {
            auto start = std::chrono::steady_clock::now();
            Dispatch();
            timing.dispatchSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        } else {
            Dispatch();
        }
    }

    // Re-adds everything on the given layers so the broadphase filters their pairs again.
    void Refilter(uint32_t layers) {
        for (auto& r : colliders)
            if (r && r->volume && (layers & LayerMask::Bit(r->layer))) {
                casts.Remove(*r->volume);
                world.removeCollisionObject(r->volume.get());
                world.addCollisionObject(r->volume.get(), r->layer, btBroadphaseProxy::AllFilter);
                casts.Add(*r->volume, r->layer, r->owner->physicsId_, r->body != nullptr);
                if (r->motion == Motion::Static)
                    MarkStaticAwake(*r);
            }
        for (auto& b : bodies)
            if (b && (layers & LayerMask::Bit(b->layer)))
                RebuildBody(*b);
    }

    void Clear() {
        for (auto& r : colliders)
            if (r) {
                if (r->volume)
                    world.removeCollisionObject(r->volume.get());
                r->owner->record_ = nullptr;
            }
        for (auto& b : bodies)
            if (b) {
                world.removeRigidBody(b->rb.get());
                b->owner->record_ = nullptr;
            }
        for (Watched& w : watched)
            if (w.transform)
                w.transform->Unwatch();
        watched.clear();
        freeWatched.clear();
        watcher.count = 0;
        colliders.clear();
        bodies.clear();
    }
};

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
    impl_->Clear();
}

void PhysicsWorld::FixedStep(float step) {
    if (!(step > 0.0f) || !std::isfinite(step))
        return;
    if (!impl_->timingEnabled) {
        impl_->Step(step);
        return;
    }
    auto start = std::chrono::steady_clock::now();
    impl_->Step(step);
    impl_->timing.stepSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++impl_->timing.steps;
}

void PhysicsWorld::SetTimingEnabled(bool enabled) {
    impl_->timingEnabled = enabled;
}

const PhysicsStepTiming& PhysicsWorld::timing() const {
    return impl_->timing;
}

void PhysicsWorld::ResetTiming() {
    impl_->timing = PhysicsStepTiming{};
}

void PhysicsWorld::SyncTransforms() {
    impl_->SyncColliders(false);
    impl_->SyncBodies(false);
}

Vec3 PhysicsWorld::gravity() const {
    return ToVec(impl_->world.getGravity());
}

void PhysicsWorld::SetGravity(const Vec3& g) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z))
        return;
    impl_->world.setGravity(Bt(g));
    for (auto& b : impl_->bodies)
        if (b && b->motion == Motion::Dynamic)
            b->rb->activate(true);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount)
        return;
    auto& m = impl_->layerMatrix;
    uint32_t before = m[static_cast<size_t>(a)];
    if (ignore) {
        m[static_cast<size_t>(a)] &= ~LayerMask::Bit(b);
        m[static_cast<size_t>(b)] &= ~LayerMask::Bit(a);
    } else {
        m[static_cast<size_t>(a)] |= LayerMask::Bit(b);
        m[static_cast<size_t>(b)] |= LayerMask::Bit(a);
    }
    if (m[static_cast<size_t>(a)] != before)
        impl_->Refilter(LayerMask::Bit(a) | LayerMask::Bit(b));
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount)
        return false;
    return (impl_->layerMatrix[static_cast<size_t>(a)] & LayerMask::Bit(b)) == 0;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                           uint32_t layerMask) const {
    return Cast(origin, direction, maxDistance, hit, layerMask, nullptr);
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                           uint32_t layerMask, CastNeighbourhood& near) const {
    return Cast(origin, direction, maxDistance, hit, layerMask, &near);
}

bool PhysicsWorld::Cast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                        uint32_t layerMask, CastNeighbourhood* near) const {
    hit = RaycastHit{};
    Vec3 dir = math::Normalized(direction);
    if (dir == Vec3(0.0f) || !(maxDistance > 0.0f) || !std::isfinite(origin.x) || !std::isfinite(origin.y) ||
        !std::isfinite(origin.z) || !std::isfinite(dir.x) || !std::isfinite(dir.y) || !std::isfinite(dir.z))
        return false;
    float length = std::min(maxDistance, kMaxRayLength);
    btVector3 from = Bt(origin);
    btVector3 to = Bt(origin + dir * length);
    NearestRayCallback cb;
    cb.mask = layerMask;
    // The default convex cast stops a few millimetres short on capsules.
    cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    // Bullet's world query, over only the layers of the mask; candidates come in registration order.
    btTransform fromPose, toPose;
    fromPose.setIdentity();
    fromPose.setOrigin(from);
    toPose.setIdentity();
    toPose.setOrigin(to);
    const std::vector<btCollisionObject*>* candidates = nullptr;
    CastIndex& casts = impl_->casts;
    if (near && !casts.Moves(layerMask)) {
        // The colliders within a couple of metres of the last cast serve while its layers stay as they were.
        constexpr btScalar kNeighbourhood = 2.0f;
        const uint64_t version = casts.Version(layerMask);
        btVector3 low = from, high = from;
        low.setMin(to);
        high.setMax(to);
        bool inside = true;
        for (int axis = 0; axis < 3; ++axis)
            inside = inside && low[axis] >= near->low_[axis] && high[axis] <= near->high_[axis];
        if (!near->valid_ || near->world_ != impl_->serial || near->mask_ != layerMask ||
            near->version_ != version || !inside) {
            const btVector3 reach(kNeighbourhood, kNeighbourhood, kNeighbourhood);
            low -= reach;
            high += reach;
            for (int axis = 0; axis < 3; ++axis) {
                near->low_[axis] = low[axis];
                near->high_[axis] = high[axis];
            }
            casts.Gather(low, high, layerMask, near->near_);
            near->valid_ = true;
            near->world_ = impl_->serial;
            near->mask_ = layerMask;
            near->version_ = version;
        }
        candidates = &casts.RayAmong(from, to, near->near_);
    } else {
        candidates = &casts.Ray(from, to, layerMask);
    }
    for (btCollisionObject* co : *candidates) {
        if (cb.m_closestHitFraction == btScalar(0))
            break;
        if (!cb.needsCollision(co->getBroadphaseHandle()))
            continue;
        // A box Bullet's test would search only to find nothing: one the ray meets only past the nearest hit
        // so far (the ground under the water's surface), or one it starts deep inside (the water slab).
        const btCollisionShape* shape = co->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const auto& box = *static_cast<const btBoxShape*>(shape);
            if (!(RayEntersBox(box, co->getWorldTransform(), from, to) < cb.m_closestHitFraction) ||
                RayStartsDeepInBox(box, co->getWorldTransform(), from))
                continue;
        } else if (shape->getShapeType() == TERRAIN_SHAPE_PROXYTYPE) {
            // The ground rays straight down: the cell under the ray, without Bullet's walk to it.
            const auto& ground = *static_cast<const Heightfield*>(shape);
            if (RaycastOneCell(ground, ground.grid, *co, from, to, cb))
                continue;
        }
        btCollisionWorld::rayTestSingle(fromPose, toPose, co, shape, co->getWorldTransform(), cb);
    }
#ifdef WM_CAST_CHECK
    {
        // Bullet's world query must agree, but for which of two colliders at the same distance wins.
        NearestRayCallback ref;
        ref.mask = layerMask;
        ref.m_flags = cb.m_flags;
        impl_->world.rayTest(from, to, ref);
        if (ref.m_closestHitFraction != cb.m_closestHitFraction ||
            (ref.m_collisionObject == cb.m_collisionObject &&
             (ref.hitIndex != cb.hitIndex || !(ref.hitNormal == cb.hitNormal)))) {
            std::fprintf(stderr, "cast differs from Bullet's: %.9g against %.9g, volumes %s\n",
                         static_cast<double>(cb.m_closestHitFraction),
                         static_cast<double>(ref.m_closestHitFraction),
                         impl_->casts.Covers() ? "covered" : "not covered");
            std::abort();
        }
    }
#endif
    if (!cb.hasHit())
        return false;
    ColliderRecord* rec = ColliderOf(UserOf(cb.m_collisionObject), cb.hitIndex);
    if (!rec)
        return false;
    hit.collider = rec->owner;
    hit.gameObject = rec->object;
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = origin + dir * hit.distance;
    Vec3 n = math::Normalized(ToVec(cb.hitNormal));
    hit.normal = n == Vec3(0.0f) ? -dir : n;
    return true;
}

bool PhysicsWorld::Linecast(const Vec3& from, const Vec3& to, RaycastHit& hit, uint32_t layerMask) const {
    Vec3 d = to - from;
    float length = math::Magnitude(d);
    if (!(length > 0.0f)) {
        hit = RaycastHit{};
        return false;
    }
    return Raycast(from, d / length, length, hit, layerMask);
}

int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, uint32_t layerMask,
                                std::vector<Collider*>& out) const {
    out.clear();
    if (!(radius >= 0.0f) || !std::isfinite(radius) || !std::isfinite(center.x) || !std::isfinite(center.y) ||
        !std::isfinite(center.z))
        return 0;
    btSphereShape sphere(std::max(radius, kMinExtent));
    btCollisionObject query;
    query.setCollisionShape(&sphere);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
    OverlapCallback cb;
    cb.mask = layerMask;
    cb.query = &query;
    cb.out = &out;
    impl_->world.contactTest(&query, cb);
    std::sort(out.begin(), out.end(),
              [](const Collider* a, const Collider* b) { return a->physicsId_ < b->physicsId_; });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return static_cast<int>(out.size());
}

size_t PhysicsWorld::bodyCount() const {
    return static_cast<size_t>(
        std::count_if(impl_->bodies.begin(), impl_->bodies.end(), [](auto& b) { return b != nullptr; }));
}

size_t PhysicsWorld::colliderCount() const {
    return static_cast<size_t>(std::count_if(impl_->colliders.begin(), impl_->colliders.end(),
                                             [](auto& r) { return r != nullptr; }));
}

size_t PhysicsWorld::activePairCount() const {
    return impl_->active.size();
}

uint64_t PhysicsWorld::staticStamp() const {
    return impl_->staticStamp;
}

uint64_t PhysicsWorld::staticStamp(uint32_t layers) const {
    return SumOverLayers(impl_->layerStamps, layers);
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::Register(Collider& c) {
    if (c.record_ || c.gameObject().isDestroyed())
        return;
    Impl& im = *impl_;
    if (c.physicsId_ == 0)
        c.physicsId_ = im.nextColliderId++;
    c.serial_ = im.nextSerial++;
    size_t slot;
    if (!im.freeColliders.empty()) {
        slot = im.freeColliders.back();
        im.freeColliders.pop_back();
    } else {
        slot = im.colliders.size();
        im.colliders.emplace_back();
    }
    im.colliders[slot] = std::make_unique<ColliderRecord>();
    ColliderRecord& r = *im.colliders[slot];
    r.slot = slot;
    r.owner = &c;
    r.id = c.physicsId_;
    r.object = &c.gameObject();
    im.Watch(r);
    c.record_ = &r;
    im.Attach(r);
}

void PhysicsWorld::Unregister(Collider& c) {
    impl_->RemoveCollider(c);
}

void PhysicsWorld::Rebuild(Collider& c) {
    if (ColliderRecord* r = c.record_) {
        impl_->Detach(*r);
        impl_->Attach(*r);
    }
}

void PhysicsWorld::Register(Rigidbody& o) {
    if (o.record_ || o.gameObject().isDestroyed())
        return;
    Impl& im = *impl_;
    size_t slot;
    if (!im.freeBodies.empty()) {
        slot = im.freeBodies.back();
        im.freeBodies.pop_back();
    } else {
        slot = im.bodies.size();
        im.bodies.emplace_back();
    }
    im.bodies[slot] = std::make_unique<BodyRecord>();
    BodyRecord& b = *im.bodies[slot];
    b.slot = slot;
    b.owner = &o;
    b.isBody = true;
    b.object = &o.gameObject();
    b.body = &b;
    b.layer = PhysicsLayer(b.object->layer());
    btRigidBody::btRigidBodyConstructionInfo info(o.mass(), nullptr, &im.emptyShape, btVector3(0, 0, 0));
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setUserPointer(static_cast<PhysicsObject*>(&b));
    b.rb->setSleepingThresholds(kSleepLinear, kSleepAngular);
    btTransform pose = Impl::PoseOf(b.object->transform());
    b.rb->setWorldTransform(pose);
    b.rb->setInterpolationWorldTransform(pose);
    b.written = pose;
    b.syncedStamp = b.object->transform().HierarchyStamp();
    o.record_ = &b;
    im.bodyByObject[b.object] = &b;
    im.RebuildBody(b);
    if (b.motion == Motion::Dynamic) {
        b.rb->setLinearVelocity(Bt(o.velocity_) * b.rb->getLinearFactor());
        b.rb->setAngularVelocity(Bt(o.angularVelocity_) * b.rb->getAngularFactor());
    }
    im.ReattachSubtree(b.object->transform());
}

void PhysicsWorld::Unregister(Rigidbody& o) {
    impl_->RemoveBody(o, !o.gameObject().isDestroyed());
}

void PhysicsWorld::Reconfigure(Rigidbody& o) {
    BodyRecord& b = *o.record_;
    Motion wanted = o.isKinematic() ? Motion::Kinematic : Motion::Dynamic;
    if (wanted != b.motion) {
        // Kinematic and dynamic bodies pair differently; re-adding renews the broadphase pairs.
        impl_->RebuildBody(b);
        for (ColliderRecord* m : b.members)
            m->motion = b.motion;
        return;
    }
    impl_->ApplyConfig(b);
}

// ---------------------------------------------------------------- body access

Vec3 PhysicsWorld::Velocity(const Rigidbody& o) const {
    return ToVec(o.record_->rb->getLinearVelocity());
}

void PhysicsWorld::SetVelocity(Rigidbody& o, const Vec3& v) {
    btRigidBody& rb = *o.record_->rb;
    if (o.record_->motion != Motion::Dynamic)
        return;
    rb.setLinearVelocity(Bt(v) * rb.getLinearFactor());
    rb.activate(true);
}

Vec3 PhysicsWorld::AngularVelocity(const Rigidbody& o) const {
    return ToVec(o.record_->rb->getAngularVelocity());
}

void PhysicsWorld::SetAngularVelocity(Rigidbody& o, const Vec3& w) {
    btRigidBody& rb = *o.record_->rb;
    if (o.record_->motion != Motion::Dynamic)
        return;
    rb.setAngularVelocity(Bt(w) * rb.getAngularFactor());
    rb.activate(true);
}

void PhysicsWorld::AddForce(Rigidbody& o, const Vec3& f, ForceMode mode) {
    btRigidBody& rb = *o.record_->rb;
    if (o.record_->motion != Motion::Dynamic)
        return;
    switch (mode) {
    case ForceMode::Force:
        rb.applyCentralForce(Bt(f));
        break;
    case ForceMode::Acceleration:
        rb.applyCentralForce(Bt(f) * o.mass());
        break;
    case ForceMode::Impulse:
        rb.applyCentralImpulse(Bt(f));
        break;
    case ForceMode::VelocityChange:
        rb.setLinearVelocity(rb.getLinearVelocity() + Bt(f) * rb.getLinearFactor());
        break;
    }
    rb.activate(true);
}

void PhysicsWorld::AddTorque(Rigidbody& o, const Vec3& t, ForceMode mode) {
    btRigidBody& rb = *o.record_->rb;
    if (o.record_->motion != Motion::Dynamic)
        return;
    switch (mode) {
    case ForceMode::Force:
        rb.applyTorque(Bt(t));
        break;
    case ForceMode::Acceleration:
        rb.setAngularVelocity(rb.getAngularVelocity() + Bt(t) * rb.getAngularFactor() * impl_->dampingStep);
        break;
    case ForceMode::Impulse:
        rb.applyTorqueImpulse(Bt(t));
        break;
    case ForceMode::VelocityChange:
        rb.setAngularVelocity(rb.getAngularVelocity() + Bt(t) * rb.getAngularFactor());
        break;
    }
    rb.activate(true);
}

bool PhysicsWorld::IsSleeping(const Rigidbody& o) const {
    return o.record_->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(Rigidbody& o) {
    if (o.record_->motion == Motion::Dynamic)
        o.record_->rb->activate(true);
}

} // namespace platform
