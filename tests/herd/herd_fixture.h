#pragma once

// The game (support::Game) with herd members spawned from the real template and made members of the herd
// the way start-up and bonding make them.

#include <gtest/gtest.h>

#include <string>

#include "core/save_keys.h"
#include "core/sim_manager.h"
#include "herd/mate_aggressive_script.h"
#include "herd/mate_behavior_controller.h"
#include "herd/mate_follow_behavior.h"
#include "herd/mate_idle_behavior.h"
#include "platform/animation/animation.h"
#include "platform/physics/physics_world.h"
#include "platform/store/key_value_store.h"
#include "support/game.h"

namespace herd_test {

using platform::GameObject;
using platform::Vec3;

using support::Horizontal;

// A stored member of herd slot k in save slot 0, saved under pack record `record`, as start-up finds it.
inline void StoreMember(platform::KeyValueStore& s, int k, int record, int level, int age = 0,
                        int colour = 0) {
    const SaveKeys keys(0, 0);
    s.SetInt(keys.HasMate(k), 1);
    s.SetInt(keys.PackIndex(k + 1), record);
    s.SetInt(keys.Member(record, SaveKeys::kWolfLevel), level);
    s.SetInt(keys.Member(record, SaveKeys::kWolfAge), age);
    s.SetInt(keys.Member(record, SaveKeys::kWolfColor), colour);
}

struct Game : support::Game {
    Game() : support::Game("wm-herd-") {}

    // Seed the store before starting to begin from a stored herd; a new slot opens as a new player's.
    void Start(uint64_t seed = 1) { Launch(seed); }

    // A member spawned at a point and bonded into herd slot k, as start-up restores one.
    MateBehaviorController& Spawn(Vec3 at, int slot = 0, bool grown = true, int level = 1) {
        GameObject* o = scene().Spawn("HerdMember", at);
        EXPECT_NE(o, nullptr);
        auto* mate = o->GetComponent<MateBehaviorController>();
        mate->SetBondedMode(grown, slot);
        mate->SetMateDetails(0, 0, "bay", "bay", "mateCoat" + std::to_string(slot),
                             "mateMane" + std::to_string(slot), 0, 0, grown ? 0 : 1, 0, level);
        return *mate;
    }
    float GroundHeight(Vec3 at) {
        auto* physics = scene().GetSystem<platform::PhysicsWorld>();
        platform::RaycastHit hit;
        uint32_t ground = 1u << 8;
        if (physics && physics->Raycast(Vec3(at.x, 50.0f, at.z), platform::math::kDown, 200.0f, hit, ground))
            return hit.point.y;
        return -1000.0f;
    }
};

inline std::string CurrentClip(const MateBehaviorController& mate) {
    platform::Animation* a = mate.myAnimation.Get();
    const platform::AnimationState* s = a ? a->current() : nullptr;
    return s ? s->name() : "";
}

} // namespace herd_test
