// Operations of groups that are not built yet. Each does the least its own rules allow, so start-up can call
// it where the real one will be called; whoever builds a group moves its operations out of this file.
#include "core/sim_manager.h"

// Settings: with no settings panel yet, the scene's defaults stay.
void SimManager::SetDualJoysticks() {}
void SimManager::SetSingleJoysticks() {}
void SimManager::TurnBloodOn() {
    isBloodOn = true;
}
void SimManager::SetQualityLow() {
    curGraphicsSettings = GraphicsQuality::low;
}
void SimManager::SetQualityHigh() {
    curGraphicsSettings = GraphicsQuality::high;
}

// Panels not built yet show nothing.
void SimManager::StartInstructions() {
    instructionIndex = 0;
}
void SimManager::ShowCustomizationPanel() {}
void SimManager::RefreshMateInfo() {}
void SimManager::ToggleHUDPanel() {}

// Weather stays clear until the weather group lands.
void SimManager::ChangeWeather() {}

platform::TimedRoutine SimManager::SpawnFossils() {
    co_return;
}
platform::TimedRoutine SimManager::InitializeAchievements() {
    co_return;
}

void SimManager::ShowNightVisionButton() {}
void SimManager::HideNightVisionButton() {}

// Groups owned by issues in progress; their owners replace these.
void SimManager::CalculateMaxHealth() {}
void SimManager::UpdateHealthSliders() {}
int SimManager::ExperienceForLevel(int /*level*/) {
    return 1000;
}
int SimManager::MateExperienceForLevel(int /*level*/) {
    return 1000;
}
void SimManager::GainExperience(int, const std::string&) {}
void SimManager::UpdateExperienceDisplay() {}
void SimManager::UpdateStatsPanel() {}
int SimManager::CheckHighestWolfLevel() {
    return highestWolfLevel;
}
void SimManager::RefreshRanks() {}
void SimManager::RestoreStatPoints() {}
void SimManager::RestoreSkillPoints() {}
void SimManager::RestoreBuffPoints() {}
void SimManager::LoadSave1() {}
void SimManager::LoadSave2() {}
void SimManager::LoadSave3() {}
void SimManager::LoadSave4() {}
void SimManager::LoadSave5() {}
void SimManager::SetSaveName(const std::string&) {}
void SimManager::UpdateSavedGameNames() {}
void SimManager::PromptForReset() {}
void SimManager::CancelReset() {}
void SimManager::ResetData() {}
void SimManager::SetNewName(const std::string&, int) {}
void SimManager::SetRandomName(int) {}
void SimManager::RestoreNames() {}
void SimManager::UpdateNames() {}
void SimManager::EditPlayerName() {}
platform::TimedRoutine SimManager::SpawnEnemyPool() {
    co_return;
}
