#pragma once

// What a quest item in the world counts for: the giver that placed it, the map icon that marks it, and the
// mission spot it took, which goes back to the free spots once the item is collected or delivered.

#include "platform/scene.h"

class QuestGiver;

class QuestCollectible : public platform::Component {
public:
    platform::Ref<QuestGiver> originQuestGiver;
    platform::ObjectRef myMapSprite;
    platform::ObjectRef missionSpot;

    // Hides the map icon and hands the mission spot back to the game, once.
    void ReleaseSpotAndIcon();
};
