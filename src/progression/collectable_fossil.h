#pragma once

// A treasure chest lying in the world: which of the twelve chests it opens when the horse finds it.

#include "platform/scene.h"

class CollectableFossil : public platform::Component {
public:
    int index = 0; // 0..11
};
