#pragma once

// The real animal templates and panels in a small world of our own: a flat ground, the player (an object
// with a capsule and the real PlayerController), the game manager, the pool holder, the spawn sphere on the
// player and whatever spawn points a test adds. Frames run at the host's 1/60 s.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/sim_manager.h"
#include "platform/audio/audio.h"
#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/scene.h"
#include "platform/store/key_value_store.h"
#include "player/player_controller.h"
#include "scene/game_scene.h"
#include "support/temp_dir.h"
#include "wildlife/enemy_aggressive_script.h"
#include "wildlife/enemy_behavior_controller.h"
#include "wildlife/enemy_evasive_behavior.h"
#include "wildlife/enemy_idle_behavior.h"
#include "wildlife/proximity_barn_spawner.h"
#include "wildlife/proximity_enemy_spawner.h"

namespace wild_test {

namespace fs = std::filesystem;
using platform::GameObject;
using platform::Vec3;

constexpr float kFrame = 1.0f / 60.0f;

// Pool sizes of the fixture: every forest kind of the real list, a few copies each.
inline std::string PoolsJson(int copies = 3) {
    const char* kinds[] = {"Hare", "Deer", "Boar",   "Wolf",     "WolfPup",
                           "Bear", "Elk",  "Coyote", "PondFish", "WildHorse"};
    std::string forest;
    for (const char* k : kinds)
        forest += std::string(forest.empty() ? "" : ",") + R"({"dinoPrefab": ")" + k +
                  R"(", "minToSpawn": 1, "maxToSpawn": 2, "amountToPool": )" + std::to_string(copies) + "}";
    return R"({"name": "WildlifePools", "components": [{"type": "WildlifePools", "dinoPoolHolder": "DinoPoolHolder",
        "enemySpawnPointHolder": "EnemySpawnPointHolder", "forestAnimalList": [)" +
           forest + R"(],
        "crocodileList": [{"dinoPrefab": "Crocodile", "minToSpawn": 1, "maxToSpawn": 1, "amountToPool": 2}],
        "barnAnimal": {"dinoPrefab": "Sheep", "minToSpawn": 2, "maxToSpawn": 3, "amountToPool": 4},
        "allHUDElements": ["AnimalPanel0", "AnimalPanel1", "AnimalPanel2", "AnimalPanel3", "AnimalPanel4",
                           "AnimalPanel5"]}]})";
}

// A spawn point child of the holder; `component` is its spawner's JSON.
inline std::string SpawnPoint(const std::string& name, Vec3 at, const std::string& component) {
    return R"({"name": ")" + name + R"(", "layer": "Trigger", "active": false, "position": [)" +
           std::to_string(at.x) + "," + std::to_string(at.y) + "," + std::to_string(at.z) +
           R"(], "components": [{"type": "SphereCollider", "radius": 2, "isTrigger": true}, )" + component +
           "]}";
}

// Every animal waiting in a pool, of every kind the manager keeps.
inline int InPools(const SimManager& sm) {
    int n = sm.barnAnimal.amountInPool;
    for (const auto& k : sm.forestAnimalList)
        n += k.amountInPool;
    for (const auto& k : sm.crocodileList)
        n += k.amountInPool;
    return n;
}

class WildWorld {
public:
    // `spawnPoints` are the holder's children; `extraObjects` more world nodes (each a JSON object).
    explicit WildWorld(const std::vector<std::string>& spawnPoints = {},
                       const std::vector<std::string>& extraObjects = {}, int copies = 3, uint64_t seed = 7) {
        fs::create_directories(root_ / "templates");
        fs::create_directories(root_ / "world");
        fs::create_directories(root_ / "hud");
        fs::path assets(scene::AssetsDir());
        fs::copy_file(assets / "layers.json", root_ / "layers.json");
        for (const auto& e : fs::directory_iterator(assets / "templates")) {
            std::string n = e.path().filename().string();
            if (n.rfind("animal_", 0) == 0 || n.rfind("boss_", 0) == 0)
                fs::copy_file(e.path(), root_ / "templates" / n);
        }
        fs::copy_file(assets / "hud" / "40_wildlife.json", root_ / "hud" / "40_wildlife.json");
        std::string points;
        for (const std::string& s : spawnPoints)
            points += (points.empty() ? "" : ",") + s;
        std::string extra;
        for (const std::string& o : extraObjects)
            extra += "," + o;
        std::ofstream(root_ / "world" / "00_fixture.json") << R"({"objects": [
            {"name": "Ground", "tag": "Ground", "layer": "Ground", "position": [0, -0.5, 0],
             "components": [{"type": "BoxCollider", "size": [600, 1, 600]}]},
            {"name": "Player", "tag": "Player", "layer": "Player", "position": [0, 0, -150],
             "components": [{"type": "Rigidbody", "isKinematic": true},
                            {"type": "CapsuleCollider", "radius": 0.5, "height": 1.8, "center": [0, 0.9, 0]},
                            {"type": "PlayerController"}]},
            {"name": "DinoPoolHolder"},
            {"name": "EnemySpawnPointHolder", "children": [)" + points +
                                                                  R"(]},
            {"name": "SpawnEnablerSphere", "tag": "SpawnEnabler", "layer": "SpawnSphere",
             "components": [{"type": "SphereCollider", "radius": 50, "isTrigger": true},
                            {"type": "SpawnEnabler", "attachTo": "Player"}]},
            )" + PoolsJson(copies) + extra +
                                                                  R"(,
            {"name": "SimManager", "components": [{"type": "SimManager", "curPlayer": "Player"}]}
        ]})";
        std::string dir = root_.string();
        engine_ = std::make_unique<platform::Engine>(
            [dir](platform::Scene& s, int) { scene::BuildSceneFromData(s, dir); }, &store_, seed);
        engine_->LoadScene(0);
        sm = SimManager::instance;
        player = scene().FindWithTag("Player");
    }
    ~WildWorld() { engine_.reset(); }
    WildWorld(const WildWorld&) = delete;
    WildWorld& operator=(const WildWorld&) = delete;

    platform::Scene& scene() { return engine_->scene(); }
    platform::MemoryStore& store() { return store_; }
    PlayerController* pc() { return player ? player->GetComponent<PlayerController>() : nullptr; }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine_->Frame(kFrame);
    }
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
    // Start-up, the pools filled and every spawn point awake (a small pool fills in well under 3 s).
    void Settle() {
        Seconds(3.0f);
        ASSERT_TRUE(sm && sm->spawningComplete);
    }
    void MovePlayer(Vec3 to) { player->transform().SetPosition(to); }

    GameObject* Find(const std::string& name) { return scene().FindIncludingInactive(name); }
    template <class T> T* Spawner(const std::string& name) {
        GameObject* o = Find(name);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // Every animal of every pool (pooled or out), in pool order.
    std::vector<GameObject*> PoolAnimals(const SimManager::Dinosaurs& kind) const {
        std::vector<GameObject*> out;
        for (const auto& r : kind.pooledDinos)
            out.push_back(r.Get());
        return out;
    }

    // The pool bookkeeping: counts equal list lengths; no animal twice in pools or in a pool and out; a
    // pooled animal is inactive under the holder; an animal listed as out is active and not pooled.
    void ExpectPoolsConsistent() {
        std::set<GameObject*> pooled;
        GameObject* holder = sm->dinoPoolHolder.Get();
        auto check = [&](const SimManager::Dinosaurs& kind, const std::string& what) {
            SCOPED_TRACE(what);
            EXPECT_EQ(kind.amountInPool, static_cast<int>(kind.pooledDinos.size()));
            for (const auto& r : kind.pooledDinos) {
                GameObject* a = r.Get();
                ASSERT_NE(a, nullptr);
                EXPECT_TRUE(pooled.insert(a).second) << a->name() << " is pooled twice";
                EXPECT_FALSE(a->activeSelf()) << a->name();
                EXPECT_EQ(a->transform().parent(), holder ? &holder->transform() : nullptr) << a->name();
            }
        };
        for (size_t k = 0; k < sm->forestAnimalList.size(); ++k)
            check(sm->forestAnimalList[k], "forest " + std::to_string(k));
        for (size_t k = 0; k < sm->crocodileList.size(); ++k)
            check(sm->crocodileList[k], "crocodile " + std::to_string(k));
        check(sm->barnAnimal, "barn");
        std::set<GameObject*> out;
        for (const auto& r : sm->allEnemiesList) {
            GameObject* a = r.Get();
            ASSERT_NE(a, nullptr);
            EXPECT_TRUE(out.insert(a).second) << a->name() << " is listed out twice";
            EXPECT_EQ(pooled.count(a), 0u) << a->name() << " is both out and pooled";
            EXPECT_TRUE(a->activeInHierarchy()) << a->name();
        }
    }
    int InPools() const { return wild_test::InPools(*sm); }

    SimManager* sm = nullptr;
    GameObject* player = nullptr;

private:
    support::TempDir dir_{"wm_wild_"};
    fs::path root_ = dir_.path();
    platform::MemoryStore store_;
    std::unique_ptr<platform::Engine> engine_;
};

inline EnemyBehaviorController* Controller(GameObject* a) {
    return a ? a->GetComponent<EnemyBehaviorController>() : nullptr;
}
inline EnemyAggressiveScript* Combat(GameObject* a) {
    return a ? a->GetComponent<EnemyAggressiveScript>() : nullptr;
}

} // namespace wild_test
