// What a meal gives: a few seconds of hunger refill and experience.
#include <algorithm>

#include "core/sim_manager.h"
#include "platform/store/key_value_store.h"

namespace {

constexpr float kGrassSeconds = 0.5f;
constexpr float kTreatSeconds = 1.0f;
constexpr float kCarcassSeconds = 1.5f;
constexpr int kMealExperience = 150;
constexpr int kScareExperience = 100;

} // namespace

void SimManager::EatTreat() {
    GainHunger();
    WM_INVOKE(StopGainingHunger, kTreatSeconds);
    GainExperience(kMealExperience, "");
}

void SimManager::EatSnackAnimal(const std::string& /*enemyName*/) {
    GainHunger();
    WM_INVOKE(StopGainingHunger, kTreatSeconds);
    GainExperience(kMealExperience, "");
    const std::string key = Keys().Slot(SaveKeys::kAnimalsKilled);
    int killed = std::max(0, store().GetInt(key)) + 1;
    store().SetInt(key, killed);
    CheckAnimalKilledAchievement(killed);
}

void SimManager::EatEnemy(platform::GameObject* enemyObject, bool removeEnemy) {
    if (removeEnemy && enemyObject)
        ReturnDinosaur(enemyObject);
    GainHunger();
    WM_INVOKE(StopGainingHunger, kCarcassSeconds);
    GainExperience(kMealExperience, "");
}

void SimManager::ScareCritter() {
    GainExperience(kScareExperience, "");
}

// Grazing pays more the older the horse: 100 at level 1, 150 at level 36, 200 at level 71.
void SimManager::EatGrass() {
    GainHunger();
    WM_INVOKE(StopGainingHunger, kGrassSeconds);
    float levelFactor = static_cast<float>(curLevel - 1) / 70.0f + 1.0f;
    GainExperience(static_cast<int>(levelFactor * 100.0f), "");
}

void SimManager::EatCrop() {
    EatGrass();
    GainTreat(scene().random().Range(0, static_cast<int>(treatCounts.size())));
}

// Meals have no widgets, entry points or fields of their own.
void SimManager::SetupEating() {}
