// Threat awareness: the radar, night vision, animals reacting to one another, battle music and bosses.
#include "core/sim_manager.h"

void SimManager::SetupThreat() {}

// least behaviour: there is no night-vision button yet.
void SimManager::ShowNightVisionButton() {}
// least behaviour: there is no night-vision button yet.
void SimManager::HideNightVisionButton() {}
// least behaviour: no spreading panic yet; each animal reacts on its own.
void SimManager::ReactNearbyEnemies(platform::GameObject*) {}
// least behaviour: no spreading panic yet; each animal reacts on its own.
void SimManager::MakeAllEnemiesReact() {}
// least behaviour: there is no battle music yet.
void SimManager::StartBattleMusic() {}
// least behaviour: there is no battle music yet.
void SimManager::EndBattleMusic() {}
// least behaviour: no bosses yet, so no cut scene or announcement.
void SimManager::DefeatedBoss(const std::string&) {}
