// A stored herd through the headless host: it starts following the walking horse, keeps up over 100 units
// of the default world, a member killed in the walk comes back after its countdown, and a forced
// experience gain levels every member by its share; three members sent against a wolf beat it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/save_keys.h"
#include "herd_fixture.h"
#include "support/scenario.h"
#include "wildlife/enemy_aggressive_script.h"

namespace herd_test {
namespace {

using nlohmann::json;

const json& Members(const json& dump) {
    return dump.at("state").at("herdMembers");
}

Vec3 PositionOf(const json& value) {
    return Vec3(value[0].get<float>(), value[1].get<float>(), value[2].get<float>());
}

class HerdScenario : public ::testing::Test {
protected:
    void SetUp() override {
        const SaveKeys keys(0, 0);
        platform::KeyValueStore& s = *game.store;
        s.SetInt(keys.Slot(SaveKeys::kCustomizedWolf), 1);
        s.SetInt(keys.Slot(SaveKeys::kSeenInstructions), 1);
        const int levels[] = {3, 12, 15, 40, 99};
        // Slots 0, 2 and 4 are 200 short of their next level.
        const int experience[] = {1800, 0, 7800, 0, 49800};
        for (int k = 0; k < 5; ++k) {
            s.SetInt(keys.HasMate(k), 1);
            s.SetInt(keys.Member(k + 1, SaveKeys::kWolfLevel), levels[k]);
            s.SetInt(keys.Member(k + 1, SaveKeys::kWolfAge), levels[k] < 15 ? 1 : 0);
            s.SetInt(keys.Member(k + 1, SaveKeys::kWolfExperience), experience[k]);
        }
        game.Start();
    }
    std::vector<json> Run(const std::string& script) { return support::RunScenario(*game.host, script); }
    Game game;
};

TEST_F(HerdScenario, HerdFollowsAHundredUnitWalkSurvivesADeathAndSharesExperience) {
    std::vector<json> start = Run("wait 0.5\ndump state\n");
    ASSERT_EQ(start.size(), 1u);
    ASSERT_EQ(Members(start[0]).size(), 5u);
    Vec3 from = PositionOf(start[0].at("state").at("position"));

    // A walk of more than 100 units north across the open plain, looked at every two seconds, then a rest.
    // Members wander until left 12 units behind, then run in, so none trails much beyond that and each
    // takes up following on the way.
    std::string script = "stick 0 1\n";
    for (int i = 0; i < 36; ++i)
        script += "wait 2\ndump state\n";
    std::vector<json> walk = Run(script + "stick 0 0\nwait 4\ndump state\n");
    ASSERT_EQ(walk.size(), 37u);
    // It walks straight out of the herd gathered round it: its members never hem it in.
    EXPECT_GE(Horizontal(from, PositionOf(walk[1].at("state").at("position"))), 6.0f);
    bool followed[5] = {};
    for (size_t i = 0; i + 1 < walk.size(); ++i) {
        Vec3 horse = PositionOf(walk[i].at("state").at("position"));
        for (const json& m : Members(walk[i])) {
            int k = m.at("slot").get<int>();
            followed[k] = followed[k] || m.at("mode") == "following";
            EXPECT_LE(Horizontal(PositionOf(m.at("position")), horse), 14.0f)
                << "at " << 2 * (i + 1) << " s " << m.dump();
        }
    }
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(followed[k]) << "slot " << k << " never followed";
    Vec3 to = PositionOf(walk.back().at("state").at("position"));
    ASSERT_GE(Horizontal(from, to), 100.0f);
    for (const json& m : Members(walk.back())) {
        SCOPED_TRACE(m.dump());
        Vec3 at = PositionOf(m.at("position"));
        EXPECT_LE(Horizontal(at, to), 12.0f);
        EXPECT_GE(at.y, game.GroundHeight(at) - 0.3f);
        EXPECT_TRUE(m.at("mode") == "wandering" || m.at("mode") == "following");
    }

    // A wild blow kills the member of slot 3; it comes back 30 s later, following.
    GameObject& wolf = game.scene().CreateObject("Wolf");
    game.sm().mateCurrentHealth[3] = 1;
    ASSERT_TRUE(game.sm().MateHit(&wolf, 5, 3));
    std::vector<json> death =
        Run("frames 1\ndump state\ndump hud\nwait 29.5\ndump state\nwait 1\ndump state\n");
    ASSERT_EQ(death.size(), 4u);
    EXPECT_EQ(Members(death[0])[3].at("mode"), "dead");
    EXPECT_EQ(death[1].at("hud").at("mateDeathTimers[3]").at("visible"), true);
    EXPECT_EQ(Members(death[2])[3].at("mode"), "dead");
    const json& back = Members(death[3])[3];
    EXPECT_NE(back.at("mode"), "dead");
    EXPECT_EQ(back.at("health"), back.at("maxHealth"));

    // A fifth of the 1000 goes to every member: three of them reach their next level with nothing over.
    std::vector<json> gain = Run("call ForceGainXP\ndump state\n");
    ASSERT_EQ(gain.size(), 1u);
    const json& state = gain[0].at("state");
    EXPECT_EQ(state.at("mateCurrentLevel"), json::array({4, 12, 16, 40, 100}));
    EXPECT_EQ(state.at("mateCurExperience"), json::array({0, 200, 0, 200, 0}));
    EXPECT_EQ(game.store->GetInt(SaveKeys(0, 0).Member(5, SaveKeys::kWolfLevel)), 100);
}

// Three grown members sent against a wolf out of the pool close in on it, fight it and beat it: the kill is
// counted in the save, and the wolf's blows went to the members, not the horse.
TEST(HerdFightScenario, TheHerdSentAgainstAWolfBeatsIt) {
    Game game;
    const SaveKeys keys(0, 0);
    platform::KeyValueStore& s = *game.store;
    s.SetInt(keys.Slot(SaveKeys::kCustomizedWolf), 1);
    s.SetInt(keys.Slot(SaveKeys::kSeenInstructions), 1);
    for (int k = 0; k < 3; ++k)
        StoreMember(s, k, k + 1, 20);
    game.Start(4);
    support::RunScenario(*game.host, "wait 1\n");

    SimManager& sm = game.sm();
    std::vector<platform::ObjectRef> batch = sm.GetDinosaurs({3}, false);
    ASSERT_FALSE(batch.empty());
    platform::ObjectRef wolf = batch.front();
    batch.erase(batch.begin());
    sm.ReturnDinosaurs(batch);
    Vec3 at = game.position() + Vec3(16, 0, 0);
    at.y = game.GroundHeight(at) + 0.2f;
    wolf->transform().SetPosition(at);
    auto* animal = wolf->GetComponent<EnemyAggressiveScript>();
    ASSERT_NE(animal, nullptr);
    const int horseHealth = sm.curHealth;
    for (int k = 0; k < 3; ++k) {
        EXPECT_GT(Horizontal(sm.MateAt(k)->transform().position(), at), 10.0f);
        sm.MateAt(k)->StartFighting(wolf.Get(), true);
    }

    std::vector<json> start = support::RunScenario(*game.host, "wait 0.5\ndump state\n");
    ASSERT_EQ(start.size(), 1u);
    ASSERT_EQ(Members(start[0]).size(), 3u);
    for (const json& m : Members(start[0]))
        EXPECT_EQ(m.at("mode"), "fighting") << m.dump();
    // Two seconds on, every member has closed in on the wolf.
    support::RunScenario(*game.host, "wait 1.5\n");
    ASSERT_FALSE(animal->dead) << "beaten before the herd arrived";
    for (int k = 0; k < 3; ++k)
        EXPECT_LT(Horizontal(sm.MateAt(k)->transform().position(), wolf->transform().position()), 6.0f)
            << "slot " << k;

    std::vector<json> end = support::RunScenario(*game.host, "wait 15\ndump state\ndump store\n");
    ASSERT_EQ(end.size(), 2u);
    EXPECT_TRUE(animal->dead);
    EXPECT_EQ(end[1].at("store").at("0AnimalsKilled"), 1);
    EXPECT_EQ(sm.curHealth, horseHealth);
    bool memberHurt = false;
    for (const json& m : Members(end[0])) {
        EXPECT_NE(m.at("mode"), "dead") << m.dump();
        memberHurt = memberHurt || m.at("health") < m.at("maxHealth");
    }
    EXPECT_TRUE(memberHurt) << "the wolf fought back at the herd";
}

} // namespace
} // namespace herd_test
