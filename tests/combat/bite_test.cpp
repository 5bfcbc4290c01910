// Bites and kicks on animals of the real scene: reach, critical hits, the bite stack and the kick it feeds.
#include "combat_fixture.h"

#include "platform/hud/widget.h"
#include "platform/particles/particle_system.h"

using namespace combat_test;

TEST(Bite, ReachesAnAnimalInFrontOfTheMouthOnly) {
    struct Case {
        float ahead;
        bool hit;
    };
    const Case cases[] = {{1.2f, true}, {3.0f, false}, {-1.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("animal " + std::to_string(c.ahead) + " ahead");
        Game g;
        g.Start();
        g.Place(Vec3(0, 0, -10));
        g.horse().critChanceModifier = 0.0f;
        GameObject* wolf = g.AnimalAhead(kWolf, c.ahead);
        g.Frames(2);
        int before = Fight(wolf).curHealth;
        ASSERT_TRUE(g.Press("Attack"));
        g.Seconds(0.3);
        int dealt = before - Fight(wolf).curHealth;
        EXPECT_EQ(dealt, c.hit ? g.horse().attackDamage : 0);
        EXPECT_EQ(g.horse().lockedOnEnemy, c.hit);
        EXPECT_EQ(g.sm().curTarget.Get(), c.hit ? wolf : nullptr);
        EXPECT_FALSE(g.horse().mouthCollider->enabled()) << "the mouth stays open";
    }
}

// The roll is the first draw of the scene's generator at the bite: seeding it fixes the outcome, which a copy
// of the generator predicts.
TEST(Bite, CriticalHitsFollowTheSeededRoll) {
    Game g;
    g.Start();
    g.Place(Vec3(0, 0, -10));
    GameObject* wolf = g.AnimalAhead(kWolf, 1.2f);
    EnemyAggressiveScript& fight = Fight(wolf);
    PlayerController& horse = g.horse();
    struct Case {
        float critChanceModifier;
        bool forceCrit;
    };
    const Case cases[] = {{1.0f, false}, {2.0f, false}, {0.0f, false}, {0.0f, true}, {20.0f, false}};
    int criticals = 0;
    for (const Case& c : cases) {
        for (uint64_t seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE("modifier " + std::to_string(c.critChanceModifier) + " seed " +
                         std::to_string(seed));
            fight.maxHealth = fight.curHealth = 100000;
            horse.critChanceModifier = c.critChanceModifier;
            horse.forceCrit = c.forceCrit;
            platform::Random predict(seed);
            bool expected = predict.Value() < c.critChanceModifier * 0.05f || c.forceCrit;
            g.scene().random().Seed(seed);
            horse.BiteEnemy(wolf);
            int dealt = 100000 - fight.curHealth;
            EXPECT_EQ(dealt, expected ? 3 * horse.attackDamage : horse.attackDamage);
            EXPECT_FALSE(horse.forceCrit) << "a bite spends the forced critical";
            criticals += expected && c.critChanceModifier == 1.0f ? 1 : 0;
        }
    }
    // About one bite in twenty at the base chance: the seeds above must not all agree.
    EXPECT_GT(criticals, 0);
    EXPECT_LT(criticals, 12);
}

TEST(BiteStack, GrowsFromLevelFiveHoldsAtTenAndEmptiesThreeSecondsAfterTheLastBite) {
    struct Case {
        int level;
        int bites;
        int stack;
    };
    const Case cases[] = {{4, 6, 0}, {5, 6, 6}, {10, 12, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", " + std::to_string(c.bites) + " bites");
        Game g;
        g.Start(c.level);
        g.Place(Vec3(0, 0, -10));
        GameObject* wolf = g.AnimalAhead(kWolf, 1.2f);
        Fight(wolf).maxHealth = Fight(wolf).curHealth = 100000;
        PlayerController& horse = g.horse();
        for (int i = 0; i < c.bites; ++i) {
            horse.BiteEnemy(wolf);
            g.Seconds(0.5);
        }
        EXPECT_EQ(horse.stackCount, c.stack);
        EXPECT_FLOAT_EQ(horse.biteStackSprite->fillAmount(), static_cast<float>(c.stack) / 10.0f);
        EXPECT_EQ(horse.instaKillParticle->isPlaying(), c.stack == 10);
        g.Seconds(2.4);
        EXPECT_EQ(horse.stackCount, c.stack) << "emptied before three seconds";
        g.Seconds(0.2);
        EXPECT_EQ(horse.stackCount, 0);
        EXPECT_FLOAT_EQ(horse.biteStackSprite->fillAmount(), 0.0f);
        EXPECT_FALSE(horse.instaKillParticle->isPlaying());
    }
}

// Bites through the bite button and the mouth volume, then a kick through the kick button and its volume:
// the kick deals (stack / 10 + 1) times the bite damage and spends the stack 0.1 s after it began.
TEST(BiteStack, AKickSpendsTheStackTheBitesBuilt) {
    struct Case {
        int bites;
        float factor;
    };
    const Case cases[] = {{10, 2.0f}, {5, 1.5f}, {0, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bites) + " bites before the kick");
        Game g;
        g.Start(10);
        g.Place(Vec3(0, 0, -10));
        PlayerController& horse = g.horse();
        horse.critChanceModifier = 0.0f;
        GameObject* wolf = g.AnimalAt(kWolf, g.Under(*horse.mouthCollider));
        EnemyAggressiveScript& fight = Fight(wolf);
        fight.maxHealth = fight.curHealth = 100000;
        // Without tap spots the kick is a plain one, with no slow motion to stretch the stack's reset.
        fight.pounceTargets.clear();
        for (int i = 0; i < c.bites; ++i) {
            ASSERT_TRUE(g.Press("Attack")) << "bite " << i;
            g.Seconds(0.55);
        }
        ASSERT_EQ(horse.stackCount, c.bites);
        ASSERT_EQ(100000 - fight.curHealth, c.bites * horse.attackDamage);

        // Round to the kick: the animal now stands in the kick volume.
        wolf->transform().SetPosition(g.Under(*horse.swipeCollider));
        horse.UnlockFromEnemy(nullptr, true);
        g.Frames(2);
        int before = fight.curHealth;
        ASSERT_TRUE(g.Press("Attack2"));
        g.Steps(3);
        EXPECT_EQ(before - fight.curHealth,
                  static_cast<int>(c.factor * static_cast<float>(horse.attackDamage)));
        g.Seconds(0.15);
        EXPECT_EQ(horse.stackCount, 0);
        EXPECT_FALSE(horse.swipeCollider->enabled());
    }
}

TEST(Bite, ABiteWhileCarryingDropsTheLoadAndBitesNothing) {
    Game g;
    g.Start();
    g.Place(Vec3(0, 0, -10));
    PlayerController& horse = g.horse();
    GameObject* wolf = g.AnimalAhead(kWolf, 1.2f);
    GameObject& foal = g.scene().CreateObject("Foal");
    horse.curPrey = &foal;
    horse.carryingPrey = true;
    int before = Fight(wolf).curHealth;
    ASSERT_TRUE(g.Press("Attack"));
    g.Seconds(0.3);
    EXPECT_FALSE(horse.carryingPrey);
    EXPECT_FALSE(horse.curPrey);
    EXPECT_TRUE(horse.canAttack);
    EXPECT_EQ(Fight(wolf).curHealth, before);
}
