// What blows, hunger, thirst and bees do to the played horse: defence, the damage growl, dodging, the hurt
// flash, life steal, healing, and dying exactly once.
#include "combat_fixture.h"

#include "platform/hud/floating_text.h"
#include "platform/hud/hud_tween.h"
#include "platform/hud/widget.h"
#include "platform/particles/particle_system.h"
#include "world/enable_over_time.h"

using namespace combat_test;

// Sets fields of SimManager and PlayerController by hand, lands a blow, sting, bite or heal, then
// lets simulated time run with g.Seconds or g.Steps before reading health, flags and HUD widgets.
// PlayerController::HurtPlayer is the outer path, where a blow can be dodged or refused;
// SimManager::DamagePlayer works on the health itself. Several tables run all their rows in one
// Game, so each pass of those loops must first put back the state that the row before it changed.
// Waits are often chosen just before and just after the moment something should happen.
TEST(DamagePlayer, DefenceAndTheDamageGrowlReduceOnlyReducibleDamage) {
    struct Case {
        int dmg;
        bool canReduce;
        int defence; // stat 1 of the played horse
        float ability1Boost;
        bool damageGrowl;
        int buffEffect;
        int taken;
    };
    // Fractions of a point are dropped, not rounded: 1 damage with a boost of 0.2 costs 0, and 10
    // damage with defence 10 and that boost costs 7. The growl alone turns 20 into 19, and a buff
    // effect of 10 brings it to 18. The unreduced row keeps all 10 points despite defence and
    // boost, and negative damage costs 0 instead of healing.
    const Case cases[] = {
        {10, true, 0, 0.0f, false, 0, 10},   {10, true, 10, 0.0f, false, 0, 9},
        {10, true, 10, 0.2f, false, 0, 7},   {1, true, 1, 0.0f, false, 0, 0},
        {1, true, 0, 0.2f, false, 0, 0},     {1, true, 0, 0.0f, false, 0, 1},
        {10, false, 10, 0.2f, false, 0, 10}, {20, true, 0, 0.0f, true, 0, 19},
        {20, true, 0, 0.0f, true, 10, 18},   {20, true, 10, 0.0f, true, 0, 17},
        {-5, true, 0, 0.0f, false, 0, 0},
    };
    Game g;
    g.Start();
    SimManager& sm = g.sm();
    platform::TweenAlpha* hurt = g.hud().Find<platform::TweenAlpha>("damageSpriteTween");
    ASSERT_NE(hurt, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dmg) + " damage, defence " + std::to_string(c.defence) + ", boost " +
                     std::to_string(c.ability1Boost) + (c.damageGrowl ? ", growl" : "") +
                     (c.canReduce ? "" : ", unreduced"));
        sm.stat_1_EffectIncreaseAmount[static_cast<size_t>(sm.curPackIndex)] = c.defence;
        sm.ability1DefenseBoost = c.ability1Boost;
        sm.growlBuffIsActive = c.damageGrowl;
        // The index stays 2 in rows without the growl too, so those rows also show that it reduces
        // nothing while growlBuffIsActive is false.
        sm.activeGrowlBuffIndex = 2;
        sm.buffEffectIncreaseAmount = c.buffEffect;
        sm.curHealth = 100;
        // Rewinds and stops the flash of the previous row. Without this, a tween still running
        // from that row could pass the check after the blow.
        hurt->Sample(0.0f);
        hurt->Stop();
        sm.DamagePlayer(c.dmg, c.canReduce);
        EXPECT_EQ(100 - sm.curHealth, c.taken);
        EXPECT_FLOAT_EQ(sm.healthAmount, static_cast<float>(sm.curHealth) / static_cast<float>(sm.maxHealth));
        EXPECT_FLOAT_EQ(sm.healthSlider->value(), sm.healthAmount);
        EXPECT_TRUE(hurt->isRunning() && hurt->isPlayingForward()) << "no hurt flash";
        g.Seconds(0.3);
        EXPECT_FALSE(hurt->isPlayingForward()) << "the flash does not fade";
    }
}

// With defence 1 a blow of 1 comes down to 0 points. Such a blow must still go through the whole
// hit path, so an early return on zero damage would fail here.
TEST(DamagePlayer, ABlowReducedToNothingStillFlashesAndRefreshesTheStats) {
    Game g;
    g.Start();
    SimManager& sm = g.sm();
    sm.stat_1_EffectIncreaseAmount[static_cast<size_t>(sm.curPackIndex)] = 1;
    sm.curHealth = 150;
    platform::Label* health = g.hud().Find<platform::Label>("stats_healthLabel");
    ASSERT_NE(health, nullptr);
    // Overwritten first, so that the text compared below has to come from this blow.
    health->text = "";
    sm.PlayerHit(1);
    EXPECT_EQ(sm.curHealth, 150);
    EXPECT_EQ(health->text, "150/" + std::to_string(sm.maxHealth));
    EXPECT_TRUE(g.hud().Find<platform::TweenAlpha>("damageSpriteTween")->isRunning());
    EXPECT_FALSE(sm.gainHealth);
}

TEST(DamagePlayer, HealthStopsAtZeroAndTheHorseDiesOnceUntilTheReset) {
    Game g;
    g.Start();
    SimManager& sm = g.sm();
    PlayerController& horse = g.horse();
    // Far less than one blow of 50, so a plain subtraction would give -45 and the check for 0
    // proves the lower limit.
    sm.curHealth = 5;
    // Several blows and a fall in one step.
    sm.DamagePlayer(50, false);
    sm.DamagePlayer(50, false);
    sm.PlayerKilled(false);
    EXPECT_EQ(sm.curHealth, 0);
    EXPECT_FLOAT_EQ(sm.healthSlider->value(), 0.0f);
    EXPECT_FALSE(horse.isAlive);
    EXPECT_TRUE(sm.playerIsDying);
    g.Seconds(2.0);
    sm.PlayerKilled(true); // must not push the reset back
    // This makes 4.1 seconds since the death, when the flash runs but the horse is still down.
    // Half a second later, at 4.6, it must stand again. Had the call at 2 seconds restarted the
    // wait, the horse would still be dead then.
    g.Seconds(2.1);
    EXPECT_TRUE(g.hud().Find<platform::TweenAlpha>("flashSpriteTween")->isRunning()) << "no flash at 4 s";
    EXPECT_FALSE(horse.isAlive);
    g.Seconds(0.5);
    EXPECT_TRUE(horse.isAlive);
    EXPECT_FALSE(sm.playerIsDying);
    EXPECT_EQ(sm.curHealth, sm.maxHealth);
    g.Seconds(5.0);
    EXPECT_TRUE(horse.isAlive) << "a second death sequence ran";
}

// An empty meter costs one point per step and the two add up: from 40 health, five steps leave 35
// with one meter empty and 30 with both.
TEST(DamagePlayer, EmptyHungerAndThirstEachCostAPointAStepUntilTheHorseDies) {
    Game g;
    g.Start();
    SimManager& sm = g.sm();
    PlayerController& horse = g.horse();
    struct Case {
        bool hungry, thirsty;
        int perStep;
    };
    for (Case c : {Case{true, false, 1}, Case{false, true, 1}, Case{true, true, 2}}) {
        SCOPED_TRACE(std::string(c.hungry ? "hungry " : "") + (c.thirsty ? "thirsty" : ""));
        sm.curHealth = 40;
        // The meter that is not under test sits at half, so it cannot reach zero within the five
        // steps and add its own loss.
        sm.hungerAmount = c.hungry ? 0.0f : 0.5f;
        sm.thirstAmount = c.thirsty ? 0.0f : 0.5f;
        sm.loseHunger = sm.loseThirst = true;
        g.Steps(5);
        EXPECT_EQ(sm.curHealth, 40 - 5 * c.perStep);
    }
    sm.hungerAmount = sm.thirstAmount = 0.0f;
    // The last row left 30 health. Losing two points a step, the horse is dead after 15 steps, and
    // the other five already run during the death.
    g.Steps(20);
    EXPECT_EQ(sm.curHealth, 0);
    EXPECT_FALSE(horse.isAlive);
    EXPECT_TRUE(sm.playerIsDying);
    // Both meters are still empty here, so the drain would go on below zero if nothing stopped it.
    g.Steps(50);
    EXPECT_EQ(sm.curHealth, 0) << "health went below zero";
    g.Seconds(4.0);
    EXPECT_TRUE(horse.isAlive);
    EXPECT_FLOAT_EQ(sm.hungerAmount, 0.5f);
    EXPECT_FLOAT_EQ(sm.thirstAmount, 0.5f);
}

TEST(HurtPlayer, DodgesOnlyDodgeableBlowsAndShowsWhatHappened) {
    struct Case {
        float dodgeModifier;
        bool dodgeable;
        bool dodged;
    };
    // A modifier of 20 is expected to dodge every time and 0 never, which keeps the outcome free
    // of chance. The middle row has the high modifier but an undodgeable blow, so it must land.
    const Case cases[] = {{20.0f, true, true}, {20.0f, false, false}, {0.0f, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("dodge modifier " + std::to_string(c.dodgeModifier) +
                     (c.dodgeable ? ", dodgeable" : ""));
        Game g;
        g.Start();
        PlayerController& horse = g.horse();
        SimManager& sm = g.sm();
        horse.dodgeChanceModifier = c.dodgeModifier;
        // Set in all rows, because even a dodged blow has to end stealth.
        horse.isStealthed = true;
        int before = sm.curHealth;
        horse.HurtPlayer(5, c.dodgeable);
        EXPECT_EQ(before - sm.curHealth, c.dodged ? 0 : 5);
        const auto& texts = horse.myHudText->entries();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back().text, c.dodged ? "Dodge" : "-5");
        EXPECT_EQ(texts.back().color, c.dodged ? platform::Color::White() : platform::Color::Red());
        EXPECT_FLOAT_EQ(texts.back().duration, 0.5f);
        EXPECT_FALSE(horse.isStealthed) << "a blow ends stealth";
    }
}

// Sleep is checked in HurtPlayer and not in DamagePlayer: the same sleeping horse loses nothing to
// a blow of 30 through the first, yet 3 points through the second. Moving the check into
// DamagePlayer would also shield a sleeper from hunger and thirst.
TEST(HurtPlayer, ASleepingOrDeadHorseTakesNoBlow) {
    Game g;
    g.Start();
    SimManager& sm = g.sm();
    g.horse().Sleep();
    int before = sm.curHealth;
    g.horse().HurtPlayer(30, true);
    EXPECT_EQ(sm.curHealth, before);
    sm.DamagePlayer(3, false); // hunger still bites
    EXPECT_EQ(sm.curHealth, before - 3);
}

TEST(LifeSteal, HealsAShareOfEachLandedBite) {
    struct Case {
        int strength;
        int damage;
        int healed;
    };
    // The values fit a twentieth of the bite at strength 0 and a tenth at strength 10, with the
    // fraction dropped: 19 gives 0.95 and heals 0, while 25 at strength 10 gives 2.5 and heals 2.
    const Case cases[] = {{0, 19, 0}, {0, 20, 1}, {0, 40, 2}, {10, 25, 2}, {10, 19, 1}};
    Game g;
    g.Start();
    g.Place(Vec3(0, 0, -10));
    PlayerController& horse = g.horse();
    SimManager& sm = g.sm();
    GameObject* wolf = g.AnimalAhead(kWolf, 1.2f);
    // No critical bites, so the damage dealt is exactly attackDamage and the healed share can be
    // predicted.
    horse.critChanceModifier = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE("strength " + std::to_string(c.strength) + ", bite " + std::to_string(c.damage));
        // One wolf serves all rows, so its health is refilled far above any bite to keep it from
        // being beaten midway.
        Fight(wolf).maxHealth = Fight(wolf).curHealth = 100000;
        horse.SetLifeSteal(true, c.strength);
        horse.attackDamage = c.damage;
        sm.curHealth = 100;
        horse.BiteEnemy(wolf);
        EXPECT_EQ(sm.curHealth, 100 + c.healed);
        // The text appears even when nothing is healed, as "+0" in the first row.
        EXPECT_EQ(horse.myHudText->entries().back().text, "+" + std::to_string(c.healed));
        EXPECT_EQ(horse.myHudText->entries().back().color, platform::Color::Green());
    }
}

TEST(Healing, FiveSecondsOfHealingStopAtTheFirstBlow) {
    Game g;
    g.Start();
    SimManager& sm = g.sm();
    sm.curHealth = 100;
    sm.UpdateHealthSliders();
    g.Call("Ability3");
    ASSERT_TRUE(sm.isHealing);
    EXPECT_TRUE(g.Shown("healingPanel"));
    EXPECT_TRUE(sm.loseEnergy);
    g.Seconds(1.0);
    EXPECT_GT(sm.curHealth, 100);
    // One second of five is about 0.2 of the bar; 0.15 leaves room for the start of the heal.
    EXPECT_GT(sm.healingSlider->value(), 0.15f);
    sm.PlayerHit(10);
    EXPECT_FALSE(sm.isHealing);
    EXPECT_FALSE(g.Shown("healingPanel"));
    EXPECT_FLOAT_EQ(sm.healCompletionAmount, 0.0f);
    EXPECT_FLOAT_EQ(sm.healingSlider->value(), 0.0f);

    // Undisturbed, the heal ends by itself after five seconds.
    g.Seconds(16.0);
    g.Call("Ability3");
    ASSERT_TRUE(sm.isHealing);
    // 4.9 and then 5.1 seconds enclose the end of the heal. The energy drain has to stop with it.
    g.Seconds(4.9);
    EXPECT_TRUE(sm.isHealing);
    g.Seconds(0.2);
    EXPECT_FALSE(sm.isHealing);
    EXPECT_FALSE(sm.loseEnergy);
}

TEST(Healing, AtSkillLevelThreeItIsInstantAndTheHorseKeepsMoving) {
    Game g;
    g.Start();
    SimManager& sm = g.sm();
    PlayerController& horse = g.horse();
    // The skill level is set both in SimManager and in the horse, so the two agree when the
    // ability is used.
    sm.skillLevel3 = 3;
    horse.SetAbilityLevels(0, 0, 3);
    sm.curHealth = 50;
    float energy = sm.energyAmount;
    g.Call("Ability3");
    EXPECT_FALSE(sm.isHealing);
    // The gain is 0.3 of the maximum cut to a whole number, added at once: a maximum of 200 would
    // give 50 + 60 = 110.
    EXPECT_EQ(sm.curHealth, 50 + static_cast<int>(0.3f * static_cast<float>(sm.maxHealth)));
    EXPECT_FLOAT_EQ(sm.energyAmount, energy - 0.2f);
    EXPECT_TRUE(horse.canAct);
    EXPECT_TRUE(horse.canMove);
}

TEST(Beehive, TheSwarmStingsUndodgeablyForTenSecondsAndASecondHiveDoesNotProlongIt) {
    Game g;
    g.Start(10);
    PlayerController& horse = g.horse();
    SimManager& sm = g.sm();
    // The modifier that dodges every dodgeable blow in the HurtPlayer test, so any sting that
    // could be dodged would be missing from the total.
    horse.dodgeChanceModifier = 20.0f;
    GameObject* hive = g.scene().Find("Beehive");
    ASSERT_NE(hive, nullptr);
    int before = sm.curHealth;
    g.Place(hive->transform().position() - Vec3(0, 2, 0), 3);
    EXPECT_FALSE(hive->activeSelf());
    EXPECT_TRUE(horse.beeSwarmParticles->gameObject().activeSelf());
    EXPECT_GE(before - sm.curHealth, 5) << "the first sting comes at once";

    // Another hive breaks halfway through: the swarm still ends ten seconds after the first.
    GameObject& second = g.scene().CreateObject("SecondHive");
    second.AddComponent<EnableOverTime>();
    g.Seconds(5.0);
    horse.BreakBeehive(&second);
    EXPECT_FALSE(second.activeSelf());
    // Now 9.8 seconds after the first break, with the swarm still out; at 10.2 it must be gone. If
    // the second hive restarted the time, it would last until about 15.
    g.Seconds(4.8);
    EXPECT_TRUE(horse.beeSwarmParticles->gameObject().activeSelf());
    g.Seconds(0.4);
    EXPECT_FALSE(horse.beeSwarmParticles->gameObject().activeSelf());
    int stung = before - sm.curHealth;
    // Level 10 stings for 5, every half second from the break to the end, never dodged.
    EXPECT_EQ(stung % 5, 0);
    // Ten seconds at two stings a second make 20 stings, or 100 points; one more at the edge gives
    // 105. A second set of stings running beside the first would go past the upper limit.
    EXPECT_GE(stung, 100);
    EXPECT_LE(stung, 105);
    // Long enough for four more stings, if the stinging outlived the visible swarm.
    g.Seconds(2.0);
    EXPECT_EQ(before - sm.curHealth, stung) << "stinging after the swarm";

    // The hive grows back twenty seconds after it broke (away from the horse, or it breaks at once).
    g.Place(Vec3(0, 0, -10));
    // Together with the waits above this comes to 20.2 seconds since the hive broke.
    g.Seconds(8.0);
    EXPECT_TRUE(hive->activeSelf());
}
