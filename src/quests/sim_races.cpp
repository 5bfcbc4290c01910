// Races along the tracks between quest givers.
#include "core/sim_dump.h"
#include "core/sim_manager.h"

void SimManager::SetupRaces() {
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(allRaceTracks);
        WM_DUMP(curRaceTrack);
        WM_DUMP(curCheckpoint);
        WM_DUMP_PRESENCE(curRaceOpponent);
    });
}

// least behaviour: there are no races yet, so no checkpoint to pass.
void SimManager::ReachedCheckpoint() {}
