// Achievements, chests and facts in the real game: paid once per slot and redrawn after a reset, the twelve
// chests collected and opened, and what a reload keeps.
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/hud/hud.h"
#include "platform/hud/widget.h"
#include "progression/collectable_fossil.h"
#include "support/game.h"

using support::Game;

namespace {

// Returns the remaining chests by their own index, with null for one that is destroyed or not
// placed. Relies on each index being within 0..11, as it is used directly as the position in the
// list.
std::vector<platform::GameObject*> Chests(Game& g) {
    std::vector<platform::GameObject*> out(12, nullptr);
    for (CollectableFossil* f : g.scene().FindComponents<CollectableFossil>(true))
        if (!f->gameObject().isDestroyed())
            out[static_cast<size_t>(f->index)] = &f->gameObject();
    return out;
}

TEST(Achievements, PaidOncePerSlotAndRedrawnAfterAResetWithoutPaying) {
    Game g;
    g.Start();
    g.Seconds(0.5);
    SimManager& sm = g.sm();
    ASSERT_EQ(sm.gameAchievements.size(), 26u);
    // The reward is read from the table, so retuning it does not break the test.
    const int pay = sm.gameAchievements[1].experienceGain;
    ASSERT_GT(pay, 0);
    // Twenty-five kills earn the achievement at index 1. The table counts from 0, and entry 0 must
    // stay unearned.
    sm.CheckAnimalKilledAchievement(25);
    EXPECT_EQ(sm.experienceGainLabel->text, "+" + std::to_string(pay) + " EXP Achievement Earned!");
    EXPECT_EQ(g.store->GetInt("0Achievement1"), 1);
    // Level and experience are taken together, because a second payment could show up as a level
    // gained rather than as more experience.
    const int level = sm.curLevel, before = sm.curExperience;
    EXPECT_EQ(sm.gameAchievements[1].starSprite->spriteName, "Star");
    EXPECT_EQ(sm.gameAchievements[1].backgroundSprite->color, platform::Color::Grey());
    EXPECT_EQ(sm.gameAchievements[0].starSprite->spriteName, "StarEmpty");
    // Tries both ways to a second payment: reaching the kill count again and completing the
    // achievement directly.
    sm.CheckAnimalKilledAchievement(25);
    sm.AchievementCompleted(1);
    EXPECT_EQ(sm.curExperience, before) << "paid once";
    EXPECT_EQ(sm.curLevel, level);

    g.Call("ResetData");
    g.Frames(1);
    // The reset replaces the game objects, so the manager is fetched again and the old reference
    // is not used from here on.
    SimManager& fresh = g.sm();
    EXPECT_EQ(fresh.gameAchievements[1].starSprite->spriteName, "StarEmpty");
    // At most twenty steps fit into 0.2 s. That reaches entry 1 but need not cover all 26.
    g.Seconds(0.2); // restored one every 0.01 s
    EXPECT_EQ(fresh.gameAchievements[1].starSprite->spriteName, "Star");
    EXPECT_TRUE(fresh.gameAchievements[1].isCompleted);
    const int after = fresh.curExperience, afterLevel = fresh.curLevel;
    fresh.CheckAnimalKilledAchievement(25);
    fresh.AchievementCompleted(1);
    EXPECT_EQ(fresh.curExperience, after) << "the slot's achievement survives its reset";
    EXPECT_EQ(fresh.curLevel, afterLevel);
}

TEST(Chests, AllTwelveAreFoundOpenedForTheirFactsAndTheTwelfthEarnsItsAchievement) {
    Game g;
    g.Start();
    // Twelve chests need about 1.2 s, so all of them are in place by now.
    g.Seconds(1.5); // one chest every 0.1 s
    SimManager& sm = g.sm();
    std::vector<platform::GameObject*> chests = Chests(g);
    for (size_t i = 0; i < 12; ++i) {
        ASSERT_NE(chests[i], nullptr) << i;
        EXPECT_EQ(chests[i]->transform().position(), sm.fossilSpawnPoints[i]->transform().position());
        EXPECT_EQ(chests[i]->tag(), "Fossil");
    }
    // The number in the entry counts from 0, so this is the fourth chest, the one that shows "Fact
    // #4" further down.
    g.Call("OpenChest3");
    EXPECT_FALSE(sm.animalFactPanel->activeSelf()) << "a chest not found opens nothing";

    const int allChests = sm.gameAchievements[5].experienceGain;
    for (size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const int before = sm.curExperience, level = sm.curLevel;
        sm.CollectFossil(chests[i]);
        sm.CollectFossil(chests[i]); // the touch reported twice in one frame counts once
        // The first eleven chests bring only the announcement. The twelfth completes achievement
        // 5, whose key must be absent until then.
        if (i < 11) {
            EXPECT_EQ(sm.announcementLabel->text, "You found a chest!");
            EXPECT_EQ(sm.curExperience, before);
            EXPECT_EQ(sm.curLevel, level);
            EXPECT_FALSE(g.store->HasKey("0Achievement5"));
        } else {
            EXPECT_EQ(sm.experienceGainLabel->text,
                      "+" + std::to_string(allChests) + " EXP Achievement Earned!");
        }
        EXPECT_EQ(g.store->GetInt("0Fossil" + std::to_string(i)), 1);
        EXPECT_TRUE(sm.chestsFound[i]);
        EXPECT_TRUE(sm.treasureChestSprites[i]->enabled());
        // Ends the frame, so the double report above stays within one frame and the next chest
        // starts in a new one.
        g.Frames(1);
    }
    // Twelve sounds for twenty-four calls: the repeated report is silent too.
    EXPECT_EQ(platform::AudioSystem::Of(g.scene()).PlayCountOf(sm.collectedFossilSound.name), 12u);
    EXPECT_EQ(g.store->GetInt("0Achievement5"), 1);
    for (platform::GameObject* c : Chests(g))
        EXPECT_EQ(c, nullptr);

    g.Call("ToggleHUDPanel");
    ASSERT_TRUE(platform::Hud::Of(g.scene()).Press("OpenChest3"));
    EXPECT_TRUE(sm.animalFactPanel->activeSelf());
    EXPECT_EQ(sm.animalFactPanelTitle->text, "Fact #4");
    EXPECT_EQ(sm.animalFactLabel->text, sm.animalFacts[3]);
    ASSERT_TRUE(platform::Hud::Of(g.scene()).Press("CloseFactPanel"));
    EXPECT_FALSE(sm.animalFactPanel->activeSelf());
    // One play in all, so the refused attempt to open chest 3 at the start made no sound.
    EXPECT_EQ(platform::AudioSystem::Of(g.scene()).PlayCountOf(sm.showFactSoundClip.name), 1u);
}

TEST(Chests, TheHorseCollectsAChestByTouchingItAndItIsNotPlacedAgainAfterAReload) {
    Game g;
    g.Start();
    g.Seconds(1.5);
    SimManager& sm = g.sm();
    platform::Vec3 at = sm.fossilSpawnPoints[0]->transform().position();
    // Here the chest is collected by contact alone: the horse is put on the spawn point and
    // CollectFossil is not called by the test.
    g.Place(platform::Vec3(at.x, 0.2f, at.z), 10);
    EXPECT_TRUE(sm.chestsFound[0]);
    EXPECT_EQ(Chests(g)[0], nullptr);

    // Ends the running game while the store lives on, so the next Start reads what was saved.
    // References into the old game, sm among them, must not be used after this.
    g.host.reset();
    g.Start();
    // The full placing time passes again, so a missing chest 0 means it was left out and not
    // merely that it was still to come.
    g.Seconds(1.5);
    std::vector<platform::GameObject*> chests = Chests(g);
    EXPECT_EQ(chests[0], nullptr);
    EXPECT_TRUE(g.sm().chestsFound[0]);
    for (size_t i = 1; i < 12; ++i)
        EXPECT_NE(chests[i], nullptr) << i;
    g.Call("ShowAttributesPanel");
    EXPECT_TRUE(g.sm().treasureChestSprites[0]->enabled());
    EXPECT_FALSE(g.sm().treasureChestSprites[1]->enabled());
}

} // namespace
