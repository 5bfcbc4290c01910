#pragma once

// The trigger volume around a wild animal: reports the player and herd members coming near to the animal's
// controller, which decides by its temperament.

#include "platform/scene.h"

class EnemyBehaviorController;

class PerimeterDetectionScript : public platform::Component {
public:
    platform::Ref<EnemyBehaviorController> myBehaviorController;

    void Awake() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;
};
