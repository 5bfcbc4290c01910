#pragma once

// A spawn point: while the spawn-enabling sphere around the player overlaps it, it has a batch of animals
// out (or its boss group); after the sphere leaves, it hands them back once nothing is happening near them,
// checking every 10 s.

#include <string>
#include <vector>

#include "platform/scene.h"

class ProximityEnemySpawner : public platform::Component {
public:
    enum class SpawnerType { animal = 0, crocodile = 1, babyEnemy = 2, fish = 3 };

    static constexpr float kCheckPeriod = 10.0f;
    static constexpr float kScatter = 3.0f;

    bool isActive = false;
    std::vector<platform::ObjectRef> myDinos;
    SpawnerType mySpawnType = SpawnerType::animal;
    std::vector<int> spawnableAnimalIndexes;
    bool canForceSpawnMainAnimal = true;
    bool spawnBoss = false;
    std::string bossPrefab;
    int numOfBosses = 1;
    std::vector<platform::ObjectRef> myBoss;

    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;
    void OnDisable() override;

    void ActivateSpawner();
    void BeginDeactivation();
    void DeactivateSpawner();
    void ActivateAllBosses();
    bool CheckIfAllBosssesDead();

private:
    void HandBackAll();
    bool AnyAnimalActive();
    bool enablerInside_ = false; // the spawn-enabling sphere overlaps the spawner now
};
