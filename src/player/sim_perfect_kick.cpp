// The perfect kick and the touch actions on an animal.
#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "player/player_controller.h"

void SimManager::SetupPerfectKick() {
    AddStateDump([this](nlohmann::json& j) { WM_DUMP(touchTarget); });
}

// least behaviour: the touch actions are not drawn yet; only the touched animal is remembered.
void SimManager::ShowTouchActions(platform::GameObject* touchedAnimal) {
    touchTarget = touchedAnimal;
}
// least behaviour: as above, the touch target only.
void SimManager::HideTouchActions() {
    touchTarget.Reset();
}

// least behaviour: no slow motion or tap targets yet; the kick lands as an ordinary one.
void PlayerController::StartPerfectKick(platform::GameObject*) {}
