// One player's afternoon through the headless host: every page of the menu from its tab, every setting
// changed, the coat customized, a chest found and its fact read, a reload that keeps it all, and the
// meadow following the horse across the world.
#include <gtest/gtest.h>

#include <memory>

#include "app/host.h"
#include "platform/store/key_value_store.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

TEST(InterfaceScenario, PagesSettingsLooksAndAChestSurviveAReload) {
    support::TempDir dir{"wm-interface-"};
    std::unique_ptr<platform::KeyValueStore> store = platform::OpenSqliteStore(dir.File("save.db"));
    const std::string script =
        // The first start opens the customization screen: choose, tint and finish.
        "wait 0.5\n"
        "press SetFemale\npress SetHorseModel2\npress SetHorseMane2\npress ChooseColor2\n"
        "press CustomizingMane\npress ChooseColor3\npress CustomizingCoat\n"
        "drag 100 260 350 300 0.3\n"
        "press FinishedCustomization\n"
        // Every page from the tab bar.
        "press ShowMapPanel\npress ShowAchievementPanel\npress ShowInfoPanel\npress ShowInfo4\n"
        "press ShowSkillPanel\npress ShowAttributesPanel\npress ShowSettingsPanel\n"
        // Every setting.
        "press SetQualityHigh\npress TurnShadowsOn\npress TurnBloodOn\npress SetDualJoysticks\n"
        "press TurnRecordingOn\npress VolumeDown\npress VolumeDown\n"
        "press ToggleHUDPanel\n"
        "dump hud\n"
        // The first chest lies at (15, 0.5, 30); walk onto it and read its fact.
        "teleport 15 0.3 30\nwait 0.5\n"
        "press ToggleHUDPanel\npress OpenChest0\n"
        "dump hud\ndump state\n"
        // The meadow follows a long ride.
        "teleport 120 0.3 120\nwait 0.5\n"
        "dump state\n"
        // Reload the slot.
        "call LoadSave1\nwait 1.5\n"
        "dump state\ndump hud\ndump store\n";
    std::vector<json> dumps;
    {
        app::HeadlessHost host(*store, 5);
        dumps = support::RunScenario(host, script);
    }
    ASSERT_EQ(dumps.size(), 7u);
    const json& settingsHud = dumps[0]["hud"];
    EXPECT_FALSE(settingsHud["hudPanel"]["visible"].get<bool>());
    EXPECT_TRUE(settingsHud["recordingPanel"]["visible"].get<bool>());
    EXPECT_FALSE(settingsHud["singleJoystick"]["visible"].get<bool>());
    EXPECT_EQ(settingsHud["volumeSprites[7]"]["sprite"], "Slot2Filled");
    EXPECT_EQ(settingsHud["volumeSprites[8]"]["sprite"], "Slot 2");

    const json& factHud = dumps[1]["hud"];
    EXPECT_EQ(factHud["animalFactPanelTitle"]["text"], "Fact #1");
    EXPECT_TRUE(factHud["animalFactPanel"]["visible"].get<bool>());
    EXPECT_EQ(dumps[2]["state"]["chestsFound"][0], true);

    const json& reloaded = dumps[4]["state"];
    EXPECT_EQ(reloaded["playerGenderIndex"], 1);
    EXPECT_EQ(reloaded["playerTypeIndex"], 1);
    EXPECT_EQ(reloaded["playerManeTypeIndex"], 1);
    EXPECT_EQ(reloaded["colorIndex"], 1);
    EXPECT_EQ(reloaded["maneColorIndex"], 2);
    EXPECT_EQ(reloaded["isBloodOn"], true);
    EXPECT_EQ(reloaded["shadows"], true);
    EXPECT_EQ(reloaded["fogEndDistance"], 150);
    EXPECT_EQ(reloaded["volumeLevel"], 10);
    EXPECT_EQ(reloaded["recording"], false);
    EXPECT_EQ(reloaded["chestsFound"][0], true);
    EXPECT_EQ(reloaded["removableFloraShown"], 40);
    const json& hud = dumps[5]["hud"];
    EXPECT_FALSE(hud["singleJoystick"]["visible"].get<bool>());
    EXPECT_FALSE(hud["customizationPanel"]["visible"].get<bool>());
    const json& saved = dumps[6]["store"];
    EXPECT_TRUE(saved.contains("00WolfTint")) << "the drag tinted the coat";
    EXPECT_EQ(saved["0Fossil0"], 1);
    EXPECT_EQ(saved["0GameQuality"], 1);
    EXPECT_EQ(saved["0ControlSettings"], 1);
}

} // namespace
