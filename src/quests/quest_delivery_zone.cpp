/*
 * Counts a tagged animal for the pen's giver, then releases its spot and icon before destroying
 * it; an animal already destroyed is skipped, so it cannot count twice.
 */
#include "quests/quest_delivery_zone.h"

#include "platform/physics/collider.h"
#include "quests/quest_animal.h"
#include "quests/quest_giver.h"

void QuestDeliveryZone::OnTriggerEnter(platform::Collider& other) {
    platform::GameObject& o = other.gameObject();
    if (!o.CompareTag("QuestAnimal") || o.isDestroyed())
        return;
    QuestGiver* giver = originQuestGiver.Get();
    if (!giver || giver->myQuestStatus != QuestGiver::QuestStatus::inProgress)
        return;
    giver->CollectedQuestItem();
    if (auto* animal = o.GetComponent<QuestCollectible>())
        animal->ReleaseSpotAndIcon();
    scene().Destroy(o);
}
