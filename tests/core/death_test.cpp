// Death and the reset: who takes over from a dying horse, one death however many blows, the camera that
// watches a fall, and what the reset puts back.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "core/save_keys.h"
#include "platform/hud/widget.h"
#include "player/chase_camera.h"
#include "player/smooth_follow_camera.h"
#include "support/game.h"

using platform::Vec3;

TEST(DeathFall, AFollowCameraWatchesTheFallAndTheResetHandsBackToTheOrbitCamera) {
    support::Game g;
    g.Start();
    PlayerController& horse = g.horse();
    SmoothFollowCamera* watcher = horse.deathFallCamera.Get();
    ASSERT_NE(watcher, nullptr);
    EXPECT_FALSE(watcher->enabled());

    g.Place(Vec3(150, -14, 150), 3); // inside the death pit's zone
    ASSERT_TRUE(g.sm().playerIsDying);
    EXPECT_TRUE(watcher->enabled());
    EXPECT_FALSE(horse.myCamController->enabled());
    g.Seconds(1.0);
    platform::Transform& cam = watcher->transform();
    Vec3 toHorse = horse.transform().position() - cam.position();
    float length = std::sqrt(toHorse.x * toHorse.x + toHorse.y * toHorse.y + toHorse.z * toHorse.z);
    ASSERT_GT(length, 0.1f);
    Vec3 forward = cam.forward();
    float facing = (forward.x * toHorse.x + forward.y * toHorse.y + forward.z * toHorse.z) / length;
    EXPECT_GT(facing, 0.99f) << "the camera looks at the falling horse";
    EXPECT_GT(cam.position().y, horse.transform().position().y) << "from above";

    g.Seconds(3.6);
    ASSERT_FALSE(g.sm().playerIsDying);
    EXPECT_FALSE(watcher->enabled());
    EXPECT_TRUE(horse.myCamController->enabled());
}

namespace {

// Slot 0 with herd members stored at the given levels (0: none) in herd slots 0..4, records the identity.
struct HerdGame : support::Game {
    SaveKeys keys{0, 0};
    explicit HerdGame(std::array<int, SimManager::kHerdSlots> levels, int founderLevel = 1) {
        for (int k = 0; k < SimManager::kHerdSlots; ++k)
            if (int level = levels[static_cast<size_t>(k)]; level > 0) {
                store->SetInt(keys.HasMate(k), 1);
                store->SetInt(keys.Member(k + 1, SaveKeys::kWolfLevel), level);
            }
        if (founderLevel != 1)
            store->SetInt(keys.Member(0, SaveKeys::kWolfLevel), founderLevel);
        Start();
        Seconds(0.5);
    }
    void Kill() { sm().DamagePlayer(sm().curHealth + 1000, false); }
    std::string Announcement() { return sm().announcementLabel ? sm().announcementLabel->text : ""; }
};

} // namespace

TEST(Death, TheStrongestLivingFollowerOfLevelFiveOrMoreTakesOverOrTheHorseDiesAndTheGameResets) {
    struct Case {
        const char* what;
        std::array<int, SimManager::kHerdSlots> levels;
        int deadSlot;    // -1: none
        int stayingSlot; // not following; -1: none
        bool fall;       // into a death zone instead of a blow
        int successor;   // -1: nobody takes over
    };
    const Case cases[] = {
        {"levels 12 (slot 0), 7 (slot 1), 12 (slot 3): the lower slot of the two strongest",
         {12, 7, 0, 12, 0},
         -1,
         -1,
         false,
         0},
        {"a dead strongest member leaves the next", {12, 7, 0, 0, 0}, 0, -1, false, 1},
        {"only members below level 5", {4, 3, 0, 0, 0}, -1, -1, false, -1},
        {"the only strong member stays at home", {12, 0, 0, 0, 0}, -1, 0, false, -1},
        {"the only strong member is dead", {12, 0, 0, 0, 0}, 0, -1, false, -1},
        {"a fall into a death zone never exchanges", {12, 7, 0, 0, 0}, -1, -1, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HerdGame g(c.levels);
        SimManager& sm = g.sm();
        if (c.deadSlot >= 0)
            sm.mateAliveStatus[static_cast<size_t>(c.deadSlot)] = false;
        if (c.stayingSlot >= 0)
            sm.mateIsFollowing[static_cast<size_t>(c.stayingSlot)] = false;
        if (c.fall)
            sm.PlayerKilled(false);
        else
            g.Kill();
        if (c.successor >= 0) {
            int level = c.levels[static_cast<size_t>(c.successor)];
            EXPECT_FALSE(sm.playerIsDying);
            EXPECT_EQ(sm.curPackIndex, c.successor + 1);
            EXPECT_EQ(sm.curLevel, level);
            EXPECT_GT(sm.curHealth, 0);
            EXPECT_TRUE(g.horse().isAlive);
            EXPECT_FALSE(sm.IsInvoking("ResetGame"));
            EXPECT_EQ(sm.mateCurrentLevel[static_cast<size_t>(c.successor)], 1)
                << "the old body joins the herd";
        } else {
            EXPECT_TRUE(sm.playerIsDying);
            EXPECT_FALSE(g.horse().isAlive);
            EXPECT_EQ(sm.curPackIndex, 0);
            g.Seconds(4.6);
            EXPECT_FALSE(sm.playerIsDying);
            EXPECT_TRUE(g.horse().isAlive);
            EXPECT_EQ(sm.curHealth, sm.maxHealth);
            EXPECT_FLOAT_EQ(sm.hungerAmount, 0.5f);
            EXPECT_NEAR(g.position().x, 0.0f, 0.5f);
            EXPECT_NEAR(g.position().z, -10.0f, 0.5f);
        }
    }
}

// D8: blows and falls that come while the death runs change nothing, so one death resets once.
TEST(Death, TwoLethalBlowsAndAFallInOneFrameMakeOneDeathAndOneReset) {
    HerdGame g({0, 0, 0, 0, 0});
    SimManager& sm = g.sm();
    g.Kill();
    g.Kill();
    sm.PlayerKilled(false);
    EXPECT_EQ(sm.curHealth, 0);
    g.Seconds(4.6);
    ASSERT_FALSE(sm.playerIsDying);
    g.Place(Vec3(20.0f, 0.0f, 20.0f));
    g.Seconds(5.0);
    EXPECT_NEAR(g.position().x, 20.0f, 0.5f) << "a second reset moved the horse";
    EXPECT_TRUE(g.horse().isAlive);
}

TEST(Reset, TheFounderIsPlayedAgainAndTheLivingHerdGathersRoundItAtTheSpawnPoint) {
    HerdGame g({10, 0, 0, 0, 0}, 8);
    SimManager& sm = g.sm();
    g.Call("PlayAsDog1"); // the founder, level 8, goes to herd slot 0
    ASSERT_EQ(sm.curPackIndex, 1);
    sm.mateIsFollowing[0] = false; // so it cannot take over: the played member dies for good
    g.Kill();
    ASSERT_TRUE(sm.playerIsDying);
    g.Seconds(4.6);
    EXPECT_EQ(sm.curPackIndex, 0);
    EXPECT_EQ(sm.packIndexOrganization, (std::array<int, 6>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(g.store->GetInt(g.keys.PackIndex(0), -1), 0);
    EXPECT_EQ(g.store->GetInt(g.keys.PackIndex(1), -1), 1);
    EXPECT_EQ(sm.curLevel, 8);
    EXPECT_EQ(sm.mateCurrentLevel[0], 10);
    EXPECT_EQ(sm.curHealth, sm.maxHealth);
    Vec3 at = g.position();
    EXPECT_NEAR(at.x, 0.0f, 0.5f);
    EXPECT_NEAR(at.z, -10.0f, 0.5f);
    platform::GameObject* member = sm.mateAnimals[0].Get();
    ASSERT_NE(member, nullptr);
    if (sm.mateAliveStatus[0]) {
        Vec3 m = member->transform().position();
        EXPECT_LE(std::abs(m.x - at.x), 2.5f);
        EXPECT_LE(std::abs(m.z - at.z), 2.5f);
    }
}

// The founder waits in a herd slot as a foal and the horse dies outside a home: the switch back is refused
// and the played horse is revived as it is.
TEST(Reset, AFoalFounderOutsideAHomeIsNotPlayedAgain) {
    HerdGame g({10, 0, 0, 0, 0}, 3);
    SimManager& sm = g.sm();
    g.Call("PlayAsDog1");
    ASSERT_EQ(sm.curPackIndex, 1);
    g.Kill();
    g.Seconds(4.6);
    EXPECT_EQ(g.Announcement(), "Return to home to play as a foal!");
    EXPECT_EQ(sm.curPackIndex, 1);
    EXPECT_EQ(sm.curLevel, 10);
    EXPECT_TRUE(g.horse().isAlive);
    EXPECT_EQ(sm.curHealth, sm.maxHealth);
}
