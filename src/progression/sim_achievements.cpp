// Achievements with their page, the twelve treasure chests in the world and the horse facts they open.
#include <algorithm>
#include <array>

#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/audio/audio.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/hud_tween.h"
#include "platform/hud/widget.h"
#include "platform/store/key_value_store.h"
#include "progression/collectable_fossil.h"

// Connects the chest page and the fact card to their widgets and entry points. OpenChest is
// numbered from 0, so the number in the name is the chest index itself, unlike the buff buttons,
// which count from 1.
void SimManager::SetupAchievements() {
    platform::Scene& sc = scene();
    platform::BindHud(sc, treasureChestSprites, "treasureChestSprites");
    platform::BindHud(sc, animalFactPanel, "animalFactPanel");
    platform::BindHud(sc, animalFactPanelTitle, "animalFactPanelTitle");
    platform::BindHud(sc, animalFactLabel, "animalFactLabel");
    platform::EntryPoints& entries = sc.entryPoints();
    entries.RegisterNumbered("OpenChest", 0, 11, this, [this](int n) { OpenChest(n); });
    entries.Register("CloseFactPanel", this, &SimManager::CloseFactPanel);
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(fossilSpawnPoints);
        WM_DUMP(chestsFound);
        WM_DUMP(animalFacts);
        WM_DUMP(gameAchievements);
    });
}

// The gate for events during play: an index outside the list or an achievement already completed
// is dropped here, so a repeated event does not redraw the page.
void SimManager::CheckAchievement(int achieveIndex) {
    if (achieveIndex >= 0 && achieveIndex < static_cast<int>(gameAchievements.size()) &&
        !gameAchievements[static_cast<size_t>(achieveIndex)].isCompleted)
        AchievementCompleted(achieveIndex);
}

// Pays once per save slot; the page is redrawn every time, so a restored achievement shows again.
void SimManager::AchievementCompleted(int achieveIndex) {
    if (achieveIndex < 0 || achieveIndex >= static_cast<int>(gameAchievements.size()))
        return;
    CustomAchievement& achievement = gameAchievements[static_cast<size_t>(achieveIndex)];
    // The saved key decides the payment, not isCompleted, which is false again after a load. A
    // restored achievement has its key, so it skips the experience and falls through to the
    // drawing.
    const std::string key = Keys().SlotIndexed(SaveKeys::kAchievement, achieveIndex);
    if (!store().HasKey(key)) {
        GainExperience(achievement.experienceGain, " Achievement Earned!");
        store().SetInt(key, 1);
    }
    if (platform::Sprite* background = achievement.backgroundSprite.Get())
        background->color = platform::Color::Grey();
    if (platform::Sprite* star = achievement.starSprite.Get())
        star->spriteName = "Star";
    achievement.isCompleted = true;
}

void SimManager::CheckAnimalKilledAchievement(int amountKilled) {
    // The place in this table is the achievement index. A milestone matches on the exact count: 50
    // checks achievement 2, while 51 checks nothing, so the caller has to report each count as it
    // is reached.
    static constexpr std::array<int, 5> kMilestones{1, 25, 50, 100, 500};
    for (size_t i = 0; i < kMilestones.size(); ++i)
        if (amountKilled == kMilestones[i])
            CheckAchievement(static_cast<int>(i));
}

platform::TimedRoutine SimManager::InitializeAchievements() {
    // Restores one achievement per step and waits after each, earned or not, which spreads the
    // work over time.
    for (int i = 0; i < static_cast<int>(gameAchievements.size()); ++i) {
        if (store().HasKey(Keys().SlotIndexed(SaveKeys::kAchievement, i)))
            AchievementCompleted(i);
        co_await platform::Wait(kAchievementStepSeconds);
    }
}

platform::TimedRoutine SimManager::SpawnFossils() {
    // The shortest of the three lists sets the count, so each index below is valid in all of them;
    // with no templates loaded nothing is spawned.
    const size_t count =
        std::min({collectibleTemplates.size(), fossilSpawnPoints.size(), chestsFound.size()});
    for (size_t i = 0; i < count; ++i) {
        // A chest saved as found is marked and not spawned again. One whose spawn point is missing
        // is passed over and stays unfound.
        if (store().HasKey(Keys().SlotIndexed(SaveKeys::kFossil, static_cast<int>(i))))
            chestsFound[i] = true;
        else if (platform::GameObject* point = fossilSpawnPoints[i].Get())
            scene().Spawn(collectibleTemplates[i], point->transform().position());
        co_await platform::Wait(kFossilStepSeconds);
    }
}

void SimManager::CollectFossil(platform::GameObject* fossilObj) {
    // These checks come before the announcement and the save, so a destroyed object or one without
    // a valid chest index leaves no trace.
    if (!fossilObj || fossilObj->isDestroyed())
        return;
    auto* fossil = fossilObj->GetComponent<CollectableFossil>();
    if (!fossil || fossil->index < 0 || fossil->index >= static_cast<int>(chestsFound.size()))
        return;
    MakeAnnouncement("You found a chest!");
    // The index is copied because the component belongs to the object destroyed below; the steps
    // after that use the copy.
    const size_t i = static_cast<size_t>(fossil->index);
    store().SetInt(Keys().SlotIndexed(SaveKeys::kFossil, fossil->index), 1);
    Play2DAudio(collectedFossilSound);
    scene().Destroy(*fossilObj);
    if (platform::Sprite* chest = treasureChestSprites[i].Get())
        chest->SetEnabled(true);
    chestsFound[i] = true;
    // The flag above has to be set first, or the twelfth chest would not count itself. Payment
    // still depends on the achievement's saved key.
    if (std::all_of(chestsFound.begin(), chestsFound.end(), [](bool found) { return found; }))
        AchievementCompleted(kAllChestsAchievement);
}

// The chest number is also the fact number: chest 3, once found, shows animalFacts[3] under the
// title "Fact #4". A chest not yet found does not respond.
void SimManager::OpenChest(int chestIndex) {
    if (chestIndex < 0 || chestIndex >= static_cast<int>(chestsFound.size()))
        return;
    if (chestsFound[static_cast<size_t>(chestIndex)])
        ShowAnimalFact(chestIndex);
}

void SimManager::ShowAnimalFact(int factIndex) {
    // Checked separately from the chest index, because the list of facts has its own length.
    if (factIndex < 0 || factIndex >= static_cast<int>(animalFacts.size()))
        return;
    Play2DAudio(showFactSoundClip);
    if (animalFactPanel) {
        animalFactPanel->SetActive(true);
        if (auto* pop = animalFactPanel->GetComponent<platform::TweenScale>()) {
            pop->PlayForward();
            pop->ResetToBeginning();
        }
    }
    if (platform::Label* title = animalFactPanelTitle.Get())
        title->text = "Fact #" + std::to_string(factIndex + 1);
    if (platform::Label* fact = animalFactLabel.Get())
        fact->text = animalFacts[static_cast<size_t>(factIndex)];
}

void SimManager::CloseFactPanel() {
    Play2DAudio(uiClickSound2);
    if (animalFactPanel)
        animalFactPanel->SetActive(false);
}
