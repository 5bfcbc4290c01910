/*
 * Checks how the on-screen keyboard edits the played animal's name, from key presses to the saved
 * slot. The tests seed the key-value store before Start, open the keyboard with EditPlayerName,
 * press entries by name, and then compare the display, the labels and the stored JSON. The edited
 * text reaches the store on PressedKeyboardEnter, while ExitKeyboard drops it. The display shows
 * capitals, but the stored name keeps its own case.
 */
#include <gtest/gtest.h>

#include "core/slot_fixture.h"
#include "ui/custom_keyboard_script.h"

namespace {

using nlohmann::json;
using slot_test::Game;

// A slot whose founder is already named and customized.
void SeedNamedSlot(platform::KeyValueStore& s, const std::string& name) {
    // The first digit of a key is the slot; in 00AnimalName the second is the animal, so
    // 01AnimalName belongs to the next member of the same slot.
    s.SetInt("0SeenInstructions", 1);
    s.SetInt("0CustomizedWolf", 1);
    s.SetString("00AnimalName", name);
    s.SetString("0SavedGameName", name);
}

// A space has an entry of its own; any other character is appended to PressedKey, so A presses
// PressedKeyA.
void Type(Game& g, const std::string& letters) {
    for (char c : letters)
        g.Press(c == ' ' ? std::string("PressedSpace") : "PressedKey" + std::string(1, c));
}

TEST(Keyboard, TypesAtMostElevenCharactersAndIgnoresBackspaceOnEmpty) {
    Game g;
    SeedNamedSlot(*g.store, "Willow");
    g.Start();
    g.Press("ToggleHUDPanel");
    g.Press("EditPlayerName");
    EXPECT_TRUE(g.Shown("keyboardPanel"));
    EXPECT_EQ(g.Text("keyboardNameDisplay"), "WILLOW");

    g.Press("PressedClear");
    EXPECT_EQ(g.Text("keyboardNameDisplay"), "");
    g.Press("PressedBackspace");
    EXPECT_EQ(g.Text("keyboardNameDisplay"), "");
    // Thirteen characters with the space: the first eleven stay, and K and L are dropped.
    Type(g, "ABCDE FGHIJKL");
    EXPECT_EQ(g.Text("keyboardNameDisplay"), "ABCDE FGHIJ");
    g.Press("PressedBackspace");
    EXPECT_EQ(g.Text("keyboardNameDisplay"), "ABCDE FGHI");
    g.Press("PressedKeyboardEnter");
    EXPECT_FALSE(g.Shown("keyboardPanel"));
    EXPECT_EQ(g.Store()["00AnimalName"], "ABCDE FGHI");
}

// The founder's name is the slot's name; the typed letters join the name in the case it was stored in.
TEST(Keyboard, RenamingTheFounderRenamesTheSlot) {
    Game g;
    SeedNamedSlot(*g.store, "Willow");
    g.Start();
    g.Call("EditPlayerName");
    Type(g, "XY");
    EXPECT_EQ(g.Text("keyboardNameDisplay"), "WILLOWXY");
    g.Call("PressedKeyboardEnter");
    json store = g.Store();
    EXPECT_EQ(store["00AnimalName"], "WillowXY");
    EXPECT_EQ(store["0SavedGameName"], "WillowXY");
    EXPECT_EQ(g.Text("animalNameLabels[0]"), "WillowXY");
    EXPECT_EQ(g.Text("customize_WolfNameLabel"), "WillowXY");
    g.Call("ShowSettingsPanel");
    EXPECT_EQ(g.Text("savedGameLabels[0]"), "WillowXY");
}

TEST(Keyboard, RenamingAPlayedMemberLeavesTheFounderAndTheSlot) {
    Game g;
    SeedNamedSlot(*g.store, "Founder");
    // The two pack indexes are swapped, so the played animal is number 1 and the founder moves to
    // the second label.
    g.store->SetInt("00WolfPackIndex", 1);
    g.store->SetInt("01WolfPackIndex", 0);
    g.store->SetInt("0HasMate0", 1);
    g.store->SetInt("01WolfLevel", 20);
    g.store->SetString("01AnimalName", "Pal");
    g.Start();
    EXPECT_EQ(g.Text("animalNameLabels[0]"), "Pal");
    EXPECT_EQ(g.Text("animalNameLabels[1]"), "Founder");
    g.Call("EditPlayerName");
    g.Call("PressedClear");
    Type(g, "DUSTY");
    g.Call("PressedKeyboardEnter");
    json store = g.Store();
    EXPECT_EQ(store["01AnimalName"], "DUSTY");
    EXPECT_EQ(store["00AnimalName"], "Founder");
    EXPECT_EQ(store["0SavedGameName"], "Founder");
    EXPECT_EQ(g.Text("animalNameLabels[0]"), "DUSTY");
    EXPECT_EQ(g.Text("animalNameLabels[1]"), "Founder");
}

TEST(Keyboard, ExitKeepsTheNameAndAnEmptyEnterStoresAnEmptyName) {
    Game g;
    SeedNamedSlot(*g.store, "Comet");
    g.Start();
    g.Call("EditPlayerName");
    Type(g, "ZZ");
    g.Call("ExitKeyboard");
    EXPECT_FALSE(g.Shown("keyboardPanel"));
    EXPECT_EQ(g.Store()["00AnimalName"], "Comet");

    // Opening again starts from the stored name, not from the abandoned letters.
    g.Call("EditPlayerName");
    EXPECT_EQ(g.Text("keyboardNameDisplay"), "COMET");
    g.Call("PressedClear");
    g.Call("PressedKeyboardEnter");
    EXPECT_EQ(g.Store()["00AnimalName"], "");
    g.Call("ShowSettingsPanel");
    EXPECT_EQ(g.Text("savedGameLabels[0]"), "");
}

// A stored name may hold letters outside ASCII; editing it must never cut one in half.
TEST(Keyboard, BackspaceRemovesWholeCharacters) {
    Game g;
    // The last character takes two bytes in UTF-8; removing one byte would leave half of it behind
    // in the store.
    SeedNamedSlot(*g.store, "Zo\xC3\xAB");
    g.Start();
    g.Call("EditPlayerName");
    g.Call("PressedBackspace");
    g.Call("PressedKeyboardEnter");
    EXPECT_EQ(g.Store()["00AnimalName"], "Zo");

    // Five bytes, but three characters, as each accented letter takes two.
    EXPECT_EQ(CustomKeyboardScript::CharacterCount("\xC3\xA9t\xC3\xA9"), 3u);
}

} // namespace
