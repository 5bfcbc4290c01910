#pragma once

// The game (support::Game) with the pools filled, and shortcuts to their wild animals.

#include <gtest/gtest.h>

#include <string>

#include "core/save_keys.h"
#include "core/sim_manager.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "support/game.h"
#include "wildlife/enemy_aggressive_script.h"
#include "wildlife/enemy_behavior_controller.h"

namespace combat_test {

using platform::GameObject;
using platform::Vec3;

// Pool kinds of the default world's forest list.
enum Kind { kHare = 0, kWolf = 3, kWolfPup = 4, kCoyote = 7, kWildHorse = 9 };

// Frames run at the host's 1/60 s, physics steps at 0.02 s.
struct Game : support::Game {
    Game() : support::Game("wm-combat-") {}

    // The founder of slot 0 starts at `level`; the pools are full before the test goes on.
    void Start(int level = 1, uint64_t seed = 1) {
        if (level != 1)
            store->SetInt(SaveKeys(0, 0).Played(SaveKeys::kWolfLevel), level);
        Launch(seed);
        for (int i = 0; i < 600 && !sm().spawningComplete; ++i)
            host->RunFrames(1);
        ASSERT_TRUE(sm().spawningComplete);
        Seconds(0.5);
    }
    // Whole physics steps: the frames that hold them (50 steps take 60 frames).
    void Steps(int n) {
        uint64_t until = scene().time().fixedStepCount + static_cast<uint64_t>(n);
        while (scene().time().fixedStepCount < until)
            Frames(1);
    }
    // Puts the horse down at a spot facing +Z and lets it settle there, still.
    void Place(Vec3 at, int settleFrames = 20) {
        horse().transform().SetPositionAndRotation(at, platform::math::kIdentity);
        body().SetVelocity(Vec3(0.0f));
        Frames(settleFrames);
    }
    // An animal of a pool kind, taken out and stood `ahead` units in front of the horse, facing it. A pinned
    // animal fights but stands stunned: it neither moves nor strikes, while hits still land.
    GameObject* AnimalAhead(int kind, float ahead, bool pinned = true) {
        return AnimalAt(kind, horse().transform().position() + Vec3(0.0f, 0.0f, ahead), pinned);
    }
    GameObject* AnimalAt(int kind, Vec3 at, bool pinned = true) {
        GameObject* a = sm().TakeFromPool(sm().forestAnimalList[static_cast<size_t>(kind)]);
        EXPECT_NE(a, nullptr);
        if (!a)
            return nullptr;
        a->transform().SetPositionAndRotation(at, platform::math::Euler(0.0f, 180.0f, 0.0f));
        if (pinned)
            Pin(*a);
        return a;
    }
    // Where an animal stands to be inside one of the horse's volumes: under the volume's centre.
    Vec3 Under(const platform::Collider& volume) {
        Vec3 c = volume.transform().TransformPoint(volume.center());
        return Vec3(c.x, horse().transform().position().y, c.z);
    }
    // Its fight is started first: starting one restores full health and clears a stun.
    void Pin(GameObject& a) {
        a.GetComponent<EnemyBehaviorController>()->ActivateAgressiveBehavior(true);
        EnemyAggressiveScript& fight = *a.GetComponent<EnemyAggressiveScript>();
        fight.stunned = true;
        fight.enemyMovementState = EnemyAggressiveScript::Directions::still;
        if (auto* b = a.GetComponent<platform::Rigidbody>())
            b->SetIsKinematic(true);
    }
    int Stored(const std::string& name) { return store->GetInt(SaveKeys(0, 0).Slot(name)); }
};

inline EnemyAggressiveScript& Fight(GameObject* a) {
    return *a->GetComponent<EnemyAggressiveScript>();
}

} // namespace combat_test
