// Whole frames of the real game scene on a fresh save held in memory: what one 1/60 s frame of the default
// world costs on one core, with the horse standing at the spawn, with it walking among half a dozen animals,
// and with it walking there followed by a herd of five. "layer_x_bullet" is our physics layer (the fixed
// step without the game's event handlers) over Bullet's own step in the same frames.

#include <benchmark/benchmark.h>
#include <sstream>

#include "app/host.h"
#include "busy_world.h"
#include "core/sim_manager.h"
#include "platform/physics/physics_world.h"
#include "platform/store/key_value_store.h"
#include "wildlife/enemy_behavior_controller.h"
#include "wildlife/enemy_idle_behavior.h"

namespace {

void ReportPhysics(benchmark::State& state, const platform::PhysicsWorld& physics) {
    const platform::PhysicsStepTiming& t = physics.timing();
    state.counters["layer_x_bullet"] = t.bulletSeconds > 0 ? t.layerSeconds() / t.bulletSeconds : 0.0;
}

void BM_FrameAtSpawn(benchmark::State& state) {
    platform::MemoryStore store;
    app::HeadlessHost host(store, 1);
    host.RunSeconds(3.0); // start-up, pools filled
    auto* physics = host.scene().GetSystem<platform::PhysicsWorld>();
    physics->SetTimingEnabled(true);
    for (auto _ : state)
        host.RunFrames(1);
    ReportPhysics(state, *physics);
}
BENCHMARK(BM_FrameAtSpawn)->Unit(benchmark::kMicrosecond);

// The horse walks a small square beside a meadow spawn point; its hares come out, and a few grazing kinds
// taken from the pools (deer, elk, wild horses) are set down around the square, so about half a dozen
// animals move around the horse however long the benchmark runs. "animals" is the mean number out over the
// measured frames.
void PlaceGrazersAround(app::HeadlessHost& host, platform::Vec3 centre) {
    SimManager& sm = *SimManager::instance;
    platform::Scene& scene = host.scene();
    const std::pair<const char*, int> wanted[] = {{"Deer", 2}, {"Elk", 1}, {"WildHorse", 3}};
    for (const auto& [name, count] : wanted)
        for (auto& kind : sm.forestAnimalList) {
            if (kind.dinoPrefab != name)
                continue;
            for (int k = 0; k < count; ++k)
                if (platform::GameObject* a = sm.TakeFromPool(kind)) {
                    platform::Vec3 at = centre + platform::Vec3(scene.random().Range(-10.0f, 10.0f), 0.0f,
                                                                scene.random().Range(-10.0f, 10.0f));
                    a->transform().SetPosition(at);
                    if (auto* idle = a->GetComponent<EnemyIdleBehavior>())
                        idle->initPosition = at;
                }
        }
}

void WalkAmongAnimals(benchmark::State& state, bool withHerd) {
    platform::MemoryStore store;
    if (withHerd)
        bench::StoreHerdOfFive(store);
    app::HeadlessHost host(store, 1);
    host.RunSeconds(3.0);
    std::ostringstream sink;
    host.RunScenario(app::ParseScenario("teleport 60 0 52\nwait 3\n"), sink);
    PlaceGrazersAround(host, platform::Vec3(60.0f, 0.0f, 52.0f));
    host.RunSeconds(3.0); // let them land and take up their paces
    const auto sides = app::ParseScenario("stick 1 0\nstick 0 1\nstick -1 0\nstick 0 -1\n");
    constexpr int kFramesPerSide = 90;
    auto* physics = host.scene().GetSystem<platform::PhysicsWorld>();
    physics->SetTimingEnabled(true);
    int64_t frame = 0;
    double animalsSeen = 0.0;
    int samples = 0;
    for (auto _ : state) {
        if (frame % kFramesPerSide == 0) {
            state.PauseTiming();
            animalsSeen += static_cast<double>(host.scene().FindComponents<EnemyBehaviorController>().size());
            ++samples;
            state.ResumeTiming();
            host.Execute(sides[static_cast<size_t>(frame / kFramesPerSide) % sides.size()], sink);
        }
        host.RunFrames(1);
        ++frame;
    }
    ReportPhysics(state, *physics);
    state.counters["animals"] = samples > 0 ? animalsSeen / samples : 0.0;
}

void BM_FrameWalkingAmongAnimals(benchmark::State& state) {
    WalkAmongAnimals(state, false);
}
BENCHMARK(BM_FrameWalkingAmongAnimals)->Unit(benchmark::kMicrosecond);

// The same walk with five members following; the difference to the walk alone is what the herd costs.
void BM_FrameWalkingWithHerdOfFive(benchmark::State& state) {
    WalkAmongAnimals(state, true);
}
BENCHMARK(BM_FrameWalkingWithHerdOfFive)->Unit(benchmark::kMicrosecond);

void BM_FrameAtSpawnWithHerdOfFive(benchmark::State& state) {
    platform::MemoryStore store;
    bench::StoreHerdOfFive(store);
    app::HeadlessHost host(store, 1);
    host.RunSeconds(3.0);
    auto* physics = host.scene().GetSystem<platform::PhysicsWorld>();
    physics->SetTimingEnabled(true);
    for (auto _ : state)
        host.RunFrames(1);
    ReportPhysics(state, *physics);
    state.counters["animals"] =
        static_cast<double>(host.scene().FindComponents<EnemyBehaviorController>().size());
}
BENCHMARK(BM_FrameAtSpawnWithHerdOfFive)->Unit(benchmark::kMicrosecond);

void BM_SceneLoad(benchmark::State& state) {
    platform::MemoryStore store;
    for (auto _ : state) {
        app::HeadlessHost host(store, 1);
        benchmark::DoNotOptimize(&host);
    }
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
