// Ready flags, the body lock and the buttons' cooldown overlays under an attack-speed modifier, and the
// refusal of every action when energy is out.
#include "combat_fixture.h"

#include "platform/tween/tween_system.h"
#include "player/skill_button.h"

using namespace combat_test;

namespace {

// Seconds of game time until the flag reads `value`, frame by frame; the frame that sees it ends at most one
// frame after the due time.
double SecondsUntil(Game& g, const bool& flag, bool value) {
    double start = g.scene().time().time;
    for (int i = 0; i < 600 && flag != value; ++i)
        g.Frames(1);
    return g.scene().time().time - start;
}

constexpr double kFrame = 1.0 / 60.0;

} // namespace

TEST(Cooldowns, ShortenWithTheAttackSpeedModifier) {
    struct Action {
        const char* entry;
        const char* overlay;
        float ready;   // the ready flag is back after this / m
        float lock;    // canAct is back after this / m (0: not taken)
        float display; // the overlay runs for this / m
        bool PlayerController::*flag;
    };
    const Action actions[] = {
        {"Attack", "attackCooldownSprite", 0.5f, 0.0f, 0.5f, &PlayerController::canAttack},
        {"Attack2", "attack2CooldownSprite", 1.0f, 0.0f, 2.0f, &PlayerController::canAttack2},
        {"Roar", "roarCooldownSprite", 2.0f, 0.5f, 2.0f, &PlayerController::canRoar},
        {"Growl", "growlCooldownSprite", 2.0f, 0.5f, 2.0f, &PlayerController::canGrowl},
    };
    for (float m : {1.0f, 1.1f, 2.0f}) {
        Game g;
        g.Start();
        g.Place(Vec3(0, 0, -10));
        PlayerController& horse = g.horse();
        for (const Action& a : actions) {
            SCOPED_TRACE(std::string(a.entry) + " with modifier " + std::to_string(m));
            horse.attackSpeedModifier = m;
            g.sm().energyAmount = 1.0f;
            ASSERT_TRUE(g.Press(a.entry));
            SkillButton* overlay = g.hud().Find<SkillButton>(a.overlay);
            ASSERT_NE(overlay, nullptr);
            EXPECT_TRUE(overlay->isCooling);
            EXPECT_FLOAT_EQ(overlay->coolTimeMax, a.display / m);
            const bool& ready = horse.*a.flag;
            EXPECT_FALSE(ready);
            EXPECT_EQ(horse.canAct, a.lock == 0.0f);
            double readyAt = a.ready / m;
            double lockAt = a.lock / m;
            double lockedFor = a.lock > 0.0f ? SecondsUntil(g, horse.canAct, true) : 0.0;
            if (a.lock > 0.0f) {
                EXPECT_GE(lockedFor, lockAt - 1e-4);
                EXPECT_LE(lockedFor, lockAt + kFrame + 1e-4);
            }
            double cooledFor = lockedFor + SecondsUntil(g, ready, true);
            EXPECT_GE(cooledFor, readyAt - 1e-4);
            EXPECT_LE(cooledFor, readyAt + kFrame + 1e-4);
            g.Seconds(2.5); // every overlay and drain runs out before the next action
        }
    }
}

TEST(Cooldowns, ASecondKickWithinTheCooldownIsRefused) {
    Game g;
    g.Start();
    g.Place(Vec3(0, 0, -10));
    PlayerController& horse = g.horse();
    horse.attackSpeedModifier = 1.25f;
    ASSERT_TRUE(g.Press("Attack2"));
    g.Seconds(0.5);
    float energy = g.sm().energyAmount;
    SkillButton* overlay = g.hud().Find<SkillButton>("attack2CooldownSprite");
    float left = overlay->coolTime;
    g.Call("Attack2");
    EXPECT_FALSE(horse.canAttack2);
    EXPECT_FALSE(horse.swipeCollider->enabled());
    EXPECT_FLOAT_EQ(overlay->coolTime, left) << "the refused kick restarted the overlay";
    EXPECT_LE(g.sm().energyAmount, energy);
    g.Seconds(0.35); // 1 / 1.25 = 0.8 s after the first kick
    EXPECT_TRUE(horse.canAttack2);
    g.Call("Attack2");
    EXPECT_FALSE(horse.canAttack2);
}

TEST(Cooldowns, TheAbilitiesRunTheirButtonsAndAbilityTwoKicksOnlyWhenTheKickIsReady) {
    Game g;
    g.Start();
    g.Place(Vec3(0, 0, -10));
    PlayerController& horse = g.horse();
    horse.attackSpeedModifier = 1.1f;
    g.Call("Ability2");
    EXPECT_FLOAT_EQ(horse.ability2CooldownSprite->coolTimeMax, 15.0f / 1.1f);
    EXPECT_FALSE(horse.canAttack2) << "ability 2 kicks";
    g.Seconds(1.0);
    // The kick is ready again but the ability is not: nothing happens.
    ASSERT_TRUE(horse.canAttack2);
    g.Call("Ability2");
    EXPECT_TRUE(horse.canAttack2);

    // With the kick cooling, the ability's cooldown still starts.
    Game h;
    h.Start();
    h.Place(Vec3(0, 0, -10));
    h.Call("Attack2");
    ASSERT_FALSE(h.horse().canAttack2);
    h.Call("Ability2");
    EXPECT_TRUE(h.horse().ability2CooldownSprite->isCooling);

    h.Seconds(1.0);
    h.Call("Ability1");
    EXPECT_FLOAT_EQ(h.horse().ability1CooldownSprite->coolTimeMax, 30.0f);
    h.Call("Ability3");
    EXPECT_FLOAT_EQ(h.horse().ability3CooldownSprite->coolTimeMax, 15.0f);
    EXPECT_FALSE(h.horse().canAct) << "below level 3 healing holds the horse";
    EXPECT_FALSE(h.horse().canMove);
    h.Seconds(1.05);
    EXPECT_TRUE(h.horse().canAct);
}

TEST(Cooldowns, AnExhaustedHorseIsRefusedEveryActionWithTheEnergyPanelShake) {
    const char* entries[] = {"Attack", "Attack2",  "Roar",     "Growl",   "Pee",
                             "Drink",  "Ability1", "Ability2", "Ability3"};
    for (const char* entry : entries) {
        SCOPED_TRACE(entry);
        Game g;
        g.Start();
        g.Place(Vec3(0, 0, -10));
        PlayerController& horse = g.horse();
        g.sm().energyAmount = 0.01f; // not above 0.01: refused
        g.Call(entry);
        EXPECT_TRUE(horse.canAct);
        EXPECT_TRUE(horse.canMove);
        EXPECT_TRUE(horse.canAttack && horse.canAttack2 && horse.canRoar && horse.canGrowl && horse.canPee);
        EXPECT_FALSE(horse.mouthCollider->enabled() || horse.swipeCollider->enabled() ||
                     horse.roarCollider->enabled() || horse.peeCollider->enabled());
        EXPECT_FALSE(horse.ability1CooldownSprite->isCooling || horse.ability2CooldownSprite->isCooling ||
                     horse.ability3CooldownSprite->isCooling);
        EXPECT_FALSE(g.sm().loseEnergy);
        EXPECT_FALSE(g.sm().isHealing);
        ASSERT_TRUE(g.sm().energyPanel);
        EXPECT_TRUE(platform::TweenSystem::Of(g.scene()).IsTweening(*g.sm().energyPanel.Get())) << "no shake";
    }
}
