// The horse's other actions in the real scene: the roar's stun, stealth, the kick's extras by ability level,
// the rage, carrying a foal, and a death that ends whatever the horse was doing.
#include "combat_fixture.h"

#include "platform/particles/particle_system.h"
#include "player/skill_button.h"

using namespace combat_test;

TEST(Roar, StunsTheAnimalsWithinItsReach) {
    Game g;
    g.Start();
    g.Place(Vec3(0, 0, -10));
    // Both wolves are left unpinned, because pinning sets the stunned flag and the check on the
    // near one would then pass without a roar.
    GameObject* near = g.AnimalAhead(kWolf, 3.0f, false);
    GameObject* far = g.AnimalAhead(kWolf, 20.0f, false);
    g.Frames(2);
    ASSERT_TRUE(g.Press("Roar"));
    // Three physics steps, 0.06 s, give the roar's volume time to meet the near wolf.
    g.Steps(3);
    EXPECT_TRUE(Fight(near).stunned);
    EXPECT_FALSE(Fight(far).stunned);
    g.Seconds(0.3);
    EXPECT_FALSE(g.horse().roarCollider->enabled());
}

// The five seconds run from entering, not from leaving: the try at 4.8 s is refused and the one at
// 5.1 s succeeds.
TEST(Stealth, EntersOnceInFiveSecondsAndLeavesAtOnce) {
    Game g;
    g.Start();
    g.Place(Vec3(0, 0, -10));
    PlayerController& horse = g.horse();
    ASSERT_TRUE(g.Press("ToggleStealthMode"));
    EXPECT_TRUE(horse.isStealthed);
    EXPECT_FLOAT_EQ(g.hud().Find<SkillButton>("stealthCooldownSprite")->coolTimeMax, 5.0f);
    ASSERT_TRUE(g.Press("ToggleStealthMode"));
    EXPECT_FALSE(horse.isStealthed);
    g.Seconds(4.8);
    g.Call("ToggleStealthMode");
    EXPECT_FALSE(horse.isStealthed) << "back in stealth before five seconds";
    g.Seconds(0.3);
    g.Call("ToggleStealthMode");
    EXPECT_TRUE(horse.isStealthed);
    // Locked on an enemy the horse cannot hide.
    g.Call("ToggleStealthMode");
    // The wait outlasts the cooldown of the last entry, so the lock on an enemy is the one reason
    // left for a refusal.
    g.Seconds(5.1);
    horse.lockedOnEnemy = true;
    g.Call("ToggleStealthMode");
    EXPECT_FALSE(horse.isStealthed);
}

TEST(Kick, SlowsFromAbilityLevelTwoAndPoisonsFromThree) {
    struct Case {
        int level;
        bool slowed, poisoned;
    };
    const Case cases[] = {{1, false, false}, {2, true, false}, {3, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("ability 2 at level " + std::to_string(c.level));
        // A new game per level keeps a slow or poison from one case out of the next.
        Game g;
        g.Start();
        g.Place(Vec3(0, 0, -10));
        PlayerController& horse = g.horse();
        horse.SetAbilityLevels(0, c.level, 0);
        GameObject* wolf = g.AnimalAt(kWolf, g.Under(*horse.swipeCollider));
        // Set after AnimalAt, whose pinning starts the fight and restores full health. The large
        // value lets the wolf outlive the kick.
        Fight(wolf).maxHealth = Fight(wolf).curHealth = 100000;
        g.Frames(2);
        ASSERT_TRUE(g.Press("Attack2"));
        g.Steps(3);
        // Damage proves that the kick landed, so a missing effect at level 1 cannot be a mere
        // miss.
        ASSERT_LT(Fight(wolf).curHealth, 100000);
        EXPECT_EQ(Fight(wolf).isSlowed, c.slowed);
        EXPECT_EQ(Fight(wolf).isPoisoned, c.poisoned);
    }
}

TEST(Rage, RaisesDodgeAndRunSpeedForFifteenSecondsWithoutCompounding) {
    Game g;
    g.Start();
    PlayerController& horse = g.horse();
    // Neither modifier starts at 1, so an ending that reset them to 1 instead of restoring them
    // would show.
    horse.dodgeChanceModifier = 1.5f;
    horse.runSpeedModifier = 1.1f;
    horse.Enrage();
    EXPECT_TRUE(horse.isEnraged);
    EXPECT_FLOAT_EQ(horse.dodgeChanceModifier, 1.5f * 1.2f);
    EXPECT_FLOAT_EQ(horse.runSpeedModifier, 1.1f * 1.2f);
    g.Seconds(10.0);
    horse.Enrage(); // a second rage extends the first
    // Still 1.8; a compounding rage would give 1.5 * 1.2 * 1.2 = 2.16.
    EXPECT_FLOAT_EQ(horse.dodgeChanceModifier, 1.5f * 1.2f);
    // The second rage began at 10 s and so ends at 25 s: it still holds at 24.8 s and is over at
    // 25.2 s. The first one's end at 15 s must not cut it short.
    g.Seconds(14.8);
    EXPECT_TRUE(horse.isEnraged);
    g.Seconds(0.4);
    EXPECT_FALSE(horse.isEnraged);
    EXPECT_FLOAT_EQ(horse.dodgeChanceModifier, 1.5f);
    EXPECT_FLOAT_EQ(horse.runSpeedModifier, 1.1f);
}

TEST(Carrying, AFoalIsPickedUpOnlyByAHorseThatCanCarryIt) {
    struct Case {
        const char* what;
        int ageIndex;
        bool swimming, lockedOn, holding;
        bool carried;
    };
    // Each refused row differs from the free one in a single condition, so a failure points at
    // that condition.
    const Case cases[] = {{"free", 0, false, false, false, true},
                          {"smallest", 2, false, false, false, false},
                          {"swimming", 0, true, false, false, false},
                          {"locked on", 0, false, true, false, false},
                          {"holding", 0, false, false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        g.Start();
        PlayerController& horse = g.horse();
        GameObject& foal = g.scene().CreateObject("Foal");
        foal.SetTag("Puppy");
        auto& body = foal.AddComponent<platform::Rigidbody>();
        GameObject& other = g.scene().CreateObject("Other");
        horse.curAgeIndex = c.ageIndex;
        horse.isSwimming = c.swimming;
        horse.lockedOnEnemy = c.lockedOn;
        if (c.holding) {
            horse.curPrey = &other;
            horse.carryingPrey = true;
        }
        horse.CarryBaby(&foal);
        // Compared with the foal rather than null, because in the holding case curPrey goes on
        // pointing at the other object.
        EXPECT_EQ(horse.curPrey.Get() == &foal, c.carried);
        // A carried foal is kinematic and has a parent, so it follows the horse instead of the
        // physics; a refused one must keep its free body.
        EXPECT_EQ(body.isKinematic(), c.carried);
        EXPECT_EQ(foal.transform().parent() != nullptr, c.carried);
        if (!c.carried)
            continue;
        // Any bite drops it: it falls free again.
        horse.isSwimming = false;
        // Release has to undo the carrying flag, the kinematic body and the parent alike.
        horse.ReleasePrey();
        EXPECT_FALSE(horse.carryingPrey);
        EXPECT_FALSE(body.isKinematic());
        EXPECT_EQ(foal.transform().parent(), nullptr);
    }
}

// Death cancels every pending step of the horse, so what those steps would have ended ends at once.
TEST(Death, EndsWhatTheHorseWasDoing) {
    Game g;
    g.Start();
    g.Place(Vec3(0, 0, -10));
    PlayerController& horse = g.horse();
    SimManager& sm = g.sm();
    ASSERT_TRUE(g.Press("Pee"));
    // The volume must be open before the death, or finding it closed afterwards would prove
    // nothing.
    ASSERT_TRUE(horse.peeCollider->enabled());
    horse.ActivateBeeSwarm();
    // With one point left, the hit of 5 kills at once.
    sm.curHealth = 1;
    sm.DamagePlayer(5, false);
    ASSERT_FALSE(horse.isAlive);
    // No frame has run since the hit, so these effects must end within the DamagePlayer call
    // itself.
    EXPECT_FALSE(horse.peeCollider->enabled());
    EXPECT_FALSE(horse.peeParticleEffect->gameObject().activeSelf());
    EXPECT_FALSE(horse.beeSwarmParticles->gameObject().activeSelf());
    // By now the horse has been reset and lives again.
    g.Seconds(4.6);
    ASSERT_TRUE(horse.isAlive);
    // Taken after the reset, so a swarm that outlived the death would lower it over the next two
    // seconds.
    int health = sm.curHealth;
    g.Seconds(2.0);
    EXPECT_EQ(sm.curHealth, health) << "the swarm stings on after the reset";
    // Death cancelled the step that would have given this flag back, so it has to be restored
    // another way or the action would stay refused.
    EXPECT_TRUE(horse.canPee);
    EXPECT_TRUE(g.Press("Pee"));
}
