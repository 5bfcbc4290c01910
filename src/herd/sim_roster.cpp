// The herd panel and the orders given to the herd.
#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "herd/mate_behavior_controller.h"
#include "platform/hud/hud_binding.h"

void SimManager::SetupRoster() {
    platform::BindHud(scene(), mateFilledPanels, "mateFilledPanels");
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(matePrefabs);
        WM_DUMP(mateAnimals);
        WM_DUMP(mateunlockLevels);
        WM_DUMP(mateIsFollowing);
        WM_DUMP(mateMaterials);
        WM_DUMP(mateManeMaterials);
        WM_DUMP(canDoMateAction);
        WM_DUMP(canPackHowl);
        WM_DUMP(canPackSleep);
    });
}

// least behaviour: the herd panel shows only its name labels so far.
void SimManager::RefreshMateInfo() {
    UpdateNames();
}
// least behaviour: herd members have no actions to hide yet.
void SimManager::HideAllMateActions() {}
// least behaviour: herd members have no actions to show yet.
void SimManager::DisplayMateActions(platform::GameObject*) {}
// least behaviour: herd members have no actions to hide yet.
void SimManager::HideMateActions(platform::GameObject*) {}
// least behaviour: the herd does not answer a howl yet.
void SimManager::PackHowl() {}
// least behaviour: the herd does not fight yet.
void SimManager::PackAttack(platform::GameObject*, bool) {}
// least behaviour: the herd does not fight yet, so there is no attack to stop.
void SimManager::StopPackAttack() {}
// least behaviour: the herd does not join a meal yet.
void SimManager::MakeFamilyEat(platform::GameObject*) {}
void SimManager::SetDogFollow(int dogIndex) {
    if (dogIndex < 0 || dogIndex >= kHerdSlots || !mateAnimals[static_cast<size_t>(dogIndex)])
        return;
    if (auto* member = mateAnimals[static_cast<size_t>(dogIndex)]->GetComponent<MateBehaviorController>())
        member->FollowPlayer();
    HideMateActionPanels(dogIndex);
    mateIsFollowing[static_cast<size_t>(dogIndex)] = true;
}
// least behaviour: the herd panel has no command or release panels yet.
void SimManager::HideMateActionPanels(int) {}
