#pragma once

// A character who offers one quest at a time: collect, transport, wrangle, race or retrieve. Its status,
// item, progress and a level per item live in the save slot under keys made of the slot, the giver's name
// and the item index, so a giver's name must be unique and free of digits.

#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/routine.h"
#include "platform/scene.h"

namespace platform {
class Label;
}

class TrainScript;
class TravelerScript;
class RaceScript;

class QuestGiver : public platform::Component {
public:
    enum class QuestStatus { readyToStart = 0, inProgress = 1, completed = 2, failed = 3, idle = 4 };
    enum class QuestType { Collect = 0, Transport = 1, Wrangle = 2, Race = 3, Retrieve = 4 };
    struct QuestItem {
        std::string itemName;
        std::string itemPrefab; // template name
    };

    static constexpr int kMaxQuestLevel = 100;
    static constexpr float kMapScale = 0.39f;

    std::string questGiverName;
    std::string questMissionName;
    std::vector<std::string> questMissionDescriptions;
    std::vector<std::string> questMissionCompletedMessages;
    std::vector<std::string> questMissionFailedMessages;
    QuestType myQuestType = QuestType::Collect;
    QuestStatus myQuestStatus = QuestStatus::readyToStart;
    int questLevel = 1;
    int curCompletionAmount = 0;
    int totalCompletionAmount = 0;
    int questItemIndex = 0;
    int questExperienceGain = 100;
    std::vector<QuestItem> questItems;
    bool randomQuestItems = false;
    std::vector<platform::ObjectRef> questStatusObjects; // readyToStart .. failed
    platform::ObjectRef interactButtonTarget;
    std::vector<platform::ObjectRef> myMissionSpots;
    platform::ObjectRef myQuestPanel;
    platform::Ref<platform::Label> myCompletionLabel;
    std::vector<platform::ObjectRef> myQuestIcons;
    platform::Ref<TrainScript> myTrainScript;
    std::string missionCompleteFunction;
    platform::Ref<TravelerScript> myTravelScript;
    platform::AudioClip questCompletedSound;
    platform::AudioClip questAcceptSound;
    std::vector<platform::AudioClip> interactSounds;
    platform::AudioClip questCollectSound;
    int savedGameIndex = 0;
    // The giver's own mark on the map page, drawn at its world position.
    std::string mapIconSpriteName = "questGiverIcon";

    // The goal and reward of a level.
    static int GoalForLevel(int level);
    static int RewardForLevel(int level);
    static const char* TypeName(QuestType type);

    QuestGiver();
    void Start() override;

    void InitializeMission();
    void Interact();
    void BeginQuest();
    void SetMissionPanel(platform::GameObject* questPanel, platform::Label* questTitleLabel,
                         platform::Label* questExperienceLabel, platform::Label* questItemLabel,
                         platform::Label* questProgressLabel,
                         const std::vector<platform::ObjectRef>& questIcons);
    void CollectedQuestItem();
    void QuestCompleted(bool didComplete);
    void FinishQuest();
    void ActivateQuestGiver();
    void DeactivateQuestGiver();
    void HideQuestIcon();
    void SetStatusSymbol();
    void LoseQuestPanel();
    void UpdateQuestCompletionLabel();
    platform::TimedRoutine SpawnQuestItems();
    void SpawnQuestItem(platform::ObjectRef newQuestIcon);
    void ActivateTrain();
    void ResetData();

    // Whether this giver can offer its quest at all: a rider needs two places to ride between, a racer a
    // race track from where it stands.
    bool CanOffer() const;
    // The current item, or null when the giver has none.
    const QuestItem* CurrentItem() const;
    // Forgets a spot it had taken (its item was collected or delivered).
    void ForgetMissionSpot(const platform::ObjectRef& spot);

private:
    platform::KeyValueStore* Store() const;
    std::string Key(const std::string& name) const;
    std::string LevelKey(int item) const;
    int StoredLevel(int item) const;
    void StoreInt(const std::string& key, int value);
    void SetStatus(QuestStatus status, bool store);
    void Play(const platform::AudioClip& clip);
};
