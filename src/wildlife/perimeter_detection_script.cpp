/*
 * Passes trigger enter and exit events on to the animal's controller, without filtering them by
 * tag.
 */
#include "wildlife/perimeter_detection_script.h"

#include "platform/physics/collider.h"
#include "wildlife/enemy_behavior_controller.h"

void PerimeterDetectionScript::Awake() {
    // A controller assigned beforehand is kept; the parent search only fills an empty reference.
    if (!myBehaviorController)
        myBehaviorController = gameObject().GetComponentInParent<EnemyBehaviorController>();
}

void PerimeterDetectionScript::OnTriggerEnter(platform::Collider& other) {
    if (EnemyBehaviorController* c = myBehaviorController.Get())
        c->PerimeterBreach(&other.gameObject());
}

void PerimeterDetectionScript::OnTriggerExit(platform::Collider& other) {
    if (EnemyBehaviorController* c = myBehaviorController.Get())
        c->PerimeterExit(&other.gameObject());
}
