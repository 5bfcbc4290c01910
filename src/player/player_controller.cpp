#include "player/player_controller.h"

// The horse's model and statistics are not built yet: these keep their inputs and change nothing else.
void PlayerController::SetStatsForLevel(int /*myLevel*/) {}

void PlayerController::SetDog(int, int, int, int, int, int, const std::string&, const std::string&) {}

void PlayerController::SetTinting(const platform::Color&, const platform::Color&) {}
