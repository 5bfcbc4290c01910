#include "core/sim_manager.h"

#include <algorithm>

#include "platform/store/key_value_store.h"

SimManager* SimManager::instance = nullptr;

SimManager::SimManager() = default;

SimManager::~SimManager() {
    if (instance == this)
        instance = nullptr; // a reloaded scene must never see the old manager
}

void SimManager::Awake() {
    instance = this;
    platform::KeyValueStore& s = store();
    if (s.HasKey(SaveKeys::SavedGameIndex())) {
        int stored = s.GetInt(SaveKeys::SavedGameIndex());
        savedGameIndex = (stored >= 0 && stored <= 4) ? stored : 0; // a tampered index reads as slot 0
    }
    WM_INVOKE(LateStartStuff, 0.1f);
}

void SimManager::OnDisable() {}

void SimManager::Update() {
    if (scene().input().GetKeyDown(platform::KeyCode::Back))
        scene().Quit();
}

int SimManager::GetPlayerLevel() {
    int best = curLevel;
    for (int k = 0; k < kHerdSlots; ++k)
        if (mateAnimals[static_cast<size_t>(k)])
            best = std::max(best, mateCurrentLevel[static_cast<size_t>(k)]);
    return best;
}

bool SimManager::PlayerIsBaby() const {
    return curPackIndex != 0 && curLevel < 5;
}

std::string SimManager::GetPlayerName() const {
    if (curPackIndex < 0 || curPackIndex >= kPackSlots)
        return "";
    return animalNames[static_cast<size_t>(curPackIndex)];
}

void SimManager::InitializeMissionSpots() {
    for (const platform::ObjectRef& spot : worldMissionSpots)
        possibleMissionSpots.push_back(spot);
}

void SimManager::LateStartStuff() {}
