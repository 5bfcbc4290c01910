#pragma once

// A real save file in a fresh temporary folder, and the real game scene run on it by the headless host.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "app/host.h"
#include "core/sim_manager.h"
#include "platform/float_json.h"
#include "platform/hud/hud.h"
#include "platform/hud/widget.h"
#include "platform/store/key_value_store.h"
#include "player/player_controller.h"
#include "support/temp_dir.h"

namespace slot_test {

class SaveFile : public support::TempDir {
public:
    SaveFile() : support::TempDir("wm-slots-"), path_(File("save.db")) {}

    // The folder is `dir()` here because `path()` is the save file in it.
    const std::string& path() const { return path_; }
    const std::filesystem::path& dir() const { return support::TempDir::path(); }

private:
    std::string path_;
};

// Every key with its value and type, for comparing a store before and after.
inline nlohmann::json Contents(const platform::KeyValueStore& store) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, value] : store.All()) {
        if (const auto* i = std::get_if<int32_t>(&value))
            out[key] = {{"int", *i}};
        else if (const auto* f = std::get_if<float>(&value))
            out[key] = {{"float", *f}};
        else
            out[key] = {{"string", std::get<std::string>(value)}};
    }
    return out;
}

// The game running on a save file; seed the store before constructing it to start from a stored slot.
struct Game {
    SaveFile file;
    std::unique_ptr<platform::KeyValueStore> store = platform::OpenSqliteStore(file.path());
    std::unique_ptr<app::HeadlessHost> host;

    void Start(uint64_t seed = 1) {
        host = std::make_unique<app::HeadlessHost>(*store, seed);
        host->RunSeconds(0.25); // past the second stage of start-up
    }
    SimManager& sm() const { return *SimManager::instance; }
    platform::Scene& scene() const { return host->scene(); }
    nlohmann::json Hud() const { return host->DumpSection("hud"); }
    nlohmann::json State() const { return host->DumpSection("state"); }
    // The store as `dump store` shows it, whether or not the game is running.
    nlohmann::json Store() const {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [key, value] : store->All()) {
            if (const auto* i = std::get_if<int32_t>(&value))
                out[key] = *i;
            else if (const auto* f = std::get_if<float>(&value))
                out[key] = platform::FloatToJson(*f);
            else
                out[key] = std::get<std::string>(value);
        }
        return out;
    }
    bool Shown(const std::string& field) const {
        nlohmann::json hud = Hud();
        return hud.contains(field) && hud[field].value("visible", false);
    }
    std::string Text(const std::string& field) const {
        nlohmann::json hud = Hud();
        return hud.contains(field) ? hud[field].value("text", std::string("<no text>")) : "<missing>";
    }
    void Call(const std::string& entry) {
        ASSERT_TRUE(scene().entryPoints().Call(entry)) << entry;
        host->RunFrames(1);
    }
    void Press(const std::string& entry) {
        ASSERT_TRUE(scene().buttonDriver() && scene().buttonDriver()->Press(entry)) << entry;
        host->RunFrames(1);
    }
};

} // namespace slot_test
