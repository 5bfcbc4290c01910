#pragma once

// The loading screen: while it is up it pulses and the game scene loads behind it; the new scene replaces
// it. The screen's button swaps its look under the pointer and loads a scene when pressed.

#include <string>

#include "platform/hud/button.h"
#include "platform/scene.h"

class AsynchLoadLevelHandler : public platform::Component {
public:
    static constexpr float kPulseSeconds = 1.0f;

    int levelToLoadIndex = 0;

    void Start() override;
};

class LoadLevelButton : public platform::Component, public platform::ButtonListener {
public:
    std::string normalTex;
    std::string hoverTex;
    int loadLevel = 0;

    void Awake() override;
    void OnButtonHover(bool hovered) override;
    void OnButtonPressed(bool pressed) override;
};
