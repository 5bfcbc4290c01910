// Homes (dens) and the dark woods.
#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/widget.h"

void SimManager::SetupHomes() {
    platform::Scene& sc = scene();
    platform::BindHud(sc, denActions, "denActions");
    platform::BindHud(sc, outsideActions, "outsideActions");
    // One icon per home, kept in home order even where the HUD names none.
    denMapIcons.resize(denCenterTransforms.size());
    for (size_t a = 0; a < denMapIcons.size(); ++a)
        platform::BindHud(sc, denMapIcons[a], "denMapIcons[" + std::to_string(a) + "]");
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(denCenterTransforms);
        WM_DUMP(curDenIndex);
        WM_DUMP(tempDenIndex);
        WM_DUMP(denIsDiscovered);
        WM_DUMP(isInDen);
        WM_DUMP(playerSpawnPoint);
    });
}

// least behaviour: homes cannot be entered yet.
void SimManager::EnteredDen(int) {}
// least behaviour: homes cannot be entered yet, so none is left.
void SimManager::ExitDen() {}
// least behaviour: the dark woods are not built yet.
void SimManager::EnteredDarkWoods() {}
// least behaviour: the dark woods are not built yet.
void SimManager::ExitedDarkWoods() {}
// least behaviour: the pee button shows as the HUD layout has it.
void SimManager::SetPeeButtonDisplay(bool) {}
