// The horse's statistics and body model: level tables, stat points, tints and the coat's horn.
#include <gtest/gtest.h>

#include "platform/animation/animation.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/scene.h"
#include "player/player_controller.h"
#include "support/bare_scene.h"

namespace {

// Test bed for one horse. The base class is built before pc, so the scene already exists when Make
// runs in the member initialiser. Each Horse owns its own scene, which keeps table rows from
// affecting one another.
struct Horse : support::BareScene {
    PlayerController& pc;

    // With a body the controller finds it on creation, as on the real horse.
    explicit Horse(bool withBody = false) : pc(Make(withBody)) {}
    PlayerController& Make(bool withBody) {
        platform::GameObject& o = scene.CreateObject("Player");
        // The body has to go on before the controller, because the lookup happens while the
        // controller is being created.
        if (withBody)
            o.AddComponent<platform::Rigidbody>();
        return o.AddComponent<PlayerController>();
    }
    // Dereferences the lookup directly, so call it only on a Horse built with withBody = true.
    platform::Rigidbody& body() { return *pc.gameObject().GetComponent<platform::Rigidbody>(); }
};

TEST(PlayerStats, AttackDamageFollowsLevelAndModifierTruncated) {
    struct Case {
        int level;
        float modifier;
        int damage;
    };
    // The rows fit modifier × 2.5 × ((level − 1) / 5 + 1) with the fraction cut off. Level 11
    // gives 2.5 × 3 = 7.5, so 7, and with 1.1 it gives 8.25, so 8. Level 100 with 1.1 gives 57.2,
    // so 57.
    const Case cases[] = {{1, 1.0f, 2},    {2, 1.0f, 3}, {11, 1.0f, 7}, {50, 1.0f, 27},
                          {100, 1.0f, 52}, {1, 1.1f, 2}, {11, 1.1f, 8}, {100, 1.1f, 57}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " modifier " + std::to_string(c.modifier));
        Horse h;
        h.pc.SetStatsForLevel(c.level);
        // A plain field write recomputes nothing, so CalculateAttackDamage must follow it.
        h.pc.attackDamageModifier = c.modifier;
        h.pc.CalculateAttackDamage();
        EXPECT_EQ(h.pc.attackDamage, c.damage);
    }
}

TEST(PlayerStats, LevelScalesTheWholeHorseAndRaisesTheWalkingMultiplier) {
    struct Case {
        int level;
        float scale;
        float multiplier;
    };
    // The multiplier rows fit 1 + (level − 1) / 100 up to a ceiling of 2, so level 60 gives 1.59
    // and level 150 stays at 2. The scale has already reached 1.25 at level 51 and grows no
    // further.
    const Case cases[] = {
        {1, 1.0f, 1.0f}, {51, 1.25f, 1.5f}, {60, 1.25f, 1.59f}, {101, 1.25f, 2.0f}, {150, 1.25f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Horse h;
        h.pc.SetStatsForLevel(c.level);
        EXPECT_FLOAT_EQ(h.pc.transform().localScale().x, c.scale);
        EXPECT_FLOAT_EQ(h.pc.transform().localScale().y, c.scale);
        EXPECT_FLOAT_EQ(h.pc.forceMultiplier, c.multiplier);
    }
    Horse first;
    first.pc.SetStatsForLevel(1);
    EXPECT_EQ(first.pc.transform().localScale().x, 1.0f); // exactly, not nearly
}

TEST(PlayerStats, StatPointsSetTheModifiersAndRecomputeDamage) {
    Horse h;
    // With no points the damage modifier is 1, so level 1 gives 1 × 2.5 = 2.5, cut to 2.
    h.pc.UpdateStatBoosters(0, 0, 0, 0);
    EXPECT_EQ(h.pc.attackDamage, 2); // the constructor's 3 does not survive a recomputation at level 1

    h.pc.SetStatsForLevel(100);
    // The second number drives damage (1 + 10 / 100 = 1.1), the third both attack and run speed (1
    // + 5 / 100 = 1.05), and the fourth both crit and dodge, which divide by ten instead (1 + 10 /
    // 10 = 2). The first moves none of the modifiers checked here.
    h.pc.UpdateStatBoosters(7, 10, 5, 10);
    EXPECT_FLOAT_EQ(h.pc.attackDamageModifier, 1.1f);
    EXPECT_EQ(h.pc.attackDamage, 57);
    EXPECT_FLOAT_EQ(h.pc.attackSpeedModifier, 1.05f);
    EXPECT_FLOAT_EQ(h.pc.runSpeedModifier, 1.05f);
    EXPECT_FLOAT_EQ(h.pc.critChanceModifier, 2.0f);
    EXPECT_FLOAT_EQ(h.pc.dodgeChanceModifier, 2.0f);

    // The single setters store only: damage waits for the next recomputation.
    h.pc.SetAttackDamageModifier(0.0f, 100.0f);
    EXPECT_EQ(h.pc.attackDamage, 57);
    // Zero points over a divider of 100 make the modifier 1 again, so the recomputed damage is 2.5
    // × 20.8 = 52.
    h.pc.CalculateAttackDamage();
    EXPECT_EQ(h.pc.attackDamage, 52);
    h.pc.SetRunSpeedModifier(3.0f, 0.0f); // no divider: neutral, never infinite
    EXPECT_FLOAT_EQ(h.pc.runSpeedModifier, 1.0f);
}

TEST(PlayerModel, TintSkipsOpaqueBlackOnlyAndTheHornFollowsTheCoat) {
    Horse h;
    // Coat and mane start in different colours, neither of them black nor red, so a skipped tint
    // can be told from an applied one.
    h.pc.animal.dogMaterial = platform::MakeMaterial("coat", "bay", {0.2f, 0.3f, 0.4f, 1.0f});
    h.pc.animal.maneMaterial = platform::MakeMaterial("mane", "bay", {0.5f, 0.5f, 0.5f, 1.0f});
    platform::GameObject& horn = h.scene.CreateObject("Horn");
    // The horn starts hidden, so only the coat change below can be what shows it.
    horn.SetActive(false);
    h.pc.unicornHorn = &horn;

    // Opaque black means "leave this part as it is": the coat keeps its colour while the mane
    // takes the red passed in the same call.
    h.pc.SetTinting(platform::Color::Black(), {1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(h.pc.animal.dogMaterial->color, (platform::Color{0.2f, 0.3f, 0.4f, 1.0f}));
    EXPECT_EQ(h.pc.animal.maneMaterial->color, (platform::Color{1.0f, 0.0f, 0.0f, 1.0f}));
    h.pc.SetTinting(platform::Color::Clear(), platform::Color::Black()); // black with alpha 0 is a colour
    EXPECT_EQ(h.pc.animal.dogMaterial->color, platform::Color::Clear());
    EXPECT_EQ(h.pc.animal.maneMaterial->color, (platform::Color{1.0f, 0.0f, 0.0f, 1.0f}));

    // The last argument picks the part: false for the coat, true for the mane. Coat 14 shows the
    // horn, and the neighbouring coat 13 hides it again below.
    h.pc.SetColor(14, "unicornWhite", false);
    EXPECT_TRUE(horn.activeSelf());
    h.pc.SetColor(3, "grey", true); // the mane never touches the horn
    EXPECT_TRUE(horn.activeSelf());
    EXPECT_EQ(h.pc.curManeColorIndex, 3);
    h.pc.SetColor(13, "midnightBlue", false);
    EXPECT_FALSE(horn.activeSelf());
    EXPECT_EQ(h.pc.animal.dogMaterial->mainTexture, "midnightBlue");
}

TEST(PlayerModel, BodyTypeKeepsTheGendersScaleAndABadAgeFallsBackToTheAdult) {
    Horse h;
    // The model is a child of the horse, so its own scale for age and gender stays apart from the
    // level scale on the parent.
    platform::GameObject& model = h.scene.CreateObject("Model", &h.pc.transform());
    h.pc.animal.animationBody = &model.AddComponent<platform::Animation>();
    // The four scales of the two stages all differ, so the value read back tells which stage and
    // which gender were used.
    PlayerController::AgeLevel adult;
    adult.maleScale = 1.0f;
    adult.femaleScale = 0.95f;
    adult.runSpeed = 1.0f;
    PlayerController::AgeLevel young;
    young.maleScale = 0.7f;
    young.femaleScale = 0.67f;
    young.runSpeed = 0.9f;
    h.pc.animal.ageLevels = {adult, young};

    // The third argument is the age index and the fourth the gender, 1 for female, so this is the
    // young female with scale 0.67.
    h.pc.SetDog(0, 0, 1, 1, 0, 0, "bay", "bay");
    EXPECT_EQ(h.pc.curAgeIndex, 1);
    EXPECT_FLOAT_EQ(model.transform().localScale().x, 0.67f);
    EXPECT_FLOAT_EQ(h.pc.forceMultiplier, 0.9f); // stopping the run recomputed it from the stage
    // Changing the body type must not fall back to the male figure, which would read 0.7 here.
    h.pc.SetType(1);
    EXPECT_FLOAT_EQ(model.transform().localScale().x, 0.67f);
    h.pc.SetMale();
    h.pc.SetType(0);
    EXPECT_FLOAT_EQ(model.transform().localScale().x, 0.7f);

    // Only indices 0 and 1 exist. Index 7 becomes 0, and with gender 0 the adult male scale of 1
    // applies.
    h.pc.SetDog(0, 0, 7, 0, 0, 0, "bay", "bay"); // a tampered age index
    EXPECT_EQ(h.pc.curAgeIndex, 0);
    EXPECT_FLOAT_EQ(model.transform().localScale().x, 1.0f);
}

// Each field is first set to the opposite of what the reset must leave, so none can pass merely by
// keeping its initial value.
TEST(PlayerModel, ResetStateBringsTheHorseBackToLifeAndReadiness) {
    Horse h(true);
    platform::Rigidbody& body = h.body();
    body.SetUseGravity(false);
    // Everything is frozen beforehand. Afterwards only rotation about X and Z may stay frozen,
    // which leaves the horse free to move and to turn about Y but unable to tip over.
    body.SetConstraints(platform::RigidbodyConstraints::FreezeAll);
    h.pc.isAlive = false;
    h.pc.canMove = h.pc.canAct = h.pc.canJump = h.pc.canAttack = h.pc.canRoar = false;
    h.pc.isRunning = h.pc.isSwimming = h.pc.isWalking = h.pc.isCarryingPassenger = true;
    h.pc.isStealthed = true;
    h.pc.canGoStealth = false;
    h.pc.forceMultiplier = 4.2f;
    h.pc.ResetState();
    EXPECT_TRUE(h.pc.isAlive && h.pc.canMove && h.pc.canAct && h.pc.canJump && h.pc.canAttack &&
                h.pc.canRoar);
    EXPECT_FALSE(h.pc.isRunning || h.pc.isSwimming || h.pc.isWalking || h.pc.isCarryingPassenger);
    EXPECT_FALSE(h.pc.isStealthed);
    EXPECT_TRUE(h.pc.canGoStealth);
    EXPECT_FLOAT_EQ(h.pc.forceMultiplier, 1.0f);
    EXPECT_TRUE(body.useGravity()); // a horse that died swimming must not float afterwards
    EXPECT_EQ(body.constraints(), platform::RigidbodyConstraints::FreezeRotationX |
                                      platform::RigidbodyConstraints::FreezeRotationZ);
}

} // namespace
