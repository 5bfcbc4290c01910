// Treats: finding them, feeding them to the herd, and the herd joining the horse's meals.
#include <limits>

#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "herd/mate_behavior_controller.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/widget.h"
#include "platform/store/key_value_store.h"
#include "player/player_controller.h"

namespace {

constexpr int kTreatExperience = 100;
// Treats fed so far that complete a feeding achievement, and which one.
struct FeedingMilestone {
    int treatsFed;
    int achievement;
};
constexpr FeedingMilestone kFeedingMilestones[] = {{5, 13}, {25, 14}, {50, 15}, {100, 16}, {500, 17}};
// Below this level a played animal other than the founder eats alone.
constexpr int kFamilyMealLevel = 5;

} // namespace

void SimManager::SetupTreats() {
    platform::BindHud(scene(), treatCountLabels, "treatCountLabels");
    scene().entryPoints().RegisterNumbered("FeedTreat", 1, 3, this, [this](int n) { SpawnTreat(n - 1); });
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(treatPrefabs);
        WM_DUMP(treatCounts);
        WM_DUMP(totalTreatsFed);
        WM_DUMP(canSpawnTreat);
    });
}

void SimManager::GainTreat(int treatIndex) {
    if (treatIndex < 0 || treatIndex >= static_cast<int>(treatCounts.size()))
        return;
    size_t u = static_cast<size_t>(treatIndex);
    // A count read from a tampered save may already be at the limit; it stays there.
    if (treatCounts[u] < std::numeric_limits<int>::max())
        treatCounts[u] += 1;
    if (treatCountLabels[u])
        treatCountLabels[u]->text = std::to_string(treatCounts[u]) + "x";
    store().SetInt(Keys().SlotIndexed(SaveKeys::kTreatCount, treatIndex), treatCounts[u]);
}

void SimManager::SpawnTreat(int treatIndex) {
    if (treatIndex < 0 || treatIndex >= static_cast<int>(treatCounts.size()))
        return;
    const size_t u = static_cast<size_t>(treatIndex);
    PlayerController* pc = curPlayer.Get();
    if (!pc || treatCounts[u] < 1 || !canSpawnTreat)
        return;
    // Only members that would walk over and eat count: a treat nobody can eat is neither spent nor paid.
    std::vector<MateBehaviorController*> eaters;
    for (size_t k = 0; k < mateAnimals.size(); ++k) {
        platform::GameObject* o = mateAnimals[k].Get();
        auto* mate = o ? o->GetComponent<MateBehaviorController>() : nullptr;
        if (mate && mateAliveStatus[k] && !mate->IsDead() && mate->canAct)
            eaters.push_back(mate);
    }
    if (eaters.empty())
        return;

    if (totalTreatsFed < std::numeric_limits<int>::max())
        totalTreatsFed += 1;
    store().SetInt(Keys().Slot(SaveKeys::kTotalTreatsFed), totalTreatsFed);
    canSpawnTreat = false;
    WM_INVOKE(AllowTreatSpawn, kTreatPauseSeconds);
    treatCounts[u] -= 1;
    if (treatCountLabels[u])
        treatCountLabels[u]->text = std::to_string(treatCounts[u]) + "x";
    store().SetInt(Keys().SlotIndexed(SaveKeys::kTreatCount, treatIndex), treatCounts[u]);

    const platform::Transform& horse = pc->transform();
    platform::Vec3 drop = horse.position() + horse.forward() * kTreatDropDistance;
    platform::GameObject* treat = nullptr;
    if (u < treatPrefabs.size())
        treat = scene().Spawn(treatPrefabs[u], drop);
    Play2DAudio(treatSpawnSound);
    if (treat)
        for (MateBehaviorController* mate : eaters)
            mate->EatTreat(treat, true);

    GainExperience(kTreatExperience, "");
    for (const FeedingMilestone& m : kFeedingMilestones)
        if (totalTreatsFed == m.treatsFed)
            AchievementCompleted(m.achievement);
}

void SimManager::AllowTreatSpawn() {
    canSpawnTreat = true;
}

void SimManager::MakeFamilyEat(platform::GameObject* eatTarget) {
    if (!eatTarget)
        return;
    if (packIndexOrganization[0] != 0 && curLevel < kFamilyMealLevel)
        return;
    for (size_t k = 0; k < mateAnimals.size(); ++k) {
        platform::GameObject* o = mateAnimals[k].Get();
        auto* mate = o ? o->GetComponent<MateBehaviorController>() : nullptr;
        if (mate && mateAliveStatus[k] && !mate->IsDead() && mateIsFollowing[k] && mate->isBonded)
            mate->EatTreat(eatTarget, false);
    }
}
