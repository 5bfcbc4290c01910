// A rendered frame of the default world at 1280x720 with about 30 animals in view, on whatever OpenGL the
// display offers (Mesa's software renderer under Xvfb: `xvfb-run -a build/release/window_frame_bench`).
// The game frame is measured inside the window host and, in the same run, alone in the headless host on
// the same busy world, so the two can be compared: game_ms in wall time, game_cpu_ms in the main thread's
// CPU time (steadier on a shared machine); render_cpu_ms is the rest of the process's CPU, the software
// rasterizer's threads included. frame_wall_ms is a whole frame as the player waits for it; render_ms
// (reading the scene, prepare_ms of it, then issuing the draw) and present_ms are parts' own lengths, and
// since drawing and presenting run beside the next game frame, they add up to more. The argument sets the
// sun's shadows: 0 off, 1 the lowest quality level, 2 the highest.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "app/host.h"
#include "app/scenario.h"
#include "app/window_host.h"
#include "core/sim_manager.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/render_state.h"
#include "platform/store/key_value_store.h"
#include "wildlife/enemy_behavior_controller.h"
#include "wildlife/enemy_idle_behavior.h"
#include "wildlife/proximity_barn_spawner.h"
#include "wildlife/proximity_enemy_spawner.h"

namespace {

constexpr int kAnimalsInView = 30;

// Past the first pages (instructions, customization, the menu), as a player is while out in the world;
// then wakes every spawn point and empties the pools, as the wildlife frame benchmark does.
void FillWorld(app::HeadlessHost& host) {
    std::ostringstream out;
    host.RunScenario(app::ParseScenario("call EndInstructions\ncall ToggleHUDPanel\nframes 10\n"), out);
    host.RunSeconds(3.0);
    platform::Scene& scene = host.scene();
    SimManager& sm = *SimManager::instance;
    std::vector<platform::GameObject*> points;
    for (auto* s : scene.FindComponents<ProximityEnemySpawner>()) {
        s->ActivateSpawner();
        points.push_back(&s->gameObject());
    }
    for (auto* s : scene.FindComponents<ProximityBarnSpawner>()) {
        s->ActivateSpawner();
        points.push_back(&s->gameObject());
    }
    if (points.empty())
        return;
    size_t next = 0;
    auto drain = [&](SimManager::Dinosaurs& kind) {
        while (platform::GameObject* a = sm.TakeFromPool(kind)) {
            platform::Vec3 at = points[next++ % points.size()]->transform().position();
            a->transform().SetPosition(at);
            if (auto* idle = a->GetComponent<EnemyIdleBehavior>())
                idle->initPosition = at;
        }
    };
    for (auto& kind : sm.forestAnimalList)
        drain(kind);
    for (auto& kind : sm.crocodileList)
        drain(kind);
    drain(sm.barnAnimal);
    host.RunSeconds(1.0);
}

// Brings animals onto the ground in front of the camera, in a fan from 8 to 30 m.
int PlaceInView(app::HeadlessHost& host) {
    platform::Scene& scene = host.scene();
    platform::Camera* cam = platform::Camera::Main(scene);
    platform::GameObject* player = scene.FindWithTag("Player");
    if (!cam || !player)
        return 0;
    platform::Vec3 fwd = cam->transform().forward();
    fwd.y = 0;
    fwd = platform::math::Normalized(fwd);
    platform::Vec3 right(fwd.z, 0, -fwd.x);
    int placed = 0;
    for (auto* c : scene.FindComponents<EnemyBehaviorController>()) {
        if (placed == kAnimalsInView)
            break;
        float d = 8.0f + static_cast<float>(placed % 6) * 4.0f;
        float side = (static_cast<float>(placed / 6) - 2.0f) * 0.22f * d;
        platform::Vec3 at = player->transform().position() + fwd * d + right * side;
        c->transform().SetPosition(at);
        if (auto* idle = c->gameObject().GetComponent<EnemyIdleBehavior>())
            idle->initPosition = at;
        ++placed;
    }
    return placed;
}

struct WindowWorld {
    platform::MemoryStore store;
    std::unique_ptr<app::WindowHost> host;
    std::string error;
    int inView = 0;

    WindowWorld() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        host = std::make_unique<app::WindowHost>(store, 1);
        app::PlayOptions o;
        o.paced = false;
        o.sound = true;
        o.ignoreDevices = true;
        if (!host->Open(o, error)) {
            host.reset();
            return;
        }
        FillWorld(host->game());
        inView = PlaceInView(host->game());
        host->RunFrames(30);
    }
};

WindowWorld& Window() {
    static WindowWorld w;
    return w;
}

// CPU time of every thread of the process (the software renderer rasterizes on its own threads), which a
// busy machine does not inflate the way it does wall time.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The sun's shadows for a run: 0 off, 1 the lowest quality level (blobs), 2 the highest (shadow map).
void SetShadows(app::HeadlessHost& host, int64_t mode) {
    platform::Scene& scene = host.scene();
    for (auto* l : scene.FindComponents<platform::Light>())
        if (l->type == platform::LightType::Directional)
            l->shadows = mode == 0 ? platform::LightShadows::None : platform::LightShadows::Soft;
    platform::QualitySettings& q = platform::RenderState::Of(scene).quality;
    q.SetLevel(mode == 1 ? 0 : q.count() - 1);
}

void BM_WindowFrame(benchmark::State& state) {
    WindowWorld& w = Window();
    if (!w.host) {
        state.SkipWithError(("no window: " + w.error).c_str());
        return;
    }
    SetShadows(w.host->game(), state.range(0));
    w.host->RunFrames(2);
    double game = 0, gameCpu = 0, render = 0, prepare = 0, present = 0, work = 0, wall = 0;
    int64_t n = 0;
    for (auto _ : state) {
        if (n % 120 == 0) {
            state.PauseTiming();
            PlaceInView(w.host->game()); // they wander off; bring them back
            state.ResumeTiming();
        }
        double cpu0 = ProcessCpuMs();
        auto t0 = std::chrono::steady_clock::now();
        w.host->RunFrames(1);
        wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        work += ProcessCpuMs() - cpu0;
        game += w.host->lastGameMs();
        gameCpu += w.host->lastGameCpuMs();
        render += w.host->lastRenderMs();
        prepare += w.host->lastPrepareMs();
        present += w.host->lastPresentMs();
        ++n;
    }
    state.counters["game_ms"] = game / static_cast<double>(n);
    state.counters["game_cpu_ms"] = gameCpu / static_cast<double>(n);
    state.counters["render_ms"] = render / static_cast<double>(n);
    state.counters["prepare_ms"] = prepare / static_cast<double>(n);
    state.counters["present_ms"] = present / static_cast<double>(n);
    state.counters["frame_ms"] = (render + present) / static_cast<double>(n);
    // A whole frame as the player waits for it: the present runs beside the next game frame.
    state.counters["frame_wall_ms"] = wall / static_cast<double>(n);
    state.counters["all_threads_cpu_ms"] = work / static_cast<double>(n);
    // The render's CPU on every thread: drawing, presenting and the software rasterizer's threads.
    state.counters["render_cpu_ms"] = (work - gameCpu) / static_cast<double>(n);
    state.counters["bodies_drawn"] = w.host->renderer().stats().bodies;
    state.counters["draw_calls"] = w.host->renderer().stats().drawCalls;
    state.counters["shadow_map"] = w.host->renderer().stats().shadowMapSize;
    state.counters["shadow_casters"] = w.host->renderer().stats().shadowCasters;
    state.counters["shadow_cover"] = w.host->renderer().stats().shadowCover;
    state.counters["solids"] = w.host->renderer().stats().solids;
    state.counters["animals_placed"] = w.inView;
}

// The same kind of world, stepped by the headless host alone: frame after frame, or resting between frames
// for the argument's milliseconds as a host paced to the display does (and the window's game thread does
// while a frame is drawn). A frame after a rest meets caches that other work on the machine has had time
// to take over, whatever host runs it.
void BM_HeadlessFrameSameWorld(benchmark::State& state) {
    const auto rest = std::chrono::milliseconds(state.range(0));
    platform::MemoryStore store;
    app::HeadlessHost host(store, 1);
    FillWorld(host);
    PlaceInView(host);
    host.RunFrames(30);
    double game = 0, gameCpu = 0;
    int64_t n = 0;
    for (auto _ : state) {
        if (n % 120 == 0) {
            state.PauseTiming();
            PlaceInView(host);
            state.ResumeTiming();
        }
        if (rest.count() > 0)
            std::this_thread::sleep_for(rest);
        auto t0 = std::chrono::steady_clock::now();
        double cpu0 = app::ThreadCpuMs();
        host.RunFrames(1);
        gameCpu += app::ThreadCpuMs() - cpu0;
        game += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++n;
    }
    state.counters["game_ms"] = game / static_cast<double>(n);
    state.counters["game_cpu_ms"] = gameCpu / static_cast<double>(n);
}

// The window's own world stepped with the window host unhooked: no input fed, nothing drawn. Against
// BM_WindowFrame's game_cpu_ms it separates what the host adds to a game frame from what drawing between
// frames costs the next one (the caches it leaves cold). Runs last: the world stays unhooked.
void BM_WindowWorldWithoutDrawing(benchmark::State& state) {
    WindowWorld& w = Window();
    if (!w.host) {
        state.SkipWithError(("no window: " + w.error).c_str());
        return;
    }
    w.host->game().SetFrameHooks(nullptr, nullptr);
    double gameCpu = 0;
    int64_t n = 0;
    for (auto _ : state) {
        if (n % 120 == 0) {
            state.PauseTiming();
            PlaceInView(w.host->game());
            state.ResumeTiming();
        }
        double cpu0 = app::ThreadCpuMs();
        w.host->RunFrames(1);
        gameCpu += app::ThreadCpuMs() - cpu0;
        ++n;
    }
    state.counters["game_cpu_ms"] = gameCpu / static_cast<double>(n);
}

// In wall time: the window draws on a thread of its own, so this thread's CPU time is not a frame's length.
BENCHMARK(BM_WindowFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();
BENCHMARK(BM_HeadlessFrameSameWorld)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(5.0);
// Counted in this thread's CPU time, which the rests do not add to: half a second of it is ~500 frames.
BENCHMARK(BM_HeadlessFrameSameWorld)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_WindowWorldWithoutDrawing)->Unit(benchmark::kMillisecond)->MinTime(5.0);

} // namespace

BENCHMARK_MAIN();
