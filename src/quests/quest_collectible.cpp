/*
 * Hides the icon, then has the giver forget the spot before the game gets it back; clearing both
 * references makes a second call do nothing.
 */
#include "quests/quest_collectible.h"

#include "core/sim_manager.h"
#include "quests/quest_giver.h"

void QuestCollectible::ReleaseSpotAndIcon() {
    if (myMapSprite)
        myMapSprite->SetActive(false);
    myMapSprite.Reset();
    if (!missionSpot)
        return;
    if (QuestGiver* giver = originQuestGiver.Get())
        giver->ForgetMissionSpot(missionSpot);
    if (SimManager* sm = SimManager::instance)
        sm->ReturnMissionSpot(missionSpot);
    missionSpot.Reset();
}
