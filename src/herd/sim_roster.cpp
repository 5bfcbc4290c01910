// The herd panel and the orders given to the herd.
#include "core/sim_dump.h"
#include "core/sim_manager.h"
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
// least behaviour: herd members have no actions to show or orders to follow yet.
void SimManager::HideAllMateActions() {}
void SimManager::DisplayMateActions(platform::GameObject*) {}
void SimManager::HideMateActions(platform::GameObject*) {}
void SimManager::PackHowl() {}
void SimManager::PackAttack(platform::GameObject*, bool) {}
void SimManager::StopPackAttack() {}
void SimManager::MakeFamilyEat(platform::GameObject*) {}
