#pragma once

// Keeps the weather effects over the camera: every physics step its object moves to the main camera's x
// and z and keeps its own height, so rain and snow fall wherever the player looks.

#include "platform/scene.h"

class RainConrtoller : public platform::Component {
public:
    platform::ObjectRef _Player; // the main camera's object, found when the component starts

    void Start() override;
    void FixedUpdate() override;
};
