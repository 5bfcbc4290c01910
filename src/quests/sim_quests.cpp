// Quest givers, the quest panels and collecting.
#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/widget.h"

void SimManager::SetupQuests() {
    platform::BindHud(scene(), collectSlider, "collectSlider");
    AddStateDump([this](nlohmann::json& j) {
        j["possibleMissionSpots"] = possibleMissionSpots.size();
        j["worldMissionSpots"] = worldMissionSpots.size();
        WM_DUMP_PRESENCE(allQuestGivers);
        WM_DUMP_PRESENCE(curQuestGiver);
        WM_DUMP(isCollecting);
        WM_DUMP(collectCompletionAmount);
        WM_DUMP(curCollectObject);
        WM_DUMP(allQuestIcons);
    });
}

void SimManager::InitializeMissionSpots() {
    for (const platform::ObjectRef& spot : worldMissionSpots)
        possibleMissionSpots.push_back(spot);
}
// least behaviour: clears the collect state; no quest item is handed in yet.
void SimManager::CollectingComplete() {
    isCollecting = false;
    collectCompletionAmount = 0.0f;
    if (collectSlider)
        collectSlider->SetValue(0.0f);
    curCollectObject.Reset();
}
// least behaviour: the collect target only; there is no collect button yet.
void SimManager::ShowCollectAction(platform::GameObject* objectToCollect) {
    curCollectObject = objectToCollect;
}
// least behaviour: clears the collect state of that target only; there is no collect button yet.
void SimManager::HideCollectAction(platform::GameObject* objectToCollect) {
    if (curCollectObject && curCollectObject.Get() != objectToCollect)
        return;
    collectCompletionAmount = 0.0f;
    if (collectSlider)
        collectSlider->SetValue(0.0f);
    curCollectObject.Reset();
    isCollecting = false;
}
// least behaviour: there are no quest givers yet.
void SimManager::DisplayQuestActions(platform::GameObject*) {}
// least behaviour: there are no quest givers yet.
void SimManager::HideAllQuestActions() {}
