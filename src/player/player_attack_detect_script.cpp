/*
 * Turns contacts with the horse's trigger volumes into calls on PlayerController and SimManager.
 * Awake finds the owner among the parents, and the owner decides the path: a volume with a mate
 * serves that herd member alone, otherwise the horse handles the contact. Entering starts an
 * attack, a pickup or an on-screen offer; leaving withdraws the offers of the eat and herd
 * volumes, and the other roles do nothing on exit. PlayerActionHooks holds just its horse
 * reference and forwards to it. Offers that go through SimManager are skipped while its instance
 * is null.
 */
#include "player/player_attack_detect_script.h"

#include "core/sim_manager.h"
#include "herd/mate_behavior_controller.h"
#include "platform/physics/collider.h"
#include "player/player_controller.h"
#include "quests/quest_animal.h"
#include "wildlife/enemy_aggressive_script.h"
#include "wildlife/enemy_behavior_controller.h"

namespace {

// A wild animal's combat side, from its body or from any collider under it.
EnemyAggressiveScript* AnimalOf(platform::GameObject& o) {
    return o.GetComponentInParent<EnemyAggressiveScript>();
}

bool IsFood(const platform::GameObject& o) {
    return o.CompareTag("Crop") || o.CompareTag("GrassEdible");
}

// A beaten animal still carrying portions is a carcass the horse may eat.
bool IsCarcass(platform::GameObject& o) {
    // The tag is tested first, so crops and other objects never cost a search up the parents.
    if (!o.CompareTag("Enemy"))
        return false;
    EnemyAggressiveScript* animal = AnimalOf(o);
    return animal && animal->dead && animal->eatenLevel > 0;
}

bool IsHerdMember(const platform::GameObject& o) {
    return o.CompareTag("Mate") || o.CompareTag("Puppy");
}

} // namespace

void PlayerAttackDetectScript::Awake() {
    // The mate is looked up before the horse because the next test depends on it: once a mate is
    // known, playerScript is not searched for. References that are already set are kept.
    if (!mateScript && gameObject().CompareTag("MateBiteDetector"))
        mateScript = gameObject().GetComponentInParent<MateBehaviorController>();
    if (!playerScript && !mateScript)
        playerScript = gameObject().GetComponentInParent<PlayerController>();
}

void PlayerAttackDetectScript::OnTriggerEnter(platform::Collider& other) {
    // With a mate set, the contact ends here whatever was touched, so a herd member's mouth cannot
    // trigger the horse's actions below.
    if (MateBehaviorController* mate = mateScript.Get()) {
        if (gameObject().CompareTag("MateBiteDetector") && other.gameObject().CompareTag("Fish"))
            mate->EatFish(&other.gameObject());
        return;
    }
    PlayerController* horse = playerScript.Get();
    if (!horse)
        return;
    platform::GameObject& o = other.gameObject();
    SimManager* sm = SimManager::instance;
    const platform::GameObject& self = gameObject();

    if (self.CompareTag("BiteDetector")) {
        if (o.CompareTag("Enemy"))
            horse->BiteEnemy(&o);
        else if (o.CompareTag("Puppy"))
            horse->CarryBaby(&o);
    } else if (self.CompareTag("SwipeDetector")) {
        if (o.CompareTag("Puppy"))
            horse->CarryBaby(&o);
        else if (o.CompareTag("Enemy"))
            horse->SwipeEnemy(&o);
    } else if (self.CompareTag("RoarDetector")) {
        if (o.CompareTag("Enemy"))
            horse->StunEnemy(&o);
    } else if (self.CompareTag("EatDetector")) {
        if (IsFood(o) || IsCarcass(o))
            horse->ShowEatAction(&o);
        else if (o.CompareTag("QuestItem") && sm)
            sm->ShowCollectAction(&o);
        else if (o.CompareTag("QuestAnimal"))
            if (auto* animal = o.GetComponentInParent<QuestAnimal>())
                animal->StartFollowing(&horse->transform());
    } else if (self.CompareTag("MateDetector")) {
        // Swimming blocks the offer but not its withdrawal in OnTriggerExit, so a panel opened on
        // land still closes if the horse swims off.
        if (IsHerdMember(o) && !horse->isSwimming && sm)
            sm->DisplayMateActions(&o);
        else if (o.CompareTag("QuestGiver") && sm)
            sm->DisplayQuestActions(&o);
    } else if (self.CompareTag("EnemyProximityDetector")) {
        if (!o.CompareTag("Enemy"))
            return;
        auto* animal = o.GetComponentInParent<EnemyBehaviorController>();
        // The controller's own object is passed on, not the touched collider's, which may be a
        // child of it.
        if (animal && !animal->IsDead() &&
            animal->myBehavior == EnemyBehaviorController::BehaveType::Aggressive)
            horse->PerimeterAbilityActivation(&animal->gameObject());
    } else if (self.CompareTag("PeeDetector")) {
        if (o.CompareTag("PeeMarker"))
            scene().Destroy(o);
    }
}

void PlayerAttackDetectScript::OnTriggerExit(platform::Collider& other) {
    PlayerController* horse = playerScript.Get();
    if (!horse)
        return;
    platform::GameObject& o = other.gameObject();
    SimManager* sm = SimManager::instance;
    const platform::GameObject& self = gameObject();

    if (self.CompareTag("EatDetector")) {
        // Wider than the test on entry: a carcass eaten down to zero portions while inside the
        // volume no longer passes IsCarcass, yet its eat action must still be hidden.
        if (IsFood(o) || o.CompareTag("Enemy"))
            horse->HideEatAction(&o);
        else if (o.CompareTag("QuestItem") && sm)
            sm->HideCollectAction(&o);
    } else if (self.CompareTag("MateDetector")) {
        if (IsHerdMember(o) && sm)
            sm->HideMateActions(&o);
        else if (o.CompareTag("QuestGiver") && sm)
            sm->HideAllQuestActions();
    }
}

void PlayerActionHooks::Awake() {
    if (!playerScript)
        playerScript = gameObject().GetComponent<PlayerController>();
    // Registration happens once, here, and is skipped if the object carries no PlayerController.
    if (PlayerController* horse = playerScript.Get()) {
        horse->RegisterActionEntryPoints();
        horse->RegisterActionStateDump();
    }
}

void PlayerActionHooks::FixedUpdate() {
    if (PlayerController* horse = playerScript.Get())
        horse->EatingStep();
}

void PlayerActionHooks::OnTriggerEnter(platform::Collider& other) {
    if (PlayerController* horse = playerScript.Get())
        horse->BodyTriggerEnter(other);
}

void PlayerActionHooks::OnTriggerExit(platform::Collider& other) {
    if (PlayerController* horse = playerScript.Get())
        horse->BodyTriggerExit(other);
}
