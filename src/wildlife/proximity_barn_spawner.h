#pragma once

// The farm's spawn point: takes a batch from the barn-animal pool while the spawn-enabling sphere overlaps
// it and hands it back after the sphere has left and the animals are quiet.

#include <vector>

#include "platform/scene.h"

class ProximityBarnSpawner : public platform::Component {
public:
    static constexpr float kCheckPeriod = 10.0f;

    bool isActive = false;
    std::vector<platform::ObjectRef> myDinos;

    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;
    void OnDisable() override;

    void ActivateSpawner();
    void BeginDeactivation();
    void DeactivateSpawner();

private:
    bool enablerInside_ = false; // the spawn-enabling sphere overlaps the spawner now
};
