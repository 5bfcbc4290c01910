// Vegetation: grass and flora placed around the horse and moved on as it is eaten.
#include <nlohmann/json.hpp>

#include "core/sim_manager.h"
#include "player/player_controller.h"
#include "world/grass_mover.h"

void SimManager::SetupVegetation() {
    AddStateDump([this](nlohmann::json& j) { j["removableFlora"] = removableFlora.size(); });
}

// least behaviour: an eaten plant is hidden and parked at the horse; there is no placement ahead of it yet.
void SimManager::RepositionGrass(GrassMover* grassObjScript, const std::string&) {
    if (!grassObjScript)
        return;
    grassObjScript->DisableRenderer();
    if (PlayerController* player = curPlayer.Get())
        grassObjScript->transform().SetPosition(player->transform().position());
}
