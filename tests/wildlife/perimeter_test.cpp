// What an animal does when the player or a herd member comes within its perimeter, by temperament.
#include "wild_fixture.h"
#include "world/smooth_look_at.h"

namespace {

using namespace wild_test;
using platform::ObjectRef;

// Checks how an animal reacts to an intruder, to a forced reaction and to a change of pace. A
// table of cases calls PerimeterBreach directly, and Observe turns the component states that
// follow into an Outcome to compare with the expected one. Another test moves the player instead,
// so that the breach has to come from the perimeter volume itself. Animals are borrowed from the
// manager's pools, apart from the boss, which is spawned, so a world must settle before it is
// used.
enum class Outcome { nothing, flees, fightsPlayer, fightsMate };

// Gives failure messages a readable word, as an enum class does not print by name. The default
// stands for fightsMate and also lets the function return on every path.
const char* Name(Outcome o) {
    switch (o) {
    case Outcome::nothing:
        return "nothing";
    case Outcome::flees:
        return "flees";
    case Outcome::fightsPlayer:
        return "fights the player";
    default:
        return "fights the herd member";
    }
}

Outcome Observe(GameObject* animal, GameObject* player, GameObject* mate) {
    // Combat is looked at before flight, so an animal with both switched on counts as fighting.
    // Combat with a target that is neither the mate nor the player is reported as nothing.
    EnemyAggressiveScript* a = Combat(animal);
    if (a->enabled())
        return a->targetTransform.Get() == mate     ? Outcome::fightsMate
               : a->targetTransform.Get() == player ? Outcome::fightsPlayer
                                                    : Outcome::nothing;
    if (animal->GetComponent<EnemyEvasiveBehavior>()->enabled())
        return Outcome::flees;
    return Outcome::nothing;
}

TEST(WildPerimeter, ReactionsByTemperamentStealthAndCarriedPrey) {
    struct Case {
        const char* what;
        int kind;        // forest kind; -1 is the Alpha boss
        bool aggressive; // make the animal aggressive whatever its template says
        // "Player" and "Mate" pick those objects; any other text picks the SpawnEnabler sphere.
        const char* intruder;
        bool stealthed, carryingPrey;
        Outcome outcome;
    };
    // Rows work in pairs that differ in one point. The horse fights when nothing is carried, which
    // shows that the prey is what holds it back in the two rows before, and the wolf row after it
    // shows that prey matters to the horse alone of these two.
    const Case cases[] = {
        {"an evasive deer runs from the player", 1, false, "Player", false, false, Outcome::flees},
        {"an evasive deer runs from a herd member", 1, false, "Mate", false, false, Outcome::flees},
        {"an aggressive wolf takes on the player", 3, false, "Player", false, false, Outcome::fightsPlayer},
        {"an aggressive wolf takes on the herd member that came near", 3, false, "Mate", false, false,
         Outcome::fightsMate},
        {"a neutral boar ignores its perimeter", 2, false, "Player", false, false, Outcome::nothing},
        {"a boss ignores a herd member", -1, false, "Mate", false, false, Outcome::nothing},
        {"a boss wakes for the player", -1, false, "Player", false, false, Outcome::fightsPlayer},
        {"a stealthed player passes a wolf", 3, false, "Player", true, false, Outcome::nothing},
        {"a stealthed player's herd member passes a deer", 1, false, "Mate", true, false, Outcome::nothing},
        {"other volumes do not count", 3, false, "SpawnEnabler", false, false, Outcome::nothing},
        {"a wild horse meets a player carrying prey, stealthed or not", 9, true, "Player", true, true,
         Outcome::nothing},
        {"a wild horse meets a herd member while the player carries prey", 9, true, "Mate", false, true,
         Outcome::nothing},
        {"an aggressive wild horse fights when nothing is carried", 9, true, "Player", false, false,
         Outcome::fightsPlayer},
        {"carrying prey changes nothing for other kinds", 3, false, "Player", false, true,
         Outcome::fightsPlayer},
    };
    // One world serves all rows, so a row has to clear its flags and give its animal back before
    // the next begins.
    WildWorld w;
    w.Settle();
    GameObject& mate = w.scene().CreateObject("Mate");
    // The object has no components added here, so the tag is what makes it a herd member.
    mate.SetTag("Mate");
    GameObject& sphere = *w.scene().FindWithTag("SpawnEnabler");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* animal = nullptr;
        // Kept whole for the hand-back, since a draw may lend more animals than the one under
        // test. It stays empty for the boss.
        std::vector<ObjectRef> batch;
        if (c.kind < 0) {
            animal = w.scene().Spawn("BossAlpha", Vec3(0, 0, 30));
        } else {
            batch = w.sm->GetDinosaurs({c.kind}, false);
            ASSERT_FALSE(batch.empty());
            animal = batch.front().Get();
        }
        animal->transform().SetPosition(Vec3(0, 0, 30));
        // The loop does not set this back. All three horse rows ask for it, so none relies on what
        // an earlier row left behind.
        if (c.aggressive)
            Controller(animal)->myBehavior = EnemyBehaviorController::BehaveType::Aggressive;
        // Both flags must be in place before the breach, because the outcome is read straight
        // after it.
        w.pc()->isStealthed = c.stealthed;
        w.pc()->carryingPrey = c.carryingPrey;
        GameObject* intruder = std::string(c.intruder) == "Player" ? w.player
                               : std::string(c.intruder) == "Mate" ? &mate
                                                                   : &sphere;
        // No frame runs inside the loop, so the volume gets no chance to report and the outcome
        // comes from this call.
        Controller(animal)->PerimeterBreach(intruder);
        Outcome got = Observe(animal, w.player, &mate);
        EXPECT_EQ(got, c.outcome) << Name(got) << " instead of " << Name(c.outcome);
        w.pc()->isStealthed = w.pc()->carryingPrey = false;
        // Ends the reaction this row began before the animal is destroyed or pooled.
        Controller(animal)->TurnOffAllBehaviors();
        if (c.kind < 0)
            w.scene().Destroy(*animal);
        else
            w.sm->ReturnDinosaurs(batch);
    }
}

TEST(WildPerimeter, AFleeingFightingOrBeatenEvasiveAnimalIgnoresItsPerimeter) {
    WildWorld w;
    w.Settle();
    std::vector<ObjectRef> deer = w.sm->GetDinosaurs({1}, false);
    // One batch can hold fewer than three deer, so batches are added up until there is one for
    // each state.
    while (deer.size() < 3) {
        std::vector<ObjectRef> more = w.sm->GetDinosaurs({1}, false);
        deer.insert(deer.end(), more.begin(), more.end());
    }
    GameObject* fleeing = deer[0].Get();
    GameObject* fighting = deer[1].Get();
    GameObject* beaten = deer[2].Get();
    Controller(fleeing)->Flee(false);
    w.Seconds(6.0f); // halfway through its flight
    // Fighting and beating are set up after the 6 s wait, so both states are fresh when the breach
    // comes.
    Controller(fighting)->ActivateAgressiveBehavior(true);
    ASSERT_TRUE(Combat(beaten)->Bitten(1, false, true, false, false));
    for (GameObject* d : {fleeing, fighting, beaten})
        Controller(d)->PerimeterBreach(w.player);
    // A new breach would have restarted the flight's 10 s.
    w.Seconds(4.5f);
    // 6 + 4.5 = 10.5 s is past the flight's 10 s, so it has ended. Restarted at 6 s, it would have
    // run until 16 s and still be on here.
    EXPECT_FALSE(fleeing->GetComponent<EnemyEvasiveBehavior>()->enabled());
    EXPECT_TRUE(fleeing->GetComponent<EnemyIdleBehavior>()->enabled());
    // A flight begun by the breach would be just 4.5 s old and still enabled, so these two checks
    // would catch it.
    EXPECT_FALSE(fighting->GetComponent<EnemyEvasiveBehavior>()->enabled());
    EXPECT_FALSE(beaten->GetComponent<EnemyEvasiveBehavior>()->enabled());
}

TEST(WildPerimeter, TheVolumeReportsThePlayerWalkingIn) {
    WildWorld w;
    w.Settle();
    GameObject* wolf = w.sm->GetDinosaurs({3}, false).front().Get();
    wolf->transform().SetPosition(Vec3(0, 0, 0));
    // At 30 units the player is well outside the 10-unit perimeter, which shows that the wolf does
    // not start fighting without a breach.
    w.MovePlayer(Vec3(0, 0, -30));
    w.Frames(3);
    EXPECT_FALSE(Combat(wolf)->enabled());
    // Six units leaves a margin of 4 for any step the wolf took in the meantime.
    w.MovePlayer(Vec3(0, 0, -6)); // the wolf's perimeter is 10
    w.Frames(3);
    EXPECT_TRUE(Combat(wolf)->enabled());
    EXPECT_EQ(Combat(wolf)->targetTransform.Get(), w.player);
    EXPECT_TRUE(wolf->GetComponent<SmoothLookAt>()->enabled());
}

TEST(WildPerimeter, ANeutralAnimalFightsWhenMadeToReact) {
    WildWorld w;
    w.Settle();
    GameObject* boar = w.sm->GetDinosaurs({2}, false).front().Get();
    GameObject* deer = w.sm->GetDinosaurs({1}, false).front().Get();
    // A boar lets a plain breach pass, as the table above shows, but React makes it fight. The
    // evasive deer still answers with flight.
    Controller(boar)->React();
    Controller(deer)->React();
    EXPECT_TRUE(Combat(boar)->enabled());
    EXPECT_TRUE(deer->GetComponent<EnemyEvasiveBehavior>()->enabled());
    EXPECT_FALSE(deer->GetComponent<EnemyIdleBehavior>()->enabled());
}

TEST(WildPerimeter, AlwaysRunningAnimalsPickRunningAtEveryPaceChange) {
    WildWorld w;
    w.Settle();
    GameObject* deer = w.sm->GetDinosaurs({1}, false).front().Get();
    auto* idle = deer->GetComponent<EnemyIdleBehavior>();
    idle->alwayRun = true;
    // Repeated so that a pace that came out as normal just some of the time would be noticed.
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        idle->ChangeSpeed();
        EXPECT_EQ(idle->swimSpeed, EnemyIdleBehavior::Speed::normal);
    }
    // swimSpeed is checked right after the call, but moveSpeed gets 1.1 s to follow. The float
    // comparison then wants it to land on normalSpeed, not merely come near.
    w.Seconds(1.1f);
    EXPECT_FLOAT_EQ(idle->moveSpeed, idle->normalSpeed);
}

} // namespace
