#pragma once

// The entry points of the stat and skill panels (and ForceGainXP), registered with the panels that call
// them, so they exist whenever the HUD layout does. Each reaches the SimManager of the running scene when it
// is called, whatever the order of the creation hooks.

#include "platform/scene.h"

class ProgressionEntryPoints : public platform::Component {
public:
    void Awake() override;
};
