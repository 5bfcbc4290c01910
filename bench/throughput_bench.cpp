// Headless play as fast as it goes: game seconds per wall second ("x_realtime") at the spawn, over the tour
// scenario and with every pooled animal out in the world. Soak runs, the autoplay demo and the test suite all
// run at this speed.

#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "app/host.h"
#include "busy_world.h"
#include "platform/store/key_value_store.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

void ReportRate(benchmark::State& state, double gameSeconds, double wallSeconds) {
    state.counters["x_realtime"] = wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0;
}

void BM_PlayAtSpawn(benchmark::State& state) {
    platform::MemoryStore store;
    app::HeadlessHost host(store, 1);
    host.RunSeconds(3.0); // start-up, pools filled
    constexpr int kFrames = 600;
    double wall = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        host.RunFrames(kFrames);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ReportRate(state, static_cast<double>(state.iterations()) * kFrames * kFrame, wall);
}
BENCHMARK(BM_PlayAtSpawn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

std::string TourScript() {
    std::ifstream in(std::string(WM_ASSETS_DIR) + "/scenarios/tour.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The whole tour from a fresh save; loading the scene is left out of the time.
void BM_PlayTour(benchmark::State& state) {
    const auto script = app::ParseScenario(TourScript());
    double wall = 0.0;
    double game = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        platform::MemoryStore store;
        auto host = std::make_unique<app::HeadlessHost>(store, 1);
        std::ostringstream sink;
        uint64_t before = host->framesRun();
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        host->RunScenario(script, sink);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        game += static_cast<double>(host->framesRun() - before) * kFrame;
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
    ReportRate(state, game, wall);
}
BENCHMARK(BM_PlayTour)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PlayFullWorld(benchmark::State& state) {
    bench::BusyWorld& w = bench::BusyWorld::Get();
    constexpr int kFrames = 60;
    double wall = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        w.host->RunFrames(kFrames);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ReportRate(state, static_cast<double>(state.iterations()) * kFrames * kFrame, wall);
    state.counters["animals"] = w.animalsOut;
}
BENCHMARK(BM_PlayFullWorld)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
