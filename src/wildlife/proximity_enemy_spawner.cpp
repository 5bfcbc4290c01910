/*
 * Brings a batch of pooled animals or a boss group to the spawn point and takes it back later; the
 * helpers in the wildlife namespace also serve the barn spawner. The sphere's arrival leads to
 * ActivateSpawner and its departure to BeginDeactivation, which repeats while an animal is active
 * and otherwise schedules DeactivateSpawner, which ends in HandBackAll. Ownership is kept in the
 * animals: PlaceBatch writes ownerSpawner, and DropUnowned removes entries that no longer point to
 * this spawner.
 */
#include "wildlife/proximity_enemy_spawner.h"

#include <algorithm>

#include "core/sim_manager.h"
#include "platform/physics/collider.h"
#include "wildlife/enemy_aggressive_script.h"
#include "wildlife/enemy_behavior_controller.h"
#include "wildlife/enemy_idle_behavior.h"
#include "wildlife/spawner_support.h"

using platform::GameObject;
using platform::ObjectRef;
using platform::Vec3;

namespace wildlife {

// An entry whose object is gone or has no controller belongs to nobody, so DropUnowned removes it
// as well.
bool OwnedBy(const ObjectRef& animal, const GameObject& spawner) {
    GameObject* a = animal.Get();
    auto* c = a ? a->GetComponent<EnemyBehaviorController>() : nullptr;
    return c && c->ownerSpawner.Get() == &spawner;
}

void PlaceBatch(std::vector<ObjectRef>& batch, GameObject& spawner, float scatterX, float scatterZ) {
    platform::Random& rnd = spawner.scene().random();
    Vec3 home = spawner.transform().position();
    for (const ObjectRef& ref : batch) {
        GameObject* animal = ref.Get();
        if (!animal)
            continue;
        float x = rnd.Range(-scatterX, scatterX);
        float z = rnd.Range(-scatterZ, scatterZ);
        // Scatters on the ground plane only: with a scatter of 3 and a home x of 10, the animal
        // lands between 7 and 13 at the spawner's height.
        animal->transform().SetPosition(Vec3(home.x + x, home.y, home.z + z));
        if (auto* idle = animal->GetComponent<EnemyIdleBehavior>())
            idle->initPosition = home;
        animal->transform().SetEulerAngles(Vec3(0.0f, rnd.Range(0.0f, 360.0f), 0.0f));
        // This claim is what keeps the animal in the batch at the next DropUnowned.
        if (auto* c = animal->GetComponent<EnemyBehaviorController>())
            c->ownerSpawner = &spawner;
    }
}

// Clears the owner but leaves the entries in the list, so callers run DropUnowned afterwards. An
// animal released this way is not handed back by the spawner.
void ReleaseDenAnimals(std::vector<ObjectRef>& batch) {
    for (const ObjectRef& ref : batch)
        if (GameObject* animal = ref.Get())
            if (auto* c = animal->GetComponent<EnemyBehaviorController>(); c && c->isInDen)
                c->ownerSpawner.Reset();
}

void DropUnowned(std::vector<ObjectRef>& batch, const GameObject& spawner) {
    batch.erase(std::remove_if(batch.begin(), batch.end(),
                               [&spawner](const ObjectRef& a) { return !OwnedBy(a, spawner); }),
                batch.end());
}

} // namespace wildlife

void ProximityEnemySpawner::OnTriggerEnter(platform::Collider& other) {
    if (!other.gameObject().CompareTag("SpawnEnabler"))
        return;
    enablerInside_ = true;
    ActivateSpawner();
}

void ProximityEnemySpawner::OnTriggerExit(platform::Collider& other) {
    if (!other.gameObject().CompareTag("SpawnEnabler"))
        return;
    enablerInside_ = false;
    BeginDeactivation();
}

void ProximityEnemySpawner::ActivateSpawner() {
    if (isActive) {
        WM_CANCEL_INVOKE(DeactivateSpawner);
        return;
    }
    isActive = true;
    SimManager* sm = SimManager::instance;
    if (spawnBoss) {
        Vec3 home = transform().position();
        // Bosses are spawned on the first activation only; later ones wake the same objects that
        // HandBackAll switched off.
        if (myBoss.empty()) {
            for (int i = 0; i < numOfBosses; ++i)
                if (GameObject* boss = scene().Spawn(bossPrefab, home, transform().rotation()))
                    myBoss.emplace_back(boss);
        } else {
            for (const ObjectRef& ref : myBoss)
                if (GameObject* boss = ref.Get()) {
                    boss->SetActive(true);
                    boss->transform().SetPosition(home);
                }
        }
        // Asked at each activation, so reused bosses are brought to the level of the moment;
        // without a SimManager they get level 1.
        int level = sm ? sm->CheckHighestWolfLevel() : 1;
        for (const ObjectRef& ref : myBoss)
            if (GameObject* boss = ref.Get())
                if (auto* a = boss->GetComponent<EnemyAggressiveScript>()) {
                    a->UpdateStatsForLevel(level);
                    a->SetSpawner(this);
                }
    } else if (sm) {
        if (mySpawnType == SpawnerType::animal)
            myDinos = sm->GetDinosaurs(spawnableAnimalIndexes, canForceSpawnMainAnimal);
        else if (mySpawnType == SpawnerType::crocodile)
            myDinos = sm->GetCrocodile(spawnableAnimalIndexes);
    }
    // The boss branch does not fill myDinos, so bosses keep the exact home position.
    wildlife::PlaceBatch(myDinos, gameObject(), kScatter, kScatter);
    std::string who;
    for (const ObjectRef& ref : spawnBoss ? myBoss : myDinos)
        if (GameObject* animal = ref.Get())
            who += (who.empty() ? "" : ", ") + animal->name();
    if (!who.empty())
        scene().LogEvent(gameObject().name() + " woke: " + who);
}

// Looks at the pooled batch only; bosses do not hold up the deactivation.
bool ProximityEnemySpawner::AnyAnimalActive() {
    bool any = false;
    for (const ObjectRef& ref : myDinos)
        if (GameObject* animal = ref.Get())
            if (auto* c = animal->GetComponent<EnemyBehaviorController>(); c && c->CheckIsActive())
                any = true;
    return any;
}

void ProximityEnemySpawner::BeginDeactivation() {
    // The player came back: the check cycle of the earlier departure ends and the batch stays.
    if (enablerInside_)
        return;
    // Animals handed back meanwhile (a beaten one returned by itself) may be in another batch by now.
    wildlife::DropUnowned(myDinos, gameObject());
    // Asked before den animals are released, so an active one among them still earns the batch one
    // more period.
    bool any = AnyAnimalActive();
    wildlife::ReleaseDenAnimals(myDinos);
    wildlife::DropUnowned(myDinos, gameObject());
    if (any)
        WM_INVOKE(BeginDeactivation, kCheckPeriod);
    else
        WM_INVOKE(DeactivateSpawner, kCheckPeriod);
}

void ProximityEnemySpawner::DeactivateSpawner() {
    if (!isActive || enablerInside_)
        return;
    wildlife::DropUnowned(myDinos, gameObject());
    // An animal may have become active during the wait; the spawner then returns to the check
    // cycle instead of taking it away.
    if (AnyAnimalActive()) {
        WM_INVOKE(BeginDeactivation, kCheckPeriod);
        return;
    }
    HandBackAll();
}

void ProximityEnemySpawner::HandBackAll() {
    if (isActive && !myDinos.empty())
        scene().LogEvent(gameObject().name() + " handed " + std::to_string(myDinos.size()) + " animals back");
    isActive = false;
    wildlife::DropUnowned(myDinos, gameObject());
    if (SimManager* sm = SimManager::instance)
        sm->ReturnDinosaurs(myDinos);
    myDinos.clear();
    // Bosses go back to no pool: they are calmed, switched off and kept in myBoss for the next
    // activation.
    for (const ObjectRef& ref : myBoss)
        if (GameObject* boss = ref.Get()) {
            if (auto* a = boss->GetComponent<EnemyAggressiveScript>())
                a->ReturnToIdle();
            boss->SetActive(false);
        }
}

void ProximityEnemySpawner::OnDisable() {
    // Cleared here as well, so that a flag left from before the disabling cannot block a later
    // deactivation.
    enablerInside_ = false;
    if (gameObject().isDestroyed())
        return;
    HandBackAll();
}

void ProximityEnemySpawner::ActivateAllBosses() {
    for (const ObjectRef& ref : myBoss)
        if (GameObject* boss = ref.Get())
            if (auto* c = boss->GetComponent<EnemyBehaviorController>())
                c->ActivateAgressiveBehavior(true);
}

bool ProximityEnemySpawner::CheckIfAllBosssesDead() {
    // A group of one or none answers true without a look at the boss.
    if (myBoss.size() < 2)
        return true;
    return std::all_of(myBoss.begin(), myBoss.end(), [](const ObjectRef& ref) {
        GameObject* boss = ref.Get();
        auto* a = boss ? boss->GetComponent<EnemyAggressiveScript>() : nullptr;
        // A boss that is gone or has no aggressive script counts as dead, so it cannot keep the
        // group alive.
        return !a || a->dead;
    });
}
