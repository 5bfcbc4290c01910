#pragma once

// The trigger volumes of the horse. Each detector volume (mouth, kick, roar, pee, eat, herd, senses) carries
// a PlayerAttackDetectScript whose own tag names its role; a contact is routed first by that tag and then by
// the tag of what it touched. PlayerActionHooks sits on the horse's own object: it hands the body's contacts
// (after the water rule of locomotion), the eating step of every physics step, the action buttons and the
// action state dump to the horse.

#include "platform/scene.h"

namespace platform {
class Collider;
}

class MateBehaviorController;
class PlayerController;

class PlayerAttackDetectScript : public platform::Component {
public:
    platform::Ref<PlayerController> playerScript;
    // Set instead of playerScript on a herd member's mouth ("MateBiteDetector").
    platform::Ref<MateBehaviorController> mateScript;

    void Awake() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;
};

class PlayerActionHooks : public platform::Component {
public:
    platform::Ref<PlayerController> playerScript;

    void Awake() override;
    void FixedUpdate() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;
};
