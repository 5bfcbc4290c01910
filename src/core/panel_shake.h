#pragma once

#include "platform/scene.h"

// Shakes a HUD panel about where it stands: the swing of the energy and health panels when a bar runs
// dry or takes a blow. Real time, so the slow-motion kick does not freeze it. A panel already shaking keeps
// its own swing; starting another would take the swung spot as its rest.
void ShakePanel(platform::Scene& scene, platform::GameObject* panel);
