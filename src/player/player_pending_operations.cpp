// Operations of the horse's actions and combat that movement calls before those groups are built. Each does
// the least its own rules allow; whoever builds actions or combat replaces these with the real ones.
#include "platform/physics/rigidbody.h"
#include "player/chase_camera.h"
#include "player/player_controller.h"

// Lets go of whatever is held; the held animal's own reaction comes with carrying.
void PlayerController::ReleasePrey() {
    if (!carryingPrey && !curPrey)
        return;
    if (platform::GameObject* prey = curPrey.Get()) {
        if (auto* body = prey->GetComponent<platform::Rigidbody>())
            body->SetIsKinematic(false);
        prey->transform().SetParent(nullptr);
    }
    carryingPrey = false;
    isDragging = false;
    curPrey.Reset();
}

void PlayerController::UnlockFromEnemy(platform::GameObject* killedEnemy, bool forceUnlock) {
    bool isThatEnemy = curTarget && killedEnemy && curTarget.Get() == killedEnemy;
    if (!forceUnlock && !isThatEnemy)
        return;
    curTarget.Reset();
    lockedOnEnemy = false;
    if (ChaseCamera* cam = myCamController.Get())
        cam->SetIsLockedOn(false);
}

// Only leaving stealth: entering it comes with the actions.
void PlayerController::ToggleStealthMode() {
    if (isStealthed)
        isStealthed = false;
    ReleasePrey();
}

void PlayerController::EndRage() {
    if (!isEnraged)
        return;
    dodgeChanceModifier = nonRageDodgeModifier;
    runSpeedModifier = nonRageRunSpeedModifier;
    isEnraged = false;
}
