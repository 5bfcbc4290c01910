// Quest givers on the real scene: offers, panels, collecting, finishing, reloading, resets and what the
// store may hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "quests/quest_fixture.h"

namespace quests_test {
namespace {

// Plays whole quests on a launched game and compares the givers' fields, the HUD texts and the
// stored keys after each stage. The usual path is Start, which waits until the givers have read
// their keys, then TalkTo, which makes a giver the current one, then AcceptQuest, a wait while
// items are placed, Collect and FinishQuest. Tests about long runs or scarce spots set the current
// giver themselves and call SimManager directly. Keys that a giver should find at load have to be
// in the store before Start.
const std::string kKeeper = "Orchard Keeper";

// Builds a key of slot 0 by plain joining, so K("Blacksmith", "QuestItem") is
// "0BlacksmithQuestItem".
std::string K(const std::string& giver, const std::string& name) {
    return "0" + giver + name;
}
// The item's index stands between the giver's name and the suffix, as in "0Blacksmith1QuestLevel".
// Levels are therefore kept per item, and a giver with two items has two of them.
std::string LevelKey(const std::string& giver, int item) {
    return "0" + giver + std::to_string(item) + "QuestLevel";
}

// Compares the giver's whole set of keys at each stage, so a key written too early fails the test
// just as a missing one does.
TEST(QuestGiverTest, ACollectQuestFromOfferToRewardKeepsEveryKeyInStep) {
    QuestGame game;
    game.Start();
    QuestGiver& keeper = game.Giver(kKeeper);
    // Copied now because finishing the quest draws a new item into questItemIndex, while the level
    // earned is stored under the old one.
    int item = keeper.questItemIndex;
    // A new giver draws its item and stores it; nothing else is written until the quest is taken.
    EXPECT_EQ(game.KeysOf(keeper), (std::map<std::string, int>{{K(kKeeper, "QuestItem"), item}}));
    EXPECT_EQ(keeper.myQuestStatus, Status::readyToStart);
    EXPECT_EQ(keeper.totalCompletionAmount, 4);
    EXPECT_EQ(keeper.questExperienceGain, 250);
    EXPECT_TRUE(keeper.questStatusObjects[0]->activeSelf());

    game.TalkTo(keeper);
    std::string itemName = keeper.questItems[static_cast<size_t>(item)].itemName;
    EXPECT_TRUE(game.Visible("questDescriptionPanel"));
    EXPECT_EQ(game.Text("questGiverNameLabel"), kKeeper);
    EXPECT_EQ(game.Text("questMissionNameLabel"), "Fallen Apples");
    EXPECT_EQ(game.Text("questObjectiveLabel"), "Collect x4");
    EXPECT_EQ(game.Text("questItemLabel"), itemName);
    EXPECT_EQ(game.Text("questRewardLabel"), "250");
    EXPECT_TRUE(game.Visible("questStartButtonsPanel"));
    EXPECT_FALSE(game.Visible("questFinishedButtonsPanel"));
    EXPECT_FALSE(game.Visible("questDismissButtonsPanel"));

    ASSERT_TRUE(game.Press("AcceptQuest"));
    // Items are not all there right after accepting. The wait follows the rule used in the
    // long-session test, 0.1 s for each item and 0.2 s to spare, which for four items gives 0.6 s.
    game.Seconds(0.6);
    EXPECT_EQ(keeper.myQuestStatus, Status::inProgress);
    // Accepting writes the status alone. The count has no key until the first item is collected.
    EXPECT_EQ(game.KeysOf(keeper),
              (std::map<std::string, int>{{K(kKeeper, "QuestItem"), item}, {K(kKeeper, "QuestStatus"), 1}}));
    EXPECT_FALSE(game.Visible("questDescriptionPanel"));
    EXPECT_FALSE(game.Visible("questHoverPanel"));
    EXPECT_TRUE(game.Visible("missionPanels[0]"));
    EXPECT_EQ(game.Text("missionTextLabels[0]"), "Fallen Apples");
    EXPECT_EQ(game.Text("missionItemLabels[0]"), itemName);
    EXPECT_EQ(game.Text("missionExperienceLabels[0]"), "250xp");
    EXPECT_EQ(game.Text("missionProgessLabels[0]"), "0/4");
    EXPECT_TRUE(keeper.questStatusObjects[1]->activeSelf());

    // Four items on four different spots, each marked on the map where its spot is.
    std::vector<platform::GameObject*> items = game.ItemsOf(keeper);
    ASSERT_EQ(items.size(), 4u);
    // A set drops duplicates, so a size of four further down proves that no two items share a
    // spot.
    std::set<platform::GameObject*> spots;
    for (platform::GameObject* i : items) {
        auto* c = i->GetComponent<QuestCollectible>();
        spots.insert(c->missionSpot.Get());
        ASSERT_TRUE(c->myMapSprite);
        EXPECT_TRUE(c->myMapSprite->activeSelf());
        platform::Vec2 icon = c->myMapSprite->GetComponent<platform::Widget>()->position;
        // The map shows the ground plane at a scale of 0.39, with world z becoming the icon's y.
        // An item at x 100, z -50 has its icon at 39, -19.5.
        EXPECT_FLOAT_EQ(icon.x, i->transform().position().x * 0.39f);
        EXPECT_FLOAT_EQ(icon.y, i->transform().position().z * 0.39f);
    }
    EXPECT_EQ(spots.size(), 4u);
    // The scene has 64 spots, and the four items have taken theirs out of the free list.
    EXPECT_EQ(game.sm().possibleMissionSpots.size(), 60u);

    for (size_t n = 0; n < items.size(); ++n) {
        SCOPED_TRACE(n);
        // The icon is fetched before collecting, because afterwards the item is gone from the
        // scene and its component can no longer be asked.
        platform::ObjectRef icon = items[n]->GetComponent<QuestCollectible>()->myMapSprite;
        game.Collect(*items[n]);
        int collected = static_cast<int>(n) + 1;
        // The count is stored with each item and not just at the end, which is what lets a reload
        // resume in the middle of a quest.
        EXPECT_EQ(game.Int(K(kKeeper, "QuestCurCompletion")), collected);
        EXPECT_EQ(game.Text("missionProgessLabels[0]"), std::to_string(collected) + "/4");
        // The vector is a snapshot that stays at four while the scene's items dwindle. After the
        // second one, n is 1 and 4 - 1 - 1 leaves two.
        EXPECT_EQ(game.ItemsOf(keeper).size(), items.size() - n - 1);
        EXPECT_FALSE(icon->activeSelf());
        // Collected items hand their spots back.
        EXPECT_EQ(game.sm().possibleMissionSpots.size(), 60u + n + 1);
    }
    EXPECT_EQ(keeper.myQuestStatus, Status::completed);
    // The level key is still absent, since the level rises when the reward is taken and not when
    // the last item is found.
    EXPECT_EQ(game.KeysOf(keeper), (std::map<std::string, int>{{K(kKeeper, "QuestItem"), item},
                                                               {K(kKeeper, "QuestStatus"), 2},
                                                               {K(kKeeper, "QuestCurCompletion"), 4}}));
    EXPECT_TRUE(keeper.questStatusObjects[2]->activeSelf());

    game.WalkAway();
    game.TalkTo(keeper);
    EXPECT_EQ(game.Text("questObjectiveLabel"), "Collect x4");
    EXPECT_EQ(game.Text("questRewardLabel"), "250");
    EXPECT_TRUE(game.Visible("questFinishedButtonsPanel"));
    EXPECT_FALSE(game.Visible("questStartButtonsPanel"));

    // Read just before the press, so the check measures the reward alone, whatever experience the
    // player already had.
    int experience = game.sm().curExperience;
    ASSERT_TRUE(game.Press("FinishQuest"));
    EXPECT_EQ(game.sm().curExperience, experience + 250);
    EXPECT_EQ(game.Text("experienceGainLabel"), "+250 EXP Quest Completed!");
    // The draw may pick the same item again, so the checks below have to hold for both outcomes.
    int next = keeper.questItemIndex;
    // Finishing sets the status and the count to 0 and leaves their keys in place. The new level
    // goes under the item just finished, not under the one drawn next.
    std::map<std::string, int> finished{{K(kKeeper, "QuestItem"), next},
                                        {K(kKeeper, "QuestStatus"), 0},
                                        {K(kKeeper, "QuestCurCompletion"), 0},
                                        {LevelKey(kKeeper, item), 2}};
    EXPECT_EQ(game.KeysOf(keeper), finished);
    EXPECT_EQ(keeper.myQuestStatus, Status::idle);
    // The level shown belongs to the drawn item. If it is the same item again it is the raised 2,
    // otherwise the other item's untouched 1.
    EXPECT_EQ(keeper.questLevel, next == item ? 2 : 1);
    EXPECT_FALSE(game.Visible("missionPanels[0]"));
    EXPECT_FALSE(game.Visible("questDescriptionPanel"));
    for (const platform::ObjectRef& symbol : keeper.questStatusObjects)
        EXPECT_FALSE(symbol->activeSelf());

    // It rests 15 to 29 s, then offers again.
    game.Seconds(14.9);
    EXPECT_EQ(keeper.myQuestStatus, Status::idle);
    // Together with the 14.9 s before it this makes 29.9 s, past the longest rest of 29 s, so the
    // giver must be offering again whichever rest was drawn.
    game.Seconds(15.0);
    EXPECT_EQ(keeper.myQuestStatus, Status::readyToStart);
    EXPECT_TRUE(keeper.questStatusObjects[0]->activeSelf());
    EXPECT_EQ(game.sm().possibleMissionSpots.size(), 64u);
}

// Stops a quest at one of four, starts the game again on the same save and expects the other three
// items to be placed.
TEST(QuestGiverTest, ReloadingMidQuestKeepsTheCountAndPlacesOnlyTheMissingItems) {
    QuestGame game;
    game.Start();
    QuestGiver& keeper = game.Giver(kKeeper);
    game.TalkTo(keeper);
    ASSERT_TRUE(game.Press("AcceptQuest"));
    game.Seconds(0.6);
    std::vector<platform::GameObject*> items = game.ItemsOf(keeper);
    ASSERT_EQ(items.size(), 4u);
    game.Collect(*items[0]);
    ASSERT_EQ(game.Int(K(kKeeper, "QuestCurCompletion")), 1);

    // The restart destroys the host and its scene, so the references and pointers taken above must
    // not be used after this. The giver is looked up again by name.
    game.Restart();
    game.Seconds(0.6);
    QuestGiver& again = game.Giver(kKeeper);
    EXPECT_EQ(again.myQuestStatus, Status::inProgress);
    EXPECT_EQ(again.curCompletionAmount, 1);
    EXPECT_TRUE(game.Visible("missionPanels[0]"));
    EXPECT_EQ(game.Text("missionProgessLabels[0]"), "1/4");
    EXPECT_EQ(game.ItemsOf(again).size(), 3u);
    // Three items are placed after the load, so 64 - 3 spots are free. The collected item takes
    // none.
    EXPECT_EQ(game.sm().possibleMissionSpots.size(), 61u);
}

TEST(QuestGiverTest, ARetrieveOfferCountsByLevelButTheQuestNeedsOneItemAndStartsOverAtLoad) {
    QuestGame game;
    game.Start();
    QuestGiver& smith = game.Giver("Blacksmith");
    game.TalkTo(smith);
    // The number in the offer comes from the level, and level 1 gives 4. Once the quest is
    // accepted, its own goal is 1, as the progress label shows.
    EXPECT_EQ(game.Text("questObjectiveLabel"), "Retrieve x4");
    ASSERT_TRUE(game.Press("AcceptQuest"));
    game.Seconds(0.6);
    EXPECT_EQ(game.Text("missionProgessLabels[0]"), "0/1");
    ASSERT_EQ(game.ItemsOf(smith).size(), 1u);

    // Nothing has been collected yet, so the load must bring back the quest under way and place
    // its single item again.
    game.Restart();
    game.Seconds(0.6);
    QuestGiver& again = game.Giver("Blacksmith");
    EXPECT_EQ(again.myQuestStatus, Status::inProgress);
    EXPECT_EQ(game.Text("missionProgessLabels[0]"), "0/1");
    ASSERT_EQ(game.ItemsOf(again).size(), 1u);
    game.Collect(*game.ItemsOf(again).front());
    EXPECT_EQ(again.myQuestStatus, Status::completed);
}

TEST(QuestGiverTest, WithThreePanelsInUseAnOfferSaysTooManyQuestsButAFinishedQuestStillFinishes) {
    QuestGame game;
    game.Start();
    // The order matters: panels are handed out from the first up, so the Blacksmith gets panel 1,
    // which the later checks rely on.
    for (const char* name : {"Orchard Keeper", "Blacksmith", "Rancher"}) {
        game.WalkAway();
        game.TalkTo(game.Giver(name));
        ASSERT_TRUE(game.Press("AcceptQuest")) << name;
    }
    EXPECT_TRUE(game.Visible("missionPanels[0]"));
    EXPECT_TRUE(game.Visible("missionPanels[1]"));
    EXPECT_TRUE(game.Visible("missionPanels[2]"));
    // The answer is 2 although that panel is in use, so the index by itself does not tell that a
    // panel is free.
    EXPECT_EQ(game.sm().FindFreeQuestPanelIndex(), 2);

    game.WalkAway();
    QuestGiver& master = game.Giver("Station Master");
    game.TalkTo(master);
    EXPECT_EQ(game.Text("questGiverNameLabel"), "Station Master");
    EXPECT_EQ(game.Text("questMissionNameLabel"), "Fix the Train");
    EXPECT_EQ(game.Text("quesDescriptionLabel"), "Looks like you are on too many quests right now!");
    EXPECT_EQ(game.Text("questObjectiveLabel"), "Finish other missions!");
    EXPECT_EQ(game.Text("questItemLabel"), " ");
    EXPECT_EQ(game.Text("questRewardLabel"), "?");
    EXPECT_TRUE(game.Visible("questDismissButtonsPanel"));
    EXPECT_FALSE(game.Visible("questStartButtonsPanel"));
    // Press needs a shown button for the entry, and the start buttons are hidden here, so it
    // returns false without reaching the operation.
    EXPECT_FALSE(game.Press("AcceptQuest"));
    ASSERT_TRUE(game.Press("CancelQuest"));
    EXPECT_FALSE(game.Visible("questDescriptionPanel"));
    // Reaching the operation some other way changes nothing either.
    game.scene().entryPoints().Call("AcceptQuest");
    EXPECT_EQ(master.myQuestStatus, Status::readyToStart);

    // Finishing the Blacksmith's quest frees its panel (the middle one), which the next quest takes.
    QuestGiver& smith = game.Giver("Blacksmith");
    game.Seconds(0.5);
    game.Collect(*game.ItemsOf(smith).front());
    game.WalkAway();
    game.TalkTo(smith);
    EXPECT_TRUE(game.Visible("questFinishedButtonsPanel"));
    ASSERT_TRUE(game.Press("FinishQuest"));
    EXPECT_FALSE(game.Visible("missionPanels[1]"));
    // The lookup now gives the gap in the middle, and the Station Master's quest lands there
    // instead of behind the Rancher's.
    EXPECT_EQ(game.sm().FindFreeQuestPanelIndex(), 1);
    game.WalkAway();
    game.TalkTo(master);
    ASSERT_TRUE(game.Press("AcceptQuest"));
    EXPECT_EQ(game.Text("missionTextLabels[1]"), "Fix the Train");
    EXPECT_EQ(game.Text("missionItemLabels[1]"), "Train Parts");
}

TEST(QuestGiverTest, TalkingToAGiverUnderWayOrRestingShowsNothingButPlaysAGreeting) {
    QuestGame game;
    game.Start();
    QuestGiver& keeper = game.Giver(kKeeper);
    for (Status status : {Status::inProgress, Status::idle}) {
        SCOPED_TRACE(static_cast<int>(status));
        // The status is set by hand, so the giver has neither items nor a panel in these two
        // states. TalkTo still asserts that the talk button works, which means the giver can be
        // addressed and just the description panel stays away.
        keeper.myQuestStatus = status;
        game.WalkAway();
        game.TalkTo(keeper);
        EXPECT_FALSE(game.Visible("questDescriptionPanel"));
    }
}

// Sixty quests in one session: items collected hand their spots back, so every quest finds its places.
TEST(QuestGiverTest, MissionSpotsNeverRunOutOverALongSession) {
    QuestGame game;
    game.Start();
    SimManager& sm = game.sm();
    QuestGiver& keeper = game.Giver(kKeeper);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // Setting the giver and its status directly skips the walk and the rest of 15 to 29 s
        // between quests, which would make sixty rounds very long.
        sm.curQuestGiver = &keeper;
        keeper.myQuestStatus = Status::readyToStart;
        sm.AcceptQuest();
        // The wait grows with the goal: 0.6 s for four items at level 1 and 1.2 s for the ten
        // items of level 7 and above.
        game.Seconds(0.1 * keeper.totalCompletionAmount + 0.2);
        std::vector<platform::GameObject*> items = game.ItemsOf(keeper);
        ASSERT_EQ(static_cast<int>(items.size()), keeper.totalCompletionAmount);
        for (platform::GameObject* item : items) {
            // CollectingComplete works on the current collect object, so it is set before each
            // call in place of holding the button.
            sm.curCollectObject = item;
            sm.CollectingComplete();
        }
        game.Frames(1);
        ASSERT_EQ(keeper.myQuestStatus, Status::completed);
        sm.FinishQuest();
        // Checked in each round, so a single spot that is not handed back shows up at once and not
        // after the list has run dry.
        ASSERT_EQ(sm.possibleMissionSpots.size(), 64u);
    }
    // Both items start at level 1 and each finished quest raises one of them by one, so the levels
    // add up to 62 however the draws fall. With 25 and 35 quests they are 26 and 36. Neither can
    // reach the cap of 100 in sixty rounds.
    EXPECT_EQ(game.Int(LevelKey(kKeeper, 0)) + game.Int(LevelKey(kKeeper, 1)), 60 + 2);
}

TEST(QuestGiverTest, ASpotIsNeverFreeTwice) {
    QuestGame game;
    game.Start();
    SimManager& sm = game.sm();
    platform::ObjectRef spot = sm.GetFreeMissionSpot();
    ASSERT_TRUE(spot);
    EXPECT_EQ(sm.possibleMissionSpots.size(), 63u);
    // The second return of the same spot and the return of an empty reference must both leave the
    // list alone, so it ends at 64 and not at 65 or 66.
    sm.ReturnMissionSpot(spot);
    sm.ReturnMissionSpot(spot);
    sm.ReturnMissionSpot(platform::ObjectRef());
    EXPECT_EQ(sm.possibleMissionSpots.size(), 64u);
    // With none free, a quest places what it can and no item shares a spot.
    sm.possibleMissionSpots.resize(2);
    // The quest wants four items but two spots are left. It is still accepted, and it places two.
    sm.curQuestGiver = &game.Giver(kKeeper);
    sm.AcceptQuest();
    game.Seconds(0.6);
    EXPECT_EQ(game.ItemsOf(game.Giver(kKeeper)).size(), 2u);
    EXPECT_TRUE(sm.possibleMissionSpots.empty());
    // With the list empty the result is an empty reference, so a caller has to test it before use.
    EXPECT_FALSE(sm.GetFreeMissionSpot());
}

TEST(QuestGiverTest, TheSlotResetDeletesEveryGiversKeysAndNothingElse) {
    QuestGame game;
    game.store->SetInt("1Orchard KeeperQuestStatus", 1); // another slot's
    game.store->SetInt("0Orchard Keeper7QuestLevel", 9); // an item index the giver does not have
    game.Start();
    game.TalkTo(game.Giver(kKeeper));
    ASSERT_TRUE(game.Press("AcceptQuest"));
    // Gives all items a level, not just the drawn one, so the reset has to go through every item
    // index to remove them.
    for (const platform::Ref<QuestGiver>& g : game.sm().allQuestGivers)
        for (int i = 0; i < static_cast<int>(g->questItems.size()); ++i)
            game.store->SetInt(LevelKey(g->questGiverName, i), 5);

    // This is a separate copy, so the deletions that follow do not touch it and it can be compared
    // with the later state.
    std::map<std::string, platform::StoreValue> before = game.store->All();
    game.sm().ResetData();
    std::map<std::string, platform::StoreValue> after = game.store->All();
    // The expected keys are built from the givers' names and item counts. The planted index 7 is
    // outside the Blacksmith's and the Keeper's tables, so it does not get into this set.
    std::set<std::string> giverKeys;
    for (const platform::Ref<QuestGiver>& g : game.sm().allQuestGivers) {
        for (const char* name : {"QuestStatus", "QuestCurCompletion", "QuestItem"})
            giverKeys.insert(K(g->questGiverName, name));
        for (int i = 0; i < static_cast<int>(g->questItems.size()); ++i)
            giverKeys.insert(LevelKey(g->questGiverName, i));
    }
    // Three cases: a giver's key must be gone, another key with "Quest" in it must be unchanged,
    // and a key without that word is not judged here.
    for (const auto& [key, value] : before) {
        bool mine = giverKeys.count(key) > 0;
        // The reset's own keys go too; every other key stays as it was.
        bool quest = key.find("Quest") != std::string::npos;
        if (mine) {
            EXPECT_FALSE(after.count(key)) << key;
        } else if (quest) {
            // The count is tested first because at() throws for a key that is absent.
            EXPECT_TRUE(after.count(key) && after.at(key) == value) << key;
        }
    }
    EXPECT_TRUE(game.Has("1Orchard KeeperQuestStatus"));
    EXPECT_TRUE(game.Has("0Orchard Keeper7QuestLevel"));

    // The slot starts over: the givers draw their items anew, and the riders and racers, which always start
    // over, store that they do.
    game.Frames(1);
    // The givers need their full waiting time again after the reset before they have drawn and
    // stored anything.
    game.Seconds(kGiversReady);
    for (const auto& [key, value] : game.store->All()) {
        bool quest = key.rfind("0", 0) == 0 && key.find("Quest") != std::string::npos;
        // Keys of another slot fail the "0" prefix and are skipped, as is the planted level key,
        // which the reset rightly left alone.
        if (!quest || key == "0Orchard Keeper7QuestLevel")
            continue;
        // "QuestItem" has 9 characters, so the last 9 are compared. "0BlacksmithQuestItem" has 20
        // and is cut at 11. The size test comes first because the subtraction is unsigned and
        // would wrap on a shorter key.
        bool item = key.size() > 9 && key.substr(key.size() - 9) == "QuestItem";
        bool restart = key.size() > 11 && key.substr(key.size() - 11) == "QuestStatus" && game.Int(key) == 0;
        EXPECT_TRUE(item || restart) << key;
    }
    EXPECT_EQ(game.Giver(kKeeper).myQuestStatus, Status::readyToStart);
}

// One set of stored keys and what the Blacksmith should make of it. An item of -1 means that the
// draw is free and whichever valid index comes up will do.
struct TamperedCase {
    const char* what;
    std::vector<std::pair<std::string, platform::StoreValue>> stored;
    Status status;
    int item;
    int level;
    int progress;
    bool holdsPanel;
};

TEST(QuestGiverTest, TamperedKeysReadAsTheirDefaultsOrClamped) {
    const std::string g = "0Blacksmith";
    // A value of the wrong type counts as absent and is not converted: the text "1" does not put
    // the quest under way, and 12.5 does not become level 12. Numbers out of range fall back to
    // the default, except a level above 100, which is cut to 100.
    const std::vector<TamperedCase> cases{
        {"nothing stored", {}, Status::readyToStart, -1, 1, 0, false},
        {"an unknown status",
         {{g + "QuestStatus", 7}, {g + "QuestItem", 1}},
         Status::readyToStart,
         1,
         1,
         0,
         false},
        {"a status stored as text",
         {{g + "QuestStatus", std::string("1")}},
         Status::readyToStart,
         -1,
         1,
         0,
         false},
        {"an item out of the table", {{g + "QuestItem", 99}}, Status::readyToStart, -1, 1, 0, false},
        {"a negative item", {{g + "QuestItem", -1}}, Status::readyToStart, -1, 1, 0, false},
        {"a level above the cap",
         {{g + "QuestItem", 0}, {g + "0QuestLevel", 500}},
         Status::readyToStart,
         0,
         100,
         0,
         false},
        {"a negative level",
         {{g + "QuestItem", 1}, {g + "1QuestLevel", -4}},
         Status::readyToStart,
         1,
         1,
         0,
         false},
        {"a level stored as a float",
         {{g + "QuestItem", 0}, {g + "0QuestLevel", 12.5f}},
         Status::readyToStart,
         0,
         1,
         0,
         false},
        {"a finished quest",
         {{g + "QuestStatus", 2}, {g + "QuestItem", 0}},
         Status::completed,
         0,
         1,
         0,
         true},
    };
    for (const TamperedCase& c : cases) {
        SCOPED_TRACE(c.what);
        QuestGame game;
        for (const auto& [key, value] : c.stored) {
            // Each value is written with the setter of its own type, so a float or a text really
            // reaches the store under a key that is read as an int.
            if (const int32_t* i = std::get_if<int32_t>(&value))
                game.store->SetInt(key, *i);
            else if (const float* f = std::get_if<float>(&value))
                game.store->SetFloat(key, *f);
            else
                game.store->SetString(key, std::get<std::string>(value));
        }
        game.Start();
        QuestGiver& smith = game.Giver("Blacksmith");
        EXPECT_EQ(smith.myQuestStatus, c.status);
        ASSERT_GE(smith.questItemIndex, 0);
        ASSERT_LT(smith.questItemIndex, 2);
        if (c.item >= 0) {
            EXPECT_EQ(smith.questItemIndex, c.item);
        }
        // A redrawn item is stored as a proper one.
        EXPECT_EQ(game.store->GetInt(g + "QuestItem", -1), smith.questItemIndex);
        EXPECT_EQ(smith.questLevel, c.level);
        EXPECT_EQ(smith.curCompletionAmount, c.progress);
        // A finished quest takes a panel again at load and keeps it until the reward is collected.
        // The offers in the other cases hold none.
        EXPECT_EQ(smith.myQuestPanel.Get() != nullptr, c.holdsPanel);
    }
}

// The stored 50 is cut to 3, one below the goal of 4. If it were cut to the goal itself, the quest
// would be under way with nothing left to collect, and it could not be completed.
TEST(QuestGiverTest, AStoredCountAtOrPastTheGoalOfAQuestUnderWayLeavesOneItemToFind) {
    QuestGame game;
    game.store->SetInt("0Orchard KeeperQuestStatus", 1);
    game.store->SetInt("0Orchard KeeperQuestItem", 0);
    game.store->SetInt("0Orchard KeeperQuestCurCompletion", 50);
    game.Start();
    game.Seconds(0.5);
    QuestGiver& keeper = game.Giver(kKeeper);
    EXPECT_EQ(keeper.curCompletionAmount, 3);
    EXPECT_EQ(game.Text("missionProgessLabels[0]"), "3/4");
    ASSERT_EQ(game.ItemsOf(keeper).size(), 1u);
    game.Collect(*game.ItemsOf(keeper).front());
    EXPECT_EQ(keeper.myQuestStatus, Status::completed);
}

TEST(QuestGiverTest, GoalsAndRewardsFollowTheLevel) {
    // The goal is the level plus 3, up to 10, so levels 7 and 8 both give 10. The reward is 250
    // times the level and goes on growing past that point.
    const std::vector<std::tuple<int, int, int>> cases{
        {1, 4, 250}, {4, 7, 1000}, {7, 10, 1750}, {8, 10, 2000}, {100, 10, 25000}};
    for (auto [level, goal, reward] : cases) {
        SCOPED_TRACE(level);
        EXPECT_EQ(QuestGiver::GoalForLevel(level), goal);
        EXPECT_EQ(QuestGiver::RewardForLevel(level), reward);
    }
}

TEST(QuestGiverTest, ReleasingTheCollectButtonKeepsProgressThatDrainsAndWalkingAwayResetsIt) {
    QuestGame game;
    game.Start();
    QuestGiver& keeper = game.Giver(kKeeper);
    game.TalkTo(keeper);
    ASSERT_TRUE(game.Press("AcceptQuest"));
    game.Seconds(0.6);
    platform::GameObject& item = *game.ItemsOf(keeper).front();
    game.Place(item.transform().position() - platform::Vec3(0.0f, 0.0f, 1.2f));
    EXPECT_TRUE(game.Visible("collectPanel"));
    ASSERT_TRUE(game.Hold("StartCollecting"));
    game.Seconds(1.0);
    ASSERT_TRUE(game.Release("StopCollecting"));
    SimManager& sm = game.sm();
    float held = sm.collectCompletionAmount;
    // One second fills half, so a full collection takes about 2 s. That is why Collect holds the
    // button for 2.2 s.
    EXPECT_NEAR(held, 0.5f, 0.03f);
    game.Seconds(1.0); // 50 steps of 0.001
    EXPECT_NEAR(sm.collectCompletionAmount, held - 0.05f, 0.002f);
    game.WalkAway();
    // At 0.05 a second, the roughly 0.45 left would need about 9 s to drain. An exact zero after a
    // few frames can only come from the reset.
    EXPECT_EQ(sm.collectCompletionAmount, 0.0f);
    EXPECT_FALSE(game.Visible("collectPanel"));
    EXPECT_FALSE(sm.curCollectObject);
    EXPECT_EQ(keeper.curCompletionAmount, 0);
}

} // namespace
} // namespace quests_test
