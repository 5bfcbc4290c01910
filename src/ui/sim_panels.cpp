// The menu and its pages, the map, the first-run instructions, the share pop-up and the links out of
// the game.
#include <algorithm>
#include <cmath>

#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/hud/hud.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/hud_tween.h"
#include "platform/hud/widget.h"
#include "platform/sky/host_prompts.h"
#include "player/chase_camera.h"
#include "player/player_controller.h"

namespace {

// An unbound panel is skipped, so callers need not check which parts of the HUD exist.
void Show(const platform::ObjectRef& panel, bool shown) {
    if (panel)
        panel->SetActive(shown);
}

bool Shown(const platform::ObjectRef& panel) {
    return panel && panel->activeSelf();
}

// The outside addresses; the headless host only records them.
constexpr const char* kShortMessagePage = "https://example.invalid/wildmane/short-messages";
constexpr const char* kSocialPage = "https://example.invalid/wildmane/social";
constexpr const char* kCatalogue = "https://example.invalid/store/search?publisher=wildmane";
constexpr const char* kGame1Page = "https://example.invalid/store/wildmane-racing";
constexpr const char* kGame2Page = "https://example.invalid/store/wildmane-farm";

} // namespace

// Binds the HUD references the pages use and registers the names that HUD buttons call.
void SimManager::SetupPanels() {
    platform::Scene& sc = scene();
    platform::BindHud(sc, hudPanel, "hudPanel");
    platform::BindHud(sc, attributesPanel, "attributesPanel");
    platform::BindHud(sc, mapPanel, "mapPanel");
    platform::BindHud(sc, infoPanel, "infoPanel");
    platform::BindHud(sc, achievementPanel, "achievementPanel");
    platform::BindHud(sc, buffPanel, "buffPanel");
    platform::BindHud(sc, info_subPanels, "info_subPanels");
    platform::BindHud(sc, instructionsPanels, "instructionsPanels");
    platform::BindHud(sc, map_PlayerIconTransform, "map_PlayerIconTransform");
    platform::BindHud(sc, rankLabel, "rankLabel");
    platform::BindHud(sc, rankDisplaySprites, "rankDisplaySprites");
    platform::BindHud(sc, share_PopupPositionTween, "share_PopupPositionTween");
    platform::BindHud(sc, share_TitleLabel, "share_TitleLabel");
    platform::BindHud(sc, share_DescriptionLabel, "share_DescriptionLabel");
    platform::BindHud(sc, singleJoystick, "singleJoystick");
    // Filled only while empty, so a second call does not add the same widgets again. Each icon
    // starts without an owner, which marks it as free for SetMapIcon.
    if (mapIcons.empty()) {
        std::vector<platform::Ref<platform::Widget>> pool;
        for (const platform::Ref<platform::Widget>& w : platform::BindHud(sc, pool, "mapIcons"))
            mapIcons.push_back({w, {}});
    }
    platform::EntryPoints& entries = sc.entryPoints();
    entries.Register("ToggleHUDPanel", this, &SimManager::ToggleHUDPanel);
    entries.Register("ShowAttributesPanel", this, &SimManager::ShowAttributesPanel);
    entries.Register("ShowMapPanel", this, &SimManager::ShowMapPanel);
    entries.Register("ShowAchievementPanel", this, &SimManager::ShowAchievementPanel);
    entries.Register("ShowInfoPanel", this, &SimManager::ShowInfoPanel);
    // The entry numbers count from 1 and the sub-panels from 0, so number 1 opens
    // info_subPanels[0] and number 6 opens info_subPanels[5].
    entries.RegisterNumbered("ShowInfo", 1, 6, this, [this](int n) { ShowInfoSubPanel(n - 1); });
    entries.Register("NextInstruction", this, &SimManager::NextInstruction);
    entries.Register("EndInstructions", this, &SimManager::EndInstructions);
    entries.Register("HideSharePopup", this, &SimManager::HideSharePopup);
    entries.Register("ShareTwitterCustom", this, &SimManager::ShareTwitterCustom);
    entries.Register("VisitTwitter", this, &SimManager::VisitTwitter);
    entries.Register("ShareFacebookCustom", this, &SimManager::ShareFacebookCustom);
    entries.Register("VisitFacebook", this, &SimManager::VisitFacebook);
    entries.Register("MoreGames", this, &SimManager::MoreGames);
    entries.Register("VisitGame1", this, &SimManager::VisitGame1);
    entries.Register("VisitGame2", this, &SimManager::VisitGame2);
    entries.Register("RateThisGame", this, &SimManager::RateThisGame);
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(instructionsPanels);
        WM_DUMP(instructionIndex);
        // Whether the routine runs is not a member, so it is written by hand.
        j["mapRoutineRunning"] = IsRoutineRunning("UpdatePlayerMapPosition");
    });
}

// Height is ignored. With a scale of 0.5, for example, a world position of x 10 and z 20 lands at
// (5, -10).
platform::Vec2 SimManager::MapPosition(const platform::Vec3& world) {
    // The map's y is the world's z; the screen's y runs down, so north is up on screen.
    return {world.x * kMapScale, -world.z * kMapScale};
}

void SimManager::ToggleHUDPanel() {
    // The customization page counts as an open menu even when hudPanel is hidden, so the same
    // button closes it instead of opening the menu over it.
    if (Shown(hudPanel) || Shown(customizationPanel)) {
        DeactivateAllPanels();
        // The menu frame is not among the pages DeactivateAllPanels closes, so it is hidden
        // separately.
        Show(hudPanel, false);
        if (ChaseCamera* cam = playerCameraScript.Get())
            cam->targetOffset.x = 0.0f;
    } else {
        Show(hudPanel, true);
        Show(resetPromptPanel, false);
        // The horse steps aside so the menu does not cover it.
        if (ChaseCamera* cam = playerCameraScript.Get())
            cam->targetOffset.x = 0.1f;
        // Runs ahead of ShowAttributesPanel, which builds its rank label and badges from
        // packRanks.
        RefreshRanks();
        ShowAttributesPanel();
    }
    Play2DAudio(uiClickSound);
}

// Returns the menu to a state with no page open. The methods here that open a page call it first,
// which keeps two pages from showing together; the menu frame stays as it is, so pages can change
// inside it.
void SimManager::DeactivateAllPanels() {
    // Pages of other groups may not be bound yet when the menu first closes everything.
    platform::BindHud(scene(), skillPanel, "skillPanel");
    platform::BindHud(scene(), buffPanel, "buffPanel");
    // A new page has to be added to this list, or it stays up when another one opens. The list
    // holds pointers, so the references are not copied.
    for (const platform::ObjectRef* page : {&mapPanel, &attributesPanel, &infoPanel, &settingsPanel,
                                            &achievementPanel, &buffPanel, &skillPanel, &customizationPanel})
        Show(*page, false);
    // Ends the map updates together with the page instead of leaving the routine to notice on its
    // next pass.
    StopRoutine("UpdatePlayerMapPosition");
    if (ChaseCamera* cam = playerCameraScript.Get())
        cam->SetOrbitMode(false);
    // Closing a page brings the single stick back, but never over the two-stick layout.
    Show(singleJoystick, !dualJoysticks);
}

void SimManager::ShowAttributesPanel() {
    DeactivateAllPanels();
    Play2DAudio(uiClickSound);
    Show(attributesPanel, true);
    // A chest picture is enabled only once its chest is found. The loop is bounded by the sprites,
    // so chestsFound must have an entry for each of them.
    for (size_t i = 0; i < treasureChestSprites.size(); ++i)
        if (platform::Sprite* chest = treasureChestSprites[i].Get())
            chest->SetEnabled(chestsFound[i]);
    if (platform::Label* label = rankLabel.Get()) {
        // Clamped to a valid record: an index of -1 reads record 0.
        const size_t record = static_cast<size_t>(std::clamp(curPackIndex, 0, kPackSlots - 1));
        const size_t rank = static_cast<size_t>(packRanks[record]);
        // Index 1 picks the second form of the rank name and any other value the first.
        const size_t gender = playerGenderIndex == 1 ? 1 : 0;
        // The rank tables come from data and may be shorter than the ranks in use; a missing entry
        // gives an empty label.
        label->text = rank < possiblePackRanks.size() && gender < possiblePackRanks[rank].rankNames.size()
                          ? possiblePackRanks[rank].rankNames[gender]
                          : "";
    }
    for (size_t slot = 0; slot < rankDisplaySprites.size() && slot < packIndexOrganization.size(); ++slot)
        if (platform::Sprite* badge = rankDisplaySprites[slot].Get()) {
            // The badge belongs to the slot but the rank to the record in it: if slot 1 holds
            // record 3 and that record has rank 2, the second badge shows "rank2".
            const int record = packIndexOrganization[slot];
            badge->spriteName = "rank" + std::to_string(packRanks[static_cast<size_t>(record)]);
        }
    RefreshMateInfo();
}

void SimManager::ShowMapPanel() {
    DeactivateAllPanels();
    Play2DAudio(uiClickSound);
    // Shown before the routine starts, because its loop ends as soon as it finds the map hidden.
    Show(mapPanel, true);
    StopRoutine("UpdatePlayerMapPosition");
    StartRoutine("UpdatePlayerMapPosition", UpdatePlayerMapPosition());
}

// Moves the player's icon and the pooled icons for as long as the map is open. The work is done
// before the wait, so the first pass places everything without a delay.
platform::TimedRoutine SimManager::UpdatePlayerMapPosition() {
    while (Shown(mapPanel)) {
        if (PlayerController* player = curPlayer.Get())
            if (platform::Widget* icon = map_PlayerIconTransform.Get()) {
                icon->position = MapPosition(player->transform().position());
                icon->rotation = -player->transform().eulerAngles().y;
            }
        RefreshMapIcons();
        co_await platform::Wait(kMapRefreshSeconds);
    }
}

// Gives an object an icon from the fixed pool, or changes the one it has. Calling it again for the
// same owner only updates sprite and position.
void SimManager::SetMapIcon(platform::GameObject* owner, const std::string& spriteName) {
    if (!owner)
        return;
    MapIcon* slot = nullptr;
    // The owner's present icon is looked for first; taking a free one straight away would leave
    // the same object on the map twice.
    for (MapIcon& icon : mapIcons)
        if (icon.owner.Get() == owner)
            slot = &icon;
    if (!slot)
        for (MapIcon& icon : mapIcons)
            if (!icon.owner && icon.widget) {
                slot = &icon;
                break;
            }
    if (!slot)
        return; // the pool is full: the map shows what it can
    slot->owner = owner;
    if (auto* sprite = slot->widget->gameObject().GetComponent<platform::Sprite>())
        sprite->spriteName = spriteName;
    // Placed here as well as in RefreshMapIcons, which the map routine calls only while the map is
    // open.
    slot->widget->position = MapPosition(owner->transform().position());
    slot->widget->gameObject().SetActive(true);
}

// Returns the owner's icon to the pool, where SetMapIcon can hand it to another object. An owner
// without an icon changes nothing.
void SimManager::ClearMapIcon(platform::GameObject* owner) {
    // The null check matters: a null owner would otherwise match each slot whose own reference is
    // empty.
    for (MapIcon& icon : mapIcons)
        if (owner && icon.owner.Get() == owner) {
            icon.owner.Reset();
            if (icon.widget)
                icon.widget->gameObject().SetActive(false);
        }
}

// Follows owners that move and hides the icons of those that no longer exist, so an owner may
// disappear without calling ClearMapIcon.
void SimManager::RefreshMapIcons() {
    for (MapIcon& icon : mapIcons) {
        if (!icon.widget)
            continue;
        if (platform::GameObject* owner = icon.owner.Get())
            icon.widget->position = MapPosition(owner->transform().position());
        else if (icon.widget->gameObject().activeSelf())
            icon.widget->gameObject().SetActive(false); // its quest item or giver is gone
    }
}

void SimManager::ShowAchievementPanel() {
    DeactivateAllPanels();
    Play2DAudio(uiClickSound);
    Show(achievementPanel, true);
}

// Plays no click of its own, since ShowInfoSubPanel plays it. Opening always starts on the first
// sub-panel.
void SimManager::ShowInfoPanel() {
    DeactivateAllPanels();
    Show(infoPanel, true);
    ShowInfoSubPanel(0);
}

// Shows one sub-panel and hides the others in the same pass; an index outside the list hides them
// all.
void SimManager::ShowInfoSubPanel(int subIndex) {
    for (size_t i = 0; i < info_subPanels.size(); ++i)
        Show(info_subPanels[i], static_cast<int>(i) == subIndex);
    Play2DAudio(uiClickSound);
}

// Shows the first page and hides the rest, so it also restarts instructions that are partly read.
void SimManager::StartInstructions() {
    instructionIndex = 0;
    for (size_t i = 0; i < instructionsPanels.size(); ++i)
        Show(instructionsPanels[i], i == 0);
}

void SimManager::NextInstruction() {
    // With three pages, a call on index 2 finds 3 >= 3 and ends the instructions. An empty list
    // ends at once too, because 1 >= 0.
    if (instructionIndex + 1 >= static_cast<int>(instructionsPanels.size())) {
        EndInstructions();
        return;
    }
    instructionIndex += 1;
    for (size_t i = 0; i < instructionsPanels.size(); ++i)
        Show(instructionsPanels[i], static_cast<int>(i) == instructionIndex);
}

// Hides whichever page is up, so skipping from the first page leaves none behind.
void SimManager::EndInstructions() {
    for (const platform::ObjectRef& page : instructionsPanels)
        Show(page, false);
    instructionIndex = 0;
}

// Slides the pop-up in with the given title and sets a timer to slide it out. The second argument
// is ignored and the description is fixed.
void SimManager::ShowSharePopup(const std::string& newShareTitle, const std::string&) {
    platform::TweenPosition* slide = share_PopupPositionTween.Get();
    // A request made while the pop-up is moving, in or out, is dropped before the texts change, so
    // the words do not switch in mid-slide.
    if (!slide || slide->isRunning())
        return;
    if (platform::Label* title = share_TitleLabel.Get())
        title->text = newShareTitle;
    if (platform::Label* description = share_DescriptionLabel.Get())
        description->text = "Brag to your friends!";
    slide->PlayForward();
    slide->ResetToBeginning();
    // Clears the timer of an earlier pop-up; left running, it would hide this one before its own
    // kShareSeconds are over.
    WM_CANCEL_INVOKE(HideSharePopup);
    WM_INVOKE(HideSharePopup, kShareSeconds);
}

// Reached both from the timer and through its entry point, so the pop-up can be closed early.
void SimManager::HideSharePopup() {
    if (platform::TweenPosition* slide = share_PopupPositionTween.Get())
        slide->PlayReverse();
}

// Passes on nothing about what is being shared: it opens the same fixed page as VisitTwitter, and
// the other share method works the same way.
void SimManager::ShareTwitterCustom() {
    platform::OpenExternalAddress(scene(), kShortMessagePage);
}
void SimManager::VisitTwitter() {
    platform::OpenExternalAddress(scene(), kShortMessagePage);
}
void SimManager::ShareFacebookCustom() {
    platform::OpenExternalAddress(scene(), kSocialPage);
}
void SimManager::VisitFacebook() {
    platform::OpenExternalAddress(scene(), kSocialPage);
}
void SimManager::MoreGames() {
    platform::OpenExternalAddress(scene(), kCatalogue);
}
void SimManager::VisitGame1() {
    platform::OpenExternalAddress(scene(), kGame1Page);
}
void SimManager::VisitGame2() {
    platform::OpenExternalAddress(scene(), kGame2Page);
}
// Asks the host for its rating prompt instead of opening an address as the methods above do.
void SimManager::RateThisGame() {
    platform::RequestStoreRating(scene());
}
