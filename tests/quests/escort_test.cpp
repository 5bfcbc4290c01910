// Wrangled animals and their pen, riders carried to their destinations, and the train.

#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "quests/quest_animal.h"
#include "quests/quest_fixture.h"
#include "quests/train_script.h"
#include "quests/traveler_script.h"

namespace quests_test {
namespace {

using Band = QuestAnimal::Distance;

// The limits scale with the follow distance f and each belongs to the nearer band: up to f is
// tooclose, up to 2f close, up to 5f far, and beyond that toofar. With f = 2, a distance of 9 is
// 4.5 times f and still far, while 10.5 is 5.25 times f and toofar.
TEST(QuestAnimalTest, TheDistanceBandsAreMultiplesOfTheFollowDistance) {
    const std::vector<std::tuple<float, float, Band>> cases{
        {0.5f, 1.0f, Band::tooclose}, {1.0f, 1.0f, Band::tooclose}, {1.01f, 1.0f, Band::close},
        {2.0f, 1.0f, Band::close},    {2.01f, 1.0f, Band::far},     {5.0f, 1.0f, Band::far},
        {5.01f, 1.0f, Band::toofar},  {9.0f, 2.0f, Band::far},      {10.5f, 2.0f, Band::toofar}};
    for (auto [d, f, band] : cases)
        EXPECT_EQ(QuestAnimal::BandFor(d, f), band) << d << " / " << f;
}

struct Wrangle : QuestGame {
    QuestGiver& rancher() { return Giver("Rancher"); }
    platform::Vec3 pen() { return scene().Find("PenZone")->transform().position(); }
    // Puts a quest animal straight into the scene without any giver handing it out, so a test can
    // have one while no quest is under way. The check is an EXPECT because gtest's fatal
    // assertions can't be used in a function that returns a value.
    QuestAnimal& Spawn(platform::Vec3 at) {
        platform::GameObject* o = scene().Spawn("QuestSheep", at);
        EXPECT_NE(o, nullptr);
        return *o->GetComponent<QuestAnimal>();
    }
};

TEST(QuestAnimalTest, TouchingAnAnimalMakesItFollowOnceAndItKeepsItsBands) {
    Wrangle game;
    game.Start();
    QuestAnimal& sheep = game.Spawn(platform::Vec3(10.0f, 0.0f, 10.0f));
    game.Frames(2);
    // Stops 1.2 units short of the animal, close enough for the horse's detector to reach it
    // without standing on it.
    game.Place(platform::Vec3(10.0f, 0.0f, 8.8f));
    ASSERT_TRUE(sheep.lockedOn) << "the eat detector did not reach the animal";
    EXPECT_EQ(sheep.playerTransform.Get(), &game.horse().gameObject());
    // The distance lies between 0.5 and 2. The second StartFollowing must leave it exactly as it
    // was, since the bands are multiples of it and would shift under an animal that is already
    // following.
    float f = sheep.followDistance;
    EXPECT_GE(f, 0.5f);
    EXPECT_LE(f, 2.0f);
    sheep.StartFollowing(&game.horse().transform());
    EXPECT_EQ(sheep.followDistance, f);

    // Far off: it runs at three times its speed; near: it stands.
    game.Place(platform::Vec3(40.0f, 0.0f, 10.0f));
    // The horse is now about 30 units off. Even with the largest follow distance of 2, toofar
    // begins at 10, so the expected band doesn't depend on which distance the animal got.
    game.Seconds(0.35);
    EXPECT_EQ(sheep.playerDistance, Band::toofar);
    EXPECT_EQ(sheep.enemyMovementState, QuestAnimal::Directions::forward);
    EXPECT_EQ(sheep.curMoveSpeed, 3.0f * sheep.movementSpeed);
    float before =
        platform::math::Distance(sheep.transform().position(), game.horse().transform().position());
    game.Seconds(1.0);
    float after = platform::math::Distance(sheep.transform().position(), game.horse().transform().position());
    EXPECT_LT(after, before - 5.0f);
    // Long enough to catch up with a horse that stands still. The animal stops in the close band,
    // so the limit is 2f plus 1.5 units of slack: 2.5 units for f = 0.5 and 5.5 for f = 2.
    game.Seconds(8.0);
    EXPECT_EQ(sheep.enemyMovementState, QuestAnimal::Directions::still);
    EXPECT_LE(platform::math::Distance(sheep.transform().position(), game.horse().transform().position()),
              2.0f * f + 1.5f);
}

TEST(QuestAnimalTest, ThePenCountsAnimalsOnlyWhileItsGiversQuestIsUnderWay) {
    Wrangle game;
    game.Start();
    QuestGiver& rancher = game.rancher();
    // Not under way: the animal walks in and stays.
    QuestAnimal& early = game.Spawn(game.pen());
    game.Frames(3);
    EXPECT_FALSE(early.gameObject().isDestroyed());
    EXPECT_EQ(rancher.curCompletionAmount, 0);
    // Taken out before the quest is accepted, so that this animal can't play any part in the
    // counts that follow.
    game.scene().Destroy(early.gameObject());

    game.TalkTo(rancher);
    EXPECT_EQ(game.Text("questObjectiveLabel"), "Wrangle x4");
    ASSERT_TRUE(game.Press("AcceptQuest"));
    game.Seconds(0.6);
    std::vector<platform::GameObject*> herd = game.ItemsOf(rancher);
    ASSERT_EQ(herd.size(), 4u);
    // Each placed animal holds one mission spot until it is penned. With four out, 60 are free;
    // the first one penned makes 61 and the fourth 64, which is the 61 + n checked in the loop.
    EXPECT_EQ(game.sm().possibleMissionSpots.size(), 60u);
    for (size_t n = 0; n < herd.size(); ++n) {
        SCOPED_TRACE(n);
        platform::GameObject& animal = *herd[n];
        // Both refs are taken while the animal still exists. Penning destroys it, after which the
        // plain reference must not be used, but an ObjectRef can still be tested and turns false.
        platform::ObjectRef alive = &animal;
        platform::ObjectRef icon = animal.GetComponent<QuestAnimal>()->myMapSprite;
        // Touched where it waits, it follows; led to the pen, it is counted and leaves.
        game.Place(animal.transform().position() - platform::Vec3(0.0f, 0.0f, 1.2f));
        ASSERT_TRUE(animal.GetComponent<QuestAnimal>()->lockedOn);
        EXPECT_FALSE(icon->activeSelf());
        // Moved into the pen directly instead of being led there, so the count doesn't depend on
        // how well the animal follows over a long way.
        animal.transform().SetPosition(game.pen());
        game.Frames(3);
        EXPECT_FALSE(alive);
        // The count is read from the store as well as from the giver's progress, so progress has
        // to be saved at every animal and not only when the quest completes.
        EXPECT_EQ(game.Int("0RancherQuestCurCompletion"), static_cast<int>(n) + 1);
        EXPECT_EQ(game.sm().possibleMissionSpots.size(), 61u + n);
    }
    EXPECT_EQ(rancher.myQuestStatus, Status::completed);
    // Any quest animal counts, even one nobody placed.
    rancher.myQuestStatus = Status::inProgress;
    // Status and count are set by hand rather than by accepting again, so no new herd is placed
    // and the spawned animal is the only one that can raise the count from 0 to 1.
    rancher.curCompletionAmount = 0;
    game.Spawn(game.pen());
    game.Frames(3);
    EXPECT_EQ(rancher.curCompletionAmount, 1);
}

struct Transport : QuestGame {
    QuestGiver& north() { return Giver("Northbound Rider"); }
    QuestGiver& south() { return Giver("Southbound Rider"); }
    TravelerScript& rider() { return *north().myTravelScript; }
    // The index is the same one that myCurPosition and myDestinationPos hold. It looks in the
    // northbound rider's own list, so a position of the other rider has to be looked up through
    // that rider's script.
    platform::Vec3 Destination(int i) {
        return rider().destinations[static_cast<size_t>(i)]->transform().position();
    }
};

TEST(TransportTest, ARiderIsCarriedToADrawnDestinationWhileTheOtherRiderWaits) {
    Transport game;
    game.Start();
    TravelerScript& rider = game.rider();
    // Read before the quest is accepted, because arrival overwrites myCurPosition with the
    // destination.
    int from = rider.myCurPosition;
    EXPECT_LT(platform::math::Distance(game.north().transform().position(), game.Destination(from)), 3.0f);
    game.TalkTo(game.north());
    EXPECT_EQ(game.Text("questObjectiveLabel"), "Reach the destination!");
    EXPECT_EQ(game.Text("questItemLabel"), "");
    ASSERT_TRUE(game.Press("AcceptQuest"));

    int to = rider.myDestinationPos;
    EXPECT_NE(to, from);
    EXPECT_TRUE(rider.IsSeated());
    EXPECT_TRUE(game.horse().isCarryingPassenger);
    // The destination's trigger is on only for the length of the ride: it is enabled here and must
    // be off again after arrival.
    EXPECT_TRUE(
        rider.destinations[static_cast<size_t>(to)]->GetComponent<platform::SphereCollider>()->enabled());
    EXPECT_TRUE(game.scene().Find("TransportRing"));
    EXPECT_EQ(game.Text("missionItemLabels[0]"), "Destination:");
    EXPECT_EQ(game.Text("missionProgessLabels[0]"), "0/1");
    platform::GameObject* icon = game.hud().Find("allQuestIcons[0][0]");
    ASSERT_TRUE(icon && icon->activeSelf());
    // The icon's x is the world x times 0.39, so a destination at x = 100 would be drawn at 39.
    EXPECT_FLOAT_EQ(icon->GetComponent<platform::Widget>()->position.x, game.Destination(to).x * 0.39f);
    // Only one rider can be on the horse, so the other giver drops to idle and shows no symbol
    // until this ride ends, when it returns to readyToStart with its first symbol lit.
    EXPECT_EQ(game.south().myQuestStatus, Status::idle);
    for (const platform::ObjectRef& symbol : game.south().questStatusObjects)
        EXPECT_FALSE(symbol->activeSelf());
    for (const platform::ObjectRef& symbol : game.north().questStatusObjects)
        EXPECT_FALSE(symbol->activeSelf());

    // The rider rides along, and no lying down on the way.
    game.Place(platform::Vec3(0.0f, 0.0f, -10.0f));
    EXPECT_LT(platform::math::Distance(rider.transform().position(), game.horse().transform().position()),
              2.0f);

    // Placing the horse on the destination is enough to finish the ride, since the seated rider
    // comes along with it.
    game.Place(game.Destination(to));
    EXPECT_EQ(game.north().myQuestStatus, Status::completed);
    EXPECT_FALSE(rider.IsSeated());
    EXPECT_FALSE(game.horse().isCarryingPassenger);
    EXPECT_EQ(rider.myCurPosition, to);
    EXPECT_FALSE(
        rider.destinations[static_cast<size_t>(to)]->GetComponent<platform::SphereCollider>()->enabled());
    EXPECT_FALSE(icon->activeSelf());
    EXPECT_EQ(game.south().myQuestStatus, Status::readyToStart);
    EXPECT_TRUE(game.south().questStatusObjects[0]->activeSelf());

    // Set down beside the horse, it can be talked to at once.
    game.Frames(3);
    ASSERT_TRUE(game.Press("ActivateQuestGiver"));
    EXPECT_EQ(game.Text("questObjectiveLabel"), "Transport Finished!");
    int experience = game.sm().curExperience;
    ASSERT_TRUE(game.Press("FinishQuest"));
    EXPECT_EQ(game.sm().curExperience, experience + 250);
}

TEST(TransportTest, ARideArrivedButNotYetRewardedKeepsItsRewardWhileTheOtherRiderTravels) {
    Transport game;
    game.Start();
    game.TalkTo(game.north());
    ASSERT_TRUE(game.Press("AcceptQuest"));
    game.Place(game.Destination(game.rider().myDestinationPos));
    ASSERT_EQ(game.north().myQuestStatus, Status::completed);

    game.WalkAway();
    game.TalkTo(game.south());
    ASSERT_TRUE(game.Press("AcceptQuest"));
    EXPECT_TRUE(game.south().myTravelScript->IsSeated());
    // Accepting the second ride sends a waiting giver to idle, but one that is completed must be
    // left alone; otherwise its unpaid reward would be lost. It also keeps its own panel, so the
    // new ride takes the second one.
    EXPECT_EQ(game.north().myQuestStatus, Status::completed);
    EXPECT_TRUE(game.north().questStatusObjects[2]->activeSelf());
    EXPECT_TRUE(game.Visible("missionPanels[0]"));
    EXPECT_TRUE(game.Visible("missionPanels[1]"));

    // Carried home, the first rider still pays and gives its panel back.
    TravelerScript& south = *game.south().myTravelScript;
    // Uses the southbound rider's own list, because Destination() reads the northbound one.
    game.Place(south.destinations[static_cast<size_t>(south.myDestinationPos)]->transform().position());
    ASSERT_EQ(game.south().myQuestStatus, Status::completed);
    game.WalkAway();
    game.TalkTo(game.north());
    EXPECT_EQ(game.Text("questObjectiveLabel"), "Transport Finished!");
    int experience = game.sm().curExperience;
    ASSERT_TRUE(game.Press("FinishQuest"));
    EXPECT_EQ(game.sm().curExperience, experience + 250);
    // The panel is given back when the reward is paid, not on arrival: it was still visible above
    // while the quest stood at completed.
    EXPECT_FALSE(game.Visible("missionPanels[0]"));
}

TEST(TransportTest, ADestinationReachedWithoutTheRiderSeatedDoesNothing) {
    Transport game;
    game.Start();
    TravelerScript& rider = game.rider();
    int other = TravelerScript::OtherDestination(rider.myCurPosition, 0);
    // Switched on by hand, as accepting a ride would do. With the trigger live, the missing
    // passenger is the only thing left that can keep the arrival from counting.
    rider.destinations[static_cast<size_t>(other)]->GetComponent<platform::SphereCollider>()->SetEnabled(
        true);
    game.north().transform().SetPosition(game.Destination(other));
    game.Frames(3);
    EXPECT_EQ(game.north().myQuestStatus, Status::readyToStart);
    EXPECT_EQ(game.north().curCompletionAmount, 0);
}

// The draw numbers the destinations with the current one left out, so a draw below the current
// index stands as it is and any other moves up by one. From 1, draw 0 gives 0 and draw 1 gives 2,
// which means the current place can never come up.
TEST(TransportTest, TheDestinationIsDrawnFromTheOthers) {
    const std::vector<std::tuple<int, int, int>> cases{{0, 0, 1}, {0, 1, 2}, {1, 0, 0},
                                                       {1, 1, 2}, {2, 0, 0}, {2, 1, 1}};
    for (auto [current, draw, chosen] : cases)
        EXPECT_EQ(TravelerScript::OtherDestination(current, draw), chosen) << current << " " << draw;
}

TEST(TransportTest, ARiderWithOnlyOneDestinationOffersNoRide) {
    Transport game;
    game.StartWith([&game] { game.rider().destinations.resize(1); });
    QuestGiver& north = game.north();
    EXPECT_EQ(north.myQuestStatus, Status::idle);
    game.TalkTo(north);
    EXPECT_FALSE(game.Visible("questDescriptionPanel"));
    // The panel never opened, so the giver is selected and made ready by hand. This shows that
    // AcceptQuest itself turns the ride down, without relying on the status or the panel to
    // prevent the call.
    game.sm().curQuestGiver = &north;
    north.myQuestStatus = Status::readyToStart;
    game.sm().AcceptQuest();
    EXPECT_EQ(north.myQuestStatus, Status::readyToStart);
    EXPECT_FALSE(game.horse().isCarryingPassenger);
    // When the other rider's ride ends, it still has nowhere to go.
    north.myQuestStatus = Status::idle;
    north.ActivateQuestGiver();
    EXPECT_EQ(north.myQuestStatus, Status::idle);
}

TEST(TrainTest, TheRepairedTrainRunsOutThirtySecondsAndBackTen) {
    QuestGame game;
    game.Start();
    QuestGiver& master = game.Giver("Station Master");
    TrainScript& train = *master.myTrainScript;
    // Both positions are noted before the train moves; the last check compares its final place
    // with the first of them.
    platform::Vec3 rest = train.transform().position();
    platform::Vec3 back = train.returnStartTransform->transform().position();
    game.sm().curQuestGiver = &master;
    game.sm().AcceptQuest();
    game.Seconds(0.6);
    // Each part is made the current collect object and completed directly, so the quest is
    // finished without riding to the parts.
    for (platform::GameObject* part : game.ItemsOf(master)) {
        game.sm().curCollectObject = part;
        game.sm().CollectingComplete();
    }
    ASSERT_EQ(master.myQuestStatus, Status::completed);
    game.sm().FinishQuest();
    // The train sets off about one second after the reward: still at rest after 0.9 seconds,
    // running after 1.1.
    game.Seconds(0.9);
    EXPECT_FALSE(train.isActive);
    game.Seconds(0.2);
    ASSERT_TRUE(train.isActive);
    EXPECT_TRUE(train.trainSound->mainPlaying());
    platform::Vec3 a = train.transform().position();
    game.Frames(10);
    // Ten frames cover 5 units, so the train moves at a steady 0.5 units a frame.
    EXPECT_NEAR(platform::math::Distance(a, train.transform().position()), 5.0f, 1e-3f);
    game.Seconds(30.0);
    EXPECT_TRUE(train.isActive);
    // Back on its way in: it left the return start a few seconds ago, heading for the station.
    EXPECT_LT(platform::math::Distance(train.transform().position(), back), 300.0f);
    // More than 40 seconds have now passed since departure, so the thirty out and the ten back are
    // both over. The train must be silent and within 2 units of where it first stood.
    game.Seconds(10.0);
    EXPECT_FALSE(train.isActive);
    EXPECT_FALSE(train.trainSound->mainPlaying());
    EXPECT_LT(platform::math::Distance(train.transform().position(), rest), 2.0f);
}

} // namespace
} // namespace quests_test
