// Whole frames of the real game scene on a fresh save held in memory: what one 1/60 s frame of the default
// world costs on one core, with the horse standing at the spawn and with it walking near the animals.

#include <benchmark/benchmark.h>
#include <sstream>

#include "app/host.h"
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

void BM_FrameWalkingAmongAnimals(benchmark::State& state) {
    platform::MemoryStore store;
    app::HeadlessHost host(store, 1);
    host.RunSeconds(3.0);
    std::ostringstream sink;
    host.RunScenario(app::ParseScenario("teleport 40 0 40\nstick 0.7 0.7\nwait 5\n"), sink);
    for (auto _ : state)
        host.RunFrames(1);
}
BENCHMARK(BM_FrameWalkingAmongAnimals)->Unit(benchmark::kMicrosecond);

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
