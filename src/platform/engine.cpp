#include "platform/engine.h"

#include "platform/store/key_value_store.h"

namespace platform {

Engine::Engine(SceneFactory factory, KeyValueStore* store, uint64_t seed)
    : factory_(std::move(factory)), store_(store), seed_(seed) {}

Engine::~Engine() {
    if (shutDown_)
        return;
    try {
        Shutdown();
    } catch (...) {
        // Nobody is left to tell; the committed writes are safe in the store's log.
    }
}

void Engine::Shutdown() {
    shutDown_ = true;
    scene_.reset();
    if (store_)
        store_->Checkpoint();
}

void Engine::LoadScene(int index) {
    // The old scene goes first so its singletons are cleared before the new one's are set.
    scene_.reset();
    if (store_)
        store_->Checkpoint();
    ++host_.loadedSceneCount;
    // Each load gets its own stream, so a reload does not replay the previous scene's draws.
    uint64_t sceneSeed = seed_ * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(host_.loadedSceneCount);
    scene_ = std::make_unique<Scene>(index, sceneSeed, input_, host_, store_);
    scene_->BeginBuild();
    factory_(*scene_, index);
    scene_->EndBuild();
}

bool Engine::Frame(float dt) {
    if (!scene_)
        LoadScene(0);
    scene_->Frame(dt);
    if (host_.pendingSceneLoad >= 0) {
        int index = host_.pendingSceneLoad;
        host_.pendingSceneLoad = -1;
        LoadScene(index);
    }
    if (host_.quitRequested && store_)
        store_->Checkpoint();
    return !host_.quitRequested;
}

} // namespace platform
