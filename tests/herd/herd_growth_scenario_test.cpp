// The herd as a player grows it, through the headless host and the HUD's own buttons: a wild horse bitten
// down to half health and won over with the calls the bond panel asks for, a foal born from the herd panel,
// both let go again; at every step the herd panel in the HUD dump shows each slot as the save holds it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

#include "herd_fixture.h"
#include "released_keys.h"
#include "support/scenario.h"
#include "wildlife/enemy_aggressive_script.h"
#include "wildlife/enemy_behavior_controller.h"

namespace herd_test {
namespace {

constexpr int kWildHorseKind = 9;

class HerdGrowth : public ::testing::Test {
protected:
    // A returning player's founder at level 15: herd slots 0 and 1 are open, no page in front of the game.
    void SetUp() override {
        SaveKeys keys(0, 0);
        game.store->SetInt(keys.Played(SaveKeys::kWolfLevel), 15);
        game.store->SetInt(keys.Slot(SaveKeys::kCustomizedWolf), 1);
        game.store->SetInt(keys.Slot(SaveKeys::kSeenInstructions), 1);
        game.Start(4);
        for (int i = 0; i < 600 && !sm().spawningComplete; ++i)
            game.Frames(1);
        ASSERT_TRUE(sm().spawningComplete);
        game.Seconds(0.5);
    }
    SimManager& sm() { return game.sm(); }
    SaveKeys keys() { return sm().Keys(); }

    nlohmann::json Run(const std::string& script) {
        std::vector<nlohmann::json> dumps = support::RunScenario(*game.host, script);
        return dumps.empty() ? nlohmann::json() : dumps.back();
    }
    nlohmann::json Dump(const std::string& what) { return Run("dump " + what + "\n")[what]; }

    // A wild horse from its pool, stood just in front of the horse and held still so every bite lands.
    GameObject& WildHorseAhead() {
        GameObject* a = sm().TakeFromPool(sm().forestAnimalList[kWildHorseKind]);
        EXPECT_NE(a, nullptr);
        Vec3 ahead = game.position() + Vec3(0.0f, 0.0f, 1.2f);
        a->transform().SetPositionAndRotation(ahead, platform::math::Euler(0.0f, 180.0f, 0.0f));
        a->GetComponent<EnemyBehaviorController>()->ActivateAgressiveBehavior(true);
        auto& fight = *a->GetComponent<EnemyAggressiveScript>();
        fight.stunned = true;
        fight.enemyMovementState = EnemyAggressiveScript::Directions::still;
        if (auto* b = a->GetComponent<platform::Rigidbody>())
            b->SetIsKinematic(true);
        return *a;
    }

    // Each herd-panel entry as the save holds it: a stored member shows filled with its level, portrait
    // and name; a free slot shows empty or locked by the highest level; the herd strip has a row for each.
    void ExpectPanelAsStored(const std::string& when) {
        SCOPED_TRACE(when);
        nlohmann::json hud = Dump("hud");
        nlohmann::json store = Dump("store");
        int highest = sm().CheckHighestWolfLevel();
        auto visible = [&](const std::string& field) {
            EXPECT_TRUE(hud.contains(field)) << field;
            return hud.contains(field) && hud[field]["visible"].get<bool>();
        };
        for (int k = 0; k < SimManager::kHerdSlots; ++k) {
            SCOPED_TRACE(testing::Message() << "slot " << k);
            const std::string at = "[" + std::to_string(k) + "]";
            const int record = sm().packIndexOrganization[static_cast<size_t>(k) + 1];
            const bool stored = store.contains(keys().HasMate(k));
            const bool unlocked = highest >= sm().mateunlockLevels[static_cast<size_t>(k)];
            EXPECT_EQ(visible("mateFilledPanels" + at), stored);
            EXPECT_EQ(visible("herdHealthRows" + at), stored);
            if (stored) {
                EXPECT_FALSE(visible("mateEmptyPanels" + at));
                EXPECT_FALSE(visible("mateLockedPanels" + at));
                EXPECT_EQ(hud["mate_levelLabel" + at]["text"],
                          std::to_string(store[keys().Member(record, SaveKeys::kWolfLevel)].get<int>()));
                EXPECT_EQ(hud["mate_pictureSprites" + at]["sprite"],
                          "cat" +
                              std::to_string(store[keys().Member(record, SaveKeys::kWolfColor)].get<int>()));
                EXPECT_EQ(hud["mate_nameLabels" + at]["text"],
                          store[keys().Member(record, SaveKeys::kAnimalName)]);
            } else {
                EXPECT_EQ(visible("mateEmptyPanels" + at), unlocked);
                EXPECT_EQ(visible("mateLockedPanels" + at), !unlocked);
            }
        }
    }

    Game game;
};

TEST_F(HerdGrowth, BondWithAWildHorseBreedAFoalAndReleaseBoth) {
    GameObject& wild = WildHorseAhead();
    auto& fight = *wild.GetComponent<EnemyAggressiveScript>();
    auto& looks = *wild.GetComponent<EnemyBehaviorController>();
    fight.myLevel = 12;
    looks.genderIndex = 1;
    looks.ageIndex = 0;
    looks.myMatIndex = 5;
    looks.myManeMatIndex = 7;
    game.horse().critChanceModifier = 0.0f; // every bite the same, so none beats it outright
    ASSERT_GT(fight.maxHealth, 2 * game.horse().attackDamage) << "a bite must not take it past half at once";
    Run("press ToggleMatePanel\n");
    ExpectPanelAsStored("before anything");
    std::map<std::string, platform::StoreValue> start = sm().store().All();

    // Bite until the bond is offered: at half health or less, never beaten.
    int bites = 0;
    while (!Dump("state")["isBonding"].get<bool>() && bites < 20) {
        Run("press Attack\nwait 0.6\n");
        ++bites;
    }
    ASSERT_TRUE(sm().isBonding) << "no bond offered after " << bites << " bites";
    EXPECT_LE(2 * fight.curHealth, fight.maxHealth);
    EXPECT_GT(2 * (fight.curHealth + game.horse().attackDamage), fight.maxHealth)
        << "offered by the first bite that reached half health";
    EXPECT_FALSE(fight.dead);

    // Answer the panel's calls as the player reads them: a wrong one first, then the right ones.
    const std::string roarCall = sm().possibleBondActions[0].actionName + " to Bond!";
    const std::string growlCall = sm().possibleBondActions[1].actionName + " to Bond!";
    bool wrongTried = false;
    for (int answered = 0; answered < 3;) {
        nlohmann::json hud = Dump("hud");
        ASSERT_TRUE(hud["bondPanel"]["visible"].get<bool>());
        const std::string asked = hud["bondPanelLabel"]["text"];
        ASSERT_TRUE(asked == roarCall || asked == growlCall) << asked;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(hud["bondPanelCompletionSprites[" + std::to_string(i) + "]"]["sprite"],
                      i < answered ? "toggleLit" : "toggleNormal");
        bool roar = asked == roarCall;
        if (!wrongTried) {
            roar = !roar;
            wrongTried = true;
        } else {
            ++answered;
        }
        Run(std::string("press ") + (roar ? "Roar" : "Growl") + "\nwait 2.2\n");
        if (answered < 3) {
            EXPECT_EQ(Dump("state")["bondCompletion"], answered);
        }
    }

    nlohmann::json state = Dump("state");
    EXPECT_FALSE(state["isBonding"].get<bool>());
    ASSERT_EQ(state["herdMembers"].size(), 1u);
    EXPECT_EQ(state["herdMembers"][0]["slot"], 0);
    EXPECT_EQ(state["herdMembers"][0]["level"], 12);
    // Near the horse a follower grazes about it; it only runs once left behind.
    const std::string mode = state["herdMembers"][0]["mode"];
    EXPECT_TRUE(mode == "wandering" || mode == "following") << mode;
    EXPECT_TRUE(state["mateIsFollowing"][0].get<bool>());
    EXPECT_FALSE(wild.activeSelf()) << "the wild horse went back to its pool";
    const int bonded = sm().packIndexOrganization[1];
    EXPECT_EQ(sm().store().GetInt(keys().Member(bonded, SaveKeys::kWolfManeColor)), 7);
    ExpectPanelAsStored("after the bond");

    // The new member keeps up with the horse as it walks away.
    auto at = [](const nlohmann::json& p) { return Vec3(p[0], p[1], p[2]); };
    const Vec3 bondedAt = at(state["position"]);
    Run("press ToggleMatePanel\nstick 0 1\nwait 6\nstick 0 0\nwait 1.5\n");
    state = Dump("state");
    ASSERT_GT(Horizontal(at(state["position"]), bondedAt), 10.0f) << "the horse walked on";
    EXPECT_LE(Horizontal(at(state["position"]), at(state["herdMembers"][0]["position"])), 12.0f)
        << "the member followed";

    // A foal from the herd panel's breed button, beside its parent.
    Run("press ToggleMatePanel\npress BreedBaby2\n");
    state = Dump("state");
    ASSERT_EQ(state["herdMembers"].size(), 2u);
    EXPECT_EQ(state["herdMembers"][1]["slot"], 1);
    EXPECT_EQ(state["herdMembers"][1]["level"], 1);
    EXPECT_EQ(state["herdMembers"][1]["ageStage"], 1);
    ExpectPanelAsStored("after the birth");

    // Let both go through their entries' orders.
    const int born = sm().packIndexOrganization[2];
    std::map<std::string, platform::StoreValue> before = sm().store().All();
    Run("press ShowMateOptions1\npress PromptRelease1\npress ReleaseDog1\nwait 0.2\n");
    ExpectPanelAsStored("after the first release");
    Run("press ShowMateOptions2\npress PromptRelease2\npress ReleaseDog2\nwait 0.2\n");
    ExpectPanelAsStored("after both releases");
    EXPECT_TRUE(Dump("state")["herdMembers"].empty());

    // Exactly the released keys are gone; the experience, the mane colour and the name stay.
    std::set<std::string> gone = {keys().HasMate(0), keys().HasMate(1)};
    for (int record : {bonded, born})
        for (const std::string& name : kReleasedMemberNames)
            gone.insert(keys().Member(record, name));
    std::map<std::string, platform::StoreValue> after = sm().store().All();
    for (const auto& [key, value] : before) {
        SCOPED_TRACE(key);
        if (gone.count(key))
            EXPECT_FALSE(after.count(key));
        else
            EXPECT_TRUE(after.count(key) && after[key] == value);
    }
    for (const auto& [key, value] : after)
        EXPECT_TRUE(before.count(key)) << "written by a release: " << key;
    for (int record : {bonded, born})
        for (const char* kept : {SaveKeys::kWolfManeColor, SaveKeys::kAnimalName}) {
            SCOPED_TRACE(kept);
            EXPECT_TRUE(after.count(keys().Member(record, kept)));
        }
    EXPECT_EQ(after[keys().Member(bonded, SaveKeys::kWolfManeColor)], platform::StoreValue(7));
    // Nothing of the two members' records is left that the save did not hold before they came, but what
    // a release keeps.
    for (const auto& [key, value] : after) {
        if (start.count(key))
            continue;
        for (int record : {bonded, born})
            for (const std::string& name : kReleasedMemberNames)
                EXPECT_NE(key, keys().Member(record, name));
    }
}

} // namespace
} // namespace herd_test
