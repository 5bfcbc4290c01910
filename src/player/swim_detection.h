#pragma once

// On a swim-detector sphere: tells its horse (the player's, or a herd member's) when it enters or leaves
// water. Exactly one of the two is set in the scene; a herd member hears it as the operations
// "EnterWater" and "LeaveWater" on its object.

#include "platform/scene.h"

class PlayerController;

class SwimDetection : public platform::Component {
public:
    platform::Ref<PlayerController> myPlayer;
    platform::ObjectRef myMate;

    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;
};
