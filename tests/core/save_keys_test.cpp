/*
 * Pins the exact text of the store keys `SaveKeys` composes and the set of keys a slot reset
 * deletes. The first test compares composed keys with literals, since a changed spelling would no
 * longer find values already saved. The second checks the name tables against each other, then the
 * list `ResetKeys` builds for slot 3.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/save_keys.h"

namespace {

TEST(SaveKeys, ComposeKeysWithoutSeparators) {
    SaveKeys slot1(1, 0);
    SaveKeys slot0Played3(0, 3);
    SaveKeys slot2(2, 0);
    struct Case {
        std::string key;
        const char* expected;
    };
    // The first digit is the slot and member keys put the record after it, so slot 1, record 0
    // gives "10WolfLevel" and slot 0, record 1 gives "01WolfLevel". `Played` takes its record from
    // the constructor's second argument.
    const Case cases[] = {
        {slot1.Member(0, SaveKeys::kWolfLevel), "10WolfLevel"},
        {SaveKeys(0, 0).Member(1, SaveKeys::kWolfLevel), "01WolfLevel"},
        {slot0Played3.Played(SaveKeys::kWolfTint), "03WolfTint"},
        {slot2.Slot(SaveKeys::kCurrentDen), "2CurrentDen"},
        {SaveKeys(0, 0).HasMate(3), "0HasMate3"},
        {slot2.PackIndex(5), "25WolfPackIndex"},
        {slot2.SlotIndexed(SaveKeys::kTreatCount, 2), "2TreatCount2"},
        {slot1.QuestGiver("Rancher", SaveKeys::kQuestStatus), "1RancherQuestStatus"},
        {slot1.QuestLevel("Rancher", 12), "1Rancher12QuestLevel"},
        {SaveKeys::SavedGameName(4), "4SavedGameName"},
        {SaveKeys::SavedGameIndex(), "SavedGameIndex"},
        {SaveKeys::CameraStyle(), "CameraStyle"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, c.expected);
}

// The reset list is the whole member table less the two body models, for all six records, plus the nine
// per-slot keys and the numbered pack, herd and treat keys.
TEST(SaveKeys, ResetDeletesEveryMemberKeyButTheBodyModels) {
    std::set<std::string> reset;
    for (const char* name : SaveKeys::kResetMemberNames)
        reset.insert(name);
    std::set<std::string> all(SaveKeys::kMemberNames.begin(), SaveKeys::kMemberNames.end());
    EXPECT_EQ(all.size(), SaveKeys::kMemberNames.size()) << "a member name is listed twice";
    std::set<std::string> kept;
    std::set_difference(all.begin(), all.end(), reset.begin(), reset.end(), std::inserter(kept, kept.end()));
    EXPECT_EQ(kept, (std::set<std::string>{"WolfType", "WolfManeType"}));
    // The difference above cannot show a reset name that is missing from the member table, so that
    // direction is checked here.
    EXPECT_TRUE(std::includes(all.begin(), all.end(), reset.begin(), reset.end()));

    std::vector<std::string> keys = SaveKeys(3, 0).ResetKeys();
    std::set<std::string> unique(keys.begin(), keys.end());
    // A set drops repeats, so equal sizes mean no key is listed twice.
    EXPECT_EQ(unique.size(), keys.size());
    for (const char* k :
         {"3AnimalsKilled", "3CustomizedWolf", "3SeenInstructions", "3GameQuality", "3ActivateShadows",
          "3ControlSettings", "3PounceCount", "3TotalTreatsFed", "3CurrentDen", "35WolfPackIndex",
          "3HasMate4", "3TreatCount2", "30AnimalName", "35WolfLevel"})
        EXPECT_TRUE(unique.count(k)) << k;
    // Some of these carry slot 3's digit and must still outlive its reset; the rest belong to slot
    // 2 or to no slot.
    for (const char* k : {"3SavedGameName", "3ActivateBlood", "3DensDiscovered0", "3Fossil0", "3Achievement0",
                          "30WolfType", "35WolfManeType", "SavedGameIndex", "CameraStyle", "2CurrentDen"})
        EXPECT_FALSE(unique.count(k)) << k;
}

} // namespace
