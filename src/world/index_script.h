#pragma once

// A number other components read from the object that carries it (which home a "Den" volume is).

#include "platform/scene.h"

class IndexScript : public platform::Component {
public:
    int myIndex = 0;
};
