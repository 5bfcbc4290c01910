#pragma once

// A bare scene holding one SimManager on an in-memory store, with HUD widgets registered under their field
// names on demand: enough to drive experience and points by their operations and read keys and texts.

#include <map>
#include <string>

#include "core/sim_manager.h"
#include "platform/hud/hud.h"
#include "platform/hud/widget.h"
#include "platform/scene.h"
#include "platform/store/key_value_store.h"
#include "player/player_controller.h"

namespace progression_test {

struct SimScene {
    platform::MemoryStore store;
    platform::Input input;
    platform::HostRecord host;
    platform::Scene scene{0, 1, input, host, &store};
    SimManager* sm = nullptr;

    SimScene() { sm = &scene.CreateObject("SimManager").AddComponent<SimManager>(); }

    SaveKeys Keys() const { return sm->Keys(); }
    int Int(const std::string& key) const { return store.GetInt(key); }
    bool Has(const std::string& key) const { return store.HasKey(key); }

    platform::GameObject& Widget(const std::string& field) {
        platform::GameObject& o = scene.CreateObject(field);
        platform::RequireWidget(o);
        platform::Hud::Of(scene).Register(field, o);
        return o;
    }
    platform::Label& Label(const std::string& field) { return Widget(field).AddComponent<platform::Label>(); }
    std::string Text(const std::string& field) const {
        auto* label = platform::Hud::Of(const_cast<platform::Scene&>(scene)).Find<platform::Label>(field);
        return label ? label->text : "<missing>";
    }
    // A row of sprites registered as field[0], field[1], ...
    void Row(const std::string& field, int count) {
        for (int i = 0; i < count; ++i)
            Widget(field + "[" + std::to_string(i) + "]").AddComponent<platform::Sprite>();
    }
    std::string Pips(const std::string& field) const {
        std::string out;
        platform::Hud& hud = platform::Hud::Of(const_cast<platform::Scene&>(scene));
        for (int i = 0;; ++i) {
            auto* pip = hud.Find<platform::Sprite>(field + "[" + std::to_string(i) + "]");
            if (!pip)
                break;
            out += pip->spriteName == "toggleLit" ? 'x' : pip->spriteName == "toggleNormal" ? '.' : '?';
        }
        return out;
    }
    // A herd member in herd slot k (any object will do for the share of experience).
    void AddMember(int k, int level) {
        sm->mateAnimals[static_cast<size_t>(k)] = &scene.CreateObject("Member" + std::to_string(k));
        sm->mateCurrentLevel[static_cast<size_t>(k)] = level;
        sm->mateCurExperience[static_cast<size_t>(k)] = 0;
        sm->mateExperienceToNextLevel[static_cast<size_t>(k)] = SimManager::MateExperienceForLevel(level);
    }
    // Exactly what the current level needs, so each call raises one level and leaves no surplus.
    void LevelUp() { sm->GainExperience(sm->experienceToNextLevel - sm->curExperience, ""); }
    std::map<std::string, platform::StoreValue> Snapshot() const { return store.All(); }
};

} // namespace progression_test
