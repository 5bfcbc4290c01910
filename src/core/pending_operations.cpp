// Operations of groups that are not built yet. Each does the least its own rules allow, so start-up can call
// it where the real one will be called; whoever builds a group moves its operations out of this file.
#include <algorithm>

#include "core/sim_manager.h"
#include "platform/hud/widget.h"
#include "platform/store/key_value_store.h"
#include "player/player_controller.h"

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
// Combat resolution: the experience and the list of animals out; kill counts and achievements come with it.
void SimManager::KilledEnemy(int experienceToGain, platform::GameObject* enemyObject, const std::string&) {
    GainExperience(experienceToGain, "");
    std::erase_if(allEnemiesList, [enemyObject](const platform::ObjectRef& r) { return r.Get() == enemyObject; });
}
void SimManager::LoseTarget() {
    curTarget.Reset();
}
// Bonding: no bond panel yet.
void SimManager::FoundMate(platform::GameObject*) {}
void SimManager::LeftMate() {}
// Threat awareness and bosses: no spreading panic, cut scene or announcement yet.
void SimManager::ReactNearbyEnemies(platform::GameObject*) {}
void SimManager::StartBattleMusic() {}
void SimManager::EndBattleMusic() {}
void SimManager::DefeatedBoss(const std::string&) {}
// The horse's side of a blow: no dodge roll, no hurt clip or text yet; the damage itself is applied.
void PlayerController::HurtPlayer(int dmgAmount, bool) {
    if (!isAlive)
        return;
    if (SimManager* sm = SimManager::instance)
        sm->DamagePlayer(dmgAmount, true);
}

// Called by the vitals and the player's horse; combat, actions, touch actions and quests replace these.
// Damage without dodging, defence or death, so starving still shows on the health bar.
void SimManager::DamagePlayer(int dmgAmount, bool /*canReduce*/) {
    curHealth = std::max(0, curHealth - std::max(0, dmgAmount));
    UpdateHealthSliders();
}
void SimManager::CollectingComplete() {
    isCollecting = false;
    collectCompletionAmount = 0.0f;
    if (collectSlider)
        collectSlider->SetValue(0.0f);
    curCollectObject.Reset();
}
// The energy drain of a run without its HUD indicator.
void SimManager::Run(float /*coolTime*/) {
    LoseEnergy();
    isRunning = true;
}
void SimManager::StopRunning() {
    isRunning = false;
    StopLosingEnergy();
}
void SimManager::ShowDrinkButton(bool /*doShow*/) {}
void SimManager::ShowTouchActions(platform::GameObject* touchedAnimal) {
    touchTarget = touchedAnimal;
}
