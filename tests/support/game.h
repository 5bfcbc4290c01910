#pragma once

// The real game scene on a real save file in a fresh temporary folder, run by the headless host, with
// shortcuts to the horse, the hub and the HUD. Frames run at the host's 1/60 s, physics steps at 0.02 s.
// Seed the store before starting to begin from a stored slot; suites derive for their own shortcuts.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/host.h"
#include "core/save_keys.h"
#include "core/sim_manager.h"
#include "platform/hud/hud.h"
#include "platform/hud/widget.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/key_value_store.h"
#include "player/player_controller.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace support {

struct Game {
    TempDir save;
    std::unique_ptr<platform::KeyValueStore> store;
    std::unique_ptr<app::HeadlessHost> host;

    explicit Game(const std::string& prefix = "wm-game-")
        : save(prefix), store(platform::OpenSqliteStore(save.File("save.db"))) {}

    // The host on the store, one frame in: the scene is built and its start-up has begun.
    void Launch(uint64_t seed = 1) {
        host = std::make_unique<app::HeadlessHost>(*store, seed);
        host->RunFrames(1);
    }
    // Launch, with the slot counted as customized unless the store says otherwise: a new slot would open on
    // the customization screen, whose orbit leaves the camera close and turned, and these tests play from
    // the play view.
    void Start(uint64_t seed = 1) {
        const std::string customized = SaveKeys(0, 0).Slot(SaveKeys::kCustomizedWolf);
        if (!store->HasKey(customized))
            store->SetInt(customized, 1);
        Launch(seed);
    }

    platform::Scene& scene() { return host->scene(); }
    SimManager& sm() { return *SimManager::instance; }
    PlayerController& horse() { return *sm().curPlayer; }
    platform::Rigidbody& body() { return *horse().gameObject().GetComponent<platform::Rigidbody>(); }
    platform::Vec3 position() { return horse().transform().position(); }
    platform::Hud& hud() { return platform::Hud::Of(scene()); }

    void Frames(int n) { host->RunFrames(n); }
    void Seconds(double s) { host->RunSeconds(s); }
    void Call(const std::string& entry) { ASSERT_TRUE(scene().entryPoints().Call(entry)) << entry; }
    // Through the HUD button bound to the entry, as a player reaches it: false when none is shown.
    bool Press(const std::string& entry) { return hud().Press(entry); }
    bool Hold(const std::string& entry) { return hud().Hold(entry); }
    bool Release(const std::string& entry) { return hud().Release(entry); }
    void Stick(float x, float y) { host->engine().input().FeedStick({x, y}, x != 0.0f || y != 0.0f); }
    void Key(platform::KeyCode k, bool down) { host->engine().input().FeedKey(k, down); }
    // A scenario through the host; what it dumped, one JSON value a dump.
    std::vector<nlohmann::json> Run(const std::string& script) { return RunScenario(*host, script); }

    // Puts the horse down at a spot, keeping its heading, and lets it settle there, still.
    void Place(platform::Vec3 at, int settleFrames = 30) {
        horse().transform().SetPosition(at);
        body().SetVelocity(platform::Vec3(0.0f));
        Frames(settleFrames);
    }

    // Whether the field's object is active in the hierarchy (false for a field the HUD lacks).
    bool Shown(const std::string& field) {
        platform::GameObject* o = hud().Find(field);
        return o && o->activeInHierarchy();
    }
    std::string Text(const std::string& field) {
        auto* label = hud().Find<platform::Label>(field);
        return label ? label->text : "<missing>";
    }
};

inline float Horizontal(platform::Vec3 a, platform::Vec3 b) {
    return std::hypot(b.x - a.x, b.z - a.z);
}

} // namespace support
