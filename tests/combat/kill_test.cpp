// Kills and targets: the experience and kill count of a beaten animal, the choice between calling the herd
// and offering a bond, and the whole road of one fight through a scenario, from the first bite to the meal.
#include "combat_fixture.h"

#include <sstream>

#include "app/scenario.h"
#include "platform/hud/widget.h"
#include "player/chase_camera.h"

using namespace combat_test;

TEST(Kills, EachKillPaysTheAnimalsExperienceAndCountsInTheSlot) {
    Game g;
    g.Start();
    g.Place(Vec3(0, 0, -10));
    PlayerController& horse = g.horse();
    SimManager& sm = g.sm();
    horse.critChanceModifier = 0.0f;
    for (int kill = 1; kill <= 2; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        GameObject* wolf = g.AnimalAhead(kWolf, 1.2f);
        EnemyAggressiveScript& fight = Fight(wolf);
        fight.curHealth = horse.attackDamage; // one bite beats it
        g.Frames(2);
        int experience = sm.curExperience;
        ASSERT_TRUE(g.Press("Attack"));
        g.Seconds(0.3);
        ASSERT_TRUE(fight.dead);
        // The first kill of the slot also earns the first hunting achievement.
        const int earned = kill == 1 ? sm.gameAchievements[0].experienceGain : 0;
        EXPECT_EQ(sm.curExperience, experience + fight.myExperience + earned);
        EXPECT_EQ(g.store->GetInt(SaveKeys(0, 0).Played(SaveKeys::kWolfExperience)), sm.curExperience);
        EXPECT_EQ(g.Stored(SaveKeys::kAnimalsKilled), kill);
        EXPECT_EQ(std::count(sm.allEnemiesList.begin(), sm.allEnemiesList.end(), platform::ObjectRef(wolf)),
                  0);
        EXPECT_FALSE(horse.lockedOnEnemy) << "the kill leaves the horse locked on";
        EXPECT_FALSE(horse.curTarget);
        // The next bite finds a beaten animal: nothing more is paid.
        g.Seconds(0.3);
        horse.BiteEnemy(wolf);
        EXPECT_EQ(sm.curExperience, experience + fight.myExperience + earned);
        EXPECT_EQ(g.Stored(SaveKeys::kAnimalsKilled), kill);
        wolf->transform().SetPosition(Vec3(0, 0, 60)); // out of the way of the next one
        g.Seconds(0.6);
    }
}

// After every landed bite: a wild horse at half health or less is offered as a bond while an unlocked herd
// slot is free; anything else calls the herd and closes the bond offer.
TEST(Targets, AWeakenedWildHorseIsOfferedAsABondInsteadOfCallingTheHerd) {
    struct Case {
        int kind;
        int level;
        int healthAfter; // of 100
        bool bond;
    };
    const Case cases[] = {
        {kWildHorse, 5, 50, true},  {kWildHorse, 5, 20, true}, {kWildHorse, 5, 51, false},
        {kWildHorse, 4, 20, false}, {kWolf, 5, 20, false},     {kWildHorse, 5, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ", level " + std::to_string(c.level) + ", " +
                     std::to_string(c.healthAfter) + "% left");
        Game g;
        g.Start(c.level);
        g.Place(Vec3(0, 0, -10));
        PlayerController& horse = g.horse();
        SimManager& sm = g.sm();
        horse.critChanceModifier = 0.0f;
        GameObject* animal = g.AnimalAhead(c.kind, 1.2f);
        EnemyAggressiveScript& fight = Fight(animal);
        fight.maxHealth = 100;
        fight.curHealth = c.healthAfter + horse.attackDamage;
        horse.BiteEnemy(animal);
        ASSERT_EQ(fight.curHealth, c.healthAfter);
        EXPECT_EQ(sm.curTarget.Get(), animal);
        EXPECT_EQ(sm.curBondTarget.Get(), c.bond ? animal : nullptr);
        EXPECT_EQ(sm.isBonding, c.bond);
    }
}

TEST(Death, AFallIntoADeathZoneKillsWithoutDamageAndTheHorseStandsUpAtTheSpawnPoint) {
    Game g;
    g.Start();
    PlayerController& horse = g.horse();
    SimManager& sm = g.sm();
    int health = sm.curHealth;
    // The death pit's zone.
    g.Place(Vec3(150, -14, 150), 3);
    EXPECT_FALSE(horse.isAlive);
    EXPECT_TRUE(sm.playerIsDying);
    EXPECT_EQ(sm.curHealth, health) << "a fall is no damage";
    EXPECT_FALSE(horse.myCamController->enabled());
    g.Seconds(4.6);
    EXPECT_TRUE(horse.isAlive);
    EXPECT_FALSE(sm.playerIsDying);
    EXPECT_TRUE(horse.myCamController->enabled());
    EXPECT_NEAR(horse.transform().position().x, 0.0f, 0.5f);
    EXPECT_NEAR(horse.transform().position().z, -10.0f, 0.5f);
}

// The road of one fight, as a player plays it: the horse goes to a hostile animal, bites until it is beaten,
// eats a portion of the carcass, and the save and the HUD show the kill, the pay and the fuller belly.
TEST(FightScenario, BiteAHostileAnimalUntilBeatenAndEatItsCarcass) {
    Game g;
    g.Start(10);
    SimManager& sm = g.sm();
    GameObject* coyote = g.AnimalAt(kCoyote, Vec3(0, 0, 10), false);
    ASSERT_NE(coyote, nullptr);
    EnemyAggressiveScript& fight = Fight(coyote);
    ASSERT_EQ(fight.myLevel >= 6 && fight.myLevel <= 12, true);
    int portions = fight.eatenLevel;
    int experience = sm.curExperience;
    int needed = (fight.maxHealth + g.horse().attackDamage - 1) / g.horse().attackDamage;

    std::string fightScript = "# to the coyote, nose to nose\nteleport 0 0 8.6\nframes 5\n";
    for (int i = 0; i < needed + 6; ++i)
        fightScript += "press Attack\nwait 0.55\n";
    std::ostringstream out;
    g.host->RunScenario(app::ParseScenario(fightScript), out);
    ASSERT_TRUE(fight.dead) << "still standing after " << needed + 6 << " bites";
    EXPECT_TRUE(g.horse().isAlive);
    ASSERT_TRUE(g.Shown("eatButton")) << "no carcass offered";

    float hunger = sm.hungerAmount;
    g.host->RunScenario(app::ParseScenario("hold StartEating\nwait 2.2\nrelease StartEating\nwait 1.6\n"
                                           "dump store\ndump hud\ndump state\n"),
                        out);
    std::istringstream lines(out.str());
    std::string line;
    nlohmann::json store, hud, state;
    while (std::getline(lines, line)) {
        nlohmann::json j = nlohmann::json::parse(line);
        if (j.contains("store"))
            store = j["store"];
        else if (j.contains("hud"))
            hud = j["hud"];
        else if (j.contains("state"))
            state = j["state"];
    }
    EXPECT_EQ(store["0AnimalsKilled"], 1);
    // The kill's pay, the first hunting achievement's and one portion of the carcass (150).
    const int paid = experience + fight.myExperience + sm.gameAchievements[0].experienceGain + 150;
    EXPECT_EQ(store["00WolfExperience"], paid);
    EXPECT_EQ(store["0Achievement0"], 1);
    EXPECT_EQ(hud["experienceLabel"]["text"],
              SimManager::GetCommaString(paid) + "/" + SimManager::GetCommaString(sm.experienceToNextLevel));
    EXPECT_EQ(fight.eatenLevel, portions - 1);
    // A carcass portion refills hunger for 1.5 s at 0.003 a step.
    EXPECT_NEAR(hud["hungerSlider"]["value"].get<float>() - hunger, 0.225f, 0.0031f);
    EXPECT_NEAR(state["hungerAmount"].get<float>(), hud["hungerSlider"]["value"].get<float>(), 1e-6f);
    EXPECT_EQ(state["player"]["isEating"], false);
    EXPECT_EQ(state["player"]["canAct"], true);
}
