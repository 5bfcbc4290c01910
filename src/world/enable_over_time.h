#pragma once

// Shows its own object again some time after it was hidden (a broken beehive grows back).

#include "platform/scene.h"

class EnableOverTime : public platform::Component {
public:
    void ActivateInTime(float time);
    void Activate();
};
