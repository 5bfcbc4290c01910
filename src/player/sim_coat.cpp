// The customization screen: gender, body and mane, coat and mane colours with their level locks, and the
// free tint from the colour picker. Every choice shows on the horse at once and is kept for the played
// horse's record.
#include <algorithm>
#include <cmath>

#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/widget.h"
#include "platform/store/color_codec.h"
#include "platform/store/key_value_store.h"
#include "player/chase_camera.h"
#include "player/player_controller.h"

namespace {

// A reference that is empty is skipped, so callers can pass panels and locks that the scene did
// not provide.
void Show(const platform::ObjectRef& panel, bool shown) {
    if (panel)
        panel->SetActive(shown);
}

} // namespace

// Binds the screen's widgets, registers its button entry points and adds its state dump. The entry
// points and the dump hold this object by pointer and read its fields when they run, so a dump
// shows the choices of that moment, not those at setup.
void SimManager::SetupCoat() {
    platform::Scene& sc = scene();
    platform::BindHud(sc, customizationPanel, "customizationPanel");
    platform::BindHud(sc, colorLocks, "colorLocks");
    platform::BindHud(sc, maneCoatButtonBGSprites, "maneCoatButtonBGSprites");
    platform::BindHud(sc, tintPreviewImage, "tintPreviewImage");
    platform::BindHud(sc, playerPictureSprite, "playerPictureSprite");
    // ShowEditingMode reads entry 0 as the selected colour and entry 1 as the unselected one. A
    // list with fewer than two entries is replaced whole, so a single configured colour is dropped
    // too.
    if (selectDeselectColors.size() < 2)
        selectDeselectColors = {platform::Color::White(), platform::Color::Grey()};
    platform::EntryPoints& entries = sc.entryPoints();
    entries.Register("ShowCustomizationPanel", this, &SimManager::ShowCustomizationPanel);
    entries.Register("FinishedCustomization", this, &SimManager::FinishedCustomization);
    // Buttons count from 1 and colours from 0: button 1 picks colour 0, and button kColorCount
    // picks the last one, kColorCount - 1.
    entries.RegisterNumbered("ChooseColor", 1, kColorCount, this, [this](int n) { SetColor(n - 1); });
    entries.Register("CustomizingCoat", this, &SimManager::CustomizingCoat);
    entries.Register("CustomizingMane", this, &SimManager::CustomizingMane);
    entries.Register("SetMale", this, &SimManager::SetMale);
    entries.Register("SetFemale", this, &SimManager::SetFemale);
    entries.Register("SetHorseModel1", this, &SimManager::SetHorseModel1);
    entries.Register("SetHorseModel2", this, &SimManager::SetHorseModel2);
    entries.Register("SetHorseMane1", this, &SimManager::SetHorseMane1);
    entries.Register("SetHorseMane2", this, &SimManager::SetHorseMane2);
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(playerGenderIndex);
        WM_DUMP(playerTypeIndex);
        WM_DUMP(playerManeTypeIndex);
        WM_DUMP(colorIndex);
        WM_DUMP(maneColorIndex);
        WM_DUMP(alternateAdultColors);
        WM_DUMP(isSettingMane);
        WM_DUMP(selectDeselectColors);
        WM_DUMP(genderColors);
        // Counts the locks still showing. An empty entry counts as not shown, so the number can be
        // lower than the length of the list.
        int locked = 0;
        for (const platform::ObjectRef& lock : colorLocks)
            locked += lock && lock->activeSelf() ? 1 : 0;
        j["colorLocksShown"] = locked;
        // The played horse as it is drawn now, read off its model rather than the choices above, so a
        // dump shows what the player sees even where the two disagree.
        if (const PlayerController* p = curPlayer.Get()) {
            // A missing material becomes a JSON null, which keeps the "coat" and "mane" keys
            // present. The whole "looks" entry is left out when there is no played horse.
            auto material = [](const platform::MaterialPtr& m) -> nlohmann::json {
                if (!m)
                    return nullptr;
                return {{"texture", m->mainTexture}, {"tint", sim_dump::ToJson(m->color)}};
            };
            j["looks"] = {{"bodyType", p->curTypeIndex},
                          {"maneType", p->curManeTypeIndex},
                          {"gender", p->genderIndex},
                          {"ageStage", p->curAgeIndex},
                          {"coatColor", p->curColorIndex},
                          {"maneColor", p->curManeColorIndex},
                          {"coat", material(p->animal.dogMaterial)},
                          {"mane", material(p->animal.maneMaterial)}};
        }
    });
}

// Opens the screen and starts taking away the locks that the highest level has earned. The HUD
// panel is switched on first if it is off, and the other panels are closed before this one is
// shown, so that closing them cannot hide it again.
void SimManager::ShowCustomizationPanel() {
    if (!(hudPanel && hudPanel->activeSelf()))
        ToggleHUDPanel();
    DeactivateAllPanels();
    const int locks = static_cast<int>(colorLocks.size());
    // Integer division gives one colour per full kLevelsPerColor levels: one level short of that
    // opens none, and reaching it opens the first. The clamp keeps the count between zero and the
    // number of locks there are.
    const int open = std::clamp(CheckHighestWolfLevel() / kLevelsPerColor, 0, locks);
    // Reopening the screen while locks are still disappearing ends the earlier run, so two runs
    // never work through the list together.
    StopRoutine("UnlockPanels");
    StartRoutine("UnlockPanels", UnlockPanels(open));
    Show(customizationPanel, true);
    if (ChaseCamera* cam = playerCameraScript.Get())
        cam->SetOrbitMode(true);
    Show(singleJoystick, false);
    // The mark is already written when the screen opens, so leaving without FinishedCustomization
    // still counts as customized.
    store().SetInt(Keys().Slot(SaveKeys::kCustomizedWolf), 1);
    Play2DAudio(uiClickSound);
}

// Hides the first colorUnlockLevel locks from the front of the list, pausing after each so they
// vanish one by one. Nothing here shows a lock again. The list size is tested on every pass
// because the routine is suspended between steps and the list could change meanwhile.
platform::TimedRoutine SimManager::UnlockPanels(int colorUnlockLevel) {
    for (int i = 0; i < colorUnlockLevel && i < static_cast<int>(colorLocks.size()); ++i) {
        Show(colorLocks[static_cast<size_t>(i)], false);
        co_await platform::Wait(kUnlockStepSeconds);
    }
}

void SimManager::FinishedCustomization() {
    store().SetInt(Keys().Slot(SaveKeys::kCustomizedWolf), 1);
    ShowInfoPanel();
}

// The gender setters change the horse only if one is being played, but the index and the stored
// value are written either way, 0 for male and 1 for female.
void SimManager::SetMale() {
    if (PlayerController* player = curPlayer.Get())
        player->SetMale();
    playerGenderIndex = 0;
    store().SetInt(Keys().Played(SaveKeys::kWolfGender), 0);
}

void SimManager::SetFemale() {
    if (PlayerController* player = curPlayer.Get())
        player->SetFemale();
    playerGenderIndex = 1;
    store().SetInt(Keys().Played(SaveKeys::kWolfGender), 1);
}

// Shared by the two model buttons, which pass 0 and 1. The index is not range-checked here, so a
// new caller must pass a valid one. As with gender, the choice is kept even with no horse to show
// it on.
void SimManager::SetHorseModel(int typeIndex) {
    if (PlayerController* player = curPlayer.Get())
        player->SetType(typeIndex);
    playerTypeIndex = typeIndex;
    store().SetInt(Keys().Played(SaveKeys::kWolfType), typeIndex);
}

// The mane counterpart of SetHorseModel, with its own field and key, so body and mane can be
// combined freely.
void SimManager::SetHorseMane(int maneTypeIndex) {
    if (PlayerController* player = curPlayer.Get())
        player->SetManeType(maneTypeIndex);
    playerManeTypeIndex = maneTypeIndex;
    store().SetInt(Keys().Played(SaveKeys::kWolfManeType), maneTypeIndex);
}

void SimManager::SetHorseModel1() {
    SetHorseModel(0);
}
void SimManager::SetHorseModel2() {
    SetHorseModel(1);
}
void SimManager::SetHorseMane1() {
    SetHorseMane(0);
}
void SimManager::SetHorseMane2() {
    SetHorseMane(1);
}

// The flag set here decides where SetColor and ApplyTint send the next choice, so it must be set
// before either is called. ShowEditingMode then repaints the two buttons to match.
void SimManager::CustomizingCoat() {
    isSettingMane = false;
    ShowEditingMode();
}

void SimManager::CustomizingMane() {
    isSettingMane = true;
    ShowEditingMode();
}

void SimManager::ShowEditingMode() {
    if (selectDeselectColors.size() < 2)
        return;
    const platform::Color selected = selectDeselectColors[0];
    const platform::Color unselected = selectDeselectColors[1];
    if (platform::Sprite* coat = maneCoatButtonBGSprites[0].Get())
        coat->color = isSettingMane ? unselected : selected;
    if (platform::Sprite* mane = maneCoatButtonBGSprites[1].Get())
        mane->color = isSettingMane ? selected : unselected;
}

// A tampered index from a button or a save reads as nothing chosen.
void SimManager::SetColor(int newColorIndex) {
    // Valid indexes run from 0 to kColorCount - 1. Returning before any write keeps a bad index
    // out of the field, the store and the horse alike.
    if (newColorIndex < 0 || newColorIndex >= kColorCount)
        return;
    const char* key = isSettingMane ? SaveKeys::kWolfManeColor : SaveKeys::kWolfColor;
    (isSettingMane ? maneColorIndex : colorIndex) = newColorIndex;
    store().SetInt(Keys().Played(key), newColorIndex);
    if (PlayerController* player = curPlayer.Get())
        player->SetColor(newColorIndex, ColorTexture(newColorIndex), isSettingMane);
    // The portrait shows the coat, whichever was edited.
    if (platform::Sprite* portrait = playerPictureSprite.Get())
        portrait->spriteName = "cat" + std::to_string(colorIndex);
}

// Limits each channel to the range kMinTint to 1 and makes the result opaque. The finite test has
// to come first, because clamping a NaN would return the NaN. A red of 1.7 becomes 1, and so does
// an infinite one of either sign.
platform::Color SimManager::ClampTint(const platform::Color& c) {
    auto channel = [](float v) { return std::isfinite(v) ? std::clamp(v, kMinTint, 1.0f) : 1.0f; };
    return {channel(c.r), channel(c.g), channel(c.b), 1.0f};
}

// Tints the part chosen by isSettingMane. The clamped colour, not the picker's raw one, goes to
// both the horse and the store, so the two agree. A mane tint leaves the preview and the portrait
// untouched, since both show the coat.
void SimManager::ApplyTint(const platform::Color& newColor) {
    const platform::Color tint = ClampTint(newColor);
    const platform::Color black = platform::Color::Black(); // "leave this part as it is"
    PlayerController* player = curPlayer.Get();
    const platform::StoredColor stored{tint.r, tint.g, tint.b, tint.a};
    if (isSettingMane) {
        if (player)
            player->SetTinting(black, tint);
        store().SetString(Keys().Played(SaveKeys::kWolfManeTint), platform::EncodeColor(stored));
    } else {
        if (platform::Sprite* preview = tintPreviewImage.Get())
            preview->color = tint;
        if (player)
            player->SetTinting(tint, black);
        store().SetString(Keys().Played(SaveKeys::kWolfTint), platform::EncodeColor(stored));
        if (platform::Sprite* portrait = playerPictureSprite.Get())
            portrait->color = tint;
    }
}
