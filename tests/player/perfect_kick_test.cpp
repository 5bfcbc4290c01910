// The perfect kick in the real scene: slow motion in real time, the tap targets and the strike their share
// earns, the count and its achievements, time coming back whatever happens to the animal; and the touch
// menu that sends the herd to attack or surround an animal.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "combat/combat_fixture.h"
#include "herd/mate_aggressive_script.h"
#include "herd/mate_behavior_controller.h"
#include "herd/mate_follow_behavior.h"
#include "platform/audio/audio.h"
#include "platform/hud/follow_widget.h"
#include "platform/hud/widget.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "player/chase_camera.h"
#include "support/scenario.h"
#include "ui/audio_manager.h"
#include "world/smooth_look_at.h"

namespace {

using combat_test::Fight;
using combat_test::Game;
using combat_test::kWolf;
using platform::GameObject;
using platform::Vec3;

const SaveKeys kKeys(0, 0);

// A stored member of herd slot k, saved under pack record k + 1, restored as a real member at start-up.
void StoreMember(platform::KeyValueStore& s, int k, int level) {
    // For k = 2 this marks slot 2 as filled, writes record number 3 under pack record 3 and puts
    // the level there as well. The slot counts from 0 and the records from k + 1, so mixing the
    // two would describe a different member.
    s.SetInt(kKeys.HasMate(k), 1);
    s.SetInt(kKeys.PackIndex(k + 1), k + 1);
    s.SetInt(kKeys.Member(k + 1, SaveKeys::kWolfLevel), level);
}

// Each test gets its own game, but nothing runs until Begin is called. Tests choose the herd
// through its arguments, because members are restored from the store at start-up and not added
// afterwards.
class PerfectKick : public ::testing::Test {
protected:
    // Members are grown (level 15), so they can fight.
    void Begin(int members = 0, int memberLevel = 15) {
        // All of these writes have to come before Start; a value stored later would miss the
        // start-up that reads it.
        g.store->SetInt(kKeys.Slot(SaveKeys::kCustomizedWolf), 1);
        g.store->SetInt(kKeys.Slot(SaveKeys::kSeenInstructions), 1);
        for (int k = 0; k < members; ++k)
            StoreMember(*g.store, k, memberLevel);
        g.Start();
        g.Place(Vec3(0.0f, 0.0f, -10.0f));
        g.horse().critChanceModifier = 0.0f; // no critical kicks: the damage is exact
    }
    float TimeScale() { return g.scene().time().timeScale; }
    bool Slowed() { return TimeScale() < 1.0f; }
    // A pinned wolf in front of the horse, kicked at once.
    GameObject* KickWolf() {
        // The swipe is called directly on the animal, so these tests do not depend on the attack
        // button or on the collider touching it.
        GameObject* wolf = g.AnimalAhead(kWolf, 1.5f);
        g.horse().SwipeEnemy(wolf);
        return wolf;
    }
    // Counts the buttons switched on, not those that exist: the panel has five, and an animal with
    // three tap spots uses three of them.
    int Buttons() {
        int shown = 0;
        for (const auto& b : g.sm().pounceTargets)
            shown += b->gameObject().activeSelf() ? 1 : 0;
        return shown;
    }

    Game g;
};

// Time runs at a hundredth of its speed and the physics step shrinks by the same factor, 0.02 x
// 0.01 = 0.0002. The number of steps in a real second therefore stays at 50. The camera's zoom and
// the sounds are followed in real time through the same kick.
TEST_F(PerfectKick, AKickDropsIntoSlowMotionThatKeepsFiftyStepsToTheRealSecond) {
    Begin();
    ASSERT_EQ(g.sm().pounceTargets.size(), 5u);
    GameObject* wolf = KickWolf();
    EXPECT_FLOAT_EQ(TimeScale(), 0.01f);
    EXPECT_FLOAT_EQ(g.scene().time().fixedDeltaTime, 0.0002f);
    EXPECT_TRUE(g.Shown("pouncePanel"));
    EXPECT_EQ(Buttons(), 3) << "one per tap spot of the wolf";
    EXPECT_EQ(g.sm().pounceMaxAmount, 3);
    EXPECT_EQ(g.horse().tempPounceObject.Get(), wolf);
    // During the kick the horse cannot act and the orbit camera hands over to the look-at script.
    // The tests further down check that each of these is undone.
    EXPECT_FALSE(g.horse().canAct);
    EXPECT_FALSE(g.horse().myCamController->enabled());
    EXPECT_TRUE(g.horse().camLookScript->enabled());
    // Each shown button follows its own spot on the wolf, in the same order, so button i always
    // stands for spot i.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(g.sm().pounceTargets[i]->target(), &Fight(wolf).pounceTargets[i]->transform()) << i;

    uint64_t steps = g.scene().time().fixedStepCount;
    g.Frames(60); // one real second
    // One real second is 0.01 seconds of game time, and 0.01 / 0.0002 is 50 steps. One step either
    // way is allowed for where the count happens to start.
    EXPECT_NEAR(static_cast<double>(g.scene().time().fixedStepCount - steps), 50.0, 1.0);
    // The camera's zoom runs in real time: after a real second it is at the zoom point.
    Vec3 zoom = Fight(wolf).camZoomPosition->transform().position();
    EXPECT_LT(platform::math::Distance(g.horse().camTransform->transform().position(), zoom), 0.05f);
    EXPECT_TRUE(Slowed());

    // The ambient sounds are lowered one by one, about a real second each, and come back after the kick.
    AudioManager* audio = g.sm().myAudioManager.Get();
    ASSERT_NE(audio, nullptr);
    // An empty list would let both pitch loops below pass without checking anything.
    ASSERT_FALSE(audio->allAmbientAudios.empty());
    g.Seconds(1.5);
    for (const auto& source : audio->allAmbientAudios)
        EXPECT_FLOAT_EQ(source->pitch, 0.1f) << source->gameObject().name();
    // This brings the kick to 8.5 real seconds, past the 7.5 allowed for tapping. It has ended by
    // itself with no taps, and the sounds have had about a second to recover.
    g.Seconds(6.0);
    EXPECT_FALSE(Slowed());
    for (const auto& source : audio->allAmbientAudios)
        EXPECT_FLOAT_EQ(source->pitch, 1.0f) << source->gameObject().name();
}

// The share of spots tapped decides the strike: none adds nothing, a part adds ratio x 10 x the attack
// damage as a critical hit, all of them beat the animal whatever its health.
TEST_F(PerfectKick, TheTapsTakenDecideTheStrike) {
    Begin();
    // With an attack damage of 6 the full strike is worth 10 x 6 = 60, so one tap of three gives
    // 20 and two give 40. The row for three taps lists no extra because the animal is beaten
    // outright.
    struct Case {
        int taps;
        int extraPerSixDamage; // with attackDamage 6: 1 tap of 3 gives 20, 2 taps 40
        bool beaten;
    } cases[] = {{0, 0, false}, {1, 20, false}, {2, 40, false}, {3, 0, true}};
    // The cases share one game and so one kick count, which is why the case that beats the animal
    // stands last: the count stays 0 until then and ends at 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.taps) + " taps");
        // Moves on 30 units each time, so the animal of the previous case is left behind.
        g.Place(g.horse().transform().position() + Vec3(0.0f, 0.0f, 30.0f), 5);
        g.horse().attackDamage = 6;
        GameObject* wolf = KickWolf();
        ASSERT_TRUE(Slowed());
        // Read between the kick's own damage and the strike, so the difference checked at the end
        // belongs to the taps alone.
        int afterKick = Fight(wolf).GetCurHealth();
        EXPECT_LT(afterKick, Fight(wolf).maxHealth) << "the kick's own damage lands at once";
        for (int i = 1; i <= c.taps; ++i)
            ASSERT_TRUE(g.Press("HitPounceTarget" + std::to_string(i)));
        if (c.taps >= 1) {
            // Button names count from 1 and the manager's entries from 0, so HitPounceTarget1 and
            // entry 0 are the same target. Both ways in are tried a second time, and the amount
            // must stay at the number of different targets tapped.
            EXPECT_FALSE(g.Press("HitPounceTarget1")) << "a tapped target is gone";
            g.sm().HitPounceTarget(0); // nor does its entry count it twice
        }
        EXPECT_EQ(g.sm().pounceAmount, c.taps);
        if (c.taps == 3) {
            // Fourteen frames are 0.23 seconds and three more make 0.28, which places the end of
            // slow motion between the two. A full set of taps does not wait for the rest of the
            // 7.5 seconds.
            g.Frames(14);
            EXPECT_TRUE(Slowed()) << "still slowed 0.23 s after the last tap";
            g.Frames(3);
            EXPECT_FALSE(Slowed()) << "back to normal 0.28 s after the last tap";
        } else {
            // Without all the taps the kick runs its full time: 7.4 seconds is still inside it,
            // and 7.6 is past it.
            g.Seconds(7.4);
            EXPECT_TRUE(Slowed()) << "the taps' time is 7.5 s of real time";
            g.Seconds(0.2);
            EXPECT_FALSE(Slowed());
        }
        // The step has to return together with the time scale. Left at 0.0002, normal speed would
        // need 5000 physics steps a second.
        EXPECT_FLOAT_EQ(g.scene().time().fixedDeltaTime, 0.02f);
        EXPECT_FALSE(g.Shown("pouncePanel"));
        EXPECT_EQ(Fight(wolf).dead, c.beaten);
        if (!c.beaten) {
            EXPECT_EQ(Fight(wolf).GetCurHealth(), afterKick - c.extraPerSixDamage);
        }
        EXPECT_EQ(g.sm().statsPounceCount, c.beaten ? 1 : 0);
        EXPECT_FALSE(g.horse().tempPounceObject);
        EXPECT_TRUE(g.horse().myCamController->enabled());
        EXPECT_FALSE(g.horse().camLookScript->enabled());
        g.Seconds(0.25);
        EXPECT_TRUE(g.horse().canAct) << "the horse acts again 0.2 s after the kick";
    }
    // The saved count is checked as well as the one in memory, since only the saved one outlasts
    // the session.
    EXPECT_EQ(g.Stored(SaveKeys::kPounceCount), 1);
    EXPECT_EQ(g.sm().announcementLabel->text, "Perfect Kick!");
    EXPECT_TRUE(g.store->HasKey(kKeys.SlotIndexed(SaveKeys::kAchievement, 20))) << "the first perfect kick";
}

// The animal leaves after the first tap, once by being destroyed and once by going back to its
// pool. The remaining taps must still count and end the kick, or the game would stay at a
// hundredth of its speed with the horse unable to act.
TEST_F(PerfectKick, TimeComesBackEvenWhenTheKickedAnimalIsGoneMidKick) {
    Begin();
    for (bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "back in its pool");
        g.Place(g.horse().transform().position() + Vec3(0.0f, 0.0f, 30.0f), 5);
        GameObject* wolf = KickWolf();
        ASSERT_TRUE(Slowed());
        ASSERT_TRUE(g.Press("HitPounceTarget1"));
        if (destroyed)
            g.scene().Destroy(*wolf);
        else
            g.sm().ReturnDinosaur(wolf);
        // A frame passes so that the removal has taken effect before the next tap arrives.
        g.Frames(1);
        ASSERT_TRUE(g.Press("HitPounceTarget2"));
        ASSERT_TRUE(g.Press("HitPounceTarget3"));
        // Twenty frames are a third of a second, more than the 0.28 after which a fully tapped
        // kick is known to be over.
        g.Frames(20);
        EXPECT_FALSE(Slowed());
        EXPECT_FLOAT_EQ(g.scene().time().fixedDeltaTime, 0.02f);
        EXPECT_TRUE(g.horse().myCamController->enabled());
        g.Seconds(0.3);
        EXPECT_TRUE(g.horse().canAct);
    }
}

// An animal with no tap spots, and a boss, get the kick a boss gets: a lock-on and the damage, no slow
// motion; a beaten animal gets nothing.
TEST_F(PerfectKick, KicksWithoutSlowMotion) {
    Begin();
    enum What { kNoSpots, kBoss, kBeaten };
    for (What what : {kNoSpots, kBoss, kBeaten}) {
        SCOPED_TRACE(what);
        g.Place(g.horse().transform().position() + Vec3(0.0f, 0.0f, 30.0f), 5);
        // Drops the lock from the previous case; otherwise the beaten animal, which must not be
        // locked on to, could fail through an old lock.
        g.horse().UnlockFromEnemy(nullptr, true);
        GameObject* wolf = g.AnimalAhead(kWolf, 1.5f);
        EnemyAggressiveScript& fight = Fight(wolf);
        if (what == kNoSpots)
            fight.pounceTargets.clear();
        if (what == kBoss)
            fight.isBoss = true;
        if (what == kBeaten)
            fight.Bitten(fight.GetCurHealth(), false, true, false, false);
        // Taken after the set-up, as the beaten case has already used up all its health by then.
        // That case is also left out of the damage check below.
        int before = fight.GetCurHealth();
        g.horse().SwipeEnemy(wolf);
        EXPECT_FALSE(Slowed());
        EXPECT_FALSE(g.Shown("pouncePanel"));
        EXPECT_EQ(g.horse().lockedOnEnemy, what != kBeaten);
        if (what != kBeaten) {
            EXPECT_LT(fight.GetCurHealth(), before);
        }
        // The tap buttons of a kick that never started count nothing.
        g.sm().HitPounceTarget(0);
        EXPECT_EQ(g.sm().pounceAmount, 0);
        g.sm().PounceFinished(); // a stray finish leaves time as it is
        EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
        EXPECT_EQ(g.sm().statsPounceCount, 0) << "a ratio with no spots is 0, not a perfect kick";
    }
}

// Each achievement belongs to one exact count: the 1st, 25th, 50th, 100th and 250th perfect kick
// complete entries 20 to 24. The 26th and the 251st complete nothing, so passing a mark does not
// award it again.
TEST_F(PerfectKick, TheTwentyFifthPerfectKickCompletesAchievementTwentyOneOnly) {
    Begin();
    SimManager& sm = g.sm();
    ASSERT_GE(sm.gameAchievements.size(), 25u);
    struct Case {
        int countBefore;
        int completes; // -1: none
    } cases[] = {{0, 20}, {24, 21}, {25, -1}, {49, 22}, {99, 23}, {249, 24}, {250, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countBefore + 1);
        // Clears both the stored key and the flag in memory for all five, so a key found
        // afterwards can only come from this case's kick.
        for (int a = 20; a <= 24; ++a) {
            g.store->DeleteKey(kKeys.SlotIndexed(SaveKeys::kAchievement, a));
            sm.gameAchievements[static_cast<size_t>(a)].isCompleted = false;
        }
        sm.statsPounceCount = c.countBefore;
        sm.PerfectPounce();
        EXPECT_EQ(g.Stored(SaveKeys::kPounceCount), c.countBefore + 1);
        // Goes through all five entries and not just the expected one, so a kick that completed a
        // neighbour as well would fail.
        for (int a = 20; a <= 24; ++a)
            EXPECT_EQ(g.store->HasKey(kKeys.SlotIndexed(SaveKeys::kAchievement, a)), a == c.completes) << a;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Touch actions

TEST_F(PerfectKick, TheTouchMenuOpensOnlyWithAHerdToOrderAndAnAnimalToFight) {
    // The first row is the situation where the menu opens. Every other row changes it in one
    // respect and must keep the menu shut, so each condition is shown to be enough by itself.
    Begin(1);
    SimManager& sm = g.sm();
    ASSERT_TRUE(sm.MateAt(0));
    GameObject* wolf = g.AnimalAhead(kWolf, 6.0f);
    struct Case {
        const char* what;
        bool shown;
    } cases[] = {{"an ordinary animal", true},    {"a boss", false},
                 {"a beaten animal", false},      {"during a kick", false},
                 {"a young non-founder", false},  {"a member below level 5", false},
                 {"a member staying home", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sm.HideTouchActions();
        std::string what = c.what;
        EnemyAggressiveScript& fight = Fight(wolf);
        if (what == "a boss")
            fight.isBoss = true;
        if (what == "a beaten animal")
            fight.dead = true;
        if (what == "during a kick")
            sm.pouncePanel->SetActive(true);
        // Both values are needed for this case: pack index 0 is the founder, and a level of 4 is
        // what makes the other horse too young to give orders.
        if (what == "a young non-founder") {
            sm.curPackIndex = 1;
            sm.curLevel = 4;
        }
        // Level 4 is the highest that is still refused. The only member is below the limit, so
        // nobody is left to order.
        if (what == "a member below level 5")
            sm.mateCurrentLevel[0] = 4;
        if (what == "a member staying home")
            sm.mateIsFollowing[0] = false;
        sm.ShowTouchActions(wolf);
        EXPECT_EQ(g.Shown("touchActionsPanel"), c.shown);
        // A refused menu must not remember the animal either, or a later order could go to a
        // target that was never shown.
        EXPECT_EQ(sm.touchTarget.Get() == wolf, c.shown);
        // Puts everything back to the state in which the menu opens, so the next row again differs
        // in one respect only.
        fight.isBoss = false;
        fight.dead = false;
        sm.pouncePanel->SetActive(false);
        sm.curPackIndex = 0;
        sm.curLevel = 1;
        sm.mateCurrentLevel[0] = 15;
        sm.mateIsFollowing[0] = true;
    }
    sm.ShowTouchActions(nullptr);
    EXPECT_FALSE(g.Shown("touchActionsPanel"));

    sm.ShowTouchActions(wolf);
    EXPECT_EQ(sm.touchActionsPanel->target(), Fight(wolf).GetDamageTextTransform());
    // Six seconds pass after the first opening but only three after the second, so the menu is
    // still up. Another 1.1 makes 4.1 since the renewal, and it closes.
    g.Seconds(3.0);
    sm.ShowTouchActions(wolf); // a second tap renews the 4 s
    g.Seconds(3.0);
    EXPECT_TRUE(g.Shown("touchActionsPanel"));
    g.Seconds(1.1);
    EXPECT_FALSE(g.Shown("touchActionsPanel"));
    EXPECT_FALSE(sm.touchTarget);

    // A kick closes it.
    sm.ShowTouchActions(wolf);
    g.horse().SwipeEnemy(wolf);
    EXPECT_FALSE(g.Shown("touchActionsPanel"));
}

// The menu belongs to its animal: beating or targeting that animal closes it, another animal's end does not,
// and the horse's death closes it whatever it is over.
TEST_F(PerfectKick, TheTouchMenuClosesWithItsAnimalAndWithTheHorse) {
    // One member is enough for the menu to open. Each row then has one event happen while it is
    // open, and the panel and the remembered animal must always agree.
    Begin(1);
    SimManager& sm = g.sm();
    enum What { kOtherBeaten, kBeaten, kTargeted, kHorseDies };
    struct Case {
        What what;
        const char* name;
        bool stillShown;
    } cases[] = {{kOtherBeaten, "another animal beaten", true},
                 {kBeaten, "its animal beaten", false},
                 {kTargeted, "its animal targeted", false},
                 {kHorseDies, "the horse dies", false}};
    // The horse's death stands last because the rows share one game, and those after it would run
    // with a dead horse.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* wolf = g.AnimalAhead(kWolf, 6.0f);
        sm.ShowTouchActions(wolf);
        ASSERT_TRUE(g.Shown("touchActionsPanel"));
        if (c.what == kOtherBeaten) {
            // The other animal stands 8 units to the side, so beating it shows that the menu looks
            // at which animal fell and not just that one did.
            GameObject* other = g.AnimalAt(kWolf, g.horse().transform().position() + Vec3(8.0f, 0.0f, 0.0f));
            Fight(other).Bitten(Fight(other).GetCurHealth(), false, true, false, false);
        }
        if (c.what == kBeaten)
            Fight(wolf).Bitten(Fight(wolf).GetCurHealth(), false, true, false, false);
        if (c.what == kTargeted)
            sm.UpdateTargetEnemy(wolf, Fight(wolf).enemyName, Fight(wolf).GetCurHealthPercentage());
        if (c.what == kHorseDies)
            sm.PlayerKilled(false);
        EXPECT_EQ(g.Shown("touchActionsPanel"), c.stillShown);
        EXPECT_EQ(sm.touchTarget.Get() == wolf, c.stillShown);
        // The first row leaves the menu open on purpose, so it is closed here before the next
        // animal is placed.
        sm.HideTouchActions();
    }
}

// The wolf stands at the same 6 units as in the tests where the menu opens, so the missing herd is
// the only difference.
TEST_F(PerfectKick, WithoutAHerdATouchOpensNoMenu) {
    Begin();
    GameObject* wolf = g.AnimalAhead(kWolf, 6.0f);
    g.sm().ShowTouchActions(wolf);
    EXPECT_FALSE(g.Shown("touchActionsPanel"));
}

// The spots lie 360 / n degrees apart on a circle of radius 15. A pair starts at 90 and so flanks
// the animal, while the other sizes start at 180, straight back against the heading. For one
// member and a yaw of 0 the spot is (10, 2, -20).
TEST_F(PerfectKick, TheSurroundRingStartsOppositeTheHorseAndSharesTheCircle) {
    struct Case {
        int n;
        std::vector<float> degrees; // off the horse's heading, member by member
    } cases[] = {{1, {180.0f}},
                 {2, {90.0f, 270.0f}},
                 {3, {180.0f, 300.0f, 60.0f}},
                 {4, {180.0f, 270.0f, 0.0f, 90.0f}}};
    const Vec3 centre(10.0f, 2.0f, -5.0f);
    // The second yaw shows that the ring turns with the horse and is not fixed to the world's
    // axes.
    for (float yaw : {0.0f, 30.0f}) {
        for (const Case& c : cases) {
            for (int k = 0; k < c.n; ++k) {
                SCOPED_TRACE(std::to_string(c.n) + " members, member " + std::to_string(k) + ", yaw " +
                             std::to_string(yaw));
                Vec3 spot = SimManager::SurroundSpot(centre, k, c.n, yaw);
                // For the first of two members at a yaw of 30 the angle is 90 + 30 = 120 degrees,
                // which puts the spot at about x 22.99 and z -12.5.
                float a = platform::math::kDeg2Rad * (c.degrees[static_cast<size_t>(k)] + yaw);
                EXPECT_NEAR(spot.x, centre.x + 15.0f * std::sin(a), 1e-3f);
                EXPECT_NEAR(spot.z, centre.z + 15.0f * std::cos(a), 1e-3f);
                // The function keeps the centre's height; bringing a spot down to the ground
                // happens later, as the next test shows.
                EXPECT_FLOAT_EQ(spot.y, centre.y);
            }
        }
    }
}

// The spots of a surround lie on the ground under the ring, not at the animal's height, and each member
// walks round through the spots before its own.
TEST_F(PerfectKick, TheSurroundSpotsLieOnTheGroundAndEachMemberWalksToItsOwn) {
    Begin(3);
    SimManager& sm = g.sm();
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(sm.MateAt(k)) << k;
    GameObject* wolf = g.AnimalAhead(kWolf, 8.0f);
    // Lifted well above the ground: the spots must not float at its height.
    wolf->transform().SetPosition(wolf->transform().position() + Vec3(0.0f, 4.0f, 0.0f));
    sm.ShowTouchActions(wolf);
    ASSERT_TRUE(g.Press("SurroundTouchTarget"));
    EXPECT_FALSE(g.Shown("touchActionsPanel"));
    ASSERT_TRUE(sm.surroundHolder);
    EXPECT_TRUE(sm.surroundHolder->activeSelf());
    platform::PhysicsWorld* physics = g.scene().GetSystem<platform::PhysicsWorld>();
    Vec3 centre = wolf->transform().position();
    float yaw = g.horse().transform().eulerAngles().y;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Vec3 spot = sm.surroundSpotTransforms[static_cast<size_t>(i)]->transform().position();
        // Only x and z are compared with the ring, since its height is that of the lifted animal
        // and not of the ground.
        Vec3 ring = SimManager::SurroundSpot(centre, i, 3, yaw);
        EXPECT_NEAR(spot.x, ring.x, 1e-3f);
        EXPECT_NEAR(spot.z, ring.z, 1e-3f);
        platform::RaycastHit hit;
        // The expected height comes from a ray cast straight down from y 100 at the same place,
        // with the manager's own layer mask, so sloping ground gives each spot its own value.
        ASSERT_TRUE(
            physics->Raycast(Vec3(spot.x, 100.0f, spot.z), platform::math::kDown, 300.0f, hit, sm.newMask));
        EXPECT_NEAR(spot.y, hit.point.y, 1e-3f);
        // The wolf was raised by 4 units, so a spot on the ground must be at least 3 below it even
        // where the ground is uneven.
        EXPECT_LT(spot.y, centre.y - 3.0f);
    }
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        MateFollowBehavior* follow = sm.MateAt(k)->gameObject().GetComponent<MateFollowBehavior>();
        ASSERT_TRUE(follow->isSurrounding);
        EXPECT_EQ(follow->surroundTarget.Get(), wolf);
        // Member k is given spots 0 to k in order: the first goes straight to its own, while the
        // third passes spots 0 and 1 before it stops at 2.
        ASSERT_EQ(follow->allSurroundPoints.size(), static_cast<size_t>(k + 1));
        for (int i = 0; i <= k; ++i)
            EXPECT_EQ(follow->allSurroundPoints[static_cast<size_t>(i)],
                      sm.surroundSpotTransforms[static_cast<size_t>(i)]);
    }
}

// Of two members one follows and one is sent home, so the order must pick out the follower. The
// fighting script being enabled is the sign that a member was sent, and stopping the attack
// switches it off again.
TEST_F(PerfectKick, AttackFromTheTouchMenuSendsTheFollowingHerdAgainstTheAnimal) {
    Begin(2);
    SimManager& sm = g.sm();
    GameObject* wolf = g.AnimalAhead(kWolf, 8.0f);
    // Both the manager's flag and the member's own behaviour are changed, so the two agree that it
    // is at home when the order is given.
    sm.mateIsFollowing[1] = false;
    sm.MateAt(1)->ReturnHome();
    sm.ShowTouchActions(wolf);
    ASSERT_TRUE(g.Press("AttackTouchTarget"));
    EXPECT_FALSE(g.Shown("touchActionsPanel"));
    EXPECT_FALSE(sm.touchTarget);
    MateAggressiveScript* fighter = sm.MateAt(0)->gameObject().GetComponent<MateAggressiveScript>();
    EXPECT_TRUE(fighter->enabled());
    EXPECT_EQ(fighter->targetTransform.Get(), wolf);
    EXPECT_FALSE(sm.MateAt(1)->gameObject().GetComponent<MateAggressiveScript>()->enabled())
        << "a member at home stays";
    sm.StopPackAttack();
    EXPECT_FALSE(fighter->enabled());
}

// ---------------------------------------------------------------------------------------------------------
// Scenarios through the headless host

TEST_F(PerfectKick, ScenarioAPerfectKickWithEveryTargetTappedBeatsTheAnimalAndCountsIt) {
    Begin();
    // The wolf is put where the horse's swipe collider is, because this time the kick comes from
    // the attack button and has to find its animal by itself.
    GameObject* wolf = g.AnimalAt(kWolf, g.Under(*g.horse().swipeCollider));
    // The first dump falls in the middle of the kick. The second comes twenty frames, a third of a
    // second, after the last tap, when time must be back to normal. With the store that makes
    // three dumps.
    std::vector<nlohmann::json> dumps = support::RunScenario(*g.host, "press Attack2\nframes 10\ndump state\n"
                                                                      "press HitPounceTarget1\n"
                                                                      "press HitPounceTarget2\n"
                                                                      "press HitPounceTarget3\n"
                                                                      "frames 20\ndump state\ndump store\n");
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_TRUE(dumps[0].at("state").at("pouncePanelShown").get<bool>());
    EXPECT_FLOAT_EQ(dumps[0].at("state").at("timeScale").get<float>(), 0.01f);
    EXPECT_FALSE(dumps[1].at("state").at("pouncePanelShown").get<bool>());
    EXPECT_FLOAT_EQ(dumps[1].at("state").at("timeScale").get<float>(), 1.0f);
    EXPECT_EQ(dumps[1].at("state").at("statsPounceCount").get<int>(), 1);
    // The scenario must leave the kick in the saved data too, under the key of the current slot.
    EXPECT_EQ(dumps[2].at("store").at(kKeys.Slot(SaveKeys::kPounceCount)).get<int>(), 1);
    EXPECT_TRUE(Fight(wolf).dead);
}

// The menu is opened by a tap on the screen and not by a direct call, so the way from a touch to
// the animal under it is covered as well.
TEST_F(PerfectKick, ScenarioTheTouchMenuSendsTheHerdAgainstAnAnimal) {
    Begin(1);
    GameObject* wolf = g.AnimalAhead(kWolf, 6.0f);
    g.Frames(2);
    platform::Camera* cam = platform::Camera::Main(g.scene());
    ASSERT_NE(cam, nullptr);
    Vec3 touch = wolf->transform().Find("TouchVolume")->position();
    // Projected through the main camera after two frames have run, so the tap goes to where the
    // animal's touch volume appears at that moment.
    Vec3 screen = cam->WorldToScreenPoint(touch);
    // A point behind the camera also gives screen coordinates, but a tap there would miss the
    // animal, so the depth has to be positive.
    ASSERT_GT(screen.z, 0.0f);
    std::string script = "tap " + std::to_string(static_cast<int>(screen.x)) + " " +
                         std::to_string(static_cast<int>(screen.y)) +
                         "\nframes 2\ndump state\npress AttackTouchTarget\nframes 2\ndump state\n";
    std::vector<nlohmann::json> dumps = support::RunScenario(*g.host, script);
    ASSERT_EQ(dumps.size(), 2u);
    // The dump names the animal the menu belongs to, which shows that the tap found this wolf and
    // not something else on its way.
    EXPECT_EQ(dumps[0].at("state").at("touchTarget"), wolf->name());
    EXPECT_TRUE(dumps[0].at("state").at("touchActionsShown").get<bool>());
    EXPECT_FALSE(dumps[1].at("state").at("touchActionsShown").get<bool>());
    MateAggressiveScript* fighter = g.sm().MateAt(0)->gameObject().GetComponent<MateAggressiveScript>();
    // By now the script has pressed the attack button and closed the menu, so the member must
    // already be fighting the tapped animal.
    EXPECT_TRUE(fighter->enabled());
    EXPECT_EQ(fighter->targetTransform.Get(), wolf);
}

} // namespace
