#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/input.h"
#include "platform/scene.h"

namespace platform {

class KeyValueStore;

// Builds the content of scene `index` into a fresh scene (inside a build, so hooks run afterwards).
using SceneFactory = std::function<void(Scene& scene, int index)>;

// Owns the devices, the store and the current scene; swaps scenes when one asks for a load.
// Backends are chosen by whoever builds the Engine; nothing here knows whether a window exists.
class Engine {
public:
    Engine(SceneFactory factory, KeyValueStore* store, uint64_t seed);
    // Never throws: a host that must know whether the save was finished calls Shutdown first.
    ~Engine();

    // Unloads the scene and folds the store's log into its file. Throws StoreError when that write fails;
    // what the store already committed stays in its log either way.
    void Shutdown();

    void LoadScene(int index);
    // One frame, then a requested scene load. Returns false once the game asked to quit.
    bool Frame(float dt);

    Scene& scene() { return *scene_; }
    bool hasScene() const { return scene_ != nullptr; }
    Input& input() { return input_; }
    HostRecord& host() { return host_; }
    KeyValueStore* store() { return store_; }
    uint64_t seed() const { return seed_; }

private:
    SceneFactory factory_;
    KeyValueStore* store_;
    uint64_t seed_;
    Input input_;
    HostRecord host_;
    std::unique_ptr<Scene> scene_;
    bool shutDown_ = false;
};

} // namespace platform
