// Quest data that would corrupt saved quests or strand a quest is refused when the world loads.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scene/game_scene.h"
#include "support/bare_scene.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A giver with the four status symbols it needs; `fields` go into its QuestGiver component.
std::string Giver(const std::string& id, const std::string& fields, int symbols = 4) {
    // Builds two matching lists: the child objects and the quoted names that questStatusObjects
    // refers to. For the id Keeper they run from KeeperSymbol0 to KeeperSymbol3. The comma goes
    // before every entry but the first, because JSON allows none at the end.
    std::string children, ids;
    for (int i = 0; i < symbols; ++i) {
        std::string s = id + "Symbol" + std::to_string(i);
        children += std::string(i ? "," : "") + R"({"name": ")" + s + R"("})";
        ids += std::string(i ? "," : "") + "\"" + s + "\"";
    }
    // The text around `fields` already supplies the commas on both sides, so `fields` must hold at
    // least one member and neither begin nor end with a comma.
    return R"({"name": ")" + id + R"(", "tag": "QuestGiver", "components": [{"type": "QuestGiver", )" +
           fields + R"(, "questStatusObjects": [)" + ids + R"(]}], "children": [)" + children + "]}";
}

const std::string kKeeper = Giver("Keeper", R"("questGiverName": "Keeper", "myQuestType": "Collect",
    "questItems": [{"itemName": "Apples", "itemPrefab": "Apple"}])");

// A throwaway data folder with just enough in it for the loader. `root` is initialised from `dir`,
// so `dir` has to stay declared first; it also has to outlive the load, as it owns the folder.
struct QuestDataDir {
    support::TempDir dir{"wm-quest-data-"};
    fs::path root = dir.path();
    QuestDataDir() {
        fs::create_directories(root / "world");
        fs::create_directories(root / "templates");
        fs::create_directories(root / "hud");
        Write("layers.json", R"({"Default": 0, "Ground": 8})");
        // The only template there is, so an itemPrefab of Apple resolves and any other name, such
        // as Pear, does not.
        Write(
            "templates/apple.json",
            R"({"name": "Apple", "root": {"name": "Apple", "tag": "QuestItem", "components": [{"type": "QuestCollectible"}]}})");
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the scene is built. Writing the same path again replaces the file.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
    // Takes the objects as a comma-separated list without the surrounding brackets, which are
    // added here.
    void World(const std::string& objects) {
        Write("world/60_quests.json", R"({"objects": [)" + objects + "]}");
    }
};

// Both arguments are complete JSON arrays. The givers are listed by object name, so each of them
// must also be among the world's objects.
std::string Board(const std::string& givers, const std::string& tracks = "[]") {
    return R"({"name": "Board", "components": [{"type": "QuestWorld", "allQuestGivers": )" + givers +
           R"(, "allRaceTracks": )" + tracks + "}]}";
}

// With `checkpoint` false only the tag is left out. The trigger sphere stays, so a refusal can
// come only from the missing tag.
std::string Point(const std::string& name, bool checkpoint = true) {
    return R"({"name": ")" + name + "\"" + (checkpoint ? R"(, "tag": "Checkpoint")" : "") +
           R"(, "components": [{"type": "SphereCollider", "radius": 3, "isTrigger": true, "enabled": false}]})";
}

// A racer: a race giver with its race script on the same object.
std::string Racer(const std::string& starts) {
    // The race script is inserted at the head of the giver's own component list. The search finds
    // that list because Giver writes it before the children, and the trailing comma parts the
    // script from the QuestGiver entry.
    std::string giver =
        Giver("Racer",
              R"("questGiverName": "Racer", "myQuestType": "Race", "questItems": [{"itemName": "Sprint"}])");
    const std::string components = R"("components": [)";
    return giver.insert(giver.find(components) + components.size(),
                        R"({"type": "RaceScript", "startPoints": )" + starts + "}, ");
}

TEST(QuestDataTest, DataThatWouldMixOrStrandSavedQuestsIsRefusedAtLoad) {
    struct Case {
        const char* what;
        std::string objects;
        const char* expected;
    };
    // Two start points whose tracks lead to each other, 0 to 1 and 1 to 0. Every destination
    // exists, so a racer who knows a single start point is the only thing left to refuse.
    const std::string twoTracks =
        R"([{"positionsRacetracks": [{"destinationIndex": 1, "trackWaypoints": ["W0"]}]},
            {"positionsRacetracks": [{"destinationIndex": 0, "trackWaypoints": ["W1"]}]}])";
    // Faults within one giver need no board. Those that show only when givers or tracks are
    // compared, such as a shared name or a destination index of 3 where only start point 0 exists,
    // add one.
    const Case cases[] = {
        {"a digit in a name",
         Giver(
             "A",
             R"("questGiverName": "Keeper2", "myQuestType": "Collect", "questItems": [{"itemName": "Apples", "itemPrefab": "Apple"}])"),
         "questGiverName: a quest giver's name may not contain digits"},
        {"no name",
         Giver("A",
               R"("myQuestType": "Collect", "questItems": [{"itemName": "Apples", "itemPrefab": "Apple"}])"),
         "questGiverName: missing"},
        {"an empty name",
         Giver(
             "A",
             R"("questGiverName": "", "myQuestType": "Collect", "questItems": [{"itemName": "Apples", "itemPrefab": "Apple"}])"),
         "questGiverName: a quest giver needs a name"},
        {"two givers of one name",
         kKeeper + "," +
             Giver(
                 "Twin",
                 R"("questGiverName": "Keeper", "myQuestType": "Collect", "questItems": [{"itemName": "Apples", "itemPrefab": "Apple"}])") +
             "," + Board(R"(["Keeper", "Twin"])"),
         "/allQuestGivers/1: two quest givers are named 'Keeper'"},
        {"an unknown quest type",
         Giver(
             "A",
             R"("questGiverName": "Keeper", "myQuestType": "Fetch", "questItems": [{"itemName": "Apples", "itemPrefab": "Apple"}])"),
         "myQuestType: unknown quest type 'Fetch'"},
        {"no items", Giver("A", R"("questGiverName": "Keeper", "myQuestType": "Collect")"),
         "questItems: a quest giver needs at least one item"},
        {"an item with no template",
         Giver(
             "A",
             R"("questGiverName": "Keeper", "myQuestType": "Collect", "questItems": [{"itemName": "Pears", "itemPrefab": "Pear"}])"),
         "/questItems/0/itemPrefab: no template named 'Pear'"},
        {"three status symbols",
         Giver(
             "A",
             R"("questGiverName": "Keeper", "myQuestType": "Collect", "questItems": [{"itemName": "Apples", "itemPrefab": "Apple"}])",
             3),
         "questStatusObjects: expected four symbols"},
        {"a rider without a ride",
         Giver(
             "A",
             R"("questGiverName": "Rider", "myQuestType": "Transport", "questItems": [{"itemName": "Passenger"}])"),
         "a transport giver needs its rider"},
        {"a track ending nowhere",
         Point("W0") + "," +
             Board("[]", R"([{"positionsRacetracks": [{"destinationIndex": 3, "trackWaypoints": ["W0"]}]}])"),
         "destinationIndex: no start point 3"},
        {"a start point with no track", Board("[]", R"([{"positionsRacetracks": []}])"),
         "/allRaceTracks/0: every start point needs at least one track"},
        {"a waypoint that is no checkpoint",
         Point("W0", false) + "," +
             Board("[]", R"([{"positionsRacetracks": [{"destinationIndex": 0, "trackWaypoints": ["W0"]}]}])"),
         "trackWaypoints/0: a waypoint needs a trigger sphere tagged \"Checkpoint\""},
        {"a racer who knows fewer start points than the tracks",
         Point("W0") + "," + Point("W1") + R"(, {"name": "S0"}, )" + Racer(R"(["S0"])") + "," +
             Board(R"(["Racer"])", twoTracks),
         "the racer 'Racer' has 1 start points, the tracks 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder and a new scene for each case, so nothing loaded or half built by one case
        // can affect the next.
        QuestDataDir dir;
        dir.World(c.objects);
        support::BareScene w;
        try {
            scene::BuildSceneFromData(w.scene, dir.root.string());
            // Reached only if the load did not throw. An exception of another type isn't caught
            // here and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const scene::SceneDataError& e) {
            // Looks for the expected words anywhere in the message, so the loader may put the
            // place of the error before them. The whole message is printed when they are absent.
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

// The counterpart to the refusals: the same helpers and the same keeper load without error, so the
// cases above are not refused merely because of the text the helpers build.
TEST(QuestDataTest, AWellFormedGiverLoads) {
    QuestDataDir dir;
    dir.World(kKeeper + "," + Board(R"(["Keeper"])"));
    support::BareScene w;
    EXPECT_NO_THROW(scene::BuildSceneFromData(w.scene, dir.root.string()));
}

} // namespace
