// Death, reset and switching the played horse to a herd member.
#include "core/sim_manager.h"
#include "platform/hud/widget.h"
#include "platform/physics/rigidbody.h"
#include "player/player_controller.h"

void SimManager::SetupSwitching() {}

// least behaviour: no herd member can be played yet, so there is nobody to switch to.
void SimManager::SetDog(int) {}

// least behaviour: with no switch to a herd member, the reset stands the horse up again at home or at the
// spawn point with fresh vital statistics, and ends the death sequence.
void SimManager::ResetGame() {
    StopPackAttack();
    PlayerController* player = curPlayer.Get();
    if (player) {
        platform::Transform& t = player->transform();
        bool atHome = denIsDiscovered && curDenIndex >= 0 &&
                      curDenIndex < static_cast<int>(denCenterTransforms.size()) &&
                      denCenterTransforms[static_cast<size_t>(curDenIndex)];
        if (atHome)
            t.SetPositionAndRotation(
                denCenterTransforms[static_cast<size_t>(curDenIndex)]->transform().position(),
                platform::math::Euler(0.0f, 90.0f, 0.0f));
        else if (playerSpawnPoint)
            t.SetPositionAndRotation(
                playerSpawnPoint->transform().position(),
                platform::math::Euler(0.0f, playerSpawnPoint->transform().eulerAngles().y, 0.0f));
        if (auto* body = player->gameObject().GetComponent<platform::Rigidbody>()) {
            body->SetVelocity(platform::Vec3(0.0f));
            body->SetAngularVelocity(platform::Vec3(0.0f));
        }
        player->ResetState();
    }
    curTarget.Reset();
    healthAmount = 1.0f;
    hungerAmount = 0.5f;
    thirstAmount = 0.5f;
    energyAmount = 1.0f;
    curHealth = maxHealth;
    if (healthSlider)
        healthSlider->SetValue(healthAmount);
    if (hungerSlider)
        hungerSlider->SetValue(hungerAmount);
    if (thirstSlider)
        thirstSlider->SetValue(thirstAmount);
    if (energySlider)
        energySlider->SetValue(energyAmount);
    // Draining starts over after the delay, as at start-up, rather than going on from the death.
    loseHunger = loseThirst = false;
    WM_CANCEL_INVOKE(StartLosingHunger);
    WM_INVOKE(StartLosingHunger, loseDelay);
    WM_CANCEL_INVOKE(StartLosingThirst);
    WM_INVOKE(StartLosingThirst, loseDelay);
    UpdateStatsPanel();
    ResetDinosaurs();
    playerIsDying = false;
}
