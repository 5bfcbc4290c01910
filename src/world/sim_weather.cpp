// The weather: rain, floods, tornadoes.
#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/render/light.h"

void SimManager::SetupWeather() {
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(isRaining);
        WM_DUMP(isDaytime);
        WM_DUMP(isFlooded);
        WM_DUMP(waterPlane);
        WM_DUMP(tornadoTemplate);
        WM_DUMP(gameDirLight);
    });
}

// least behaviour: the weather stays clear.
void SimManager::ChangeWeather() {}
