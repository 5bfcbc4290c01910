#pragma once

// Every key of the save store is composed here and nowhere else. Keys are plain concatenations of decimal
// numbers and a fixed name: global "Name"; per slot S+"Name"; numbered S+"Name"+i; per member S+K+"Name"
// (S the slot 0..4, K the pack record 0..5, both one digit, so keys never collide).

#include <array>
#include <string>
#include <vector>

class SaveKeys {
public:
    static constexpr int kSlots = 5;
    static constexpr int kPackRecords = 6;

    // ---- names of per-slot keys ----
    static constexpr const char* kSavedGameName = "SavedGameName";
    static constexpr const char* kCustomizedWolf = "CustomizedWolf";
    static constexpr const char* kSeenInstructions = "SeenInstructions";
    static constexpr const char* kControlSettings = "ControlSettings";
    static constexpr const char* kActivateBlood = "ActivateBlood";
    static constexpr const char* kActivateShadows = "ActivateShadows";
    static constexpr const char* kGameQuality = "GameQuality";
    static constexpr const char* kCurrentDen = "CurrentDen";
    static constexpr const char* kDensDiscovered = "DensDiscovered"; // + home index
    static constexpr const char* kTreatCount = "TreatCount";         // + treat kind
    static constexpr const char* kTotalTreatsFed = "TotalTreatsFed";
    static constexpr const char* kPounceCount = "PounceCount";
    static constexpr const char* kAnimalsKilled = "AnimalsKilled";
    static constexpr const char* kHasMate = "HasMate";             // + herd slot
    static constexpr const char* kFossil = "Fossil";               // + fossil index
    static constexpr const char* kAchievement = "Achievement";     // + achievement index
    static constexpr const char* kWolfPackIndex = "WolfPackIndex"; // S + pack slot + name

    // ---- names of per-member keys (S + K + name) ----
    static constexpr const char* kWolfLevel = "WolfLevel";
    static constexpr const char* kWolfExperience = "WolfExperience";
    static constexpr const char* kWolfGender = "WolfGender";
    static constexpr const char* kWolfAge = "WolfAge";
    static constexpr const char* kWolfType = "WolfType";
    static constexpr const char* kWolfManeType = "WolfManeType";
    static constexpr const char* kWolfColor = "WolfColor";
    static constexpr const char* kWolfManeColor = "WolfManeColor";
    static constexpr const char* kWolfTint = "WolfTint";
    static constexpr const char* kWolfManeTint = "WolfManeTint";
    static constexpr const char* kWolfPitch = "WolfPitch";
    static constexpr const char* kAnimalName = "AnimalName";
    static constexpr const char* kAvailableStatPoints = "AvailableStatPoints";
    static constexpr const char* kAvailableSkillPoints = "AvailableSkillPoints";
    static constexpr const char* kAvailableBuffPoints = "AvailableBuffPoints";
    static constexpr const char* kStat1EffectIncreaseAmount = "Stat_1_EffectIncreaseAmount";
    static constexpr const char* kStat2EffectIncreaseAmount = "Stat_2_EffectIncreaseAmount";
    static constexpr const char* kStat3EffectIncreaseAmount = "Stat_3_EffectIncreaseAmount";
    static constexpr const char* kStat4EffectIncreaseAmount = "Stat_4_EffectIncreaseAmount";
    static constexpr const char* kSkill1Level = "Skill_1_Level";
    static constexpr const char* kSkill2Level = "Skill_2_Level";
    static constexpr const char* kSkill3Level = "Skill_3_Level";
    static constexpr const char* kBuffEffectIncreaseAmount = "BuffEffectIncreaseAmount";
    static constexpr const char* kBuffDurationIncreaseAmount = "BuffDurationIncreaseAmount";
    static constexpr const char* kSelectedHowlBuffIndex = "SelectedHowlBuffIndex";
    static constexpr const char* kSelectedGrowlBuffIndex = "SelectedGrowlBuffIndex";

    // ---- names of per-quest-giver keys (S + giver name + name) ----
    static constexpr const char* kQuestStatus = "QuestStatus";
    static constexpr const char* kQuestItem = "QuestItem";
    static constexpr const char* kQuestCurCompletion = "QuestCurCompletion";
    static constexpr const char* kQuestLevel = "QuestLevel"; // S + giver + item + name

    // Every per-member name, in the order of the member table.
    static constexpr std::array<const char*, 26> kMemberNames{
        kWolfLevel,
        kWolfExperience,
        kWolfGender,
        kWolfAge,
        kWolfType,
        kWolfManeType,
        kWolfColor,
        kWolfManeColor,
        kWolfTint,
        kWolfManeTint,
        kWolfPitch,
        kAnimalName,
        kAvailableStatPoints,
        kAvailableSkillPoints,
        kAvailableBuffPoints,
        kStat1EffectIncreaseAmount,
        kStat2EffectIncreaseAmount,
        kStat3EffectIncreaseAmount,
        kStat4EffectIncreaseAmount,
        kSkill1Level,
        kSkill2Level,
        kSkill3Level,
        kBuffEffectIncreaseAmount,
        kBuffDurationIncreaseAmount,
        kSelectedHowlBuffIndex,
        kSelectedGrowlBuffIndex,
    };
    // The per-slot keys a reset deletes.
    static constexpr std::array<const char*, 9> kResetSlotNames{
        kAnimalsKilled,   kCustomizedWolf, kSeenInstructions, kGameQuality, kActivateShadows,
        kControlSettings, kPounceCount,    kTotalTreatsFed,   kCurrentDen,
    };
    // The per-member keys a reset deletes for every pack record: all but the body and mane models, which a
    // reset keeps so the horse looks the same when the customization opens again.
    static constexpr std::array<const char*, 24> kResetMemberNames{
        kAnimalName,
        kSkill1Level,
        kSkill2Level,
        kSkill3Level,
        kAvailableSkillPoints,
        kAvailableStatPoints,
        kStat1EffectIncreaseAmount,
        kStat2EffectIncreaseAmount,
        kStat3EffectIncreaseAmount,
        kStat4EffectIncreaseAmount,
        kSelectedHowlBuffIndex,
        kSelectedGrowlBuffIndex,
        kBuffEffectIncreaseAmount,
        kBuffDurationIncreaseAmount,
        kAvailableBuffPoints,
        kWolfColor,
        kWolfManeColor,
        kWolfPitch,
        kWolfTint,
        kWolfManeTint,
        kWolfGender,
        kWolfAge,
        kWolfExperience,
        kWolfLevel,
    };
    // The per-member keys a released member's record keeps; the next member placed there inherits them.
    static constexpr std::array<const char*, 3> kReleaseKeptMemberNames{kWolfExperience, kWolfManeColor,
                                                                        kAnimalName};

    SaveKeys(int slot, int playedRecord) : slot_(slot), played_(playedRecord) {}

    static std::string SavedGameIndex() { return "SavedGameIndex"; }
    static std::string CameraStyle() { return "CameraStyle"; }

    int slot() const { return slot_; }
    std::string SlotPrefix() const { return std::to_string(slot_); }
    // S + name
    std::string Slot(const std::string& name) const { return SlotPrefix() + name; }
    // S + name + i
    std::string SlotIndexed(const std::string& name, int i) const {
        return SlotPrefix() + name + std::to_string(i);
    }
    // S + K + name
    std::string Member(int packRecord, const std::string& name) const {
        return SlotPrefix() + std::to_string(packRecord) + name;
    }
    // S + P + name, P the played horse's pack record
    std::string Played(const std::string& name) const { return Member(played_, name); }
    // S + d + "WolfPackIndex"
    std::string PackIndex(int packSlot) const { return Member(packSlot, kWolfPackIndex); }
    // S + "HasMate" + k
    std::string HasMate(int herdSlot) const { return SlotIndexed(kHasMate, herdSlot); }
    // S + N + name, and S + N + item + "QuestLevel"
    std::string QuestGiver(const std::string& giverName, const std::string& name) const {
        return SlotPrefix() + giverName + name;
    }
    std::string QuestLevel(const std::string& giverName, int item) const {
        return SlotPrefix() + giverName + std::to_string(item) + kQuestLevel;
    }
    // Another slot's saved name, for listing the slots.
    static std::string SavedGameName(int slot) { return std::to_string(slot) + kSavedGameName; }

    // Every key of this slot the game reads back: each slot name, each numbered one up to 32, each pack
    // record's member keys, and the quest keys of the givers named. What the fuzzers plant values under.
    std::vector<std::string> ReadBackKeys(const std::vector<std::string>& questGivers) const {
        std::vector<std::string> keys;
        for (const char* name :
             {kSavedGameName, kCustomizedWolf, kSeenInstructions, kControlSettings, kActivateBlood,
              kActivateShadows, kGameQuality, kCurrentDen, kTotalTreatsFed, kPounceCount, kAnimalsKilled})
            keys.push_back(Slot(name));
        for (int i = 0; i < 32; ++i)
            for (const char* name : {kDensDiscovered, kTreatCount, kHasMate, kFossil, kAchievement})
                keys.push_back(SlotIndexed(name, i));
        for (int r = 0; r < kPackRecords; ++r) {
            keys.push_back(PackIndex(r));
            for (const char* name : kMemberNames)
                keys.push_back(Member(r, name));
        }
        for (const std::string& giver : questGivers) {
            for (const char* name : {kQuestStatus, kQuestItem, kQuestCurCompletion})
                keys.push_back(QuestGiver(giver, name));
            for (int item = 0; item < 8; ++item)
                keys.push_back(QuestLevel(giver, item));
        }
        return keys;
    }

    // Every key of this slot that a reset deletes (the quest givers delete their own).
    std::vector<std::string> ResetKeys() const {
        std::vector<std::string> keys;
        for (const char* name : kResetSlotNames)
            keys.push_back(Slot(name));
        for (int i = 0; i < kPackRecords; ++i) {
            for (const char* name : kResetMemberNames)
                keys.push_back(Member(i, name));
            keys.push_back(PackIndex(i));
            keys.push_back(SlotIndexed(kHasMate, i));
            keys.push_back(SlotIndexed(kTreatCount, i));
        }
        return keys;
    }

private:
    int slot_;
    int played_;
};
