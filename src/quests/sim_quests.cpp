// Quest givers, the quest panels, the dialogue, mission spots and collecting.
#include <algorithm>

#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/hud/follow_widget.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/widget.h"
#include "quests/quest_collectible.h"
#include "quests/quest_giver.h"

namespace {

// A reference that is empty or whose object is gone is skipped, so callers can pass any HUD object
// without checking that it was bound.
void Show(const platform::ObjectRef& o, bool shown) {
    if (platform::GameObject* g = o.Get())
        g->SetActive(shown);
}

void SetText(const platform::Ref<platform::Label>& label, const std::string& text) {
    if (platform::Label* l = label.Get())
        l->text = text;
}

// An empty reference counts as not shown. The panel search below therefore treats an unbound panel
// as a free one.
bool Shown(const platform::ObjectRef& o) {
    return o && o->activeSelf();
}

} // namespace

// Looks up each widget under the name of the field that holds it, so renaming a HUD object or a
// key here breaks the link between the two.
void SimManager::BindQuestWidgets() {
    platform::Scene& s = scene();
    platform::BindHud(s, missionPanels, "missionPanels");
    platform::BindHud(s, missionTextLabels, "missionTextLabels");
    platform::BindHud(s, missionExperienceLabels, "missionExperienceLabels");
    platform::BindHud(s, missionItemLabels, "missionItemLabels");
    platform::BindHud(s, missionProgessLabels, "missionProgessLabels");
    // Grown before the loop so that each panel has its own icon list and key, such as
    // "allQuestIcons[0]". A list that is already longer is kept whole.
    if (allQuestIcons.size() < kQuestPanels)
        allQuestIcons.resize(kQuestPanels);
    for (size_t i = 0; i < allQuestIcons.size(); ++i)
        platform::BindHud(s, allQuestIcons[i].questSprites, "allQuestIcons[" + std::to_string(i) + "]");
    // The follow script is taken from the bound hover panel only when none was set beforehand.
    // DisplayQuestActions needs it to move the panel to a giver.
    if (platform::GameObject* hover = platform::BindHud(s, questHoverPanel, "questHoverPanel"))
        if (!questHoverScript)
            questHoverScript = hover->GetComponent<platform::FollowWidget>();
    platform::BindHud(s, questDescriptionPanel, "questDescriptionPanel");
    platform::BindHud(s, questGiverNameLabel, "questGiverNameLabel");
    platform::BindHud(s, questMissionNameLabel, "questMissionNameLabel");
    platform::BindHud(s, quesDescriptionLabel, "quesDescriptionLabel");
    platform::BindHud(s, questObjectiveLabel, "questObjectiveLabel");
    platform::BindHud(s, questItemLabel, "questItemLabel");
    platform::BindHud(s, questRewardLabel, "questRewardLabel");
    platform::BindHud(s, questStartButtonsPanel, "questStartButtonsPanel");
    platform::BindHud(s, questFinishedButtonsPanel, "questFinishedButtonsPanel");
    platform::BindHud(s, questDismissButtonsPanel, "questDismissButtonsPanel");
    platform::BindHud(s, collectPanel, "collectPanel");
    platform::BindHud(s, collectSlider, "collectSlider");
}

// Widgets are bound before the entry points are registered, so a handler called by name finds its
// panels in place. The handlers and the dump hold a pointer to this manager and must not be used
// after it is gone.
void SimManager::SetupQuests() {
    BindQuestWidgets();
    platform::EntryPoints& entries = scene().entryPoints();
    entries.Register("ActivateQuestGiver", this, &SimManager::ActivateQuestGiver);
    entries.Register("AcceptQuest", this, &SimManager::AcceptQuest);
    entries.Register("FinishQuest", this, &SimManager::FinishQuest);
    entries.Register("CancelQuest", this, &SimManager::CancelQuest);
    entries.Register("StartCollecting", this, &SimManager::StartCollecting);
    entries.Register("StopCollecting", this, &SimManager::StopCollecting);
    AddStateDump([this](nlohmann::json& j) {
        j["possibleMissionSpots"] = possibleMissionSpots.size();
        j["worldMissionSpots"] = worldMissionSpots.size();
        WM_DUMP(curQuestGiver);
        WM_DUMP(isCollecting);
        WM_DUMP(collectCompletionAmount);
        WM_DUMP(curCollectObject);
        WM_DUMP(allQuestIcons);
        // Each giver by its name: what a player would ask it about.
        nlohmann::json givers = nlohmann::json::object();
        // Keyed by giver name, so if two givers share a name the later one in the list is what the
        // dump shows. Empty references are left out.
        for (const platform::Ref<QuestGiver>& g : allQuestGivers)
            if (g)
                givers[g->questGiverName] = {{"myQuestStatus", static_cast<int>(g->myQuestStatus)},
                                             {"questLevel", g->questLevel},
                                             {"questItemIndex", g->questItemIndex},
                                             {"curCompletionAmount", g->curCompletionAmount},
                                             {"totalCompletionAmount", g->totalCompletionAmount},
                                             {"questExperienceGain", g->questExperienceGain}};
        j["allQuestGivers"] = givers;
    });
}

// Fills the pool that GetFreeMissionSpot draws from. It appends without clearing or looking for
// duplicates, so it should run once: after a second call each spot would be listed twice and could
// be handed to two items.
void SimManager::InitializeMissionSpots() {
    for (const platform::ObjectRef& spot : worldMissionSpots)
        possibleMissionSpots.push_back(spot);
}

// A panel's visibility is the only record of whether it is taken. The lowest hidden panel wins:
// with 0 and 2 shown, the result is 1. When all are shown the last index is returned, so the
// result is always usable as an index but does not prove that the panel is free; ask
// HasFreeQuestPanel for that.
int SimManager::FindFreeQuestPanelIndex() {
    for (int i = 0; i < kQuestPanels; ++i)
        if (!Shown(missionPanels[static_cast<size_t>(i)]))
            return i;
    return kQuestPanels - 1;
}

bool SimManager::HasFreeQuestPanel() const {
    return std::any_of(missionPanels.begin(), missionPanels.end(),
                       [](const platform::ObjectRef& p) { return !Shown(p); });
}

// Gives the quest one panel together with the labels and icons at the same index, so those lists
// must stay in step with missionPanels. With every panel in use it takes over the last one instead
// of failing.
void SimManager::GetQuestPanel(QuestGiver* tempQuestGiver) {
    if (!tempQuestGiver)
        return;
    size_t i = static_cast<size_t>(FindFreeQuestPanelIndex());
    // A fourth quest held at load takes the last panel; the quest shown there
    // before no longer owns it, so finishing that one later cannot close this
    // one's panel.
    for (const platform::Ref<QuestGiver>& g : allQuestGivers)
        if (QuestGiver* other = g.Get();
            other && other != tempQuestGiver && missionPanels[i] && other->myQuestPanel == missionPanels[i]) {
            // Only the former owner's references are dropped. The widgets themselves are left
            // alone because the new owner receives them just below.
            other->myQuestPanel.Reset();
            other->myQuestIcons.clear();
            other->myCompletionLabel.Reset();
        }
    // Stands in when there is no icon list for this index, so the giver gets an empty list rather
    // than a read past the end.
    const std::vector<platform::ObjectRef> none;
    tempQuestGiver->SetMissionPanel(missionPanels[i].Get(), missionTextLabels[i].Get(),
                                    missionExperienceLabels[i].Get(), missionItemLabels[i].Get(),
                                    missionProgessLabels[i].Get(),
                                    i < allQuestIcons.size() ? allQuestIcons[i].questSprites : none);
}

// Draws a random spot and takes it out of the pool, so it cannot be given out again until
// ReturnMissionSpot puts it back. An exhausted pool yields an empty reference, which the caller
// has to handle.
platform::ObjectRef SimManager::GetFreeMissionSpot() {
    if (possibleMissionSpots.empty())
        return {};
    // The upper bound has to be exclusive, since the result is used directly as an index: with 5
    // spots the pick runs from 0 to 4.
    int pick = scene().random().Range(0, static_cast<int>(possibleMissionSpots.size()));
    // Copied out first, because the erase removes this element and shifts the later ones down.
    platform::ObjectRef spot = possibleMissionSpots[static_cast<size_t>(pick)];
    possibleMissionSpots.erase(possibleMissionSpots.begin() + pick);
    return spot;
}

// Puts a spot back into the draw. An empty reference is refused as well, since GetFreeMissionSpot
// could otherwise hand it out as if it were a place.
void SimManager::ReturnMissionSpot(platform::ObjectRef missionSpot) {
    // A spot handed back twice would later be given to two items at once.
    if (!missionSpot || std::find(possibleMissionSpots.begin(), possibleMissionSpots.end(), missionSpot) !=
                            possibleMissionSpots.end())
        return;
    possibleMissionSpots.push_back(missionSpot);
}

// Selects the giver that the player can talk to. The object passed in may be a child of the giver,
// so the search goes up through its parents. The choice is kept in curQuestGiver, which
// ActivateQuestGiver, AcceptQuest and FinishQuest act on later. An object with no giver leaves the
// earlier selection as it was.
void SimManager::DisplayQuestActions(platform::GameObject* questGiver) {
    QuestGiver* giver = questGiver ? questGiver->GetComponentInParent<QuestGiver>() : nullptr;
    if (!giver)
        return;
    curQuestGiver = giver;
    if (platform::FollowWidget* follow = questHoverScript.Get()) {
        // The giver's own object serves as the anchor when it names no special target. The target
        // is set before the panel is shown, so the panel does not appear while still following the
        // previous giver.
        platform::GameObject* anchor =
            giver->interactButtonTarget ? giver->interactButtonTarget.Get() : &giver->gameObject();
        follow->SetTarget(&anchor->transform());
    }
    Show(questHoverPanel, true);
}

// Closes the dialogue through CancelQuest and then the hover prompt. curQuestGiver keeps its
// value.
void SimManager::HideAllQuestActions() {
    CancelQuest();
    Show(questHoverPanel, false);
}

void SimManager::ActivateQuestGiver() {
    if (QuestGiver* giver = curQuestGiver.Get())
        giver->Interact();
}

// The giver asked about is left out, so its own race never blocks it. Only races in progress
// count; one that is completed or failed but not yet handed in does not hold the track. A null
// giver excludes nobody.
bool SimManager::RaceUnderWayBesides(const QuestGiver* giver) const {
    return std::any_of(allQuestGivers.begin(), allQuestGivers.end(),
                       [giver](const platform::Ref<QuestGiver>& g) {
                           return g && g.Get() != giver && g->myQuestType == QuestGiver::QuestType::Race &&
                                  g->myQuestStatus == QuestGiver::QuestStatus::inProgress;
                       });
}

// Shows the dialogue in one of three forms, each with exactly one button group visible: start for
// an offer, finish for a quest being handed in, dismiss for a refusal. The texts come from the
// caller, while the race check looks at curQuestGiver, so that must already be the giver who is
// speaking.
void SimManager::DisplayQuestDialogue(const std::string& questGiverName, const std::string& questMissionName,
                                      const std::string& quesDescription, const std::string& questObjective,
                                      const std::string& questItem, const std::string& questReward,
                                      bool isFinished) {
    const QuestGiver* giver = curQuestGiver.Get();
    // One race at a time: the track and checkpoints are shared by every racer.
    bool raceBusy = giver && giver->myQuestType == QuestGiver::QuestType::Race && RaceUnderWayBesides(giver);
    Show(questDescriptionPanel, true);
    SetText(questGiverNameLabel, questGiverName);
    SetText(questMissionNameLabel, questMissionName);
    // A finished quest skips this refusal because handing it in needs no new panel. Otherwise
    // either reason is enough: with all panels in use even a non-race quest is turned down, and
    // with panels free a second race still is.
    if (!isFinished && (!HasFreeQuestPanel() || raceBusy)) {
        SetText(quesDescriptionLabel, "Looks like you are on too many quests right now!");
        SetText(questObjectiveLabel, "Finish other missions!");
        SetText(questItemLabel, " ");
        SetText(questRewardLabel, "?");
        Show(questStartButtonsPanel, false);
        Show(questFinishedButtonsPanel, false);
        Show(questDismissButtonsPanel, true);
        return;
    }
    SetText(quesDescriptionLabel, quesDescription);
    SetText(questObjectiveLabel, questObjective);
    SetText(questItemLabel, questItem);
    SetText(questRewardLabel, questReward);
    Show(questStartButtonsPanel, !isFinished);
    Show(questFinishedButtonsPanel, isFinished);
    Show(questDismissButtonsPanel, false);
}

void SimManager::AcceptQuest() {
    QuestGiver* giver = curQuestGiver.Get();
    // The start buttons only show for an offer that can be taken; a direct call
    // gets the same checks.
    bool canTake = giver && giver->myQuestStatus == QuestGiver::QuestStatus::readyToStart &&
                   giver->CanOffer() && HasFreeQuestPanel() &&
                   !(giver->myQuestType == QuestGiver::QuestType::Race && RaceUnderWayBesides(giver));
    // The HasFreeQuestPanel check above is what keeps GetQuestPanel from falling back to the last
    // panel and taking it from another quest.
    if (canTake) {
        giver->BeginQuest();
        GetQuestPanel(giver);
    }
    // The prompt and the dialogue close whether or not the quest was taken.
    HideAllQuestActions();
    Show(questDescriptionPanel, false);
}

// Hands in the selected giver's quest. Failed and completed quests both end through the giver's
// own FinishQuest; a quest in any other state is left untouched and only the panels close.
void SimManager::FinishQuest() {
    QuestGiver* giver = curQuestGiver.Get();
    if (!giver) {
        HideAllQuestActions();
        return;
    }
    // A failed quest still goes through GainExperience, with 0 points, so that its message is
    // passed on. The reward is read before giver->FinishQuest runs, so it belongs to the quest
    // being handed in whatever that call changes.
    bool failed = giver->myQuestStatus == QuestGiver::QuestStatus::failed;
    if (failed || giver->myQuestStatus == QuestGiver::QuestStatus::completed) {
        if (failed)
            GainExperience(0, " Quest Failed!");
        else
            GainExperience(giver->questExperienceGain, " Quest Completed!");
        giver->FinishQuest();
    }
    HideAllQuestActions();
}

// Only closes the dialogue. No quest is dropped and no status changes, which is why
// HideAllQuestActions can call it at any time.
void SimManager::CancelQuest() {
    Show(questDescriptionPanel, false);
}

void SimManager::ShowCollectAction(platform::GameObject* objectToCollect) {
    curCollectObject = objectToCollect;
    Show(collectPanel, true);
}

// Ignores an object that is not the current one. If item A is shown and then item B, leaving A
// must not stop the collecting of B. When the current object no longer exists the reference is
// empty, and the reset goes ahead for any argument.
void SimManager::HideCollectAction(platform::GameObject* objectToCollect) {
    if (curCollectObject && curCollectObject.Get() != objectToCollect)
        return;
    collectCompletionAmount = 0.0f;
    if (collectSlider)
        collectSlider->SetValue(0.0f);
    curCollectObject.Reset();
    isCollecting = false;
    Show(collectPanel, false);
}

void SimManager::StartCollecting() {
    // Holding the button with nothing in reach would fill the bar for nothing.
    if (curCollectObject)
        isCollecting = true;
}

// Leaves collectCompletionAmount as it is, so letting go of the button does not by itself lose the
// progress made.
void SimManager::StopCollecting() {
    isCollecting = false;
}

// Ends a collection: credits the quest, removes the item and clears the collecting state. If the
// item has vanished in the meantime there is no credit, but the state is still cleared and the
// sound still plays.
void SimManager::CollectingComplete() {
    isCollecting = false;
    Show(collectPanel, false);
    if (platform::GameObject* item = curCollectObject.Get(); item && !item->isDestroyed()) {
        if (auto* collectible = item->GetComponent<QuestCollectible>()) {
            // Copied before the release, so the giver can still be told whatever
            // ReleaseSpotAndIcon does to the collectible. The spot is released before the giver
            // hears of the item.
            platform::Ref<QuestGiver> giver = collectible->originQuestGiver;
            collectible->ReleaseSpotAndIcon();
            if (giver)
                giver->CollectedQuestItem();
        }
        // Comes after the last use of the item's component. An object without a QuestCollectible
        // is removed too, just without quest credit.
        scene().Destroy(*item);
    }
    collectCompletionAmount = 0.0f;
    if (collectSlider)
        collectSlider->SetValue(0.0f);
    curCollectObject.Reset();
    Play2DAudio(itemCollectSound);
}
