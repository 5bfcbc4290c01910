// Bonding with a wild horse and breeding.
#include "core/sim_dump.h"
#include "core/sim_manager.h"

void SimManager::SetupBonding() {
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(currentBondIndex);
        WM_DUMP(bondCompletion);
        WM_DUMP(bondActionIndex);
        WM_DUMP(isBonding);
        WM_DUMP(possibleBondActions);
        WM_DUMP(curBondTarget);
    });
}

// least behaviour: there is no bond panel yet to offer.
void SimManager::FoundMate(platform::GameObject*) {}
// least behaviour: no bond panel yet to withdraw.
void SimManager::LeftMate() {}
// least behaviour: the bond panel's flag only.
void SimManager::ShowBondPanel() {
    isBonding = true;
}
// least behaviour: the bond panel's flag only.
void SimManager::HideBondPanel() {
    isBonding = false;
}
// least behaviour: no bond actions exist yet to check.
void SimManager::CheckBondAction(int) {}
