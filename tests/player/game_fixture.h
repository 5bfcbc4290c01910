#pragma once

// The real game scene on a real save file in a fresh temporary folder, with shortcuts to the horse.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/host.h"
#include "core/sim_manager.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/key_value_store.h"
#include "player/player_controller.h"
#include "support/temp_dir.h"

namespace player_test {

struct Game {
    support::TempDir save{"wm-player-"};
    std::unique_ptr<platform::KeyValueStore> store = platform::OpenSqliteStore(save.File("save.db"));
    std::unique_ptr<app::HeadlessHost> host;

    // Seed the store before starting to begin from a stored setting. The slot counts as customized unless
    // the test says otherwise: a new slot would open on the customization screen, whose orbit leaves the
    // camera close and turned, and these tests play from the play view.
    void Start(uint64_t seed = 1) {
        const std::string customized = SaveKeys(0, 0).Slot(SaveKeys::kCustomizedWolf);
        if (!store->HasKey(customized))
            store->SetInt(customized, 1);
        host = std::make_unique<app::HeadlessHost>(*store, seed);
        host->RunFrames(1);
    }
    platform::Scene& scene() { return host->scene(); }
    PlayerController& horse() {
        platform::GameObject* o = scene().FindWithTag("Player");
        EXPECT_NE(o, nullptr);
        return *o->GetComponent<PlayerController>();
    }
    SimManager& manager() { return *SimManager::instance; }
    platform::Rigidbody& body() { return *horse().gameObject().GetComponent<platform::Rigidbody>(); }
    platform::Vec3 position() { return horse().transform().position(); }
    void Frames(int n) { host->RunFrames(n); }
    void Seconds(double s) { host->RunSeconds(s); }
    void Call(const std::string& entry) { ASSERT_TRUE(scene().entryPoints().Call(entry)) << entry; }
    void Stick(float x, float y) { host->engine().input().FeedStick({x, y}, x != 0.0f || y != 0.0f); }
    void Key(platform::KeyCode k, bool down) { host->engine().input().FeedKey(k, down); }
    // Puts the horse down at a spot and lets it settle there, still.
    void Place(platform::Vec3 at, int settleFrames = 30) {
        horse().transform().SetPosition(at);
        body().SetVelocity(platform::Vec3(0.0f));
        Frames(settleFrames);
    }
};

inline float Horizontal(platform::Vec3 a, platform::Vec3 b) {
    return std::hypot(b.x - a.x, b.z - a.z);
}

} // namespace player_test
