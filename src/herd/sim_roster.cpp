// The herd panel and the orders given to the herd: follow, stay home, release, the four interactions, the
// herd howl and the herd sleep.
#include <algorithm>
#include <string>

#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "herd/mate_behavior_controller.h"
#include "platform/audio/audio.h"
#include "platform/hud/follow_widget.h"
#include "platform/hud/hud.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/widget.h"
#include "platform/sky/sky.h"
#include "platform/store/color_codec.h"
#include "platform/store/key_value_store.h"
#include "player/player_controller.h"
#include "player/skill_button.h"

namespace {

constexpr int kInteractionExperience = 50;
constexpr float kInteractionCooldown = 1.0f;
constexpr float kWrestleCooldown = 2.0f;
constexpr float kHowlCooldown = 0.5f;
// Not longer than the cooldown: a longer drain would let the stop left over from one howl cut
// short the drain of the next.
constexpr float kHowlDrainSeconds = 0.5f;
constexpr float kSpeedUpDelay = 1.0f;
constexpr float kWakeUpDelay = 8.0f;
// Must stay longer than kWakeUpDelay. Waking at 8 seconds restores and clears the list of hidden
// widgets; a sleep allowed before that would empty the list first and leave those widgets hidden.
constexpr float kSleepCooldown = 10.0f;
// 0.3 minutes makes a day of 18 seconds. Time runs fast from second 1 to second 8 of a sleep, so
// about 7 / 18, or 0.39, of a day passes.
constexpr float kSleepDayMinutes = 0.3f;
constexpr float kNormalDayMinutes = 25.0f;
constexpr int kRestedExperience = 100;
constexpr int kSleepAchievement = 18;
constexpr int kColorCount = 15;

// What a release deletes of the slot's pack record. Its experience, mane colour and name stay, so a member
// recruited or born into the slot later carries on from them.
const char* const kReleasedKeys[] = {
    SaveKeys::kWolfLevel,
    SaveKeys::kWolfGender,
    SaveKeys::kWolfAge,
    SaveKeys::kWolfColor,
    SaveKeys::kWolfType,
    SaveKeys::kWolfManeType,
    SaveKeys::kWolfTint,
    SaveKeys::kWolfManeTint,
    SaveKeys::kWolfPitch,
    SaveKeys::kAvailableSkillPoints,
    SaveKeys::kSkill1Level,
    SaveKeys::kSkill2Level,
    SaveKeys::kSkill3Level,
    SaveKeys::kAvailableStatPoints,
    SaveKeys::kAvailableBuffPoints,
    SaveKeys::kStat1EffectIncreaseAmount,
    SaveKeys::kStat2EffectIncreaseAmount,
    SaveKeys::kStat3EffectIncreaseAmount,
    SaveKeys::kStat4EffectIncreaseAmount,
    SaveKeys::kSelectedGrowlBuffIndex,
    SaveKeys::kSelectedHowlBuffIndex,
    SaveKeys::kBuffDurationIncreaseAmount,
    SaveKeys::kBuffEffectIncreaseAmount,
};

bool ValidSlot(int k) {
    return k >= 0 && k < SimManager::kHerdSlots;
}

void Show(const platform::ObjectRef& o, bool shown) {
    if (o)
        o->SetActive(shown);
}

bool Shown(const platform::ObjectRef& o) {
    return o && o->activeSelf();
}

platform::Color StoredTint(const platform::KeyValueStore& s, const std::string& key) {
    platform::StoredColor c = platform::DecodeColor(s.GetString(key));
    return {c.r, c.g, c.b, c.a};
}

std::string Portrait(int colorIndex) {
    return "cat" + std::to_string(colorIndex);
}

} // namespace

void SimManager::SetupRoster() {
    platform::Scene& s = scene();
    platform::BindHud(s, mateLockedPanels, "mateLockedPanels");
    platform::BindHud(s, mateEmptyPanels, "mateEmptyPanels");
    platform::BindHud(s, mateFilledPanels, "mateFilledPanels");
    platform::BindHud(s, mateActionsPanels, "mateActionsPanels");
    platform::BindHud(s, mateReleasePanels, "mateReleasePanels");
    platform::BindHud(s, mateBreedButtons, "mateBreedButtons");
    platform::BindHud(s, mateEntryHealthSliders, "mateEntryHealthSliders");
    platform::BindHud(s, mate_pictureSprites, "mate_pictureSprites");
    platform::BindHud(s, mate_levelLabel, "mate_levelLabel");
    platform::BindHud(s, mate_nameLabels, "mate_nameLabels");
    platform::BindHud(s, matePanel, "matePanel");
    // Bound before the loop, which looks for a follow widget on each panel that has no script
    // assigned yet.
    platform::BindHud(s, mateHoverPanels, "mateHoverPanels");
    // Each hover panel carries the widget that keeps it over its member.
    for (size_t k = 0; k < mateHoverPanels.size(); ++k)
        if (!mateHoverScripts[k] && mateHoverPanels[k])
            mateHoverScripts[k] = platform::Ref<platform::FollowWidget>(
                mateHoverPanels[k]->GetComponent<platform::FollowWidget>());
    platform::BindHud(s, mateHoverHealthSliders, "mateHoverHealthSliders");
    platform::BindHud(s, mateHoverLevelLabels, "mateHoverLevelLabels");
    platform::BindHud(s, mateSymbolOutline, "mateSymbolOutline");
    platform::BindHud(s, familySleepCooldownSprite, "familySleepCooldownSprite");

    platform::EntryPoints& entries = s.entryPoints();
    // The registered operations count from 1 and the methods from 0, so number 1 acts on slot 0
    // and number kHerdSlots on the last slot.
    auto slots = [&](const char* prefix, void (SimManager::*op)(int)) {
        // The handler captures op by value, because it outlives this call to slots and a reference
        // to the parameter would dangle.
        entries.RegisterNumbered(prefix, 1, kHerdSlots, this, [this, op](int n) { (this->*op)(n - 1); });
    };
    slots("ShowMateOptions", &SimManager::ToggleMateActionsPanel);
    slots("DogFollow", &SimManager::SetDogFollow);
    slots("DogHome", &SimManager::SetDogHome);
    slots("PromptRelease", &SimManager::PromptRelease);
    slots("CancelRelease", &SimManager::CancelRelease);
    slots("ReleaseDog", &SimManager::ReleaseDog);
    slots("CleanMate", &SimManager::CleanMate);
    slots("PawMate", &SimManager::PawMate);
    slots("SnuggleMate", &SimManager::SnuggleMate);
    slots("WrestleMate", &SimManager::WrestleMate);
    entries.Register("PackSleep", this, &SimManager::PackSleep);
    entries.Register("ToggleMatePanel", this, &SimManager::ToggleMatePanel);

    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(matePrefabs);
        WM_DUMP(mateAnimals);
        WM_DUMP(mateunlockLevels);
        WM_DUMP(mateIsFollowing);
        WM_DUMP(mateMaterials);
        WM_DUMP(mateManeMaterials);
        WM_DUMP(canDoMateAction);
        WM_DUMP(canPackHowl);
        WM_DUMP(canPackSleep);
    });
}

// ---------------------------------------------------------------------------------------------------------
// The herd panel

bool SimManager::MateSlotUnlocked(int mateIndex) {
    // ValidSlot comes first, so a bad index ends the test before the unlock level is looked up. An
    // unlock level of 10 opens the slot from 10 upwards. Nothing is remembered, so the answer can
    // turn false again if the highest level drops.
    return ValidSlot(mateIndex) &&
           CheckHighestWolfLevel() >= mateunlockLevels[static_cast<size_t>(mateIndex)];
}

bool SimManager::AnyMateSlotOccupied() const {
    return std::any_of(mateAnimals.begin(), mateAnimals.end(),
                       [](const platform::ObjectRef& m) { return static_cast<bool>(m); });
}

// Takes the lowest slot that is both empty and unlocked, passing over empty ones that are still
// locked. A result of -1 means that there is no room and must not be used as an index.
int SimManager::FreeUnlockedMateSlot() {
    for (int k = 0; k < kHerdSlots; ++k)
        if (!mateAnimals[static_cast<size_t>(k)] && MateSlotUnlocked(k))
            return k;
    return -1;
}

void SimManager::RefreshMateInfo() {
    platform::KeyValueStore& s = store();
    SaveKeys keys = Keys();
    if (playerPictureSprite) {
        int coat = StoredInt(keys.Played(SaveKeys::kWolfColor)).value_or(0);
        playerPictureSprite->spriteName = Portrait(coat >= 0 && coat < kColorCount ? coat : 0);
        playerPictureSprite->color = StoredTint(s, keys.Played(SaveKeys::kWolfTint));
    }
    const bool anyOccupied = AnyMateSlotOccupied();
    for (int i = 0; i < kHerdSlots; ++i) {
        size_t u = static_cast<size_t>(i);
        MateBehaviorController* mate = MateAt(i);
        // A member stays in a slot that locked again (its high-level neighbour left); an empty one locks.
        if (!mate) {
            bool unlocked = MateSlotUnlocked(i);
            Show(mateLockedPanels[u], !unlocked);
            Show(mateEmptyPanels[u], unlocked);
            Show(mateFilledPanels[u], false);
            // Breeding is offered only in an unlocked slot without a member, and only while the
            // herd holds someone.
            Show(mateBreedButtons[u], unlocked && anyOccupied);
            continue;
        }
        Show(mateLockedPanels[u], false);
        Show(mateEmptyPanels[u], false);
        Show(mateFilledPanels[u], true);
        Show(mateBreedButtons[u], false);
        if (mate_levelLabel[u])
            mate_levelLabel[u]->text = std::to_string(mateCurrentLevel[u]);
        if (platform::Sprite* portrait = mate_pictureSprites[u].Get()) {
            portrait->spriteName = Portrait(mate->mateMatIndex);
            // Tint and name belong to the pack record, while level and health are kept by slot, so
            // the two numbers must not be swapped: slot 0 can hold record 2.
            portrait->color = StoredTint(s, keys.Member(PackRecordOf(i), SaveKeys::kWolfTint));
        }
        // The maximum is tested first to avoid dividing by zero. 150 health of 200 sets the bar to
        // 0.75.
        if (mateEntryHealthSliders[u])
            mateEntryHealthSliders[u]->SetValue(mateMaxHealth[u] > 0
                                                    ? static_cast<float>(mateCurrentHealth[u]) /
                                                          static_cast<float>(mateMaxHealth[u])
                                                    : 1.0f);
        if (mate_nameLabels[u])
            mate_nameLabels[u]->text = animalNames[static_cast<size_t>(PackRecordOf(i))];
    }
    UpdateNames();
    // The herd strip's rows follow the roster too.
    RefreshHerdHealthRows();
}

void SimManager::ToggleMatePanel() {
    if (!matePanel)
        return;
    // The panel is filled before it appears, so it opens with current data. On closing, the action
    // and release panels are put away, otherwise they would still be open the next time.
    bool open = !matePanel->activeSelf();
    if (open)
        RefreshMateInfo();
    else
        for (int i = 0; i < kHerdSlots; ++i)
            HideMateActionPanels(i);
    matePanel->SetActive(open);
    Play2DAudio(uiClickSound);
}

void SimManager::ToggleMateActionsPanel(int mateIndex) {
    // A dead member gets no action panel. The alive test may index the array because MateAt has
    // already refused slots out of range.
    if (!MateAt(mateIndex) || !mateAliveStatus[static_cast<size_t>(mateIndex)])
        return;
    size_t u = static_cast<size_t>(mateIndex);
    if (Shown(mateActionsPanels[u])) {
        Show(mateActionsPanels[u], false);
    } else {
        // One pass opens this panel and closes the others, so two members' actions are not open
        // together.
        for (size_t other = 0; other < mateActionsPanels.size(); ++other)
            Show(mateActionsPanels[other], other == u);
    }
    // A release prompt left open goes away whether the action panel was opened or closed.
    if (Shown(mateReleasePanels[u]))
        Show(mateReleasePanels[u], false);
}

void SimManager::HideMateActionPanels(int mateIndex) {
    if (!ValidSlot(mateIndex))
        return;
    Show(mateActionsPanels[static_cast<size_t>(mateIndex)], false);
    Show(mateReleasePanels[static_cast<size_t>(mateIndex)], false);
}

// ---------------------------------------------------------------------------------------------------------
// Hover panels over the members the horse stands next to

void SimManager::DisplayMateActions(platform::GameObject* mateObject) {
    // While the player is locked on an enemy no new hover panel opens; one already open is left as
    // it is.
    PlayerController* player = curPlayer.Get();
    if (player && player->lockedOnEnemy)
        return;
    auto* mate = mateObject ? mateObject->GetComponent<MateBehaviorController>() : nullptr;
    if (!mate || !ValidSlot(mate->mateOrderIndex))
        return;
    size_t k = static_cast<size_t>(mate->mateOrderIndex);
    // Only the member that holds the slot: a stray herd-member object must not take its panel.
    if (mateAnimals[k].Get() != mateObject)
        return;
    if (platform::FollowWidget* follow = mateHoverScripts[k].Get()) {
        // Without an anchor of its own the member's transform is followed instead. The target is
        // set before the panel is shown, so the panel doesn't first appear over an old target.
        platform::GameObject* anchor = mate->panelFollowTarget.Get();
        follow->SetTarget(anchor ? &anchor->transform() : &mate->transform());
    }
    Show(mateHoverPanels[k], true);
    if (mateHoverHealthSliders[k])
        mateHoverHealthSliders[k]->SetValue(mateMaxHealth[k] > 0 ? static_cast<float>(mateCurrentHealth[k]) /
                                                                       static_cast<float>(mateMaxHealth[k])
                                                                 : 0.0f);
    if (mateHoverLevelLabels[k])
        mateHoverLevelLabels[k]->text = std::to_string(mateCurrentLevel[k]);
    if (platform::Sprite* outline = mateSymbolOutline[k].Get();
        outline && mate->genderIndex >= 0 && mate->genderIndex < static_cast<int>(genderColors.size()))
        outline->color = genderColors[static_cast<size_t>(mate->genderIndex)];
}

void SimManager::HideMateActions(platform::GameObject* mateObject) {
    auto* mate = mateObject ? mateObject->GetComponent<MateBehaviorController>() : nullptr;
    if (!mate || !ValidSlot(mate->mateOrderIndex))
        return;
    size_t k = static_cast<size_t>(mate->mateOrderIndex);
    Show(mateHoverPanels[k], false);
    if (platform::FollowWidget* follow = mateHoverScripts[k].Get())
        follow->ClearTarget();
}

// Works from the panel arrays alone and not from the members. ReleaseDog uses it to drop the
// follow targets before a member is destroyed.
void SimManager::HideAllMateActions() {
    for (size_t k = 0; k < mateHoverPanels.size(); ++k) {
        Show(mateHoverPanels[k], false);
        if (platform::FollowWidget* follow = mateHoverScripts[k].Get())
            follow->ClearTarget();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Orders

void SimManager::SetDogFollow(int dogIndex) {
    MateBehaviorController* mate = MateAt(dogIndex);
    if (!mate)
        return;
    mate->FollowPlayer();
    HideMateActionPanels(dogIndex);
    // MateIsAttackable reads this flag, so following also exposes the member to wild animals, and
    // SetDogHome takes it out of their choice again.
    mateIsFollowing[static_cast<size_t>(dogIndex)] = true;
}

void SimManager::SetDogHome(int dogIndex) {
    MateBehaviorController* mate = MateAt(dogIndex);
    if (!mate)
        return;
    mate->ReturnHome();
    HideMateActionPanels(dogIndex);
    mateIsFollowing[static_cast<size_t>(dogIndex)] = false;
}

// Only opens the question; the member stays until ReleaseDog runs. The founder is recognised by a
// 0 in the entry after the slot number, since entry 0 belongs to the played animal.
void SimManager::PromptRelease(int mateIndex) {
    if (!MateAt(mateIndex))
        return;
    // The founder is the slot itself: letting it go would leave the save without its first horse.
    if (packIndexOrganization[static_cast<size_t>(mateIndex) + 1] == 0) {
        MakeAnnouncement("Can't Release Starter Horse");
        return;
    }
    Show(mateReleasePanels[static_cast<size_t>(mateIndex)], true);
}

void SimManager::CancelRelease(int mateIndex) {
    if (ValidSlot(mateIndex))
        Show(mateReleasePanels[static_cast<size_t>(mateIndex)], false);
}

void SimManager::ReleaseDog(int mateIndex) {
    if (!MateAt(mateIndex))
        return;
    size_t k = static_cast<size_t>(mateIndex);
    int record = packIndexOrganization[k + 1];
    // Reached only through the prompt, which refuses the founder; a direct call must not get round it.
    if (record == 0)
        return;
    // The deletes below need a usable record. An entry out of range becomes the slot number plus
    // one, the same record that the rest of the code reads for this slot.
    record = PackRecordOf(mateIndex);
    // Clear the follow targets while the member still exists; a widget may point at its transform,
    // which Destroy is about to take away.
    HideAllMateActions();

    platform::KeyValueStore& s = store();
    SaveKeys keys = Keys();
    // Occupancy is stored under the slot number, the other keys under the pack record.
    s.DeleteKey(keys.HasMate(mateIndex));
    for (const char* name : kReleasedKeys)
        s.DeleteKey(keys.Member(record, name));

    // Destroy needs the object, so it comes before Reset empties the reference. An empty reference
    // is what marks the slot as free for FreeUnlockedMateSlot.
    scene().Destroy(*mateAnimals[k].Get());
    mateAnimals[k].Reset();
    // The slot would otherwise keep the old member's following flag and level.
    mateIsFollowing[k] = false;
    mateCurrentLevel[k] = 1;

    Show(mateFilledPanels[k], false);
    HideMateActionPanels(mateIndex);
    Show(mateEmptyPanels[k], true);
    if (mateEntryHealthSliders[k])
        mateEntryHealthSliders[k]->SetValue(1.0f);
    if (mateHealthSlider[k])
        mateHealthSlider[k]->SetValue(1.0f);

    MakeAnnouncement("Horse Released!");
    // Runs after the slot is emptied, and may replace the empty panel shown above by the locked
    // one if the slot no longer meets its unlock level.
    RefreshMateInfo();
    if (twoDimensionAudioSource)
        twoDimensionAudioSource->PlayOneShot(releaseDogSound);
    scene().LogEvent("herd slot " + std::to_string(mateIndex) + " released");
}

// ---------------------------------------------------------------------------------------------------------
// Interactions

void SimManager::CleanMate(int cleanIndex) {
    MateBehaviorController* mate = MateAt(cleanIndex);
    // canDoMateAction is shared by all four interactions, so grooming one member also blocks
    // greeting, snuggling or wrestling another for a second. A refused call gives no experience
    // and doesn't restart the wait.
    if (!canDoMateAction || !mate)
        return;
    mate->GetCleaned();
    if (PlayerController* player = curPlayer.Get())
        player->CleanMate();
    GainExperience(kInteractionExperience, " Horse Groomed!");
    canDoMateAction = false;
    WM_INVOKE(AllowMateAction, kInteractionCooldown);
}

void SimManager::PawMate(int cleanIndex) {
    MateBehaviorController* mate = MateAt(cleanIndex);
    if (!canDoMateAction || !mate)
        return;
    mate->Play();
    if (PlayerController* player = curPlayer.Get())
        player->PawMate();
    GainExperience(kInteractionExperience, " Horse Greeted!");
    canDoMateAction = false;
    WM_INVOKE(AllowMateAction, kInteractionCooldown);
}

void SimManager::SnuggleMate(int cleanIndex) {
    MateBehaviorController* mate = MateAt(cleanIndex);
    if (!canDoMateAction || !mate)
        return;
    mate->Snuggle();
    // Member and player each act their own half; with no player the member's half and the
    // experience still happen.
    if (PlayerController* player = curPlayer.Get())
        player->SnuggleMate();
    GainExperience(kInteractionExperience, " Horse Snuggled!");
    canDoMateAction = false;
    WM_INVOKE(AllowMateAction, kInteractionCooldown);
}

void SimManager::WrestleMate(int mateIndex) {
    MateBehaviorController* mate = MateAt(mateIndex);
    if (!canDoMateAction || !mate)
        return;
    PlayerController* player = curPlayer.Get();
    // The member gets the player's rotation, or the identity when there is no player; the player
    // in turn gets the member's object and age stage.
    mate->Wrestle(player ? player->transform().rotation() : platform::math::kIdentity);
    if (player)
        player->WrestleMate(&mate->gameObject(), mate->curAgeIndex);
    // A wrestle reads as a snuggle to the player.
    GainExperience(kInteractionExperience, " Horse Snuggled!");
    canDoMateAction = false;
    WM_INVOKE(AllowMateAction, kWrestleCooldown);
}

void SimManager::AllowMateAction() {
    canDoMateAction = true;
}

// ---------------------------------------------------------------------------------------------------------
// The herd howl and the herd sleep

void SimManager::PackHowl() {
    // A howl with an empty herd is refused before it costs energy or starts the cooldown.
    if (!canPackHowl || !AnyMateSlotOccupied())
        return;
    canPackHowl = false;
    WM_INVOKE(CanPackHowlAgain, kHowlCooldown);
    LoseEnergy();
    WM_INVOKE(StopLosingEnergy, kHowlDrainSeconds);
    for (int k = 0; k < kHerdSlots; ++k)
        if (MateBehaviorController* mate = MateAt(k))
            mate->Howl();
}

void SimManager::CanPackHowlAgain() {
    canPackHowl = true;
}

void SimManager::PackSleep() {
    if (!canPackSleep)
        return;
    // The whole HUD: every top-level widget now shown, remembered so waking brings back exactly these.
    allGUIObjects.clear();
    if (platform::Hud* hud = scene().GetSystem<platform::Hud>())
        for (platform::Widget* w : hud->VisibleWidgets()) {
            // A widget whose direct parent is a widget too is left out, since hiding the parent
            // hides it and showing the parent brings it back in its own state.
            platform::Transform* parent = w->transform().parent();
            if (!parent || !parent->gameObject().GetComponent<platform::Widget>())
                allGUIObjects.emplace_back(&w->gameObject());
        }
    for (const platform::ObjectRef& o : allGUIObjects)
        o->SetActive(false);

    // The length test keeps a shorter achievement list from being read past its end, and the
    // second test skips an achievement already completed.
    if (kSleepAchievement < static_cast<int>(gameAchievements.size()) &&
        !gameAchievements[static_cast<size_t>(kSleepAchievement)].isCompleted)
        AchievementCompleted(kSleepAchievement);
    // Sleep runs on timers: time speeds up at 1 second, everyone wakes at 8 and the next sleep is
    // allowed at 10.
    WM_INVOKE(SpeedUpTime, kSpeedUpDelay);
    WM_INVOKE(PackWakeUp, kWakeUpDelay);
    if (PlayerController* player = curPlayer.Get())
        player->Sleep();
    canPackSleep = false;
    // The button gets the same 10 seconds as CanPackSleepAgain, so the two must be changed
    // together.
    if (SkillButton* button = familySleepCooldownSprite.Get())
        button->Fire(kSleepCooldown);
    WM_INVOKE(CanPackSleepAgain, kSleepCooldown);
    for (int k = 0; k < kHerdSlots; ++k)
        if (MateBehaviorController* mate = MateAt(k))
            mate->GoToSleep();
}

void SimManager::SpeedUpTime() {
    if (platform::Sky* sky = scene().GetSystem<platform::Sky>())
        sky->SetDayLengthMinutes(kSleepDayMinutes);
}

void SimManager::PackWakeUp() {
    if (platform::Sky* sky = scene().GetSystem<platform::Sky>())
        sky->SetDayLengthMinutes(kNormalDayMinutes);
    // A widget may have been destroyed in the seconds since it was hidden, so each reference is
    // tested again. The list holds only what was visible at bedtime, so panels closed then stay
    // closed.
    for (const platform::ObjectRef& o : allGUIObjects)
        if (o)
            o->SetActive(true);
    allGUIObjects.clear();
    if (PlayerController* player = curPlayer.Get())
        player->WakeUp();
    for (int k = 0; k < kHerdSlots; ++k)
        if (MateBehaviorController* mate = MateAt(k))
            mate->WakeUp();
    GainExperience(kRestedExperience, " Herd Fully Rested!");
}

void SimManager::CanPackSleepAgain() {
    canPackSleep = true;
}

// ---------------------------------------------------------------------------------------------------------
// Fighting beside the horse

void SimManager::PackAttack(platform::GameObject* newTarget, bool forceTargetChange) {
    // MateHit comes here when a member survives a blow, so hitting one member turns the others
    // that follow on the attacker too. Without a target, or while a young non-founder is played,
    // the herd gets no order and the marker is left alone.
    if (!newTarget || PlayingYoungNonFounder())
        return;
    if (platform::GameObject* marker = surroundHolder.Get())
        marker->SetActive(false);
    for (int k = 0; k < kHerdSlots; ++k) {
        MateBehaviorController* mate = MateAt(k);
        if (mate && mateAliveStatus[static_cast<size_t>(k)] && mate->isFollowing)
            mate->StartFighting(newTarget, forceTargetChange);
    }
}

void SimManager::StopPackAttack() {
    for (int k = 0; k < kHerdSlots; ++k) {
        MateBehaviorController* mate = MateAt(k);
        // The same filter as in PackAttack: dead members and those not following get no order.
        if (mate && mateAliveStatus[static_cast<size_t>(k)] && mate->isFollowing)
            mate->StopFighting();
    }
}
