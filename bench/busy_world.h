#pragma once

// The default world with every spawn point awake and every pooled animal out, shared by the benchmarks
// that measure the busiest frame.

#include <memory>
#include <vector>

#include "app/host.h"
#include "core/save_keys.h"
#include "core/sim_manager.h"
#include "platform/store/key_value_store.h"
#include "wildlife/enemy_behavior_controller.h"
#include "wildlife/enemy_idle_behavior.h"
#include "wildlife/proximity_barn_spawner.h"
#include "wildlife/proximity_enemy_spawner.h"

namespace bench {

// A slot whose herd is full: five members of mixed ages and levels.
inline void StoreHerdOfFive(platform::KeyValueStore& store) {
    const SaveKeys keys(0, 0);
    const int levels[] = {3, 12, 15, 40, 80};
    for (int k = 0; k < 5; ++k) {
        store.SetInt(keys.HasMate(k), 1);
        store.SetInt(keys.Member(k + 1, SaveKeys::kWolfLevel), levels[k]);
        store.SetInt(keys.Member(k + 1, SaveKeys::kWolfAge), levels[k] < 15 ? 1 : 0);
    }
}

struct BusyWorld {
    platform::MemoryStore store;
    std::unique_ptr<app::HeadlessHost> host;
    int animalsOut = 0;

    static BusyWorld& Get() {
        static BusyWorld world;
        return world;
    }

    explicit BusyWorld(bool withHerd = false) {
        if (withHerd)
            StoreHerdOfFive(store);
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

} // namespace bench
