/*
 * Takes a quest giver through a cycle of offer, quest, outcome and rest. InitializeMission
 * rebuilds the state from the store shortly after Start; BeginQuest takes up the offer,
 * CollectedQuestItem counts progress, QuestCompleted sets the outcome, and FinishQuest draws the
 * next item and starts the rest that ActivateQuestGiver ends. SetMissionPanel borrows the HUD
 * widgets and starts the spawning of items, and LoseQuestPanel lets the widgets go. The steps
 * share myQuestStatus, whose stored form is coarser than the one in memory.
 */
#include "quests/quest_giver.h"

#include <algorithm>
#include <optional>
#include <variant>

#include "core/save_keys.h"
#include "core/sim_manager.h"
#include "platform/audio/audio.h"
#include "platform/hud/widget.h"
#include "platform/store/key_value_store.h"
#include "quests/quest_collectible.h"
#include "quests/race_script.h"
#include "quests/train_script.h"
#include "quests/traveler_script.h"

namespace {

constexpr float kInitializeDelay = 2.0f;
constexpr float kSpawnInterval = 0.1f;
constexpr float kCompleteFunctionDelay = 1.0f;
constexpr int kMinRestSeconds = 15;
constexpr int kMaxRestSeconds = 29;
constexpr int kLevelsWithMoreItems = 7;
constexpr int kBaseGoal = 3;
constexpr int kRewardPerLevel = 250;

platform::GameObject* Get(const platform::ObjectRef& r) {
    return r.Get();
}

void Show(const platform::ObjectRef& o, bool shown) {
    if (platform::GameObject* g = Get(o))
        g->SetActive(shown);
}

// One entry of a list, drawn uniformly; empty when the list is.
std::string DrawText(platform::Random& rnd, const std::vector<std::string>& texts) {
    if (texts.empty())
        return "";
    return texts[static_cast<size_t>(rnd.Range(0, static_cast<int>(texts.size())))];
}

} // namespace

// Level 1 asks for 4 items and level 7 for 10; higher levels stay at 10, and the goal never drops
// below 3.
int QuestGiver::GoalForLevel(int level) {
    return std::clamp(level, 0, kLevelsWithMoreItems) + kBaseGoal;
}

// Linear and without a cap of its own: level 4 gives 1000.
int QuestGiver::RewardForLevel(int level) {
    return level * kRewardPerLevel;
}

// The player sees these words: Interact builds objectives such as "Collect x4" from them.
const char* QuestGiver::TypeName(QuestType type) {
    switch (type) {
    case QuestType::Collect:
        return "Collect";
    case QuestType::Transport:
        return "Transport";
    case QuestType::Wrangle:
        return "Wrangle";
    case QuestType::Race:
        return "Race";
    case QuestType::Retrieve:
        return "Retrieve";
    }
    return "";
}

// The finish of a quest may call an operation named in the giver's data, so the names are known from
// creation on.
QuestGiver::QuestGiver() {
    ExposeOperation("ActivateTrain", [this] { ActivateTrain(); });
}

// The saved game index has to be known before InitializeMission runs, since every key is built
// from it.
void QuestGiver::Start() {
    if (SimManager* sm = SimManager::instance)
        savedGameIndex = sm->savedGameIndex;
    WM_INVOKE(InitializeMission, kInitializeDelay);
}

// Null when the scene has no store. Reads then find nothing and writes are dropped, so the giver
// still works, on default values.
platform::KeyValueStore* QuestGiver::Store() const {
    return scene().hasStore() ? &scene().store() : nullptr;
}

// Givers with the same name in the same saved game get the same keys and so share their progress.
std::string QuestGiver::Key(const std::string& name) const {
    return SaveKeys(savedGameIndex, 0).QuestGiver(questGiverName, name);
}

// Levels are kept per position in questItems, so reordering that list hands a saved level to a
// different item.
std::string QuestGiver::LevelKey(int item) const {
    return SaveKeys(savedGameIndex, 0).QuestLevel(questGiverName, item);
}

namespace {

// The stored int; nothing when absent or stored as another type (a hand-edited save).
std::optional<int> ReadInt(platform::KeyValueStore* s, const std::string& key) {
    if (!s)
        return std::nullopt;
    std::optional<platform::StoreValue> v = s->Get(key);
    if (!v)
        return std::nullopt;
    // get_if yields null for a value of another type, where a plain get would throw.
    if (const int32_t* i = std::get_if<int32_t>(&*v))
        return *i;
    return std::nullopt;
}

} // namespace

// A missing level reads as 0 and is lifted to 1, so an item never played starts with a goal of 4
// and a reward of 250.
int QuestGiver::StoredLevel(int item) const {
    return std::clamp(ReadInt(Store(), LevelKey(item)).value_or(0), 1, kMaxQuestLevel);
}

void QuestGiver::StoreInt(const std::string& key, int value) {
    if (platform::KeyValueStore* s = Store())
        s->SetInt(key, value);
}

void QuestGiver::Play(const platform::AudioClip& clip) {
    if (SimManager* sm = SimManager::instance; sm && !clip.empty())
        sm->Play2DAudio(clip);
}

// Null when the index does not fit the list, which includes index 0 of an empty list, the value
// drawn when there are no items.
const QuestGiver::QuestItem* QuestGiver::CurrentItem() const {
    if (questItemIndex < 0 || questItemIndex >= static_cast<int>(questItems.size()))
        return nullptr;
    return &questItems[static_cast<size_t>(questItemIndex)];
}

// A transport needs a rider who can travel now, and a race needs a RaceScript on this object and a
// track from its current start point. Both answers can change during play, so this is asked again
// at each step that makes an offer.
bool QuestGiver::CanOffer() const {
    if (questItems.empty())
        return false;
    if (myQuestType == QuestType::Transport) {
        const TravelerScript* rider = myTravelScript.Get();
        return rider && rider->CanTravel();
    }
    if (myQuestType == QuestType::Race) {
        const RaceScript* racer = gameObject().GetComponent<RaceScript>();
        const SimManager* sm = SimManager::instance;
        return racer && sm && sm->HasRaceTracksFrom(racer->curStartPoint);
    }
    return true;
}

// The order matters: the item decides which level is read, the level sets goal and reward, and the
// goal limits the stored count.
void QuestGiver::InitializeMission() {
    platform::KeyValueStore* s = Store();
    int items = static_cast<int>(questItems.size());

    // Only the three stored values mean something; anything else was never written by the game.
    int status = ReadInt(s, Key(SaveKeys::kQuestStatus)).value_or(0);
    myQuestStatus = status == 1   ? QuestStatus::inProgress
                    : status == 2 ? QuestStatus::completed
                                  : QuestStatus::readyToStart;

    std::optional<int> item = ReadInt(s, Key(SaveKeys::kQuestItem));
    if (item && *item >= 0 && *item < items) {
        questItemIndex = *item;
    } else {
        // The draw is stored so that the next load finds the same item. Taking at least 1 as the
        // upper bound keeps the range valid for an empty list, which then gives index 0.
        questItemIndex = scene().random().Range(0, std::max(items, 1));
        StoreInt(Key(SaveKeys::kQuestItem), questItemIndex);
    }
    questLevel = StoredLevel(questItemIndex);
    totalCompletionAmount = GoalForLevel(questLevel);
    questExperienceGain = RewardForLevel(questLevel);
    // A stored count outside the goal would either spawn nothing or never finish.
    curCompletionAmount =
        std::clamp(ReadInt(s, Key(SaveKeys::kQuestCurCompletion)).value_or(0), 0, totalCompletionAmount);
    // A quest under way with a full count would have no item left to spawn and so no way to
    // finish. One item is put back: 4 of 4 becomes 3 of 4.
    if (myQuestStatus == QuestStatus::inProgress && curCompletionAmount >= totalCompletionAmount)
        curCompletionAmount = totalCompletionAmount - 1;

    // Rides and races are not resumed after a load; they go back to being an offer, in the store
    // as well.
    if (myQuestType == QuestType::Transport || myQuestType == QuestType::Race) {
        myQuestStatus = QuestStatus::readyToStart;
        StoreInt(Key(SaveKeys::kQuestStatus), 0);
    } else if (myQuestStatus != QuestStatus::readyToStart) {
        // Retrieve is always a single item, so the goal worked out from the level is replaced, as
        // in BeginQuest.
        if (myQuestType == QuestType::Retrieve) {
            curCompletionAmount = 0;
            totalCompletionAmount = 1;
        }
        if (SimManager* sm = SimManager::instance)
            sm->GetQuestPanel(this);
    }
    // A giver with nothing to offer rests for good rather than show an offer it cannot make.
    if (myQuestStatus == QuestStatus::readyToStart && !CanOffer())
        myQuestStatus = QuestStatus::idle;
    SetStatusSymbol();
}

// Shows the dialogue that fits the status and plays a random sound; the status itself does not
// change here. The last argument of the dialogue is true for an ended quest and false for an
// offer. While a quest is under way or the giver rests, only the sound is heard.
void QuestGiver::Interact() {
    SimManager* sm = SimManager::instance;
    platform::Random& rnd = scene().random();
    std::string item = CurrentItem() ? CurrentItem()->itemName : "";
    std::string countObjective =
        std::string(TypeName(myQuestType)) + " x" + std::to_string(totalCompletionAmount);
    std::string reward = std::to_string(questExperienceGain);
    if (sm) {
        switch (myQuestStatus) {
        case QuestStatus::failed:
            sm->DisplayQuestDialogue(questGiverName, questMissionName,
                                     DrawText(rnd, questMissionFailedMessages), "Lost the race!", "", "0",
                                     true);
            break;
        case QuestStatus::completed:
            if (myQuestType == QuestType::Race)
                sm->DisplayQuestDialogue(questGiverName, questMissionName,
                                         DrawText(rnd, questMissionCompletedMessages), "Won the race!", "",
                                         reward, true);
            else if (myQuestType == QuestType::Transport)
                sm->DisplayQuestDialogue(questGiverName, questMissionName,
                                         DrawText(rnd, questMissionCompletedMessages), "Transport Finished!",
                                         "", reward, true);
            else
                sm->DisplayQuestDialogue(questGiverName, questMissionName,
                                         DrawText(rnd, questMissionCompletedMessages), countObjective, item,
                                         reward, true);
            break;
        case QuestStatus::readyToStart:
            // Checked again because the rider or the tracks may have become unavailable since the
            // offer went up.
            if (!CanOffer())
                break;
            if (myQuestType == QuestType::Race)
                sm->DisplayQuestDialogue(questGiverName, questMissionName,
                                         DrawText(rnd, questMissionDescriptions), "Win the race!", "", reward,
                                         false);
            else if (myQuestType == QuestType::Transport)
                sm->DisplayQuestDialogue(questGiverName, questMissionName,
                                         DrawText(rnd, questMissionDescriptions), "Reach the destination!",
                                         "", reward, false);
            else
                sm->DisplayQuestDialogue(questGiverName, questMissionName,
                                         DrawText(rnd, questMissionDescriptions), countObjective, item,
                                         reward, false);
            break;
        case QuestStatus::inProgress:
        case QuestStatus::idle:
            break;
        }
    }
    if (!interactSounds.empty())
        Play(interactSounds[static_cast<size_t>(rnd.Range(0, static_cast<int>(interactSounds.size())))]);
}

// The store knows three values: 1 for under way, 2 for completed or failed, 0 for ready or idle. A
// giver saved while resting therefore loads as ready, without the rest of its pause.
void QuestGiver::SetStatus(QuestStatus status, bool store) {
    myQuestStatus = status;
    if (store)
        StoreInt(Key(SaveKeys::kQuestStatus),
                 status == QuestStatus::inProgress                                   ? 1
                 : status == QuestStatus::completed || status == QuestStatus::failed ? 2
                                                                                     : 0);
}

// Collect and Wrangle keep the goal and count already set; the other types set their own here.
// Items are not spawned here but in SetMissionPanel, once the icons are known.
void QuestGiver::BeginQuest() {
    SetStatus(QuestStatus::inProgress, true);
    SetStatusSymbol();
    Play(questAcceptSound);
    switch (myQuestType) {
    case QuestType::Transport:
        curCompletionAmount = 0;
        totalCompletionAmount = 1;
        if (TravelerScript* rider = myTravelScript.Get())
            rider->ActivateTravelMission();
        // Has to follow SetStatusSymbol above, which would show a symbol again.
        HideQuestIcon();
        break;
    case QuestType::Retrieve:
        curCompletionAmount = 0;
        totalCompletionAmount = 1;
        break;
    case QuestType::Race:
        curCompletionAmount = 0;
        if (RaceScript* racer = gameObject().GetComponent<RaceScript>()) {
            racer->StartRace(questLevel);
            // Read after StartRace, so the goal is the length of the track as it stands once the
            // race has begun.
            totalCompletionAmount = static_cast<int>(racer->fullTrack.size());
        }
        break;
    case QuestType::Collect:
    case QuestType::Wrangle:
        break;
    }
}

// The panel's widgets are only borrowed, until LoseQuestPanel. The references are saved first
// because the progress label and the spawning below work through them. Null widgets are skipped.
void QuestGiver::SetMissionPanel(platform::GameObject* questPanel, platform::Label* questTitleLabel,
                                 platform::Label* questExperienceLabel, platform::Label* questItemLabel,
                                 platform::Label* questProgressLabel,
                                 const std::vector<platform::ObjectRef>& questIcons) {
    myQuestPanel = questPanel;
    myQuestIcons = questIcons;
    myCompletionLabel = questProgressLabel;
    if (questPanel)
        questPanel->SetActive(true);
    if (questTitleLabel)
        questTitleLabel->text = questMissionName;
    if (questItemLabel) {
        if (myQuestType == QuestType::Transport) {
            questItemLabel->text = "Destination:";
        } else if (myQuestType == QuestType::Race) {
            questItemLabel->text = "Checkpoints:";
        } else if (randomQuestItems) {
            questItemLabel->text = "Train Parts";
        } else {
            const QuestItem* item = CurrentItem();
            questItemLabel->text = item ? item->itemName : "";
        }
    }
    if (myQuestType == QuestType::Transport)
        if (TravelerScript* rider = myTravelScript.Get())
            rider->SetMapIcon(questIcons.empty() ? platform::ObjectRef() : questIcons.front());
    if (questExperienceLabel)
        questExperienceLabel->text = std::to_string(questExperienceGain) + "xp";
    UpdateQuestCompletionLabel();
    // Also serves a quest resumed from the store, whose items have to be placed again. The status
    // must already be inProgress when the panel arrives, or nothing is spawned.
    if (myQuestStatus == QuestStatus::inProgress && myQuestType != QuestType::Transport &&
        myQuestType != QuestType::Race)
        StartRoutine("SpawnQuestItems", SpawnQuestItems());
}

// Spawns what is still to be collected: with a goal of 5 and a count of 3, two items. An item
// beyond the end of the icon list is still spawned, just without a map icon.
platform::TimedRoutine QuestGiver::SpawnQuestItems() {
    for (int i = 0; i < totalCompletionAmount - curCompletionAmount; ++i) {
        platform::ObjectRef icon = i < static_cast<int>(myQuestIcons.size())
                                       ? myQuestIcons[static_cast<size_t>(i)]
                                       : platform::ObjectRef();
        SpawnQuestItem(icon);
        co_await platform::Wait(kSpawnInterval);
    }
}

void QuestGiver::SpawnQuestItem(platform::ObjectRef newQuestIcon) {
    SimManager* sm = SimManager::instance;
    if (!sm || questItems.empty())
        return;
    platform::ObjectRef spot = sm->GetFreeMissionSpot();
    if (!spot)
        return; // every spot is taken: this part of the quest has nowhere to go
    myMissionSpots.push_back(spot);
    // Normally every spawn uses the quest's one item; with randomQuestItems each spawn draws its
    // own.
    const QuestItem* item = CurrentItem();
    if (randomQuestItems)
        item =
            &questItems[static_cast<size_t>(scene().random().Range(0, static_cast<int>(questItems.size())))];
    if (!item)
        return;
    platform::Vec3 at = spot->transform().position();
    platform::GameObject* copy = scene().Spawn(item->itemPrefab, at);
    // A failed spawn gives the spot back on both sides, or it would stay taken with nothing
    // standing on it.
    if (!copy) {
        ForgetMissionSpot(spot);
        sm->ReturnMissionSpot(spot);
        return;
    }
    // Gives the item what ReleaseSpotAndIcon needs later to hide its icon and free its spot.
    if (auto* collectible = copy->GetComponent<QuestCollectible>()) {
        collectible->originQuestGiver = this;
        collectible->myMapSprite = newQuestIcon;
        collectible->missionSpot = spot;
    }
    if (platform::GameObject* icon = newQuestIcon.Get()) {
        icon->SetActive(true);
        // The map lies on the ground plane, so x and z are scaled to map units and the height is
        // ignored.
        if (auto* w = icon->GetComponent<platform::Widget>())
            w->position = platform::Vec2(at.x * kMapScale, at.z * kMapScale);
    }
}

// A spot that is not in the list is ignored, so forgetting it twice does no damage.
void QuestGiver::ForgetMissionSpot(const platform::ObjectRef& spot) {
    auto it = std::find(myMissionSpots.begin(), myMissionSpots.end(), spot);
    if (it != myMissionSpots.end())
        myMissionSpots.erase(it);
}

void QuestGiver::CollectedQuestItem() {
    // Progress past the goal would never complete; only a quest under way counts.
    if (myQuestStatus != QuestStatus::inProgress)
        return;
    ++curCompletionAmount;
    // Equality is enough because the count rises by one at a time and the status leaves inProgress
    // as soon as the goal is met.
    if (curCompletionAmount == totalCompletionAmount) {
        if (myQuestType == QuestType::Race) {
            // If the race already reports itself finished when the last checkpoint is counted, it
            // is lost. Without a RaceScript it counts as won.
            const RaceScript* racer = gameObject().GetComponent<RaceScript>();
            QuestCompleted(!(racer && racer->HasFinished()));
        } else {
            QuestCompleted(true);
        }
    } else if (myQuestType != QuestType::Race) {
        Play(questCollectSound);
    }
    UpdateQuestCompletionLabel();
    StoreInt(Key(SaveKeys::kQuestCurCompletion), curCompletionAmount);
}

// Only records the outcome. Level, count and panel stay as they are until FinishQuest, so the
// closing dialogue can still show this quest's goal and reward.
void QuestGiver::QuestCompleted(bool didComplete) {
    SetStatus(didComplete ? QuestStatus::completed : QuestStatus::failed, true);
    if (myQuestType == QuestType::Transport) {
        Play(questCollectSound);
        if (TravelerScript* rider = myTravelScript.Get())
            rider->FinishTravelMission();
    }
    SetStatusSymbol();
}

// Closes a completed or failed quest and prepares the next one. A failed quest keeps its level;
// any other raises it by one, up to kMaxQuestLevel.
void QuestGiver::FinishQuest() {
    if (myQuestStatus != QuestStatus::failed) {
        Play(questCompletedSound);
        questLevel = std::min(questLevel + 1, kMaxQuestLevel);
        // Must come before the new draw below, because the key uses the index of the item just
        // finished.
        StoreInt(LevelKey(questItemIndex), questLevel);
    }
    curCompletionAmount = 0;
    StoreInt(Key(SaveKeys::kQuestCurCompletion), 0);

    questItemIndex = scene().random().Range(0, std::max(static_cast<int>(questItems.size()), 1));
    StoreInt(Key(SaveKeys::kQuestItem), questItemIndex);
    // The new item brings its own level: after item 0 has reached 3, a first draw of item 1 starts
    // at level 1 again.
    questLevel = StoredLevel(questItemIndex);
    totalCompletionAmount = GoalForLevel(questLevel);
    questExperienceGain = RewardForLevel(questLevel);

    SetStatus(QuestStatus::idle, true);
    // Must precede LoseQuestPanel, which drops the reference to the label.
    UpdateQuestCompletionLabel();
    LoseQuestPanel();
    HideQuestIcon();

    // Needs both a train and a name in the giver's data; the named operation then runs one second
    // later.
    if (myTrainScript && !missionCompleteFunction.empty())
        InvokeNamed(missionCompleteFunction, kCompleteFunctionDelay);
    // The integer range leaves out its upper bound, so adding 1 makes 29 a possible rest and the
    // pause lasts 15 to 29 seconds.
    WM_INVOKE(ActivateQuestGiver,
              static_cast<float>(scene().random().Range(kMinRestSeconds, kMaxRestSeconds + 1)));
}

// Nothing is written to the store, since resting and ready are both stored as 0.
void QuestGiver::ActivateQuestGiver() {
    // A rider blocked by another's ride is freed here too; one who cannot ride anywhere stays resting.
    if (myQuestStatus != QuestStatus::idle || !CanOffer())
        return;
    myQuestStatus = QuestStatus::readyToStart;
    SetStatusSymbol();
}

// Puts an offer to rest until ActivateQuestGiver is called again; that call works only from idle.
void QuestGiver::DeactivateQuestGiver() {
    // Only an offer waits for another rider's ride: a quest already taken keeps its status, or its reward
    // and its quest panel would be lost for good.
    if (myQuestStatus != QuestStatus::readyToStart && myQuestStatus != QuestStatus::idle)
        return;
    myQuestStatus = QuestStatus::idle;
    HideQuestIcon();
}

void QuestGiver::HideQuestIcon() {
    for (const platform::ObjectRef& symbol : questStatusObjects)
        Show(symbol, false);
}

// The position in questStatusObjects is the numeric value of the status, so that list must follow
// the order of the enum. A status beyond the end of the list hides every symbol.
void QuestGiver::SetStatusSymbol() {
    int shown = static_cast<int>(myQuestStatus);
    for (size_t i = 0; i < questStatusObjects.size(); ++i)
        Show(questStatusObjects[i], static_cast<int>(i) == shown);
}

// Widgets are hidden before the references are dropped, since afterwards they could no longer be
// reached from here.
void QuestGiver::LoseQuestPanel() {
    Show(myQuestPanel, false);
    for (const platform::ObjectRef& icon : myQuestIcons)
        Show(icon, false);
    myQuestPanel.Reset();
    myQuestIcons.clear();
    myCompletionLabel.Reset();
}

void QuestGiver::UpdateQuestCompletionLabel() {
    if (platform::Label* label = myCompletionLabel.Get())
        label->text = std::to_string(curCompletionAmount) + "/" + std::to_string(totalCompletionAmount);
}

void QuestGiver::ActivateTrain() {
    if (TrainScript* train = myTrainScript.Get())
        train->ActivateTrain();
}

// Removes this giver's stored progress for the manager's current saved game, which is why the
// index is fetched again first. The state in memory stays as it is; the defaults take effect when
// InitializeMission next runs.
void QuestGiver::ResetData() {
    if (SimManager* sm = SimManager::instance)
        savedGameIndex = sm->savedGameIndex;
    platform::KeyValueStore* s = Store();
    if (!s)
        return;
    s->DeleteKey(Key(SaveKeys::kQuestStatus));
    s->DeleteKey(Key(SaveKeys::kQuestCurCompletion));
    // Every item has a level key of its own, so all positions are cleared, not just the current
    // one.
    for (int i = 0; i < static_cast<int>(questItems.size()); ++i)
        s->DeleteKey(LevelKey(i));
    s->DeleteKey(Key(SaveKeys::kQuestItem));
}
