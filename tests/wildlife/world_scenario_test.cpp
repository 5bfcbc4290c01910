// The default world on a real save file, driven by scenarios through the headless host: animals come out
// near the horse, go home after it leaves, and the hostile ones attack it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/host.h"
#include "app/scenario.h"
#include "core/sim_manager.h"
#include "platform/physics/collider.h"
#include "platform/store/key_value_store.h"
#include "support/scenario.h"
#include "support/temp_dir.h"
#include "wild_fixture.h"
#include "wildlife/enemy_behavior_controller.h"
#include "wildlife/proximity_enemy_spawner.h"

namespace {

using nlohmann::json;

struct Game {
    support::TempDir dir{"wm-wild-"};
    std::unique_ptr<platform::KeyValueStore> store = platform::OpenSqliteStore(dir.File("save.db"));
    app::HeadlessHost host{*store, 1};

    std::vector<json> Run(const std::string& script) {
        std::vector<json> dumps;
        for (const json& dump : support::RunScenario(host, script))
            dumps.push_back(dump.at("state"));
        return dumps;
    }
    int InPools() { return wild_test::InPools(*SimManager::instance); }
    ProximityEnemySpawner* Spawner(const std::string& name) {
        platform::GameObject* o = host.scene().FindIncludingInactive(name);
        return o ? o->GetComponent<ProximityEnemySpawner>() : nullptr;
    }
};

TEST(WildWorldScenario, AnimalsComeOutNearTheHorseAndGoHomeAfterTheCheckCycle) {
    Game g;
    std::vector<json> d = g.Run("wait 3\ndump state\n");
    ASSERT_TRUE(d[0].at("spawningComplete").get<bool>());
    EXPECT_EQ(d[0].at("animalsOut").get<int>(), 0);
    const int pooled = g.InPools();
    EXPECT_GE(pooled, 90); // the default world's pools hold about a hundred animals

    // Towards the meadow spawn point S0 at (60, 0, 60): within the medium sphere of 50.
    d = g.Run("teleport 40 0 40\nwait 1\ndump state\n");
    EXPECT_GT(d[0].at("animalsOut").get<int>(), 0);
    EXPECT_GT(d[0].at("allEnemiesList").get<int>(), 0);
    ASSERT_TRUE(g.Spawner("SpawnerS0")->isActive);

    // Back at the spawn, far from every spawn point: after the 10 s check the batch is home again.
    d = g.Run("teleport 0 0 -10\nwait 5\ndump state\nwait 7\ndump state\n");
    EXPECT_GT(d[0].at("animalsOut").get<int>(), 0);
    EXPECT_EQ(d[1].at("animalsOut").get<int>(), 0);
    EXPECT_EQ(d[1].at("allEnemiesList").get<int>(), 0);
    EXPECT_FALSE(g.Spawner("SpawnerS0")->isActive);
    EXPECT_EQ(g.InPools(), pooled);
}

TEST(WildWorldScenario, AHostileAnimalAttacksTheHorse) {
    Game g;
    std::vector<json> d = g.Run("wait 3\ndump state\nteleport -55 0 95\nwait 1\ndump state\n");
    const int healthBefore = d[0].at("curHealth").get<int>();
    ProximityEnemySpawner* pack = g.Spawner("SpawnerS1"); // wolves, coyotes and pups
    ASSERT_TRUE(pack->isActive);
    bool hostile = false;
    for (const auto& a : pack->myDinos)
        if (auto* c = a->GetComponent<EnemyBehaviorController>())
            hostile = hostile || c->myBehavior == EnemyBehaviorController::BehaveType::Aggressive;
    ASSERT_TRUE(hostile) << "this seed drew no hostile animal at S1";
    d = g.Run("wait 8\ndump state\n");
    EXPECT_LT(d[0].at("curHealth").get<int>(), healthBefore);
}

TEST(WildWorldScenario, PondFishSwimJustUnderTheLakeSurface) {
    Game g;
    g.Run("wait 3\nteleport 90 0 -50\nwait 3\n"); // the lake's spawn point S4 is 40 away
    int fish = 0;
    for (auto* c : g.host.scene().FindComponents<EnemyBehaviorController>()) {
        if (c->myEnemyType != EnemyBehaviorController::EnemyType::fish)
            continue;
        ++fish;
        EXPECT_NEAR(c->transform().position().y, -1.1f - 0.2f, 0.05f) << c->gameObject().name();
    }
    EXPECT_GE(fish, 2);
}

TEST(WildWorldScenario, TheSameSeedAndScriptGiveTheSameAnimalsInTheSamePlaces) {
    const std::string script = "wait 3\nteleport 40 0 40\nwait 6\nteleport -55 0 95\nwait 6\ndump state\n";
    auto run = [&script] {
        Game g;
        json out = g.Run(script).at(0);
        json animals = json::array();
        for (auto* c : g.host.scene().FindComponents<EnemyBehaviorController>()) {
            platform::Vec3 p = c->transform().position();
            animals.push_back({c->gameObject().name(), p.x, p.y, p.z, c->transform().eulerAngles().y});
        }
        out["animals"] = animals;
        return out;
    };
    json first = run();
    EXPECT_FALSE(first.at("animals").empty());
    EXPECT_EQ(first, run());
}

// An animal remembers what its ray met while the colliders with no body stay as they were: that holds only
// while nothing on its ray layers moves with a body.
TEST(WildWorldScenario, TheAnimalsRaysMeetOnlyCollidersWithNoBody) {
    Game g;
    g.Run("wait 3\n");
    uint32_t mask = 0;
    for (auto* c : g.host.scene().FindComponents<EnemyBehaviorController>(true))
        mask |= c->rayLayerMask;
    ASSERT_NE(mask, 0u);
    int onRayLayers = 0;
    for (auto* col : g.host.scene().FindComponents<platform::Collider>(true)) {
        if (!(mask & (1u << col->gameObject().layer())))
            continue;
        ++onRayLayers;
        EXPECT_EQ(col->attachedRigidbody(), nullptr) << col->gameObject().name();
    }
    EXPECT_GT(onRayLayers, 0);
}

} // namespace
