// Threat awareness in the real scene: who reacts to a roar and how far panic spreads, the tracking arrow and
// its enrage, the radar's blips, night vision, and a boss's cut scene and defeat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/combat_fixture.h"
#include "herd/mate_behavior_controller.h"
#include "platform/hud/hud_tween.h"
#include "platform/hud/widget.h"
#include "support/scenario.h"
#include "wildlife/enemy_evasive_behavior.h"
#include "world/smooth_follow_horizontal.h"

namespace {

using combat_test::Game;
using combat_test::kWolf;
using platform::GameObject;
using platform::Vec3;

// The values are pool indexes and match an animal's enemyIndex, so they cannot be renumbered
// freely; 4 is simply not used here.
enum Kind { kHare = 0, kDeer = 1, kBoar = 2, kWolfKind = 3, kBear = 5 };

// An animal's reaction shows in which behaviour component is switched on, so the tests read
// enabled() and need no frame to pass first.
bool Fighting(GameObject* a) {
    return a->GetComponent<EnemyAggressiveScript>()->enabled();
}
bool Fleeing(GameObject* a) {
    return a->GetComponent<EnemyEvasiveBehavior>()->enabled();
}
bool Reacted(GameObject* a) {
    return Fighting(a) || Fleeing(a);
}

// Each test starts with the horse at a known spot and puts animals around it by offset, so the
// distances in the cases are distances from the horse.
class Threat : public ::testing::Test {
protected:
    void SetUp() override {
        g.Start();
        g.Place(Vec3(0.0f, 0.0f, -10.0f));
        // Read once, after placing. Offsets given to Out() count from this spot even if the horse
        // moves later.
        at = g.horse().transform().position();
    }
    // An animal of a pool kind standing still at an offset from the horse, at the horse's height.
    GameObject* Out(int kind, Vec3 offset) { return g.AnimalAt(kind, at + offset, false); }

    Game g;
    Vec3 at{0.0f};
};

// Both the roar and the kick's scare wait for spawningComplete. The same two animals react once it
// is set, so it was the flag and not their distance that kept them quiet.
TEST_F(Threat, ARoarBeforeThePoolsAreFilledDoesNothing) {
    GameObject* wolf = Out(kWolfKind, Vec3(5.0f, 0.0f, 0.0f));
    GameObject* hare = Out(kHare, Vec3(-5.0f, 0.0f, 0.0f));
    g.sm().spawningComplete = false;
    g.sm().MakeAllEnemiesReact();
    g.sm().ForceNearbyEnemiesToFlee();
    EXPECT_FALSE(Reacted(wolf));
    EXPECT_FALSE(Reacted(hare));
    g.sm().spawningComplete = true;
    g.sm().MakeAllEnemiesReact();
    EXPECT_TRUE(Fighting(wolf));
    EXPECT_TRUE(Fleeing(hare));
}

// The limit is strict: 19.99 reacts and 20.0 does not. What an animal does depends on its kind:
// wolf and boar fight, the hare flees.
TEST_F(Threat, ARoarReachesAnimalsNearerThanTwentyUnits) {
    struct Case {
        int kind;
        float distance;
        bool fights, flees;
    } cases[] = {
        {kWolfKind, 19.99f, true, false}, {kWolfKind, 20.0f, false, false}, {kBoar, 10.0f, true, false},
        {kHare, 19.99f, false, true},     {kHare, 20.0f, false, false},     {kDeer, 30.0f, false, false},
    };
    std::vector<GameObject*> animals;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Each on its own bearing, so no two share a spot.
        float angle = platform::math::kDeg2Rad * (40.0f * static_cast<float>(i));
        // Sine and cosine make a direction of length 1, so multiplying by the distance puts the
        // animal exactly that far from the horse on any bearing.
        animals.push_back(
            Out(cases[i].kind, Vec3(std::sin(angle), 0.0f, std::cos(angle)) * cases[i].distance));
    }
    // No frame between placing and roaring: the distances are exact.
    g.sm().MakeAllEnemiesReact();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("kind " + std::to_string(cases[i].kind) + " at " + std::to_string(cases[i].distance));
        EXPECT_EQ(Fighting(animals[i]), cases[i].fights);
        EXPECT_EQ(Fleeing(animals[i]), cases[i].flees);
    }
}

// Goes through the button and not the manager's method, so the path from input to reaction is
// covered too. The animals stand 8, 6 and 40 units away.
TEST_F(Threat, ScenarioARoarSendsNearbyAnimalsFleeing) {
    GameObject* hare = Out(kHare, Vec3(0.0f, 0.0f, 8.0f));
    GameObject* deer = Out(kDeer, Vec3(-6.0f, 0.0f, 0.0f));
    GameObject* far = Out(kHare, Vec3(0.0f, 0.0f, -40.0f));
    support::RunScenario(*g.host, "press Roar\nframes 2\n");
    EXPECT_TRUE(Fleeing(hare));
    EXPECT_TRUE(Fleeing(deer));
    EXPECT_FALSE(Reacted(far));
}

// The alarmed wolf settles which kind joins in, but the fifteen units run from the horse. The hare
// on bearing 190 is 14.99 from the horse and about 17.9 from the wolf, and it still reacts. Boar
// and bear stay calm even when near, being neither wolves nor evasive.
TEST_F(Threat, PanicSpreadsToItsOwnKindAndEvasiveAnimalsWithinFifteenUnits) {
    GameObject* alarmed = Out(kWolfKind, Vec3(0.0f, 0.0f, 3.0f));
    struct Case {
        int kind;
        float distance;
        bool reacts;
    } cases[] = {
        {kWolfKind, 14.99f, true}, {kWolfKind, 15.0f, false}, {kHare, 14.99f, true},
        {kDeer, 10.0f, true},      {kBoar, 10.0f, false},     {kBear, 5.0f, false},
    };
    std::vector<GameObject*> animals;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Bearings start at 100 degrees and step by 45, which keeps the six animals apart from
        // each other and from the alarmed wolf straight ahead at 0.
        float angle = platform::math::kDeg2Rad * (100.0f + 45.0f * static_cast<float>(i));
        animals.push_back(
            Out(cases[i].kind, Vec3(std::sin(angle), 0.0f, std::cos(angle)) * cases[i].distance));
    }
    // Panic does not wait for the pools.
    g.sm().spawningComplete = false;
    g.sm().ReactNearbyEnemies(alarmed);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("kind " + std::to_string(cases[i].kind) + " at " + std::to_string(cases[i].distance));
        EXPECT_EQ(Reacted(animals[i]), cases[i].reacts);
    }
    g.sm().ReactNearbyEnemies(nullptr); // nothing to spread from
}

// A roar makes a wolf at this distance fight, whereas this scare overrides its temper. The wolf 25
// units away is out of its reach.
TEST_F(Threat, ThePerfectKicksScareSendsEvenAggressiveAnimalsFleeing) {
    GameObject* wolf = Out(kWolfKind, Vec3(0.0f, 0.0f, 12.0f));
    GameObject* farWolf = Out(kWolfKind, Vec3(0.0f, 0.0f, -25.0f));
    g.sm().ForceNearbyEnemiesToFlee();
    EXPECT_TRUE(Fleeing(wolf));
    EXPECT_FALSE(Fighting(wolf));
    EXPECT_FALSE(Reacted(farWolf));
}

TEST_F(Threat, TheClosestEnemyIsTheNearestAggressiveAnimalTaggedEnemyWithinTwoHundredUnits) {
    SimManager& sm = g.sm();
    GameObject& horse = g.horse().gameObject();
    Out(kHare, Vec3(0.0f, 0.0f, 2.0f)); // evasive: never tracked
    Out(kBoar, Vec3(0.0f, 0.0f, 3.0f)); // neutral: never tracked
    EXPECT_EQ(sm.GetClosestEnemy(&horse), nullptr);
    GameObject* farWolf = Out(kWolfKind, Vec3(199.0f, 0.0f, 0.0f));
    EXPECT_EQ(sm.GetClosestEnemy(&horse), farWolf);
    GameObject* first = Out(kWolfKind, Vec3(0.0f, 0.0f, 50.0f));
    Out(kBear, Vec3(0.0f, 0.0f, -50.0f)); // as near: the earlier in the list wins
    EXPECT_EQ(sm.GetClosestEnemy(&horse), first);
    // The wolf is still 50 units away, but without the tag it no longer counts, and another animal
    // has to be chosen.
    first->SetTag("Untagged");
    EXPECT_NE(sm.GetClosestEnemy(&horse), first);
    farWolf->transform().SetPosition(at + Vec3(200.0f, 0.0f, 0.0f));
    // The tag comes back before the wolf is moved, so from here on only its distance, 201, can
    // rule it out.
    first->SetTag("Enemy");
    first->transform().SetPosition(at + Vec3(0.0f, 0.0f, 201.0f));
    GameObject* bear = sm.GetClosestEnemy(&horse);
    ASSERT_NE(bear, nullptr);
    // The bear's pointer was not kept when it was placed, so its pool index identifies it.
    EXPECT_EQ(bear->GetComponent<EnemyBehaviorController>()->enemyIndex, 5);
    EXPECT_EQ(sm.GetClosestEnemy(nullptr), nullptr);
}

TEST_F(Threat, TheTrackingArrowPointsAtTheClosestAggressiveAnimalFor15Seconds) {
    SimManager& sm = g.sm();
    ASSERT_TRUE(sm.closestEnemyArrow);
    ASSERT_TRUE(sm.arrowFollowScript);
    GameObject* wolf = Out(kWolfKind, Vec3(30.0f, 0.0f, 0.0f));
    // Null means that no particular animal raised the alert, and the manager looks for the closest
    // one itself.
    sm.ActivateAbility1(nullptr);
    EXPECT_TRUE(sm.closestEnemyArrow->activeInHierarchy());
    EXPECT_EQ(sm.arrowFollowScript->target.Get(), wolf);
    // The arrow turns towards its target over time, so it gets a second before its direction is
    // read.
    g.Seconds(1.0);
    // The arrow turns about the vertical only, towards the animal (east of the horse).
    Vec3 fwd = sm.closestEnemyArrow->transform().forward();
    EXPECT_NEAR(fwd.y, 0.0f, 1e-4f);
    EXPECT_GT(fwd.x, 0.9f);
    EXPECT_FLOAT_EQ(sm.ability1DefenseBoost, 0.0f) << "no enrage below skill level 2";
    // 1.0 + 14.1 = 15.1 s since the activation, just past the 15. The target is dropped along with
    // the arrow, so nothing keeps following the wolf.
    g.Seconds(14.1);
    EXPECT_FALSE(sm.closestEnemyArrow->activeInHierarchy());
    EXPECT_FALSE(sm.arrowFollowScript->target);
}

// Tracking and enrage are independent: no animal is out, so there is no arrow, yet skill level 2
// still grants the 0.2 defence boost.
TEST_F(Threat, WithNothingToTrackTheArrowStaysHiddenButTheEnrageTimerStillRestarts) {
    SimManager& sm = g.sm();
    sm.skillLevel1 = 2;
    sm.ActivateAbility1(nullptr);
    EXPECT_FALSE(sm.closestEnemyArrow->activeInHierarchy());
    EXPECT_FLOAT_EQ(sm.ability1DefenseBoost, 0.2f);
    EXPECT_TRUE(g.horse().isEnraged);
    g.Seconds(10.0);
    sm.ActivateAbility1(nullptr); // restarts the 15 s
    // Twenty seconds after the first use but only ten after the second. If the first timer were
    // still running, it would have ended the boost by now.
    g.Seconds(10.0);
    EXPECT_FLOAT_EQ(sm.ability1DefenseBoost, 0.2f);
    // 15.5 s after the second use, so the restarted timer has run out.
    g.Seconds(5.5);
    EXPECT_FLOAT_EQ(sm.ability1DefenseBoost, 0.0f);
}

TEST_F(Threat, AnAnimalThatComesCloseIsTrackedByTheAlertAtSkillLevelThree) {
    SimManager& sm = g.sm();
    GameObject* nearest = Out(kWolfKind, Vec3(10.0f, 0.0f, 0.0f));
    GameObject* alert = Out(kBear, Vec3(-40.0f, 0.0f, 0.0f));
    // The wolf is four times nearer, 10 units against 40, so the arrow can only point at the bear
    // if the passed animal takes precedence over the search.
    sm.ActivateAbility1(alert);
    EXPECT_EQ(sm.arrowFollowScript->target.Get(), alert) << "the animal that came close, not the nearest";
    EXPECT_NE(nearest, alert);
}

// The radar's blips: one per animal within 150 units, in list order, at (dx, dz) / 1.8 with north up; the
// rest hidden, also after a sweep that finds fewer.
TEST_F(Threat, RadarBlipsSitAtTheAnimalsOffsetsAndNoneIsLeftOver) {
    SimManager& sm = g.sm();
    ASSERT_TRUE(sm.radarPanel);
    const size_t blips = sm.radarBlips.size();
    ASSERT_GE(blips, 3u);
    // Worked out for the first: 18 / 1.8 = 10 to the right and 36 / 1.8 = 20 up, which is y = -20
    // because a widget's y grows downwards.
    std::vector<Vec3> offsets = {{18.0f, 0.0f, 36.0f}, {-90.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -149.0f}};
    std::vector<GameObject*> animals;
    for (const Vec3& o : offsets)
        animals.push_back(Out(kBoar, o));
    Out(kBoar, Vec3(150.0f, 0.0f, 0.0f)); // at the edge: out of range
    // Kinematic bodies are not moved by physics, so the animals keep their offsets while frames
    // run.
    for (GameObject* a : animals)
        a->GetComponent<platform::Rigidbody>()->SetIsKinematic(true);
    const int kinds[] = {kHare, kDeer, kBear, kWolfKind};
    // Brings the animals to two more than there are blips. The sweep has to stop at the last blip
    // instead of running past the end of the list.
    for (size_t i = offsets.size(); i < blips + 2; ++i) // more than the radar has blips
        animals.push_back(Out(kinds[i % std::size(kinds)], Vec3(2.0f * static_cast<float>(i), 0.0f, 100.0f)));
    for (GameObject* a : animals)
        a->GetComponent<platform::Rigidbody>()->SetIsKinematic(true);

    ASSERT_TRUE(g.Press("ToggleRadar"));
    g.Frames(1);
    ASSERT_TRUE(sm.radarPanel->activeSelf());
    for (size_t i = 0; i < offsets.size(); ++i) {
        SCOPED_TRACE(i);
        // Measured from the live positions rather than the planned offsets, so a small shift of
        // the horse does not matter.
        Vec3 d = animals[i]->transform().position() - g.horse().transform().position();
        platform::Widget* blip = sm.radarBlips[i].Get();
        EXPECT_TRUE(blip->gameObject().activeSelf());
        EXPECT_NEAR(blip->position.x, d.x / 1.8f, 0.01f);
        EXPECT_NEAR(blip->position.y, -d.z / 1.8f, 0.01f);
    }
    for (size_t i = 0; i < blips; ++i)
        EXPECT_TRUE(sm.radarBlips[i]->gameObject().activeSelf()) << i;

    // All but the first two go home: the next sweep hides every blip from the third on.
    for (size_t i = 2; i < animals.size(); ++i)
        sm.ReturnDinosaur(animals[i]);
    // Time for another sweep. The boar at 150 units is still out, so it too would show up as a
    // third blip if the range included its edge.
    g.Seconds(0.35);
    EXPECT_TRUE(sm.radarBlips[1]->gameObject().activeSelf());
    for (size_t i = 2; i < blips; ++i)
        EXPECT_FALSE(sm.radarBlips[i]->gameObject().activeSelf()) << i;

    // The holder turns with the horse.
    g.horse().transform().SetRotation(platform::math::Euler(0.0f, 75.0f, 0.0f));
    // The blips keep their north-up positions; only the holder around them is rotated, by the
    // horse's heading in degrees.
    g.Frames(4);
    EXPECT_NEAR(sm.blipHolder->rotation, 75.0f, 0.01f);

    ASSERT_TRUE(g.Press("ToggleRadar"));
    EXPECT_FALSE(sm.radarPanel->activeSelf());
    // Hiding the panel is not enough: both routines must stop as well, or they would go on working
    // for a radar nobody sees.
    EXPECT_FALSE(sm.IsRoutineRunning("UpdateRadar"));
    EXPECT_FALSE(sm.IsRoutineRunning("RotateTheRadar"));
}

TEST_F(Threat, NightVisionIsOnlyThereBetweenSunsetAndSunrise) {
    SimManager& sm = g.sm();
    ASSERT_TRUE(sm.nightVisionButton);
    ASSERT_TRUE(sm.nightVisionMesh);
    // Hidden explicitly, so the test does not depend on the time of day at which the scene starts.
    sm.HideNightVisionButton();
    sm.ToggleNightVision();
    EXPECT_FALSE(sm.nightVisionMesh->activeSelf()) << "no overlay without its button";
    sm.ShowNightVisionButton();
    EXPECT_TRUE(g.Shown("nightVisionButton"));
    ASSERT_TRUE(g.Press("ToggleNightVision"));
    EXPECT_TRUE(sm.nightVisionMesh->activeSelf());
    ASSERT_TRUE(g.Press("ToggleNightVision"));
    EXPECT_FALSE(sm.nightVisionMesh->activeSelf());
    // Switched on once more, so that hiding the button below happens with the overlay showing and
    // has to take it away too.
    ASSERT_TRUE(g.Press("ToggleNightVision"));
    sm.HideNightVisionButton();
    EXPECT_FALSE(sm.nightVisionMesh->activeSelf());
    EXPECT_FALSE(g.Shown("nightVisionButton"));
}

TEST_F(Threat, ABossWakingHidesTheHudBehindLetterboxBarsForTwoSeconds) {
    SimManager& sm = g.sm();
    ASSERT_EQ(sm.cinematicCutSprites.size(), 2u);
    // The attack button must be there beforehand, otherwise its absence during the cut would prove
    // nothing.
    ASSERT_TRUE(g.Shown("attack2CooldownSprite") || g.hud().FindButton("Attack2"));
    // The bars' full-screen panel is not over the view outside a cut.
    EXPECT_FALSE(g.Shown("cinematicBars"));
    // The names of all visible widgets before the cut, to compare with the state afterwards.
    // Widgets that were hidden already must not be switched on by the restore.
    std::vector<std::string> before;
    for (platform::Widget* w : g.hud().VisibleWidgets())
        before.push_back(w->gameObject().name());
    // Starting the battle music is what sets off the cut; the checks right after it run without a
    // frame in between.
    sm.StartBattleMusic();
    EXPECT_TRUE(g.Shown("cinematicBars"));
    EXPECT_FALSE(g.hud().FindButton("Attack2")) << "the action buttons are hidden";
    EXPECT_FALSE(g.horse().canMove);
    g.Seconds(1.0);
    for (const auto& bar : sm.cinematicCutSprites)
        EXPECT_NEAR(bar->factor(), 1.0f, 1e-4f) << "the bars slid in";
    // 2.1 s in, so the two seconds are over: the buttons return first, while the bars still need
    // time to slide out. That is why another second follows before the panel itself must be gone.
    g.Seconds(1.1);
    EXPECT_TRUE(g.hud().FindButton("Attack2"));
    g.Seconds(1.0);
    for (const auto& bar : sm.cinematicCutSprites)
        EXPECT_NEAR(bar->factor(), 0.0f, 1e-4f) << "the bars slid out";
    EXPECT_FALSE(g.Shown("cinematicBars"));
    std::vector<std::string> after;
    for (platform::Widget* w : g.hud().VisibleWidgets())
        after.push_back(w->gameObject().name());
    // Compared as ordered lists, so the widgets must also come back in the same order.
    EXPECT_EQ(after, before) << "exactly the widgets shown before, once the bars are gone";
}

TEST_F(Threat, DefeatingABossAnnouncesItAndOffersAShare) {
    SimManager& sm = g.sm();
    sm.DefeatedBoss("Alpha");
    EXPECT_EQ(sm.announcementLabel->text, "Alpha Defeated!");
    // The pop-up shows the title; its text line is the pop-up's own.
    EXPECT_EQ(sm.share_TitleLabel->text, "ALPHA DEFEATED!");
}

// With no herd to choose from, the draw falls back to the horse. A null fighter is ignored.
TEST_F(Threat, ARandomPackTargetIsThePlayerWhenThereIsNoHerd) {
    GameObject* wolf = Out(kWolfKind, Vec3(0.0f, 0.0f, 6.0f));
    EnemyAggressiveScript& fight = combat_test::Fight(wolf);
    g.sm().GiveEnemyRandomPackTarget(&fight);
    EXPECT_EQ(fight.targetTransform.Get(), &g.horse().gameObject());
    g.sm().GiveEnemyRandomPackTarget(nullptr);
}

// With a grown member following, about four animals in five go for the herd and the rest for the horse.
TEST(ThreatPackTarget, ARandomPackTargetIsMostlyAHerdMember) {
    Game g;
    // The save has to be filled before Start(), because the herd is built from it when the game
    // starts.
    const SaveKeys keys(0, 0);
    g.store->SetInt(keys.Slot(SaveKeys::kCustomizedWolf), 1);
    g.store->SetInt(keys.Slot(SaveKeys::kSeenInstructions), 1);
    // Mate slot 0 goes with the member record numbered 1: PackIndex(1) and Member(1, ...) describe
    // the animal that MateAt(0) returns below.
    g.store->SetInt(keys.HasMate(0), 1);
    g.store->SetInt(keys.PackIndex(1), 1);
    g.store->SetInt(keys.Member(1, SaveKeys::kWolfLevel), 15);
    g.Start();
    g.Place(Vec3(0.0f, 0.0f, -10.0f));
    // Without the member every draw would fall back to the horse, so the test stops here if the
    // save was not taken up.
    ASSERT_TRUE(g.sm().MateAt(0));
    GameObject* member = &g.sm().MateAt(0)->gameObject();
    GameObject* wolf = g.AnimalAhead(kWolf, 6.0f);
    EnemyAggressiveScript& fight = combat_test::Fight(wolf);
    int atMember = 0, atHorse = 0;
    // With 400 draws at a chance of 0.8 the share has a standard deviation of sqrt(0.8 x 0.2 /
    // 400) = 0.02. The tolerance of 0.06 is three times that, or 320 hits give or take 24; fewer
    // draws would need a wider one.
    const int kDraws = 400;
    for (int i = 0; i < kDraws; ++i) {
        g.sm().GiveEnemyRandomPackTarget(&fight);
        atMember += fight.targetTransform.Get() == member ? 1 : 0;
        atHorse += fight.targetTransform.Get() == &g.horse().gameObject() ? 1 : 0;
    }
    // Every draw must land on one of the two, so a target left empty or set to anything else shows
    // up here and not as a skewed share.
    EXPECT_EQ(atMember + atHorse, kDraws);
    EXPECT_NEAR(static_cast<double>(atMember) / kDraws, 0.8, 0.06);
}

} // namespace
