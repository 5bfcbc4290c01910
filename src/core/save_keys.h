#pragma once

// Every key of the save store is composed here and nowhere else. Keys are plain concatenations of decimal
// numbers and a fixed name: global "Name"; per slot S+"Name"; numbered S+"Name"+i; per member S+K+"Name"
// (S the slot 0..4, K the pack record 0..5, both one digit, so keys never collide).

#include <string>

class SaveKeys {
public:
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
    std::string PackIndex(int packSlot) const { return Member(packSlot, "WolfPackIndex"); }
    // S + N + name, and S + N + item + "QuestLevel"
    std::string QuestGiver(const std::string& giverName, const std::string& name) const {
        return SlotPrefix() + giverName + name;
    }
    std::string QuestLevel(const std::string& giverName, int item) const {
        return SlotPrefix() + giverName + std::to_string(item) + "QuestLevel";
    }
    // Another slot's saved name, for listing the slots.
    static std::string SavedGameName(int slot) { return std::to_string(slot) + "SavedGameName"; }

private:
    int slot_;
    int played_;
};
