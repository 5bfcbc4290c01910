// A whole frame of the default world with every spawn point awake and every pooled animal out in the world,
// against Bullet's own step of the same bodies in the same frames. "x_bullet" is the frame over Bullet's
// step; "layer_x_bullet" is our physics layer (the fixed step without the game's event handlers) over it.
// The same world with the horse walking, alone and with a herd of five following, shows what the herd adds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <vector>

#include "busy_world.h"
#include "herd/mate_behavior_controller.h"
#include "platform/physics/physics_world.h"

namespace {

using bench::BusyWorld;

void ReportAgainstBullet(benchmark::State& state, const platform::PhysicsWorld& physics, double wallSeconds) {
    const platform::PhysicsStepTiming& t = physics.timing();
    double n = static_cast<double>(state.iterations());
    state.counters["bullet_us"] = n > 0 ? 1e6 * t.bulletSeconds / n : 0.0;
    state.counters["x_bullet"] = t.bulletSeconds > 0 ? wallSeconds / t.bulletSeconds : 0.0;
    state.counters["layer_x_bullet"] = t.bulletSeconds > 0 ? t.layerSeconds() / t.bulletSeconds : 0.0;
}

void BM_WildlifeFrame(benchmark::State& state) {
    BusyWorld& w = BusyWorld::Get();
    auto* physics = w.host->scene().GetSystem<platform::PhysicsWorld>();
    physics->ResetTiming();
    physics->SetTimingEnabled(true);
    double wall = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        w.host->RunFrames(1);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    physics->SetTimingEnabled(false);
    ReportAgainstBullet(state, *physics, wall);
    state.counters["animals"] = w.animalsOut;
    state.counters["bodies"] = static_cast<double>(physics->bodyCount());
}

// The same bodies stepped alone, asleep where they rest: the floor of what physics costs.
void BM_BarePhysicsStepResting(benchmark::State& state) {
    BusyWorld& w = BusyWorld::Get();
    auto* physics = w.host->scene().GetSystem<platform::PhysicsWorld>();
    physics->ResetTiming();
    physics->SetTimingEnabled(true);
    double wall = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        physics->FixedStep(0.02f);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    physics->SetTimingEnabled(false);
    ReportAgainstBullet(state, *physics, wall);
    state.counters["animals"] = w.animalsOut;
    state.counters["colliders"] = static_cast<double>(physics->colliderCount());
}

// The same bodies stepped alone while each walks as in play (a step's worth along its facing at 1.5 m/s,
// written to its transform the way the behaviours move it), so the contacts change as they do in a frame.
// Each also turns a little every step: walking circles of a few metres, the animals stay where they are
// however long the benchmark runs.
void BM_BarePhysicsStepWalking(benchmark::State& state) {
    BusyWorld& w = BusyWorld::Get();
    platform::Scene& scene = w.host->scene();
    auto* physics = scene.GetSystem<platform::PhysicsWorld>();
    std::vector<platform::Transform*> walkers;
    for (auto* c : scene.FindComponents<EnemyBehaviorController>())
        walkers.push_back(&c->transform());
    physics->ResetTiming();
    physics->SetTimingEnabled(true);
    double wall = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (platform::Transform* t : walkers) {
            t->Translate(platform::Vec3(0.0f, 0.0f, 0.03f));
            t->Rotate(platform::math::kUp, 1.5f, platform::Space::World);
        }
        physics->FixedStep(0.02f);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    physics->SetTimingEnabled(false);
    ReportAgainstBullet(state, *physics, wall);
    state.counters["animals"] = w.animalsOut;
}

// The busiest world while the horse walks a small square at the spawn (a few metres a side, so it stays among
// the same animals however long the benchmark runs). The benchmark library calls each case several times;
// the walk goes on where the last call left it.
struct WalkingWorld {
    BusyWorld world;
    int64_t frame = 0;
    explicit WalkingWorld(bool withHerd) : world(withHerd) {}
};

void WalkBusyWorld(benchmark::State& state, WalkingWorld& w) {
    platform::Scene& scene = w.world.host->scene();
    auto* physics = scene.GetSystem<platform::PhysicsWorld>();
    std::ostringstream sink;
    const auto sides = app::ParseScenario("stick 1 0\nstick 0 1\nstick -1 0\nstick 0 -1\n");
    constexpr int kFramesPerSide = 90;
    physics->ResetTiming();
    physics->SetTimingEnabled(true);
    double wall = 0.0;
    for (auto _ : state) {
        if (w.frame % kFramesPerSide == 0)
            w.world.host->Execute(sides[static_cast<size_t>(w.frame / kFramesPerSide) % sides.size()], sink);
        auto start = std::chrono::steady_clock::now();
        w.world.host->RunFrames(1);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++w.frame;
    }
    physics->SetTimingEnabled(false);
    ReportAgainstBullet(state, *physics, wall);
    state.counters["animals"] = w.world.animalsOut;
    int members = 0, following = 0;
    for (auto* m : scene.FindComponents<MateBehaviorController>()) {
        ++members;
        following += m->Mode() == "following" || m->Mode() == "wandering";
    }
    state.counters["members"] = members;
    state.counters["members_with_horse"] = following;
}

void BM_WildlifeFrameWalking(benchmark::State& state) {
    static WalkingWorld w(false);
    WalkBusyWorld(state, w);
}

void BM_WildlifeFrameWalkingWithHerdOfFive(benchmark::State& state) {
    static WalkingWorld w(true);
    WalkBusyWorld(state, w);
}

BENCHMARK(BM_WildlifeFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_WildlifeFrameWalking)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_WildlifeFrameWalkingWithHerdOfFive)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_BarePhysicsStepResting)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_BarePhysicsStepWalking)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
