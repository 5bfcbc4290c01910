#pragma once

// The game (support::Game) with shortcuts to the quest givers, the HUD's quest widgets and the quest keys of
// the store.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "core/sim_manager.h"
#include "platform/hud/hud.h"
#include "platform/hud/widget.h"
#include "platform/physics/rigidbody.h"
#include "quests/quest_collectible.h"
#include "quests/quest_giver.h"
#include "support/game.h"

namespace quests_test {

using Status = QuestGiver::QuestStatus;

// Long enough for every giver to have read its keys (they wait 2 s after the start).
constexpr double kGiversReady = 2.2;

struct QuestGame : support::Game {
    QuestGame() : support::Game("wm-quests-") {}
    uint64_t seed = 1;

    // Seed the store before starting to begin from a stored slot.
    void Start(uint64_t withSeed = 1) {
        StartWith([] {}, withSeed);
    }
    // Runs `change` on the built scene before the givers read their keys.
    template <class Fn> void StartWith(Fn change, uint64_t withSeed = 1) {
        seed = withSeed;
        Launch(seed);
        change();
        host->RunSeconds(kGiversReady);
    }
    // Quits and starts the game again on the same save, as a player closing and reopening it.
    void Restart() {
        host.reset();
        Start(seed + 1);
    }
    QuestGiver& Giver(const std::string& name) {
        for (const platform::Ref<QuestGiver>& g : sm().allQuestGivers)
            if (g && g->questGiverName == name)
                return *g;
        ADD_FAILURE() << "no giver " << name;
        return *sm().allQuestGivers.front();
    }

    // The HUD, as a player reaches it: a shown button for the entry, pressed and released, then a frame.
    bool Press(const std::string& entry) { return scene().buttonDriver()->Press(entry) && Step(); }
    bool Hold(const std::string& entry) { return scene().buttonDriver()->Hold(entry) && Step(); }
    bool Release(const std::string& entry) { return scene().buttonDriver()->Release(entry) && Step(); }
    bool Step() {
        Frames(1);
        return true;
    }

    // Puts the horse down at a point and lets the detectors see what is there.
    void Place(platform::Vec3 at, int settleFrames = 5) {
        horse().transform().SetPositionAndRotation(at, platform::math::kIdentity);
        if (auto* b = horse().gameObject().GetComponent<platform::Rigidbody>())
            b->SetVelocity(platform::Vec3(0.0f));
        Frames(settleFrames);
    }
    // Walks up to a giver (into its talk range) and presses the talk button. Givers who wander or race may
    // end up side by side; anyone else within talking range steps aside first, so the button meets this one.
    void TalkTo(QuestGiver& g) {
        platform::Vec3 at = g.transform().position();
        for (const platform::Ref<QuestGiver>& other : sm().allQuestGivers)
            if (other && other.Get() != &g &&
                platform::math::Distance(other->transform().position(), at) < 8.0f)
                other->transform().SetPosition(at + platform::Vec3(12.0f, 0.0f, 0.0f));
        Place(at + platform::Vec3(0.0f, 0.0f, -2.0f));
        ASSERT_EQ(sm().curQuestGiver.Get(), &g) << "another giver stands too close to " << g.questGiverName;
        ASSERT_TRUE(Press("ActivateQuestGiver")) << "no talk button at " << g.questGiverName;
    }
    // Leaves whatever giver is near, so the next one met is met anew.
    void WalkAway() { Place(platform::Vec3(0.0f, 0.0f, -10.0f)); }

    // The quest items and animals placed for a giver.
    std::vector<platform::GameObject*> ItemsOf(const QuestGiver& g) {
        std::vector<platform::GameObject*> out;
        for (QuestCollectible* c : scene().FindComponents<QuestCollectible>())
            if (c->originQuestGiver.Get() == &g && !c->gameObject().isDestroyed())
                out.push_back(&c->gameObject());
        return out;
    }
    // Stands by an item and holds the collect button until it is collected.
    void Collect(platform::GameObject& item) {
        platform::Vec3 at = item.transform().position();
        Place(at - platform::Vec3(0.0f, 0.0f, 1.2f));
        ASSERT_TRUE(Hold("StartCollecting")) << "no collect button by " << item.name();
        Seconds(2.2);
        Release("StopCollecting");
    }

    bool Visible(const std::string& field) {
        auto* w = hud().Find<platform::Widget>(field);
        return w && w->IsVisible();
    }
    // The field's own object switched on, whatever its parents are.
    bool Shown(const std::string& field) {
        platform::GameObject* o = hud().Find(field);
        return o && o->activeSelf();
    }

    // Every int key of slot 0 that belongs to a giver, by key.
    std::map<std::string, int> KeysOf(const QuestGiver& g) {
        std::map<std::string, int> out;
        std::string prefix = "0" + g.questGiverName;
        for (const auto& [key, value] : store->All())
            if (key.rfind(prefix, 0) == 0)
                if (const int32_t* i = std::get_if<int32_t>(&value))
                    out[key] = *i;
        return out;
    }
    int Int(const std::string& key) { return store->GetInt(key); }
    bool Has(const std::string& key) { return store->HasKey(key); }
};

} // namespace quests_test
