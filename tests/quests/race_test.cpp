// Races on the real scene: the opponent runs the drawn track while the horse passes the checkpoints.

#include <gtest/gtest.h>

#include "platform/physics/collider.h"
#include "quests/quest_fixture.h"
#include "quests/race_script.h"

namespace quests_test {
namespace {

// Runs races from offer to reward by setting the horse down on the checkpoints while the opponent
// runs its track. The current track, checkpoint and opponent live in SimManager, so Accept has to
// come before RunTheTrack, which reads them and stops once the racer's quest is no longer under
// way. The shortcuts are for the Meadow Racer, and the Hill Racer serves as the second racer. The
// last tests look at the opponent alone: its start point, pace, steering and ground ray.
struct Race : QuestGame {
    QuestGiver& racer() { return Giver("Meadow Racer"); }
    RaceScript& opponent() { return *racer().gameObject().GetComponent<RaceScript>(); }

    // Walks off first so that the racer is met anew, and checks the objective to be sure a race is
    // on offer. A failed ASSERT leaves this helper but not the test that called it.
    void Accept(QuestGiver& g) {
        WalkAway();
        TalkTo(g);
        ASSERT_EQ(Text("questObjectiveLabel"), "Win the race!");
        ASSERT_TRUE(Press("AcceptQuest"));
    }
    // Goes over the tracks of all start points, not just the current one, so a checkpoint left on
    // by an earlier race is counted too. A checkpoint listed in two tracks would count twice.
    int EnabledCheckpoints() {
        int n = 0;
        for (const SimManager::PositionTracks& from : sm().allRaceTracks)
            for (const SimManager::RaceTrack& t : from.positionsRacetracks)
                for (const platform::ObjectRef& w : t.trackWaypoints)
                    n += w->GetComponent<platform::SphereCollider>()->enabled() ? 1 : 0;
        return n;
    }
    // Gallops through every checkpoint as it lights up.
    void RunTheTrack() {
        QuestGiver& g = racer();
        // Passing the last checkpoint ends the quest, and with it the loop, before curCheckpoint
        // is used as an index again. The guard stops after 20 turns if a checkpoint does not
        // register.
        for (int guard = 0; g.myQuestStatus == Status::inProgress && guard < 20; ++guard) {
            const SimManager::RaceTrack& track = sm().curRaceTrack;
            Place(track.trackWaypoints[static_cast<size_t>(sm().curCheckpoint)]->transform().position());
        }
    }
};

TEST(RaceTest, PassingTheLastCheckpointWhileTheOpponentRunsWinsTheRace) {
    Race game;
    game.Start();
    QuestGiver& racer = game.racer();
    // Item and start point are noted before the race, because accepting moves curStartPoint on and
    // finishing draws another item.
    int item = racer.questItemIndex;
    int start = game.opponent().curStartPoint;
    game.Accept(racer);
    // A copy, not a reference: it is still needed after the second race has replaced curRaceTrack.
    const SimManager::RaceTrack track = game.sm().curRaceTrack;
    int checkpoints = static_cast<int>(track.trackWaypoints.size());
    EXPECT_EQ(racer.totalCompletionAmount, checkpoints);
    EXPECT_EQ(game.Text("missionItemLabels[0]"), "Checkpoints:");
    EXPECT_EQ(game.Text("missionProgessLabels[0]"), "0/" + std::to_string(checkpoints));
    // Only the next checkpoint has its collider on, and the others follow one at a time.
    EXPECT_EQ(game.EnabledCheckpoints(), 1);
    EXPECT_TRUE(track.trackWaypoints[0]->GetComponent<platform::SphereCollider>()->enabled());
    EXPECT_FALSE(game.opponent().HasFinished());
    // The next race begins where this one ends, from one of the tracks listed there.
    EXPECT_EQ(game.opponent().curStartPoint, track.destinationIndex);
    // The current track is a value of its own, so it is recognised by its list of waypoints and
    // not by its address.
    bool listed = false;
    for (const SimManager::RaceTrack& t :
         game.sm().allRaceTracks[static_cast<size_t>(start)].positionsRacetracks)
        listed = listed || t.trackWaypoints == track.trackWaypoints;
    EXPECT_TRUE(listed);

    game.RunTheTrack();
    EXPECT_EQ(racer.myQuestStatus, Status::completed);
    EXPECT_FALSE(game.opponent().HasFinished());
    EXPECT_EQ(game.EnabledCheckpoints(), 0);
    EXPECT_EQ(game.Int("0Meadow RacerQuestStatus"), 2);

    game.WalkAway();
    game.TalkTo(racer);
    EXPECT_EQ(game.Text("questObjectiveLabel"), "Won the race!");
    EXPECT_EQ(game.Text("questRewardLabel"), "250");
    int experience = game.sm().curExperience;
    ASSERT_TRUE(game.Press("FinishQuest"));
    EXPECT_EQ(game.sm().curExperience, experience + 250);
    EXPECT_EQ(game.Int("0Meadow Racer" + std::to_string(item) + "QuestLevel"), 2);
    EXPECT_EQ(game.Int("0Meadow RacerQuestItem"), racer.questItemIndex);
    EXPECT_EQ(racer.myQuestStatus, Status::idle);

    // The second race starts at the end of the first.
    game.Seconds(30.0);
    // Read before accepting, which at once moves curStartPoint to the end of the new track.
    int second = game.opponent().curStartPoint;
    game.Accept(racer);
    bool fromThere = false;
    for (const SimManager::RaceTrack& t :
         game.sm().allRaceTracks[static_cast<size_t>(second)].positionsRacetracks)
        fromThere = fromThere || t.trackWaypoints == game.sm().curRaceTrack.trackWaypoints;
    EXPECT_TRUE(fromThere);
    EXPECT_EQ(second, track.destinationIndex);
}

TEST(RaceTest, ArrivingAfterTheOpponentLosesAndPaysNothing) {
    Race game;
    game.Start();
    QuestGiver& racer = game.racer();
    int item = racer.questItemIndex;
    game.Accept(racer);
    // Waits in steps of a second and stops as soon as the opponent is done, with 120 s as the
    // limit. The horse stays away from the checkpoints meanwhile.
    for (int s = 0; s < 120 && !game.opponent().HasFinished(); ++s)
        game.Seconds(1.0);
    ASSERT_TRUE(game.opponent().HasFinished()) << "the opponent never reached the end of its track";
    EXPECT_EQ(racer.myQuestStatus, Status::inProgress); // no time limit
    game.RunTheTrack();
    EXPECT_EQ(racer.myQuestStatus, Status::failed);
    // A lost race is stored as 2, just like a won one. The difference between them is in
    // myQuestStatus alone.
    EXPECT_EQ(game.Int("0Meadow RacerQuestStatus"), 2);

    game.WalkAway();
    game.TalkTo(racer);
    EXPECT_EQ(game.Text("questObjectiveLabel"), "Lost the race!");
    EXPECT_EQ(game.Text("questRewardLabel"), "0");
    EXPECT_EQ(game.Text("quesDescriptionLabel"), "Better luck next time!");
    int experience = game.sm().curExperience;
    ASSERT_TRUE(game.Press("FinishQuest"));
    EXPECT_EQ(game.sm().curExperience, experience);
    EXPECT_EQ(game.Text("experienceGainLabel"), "+0 EXP Quest Failed!");
    // A loss does not raise the level, so no level key is written for the item.
    EXPECT_FALSE(game.Has("0Meadow Racer" + std::to_string(item) + "QuestLevel"));
    EXPECT_EQ(game.Int("0Meadow RacerQuestItem"), racer.questItemIndex);
    EXPECT_EQ(game.Int("0Meadow RacerQuestStatus"), 0);
    EXPECT_EQ(racer.myQuestStatus, Status::idle);
}

TEST(RaceTest, ALaterCheckpointPassedEarlyCountsForNothing) {
    Race game;
    game.Start();
    game.opponent().curStartPoint = 0; // both tracks from here have more than one checkpoint
    game.Accept(game.racer());
    const SimManager::RaceTrack& track = game.sm().curRaceTrack;
    ASSERT_GT(track.trackWaypoints.size(), 1u);
    // The second checkpoint is still switched off while the first is awaited, so standing in it
    // must change neither the count nor the current checkpoint.
    game.Place(track.trackWaypoints[1]->transform().position());
    EXPECT_EQ(game.racer().curCompletionAmount, 0);
    EXPECT_EQ(game.sm().curCheckpoint, 0);
}

TEST(RaceTest, AOneCheckpointTrackStartsAndFinishesAtThatCheckpoint) {
    Race game;
    game.Start();
    QuestGiver& racer = game.racer();
    RaceScript& opponent = game.opponent();
    SimManager& sm = game.sm();
    // Races from the second start point until the one-checkpoint track comes up.
    for (int tries = 0; tries < 40; ++tries) {
        // Each try takes a panel, so the last one is given back first. Without this, the three
        // panels would be used up after three tries.
        racer.LoseQuestPanel();
        racer.myQuestStatus = Status::readyToStart;
        opponent.curStartPoint = 1;
        // The position is set along with the index, so the opponent really stands at the point its
        // race is said to start from.
        opponent.transform().SetPosition(opponent.startPoints[1]->transform().position());
        sm.curQuestGiver = &racer;
        sm.AcceptQuest();
        if (sm.curRaceTrack.trackWaypoints.size() == 1)
            break;
    }
    // The track is drawn at random, so the loop may in principle end without the wanted one, and
    // the checks below would mean nothing then.
    ASSERT_EQ(sm.curRaceTrack.trackWaypoints.size(), 1u);
    EXPECT_EQ(racer.totalCompletionAmount, 1);
    EXPECT_EQ(game.EnabledCheckpoints(), 1);
    // The same checkpoint is the first and the last here, so reaching it once completes the race.
    game.Place(sm.curRaceTrack.trackWaypoints[0]->transform().position());
    EXPECT_EQ(racer.myQuestStatus, Status::completed);
    EXPECT_EQ(game.EnabledCheckpoints(), 0);
}

TEST(RaceTest, OneRaceAtATime) {
    Race game;
    game.Start();
    game.Accept(game.racer());
    QuestGiver& other = game.Giver("Hill Racer");
    game.WalkAway();
    game.TalkTo(other);
    // Two panels are still free, yet the second race gets the same refusal as a full list, since
    // there is room for just one current track and opponent.
    EXPECT_EQ(game.Text("quesDescriptionLabel"), "Looks like you are on too many quests right now!");
    EXPECT_TRUE(game.Visible("questDismissButtonsPanel"));
    EXPECT_FALSE(game.Visible("questStartButtonsPanel"));
    // Goes past the hidden button straight to the operation, which has to refuse the second race
    // by itself.
    game.scene().entryPoints().Call("AcceptQuest");
    EXPECT_EQ(other.myQuestStatus, Status::readyToStart);
    EXPECT_EQ(game.sm().curRaceOpponent.Get(), &game.opponent());
}

TEST(RaceTest, ReloadingDuringARaceOffersANewOneFromAFreshStart) {
    Race game;
    game.Start();
    game.Accept(game.racer());
    game.Place(game.sm().curRaceTrack.trackWaypoints[0]->transform().position());
    // The race must have some progress, so that the zero count after the reload shows it was
    // dropped and not carried over.
    ASSERT_EQ(game.racer().curCompletionAmount, 1);

    game.Restart();
    QuestGiver& racer = game.racer();
    EXPECT_EQ(racer.myQuestStatus, Status::readyToStart);
    EXPECT_EQ(game.Int("0Meadow RacerQuestStatus"), 0);
    // An opponent that is not racing counts as finished.
    EXPECT_TRUE(game.opponent().HasFinished());
    EXPECT_EQ(game.EnabledCheckpoints(), 0);
    EXPECT_FALSE(game.Visible("missionPanels[0]"));
    // Standing on its drawn start point.
    platform::Vec3 at = game.opponent()
                            .startPoints[static_cast<size_t>(game.opponent().curStartPoint)]
                            ->transform()
                            .position();
    EXPECT_LT(platform::math::Distance(racer.transform().position(), at), 4.0f);
    game.Accept(racer);
    EXPECT_EQ(racer.curCompletionAmount, 0);
    EXPECT_EQ(game.Text("missionProgessLabels[0]"), "0/" + std::to_string(racer.totalCompletionAmount));
}

// As 2 is stored for a win and a loss alike, a load cannot tell whether a reward is due. The racer
// goes back to offering, and neither a level nor a reward line may appear.
TEST(RaceTest, AWonRaceLeftAtLoadIsOfferedAgainWithoutItsReward) {
    Race game;
    game.store->SetInt("0Meadow RacerQuestStatus", 2);
    game.store->SetInt("0Meadow RacerQuestItem", 0);
    game.Start();
    EXPECT_EQ(game.racer().myQuestStatus, Status::readyToStart);
    EXPECT_EQ(game.Int("0Meadow RacerQuestStatus"), 0);
    EXPECT_FALSE(game.Has("0Meadow Racer0QuestLevel"));
    for (const auto& [time, event] : game.scene().host().events)
        EXPECT_EQ(event.find("Quest Completed!"), std::string::npos) << event;
}

TEST(RaceTest, TheRacersStartOnDifferentStartPoints) {
    // Start points are drawn from the seed, so several seeds are tried to keep one lucky draw from
    // passing the test.
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        Race game;
        game.Start(seed);
        RaceScript& hill = *game.Giver("Hill Racer").gameObject().GetComponent<RaceScript>();
        EXPECT_NE(game.opponent().curStartPoint, hill.curStartPoint);
        // The distance is the one within which TalkTo moves other givers aside, so racers at their
        // start points do not get in each other's way.
        EXPECT_GT(
            platform::math::Distance(game.opponent().transform().position(), hill.transform().position()),
            8.0f);
    }
}

TEST(RaceTest, TheOpponentsPaceGrowsWithTheLevel) {
    // The speeds lie on a straight line, 0.52 plus the level divided by 70. Level 35 gives 0.52 +
    // 0.5 = 1.02, and the line goes on up to level 100 without a cap.
    const std::vector<std::pair<int, float>> cases{{1, 0.5342857f}, {35, 1.02f}, {100, 1.9485714f}};
    for (auto [level, speed] : cases)
        EXPECT_NEAR(RaceScript::SpeedForLevel(level), speed, 1e-5f) << level;
}

TEST(RaceTest, TheOpponentHoldsItsHeadingNearAWaypointAndTurnsTowardAFarOne) {
    Race game;
    game.Start();
    RaceScript& opponent = game.opponent();
    platform::Transform& t = opponent.transform();
    platform::GameObject& near = game.scene().CreateObject("NearPoint");
    platform::GameObject& far = game.scene().CreateObject("FarPoint");
    // Both points lie exactly to the right, so they differ in distance alone: 4 units is too near
    // to turn for, 40 is not.
    near.transform().SetPosition(t.position() + t.right() * 4.0f);
    far.transform().SetPosition(t.position() + t.right() * 40.0f);
    float yaw = t.eulerAngles().y;
    opponent.SetNewWaypoint(&near);
    // Called directly, so that exactly one step of steering is measured.
    opponent.Update();
    EXPECT_NEAR(t.eulerAngles().y, yaw, 1e-3f);
    opponent.SetNewWaypoint(&far);
    opponent.Update();
    // The difference is taken around the circle, so a turn from 350 to 10 degrees counts as 20 and
    // not as -340. The upper bound of 90 shows that one step does not swing the whole way round to
    // the point.
    float turned = platform::math::DeltaAngle(yaw, t.eulerAngles().y);
    EXPECT_GT(turned, 5.0f);
    EXPECT_LT(turned, 90.0f);
    opponent.SetNewWaypoint(platform::ObjectRef());
}

// An opponent remembers what its ground ray met while the colliders with no body stay as they were: that
// holds only while nothing on its ray's layers moves with a body.
TEST(RaceTest, TheOpponentsGroundRayMeetsOnlyCollidersWithNoBody) {
    Race game;
    game.Start();
    uint32_t mask = 0;
    for (RaceScript* r : game.scene().FindComponents<RaceScript>(true))
        mask |= r->rayLayerMask;
    // With an empty mask the loop below would skip all colliders and prove nothing.
    ASSERT_NE(mask, 0u);
    int onRayLayers = 0;
    for (platform::Collider* c : game.scene().FindComponents<platform::Collider>(true)) {
        // The mask has one bit for each layer, so layer 3 is tested with 8.
        if (!(mask & (1u << c->gameObject().layer())))
            continue;
        ++onRayLayers;
        EXPECT_EQ(c->attachedRigidbody(), nullptr) << c->gameObject().name();
    }
    EXPECT_GT(onRayLayers, 0);
}

} // namespace
} // namespace quests_test
