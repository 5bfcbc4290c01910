// Whole frames of the real game scene on a fresh save held in memory: what one 1/60 s frame of the default
// world costs on one core, with the horse standing at the spawn, with it walking near the animals, and with
// it walking there followed by a herd of five.

#include <benchmark/benchmark.h>
#include <sstream>

#include "app/host.h"
#include "core/save_keys.h"
#include "platform/store/key_value_store.h"

namespace {

void BM_FrameAtSpawn(benchmark::State& state) {
    platform::MemoryStore store;
    app::HeadlessHost host(store, 1);
    host.RunSeconds(3.0); // start-up, pools filled
    for (auto _ : state)
        host.RunFrames(1);
}
BENCHMARK(BM_FrameAtSpawn)->Unit(benchmark::kMicrosecond);

// A slot whose herd is full: five members of mixed ages and levels.
void StoreHerdOfFive(platform::KeyValueStore& store) {
    const SaveKeys keys(0, 0);
    const int levels[] = {3, 12, 15, 40, 80};
    for (int k = 0; k < 5; ++k) {
        store.SetInt(keys.HasMate(k), 1);
        store.SetInt(keys.Member(k + 1, SaveKeys::kWolfLevel), levels[k]);
        store.SetInt(keys.Member(k + 1, SaveKeys::kWolfAge), levels[k] < 15 ? 1 : 0);
    }
}

void WalkAmongAnimals(benchmark::State& state, bool withHerd) {
    platform::MemoryStore store;
    if (withHerd)
        StoreHerdOfFive(store);
    app::HeadlessHost host(store, 1);
    host.RunSeconds(3.0);
    std::ostringstream sink;
    host.RunScenario(app::ParseScenario("teleport 40 0 40\nstick 0.7 0.7\nwait 5\n"), sink);
    for (auto _ : state)
        host.RunFrames(1);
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
