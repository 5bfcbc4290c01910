// SimManager's animal pools: filling them at start-up, lending batches to spawners and taking animals back.
// Invariant: every kind's amountInPool equals the length of its pooledDinos, and an animal is either in
// exactly one pool (inactive, under dinoPoolHolder) or out in the world.
#include <algorithm>

#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/audio/audio.h"
#include "platform/hud/hud_binding.h"
#include "platform/physics/collider.h"
#include "platform/tween/tween_system.h"
#include "wildlife/enemy_aggressive_script.h"
#include "wildlife/enemy_behavior_controller.h"
#include "wildlife/enemy_idle_behavior.h"
#include "wildlife/hud_follow_elements.h"
#include "wildlife/tweens.h"

using platform::GameObject;
using platform::ObjectRef;

namespace {

// An index into forestAnimalList, not a count. GetDinosaurs may try it even when the spawner's own
// list lacks it, so the range check in its supplies test also covers lists shorter than ten kinds.
constexpr int kMainAnimalKind = 9;
constexpr float kForceMainAnimalChance = 0.1f;
constexpr float kPoolCopyInterval = 0.01f;
constexpr float kSpawnPointInterval = 0.1f;

// Compares what the references resolve to, so a null go would match entries whose animal is gone.
// Callers pass live pointers.
bool Contains(const std::vector<ObjectRef>& list, const GameObject* go) {
    return std::any_of(list.begin(), list.end(), [go](const ObjectRef& r) { return r.Get() == go; });
}

// Erases every match and keeps the order of the rest. An absent animal changes nothing.
void Remove(std::vector<ObjectRef>& list, const GameObject* go) {
    list.erase(std::remove_if(list.begin(), list.end(), [go](const ObjectRef& r) { return r.Get() == go; }),
               list.end());
}

const char* KindName(EnemyBehaviorController::EnemyType t) {
    using T = EnemyBehaviorController::EnemyType;
    switch (t) {
    case T::forestAnimal:
        return "forestAnimal";
    case T::mateSpecies:
        return "mateSpecies";
    case T::fish:
        return "fish";
    case T::crocodile:
        return "crocodile";
    case T::babyenemy:
        return "babyenemy";
    }
    return "unknown";
}

const char* FightStateName(EnemyAggressiveScript::FightState f) {
    using F = EnemyAggressiveScript::FightState;
    switch (f) {
    case F::punching:
        return "punching";
    case F::blocking:
        return "blocking";
    case F::moving:
        return "moving";
    case F::still:
        return "still";
    case F::beaten:
        return "beaten";
    }
    return "unknown";
}

// Every wild animal out in the world, in creation order, as a test or a bot sees it.
nlohmann::json AnimalsDump(platform::Scene& scene) {
    // Created as an array, so a world without animals dumps as [] and not as null.
    nlohmann::json out = nlohmann::json::array();
    for (EnemyBehaviorController* c : scene.FindComponents<EnemyBehaviorController>()) {
        const GameObject& go = c->gameObject();
        // The order of the tests decides the behaviour: an animal that is both dead and fighting
        // is reported as dead, and one that is fighting and fleeing as fighting.
        nlohmann::json a = {{"name", go.name()},
                            {"kind", KindName(c->myEnemyType)},
                            {"position", sim_dump::ToJson(go.transform().position())},
                            {"behaviour", c->IsDead()       ? "dead"
                                          : c->IsFighting() ? "fighting"
                                          : c->IsFleeing()  ? "fleeing"
                                                            : "idle"}};
        // Animals without the aggressive script lack these five keys altogether, so a reader must
        // check for them first.
        if (const EnemyAggressiveScript* e = c->aggressive()) {
            a["level"] = e->myLevel;
            a["health"] = e->curHealth;
            a["maxHealth"] = e->maxHealth;
            a["fightState"] = FightStateName(e->curFightState);
            a["boss"] = e->isBoss;
        }
        a["spawner"] = sim_dump::ToJson(c->ownerSpawner);
        out.push_back(std::move(a));
    }
    return out;
}

} // namespace

// Finds an animal's home pool from its own fields. The barn flag is tested first because barn
// animals get no enemyIndex here. The pointer goes into a vector, so it holds only until that list
// is resized.
SimManager::Dinosaurs* SimManager::PoolOf(const GameObject& animal) {
    auto* c = animal.GetComponent<EnemyBehaviorController>();
    if (!c)
        return nullptr;
    if (c->isBarnAnimal)
        return &barnAnimal;
    std::vector<Dinosaurs>& list =
        c->myEnemyType == EnemyBehaviorController::EnemyType::crocodile ? crocodileList : forestAnimalList;
    // An animal whose index fits no kind belongs to no pool. Callers take null to mean just that.
    if (c->enemyIndex < 0 || c->enemyIndex >= static_cast<int>(list.size()))
        return nullptr;
    return &list[static_cast<size_t>(c->enemyIndex)];
}

// One numbered pass per kind: forest kinds first, then crocodiles, then the barn. With 10 forest
// and 2 crocodile kinds, passes 0 to 9 are forest, 10 and 11 are crocodile indexes 0 and 1, and 12
// is the barn.
platform::TimedRoutine SimManager::SpawnEnemyPool() {
    // Indices rather than references: the routine sleeps between copies.
    size_t forestKinds = forestAnimalList.size();
    size_t crocodileKinds = crocodileList.size();
    for (size_t pass = 0; pass < forestKinds + crocodileKinds + 1; ++pass) {
        bool barn = pass == forestKinds + crocodileKinds;
        bool crocodile = !barn && pass >= forestKinds;
        int kindIndex = barn ? 0 : static_cast<int>(crocodile ? pass - forestKinds : pass);
        for (int copy = 0;; ++copy) {
            Dinosaurs& kind = barn        ? barnAnimal
                              : crocodile ? crocodileList[static_cast<size_t>(kindIndex)]
                                          : forestAnimalList[static_cast<size_t>(kindIndex)];
            // The limit is read again after each wait, so a change to amountToPool during filling
            // takes effect.
            if (copy >= kind.amountToPool)
                break;
            GameObject* holder = dinoPoolHolder.Get();
            GameObject* animal =
                scene().Spawn(kind.dinoPrefab, platform::Vec3(0.0f), platform::math::kIdentity,
                              holder ? &holder->transform() : nullptr);
            if (!animal)
                break; // no such template: the kind stays empty
            animal->SetActive(false);
            // PoolOf chooses the list by myEnemyType, not by where the copy was made. A template
            // in crocodileList must therefore carry the crocodile type, or its copies would be
            // looked up among the forest kinds.
            if (auto* c = animal->GetComponent<EnemyBehaviorController>()) {
                // The kind's place in its list is what hands the animal back to this pool.
                c->isBarnAnimal = barn;
                if (!barn)
                    c->enemyIndex = kindIndex;
            }
            // The list and the count change together before the wait below, so code that runs
            // between two copies finds them equal.
            kind.pooledDinos.push_back(animal);
            ++kind.amountInPool;
            co_await platform::Wait(kPoolCopyInterval);
        }
    }
    StartRoutine("SetSpawnPointsActive", SetSpawnPointsActive());
    // Means that the pools are filled, not that every spawn point is on: SetSpawnPointsActive
    // sleeps between children and is not awaited here. The reaction calls gated by this flag do
    // nothing until now.
    spawningComplete = true;
}

// Wakes one child at a time, so 20 spawn points take about two seconds. The holder and its child
// count are read again after each wait, since either may have changed meanwhile.
platform::TimedRoutine SimManager::SetSpawnPointsActive() {
    for (int i = 0;; ++i) {
        GameObject* holder = enemySpawnPointHolder.Get();
        if (!holder || i >= holder->transform().childCount())
            break;
        holder->transform().GetChild(i)->gameObject().SetActive(true);
        co_await platform::Wait(kSpawnPointInterval);
    }
}

// Lends from the front while ReturnDinosaur adds at the back, so the animal that has rested
// longest goes out first. Returns null once the pool holds no live animal.
GameObject* SimManager::TakeFromPool(Dinosaurs& kind) {
    while (!kind.pooledDinos.empty()) {
        GameObject* animal = kind.pooledDinos.front().Get();
        kind.pooledDinos.erase(kind.pooledDinos.begin());
        --kind.amountInPool;
        if (!animal)
            continue; // destroyed while pooled; the count follows the list
        animal->SetActive(true);
        // Stats are set at each loan because highestWolfLevel may have changed while the animal
        // was pooled.
        if (auto* a = animal->GetComponent<EnemyAggressiveScript>())
            a->UpdateStatsForLevel(highestWolfLevel);
        if (auto* idle = animal->GetComponent<EnemyIdleBehavior>())
            idle->SetEnabled(true);
        // ReturnDinosaur enables the collider but leaves its trigger flag alone, so the animal is
        // made solid again here.
        if (auto* col = animal->GetComponent<platform::Collider>()) {
            col->SetIsTrigger(false);
            col->SetEnabled(true);
        }
        animal->transform().SetParent(nullptr);
        // From here on the threat code can find the animal. ReturnDinosaur takes it off this list
        // again.
        allEnemiesList.push_back(animal);
        return animal;
    }
    return nullptr;
}

namespace {

// Scales from templateScale and not from the current scale, so repeated loans don't compound: a
// template of 2 with a factor of 1.5 gives 3 each time, never 4.5.
void ScaleAndPitch(platform::Random& rnd, GameObject& animal, float minScale, float maxScale, float minPitch,
                   float maxPitch, bool setPitch) {
    platform::Vec3 base(1.0f);
    if (auto* c = animal.GetComponent<EnemyBehaviorController>())
        base = c->templateScale;
    animal.transform().SetLocalScale(base * rnd.Range(minScale, maxScale));
    if (!setPitch)
        return;
    // Drawn before looking for an audio source, so the number of random draws doesn't depend on
    // whether the animal has one.
    float pitch = rnd.Range(minPitch, maxPitch);
    if (auto* audio = animal.GetComponent<platform::AudioSource>())
        audio->pitch = pitch;
}

} // namespace

// Picks one kind for the whole batch, from a random start in the caller's list. With {2, 5, 7} and
// a start at 5, it tries 5 and then 7, but never 2.
std::vector<ObjectRef> SimManager::GetDinosaurs(const std::vector<int>& possibleAnimalIndexes,
                                                bool canForceSpawnAnimal) {
    std::vector<ObjectRef> batch;
    if (possibleAnimalIndexes.empty())
        return batch;
    platform::Random& rnd = scene().random();
    int count = static_cast<int>(possibleAnimalIndexes.size());
    int i = rnd.Range(0, count);
    int candidate = possibleAnimalIndexes[static_cast<size_t>(i)];
    // The roll is made only when the caller allows it. The forced kind replaces the candidate but
    // leaves i as it is, so if it is short the search goes on with the entry after i.
    if (canForceSpawnAnimal && rnd.Value() < kForceMainAnimalChance)
        candidate = kMainAnimalKind;
    // Asks for enough stock for the largest batch, so whatever size is drawn later can be met. An
    // index outside the list counts as short.
    auto supplies = [this](int kind) {
        if (kind < 0 || kind >= static_cast<int>(forestAnimalList.size()))
            return false;
        const Dinosaurs& d = forestAnimalList[static_cast<size_t>(kind)];
        return d.amountInPool >= d.maxToSpawn;
    };
    // Forward only, no wrapping: a spawner whose later kinds are all short takes nothing.
    while (!supplies(candidate)) {
        if (++i >= count)
            return batch;
        candidate = possibleAnimalIndexes[static_cast<size_t>(i)];
    }
    Dinosaurs& kind = forestAnimalList[static_cast<size_t>(candidate)];
    // The upper bound is exclusive, hence the + 1: a minimum of 2 and a maximum of 4 give 2, 3 or
    // 4.
    int n = rnd.Range(kind.minToSpawn, kind.maxToSpawn + 1);
    for (int k = 0; k < n; ++k) {
        GameObject* animal = TakeFromPool(kind);
        // References to destroyed animals count as stock until they are taken, so the pool can run
        // dry early and the batch comes out smaller.
        if (!animal)
            break;
        auto* c = animal->GetComponent<EnemyBehaviorController>();
        // Decided per animal, so one batch can mix both ranges. With a template scale of 1, these
        // end between 0.8 and 1.0, the others between 1.0 and 1.5.
        bool youngMain = candidate == kMainAnimalKind && c && c->ageIndex == 1;
        if (youngMain)
            ScaleAndPitch(rnd, *animal, 0.8f, 1.0f, 0.7f, 1.0f, true);
        else
            ScaleAndPitch(rnd, *animal, 1.0f, 1.5f, 0.8f, 1.2f, true);
        batch.push_back(animal);
    }
    return batch;
}

std::vector<ObjectRef> SimManager::GetCrocodile(const std::vector<int>& possibleAnimalIndexes) {
    std::vector<ObjectRef> batch;
    if (possibleAnimalIndexes.empty())
        return batch;
    platform::Random& rnd = scene().random();
    int kinds = static_cast<int>(crocodileList.size());
    auto valid = [kinds](int k) { return k >= 0 && k < kinds; };
    int count = static_cast<int>(possibleAnimalIndexes.size());
    // Stays -1 when no listed kind from the random start onward has a full batch in stock. The
    // batch is then empty.
    int j = -1;
    for (int i = rnd.Range(0, count); i < count; ++i) {
        int k = possibleAnimalIndexes[static_cast<size_t>(i)];
        if (valid(k) && crocodileList[static_cast<size_t>(k)].amountInPool >=
                            crocodileList[static_cast<size_t>(k)].maxToSpawn) {
            j = k;
            break;
        }
    }
    if (j < 0)
        return batch;
    int n = rnd.Range(crocodileList[static_cast<size_t>(j)].minToSpawn,
                      crocodileList[static_cast<size_t>(j)].maxToSpawn + 1);
    for (int k = 0; k < n; ++k) {
        // If the chosen pool runs out midway, later kinds in crocodileList fill the rest, whether
        // or not the caller listed them. The search never steps back, and past the last kind the
        // partial batch is returned.
        while (j < kinds && crocodileList[static_cast<size_t>(j)].pooledDinos.empty())
            ++j;
        if (j >= kinds)
            return batch;
        GameObject* animal = TakeFromPool(crocodileList[static_cast<size_t>(j)]);
        // The pool held only references to destroyed animals. This turn yields nothing, and the
        // next one moves on to a later kind.
        if (!animal)
            continue;
        ScaleAndPitch(rnd, *animal, 1.0f, 1.5f, 0.8f, 1.2f, true);
        batch.push_back(animal);
    }
    return batch;
}

std::vector<ObjectRef> SimManager::GetBarnAnimals() {
    std::vector<ObjectRef> batch;
    platform::Random& rnd = scene().random();
    int n = rnd.Range(barnAnimal.minToSpawn, barnAnimal.maxToSpawn + 1);
    // The stock is compared with the size drawn, not with the maximum. With 2 animals pooled and a
    // range of 1 to 3, drawing 3 yields none, while 1 or 2 succeeds.
    if (n <= 0 || barnAnimal.amountInPool < n)
        return batch;
    for (int k = 0; k < n; ++k) {
        GameObject* animal = TakeFromPool(barnAnimal);
        if (!animal)
            break;
        ScaleAndPitch(rnd, *animal, 1.3f, 1.5f, 0.0f, 0.0f, false);
        batch.push_back(animal);
    }
    return batch;
}

bool SimManager::IsPooled(const GameObject& animal) {
    Dinosaurs* kind = PoolOf(animal);
    return kind && Contains(kind->pooledDinos, &animal);
}

// Undoes a loan: behaviour is stopped, pending work cancelled, the object parked under the holder,
// and only then is it listed as pooled. An animal without a pool is left as it is, still active
// and still in allEnemiesList.
void SimManager::ReturnDinosaur(GameObject* go) {
    if (!go || go->isDestroyed())
        return;
    auto* c = go->GetComponent<EnemyBehaviorController>();
    Dinosaurs* kind = PoolOf(*go);
    if (!c || !kind)
        return;
    // A second hand-back (a beaten animal returned by itself, then by its spawner) changes nothing.
    if (Contains(kind->pooledDinos, go))
        return;
    // Comes before the cancelling steps, so anything these two calls might schedule is cancelled
    // as well.
    c->TurnOffAllBehaviors();
    c->ResetForPool();
    wildlife::CancelTweensOf(*go);
    // A pooled animal carries no pending steps: a late disappearance or hand-back must not pull it out of a
    // later batch.
    for (const auto& component : go->components())
        component->CancelInvoke();
    if (auto* col = go->GetComponent<platform::Collider>())
        col->SetEnabled(true);
    go->SetActive(false);
    GameObject* holder = dinoPoolHolder.Get();
    go->transform().SetParent(holder ? &holder->transform() : nullptr);
    go->transform().SetLocalPosition(platform::Vec3(0.0f));
    // The next spawner starts with no owner recorded; otherwise the dump would go on naming the
    // last one.
    c->ownerSpawner.Reset();
    kind->pooledDinos.push_back(go);
    ++kind->amountInPool;
    // This edit of allEnemiesList is why loops that can lead here walk a copy.
    Remove(allEnemiesList, go);
}

void SimManager::ReturnDinosaurs(const std::vector<ObjectRef>& dinoList) {
    // A copy: handing back edits lists a caller may be walking.
    std::vector<ObjectRef> animals = dinoList;
    // References whose animal is gone resolve to null, which ReturnDinosaur ignores.
    for (const ObjectRef& animal : animals)
        ReturnDinosaur(animal.Get());
}

// Calms the animals where they stand and returns none to a pool. Fish are skipped by their tag,
// not by myEnemyType.
void SimManager::ResetDinosaurs() {
    std::vector<ObjectRef> animals = allEnemiesList;
    for (const ObjectRef& ref : animals) {
        GameObject* animal = ref.Get();
        if (!animal || animal->CompareTag("Fish"))
            continue;
        if (auto* a = animal->GetComponent<EnemyAggressiveScript>())
            a->ReturnToIdle();
        if (auto* idle = animal->GetComponent<EnemyIdleBehavior>())
            idle->ResetState();
    }
}

// Nothing is reserved here: a second call returns the same panel until the first caller has put it
// to use.
HUDFollowElements* SimManager::GetFreeHealthPanel() {
    for (const auto& panel : allHUDElements)
        if (HUDFollowElements* p = panel.Get(); p && p->IsFree())
            return p;
    return nullptr;
}

void SimManager::SetupPools() {
    // The function runs at each dump, so it reports the values of that moment. It captures this
    // and must not outlive the manager.
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(dinoPoolHolder);
        WM_DUMP(forestAnimalList);
        WM_DUMP(crocodileList);
        WM_DUMP(barnAnimal);
        WM_DUMP(enemySpawnPointHolder);
        // Only the length is written. The animals entry comes from a scene search and not from
        // this list, so the two can be compared.
        j["allEnemiesList"] = allEnemiesList.size();
        WM_DUMP(spawningComplete);
        j["animals"] = AnimalsDump(scene());
    });
}
