// Health, hunger, thirst and energy in the real game, step by physics step.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/audio.h"
#include "platform/hud/hud.h"
#include "platform/hud/widget.h"
#include "support/game.h"

namespace {

using support::Game;

// The game at 60 frames a second runs at most one physics step a frame, so stepping frame by frame sees
// every step.
struct Vitals : Game {
    uint64_t StepCount() { return scene().time().fixedStepCount; }
    void Steps(uint64_t n) {
        uint64_t until = StepCount() + n;
        while (StepCount() < until)
            Frames(1);
    }
    // Frames until the condition holds (at most `limit` seconds); the steps that took.
    template <class Pred> uint64_t StepsUntil(Pred pred, double limit = 120.0) {
        uint64_t from = StepCount();
        for (int i = 0; i < static_cast<int>(limit * 60.0) && !pred(); ++i)
            Frames(1);
        EXPECT_TRUE(pred()) << "not within " << limit << " s";
        return StepCount() - from;
    }
};

TEST(Vitals, HungerAndThirstIdleTenSecondsThenDrainEveryStep) {
    Vitals g;
    g.Start();
    SimManager& m = g.sm();
    g.Seconds(9.9);
    EXPECT_EQ(m.hungerAmount, 0.5f);
    EXPECT_EQ(m.thirstAmount, 0.5f);
    g.StepsUntil([&] { return m.loseHunger && m.loseThirst; }, 1.0);
    EXPECT_NEAR(g.scene().time().time, 10.0, 1.0 / 60.0 + 1e-6);
    float hunger = m.hungerAmount;
    float thirst = m.thirstAmount;
    g.Steps(500);
    // Within the rounding of 500 float subtractions; a drain per second instead of per step is 50 times off.
    EXPECT_NEAR(m.hungerAmount, hunger - 500 * 0.00002f, 1e-5f);
    EXPECT_NEAR(m.thirstAmount, thirst - 500 * 0.00002f, 1e-5f);
    EXPECT_FLOAT_EQ(m.hungerSlider->value(), m.hungerAmount);
    EXPECT_FLOAT_EQ(m.thirstSlider->value(), m.thirstAmount);
}

TEST(Vitals, OneBiteRefillsForTwentyFiveStepsThenRestsTenSecondsBeforeDraining) {
    Vitals g;
    g.Start();
    SimManager& m = g.sm();
    g.Seconds(12.0);
    ASSERT_TRUE(m.loseHunger);
    // What a bite of grass does: refill, and stop refilling half a second later.
    m.GainHunger();
    m.Invoke(
        "StopGainingHunger", [&m] { m.StopGainingHunger(); }, 0.5f);
    float before = m.hungerAmount;
    uint64_t refilling = g.StepsUntil([&] { return !m.gainHunger; }, 1.0);
    EXPECT_EQ(refilling, 25u);
    EXPECT_NEAR(m.hungerAmount - before, 25 * 0.003f, 1e-5f);
    EXPECT_FALSE(m.loseHunger);

    float rested = m.hungerAmount;
    g.Seconds(9.9);
    EXPECT_EQ(m.hungerAmount, rested);
    g.StepsUntil([&] { return m.loseHunger; }, 1.0);
    g.Steps(10);
    EXPECT_NEAR(m.hungerAmount, rested - 10 * 0.00002f, 1e-6f);
}

TEST(Vitals, RunningEmptiesEnergyThenItRefillsAfterAPause) {
    struct Case {
        int stat1;
        uint64_t steps; // 1 / (0.00055 / ((s1 + 10) / 10)), rounded up
    };
    const Case cases[] = {{0, 1819}, {10, 3637}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stat 1 at " + std::to_string(c.stat1));
        Vitals g;
        g.Start();
        SimManager& m = g.sm();
        g.Seconds(1.0);
        m.stat_1_EffectIncreaseAmount[static_cast<size_t>(m.curPackIndex)] = c.stat1;
        g.Call("Run");
        ASSERT_TRUE(g.horse().isRunning);
        ASSERT_TRUE(m.isRunning && m.loseEnergy);
        uint64_t steps = g.StepsUntil([&] { return m.energyAmount <= 0.0f; }, 200.0);
        EXPECT_EQ(steps, c.steps);
        EXPECT_TRUE(g.horse().isRunning);
        g.Steps(1);
        EXPECT_FALSE(m.loseEnergy);
        EXPECT_FALSE(m.isRunning);
        EXPECT_FALSE(g.horse().isRunning); // out of energy stops the run
        EXPECT_FLOAT_EQ(g.horse().forceMultiplier, 1.0f);

        double stoppedAt = g.scene().time().time;
        float empty = m.energyAmount;
        g.StepsUntil([&] { return m.gainEnergy; }, 5.0);
        EXPECT_NEAR(g.scene().time().time - stoppedAt, 10.0 / 3.0, 1.0 / 60.0 + 1e-6);
        EXPECT_EQ(m.energyAmount, empty);
        float refillFrom = m.energyAmount;
        g.Steps(100);
        EXPECT_NEAR(m.energyAmount, refillFrom + 100 * 0.003f, 1e-4f);
        EXPECT_FLOAT_EQ(m.energySlider->value(), m.energyAmount);
    }
}

TEST(Vitals, HasEnergyRefusesAtOneHundredthWithAShakeAndASound) {
    Vitals g;
    g.Start();
    SimManager& m = g.sm();
    m.outOfEnergySound = {"outOfEnergy", 0.3f};
    platform::AudioSystem& audio = platform::AudioSystem::Of(g.scene());
    platform::Widget* panel = platform::Hud::Of(g.scene()).Find<platform::Widget>("energyPanel");
    ASSERT_NE(panel, nullptr);
    platform::Vec2 rest = panel->position;

    m.energyAmount = 0.0101f;
    EXPECT_TRUE(m.HasEnergy());
    EXPECT_EQ(audio.PlayCountOf("outOfEnergy"), 0u);

    m.energyAmount = 0.01f;
    EXPECT_FALSE(m.HasEnergy());
    EXPECT_EQ(audio.PlayCountOf("outOfEnergy"), 1u);
    g.Frames(3);
    EXPECT_NE(panel->position, rest);
    g.Frames(10);
    EXPECT_EQ(panel->position, rest); // the shake settles back where the panel was

    g.Call("Run"); // the run asks and is refused
    EXPECT_FALSE(g.horse().isRunning);
    EXPECT_FALSE(m.loseEnergy);
    EXPECT_EQ(audio.PlayCountOf("outOfEnergy"), 2u);
}

TEST(Vitals, HowlBuffsFeedAndSpareTheirStatistic) {
    Vitals g;
    g.Start();
    SimManager& m = g.sm();
    g.Seconds(11.0);
    ASSERT_TRUE(m.loseHunger && m.loseThirst);
    m.buffEffectIncreaseAmount = 10; // F = 1.1
    m.howlBuffIsActive = true;

    m.activeHowlBuffIndex = 2; // hunger and thirst refill while the drain is on
    float hunger = m.hungerAmount;
    float thirst = m.thirstAmount;
    g.Steps(50);
    EXPECT_NEAR(m.hungerAmount, hunger + 50 * 0.003f, 1e-5f);
    EXPECT_NEAR(m.thirstAmount, thirst + 50 * 0.003f, 1e-5f);

    m.activeHowlBuffIndex = 3; // energy drains slower by F
    g.Call("Run");
    float energy = m.energyAmount;
    g.Steps(100);
    EXPECT_NEAR(m.energyAmount, energy - 100 * (0.00055f / 1.1f), 1e-5f);
    EXPECT_LT(m.hungerAmount, hunger + 50 * 0.003f); // without the feeding howl the drain is back
}

TEST(Vitals, HealthRegeneratesToFullThenSwitchesOff) {
    Vitals g;
    g.Start();
    SimManager& m = g.sm();
    g.Seconds(1.0); // past the second stage of start-up, which fills health again
    ASSERT_EQ(m.maxHealth, 200);
    m.curHealth = 100;
    m.UpdateHealthSliders();
    EXPECT_FLOAT_EQ(m.healthAmount, 0.5f);
    EXPECT_FLOAT_EQ(m.healthSlider->value(), 0.5f);
    m.GainHealth();
    g.Steps(200);
    EXPECT_NEAR(m.healthAmount, 0.5f + 200 * 0.0005f, 1e-5f);
    // 0.025 of the maximum a second, not a point a step; the points round up.
    EXPECT_EQ(m.curHealth, static_cast<int>(std::ceil(m.healthAmount * 200.0f)));
    EXPECT_NEAR(m.curHealth, 120, 1);
    g.StepsUntil([&] { return !m.gainHealth; }, 30.0);
    EXPECT_EQ(m.curHealth, m.maxHealth);
    EXPECT_EQ(m.healthAmount, 1.0f);
}

TEST(Vitals, StarvingAndThirstCostAPointEachPerStep) {
    Vitals g;
    g.Start();
    SimManager& m = g.sm();
    g.Seconds(11.0);
    int health = m.curHealth;
    m.hungerAmount = 0.0f;
    g.Steps(10);
    EXPECT_EQ(m.curHealth, health - 10);
    m.thirstAmount = 0.0f;
    g.Steps(10);
    EXPECT_EQ(m.curHealth, health - 30);
    EXPECT_FALSE(m.gainHealth); // starving never starts regeneration
    EXPECT_FLOAT_EQ(m.healthSlider->value(),
                    static_cast<float>(health - 30) / static_cast<float>(m.maxHealth));
}

TEST(Vitals, MaxHealthByLevelAndDefence) {
    struct Case {
        int level;
        int stat1;
        int maxHealth;
    };
    const Case cases[] = {{1, 0, 200}, {7, 0, 400}, {100, 0, 3500}, {1, 10, 400}, {2, 3, 304}};
    Vitals g;
    g.Start();
    SimManager& m = g.sm();
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " stat " + std::to_string(c.stat1));
        m.curLevel = c.level;
        m.stat_1_EffectIncreaseAmount[static_cast<size_t>(m.curPackIndex)] = c.stat1;
        m.CalculateMaxHealth();
        EXPECT_EQ(m.maxHealth, c.maxHealth);
    }
}

TEST(Vitals, LevelUpFillsEveryBar) {
    Vitals g;
    g.Start();
    SimManager& m = g.sm();
    m.energyAmount = 0.2f;
    m.hungerAmount = 0.1f;
    m.healthAmount = 0.3f;
    m.MaxOutStats();
    for (const auto* s : {&m.healthSlider, &m.hungerSlider, &m.thirstSlider, &m.energySlider})
        EXPECT_EQ((*s)->value(), 1.0f);
    EXPECT_EQ(m.energyAmount, 1.0f);
    EXPECT_EQ(m.thirstAmount, 1.0f);
}

TEST(Vitals, HealingFillsItsBarAndTopsUpTheHerdWithoutOverfilling) {
    Vitals g;
    g.Start();
    SimManager& m = g.sm();
    g.Seconds(1.0);
    m.skillLevel3 = 2;
    m.mateMaxHealth = {1000, 200, 1000, 200, 200};
    m.mateCurrentHealth = {500, 100, 999, 200, 200};
    m.curHealth = 100;
    m.UpdateHealthSliders();
    m.isHealing = true;
    g.Steps(100);
    EXPECT_NEAR(m.healCompletionAmount, 0.4f, 1e-4f);
    EXPECT_NEAR(m.healthAmount, 0.5f + 100 * 0.0015f, 1e-4f);
    EXPECT_EQ(m.mateCurrentHealth[0], 800);  // three a step
    EXPECT_EQ(m.mateCurrentHealth[1], 100);  // a maximum below 334 gains nothing
    EXPECT_EQ(m.mateCurrentHealth[2], 1000); // never past the maximum
}

TEST(Vitals, CollectingFillsThenCompletesAndOtherwiseDecays) {
    Vitals g;
    g.Start();
    SimManager& m = g.sm();
    m.isCollecting = true;
    g.Steps(50);
    EXPECT_NEAR(m.collectCompletionAmount, 0.5f, 1e-4f);
    m.isCollecting = false;
    g.Steps(100);
    EXPECT_NEAR(m.collectCompletionAmount, 0.4f, 1e-4f);
    m.isCollecting = true;
    uint64_t steps = g.StepsUntil([&] { return !m.isCollecting; }, 2.0);
    EXPECT_NEAR(static_cast<double>(steps), 60.0, 1.0); // float sums may need one more step to reach 1
}

} // namespace

// A refill's last step lands on full and a drain's on empty: the bars never read past their ends, and
// regenerating health never shows a point above the maximum.
TEST(Vitals, RefillsAndDrainsStopAtTheirEnds) {
    Vitals g;
    g.Start();
    SimManager& m = g.sm();
    g.Seconds(11.0);
    ASSERT_TRUE(m.loseHunger && m.loseThirst);
    struct Case {
        const char* name;
        float* amount;
        bool* gain;
    };
    const Case refills[] = {{"hunger", &m.hungerAmount, &m.gainHunger},
                            {"thirst", &m.thirstAmount, &m.gainThirst},
                            {"energy", &m.energyAmount, &m.gainEnergy}};
    m.loseHunger = m.loseThirst = false;
    for (const Case& c : refills) {
        SCOPED_TRACE(c.name);
        *c.amount = 0.999f;
        *c.gain = true;
        for (int i = 0; i < 5; ++i) {
            g.Steps(1);
            EXPECT_LE(*c.amount, 1.0f);
        }
        EXPECT_EQ(*c.amount, 1.0f);
        *c.gain = false;
    }
    m.hungerAmount = m.thirstAmount = 0.00001f;
    m.loseHunger = m.loseThirst = true;
    g.Steps(1);
    EXPECT_EQ(m.hungerAmount, 0.0f);
    EXPECT_EQ(m.thirstAmount, 0.0f);
    m.loseHunger = m.loseThirst = false;

    m.curHealth = m.maxHealth - 1;
    m.UpdateHealthSliders();
    m.GainHealth();
    for (int i = 0; i < 10; ++i) {
        g.Steps(1);
        EXPECT_LE(m.healthAmount, 1.0f);
        EXPECT_LE(m.curHealth, m.maxHealth);
    }
}
