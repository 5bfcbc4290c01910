/*
 * Forwards entering and leaving triggers tagged "Water": to the player by direct call when
 * myPlayer is set, otherwise to myMate as a message. Triggers with other tags are ignored.
 */
#include "player/swim_detection.h"

#include "platform/physics/collider.h"
#include "player/player_controller.h"

void SwimDetection::OnTriggerEnter(platform::Collider& other) {
    if (!other.gameObject().CompareTag("Water"))
        return;
    if (PlayerController* player = myPlayer.Get())
        player->EnterWater();
    else if (myMate)
        myMate->SendMessage("EnterWater");
}

void SwimDetection::OnTriggerExit(platform::Collider& other) {
    if (!other.gameObject().CompareTag("Water"))
        return;
    if (PlayerController* player = myPlayer.Get())
        player->LeaveWater();
    else if (myMate)
        myMate->SendMessage("LeaveWater");
}
