// The howl and growl buffs: choosing, activating and ending them.
#include "core/sim_dump.h"
#include "core/sim_manager.h"

void SimManager::SetupBuffs() {
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(buffEffectIncreaseAmount);
        WM_DUMP(buffDurationTime);
        WM_DUMP(buffDurationIncreaseAmount);
        WM_DUMP(selectedHowlBuffIndex);
        WM_DUMP(selectedGrowlBuffIndex);
        WM_DUMP(howlBuffSelected);
        WM_DUMP(growlBuffSelected);
        WM_DUMP(howlBuffIsActive);
        WM_DUMP(growlBuffIsActive);
    });
}

// least behaviour: no buffs can be chosen yet, so there is nothing to restore.
void SimManager::RestoreBuffPoints() {}
// least behaviour: the buff buttons are not built yet.
void SimManager::UnlockHowlsAndGrowls() {}
// least behaviour: no howl buff is chosen yet, so a howl boosts nothing.
void SimManager::ActivateHowlBuff() {}
// least behaviour: no growl buff is chosen yet, so a growl boosts nothing.
void SimManager::ActivateGrowlBuff() {}
// least behaviour: the first ability's alert needs the buff group's defence boost.
void SimManager::ActivateAbility1(platform::GameObject*) {}
// least behaviour: no buff can be activated yet, so ending one has no effect to undo.
void SimManager::EndActiveHowlBuff() {
    howlBuffIsActive = false;
}
// least behaviour: as for the howl buff.
void SimManager::EndActiveGrowlBuff() {
    growlBuffIsActive = false;
}
