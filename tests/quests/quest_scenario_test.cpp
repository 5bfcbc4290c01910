// A player's afternoon through the headless host's scenario commands: one quest of every kind taken and
// finished through the HUD, then the slot reset.

#include <gtest/gtest.h>

#include <cstdio>

#include "quests/quest_fixture.h"
#include "quests/race_script.h"
#include "quests/traveler_script.h"
#include "support/scenario.h"

namespace quests_test {
namespace {

struct Tour : QuestGame {
    std::vector<nlohmann::json> dumps;

    void Run(const std::string& script) {
        for (nlohmann::json& d : support::RunScenario(*host, script))
            dumps.push_back(std::move(d));
    }
    static std::string At(platform::Vec3 p) {
        char line[96];
        std::snprintf(line, sizeof line, "teleport %.3f %.3f %.3f\n", p.x, p.y, p.z);
        return line;
    }
    void Talk(QuestGiver& g, const std::string& button) {
        Run(At(platform::Vec3(0.0f, 0.0f, -10.0f)) + "frames 5\n" +
            At(g.transform().position() + platform::Vec3(0.0f, 0.0f, -2.0f)) + "frames 5\n" +
            "press ActivateQuestGiver\npress " + button + "\n");
    }
    // Stands with the mouth over a thing on the ground.
    void Reach(platform::GameObject& thing) {
        platform::Vec3 forward = horse().transform().forward();
        forward.y = 0.0f;
        Run(At(thing.transform().position() - platform::math::Normalized(forward)) + "frames 5\n");
    }
    // Holds the collect button over an item; the button goes with the item.
    void Gather(platform::GameObject& item) {
        Reach(item);
        Run("hold StartCollecting\nwait 2.2\n");
    }
};

TEST(QuestScenarioTest, OneQuestOfEveryKindThroughTheHudThenAReset) {
    Tour game;
    game.Start(7);
    int gained = 0;

    // Collect and retrieve: items placed at mission spots, gathered by holding the collect button.
    for (const char* name : {"Orchard Keeper", "Blacksmith"}) {
        SCOPED_TRACE(name);
        QuestGiver& g = game.Giver(name);
        game.Talk(g, "AcceptQuest");
        game.Run("wait 1\n");
        std::vector<platform::GameObject*> items = game.ItemsOf(g);
        ASSERT_EQ(static_cast<int>(items.size()), g.totalCompletionAmount);
        for (platform::GameObject* item : items)
            game.Gather(*item);
        ASSERT_EQ(g.myQuestStatus, Status::completed);
        gained += g.questExperienceGain;
        game.Talk(g, "FinishQuest");
    }

    // Wrangle: touch each animal, lead it to the gap in the fence, then into the pen.
    QuestGiver& rancher = game.Giver("Rancher");
    game.Talk(rancher, "AcceptQuest");
    game.Run("wait 1\n");
    std::vector<platform::GameObject*> animals = game.ItemsOf(rancher);
    ASSERT_EQ(animals.size(), 4u);
    for (platform::GameObject* animal : animals) {
        game.Reach(*animal);
        game.Run(Tour::At(platform::Vec3(-80.0f, 0.0f, -44.0f)) + "wait 10\n" +
                 Tour::At(platform::Vec3(-80.0f, 0.0f, -56.0f)) + "wait 4\n");
    }
    ASSERT_EQ(rancher.curCompletionAmount, 4);
    ASSERT_EQ(rancher.myQuestStatus, Status::completed);
    gained += rancher.questExperienceGain;
    game.Talk(rancher, "FinishQuest");

    // Transport: the rider sits on the horse until its destination.
    QuestGiver& rider = game.Giver("Northbound Rider");
    game.Talk(rider, "AcceptQuest");
    TravelerScript& travel = *rider.myTravelScript;
    ASSERT_TRUE(travel.IsSeated());
    game.Run(
        Tour::At(travel.destinations[static_cast<size_t>(travel.myDestinationPos)]->transform().position()) +
        "frames 5\npress ActivateQuestGiver\npress FinishQuest\n");
    EXPECT_FALSE(travel.IsSeated());
    EXPECT_EQ(rider.myQuestStatus, Status::idle);
    gained += 250;

    // A race, won while the opponent is still running.
    // Racers may meet where a track ends: race whichever one the talk button meets.
    game.Talk(game.Giver("Meadow Racer"), "AcceptQuest");
    QuestGiver& racer = *game.sm().curQuestGiver;
    ASSERT_EQ(racer.myQuestType, QuestGiver::QuestType::Race);
    SimManager::RaceTrack track = game.sm().curRaceTrack;
    for (const platform::ObjectRef& checkpoint : track.trackWaypoints)
        game.Run(Tour::At(checkpoint->transform().position()) + "frames 3\n");
    EXPECT_FALSE(racer.gameObject().GetComponent<RaceScript>()->HasFinished());
    ASSERT_EQ(racer.myQuestStatus, Status::completed);
    gained += racer.questExperienceGain;
    game.Talk(racer, "FinishQuest");
    EXPECT_EQ(gained, 5 * 250);

    // Every quest's reward arrived with its line, and one level-up came of them.
    game.Run("dump state\ndump store\n");
    int rewards = 0;
    int paid = 0;
    for (const auto& [time, event] : game.scene().host().events) {
        size_t exp = event.find(" EXP");
        if (event.rfind("+", 0) != 0 || exp == std::string::npos)
            continue;
        paid += std::stoi(event.substr(1, exp - 1));
        rewards += event.substr(exp + 4) == " Quest Completed!" ? 1 : 0;
    }
    EXPECT_EQ(rewards, 5);
    const nlohmann::json& state = game.dumps[game.dumps.size() - 2]["state"];
    EXPECT_EQ(state["curLevel"], 2);
    EXPECT_EQ(state["curExperience"], paid - 1000);
    const nlohmann::json& stored = game.dumps.back()["store"];
    for (const std::string& name :
         {std::string("Orchard Keeper"), std::string("Blacksmith"), std::string("Rancher"),
          std::string("Northbound Rider"), racer.questGiverName}) {
        int item = -1;
        for (const auto& [key, value] : stored.items())
            if (key.rfind("0" + name, 0) == 0 && key.find("QuestLevel") != std::string::npos)
                item = value.get<int>();
        EXPECT_EQ(item, 2) << name;
    }

    // The reset leaves no quest key of the slot.
    game.Run("call ResetData\ndump store\n");
    for (const auto& [key, value] : game.dumps.back()["store"].items())
        EXPECT_FALSE(key.rfind("0", 0) == 0 && key.find("Quest") != std::string::npos) << key;
}

} // namespace
} // namespace quests_test
