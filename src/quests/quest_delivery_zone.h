#pragma once

// A pen: a wrangled animal led into it counts for the pen's giver and leaves the world, but only while that
// giver's quest is under way; otherwise the animal walks in and out like anywhere else.

#include "platform/scene.h"

class QuestGiver;

class QuestDeliveryZone : public platform::Component {
public:
    platform::Ref<QuestGiver> originQuestGiver;

    void OnTriggerEnter(platform::Collider& other) override;
};
