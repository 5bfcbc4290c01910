// The herd panel and the orders: slots unlocking, release, the interactions and their cooldowns, the herd
// howl and the herd sleep, on the real scene.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "herd_fixture.h"
#include "platform/hud/follow_widget.h"
#include "platform/hud/hud.h"
#include "platform/hud/widget.h"
#include "platform/sky/sky.h"
#include "released_keys.h"

namespace herd_test {
namespace {

class HerdRoster : public ::testing::Test {
protected:
    void SetUp() override { game.Start(); }
    SimManager& sm() { return game.sm(); }
    platform::KeyValueStore& store() { return sm().store(); }
    SaveKeys keys() { return sm().Keys(); }

    // A member made part of herd slot k with its saved record, as bonding leaves one.
    MateBehaviorController& Join(int slot, int level = 1) {
        MateBehaviorController& mate = game.Spawn(
            game.position() + Vec3(2.0f + static_cast<float>(slot), 0, 2), slot, level >= 15, level);
        size_t u = static_cast<size_t>(slot);
        sm().mateAnimals[u] = &mate.gameObject();
        sm().mateCurrentLevel[u] = level;
        sm().mateIsFollowing[u] = true;
        store().SetInt(keys().HasMate(slot), 1);
        store().SetInt(keys().Member(sm().packIndexOrganization[u + 1], SaveKeys::kWolfLevel), level);
        return mate;
    }
    bool Shown(const platform::ObjectRef& o) { return o && o->activeSelf(); }
    std::string Announcement() { return sm().announcementLabel ? sm().announcementLabel->text : ""; }

    Game game;
};

TEST_F(HerdRoster, SlotsUnlockByTheHighestLevelInTheSave) {
    struct Case {
        int playerLevel;
        int memberLevel; // 0: no member
        int unlockedSlots;
    };
    const Case cases[] = {
        {1, 0, 0},
        {4, 0, 0},
        {5, 0, 1},
        {14, 0, 1},
        {15, 0, 2},
        {40, 0, 4},
        {59, 0, 4},
        {60, 0, 5},
        // A member of 25 opens slot 2 though the horse is lower.
        {1, 25, 3},
        {14, 24, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "player " << c.playerLevel << " member " << c.memberLevel);
        sm().curLevel = c.playerLevel;
        std::fill(sm().mateCurrentLevel.begin(), sm().mateCurrentLevel.end(), 1);
        if (c.memberLevel > 0)
            sm().mateCurrentLevel[4] = c.memberLevel;
        sm().RefreshMateInfo();
        for (int k = 0; k < SimManager::kHerdSlots; ++k) {
            SCOPED_TRACE(testing::Message() << "slot " << k);
            size_t u = static_cast<size_t>(k);
            bool unlocked = k < c.unlockedSlots;
            EXPECT_EQ(sm().MateSlotUnlocked(k), unlocked);
            EXPECT_EQ(Shown(sm().mateLockedPanels[u]), !unlocked);
            EXPECT_EQ(Shown(sm().mateEmptyPanels[u]), unlocked);
            EXPECT_FALSE(Shown(sm().mateFilledPanels[u]));
            // No parent in the herd: no foal.
            EXPECT_FALSE(Shown(sm().mateBreedButtons[u]));
        }
        EXPECT_EQ(sm().FreeUnlockedMateSlot(), c.unlockedSlots > 0 ? 0 : -1);
    }
}

TEST_F(HerdRoster, PanelShowsMembersAndOffersFoalsOnlyBesideOne) {
    sm().curLevel = 25;
    store().SetInt(keys().Member(2, SaveKeys::kWolfTint), 0); // wrong type: reads as white
    MateBehaviorController& mate = Join(1, 7);
    mate.mateMatIndex = 4;
    sm().RefreshMateInfo();
    EXPECT_TRUE(Shown(sm().mateFilledPanels[1]));
    EXPECT_FALSE(Shown(sm().mateEmptyPanels[1]));
    EXPECT_FALSE(Shown(sm().mateBreedButtons[1]));
    EXPECT_EQ(sm().mate_levelLabel[1]->text, "7");
    EXPECT_EQ(sm().mate_pictureSprites[1]->spriteName, "cat4");
    EXPECT_EQ(sm().mate_pictureSprites[1]->color, platform::Color::White());
    for (int k : {0, 2})
        EXPECT_TRUE(Shown(sm().mateBreedButtons[static_cast<size_t>(k)])) << k;
    EXPECT_FALSE(Shown(sm().mateBreedButtons[3])) << "a locked slot";
    EXPECT_EQ(sm().playerPictureSprite->spriteName, "cat0");
}

TEST_F(HerdRoster, ReleaseDeletesTheMembersKeysAndKeepsItsExperienceAndName) {
    sm().curLevel = 15;
    Join(0, 9);
    platform::ObjectRef released(&Join(1, 12).gameObject());
    const int record = sm().packIndexOrganization[2];
    const std::vector<std::string>& deleted = kReleasedMemberNames;
    const std::vector<std::string> kept = {"WolfExperience", "WolfManeColor", "AnimalName"};
    for (const std::string& name : deleted)
        store().SetInt(keys().Member(record, name), 3);
    for (const std::string& name : kept)
        store().SetInt(keys().Member(record, name), 3);
    std::map<std::string, platform::StoreValue> before = store().All();

    game.Call("PromptRelease2");
    EXPECT_TRUE(Shown(sm().mateReleasePanels[1]));
    game.Call("CancelRelease2");
    EXPECT_FALSE(Shown(sm().mateReleasePanels[1]));
    game.Call("ReleaseDog2");
    game.Frames(1);

    EXPECT_FALSE(store().HasKey(keys().HasMate(1)));
    for (const std::string& name : deleted)
        EXPECT_FALSE(store().HasKey(keys().Member(record, name))) << name;
    // Everything else in the save is as it was: the kept keys, the neighbour, the other slots.
    std::map<std::string, platform::StoreValue> after = store().All();
    for (const auto& [key, value] : before) {
        bool gone = key == keys().HasMate(1);
        for (const std::string& name : deleted)
            gone = gone || key == keys().Member(record, name);
        if (!gone) {
            EXPECT_TRUE(after.count(key) && after[key] == value) << key;
        }
    }
    EXPECT_EQ(after.size(), before.size() - deleted.size() - 1);

    EXPECT_FALSE(sm().mateAnimals[1]);
    EXPECT_FALSE(released) << "the member is gone";
    EXPECT_EQ(sm().mateCurrentLevel[1], 1);
    EXPECT_FALSE(sm().mateIsFollowing[1]);
    EXPECT_TRUE(Shown(sm().mateEmptyPanels[1]));
    EXPECT_FALSE(Shown(sm().mateFilledPanels[1]));
    EXPECT_FLOAT_EQ(sm().mateEntryHealthSliders[1]->value(), 1.0f);
    EXPECT_EQ(Announcement(), "Horse Released!");
    EXPECT_TRUE(sm().mateAnimals[0]) << "the neighbour stays";

    // A second release of the now empty slot changes nothing.
    before = store().All();
    game.Call("ReleaseDog2");
    EXPECT_EQ(store().All(), before);
}

TEST_F(HerdRoster, TheFounderCannotBeReleased) {
    sm().curLevel = 5;
    // The player switched to record 1; the founder, record 0, sits in herd slot 0.
    sm().packIndexOrganization = {1, 0, 2, 3, 4, 5};
    Join(0, 20);
    std::map<std::string, platform::StoreValue> before = store().All();
    game.Call("PromptRelease1");
    EXPECT_EQ(Announcement(), "Can't Release Starter Horse");
    EXPECT_FALSE(Shown(sm().mateReleasePanels[0]));
    // Not even a direct call gets round the prompt.
    game.Call("ReleaseDog1");
    game.Frames(1);
    EXPECT_TRUE(sm().mateAnimals[0]);
    EXPECT_EQ(store().All(), before);
}

TEST_F(HerdRoster, OrdersReachOnlyOccupiedSlots) {
    sm().curLevel = 15;
    MateBehaviorController& mate = Join(1, 3);
    game.Call("ShowMateOptions2");
    EXPECT_TRUE(Shown(sm().mateActionsPanels[1]));
    game.Call("DogHome2");
    EXPECT_FALSE(sm().mateIsFollowing[1]);
    EXPECT_FALSE(mate.isFollowing);
    EXPECT_FALSE(Shown(sm().mateActionsPanels[1]));
    game.Call("DogFollow2");
    EXPECT_TRUE(sm().mateIsFollowing[1]);
    EXPECT_EQ(mate.Mode(), "following");

    // An empty slot: nothing happens and nothing opens.
    sm().mateIsFollowing[0] = true;
    game.Call("DogHome1");
    game.Call("ShowMateOptions1");
    EXPECT_TRUE(sm().mateIsFollowing[0]);
    EXPECT_FALSE(Shown(sm().mateActionsPanels[0]));

    // One command panel at a time; pressing it again closes it, and the release question with it.
    Join(0, 3);
    game.Call("ShowMateOptions1");
    game.Call("ShowMateOptions2");
    EXPECT_FALSE(Shown(sm().mateActionsPanels[0]));
    EXPECT_TRUE(Shown(sm().mateActionsPanels[1]));
    game.Call("PromptRelease2");
    game.Call("ShowMateOptions2");
    EXPECT_FALSE(Shown(sm().mateActionsPanels[1]));
    EXPECT_FALSE(Shown(sm().mateReleasePanels[1]));

    // A dead member's panel stays shut.
    sm().mateAliveStatus[0] = false;
    game.Call("ShowMateOptions1");
    EXPECT_FALSE(Shown(sm().mateActionsPanels[0]));
}

TEST_F(HerdRoster, InteractionsPayAndWaitOutTheirCooldowns) {
    sm().curLevel = 5;
    Join(0, 3);
    struct Step {
        const char* entry;
        double waitBefore;
        bool pays;
    };
    const Step steps[] = {
        {"CleanMate1", 0.0, true},    {"PawMate1", 0.5, false},     {"PawMate1", 0.55, true},
        {"WrestleMate1", 1.05, true}, {"SnuggleMate1", 1.5, false}, {"SnuggleMate1", 0.55, true},
        {"CleanMate2", 1.05, false}, // an empty slot
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(testing::Message() << st.entry << " after " << st.waitBefore << " s");
        game.Seconds(st.waitBefore);
        int before = sm().curExperience;
        game.Call(st.entry);
        EXPECT_EQ(sm().curExperience - before, st.pays ? 50 : 0);
    }
    EXPECT_TRUE(sm().canDoMateAction) << "the empty slot started no cooldown";
}

TEST_F(HerdRoster, InteractionMessages) {
    sm().curLevel = 5;
    Join(0, 3);
    struct Case {
        const char* entry;
        const char* text;
        double cooldown;
    };
    for (const Case& c :
         {Case{"CleanMate1", " Horse Groomed!", 1.0}, Case{"PawMate1", " Horse Greeted!", 1.0},
          Case{"SnuggleMate1", " Horse Snuggled!", 1.0}, Case{"WrestleMate1", " Horse Snuggled!", 2.0}}) {
        SCOPED_TRACE(c.entry);
        game.Call(c.entry);
        EXPECT_NE(sm().experienceGainLabel->text.find(c.text), std::string::npos)
            << sm().experienceGainLabel->text;
        game.Seconds(c.cooldown - 0.05);
        EXPECT_FALSE(sm().canDoMateAction);
        game.Seconds(0.1);
        EXPECT_TRUE(sm().canDoMateAction);
        game.Seconds(2.5); // let the member and the horse finish
    }
}

TEST_F(HerdRoster, HerdHowlNeedsAMemberAndDrainsEnergyForHalfASecond) {
    sm().PackHowl();
    EXPECT_FALSE(sm().loseEnergy);
    EXPECT_TRUE(sm().canPackHowl);

    sm().curLevel = 5;
    MateBehaviorController& mate = Join(0, 3);
    sm().PackHowl();
    EXPECT_TRUE(sm().loseEnergy);
    EXPECT_FALSE(sm().canPackHowl);
    EXPECT_FALSE(mate.canAct) << "the member howls";
    game.Seconds(0.55);
    EXPECT_FALSE(sm().loseEnergy);
    EXPECT_TRUE(sm().canPackHowl);
}

TEST_F(HerdRoster, HerdSleepHidesTheHudSpeedsTheDayAndRestsTheHerd) {
    platform::Hud& hud = platform::Hud::Of(game.scene());
    platform::Sky* sky = game.scene().GetSystem<platform::Sky>();
    ASSERT_NE(sky, nullptr);
    std::set<std::string> shownBefore;
    for (const std::string& field : hud.FieldNames())
        if (platform::GameObject* o = hud.Find(field); o && o->activeInHierarchy())
            shownBefore.insert(field);
    ASSERT_TRUE(shownBefore.count("healthSlider"));

    game.Call("PackSleep");
    int before = sm().curExperience; // after what the achievement may pay
    EXPECT_TRUE(hud.VisibleWidgets().empty());
    EXPECT_FALSE(sm().canPackSleep);
    game.Seconds(0.9);
    EXPECT_FLOAT_EQ(sky->dayLengthMinutes(), 25.0f);
    game.Seconds(0.2);
    EXPECT_FLOAT_EQ(sky->dayLengthMinutes(), 0.3f);
    sm().PackSleep(); // within the cooldown: ignored
    game.Seconds(6.8);
    EXPECT_TRUE(hud.VisibleWidgets().empty());
    EXPECT_EQ(sm().curExperience, before);
    game.Seconds(0.2);
    EXPECT_FLOAT_EQ(sky->dayLengthMinutes(), 25.0f);
    for (const std::string& field : shownBefore)
        EXPECT_TRUE(hud.Find(field)->activeInHierarchy()) << field;
    EXPECT_GE(sm().curExperience, before + 100);
    EXPECT_FALSE(sm().canPackSleep);
    game.Seconds(2.0);
    EXPECT_TRUE(sm().canPackSleep);
}

// The hover panel comes with the horse's member detector: over the member it stands beside, with that
// member's health, level and gender, and its interactions pressable; not while the horse is locked on a
// fight, and never for an object that does not hold the slot.
TEST_F(HerdRoster, HoverPanelShowsOverTheMemberTheHorseStandsBeside) {
    platform::Hud& hud = platform::Hud::Of(game.scene());
    sm().curLevel = 15;
    MateBehaviorController& mate = Join(1, 7);
    mate.genderIndex = 1;
    sm().mateCurrentHealth[1] = 30;
    sm().mateMaxHealth[1] = 120;
    ASSERT_GE(sm().genderColors.size(), 2u);
    const Vec3 beside = game.position() + Vec3(1.5f, 0, 0);
    const Vec3 away = game.position() + Vec3(25.0f, 0, 0);
    auto place = [&](Vec3 at) {
        mate.transform().SetPosition(at);
        game.Frames(3);
    };
    place(away);
    EXPECT_FALSE(Shown(sm().mateHoverPanels[1]));

    place(beside);
    ASSERT_TRUE(Shown(sm().mateHoverPanels[1]));
    EXPECT_FALSE(Shown(sm().mateHoverPanels[0]));
    EXPECT_FLOAT_EQ(sm().mateHoverHealthSliders[1]->value(), 0.25f);
    EXPECT_EQ(sm().mateHoverLevelLabels[1]->text, "7");
    EXPECT_EQ(sm().mateSymbolOutline[1]->color, sm().genderColors[1]);
    platform::GameObject* anchor = mate.panelFollowTarget.Get();
    EXPECT_EQ(sm().mateHoverScripts[1]->target(), anchor ? &anchor->transform() : &mate.transform());
    // It keeps over the member as the member moves about the horse.
    const Vec3 shownAt = sm().mateHoverScripts[1]->lastScreenPoint();
    place(beside + Vec3(0, 0, 1.5f));
    ASSERT_TRUE(Shown(sm().mateHoverPanels[1]));
    const Vec3 movedTo = sm().mateHoverScripts[1]->lastScreenPoint();
    EXPECT_GT(std::hypot(movedTo.x - shownAt.x, movedTo.y - shownAt.y), 1.0f) << "the panel moved with it";
    // Its interactions are there to press.
    int before = sm().curExperience;
    EXPECT_TRUE(hud.Press("CleanMate2"));
    EXPECT_EQ(sm().curExperience - before, 50);

    place(away);
    EXPECT_FALSE(Shown(sm().mateHoverPanels[1]));
    EXPECT_EQ(sm().mateHoverScripts[1]->target(), nullptr);

    // Locked on a fight: the panel stays shut.
    game.horse().lockedOnEnemy = true;
    place(beside);
    EXPECT_FALSE(Shown(sm().mateHoverPanels[1]));
    game.horse().lockedOnEnemy = false;
    place(away);

    // A herd-member object that does not hold the slot it names opens nothing.
    MateBehaviorController& stray = game.Spawn(beside, 1);
    game.Frames(3);
    EXPECT_FALSE(Shown(sm().mateHoverPanels[1]));
    game.scene().Destroy(stray.gameObject());
    game.Frames(1);

    // Letting the member go closes its panel with it.
    place(beside);
    ASSERT_TRUE(Shown(sm().mateHoverPanels[1]));
    game.Call("ReleaseDog2");
    EXPECT_FALSE(Shown(sm().mateHoverPanels[1]));
}

} // namespace
} // namespace herd_test
