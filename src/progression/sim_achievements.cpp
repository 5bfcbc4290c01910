// Achievements, fossils, chests and animal facts.
#include <array>

#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/store/key_value_store.h"

void SimManager::SetupAchievements() {
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(fossilSpawnPoints);
        WM_DUMP(chestsFound);
        WM_DUMP(animalFacts);
        WM_DUMP(gameAchievements);
    });
}

// least behaviour: no fossils are placed yet.
platform::TimedRoutine SimManager::SpawnFossils() {
    co_return;
}
// least behaviour: the achievement page is not drawn yet; completions are read when they are paid.
platform::TimedRoutine SimManager::InitializeAchievements() {
    co_return;
}
// least behaviour: no fossils exist yet to be collected.
void SimManager::CollectFossil(platform::GameObject*) {}

// least behaviour: completes an achievement not yet completed; no progress is drawn.
void SimManager::CheckAchievement(int achieveIndex) {
    if (achieveIndex >= 0 && achieveIndex < static_cast<int>(gameAchievements.size()) &&
        !gameAchievements[static_cast<size_t>(achieveIndex)].isCompleted)
        AchievementCompleted(achieveIndex);
}
// least behaviour: pays once per slot and marks it; the achievement page is not drawn yet.
void SimManager::AchievementCompleted(int achieveIndex) {
    if (achieveIndex < 0 || achieveIndex >= static_cast<int>(gameAchievements.size()))
        return;
    CustomAchievement& achievement = gameAchievements[static_cast<size_t>(achieveIndex)];
    const std::string key = Keys().SlotIndexed(SaveKeys::kAchievement, achieveIndex);
    if (!store().HasKey(key)) {
        GainExperience(achievement.experienceGain, " Achievement Earned!");
        store().SetInt(key, 1);
    }
    achievement.isCompleted = true;
}
// The kill milestones, paid through CheckAchievement.
// least behaviour: the kill milestones only, paid through CheckAchievement.
void SimManager::CheckAnimalKilledAchievement(int amountKilled) {
    static constexpr std::array<int, 5> kMilestones{1, 25, 50, 100, 500};
    for (size_t i = 0; i < kMilestones.size(); ++i)
        if (amountKilled == kMilestones[i])
            CheckAchievement(static_cast<int>(i));
}
