#pragma once

// What both spawner kinds do with a batch: place it around the spawn point and keep track of which
// animals the spawner still owns (an animal handed back meanwhile may be out again in another batch).

#include <vector>

#include "platform/scene.h"

namespace wildlife {

// Scatters the batch within ±scatterX and ±scatterZ of the spawner at its height, with a random yaw, sets
// each animal's home to the spawn point and marks the spawner as its owner.
void PlaceBatch(std::vector<platform::ObjectRef>& batch, platform::GameObject& spawner, float scatterX,
                float scatterZ);
bool OwnedBy(const platform::ObjectRef& animal, const platform::GameObject& spawner);
// An animal left in a home stays there: its spawner no longer owns it.
void ReleaseDenAnimals(std::vector<platform::ObjectRef>& batch);
// Forgets the animals the spawner no longer owns.
void DropUnowned(std::vector<platform::ObjectRef>& batch, const platform::GameObject& spawner);

} // namespace wildlife
