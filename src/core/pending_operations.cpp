// Operations of groups that are not built yet. Each does the least its own rules allow, so start-up can call
// it where the real one will be called; whoever builds a group moves its operations out of this file.
#include <algorithm>

#include "core/sim_manager.h"
#include "platform/hud/widget.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/key_value_store.h"
#include "player/player_controller.h"
#include "world/grass_mover.h"

// Settings: with no settings panel yet, the scene's defaults stay.
void SimManager::SetDualJoysticks() {}
void SimManager::SetSingleJoysticks() {}
void SimManager::TurnBloodOn() {
    isBloodOn = true;
}
void SimManager::SetQualityLow() {
    curGraphicsSettings = GraphicsQuality::low;
}
void SimManager::SetQualityHigh() {
    curGraphicsSettings = GraphicsQuality::high;
}

// HUD panels: the menu opens and closes and the instruction pages turn; the camera's side shift, the
// attributes page and the map routine come with the panels group.
void SimManager::StartInstructions() {
    instructionIndex = 0;
    for (size_t i = 0; i < instructionsPanels.size(); ++i)
        if (instructionsPanels[i])
            instructionsPanels[i]->SetActive(i == 0);
}
void SimManager::NextInstruction() {
    if (instructionIndex + 1 >= static_cast<int>(instructionsPanels.size())) {
        EndInstructions();
        return;
    }
    instructionIndex += 1;
    for (size_t i = 0; i < instructionsPanels.size(); ++i)
        if (instructionsPanels[i])
            instructionsPanels[i]->SetActive(static_cast<int>(i) == instructionIndex);
}
// Hides whichever page is up, so skipping from the first page leaves none behind.
void SimManager::EndInstructions() {
    for (const platform::ObjectRef& page : instructionsPanels)
        if (page)
            page->SetActive(false);
    instructionIndex = 0;
}
void SimManager::ToggleHUDPanel() {
    bool menuShown = hudPanel && hudPanel->activeSelf();
    bool customizing = customizationPanel && customizationPanel->activeSelf();
    if (menuShown || customizing) {
        DeactivateAllPanels();
        if (hudPanel)
            hudPanel->SetActive(false);
    } else {
        if (hudPanel)
            hudPanel->SetActive(true);
        if (resetPromptPanel)
            resetPromptPanel->SetActive(false);
        RefreshRanks();
    }
    Play2DAudio(uiClickSound);
}
// The pages that exist so far.
void SimManager::DeactivateAllPanels() {
    if (settingsPanel)
        settingsPanel->SetActive(false);
    if (customizationPanel)
        customizationPanel->SetActive(false);
}
// Settings page: the slot list; volume sprites come with the settings group.
void SimManager::ShowSettingsPanel() {
    DeactivateAllPanels();
    if (settingsPanel)
        settingsPanel->SetActive(true);
    UpdateSavedGameNames();
    Play2DAudio(uiClickSound);
}
// Coat customization: the page opens and the slot counts as customized, so a new slot's founder is named
// once; colour locks, the orbit view and the choices come with the customization group.
void SimManager::ShowCustomizationPanel() {
    if (customizationPanel)
        customizationPanel->SetActive(true);
    store().SetInt(Keys().Slot(SaveKeys::kCustomizedWolf), 1);
    Play2DAudio(uiClickSound);
}
// The herd panel: only its name labels so far.
void SimManager::RefreshMateInfo() {
    UpdateNames();
}

// Weather stays clear until the weather group lands.
void SimManager::ChangeWeather() {}

platform::TimedRoutine SimManager::SpawnFossils() {
    co_return;
}
platform::TimedRoutine SimManager::InitializeAchievements() {
    co_return;
}

void SimManager::ShowNightVisionButton() {}
void SimManager::HideNightVisionButton() {}

// Groups owned by issues in progress; their owners replace these.
void SimManager::RestoreBuffPoints() {}

// Called by experience, levels and points; their owners (vitals, herd progression, achievements, buffs,
// panels, settings, the player's horse) replace these.
// The member's level and requirement only, so its bar never overfills; health, growing up, combat and
// points come with the herd's progression.
void SimManager::MateGainLevel(int mateIndex) {
    if (mateIndex < 0 || mateIndex >= kHerdSlots)
        return;
    const size_t k = static_cast<size_t>(mateIndex);
    mateCurExperience[k] -= mateExperienceToNextLevel[k];
    mateCurrentLevel[k] += 1;
    mateExperienceToNextLevel[k] = MateExperienceForLevel(mateCurrentLevel[k]);
    const int record = packIndexOrganization[k + 1];
    if (record >= 0 && record < kPackSlots)
        store().SetInt(Keys().Member(record, SaveKeys::kWolfLevel), mateCurrentLevel[k]);
}
void SimManager::CheckAchievement(int achieveIndex) {
    if (achieveIndex >= 0 && achieveIndex < static_cast<int>(gameAchievements.size()) &&
        !gameAchievements[static_cast<size_t>(achieveIndex)].isCompleted)
        AchievementCompleted(achieveIndex);
}
// Pays once per slot and marks it; the achievement page's drawing comes with the achievements.
void SimManager::AchievementCompleted(int achieveIndex) {
    if (achieveIndex < 0 || achieveIndex >= static_cast<int>(gameAchievements.size()))
        return;
    CustomAchievement& achievement = gameAchievements[static_cast<size_t>(achieveIndex)];
    const std::string key = Keys().SlotIndexed(SaveKeys::kAchievement, achieveIndex);
    if (!store().HasKey(key)) {
        GainExperience(achievement.experienceGain, " Achievement Earned!");
        store().SetInt(key, 1);
    }
    achievement.isCompleted = true;
}
void SimManager::UnlockHowlsAndGrowls() {}
void SimManager::ShowSharePopup(const std::string&, const std::string&) {}
void SimManager::Play2DAudio(const platform::AudioClip& clipToPlay) {
    if (platform::AudioSource* source = twoDimensionAudioSource.Get())
        source->PlayOneShot(clipToPlay);
}

// ---- called by the wild animals (wildlife) ----
// Herd progression: with no herd combat yet the player is the only target; a blow on a herd slot finds
// nobody standing there, so the animal looks for another target.
platform::Transform* SimManager::GetClosestPackMember(const platform::Vec3&) {
    PlayerController* pc = curPlayer.Get();
    return pc ? &pc->transform() : nullptr;
}
bool SimManager::MateHit(platform::GameObject*, int, int) {
    return true;
}
// Bonding: no bond panel yet.
void SimManager::FoundMate(platform::GameObject*) {}
void SimManager::LeftMate() {}
// Threat awareness and bosses: no spreading panic, cut scene or announcement yet.
void SimManager::ReactNearbyEnemies(platform::GameObject*) {}
void SimManager::StartBattleMusic() {}
void SimManager::EndBattleMusic() {}
void SimManager::DefeatedBoss(const std::string&) {}
// Called by the vitals; quests replace this.
void SimManager::CollectingComplete() {
    isCollecting = false;
    collectCompletionAmount = 0.0f;
    if (collectSlider)
        collectSlider->SetValue(0.0f);
    curCollectObject.Reset();
}
void SimManager::ShowTouchActions(platform::GameObject* touchedAnimal) {
    touchTarget = touchedAnimal;
}

// ---- called by the horse's actions and combat ----
// Death and switching: no switch to a herd member yet; the reset stands the horse up again at home or at the
// spawn point with fresh vital statistics, and ends the death sequence.
void SimManager::SetDog(int) {}
void SimManager::MateKilled(int) {}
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
// Herd management, buffs, threat awareness, bonding, touch actions and treats: nothing to show or command
// yet.
void SimManager::HideAllMateActions() {}
void SimManager::DisplayMateActions(platform::GameObject*) {}
void SimManager::HideMateActions(platform::GameObject*) {}
void SimManager::PackHowl() {}
void SimManager::ActivateHowlBuff() {}
void SimManager::ActivateGrowlBuff() {}
void SimManager::ActivateAbility1(platform::GameObject*) {}
void SimManager::MakeAllEnemiesReact() {}
void SimManager::ShowBondPanel() {
    isBonding = true;
}
void SimManager::HideBondPanel() {
    isBonding = false;
}
void SimManager::CheckBondAction(int) {}
void SimManager::PackAttack(platform::GameObject*, bool) {}
void SimManager::StopPackAttack() {}
void SimManager::HideTouchActions() {
    touchTarget.Reset();
}
void SimManager::MakeFamilyEat(platform::GameObject*) {}
void SimManager::GainTreat(int treatIndex) {
    if (treatIndex < 0 || treatIndex >= static_cast<int>(treatCounts.size()))
        return;
    size_t u = static_cast<size_t>(treatIndex);
    treatCounts[u] += 1;
    if (treatCountLabels[u])
        treatCountLabels[u]->text = std::to_string(treatCounts[u]) + "x";
    store().SetInt(Keys().SlotIndexed(SaveKeys::kTreatCount, treatIndex), treatCounts[u]);
}
// Achievements: the kill milestones, paid through CheckAchievement.
void SimManager::CheckAnimalKilledAchievement(int amountKilled) {
    static constexpr std::array<int, 5> kMilestones{1, 25, 50, 100, 500};
    for (size_t i = 0; i < kMilestones.size(); ++i)
        if (amountKilled == kMilestones[i])
            CheckAchievement(static_cast<int>(i));
}
// Vegetation: an eaten plant is hidden and parked at the horse until the placement ahead of it exists.
void SimManager::RepositionGrass(GrassMover* grassObjScript, const std::string&) {
    if (!grassObjScript)
        return;
    grassObjScript->DisableRenderer();
    if (PlayerController* player = curPlayer.Get())
        grassObjScript->transform().SetPosition(player->transform().position());
}
// Quests, races, fossils and homes: the collect target only.
void SimManager::ShowCollectAction(platform::GameObject* objectToCollect) {
    curCollectObject = objectToCollect;
}
void SimManager::HideCollectAction(platform::GameObject* objectToCollect) {
    if (curCollectObject && curCollectObject.Get() != objectToCollect)
        return;
    collectCompletionAmount = 0.0f;
    if (collectSlider)
        collectSlider->SetValue(0.0f);
    curCollectObject.Reset();
    isCollecting = false;
}
void SimManager::DisplayQuestActions(platform::GameObject*) {}
void SimManager::HideAllQuestActions() {}
void SimManager::CollectFossil(platform::GameObject*) {}
void SimManager::EnteredDen(int) {}
void SimManager::ExitDen() {}
void SimManager::EnteredDarkWoods() {}
void SimManager::ExitedDarkWoods() {}
void SimManager::SetPeeButtonDisplay(bool) {}
void SimManager::ReachedCheckpoint() {}
// Perfect kick: no slow motion or tap targets yet; the kick lands as an ordinary one.
void PlayerController::StartPerfectKick(platform::GameObject*) {}
