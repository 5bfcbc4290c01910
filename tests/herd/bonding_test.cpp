// Winning a wild horse over and foals: when the bond is offered, the calls, what a recruit is saved with,
// and births that never take a slot they may not.
#include <gtest/gtest.h>

#include <array>

#include "herd_fixture.h"
#include "platform/hud/follow_widget.h"
#include "platform/hud/widget.h"
#include "platform/render/renderer.h"
#include "wildlife/enemy_aggressive_script.h"
#include "wildlife/enemy_behavior_controller.h"

namespace herd_test {
namespace {

// Recruits wild horses and breeds foals in a running game, then compares the live herd, the panels
// on screen and the saved keys. The player's level is set first because it decides how many herd
// slots are open. A bond then runs either through UpdateTargetEnemy with a weakened horse and
// three right answers, or through FoundMate and the MakeBond button; a foal comes from a BreedBaby
// entry point. Both end in the same herd slots and store, so several tests play one against the
// other. GoogleTest builds a new fixture, and so a new game, for each test.
class Bonding : public ::testing::Test {
protected:
    void SetUp() override { game.Start(); }
    SimManager& sm() { return game.sm(); }
    platform::KeyValueStore& store() { return sm().store(); }
    SaveKeys keys() { return sm().Keys(); }
    // An unset reference counts as hidden, and testing it first keeps activeSelf from being
    // reached through nothing.
    bool Shown(const platform::ObjectRef& o) { return o && o->activeSelf(); }

    // The default coat 6 and mane 2 differ, so a recruit saved with the two swapped would fail the
    // checks on stored colours. The scene owns the horse; callers get a reference to it.
    GameObject& WildHorse(int level = 8, int gender = 1, int age = 0, int coat = 6, int mane = 2) {
        GameObject* o = game.scene().Spawn("WildHorse", game.position() + Vec3(0, 0, 4));
        // EXPECT and not ASSERT, because ASSERT leaves by a bare return, which a function
        // returning a reference cannot compile.
        EXPECT_NE(o, nullptr);
        o->SetActive(true); // out in the world, as a spawner leaves it
        auto* wild = o->GetComponent<EnemyBehaviorController>();
        wild->genderIndex = gender;
        wild->ageIndex = age;
        wild->typeIndex = 1;
        wild->maneTypeIndex = 0;
        wild->myMatIndex = coat;
        wild->myManeMatIndex = mane;
        o->GetComponent<EnemyAggressiveScript>()->myLevel = level;
        return *o;
    }
    // A member in herd slot k as bonding leaves one.
    void Occupy(int slot) {
        // Sets both the live reference and the stored HasMate key, so the slot reads as taken from
        // either side. No level or looks are stored for this member.
        MateBehaviorController& mate = game.Spawn(game.position() + Vec3(-2, 0, 2), slot);
        sm().mateAnimals[static_cast<size_t>(slot)] = &mate.gameObject();
        store().SetInt(keys().HasMate(slot), 1);
    }
    // The asked action is read again on every pass, so the answer stays right when the previous
    // one led to a new question. It does not check that a bond is open, which lets tests use it
    // after the panel has closed.
    void AnswerRight(int times) {
        for (int i = 0; i < times; ++i)
            sm().CheckBondAction(sm().bondActionIndex);
    }

    Game game;
};

TEST_F(Bonding, OfferedAtHalfHealthOrLessToAWildHorseWithASlotFree) {
    struct Case {
        float health;
        bool wildHorse;
        int playerLevel;
        bool offered;
    };
    // Each refusal breaks one condition while the others hold: 0.51 is just over the inclusive
    // limit of 0.5, a wolf is no wild horse, and level 4 is one short of the first slot.
    const Case cases[] = {
        {0.5f, true, 5, true},   {0.2f, true, 5, true},  {0.51f, true, 5, false},
        {0.5f, false, 5, false}, {0.5f, true, 4, false}, // no slot unlocked yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "health " << c.health << " horse " << c.wildHorse << " level " << c.playerLevel);
        sm().curLevel = c.playerLevel;
        GameObject* target =
            c.wildHorse ? &WildHorse() : game.scene().Spawn("Wolf", game.position() + Vec3(0, 0, 4));
        ASSERT_NE(target, nullptr);
        sm().UpdateTargetEnemy(target, "", c.health);
        EXPECT_EQ(sm().isBonding, c.offered);
        EXPECT_EQ(Shown(sm().bondPanel), c.offered);
        if (c.offered) {
            EXPECT_EQ(sm().bondCompletion, 0);
            EXPECT_EQ(sm().bondPanelFollowScript->target()->gameObject().name(), "DamageTextPosition")
                << "kept over the horse's damage text";
            for (const auto& light : sm().bondPanelCompletionSprites)
                EXPECT_EQ(light->spriteName, "toggleNormal");
            const auto& asked = sm().possibleBondActions[static_cast<size_t>(sm().bondActionIndex)];
            EXPECT_EQ(sm().bondPanelLabel->text, asked.actionName + " to Bond!");
            EXPECT_EQ(sm().bondPanelActionSprite->spriteName, asked.actionSpriteName);
        }
        // The cases share one game, so the panel is closed and the target destroyed here; an offer
        // left open could otherwise be taken for the next case's.
        sm().HideBondPanel();
        game.scene().Destroy(*target);
        game.Frames(1);
    }
}

TEST_F(Bonding, WrongCallsChangeNothingAndThreeRightOnesRecruit) {
    sm().curLevel = 5;
    GameObject& horse = WildHorse(8);
    sm().UpdateTargetEnemy(&horse, "", 0.4f);
    ASSERT_TRUE(sm().isBonding);
    for (int answer = 0; answer < 2; ++answer) {
        SCOPED_TRACE(answer);
        int asked = sm().bondActionIndex;
        // With an index of 0 or 1, subtracting it from 1 gives the other action, so this is a
        // wrong answer whichever was asked.
        sm().CheckBondAction(1 - asked);
        EXPECT_EQ(sm().bondCompletion, answer);
        EXPECT_EQ(sm().bondActionIndex, asked) << "a wrong call asks nothing new";
        AnswerRight(1);
        EXPECT_EQ(sm().bondCompletion, answer + 1);
        // Lights fill from the left: after the second right answer (answer is 1), lights 0 and 1
        // are lit and light 2 is still normal.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sm().bondPanelCompletionSprites[static_cast<size_t>(i)]->spriteName,
                      i <= answer ? "toggleLit" : "toggleNormal");
    }
    // Two right answers must leave the slot empty, so it is the third that recruits.
    EXPECT_FALSE(sm().mateAnimals[0]);
    AnswerRight(1);
    game.Frames(1);
    EXPECT_FALSE(sm().isBonding);
    EXPECT_FALSE(Shown(sm().bondPanel));
    ASSERT_TRUE(sm().mateAnimals[0]);
    auto* mate = sm().mateAnimals[0]->GetComponent<MateBehaviorController>();
    EXPECT_EQ(mate->Mode(), "following");
    EXPECT_EQ(mate->mateOrderIndex, 0);
    EXPECT_EQ(mate->mateMatIndex, 6);
    EXPECT_FALSE(sm().curBondTarget);
    EXPECT_FALSE(horse.activeSelf()) << "the wild horse went back to its pool";
    EXPECT_EQ(sm().announcementLabel->text, "Horse added to herd!");
    EXPECT_TRUE(Shown(sm().mateFilledPanels[0]));
    EXPECT_FALSE(sm().animalNames[1].empty());

    // Position 0 of the mapping is the played horse, so herd slot k sits at position k + 1; slot 0
    // is looked up at position 1.
    const int record = sm().packIndexOrganization[1];
    // The default of -1 sets a missing key apart from a stored 0, which is the expected value for
    // age and mane type.
    auto stored = [&](const char* name) { return store().GetInt(keys().Member(record, name), -1); };
    EXPECT_EQ(store().GetInt(keys().HasMate(0)), 1);
    EXPECT_EQ(stored(SaveKeys::kWolfGender), 1);
    EXPECT_EQ(stored(SaveKeys::kWolfAge), 0);
    EXPECT_EQ(stored(SaveKeys::kWolfColor), 6);
    EXPECT_EQ(stored(SaveKeys::kWolfManeColor), 2);
    EXPECT_EQ(stored(SaveKeys::kWolfType), 1);
    EXPECT_EQ(stored(SaveKeys::kWolfManeType), 0);
    float pitch = store().GetFloat(keys().Member(record, SaveKeys::kWolfPitch));
    EXPECT_GE(pitch, 0.8f);
    EXPECT_LE(pitch, 1.2f);
    EXPECT_FALSE(store().HasKey(keys().Member(record, SaveKeys::kWolfTint))) << "a recruit is not tinted";

    // Calls once the panel is closed count for nothing.
    AnswerRight(3);
    EXPECT_FALSE(sm().mateAnimals[1]);
}

TEST_F(Bonding, RecruitedLevelIsClampedAndPaysItsStartingPoints) {
    struct Case {
        int wildLevel;
        int level;
        int stat, buff, skill;
    };
    // Levels are held between 5 and 100: wild 3 and 4 both join at 5, 12 stays 12, and 102 drops
    // to 100. The points follow from the clamped level, not the wild one.
    const Case cases[] = {{3, 5, 1, 2, 0}, {4, 5, 1, 2, 0}, {12, 12, 4, 4, 1}, {102, 100, 30, 20, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wild level " << c.wildLevel);
        EXPECT_EQ(SimManager::BondStatPoints(c.level), c.stat);
        EXPECT_EQ(SimManager::BondBuffPoints(c.level), c.buff);
        EXPECT_EQ(SimManager::BondSkillPoints(c.level), c.skill);
    }
    // Both ends through a real bond: a wild foal of 3 joins as a level 5 foal, a 102 joins at 100.
    sm().curLevel = 15;
    // The first bond fills slot 0, so the second lands in slot 1. Slot 0 takes the lowest case as
    // a foal (age 1), slot 1 the highest as an adult.
    for (int slot : {0, 1}) {
        const Case& c = slot == 0 ? cases[0] : cases[3];
        SCOPED_TRACE(testing::Message() << "wild level " << c.wildLevel);
        GameObject& horse = WildHorse(c.wildLevel, 0, slot == 0 ? 1 : 0);
        sm().UpdateTargetEnemy(&horse, "", 0.5f);
        AnswerRight(3);
        ASSERT_TRUE(sm().mateAnimals[static_cast<size_t>(slot)]);
        const int record = sm().packIndexOrganization[static_cast<size_t>(slot) + 1];
        EXPECT_EQ(sm().mateCurrentLevel[static_cast<size_t>(slot)], c.level);
        EXPECT_TRUE(sm().mateAliveStatus[static_cast<size_t>(slot)]);
        EXPECT_EQ(store().GetInt(keys().Member(record, SaveKeys::kWolfLevel)), c.level);
        EXPECT_EQ(store().GetInt(keys().Member(record, SaveKeys::kAvailableStatPoints)), c.stat);
        EXPECT_EQ(store().GetInt(keys().Member(record, SaveKeys::kAvailableBuffPoints)), c.buff);
        EXPECT_EQ(store().GetInt(keys().Member(record, SaveKeys::kAvailableSkillPoints)), c.skill);
        auto* mate = sm().mateAnimals[static_cast<size_t>(slot)]->GetComponent<MateBehaviorController>();
        EXPECT_EQ(mate->curAgeIndex, slot == 0 ? 1 : 0);
        // The flag turns on from level 15, so the level 5 foal has it off and the level 100 adult
        // has it on.
        EXPECT_EQ(mate->isHatched, c.level >= 15);
    }
}

TEST_F(Bonding, ABondIntoTheLastSlotCompletesTheHerd) {
    sm().curLevel = 60;
    game.Seconds(3.0); // the achievements load after start-up
    // Filling slots 0 to 3 leaves slot 4 as the one place the bond can go.
    for (int k = 0; k < 4; ++k)
        Occupy(k);
    GameObject& horse = WildHorse();
    sm().UpdateTargetEnemy(&horse, "", 0.5f);
    AnswerRight(3);
    ASSERT_TRUE(sm().mateAnimals[4]);
    EXPECT_EQ(sm().currentBondIndex, 4);
    EXPECT_TRUE(store().HasKey(keys().SlotIndexed(SaveKeys::kAchievement, 6)));
    // A full herd is offered no more bonds.
    GameObject& another = WildHorse();
    // A health of 0.3 would earn an offer if a slot were free, so the refusal comes from the full
    // herd. FoundMate, the other way to a bond, must refuse as well.
    sm().UpdateTargetEnemy(&another, "", 0.3f);
    EXPECT_FALSE(sm().isBonding);
    sm().FoundMate(&another);
    EXPECT_FALSE(Shown(sm().bondButton));
}

TEST_F(Bonding, TheBondButtonRecruitsOnlyAHorseStillThere) {
    sm().curLevel = 5;
    GameObject& horse = WildHorse();
    sm().FoundMate(&horse);
    EXPECT_TRUE(Shown(sm().bondButton));
    sm().LeftMate();
    EXPECT_FALSE(Shown(sm().bondButton));
    sm().FoundMate(&horse);
    // Beaten before the button was pressed: nothing joins.
    horse.GetComponent<EnemyAggressiveScript>()->dead = true;
    // The call itself succeeds even though no horse joins, so the refusal has to be read from the
    // herd, the store and the button.
    ASSERT_TRUE(game.scene().entryPoints().Call("MakeBond"));
    EXPECT_FALSE(sm().mateAnimals[0]);
    EXPECT_FALSE(store().HasKey(keys().HasMate(0)));
    EXPECT_FALSE(Shown(sm().bondButton));

    // A living horse found afterwards can still be recruited: the earlier refusal leaves nothing
    // behind that blocks the button.
    GameObject& other = WildHorse();
    sm().FoundMate(&other);
    ASSERT_TRUE(game.scene().entryPoints().Call("MakeBond"));
    EXPECT_TRUE(sm().mateAnimals[0]);
}

TEST_F(Bonding, AFoalIsBornIntoAFreeSlotWithRandomLooksAndNoTint) {
    // Level 15 opens slots 0 and 1. Slot 0 holds the parent and slot 1 is free; the entry points
    // count from one, so BreedBaby2 fills slot 1.
    sm().curLevel = 15;
    Occupy(0);
    const int n = static_cast<int>(sm().alternateAdultColors.size());
    // Foals draw from all but the last three colours, so there must be more than three for a draw
    // to exist.
    ASSERT_GT(n, 3);
    // Occupy writes the slot directly, so the breed buttons are refreshed by hand before they are
    // checked.
    sm().RefreshMateInfo();
    ASSERT_TRUE(Shown(sm().mateBreedButtons[1]));
    ASSERT_TRUE(game.scene().entryPoints().Call("BreedBaby2"));
    ASSERT_TRUE(sm().mateAnimals[1]);
    GameObject* foal = sm().mateAnimals[1].Get();
    auto* mate = foal->GetComponent<MateBehaviorController>();
    const int record = sm().packIndexOrganization[2];
    auto stored = [&](const char* name) { return store().GetInt(keys().Member(record, name), -1); };
    EXPECT_EQ(stored(SaveKeys::kWolfLevel), 1);
    EXPECT_EQ(stored(SaveKeys::kWolfAge), 1);
    EXPECT_LT(stored(SaveKeys::kWolfColor), n - 3);
    EXPECT_LT(stored(SaveKeys::kWolfManeColor), n - 3);
    // A missing key would read as -1 and pass the upper bound, so this lower bound is what shows a
    // coat was stored.
    EXPECT_GE(stored(SaveKeys::kWolfColor), 0);
    EXPECT_EQ(store().GetInt(keys().HasMate(1)), 1);
    EXPECT_EQ(sm().mateCurrentLevel[1], 1);
    EXPECT_EQ(mate->curAgeIndex, 1);
    EXPECT_EQ(mate->myRenderer->sharedMaterial(0)->color, platform::Color::White());
    EXPECT_EQ(mate->myRenderer->sharedMaterial(1)->color, platform::Color::White());
    EXPECT_FALSE(mate->isHatched) << "a foal does not fight";
    EXPECT_EQ(sm().announcementLabel->text, "You had a foal!");
    EXPECT_FALSE(Shown(sm().mateBreedButtons[1]));

    // A second tap on the same button, or one on a locked slot, changes nothing.
    auto before = store().All();
    // Slot 1 is now taken and slot 2 is still locked at level 15. Comparing the whole store also
    // catches a stray write to some unrelated key.
    ASSERT_TRUE(game.scene().entryPoints().Call("BreedBaby2"));
    ASSERT_TRUE(game.scene().entryPoints().Call("BreedBaby3"));
    EXPECT_EQ(sm().mateAnimals[1].Get(), foal);
    EXPECT_FALSE(sm().mateAnimals[2]);
    EXPECT_EQ(store().All(), before);
}

TEST_F(Bonding, NoFoalWithoutAParent) {
    // Level 5 opens slot 0, so the birth is refused for want of a herd member and not because the
    // slot is locked.
    sm().curLevel = 5;
    ASSERT_TRUE(game.scene().entryPoints().Call("BreedBaby1"));
    EXPECT_FALSE(sm().mateAnimals[0]);
    EXPECT_FALSE(store().HasKey(keys().HasMate(0)));
}

TEST_F(Bonding, AFoalTakingTheLastSlotClosesTheBondPanel) {
    sm().curLevel = 15; // slots 0 and 1
    Occupy(0);
    GameObject& horse = WildHorse();
    sm().UpdateTargetEnemy(&horse, "", 0.5f);
    ASSERT_TRUE(sm().isBonding);
    // Stops one answer short, so the bond is still open when the foal takes slot 1.
    AnswerRight(2);
    ASSERT_TRUE(game.scene().entryPoints().Call("BreedBaby2"));
    ASSERT_TRUE(sm().mateAnimals[1]);
    GameObject* foal = sm().mateAnimals[1].Get();
    EXPECT_FALSE(sm().isBonding);
    EXPECT_FALSE(Shown(sm().bondPanel));
    // Tries both ways of finishing the old bond, the third right answer and MakeBond itself;
    // neither may replace the foal.
    AnswerRight(1);
    sm().MakeBond();
    EXPECT_EQ(sm().mateAnimals[1].Get(), foal);
    EXPECT_TRUE(horse.activeSelf()) << "the wild horse stays wild";
}

// After switches the free slot's pack record need not be its herd slot plus one: the recruit's name is
// saved, shown and announced under the slot's own record, never over the played horse's.
TEST_F(Bonding, AfterASwitchTheRecruitIsNamedUnderItsSlotsRecord) {
    sm().curLevel = 15;
    auto bond = [&] {
        GameObject& horse = WildHorse();
        sm().UpdateTargetEnemy(&horse, "", 0.5f);
        AnswerRight(3);
    };
    bond(); // herd slot 0, record 1
    bond(); // herd slot 1, record 2
    ASSERT_TRUE(sm().mateAnimals[0] && sm().mateAnimals[1]);
    // Play as record 1, then as record 2: the founder ends up in herd slot 0, record 1 in herd slot 1.
    game.Call("PlayAsDog1");
    game.Call("PlayAsDog2");
    // Playing as herd slot k swaps positions 0 and k + 1: {0,1,2} becomes {1,0,2} after the first
    // switch and {2,0,1} after the second.
    ASSERT_EQ(sm().packIndexOrganization, (std::array<int, SimManager::kPackSlots>{2, 0, 1, 3, 4, 5}));
    const std::string played = "Played"; // a name no draw gives
    // The index is a pack position, not a record: position 0 is the played horse, which is record
    // 2 here.
    sm().SetNewName(played, 0);
    ASSERT_EQ(sm().animalNames[2], played);
    game.Call("ReleaseDog2"); // record 1 leaves; its place is free
    ASSERT_FALSE(sm().mateAnimals[1]);

    // The recruit takes herd slot 1, whose position 2 now maps to record 1. Using slot plus one as
    // the record would give 2 and overwrite the played horse's name.
    bond();
    ASSERT_TRUE(sm().mateAnimals[1]);
    const std::string name = sm().animalNames[1];
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(sm().animalNames[2], played);
    EXPECT_EQ(store().GetString(keys().Member(1, SaveKeys::kAnimalName)), name);
    EXPECT_EQ(store().GetString(keys().Member(2, SaveKeys::kAnimalName)), played);
    EXPECT_EQ(store().GetInt(keys().Member(1, SaveKeys::kWolfLevel)), 8);
    EXPECT_EQ(sm().mate_nameLabels[1]->text, name);
    // Labels go by herd slot and names by record; slot 0 holds the founder, record 0, since the
    // switches.
    EXPECT_EQ(sm().mate_nameLabels[0]->text, sm().animalNames[0]);
    bool announced = false;
    // The flag stays set once a match is found, so later events cannot clear it. The slot number
    // in the message counts from zero.
    for (const auto& [at, text] : game.scene().host().events)
        announced = announced || text == name + " joined the herd in slot 1";
    EXPECT_TRUE(announced);
}

} // namespace
} // namespace herd_test
