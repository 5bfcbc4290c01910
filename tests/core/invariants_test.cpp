// The invariant checker on the real game: quiet on a sound game, and each planted fault flagged under its
// own rule and no other.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "core/invariants.h"
#include "core/save_keys.h"
#include "support/game.h"
#include "wildlife/enemy_aggressive_script.h"
#include "wildlife/enemy_behavior_controller.h"

namespace {

using invariants::Rule;
using support::Game;

std::set<Rule> Rules(const std::vector<invariants::Violation>& found) {
    std::set<Rule> rules;
    for (const auto& v : found)
        rules.insert(v.rule);
    return rules;
}

std::string Describe(const std::vector<invariants::Violation>& found) {
    std::string out;
    for (const auto& v : found)
        out += std::string(invariants::RuleName(v.rule)) + ": " + v.detail + "\n";
    return out;
}

// An animal out in the world, owned by the spawner that woke it.
EnemyBehaviorController* AnimalOut(platform::Scene& scene) {
    for (EnemyBehaviorController* c : scene.FindComponents<EnemyBehaviorController>())
        if (c->ownerSpawner)
            return c;
    return nullptr;
}

TEST(Invariants, ASoundGameIsQuietAndEachPlantedFaultIsFlaggedUnderItsRule) {
    Game g;
    g.Start();
    g.Seconds(1.0);
    // Near the first spawner, so an animal is out to plant faults on.
    g.Place(platform::Vec3(40.0f, 0.0f, 40.0f));
    g.Seconds(4.0);
    SimManager& m = g.sm();
    EnemyBehaviorController* animal = AnimalOut(g.scene());
    ASSERT_NE(animal, nullptr);
    SimManager::Dinosaurs* pool = m.PoolOf(animal->gameObject());
    ASSERT_NE(pool, nullptr);
    platform::Transform& horse = g.horse().transform();
    const platform::Vec3 at = horse.position();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const SaveKeys keys(m.savedGameIndex, m.curPackIndex);

    struct Case {
        const char* name;
        Rule rule;
        std::function<void()> plant, undo;
    };
    std::vector<Case> cases = {
        // Transforms and bodies refuse a non-finite write themselves; the game's own numbers do not.
        {"a NaN hunger", Rule::Finite, [&] { m.hungerAmount = nan; }, [&] { m.hungerAmount = 0.5f; }},
        {"an infinite thirst", Rule::Finite, [&] { m.thirstAmount = std::numeric_limits<float>::infinity(); },
         [&] { m.thirstAmount = 0.5f; }},
        {"the horse under the ground", Rule::AboveGround,
         [&] {
             horse.SetPosition({at.x, -3.0f, at.z});
         },
         [&] { horse.SetPosition(at); }},
        {"the horse beyond the walls", Rule::InsideWorld,
         [&] {
             horse.SetPosition({260.0f, 0.0f, 0.0f});
         },
         [&] { horse.SetPosition(at); }},
        {"energy above full", Rule::VitalRange, [&] { m.energyAmount = 1.01f; },
         [&] { m.energyAmount = 1.0f; }},
        {"health above its maximum", Rule::VitalRange, [&] { m.curHealth = m.maxHealth + 1; },
         [&] { m.curHealth = m.maxHealth; }},
        {"a level past the cap", Rule::LevelRange, [&] { m.curLevel = 101; }, [&] { m.curLevel = 1; }},
        {"a stat upgraded past ten", Rule::LevelRange, [&] { m.stat_2_EffectIncreaseAmount[0] = 11; },
         [&] { m.stat_2_EffectIncreaseAmount[0] = 0; }},
        {"a herd member the store has but no slot holds", Rule::Herd,
         [&] { g.store->SetInt(keys.HasMate(2), 1); }, [&] { g.store->DeleteKey(keys.HasMate(2)); }},
        {"an animal owned by its spawner and in its pool too", Rule::Pool,
         [&] {
             pool->pooledDinos.emplace_back(&animal->gameObject());
             ++pool->amountInPool;
         },
         [&] {
             pool->pooledDinos.pop_back();
             --pool->amountInPool;
         }},
    };
    platform::Transform& body = animal->transform();
    const platform::Vec3 stood = body.position();
    cases.push_back({"a living animal sunk into the ground", Rule::AboveGround,
                     [&] { body.SetPosition(stood - platform::Vec3(0.0f, 1.5f, 0.0f)); },
                     [&] { body.SetPosition(stood); }});
    ASSERT_TRUE(invariants::Check(g.scene(), nullptr).empty())
        << Describe(invariants::Check(g.scene(), nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        std::vector<invariants::Violation> found = invariants::Check(g.scene(), nullptr);
        EXPECT_EQ(Rules(found), std::set<Rule>{c.rule}) << Describe(found);
        c.undo();
        EXPECT_TRUE(invariants::Check(g.scene(), nullptr).empty());
    }
    // A beaten animal sinks out of sight on its way back to its pool; that is no fall through the ground,
    // but sinking further is.
    animal->aggressive()->dead = true;
    body.SetPosition(stood - platform::Vec3(0.0f, 1.5f, 0.0f));
    EXPECT_TRUE(invariants::Check(g.scene(), nullptr).empty())
        << Describe(invariants::Check(g.scene(), nullptr));
    body.SetPosition(stood - platform::Vec3(0.0f, 3.0f, 0.0f));
    EXPECT_EQ(Rules(invariants::Check(g.scene(), nullptr)), std::set<Rule>{Rule::AboveGround});
}

// The ledger tells a write the store lost or changed behind the game's back from one it kept.
TEST(Invariants, TheStoreMustHoldWhatTheGameLastWrote) {
    Game g;
    g.Start();
    invariants::StoreLedger ledger(*g.store);
    ledger.SetInt("0AnimalsKilled", 4);
    ledger.SetString("0SavedGameName", "Bramble");
    ledger.DeleteKey("0PounceCount");
    EXPECT_TRUE(invariants::Check(g.scene(), &ledger).empty());

    g.store->SetInt("0AnimalsKilled", 5);      // changed
    g.store->SetFloat("0SavedGameName", 1.0f); // another type
    g.store->SetInt("0PounceCount", 1);        // came back after a delete
    std::vector<invariants::Violation> found = invariants::Check(g.scene(), &ledger);
    ASSERT_EQ(found.size(), 3u) << Describe(found);
    for (const auto& v : found)
        EXPECT_EQ(v.rule, Rule::Store);
    EXPECT_NE(Describe(found).find("'0AnimalsKilled' holds int 5 but the game last wrote int 4"),
              std::string::npos)
        << Describe(found);
}

TEST(Invariants, TheReportCountsEachRuleAndKeepsTheFirstFew) {
    invariants::Report r;
    r.Add(1.0, {});
    for (int i = 0; i < 8; ++i)
        r.Add(2.0 + i, {{Rule::Pool, "animal " + std::to_string(i)}});
    EXPECT_EQ(r.checks(), 9);
    EXPECT_EQ(r.count(Rule::Pool), 8);
    EXPECT_EQ(r.total(), 8);
    EXPECT_FALSE(r.clean());
    std::string text = r.Text();
    EXPECT_NE(text.find("BROKEN  animals pooled or owned once: 8 times"), std::string::npos) << text;
    EXPECT_NE(text.find("held    finite numbers"), std::string::npos) << text;
    EXPECT_NE(text.find("animal 4"), std::string::npos);
    EXPECT_EQ(text.find("animal 5"), std::string::npos); // only the first five of a rule are kept
}

} // namespace
