/*
 * Drives the saved-game list, slot switching and reset through the running game and compares the
 * store before and after. Each test seeds `g.store` if it needs to, calls `Start`, then acts
 * through HUD buttons, entry points or the manager itself. Snapshots are taken after `Start`, so
 * what start-up writes is not mistaken for an effect of the action under test.
 */
#include <gtest/gtest.h>

#include "slot_fixture.h"

namespace {

using nlohmann::json;
using slot_test::Game;

const char* const kEmpty = "-------- EMPTY --------";

TEST(SaveSlots, TheListShowsNamedSlotsAndEmptyOnes) {
    Game g;
    g.store->SetString("2SavedGameName", ""); // a founder renamed to nothing is listed blank
    g.store->SetInt("3SavedGameName", 5);     // not a name at all
    g.store->SetString("4SavedGameName", "Comet");
    g.Start();
    g.Press("ToggleHUDPanel"); // closes the customization a new slot opens with
    EXPECT_FALSE(g.Shown("customizationPanel"));
    g.Press("ToggleHUDPanel");
    g.Press("ShowSettingsPanel");
    EXPECT_TRUE(g.Shown("settingsPanel"));
    // The first label is the name start-up has just drawn for slot 0. Slots 1 and 3 read as empty
    // for different reasons: slot 1 has no name key, and slot 3 holds an int where a string is
    // expected.
    EXPECT_EQ(g.Text("savedGameLabels[0]"), std::string(g.Store()["00AnimalName"]));
    EXPECT_EQ(g.Text("savedGameLabels[1]"), kEmpty);
    EXPECT_EQ(g.Text("savedGameLabels[2]"), "");
    EXPECT_EQ(g.Text("savedGameLabels[3]"), kEmpty);
    EXPECT_EQ(g.Text("savedGameLabels[4]"), "Comet");
}

TEST(SaveSlots, ChoosingASlotStoresItAndStartsThatSlot) {
    Game g;
    g.store->SetInt("10WolfLevel", 7);
    // Slot 1 has its instructions marked as seen but not its customization, so after the switch
    // only the customization page may open.
    g.store->SetInt("1SeenInstructions", 1);
    g.Start();
    json slot0 = g.Store();
    std::string founder0 = slot0["00AnimalName"];
    int loads = g.host->engine().host().loadedSceneCount;

    g.Press("ToggleHUDPanel");
    g.Press("ToggleHUDPanel");
    g.Press("ShowSettingsPanel");
    // Entry names count from one and stored indexes from zero, so `LoadSave2` selects index 1.
    g.Press("LoadSave2");
    EXPECT_EQ(g.host->engine().host().loadedSceneCount, loads + 1);
    g.host->RunSeconds(0.25);
    json st = g.State();
    EXPECT_EQ(st["savedGameIndex"], 1);
    EXPECT_EQ(st["curLevel"], 7);
    json store = g.Store();
    EXPECT_EQ(store["SavedGameIndex"], 1);
    EXPECT_TRUE(store.contains("10AnimalName"));
    EXPECT_EQ(store["1SavedGameName"], store["10AnimalName"]);
    // `store` is not const, so indexing a key that has gone yields null, and the loss shows up as
    // a mismatch.
    for (auto& [key, value] : slot0.items())
        EXPECT_EQ(store[key], value) << key << " of slot 0 changed";
    EXPECT_FALSE(g.Shown("instructionsPanels[0]"));
    EXPECT_TRUE(g.Shown("customizationPanel"));

    // Back to the first slot, and again to the slot in use: each choice reloads.
    g.Call("LoadSave1");
    g.host->RunSeconds(0.25);
    EXPECT_EQ(g.State()["savedGameIndex"], 0);
    EXPECT_EQ(g.State()["animalNames"][0], founder0);
    EXPECT_FALSE(g.Shown("customizationPanel"));
    g.Call("LoadSave1");
    // One reload came from `LoadSave2` and two from `LoadSave1`, the last of them for the slot
    // already in use.
    EXPECT_EQ(g.host->engine().host().loadedSceneCount, loads + 3);
    EXPECT_EQ(g.Store()["SavedGameIndex"], 0);
}

TEST(SaveSlots, ThePromptCanBeCancelledWithoutLosingAnything) {
    Game g;
    g.Start();
    json before = g.Store();
    g.Press("ToggleHUDPanel");
    g.Press("ToggleHUDPanel");
    g.Press("ShowSettingsPanel");
    g.Press("PromptForReset");
    EXPECT_TRUE(g.Shown("resetPromptPanel"));
    EXPECT_FALSE(g.Shown("hudPanel"));
    g.Press("CancelReset");
    EXPECT_FALSE(g.Shown("resetPromptPanel"));
    EXPECT_EQ(g.Store(), before);
}

// Every key of a slot that was played a long time, in slot 0, and some of slot 1.
void SeedFullSlot(platform::KeyValueStore& s) {
    // The loops fill whole key families with placeholder values first, and the single writes after
    // them replace some, such as "00WolfLevel" going from 1 to 40. Moving a loop below those
    // writes would undo them.
    SaveKeys keys(0, 0);
    for (const char* name : SaveKeys::kResetSlotNames)
        s.SetInt(keys.Slot(name), 1);
    for (int k = 0; k < 6; ++k) {
        for (const char* name : SaveKeys::kMemberNames)
            s.SetInt(keys.Member(k, name), 1);
        s.SetInt(keys.PackIndex(k), k);
    }
    s.SetString("00AnimalName", "Oldname");
    s.SetString("01AnimalName", "Pal");
    s.SetString("00WolfTint", "AAAAgD8AAIA/AACAPwAAgD8=");
    s.SetFloat("01WolfPitch", 1.1f);
    for (int k = 0; k < 5; ++k)
        s.SetInt(keys.HasMate(k), 1);
    for (int i = 0; i < 3; ++i)
        s.SetInt(keys.SlotIndexed(SaveKeys::kTreatCount, i), 4);
    s.SetString("0SavedGameName", "Oldname");
    s.SetInt("0ActivateBlood", 1);
    s.SetInt("0DensDiscovered1", 1);
    s.SetInt("0Fossil3", 1);
    s.SetInt("0Achievement2", 1);
    s.SetInt("00WolfType", 1);
    s.SetInt("03WolfManeType", 1);
    s.SetInt("0CurrentDen", 0);
    s.SetInt("00WolfLevel", 40);
    s.SetInt("10WolfLevel", 9);
    s.SetString("1SavedGameName", "Other");
    s.SetInt("1HasMate0", 1);
    s.SetInt("CameraStyle", 2);
    s.SetInt("SavedGameIndex", 0);
}

TEST(SaveSlots, ResetDeletesExactlyTheSlotsProgressAndStartsItAgain) {
    Game g;
    SeedFullSlot(*g.store);
    g.Start();
    json before = g.Store();
    ASSERT_EQ(g.State()["curLevel"], 40);

    g.sm().ResetData();
    // Read before another frame runs, because the reload stores a new founder's name and other
    // start-up keys, which would look like survivors of the reset.
    json after = g.Store();
    std::set<std::string> deleted;
    for (const std::string& key : SaveKeys(0, 0).ResetKeys()) {
        EXPECT_FALSE(after.contains(key)) << key << " survived the reset";
        deleted.insert(key);
    }
    // The other half of "exactly": a key outside the reset list must keep its value, not merely
    // exist.
    for (auto& [key, value] : before.items()) {
        if (!deleted.count(key)) {
            EXPECT_EQ(after[key], value) << key << " should have been kept";
        }
    }
    for (const char* kept :
         {"0SavedGameName", "0ActivateBlood", "0DensDiscovered1", "0Fossil3", "0Achievement2", "00WolfType",
          "03WolfManeType", "10WolfLevel", "1SavedGameName", "1HasMate0", "CameraStyle", "SavedGameIndex"})
        EXPECT_TRUE(after.contains(kept)) << kept;
    for (int k = 0; k < 6; ++k) {
        EXPECT_TRUE(after.contains("0" + std::to_string(k) + "WolfType"));
        EXPECT_TRUE(after.contains("0" + std::to_string(k) + "WolfManeType"));
    }

    // The reload starts the slot as new, listed under its new founder's name.
    g.host->RunFrames(1);
    g.host->RunSeconds(0.25);
    json st = g.State();
    EXPECT_EQ(st["curLevel"], 1);
    EXPECT_EQ(st["mateAnimals"], json({nullptr, nullptr, nullptr, nullptr, nullptr}));
    EXPECT_EQ(st["isInDen"], false);
    // The seeded "00WolfType" of 1 survives the reset, so the new founder takes over the old body
    // model.
    EXPECT_EQ(st["playerTypeIndex"], 1);
    EXPECT_TRUE(g.Shown("instructionsPanels[0]"));
    EXPECT_TRUE(g.Shown("customizationPanel"));
    json store = g.Store();
    EXPECT_NE(store["00AnimalName"], "Oldname");
    // The reset keeps "0SavedGameName", so it still read "Oldname" until the reload replaced it.
    EXPECT_EQ(store["0SavedGameName"], store["00AnimalName"]);
    EXPECT_EQ(store["1SavedGameName"], "Other");
}

} // namespace
