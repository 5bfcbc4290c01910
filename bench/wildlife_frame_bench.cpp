// A whole frame of the default world with every spawn point awake and every pooled animal out in the world,
// against the bare physics step of the same bodies in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/host.h"
#include "core/sim_manager.h"
#include "platform/physics/physics_world.h"
#include "platform/store/key_value_store.h"
#include "wildlife/enemy_behavior_controller.h"
#include "wildlife/enemy_idle_behavior.h"
#include "wildlife/proximity_barn_spawner.h"
#include "wildlife/proximity_enemy_spawner.h"

namespace {

struct BusyWorld {
    platform::MemoryStore store;
    std::unique_ptr<app::HeadlessHost> host;
    int animalsOut = 0;

    BusyWorld() {
        host = std::make_unique<app::HeadlessHost>(store, 1);
        host->RunSeconds(3.0); // start-up, the pools filled, the spawn points awake
        platform::Scene& scene = host->scene();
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
        // Whatever the batches left in the pools comes out too, spread over the spawn points.
        size_t next = 0;
        auto drain = [&](SimManager::Dinosaurs& kind) {
            while (platform::GameObject* a = sm.TakeFromPool(kind)) {
                platform::Vec3 at = points[next++ % points.size()]->transform().position();
                at += platform::Vec3(scene.random().Range(-6.0f, 6.0f), 0.0f,
                                     scene.random().Range(-6.0f, 6.0f));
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
        host->RunSeconds(2.0); // let everyone land and settle into their paces
        animalsOut = static_cast<int>(scene.FindComponents<EnemyBehaviorController>().size());
    }
};

BusyWorld& World() {
    static BusyWorld world;
    return world;
}

void BM_WildlifeFrame(benchmark::State& state) {
    BusyWorld& w = World();
    for (auto _ : state)
        w.host->RunFrames(1);
    state.counters["animals"] = w.animalsOut;
    state.counters["bodies"] =
        static_cast<double>(w.host->scene().GetSystem<platform::PhysicsWorld>()->bodyCount());
}

// The same bodies stepped alone, asleep where they rest: the floor of what physics costs.
void BM_BarePhysicsStepResting(benchmark::State& state) {
    BusyWorld& w = World();
    auto* physics = w.host->scene().GetSystem<platform::PhysicsWorld>();
    for (auto _ : state)
        physics->FixedStep(0.02f);
    state.counters["animals"] = w.animalsOut;
    state.counters["colliders"] = static_cast<double>(physics->colliderCount());
}

// The same bodies stepped alone while each walks on as in play (a step's worth along its facing at 1.5 m/s,
// written to its transform the way the behaviours move it), so the contacts change as they do in a frame.
void BM_BarePhysicsStepWalking(benchmark::State& state) {
    BusyWorld& w = World();
    platform::Scene& scene = w.host->scene();
    auto* physics = scene.GetSystem<platform::PhysicsWorld>();
    std::vector<platform::Transform*> walkers;
    for (auto* c : scene.FindComponents<EnemyBehaviorController>())
        walkers.push_back(&c->transform());
    for (auto _ : state) {
        for (platform::Transform* t : walkers)
            t->Translate(platform::Vec3(0.0f, 0.0f, 0.03f));
        physics->FixedStep(0.02f);
    }
    state.counters["animals"] = w.animalsOut;
}

BENCHMARK(BM_WildlifeFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_BarePhysicsStepResting)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_BarePhysicsStepWalking)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
