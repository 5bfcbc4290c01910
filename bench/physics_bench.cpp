// The physics step through our layer against the same world stepped by bare Bullet: 200 upright
// dynamic capsules on a 128 x 128 heightfield with 50 trigger volumes. Each pair of benchmarks runs the
// same number of steps from the same start, so their times compare directly. Allocation counters
// report heap allocations per measured step (or per ray).

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/physics/physics_world.h"
#include "platform/scene.h"

namespace {

// ---------------------------------------------------------------- allocation counting

size_t gAllocations = 0;

// Bullet asks for memory through this hook. It calls malloc directly, not operator new, so a
// Bullet allocation adds one to the count and not two.
void* CountedBulletAlloc(size_t size) {
    ++gAllocations;
    return std::malloc(size);
}
void BulletFree(void* p) {
    std::free(p);
}

// btAlignedAllocSetCustom swaps both functions together, since a block from malloc must go back
// through free. The constructor of a global runs before main, so the pair is in place before a
// benchmark builds its world.
struct CountBulletAllocations {
    CountBulletAllocations() { btAlignedAllocSetCustom(CountedBulletAlloc, BulletFree); }
} gCountBullet;

} // namespace

// Kept out of line: inlined into a delete expression, the pairing of free with new looks mismatched.
[[gnu::noinline]] void* operator new(size_t size) {
    // The default array form, operator new[], forwards here, so arrays are counted as well.
    // Over-aligned types use a separate operator that is not replaced and stay out of the count.
    ++gAllocations;
    // malloc(0) may return null, which would be taken for a failure here, so a request for zero
    // bytes asks for one.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
// Compilers may call this sized form instead of the plain one. Both have to end in free, because
// the memory came from malloc.
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace {

using namespace platform;

constexpr int kGrid = 128;
constexpr float kCell = 1.0f;
constexpr int kBodies = 200;
constexpr int kVolumes = 50;
constexpr float kStep = 0.02f;
constexpr float kRadius = 0.5f;
constexpr float kHeight = 2.0f;
// The count is fixed because the cost of a step depends on how far the world has run. Both worlds
// are then timed over the same 1000 steps.
constexpr int kMeasuredSteps = 1000;

// The two terms keep the result within -2.5 to 2.5.
float Height(int x, int z) {
    return 2.0f * std::sin(0.1f * static_cast<float>(x)) * std::cos(0.13f * static_cast<float>(z)) +
           0.5f * std::sin(0.37f * static_cast<float>(x + 2 * z));
}

std::vector<float> Heights() {
    std::vector<float> h;
    // Rows run along z with x fastest, so sample (x, z) lies at index z * 128 + x, the order in
    // which Bullet reads a heightfield.
    for (int z = 0; z < kGrid; ++z)
        for (int x = 0; x < kGrid; ++x)
            h.push_back(Height(x, z));
    return h;
}

// Terrain sample (0, 0) sits at the world origin.
Vec3 BodyStart(int i) {
    // Twenty bodies to a row, ten rows, 5 m apart: body 23 has gx 3 and gz 1 and starts at x 29, z
    // 43. The grid spans x 14 to 109 and z 38 to 83, well inside the terrain. The centre starts
    // 3.5 m above the ground sample and the capsule reaches 1 m below it, which leaves a fall of
    // about 2.5 m.
    int gx = i % 20, gz = i / 20;
    float x = 14.0f + 5.0f * static_cast<float>(gx), z = 38.0f + 5.0f * static_cast<float>(gz);
    return {x, Height(static_cast<int>(x), static_cast<int>(z)) + 3.5f, z};
}

Vec3 VolumeCenter(int i) {
    // Ten volumes to a row, five rows: volume 12 sits at x 30, z 45. The rows span z 30 to 90, so
    // they cover the area where the bodies start.
    float x = 10.0f + 10.0f * static_cast<float>(i % 10), z = 30.0f + 15.0f * static_cast<float>(i / 10);
    return {x, Height(static_cast<int>(x), static_cast<int>(z)), z};
}

float VolumeRadius(int i) {
    return 2.0f + static_cast<float>(i % 3);
}

// The walk every body is given each step in the moving scenarios.
Vec3 Walk(int i, int step) {
    // The speed is 2 m/s and the heading turns 0.01 rad a step, or 0.5 rad/s at 0.02 s steps. An
    // undisturbed body therefore walks a circle of 4 m radius and stays on the terrain. The 0.7
    // rad offset sends neighbours different ways.
    float a = 0.7f * static_cast<float>(i) + 0.01f * static_cast<float>(step);
    return {2.0f * std::cos(a), 0.0f, 2.0f * std::sin(a)};
}

// ---------------------------------------------------------------- our layer

class Counter : public Component {
public:
    void OnTriggerEnter(Collider&) override { ++events; }
    void OnTriggerExit(Collider&) override { ++events; }
    int events = 0;
};

struct OurWorld {
    Input input;
    HostRecord host;
    // Members are initialised in the order they are declared, so input and host must stay above
    // the scene that receives them, and the scene above physics.
    Scene scene{0, 1, input, host, nullptr};
    PhysicsWorld& physics = scene.AddSystem<PhysicsWorld>();
    std::vector<Rigidbody*> bodies;
    std::vector<Counter*> counters;
    int steps = 0;

    OurWorld() {
        scene.CreateObject("terrain").AddComponent<TerrainCollider>().SetHeights(kGrid, kGrid, Heights(),
                                                                                 kCell);
        for (int i = 0; i < kVolumes; ++i) {
            GameObject& v = scene.CreateObject("volume");
            v.transform().SetPosition(VolumeCenter(i));
            auto& s = v.AddComponent<SphereCollider>();
            s.SetRadius(VolumeRadius(i));
            s.SetIsTrigger(true);
            counters.push_back(&v.AddComponent<Counter>());
        }
        for (int i = 0; i < kBodies; ++i) {
            GameObject& o = scene.CreateObject("capsule");
            o.transform().SetPosition(BodyStart(i));
            auto& b = o.AddComponent<Rigidbody>();
            // Only turning about the vertical axis stays free, which keeps the capsules upright.
            // BareWorld gets the same from its angular factor (0, 1, 0).
            b.SetConstraints(RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
            auto& c = o.AddComponent<CapsuleCollider>();
            c.SetRadius(kRadius);
            c.SetHeight(kHeight);
            bodies.push_back(&b);
        }
    }
    void Drive() {
        for (int i = 0; i < kBodies; ++i) {
            Vec3 v = Walk(i, steps);
            // The vertical speed is carried over, so gravity and ground contact still decide it.
            // Writing the walk's zero here would cancel the fall at each step.
            v.y = bodies[static_cast<size_t>(i)]->velocity().y;
            bodies[static_cast<size_t>(i)]->SetVelocity(v);
        }
    }
    void Step() {
        physics.FixedStep(kStep);
        ++steps;
    }
    int Events() const {
        int n = 0;
        for (const Counter* c : counters)
            n += c->events;
        return n;
    }
};

// ---------------------------------------------------------------- bare Bullet, configured alike

float Damping(float drag) {
    // Bullet multiplies velocity by (1 - damping)^dt each step. Solving for a factor of 1 - drag *
    // kStep gives this formula: a drag of 0.05 becomes about 0.0488, and 0.9512^0.02 gives back
    // 0.999 per step. Zero drag gives zero damping.
    return 1.0f - std::pow(1.0f - drag * kStep, 1.0f / kStep);
}

struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Bullet keeps a pointer to these samples and does not copy them, so the vector must outlive
    // terrainShape and must not be resized.
    std::vector<float> heights = Heights();
    std::unique_ptr<btHeightfieldTerrainShape> terrainShape;
    std::unique_ptr<btRigidBody> terrain;
    // Bullet's capsule height is the distance between the centres of the two caps, so the full
    // height of 2 loses two radii and 1 is passed.
    btCapsuleShape capsule{kRadius, kHeight - 2 * kRadius};
    std::vector<std::unique_ptr<btSphereShape>> volumeShapes;
    std::vector<std::unique_ptr<btCollisionObject>> volumes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    int steps = 0;

    BareWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Bounding boxes of sleeping objects are then not recomputed each step, which matters most
        // in the settled runs.
        world.setForceUpdateAllAabbs(false);
        float lo = heights[0], hi = heights[0];
        for (float h : heights) {
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
        terrainShape = std::make_unique<btHeightfieldTerrainShape>(kGrid, kGrid, heights.data(), btScalar(lo),
                                                                   btScalar(hi), 1, false);
        terrainShape->setLocalScaling(btVector3(kCell, 1, kCell));
        terrainShape->buildAccelerator();
        // Bullet centres a heightfield on the middle of its extent, vertically on the middle of
        // the height range. Moving it by 63.5 in x and z and by the mean of lo and hi puts sample
        // (0, 0) at the origin and restores the true heights.
        float half = 0.5f * (kGrid - 1) * kCell;
        terrain = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(0, nullptr, terrainShape.get(), btVector3(0, 0, 0)));
        terrain->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(half, 0.5f * (lo + hi), half)));
        world.addRigidBody(terrain.get());
        for (int i = 0; i < kVolumes; ++i) {
            Vec3 c = VolumeCenter(i);
            volumeShapes.push_back(std::make_unique<btSphereShape>(VolumeRadius(i)));
            auto v = std::make_unique<btCollisionObject>();
            v->setCollisionShape(volumeShapes.back().get());
            // The flags make a trigger: overlaps are still detected, but the solver does not push
            // bodies out.
            v->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
            v->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
            world.addCollisionObject(v.get());
            // Bullet skips a pair when neither object is active. addRigidBody puts static bodies
            // to sleep itself, but addCollisionObject does not, so without this a volume would
            // keep testing the sleeping bodies inside it.
            v->forceActivationState(ISLAND_SLEEPING);
            volumes.push_back(std::move(v));
        }
        btVector3 inertia;
        capsule.calculateLocalInertia(1.0f, inertia);
        for (int i = 0; i < kBodies; ++i) {
            Vec3 p = BodyStart(i);
            auto b = std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(1.0f, nullptr, &capsule, inertia));
            // The transform is set before the body is added, because adding it computes its first
            // bounding box from there.
            b->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            b->setAngularFactor(btVector3(0, 1, 0));
            // Bullet turns this flag on by default; clearing it leaves the gyroscopic term out of
            // the solver.
            b->setFlags(b->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
            b->setDamping(Damping(0.0f), Damping(0.05f));
            b->setSleepingThresholds(0.1f, 0.1f);
            world.addRigidBody(b.get());
            bodies.push_back(std::move(b));
        }
    }
    ~BareWorld() {
        // Members are destroyed in reverse order, so bodies, volumes and terrain go before the
        // world. They are taken out first, or the world's destructor would visit freed objects.
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
        for (auto& v : volumes)
            world.removeCollisionObject(v.get());
        world.removeRigidBody(terrain.get());
    }
    void Drive() {
        for (int i = 0; i < kBodies; ++i) {
            Vec3 v = Walk(i, steps);
            btRigidBody& b = *bodies[static_cast<size_t>(i)];
            b.setLinearVelocity(btVector3(v.x, b.getLinearVelocity().y(), v.z));
            // Setting a velocity does not wake a sleeping body in Bullet, so it is activated
            // explicitly.
            b.activate(true);
        }
    }
    void Step() {
        // With zero substeps Bullet advances by exactly the time given, in one step, without
        // accumulating or interpolating.
        world.stepSimulation(kStep, 0, kStep);
        ++steps;
    }
};

// ---------------------------------------------------------------- benchmarks

template <class World> void Run(benchmark::State& state, bool moving, int warmup) {
    World w;
    for (int i = 0; i < warmup; ++i) {
        if (moving)
            w.Drive();
        w.Step();
    }
    // Taken after construction and warm-up, so their allocations stay out of the per-step figure.
    size_t before = gAllocations;
    for (auto _ : state) {
        if (moving)
            w.Drive();
        w.Step();
    }
    state.counters["allocs/step"] =
        static_cast<double>(gAllocations - before) / static_cast<double>(state.iterations());
    // BareWorld has no Events(), so the branch must be discarded at compile time. The counters are
    // not reset after the warm-up, so the figure includes its events.
    if constexpr (std::is_same_v<World, OurWorld>)
        state.counters["events"] = w.Events();
}

// Walking keeps every body awake; after 12 s untouched most bodies sleep.
void BM_OurStepWalking(benchmark::State& s) {
    Run<OurWorld>(s, true, 100);
}
void BM_BareStepWalking(benchmark::State& s) {
    Run<BareWorld>(s, true, 100);
}
void BM_OurStepSettled(benchmark::State& s) {
    Run<OurWorld>(s, false, 600);
}
void BM_BareStepSettled(benchmark::State& s) {
    Run<BareWorld>(s, false, 600);
}

// Each repetition calls the function again and builds a new world, so the five results start from
// the same state.
BENCHMARK(BM_OurStepWalking)->Iterations(kMeasuredSteps)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareStepWalking)->Iterations(kMeasuredSteps)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OurStepSettled)->Iterations(kMeasuredSteps)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareStepSettled)->Iterations(kMeasuredSteps)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// Ground rays as the game casts them, from high above straight down, onto terrain and bodies.
void BM_Raycast(benchmark::State& state) {
    OurWorld w;
    for (int i = 0; i < 100; ++i)
        w.Step();
    std::vector<Vec3> origins;
    // The fixed seed gives the same rays in each run, and building them before the loop keeps that
    // cost out of the timing. The range 2 to 125 keeps them over the terrain, which spans 0 to
    // 127.
    Random random(3);
    for (int i = 0; i < 1024; ++i)
        origins.push_back({random.Range(2.0f, 125.0f), 50.0f, random.Range(2.0f, 125.0f)});
    RaycastHit hit;
    size_t i = 0, hits = 0;
    size_t before = gAllocations;
    for (auto _ : state) {
        // The mask wraps the index because 1024 is a power of two: ray 1024 reuses origin 0.
        hits += w.physics.Raycast(origins[i++ & 1023], math::kDown, 300.0f, hit, LayerMask::Everything());
        benchmark::DoNotOptimize(hit);
    }
    state.counters["allocs/ray"] =
        static_cast<double>(gAllocations - before) / static_cast<double>(state.iterations());
    state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast);

} // namespace

BENCHMARK_MAIN();
