// The travelling plants around the horse and the removable flora the graphics quality switches.
#include <nlohmann/json.hpp>

#include "core/sim_manager.h"
#include "world/grass_mover.h"
#include "world/grass_placement.h"

void SimManager::SetupVegetation() {
    AddStateDump([this](nlohmann::json& j) {
        j["removableFlora"] = removableFlora.size();
        int shown = 0;
        for (const platform::ObjectRef& plant : removableFlora)
            shown += plant && plant->activeSelf() ? 1 : 0;
        j["removableFloraShown"] = shown;
    });
}

void SimManager::InitialRepositionGrass(GrassMover* grassObjScript, const std::string& moverTag) {
    if (grassObjScript)
        vegetation::InitialRepositionGrass(*this, *grassObjScript, moverTag);
}

void SimManager::RepositionGrass(GrassMover* grassObjScript, const std::string& moverTag) {
    if (grassObjScript)
        vegetation::RepositionGrass(*this, *grassObjScript, moverTag);
}

// One plant every 0.02 s, so a quality change never stalls a frame. Two routines may run at once after
// quick changes; the last to reach a plant wins.
platform::TimedRoutine SimManager::DeactivateRemovableFlora() {
    for (size_t i = 0; i < removableFlora.size(); ++i) {
        if (platform::GameObject* plant = removableFlora[i].Get())
            plant->SetActive(false);
        co_await platform::Wait(kFloraStepSeconds);
    }
}

platform::TimedRoutine SimManager::ActivateRemovableFlora() {
    for (size_t i = 0; i < removableFlora.size(); ++i) {
        if (platform::GameObject* plant = removableFlora[i].Get())
            plant->SetActive(true);
        co_await platform::Wait(kFloraStepSeconds);
    }
}
