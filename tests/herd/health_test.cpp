// Herd members' progression and health on the real scene: start-up restoring a stored herd, the
// experience share, levelling and growing up, points, blows, death, the countdown and revival, targets.
#include <gtest/gtest.h>

#include "core/save_keys.h"
#include "herd/mate_death_timer.h"
#include "herd_fixture.h"
#include "platform/hud/widget.h"
#include "platform/render/renderer.h"

namespace herd_test {
namespace {

// Checks herd members' progression and health by seeding a save, launching the real scene, calling
// the hub (`SimManager`) directly and reading the results back from three places: the hub's
// arrays, the member's own components and the store. Herd slots index the hub's arrays, while
// saved values are keyed by pack record, and several tests make the two numbers differ so that a
// mix-up shows. Seeding must come before the launch, since start-up is what reads the store. Each
// test gets a fresh fixture, so no herd carries over from one test to the next.
const SaveKeys kKeys(0, 0);

class HerdHealth : public ::testing::Test {
protected:
    // Each triple is herd slot, pack record, level. Tests needing a special pack mapping or colour
    // write those keys first and then call this, because it launches the game at the end.
    void StartWith(std::initializer_list<std::array<int, 3>> members) {
        game.store->SetInt(kKeys.Slot(SaveKeys::kCustomizedWolf), 1);
        game.store->SetInt(kKeys.Slot(SaveKeys::kSeenInstructions), 1);
        // The age follows from the level: 14 is stored as age 1, a foal, and 15 as age 0, grown. A
        // foal stored with any other colour than 0 needs its own `StoreMember` call.
        for (const auto& m : members)
            StoreMember(*game.store, m[0], m[1], m[2], m[2] < 15 ? 1 : 0);
        game.Start();
        game.Seconds(0.2); // the second stage of start-up
    }
    MateBehaviorController& Member(int k) {
        MateBehaviorController* m = game.sm().MateAt(k);
        EXPECT_NE(m, nullptr) << "no member in slot " << k;
        return *m;
    }
    // Constructed but not launched, which leaves the store open for seeding until a test starts
    // it.
    Game game;
};

// The levels 14 and 15 sit on either side of growing up, so the age, tag and hatched checks below
// switch between slots 1 and 2.
TEST_F(HerdHealth, StartUpRestoresAStoredHerdOfFiveFollowingNearTheHorse) {
    StartWith({{0, 1, 1}, {1, 2, 14}, {2, 3, 15}, {3, 4, 60}, {4, 5, 100}});
    Vec3 horse = game.position();
    const int levels[] = {1, 14, 15, 60, 100};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(testing::Message() << "slot " << k);
        MateBehaviorController& m = Member(k);
        EXPECT_EQ(m.mateOrderIndex, k);
        EXPECT_EQ(game.sm().mateCurrentLevel[static_cast<size_t>(k)], levels[k]);
        EXPECT_TRUE(game.sm().mateAliveStatus[static_cast<size_t>(k)]);
        EXPECT_LE(Horizontal(m.transform().position(), horse), 3.0f);
        EXPECT_TRUE(m.isBonded);
        EXPECT_EQ(m.isHatched, levels[k] >= 15);
        EXPECT_EQ(m.curAgeIndex, levels[k] < 15 ? 1 : 0);
        EXPECT_EQ(m.gameObject().tag(), levels[k] < 15 ? "Puppy" : "Mate");
        EXPECT_EQ(m.myAggressiveBehavior->myLevel, levels[k]);
        EXPECT_NE(m.Mode(), "dead");
    }
    // Close by, every member wanders; once the horse walks off they all follow it.
    game.Place(horse + Vec3(0, 0, 30), 2);
    // The horse now stands 30 units off, well past the 12 at which a wandering member takes up
    // following; the half second gives the members time to notice.
    game.Seconds(0.5);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(Member(k).Mode(), "following") << "slot " << k;
}

// Stored numbers are untrusted: levels out of range are clamped, a broken pack mapping reads as the identity,
// a colour outside the table as the first colour.
TEST_F(HerdHealth, StartUpTakesOutOfRangeLevelsAndRecordsSafely) {
    platform::KeyValueStore& s = *game.store;
    StoreMember(s, 0, 1, 0);
    StoreMember(s, 1, 2, 500);
    StoreMember(s, 2, 3, -7, 0, 99);
    s.SetInt(kKeys.PackIndex(4), 9); // slot 3's record: out of range, so the mapping is not a permutation
    // Slot 3 is marked as filled but no level is stored for it. With the mapping back at the
    // identity it reads record 4, and the missing level comes out as 1.
    s.SetInt(kKeys.HasMate(3), 1);
    game.Start();
    game.Seconds(0.2);
    SimManager& sm = game.sm();
    EXPECT_EQ(sm.packIndexOrganization, (std::array<int, 6>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(sm.mateCurrentLevel[0], 1);
    EXPECT_EQ(sm.mateCurrentLevel[1], 200);
    EXPECT_EQ(sm.mateCurrentLevel[2], 1);
    EXPECT_EQ(sm.mateCurrentLevel[3], 1);
    EXPECT_EQ(Member(2).mateMatIndex, 0);
    EXPECT_FALSE(Member(2).unicornHorn->activeSelf());
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Member(k).Mode(), "following") << "slot " << k;
}

TEST_F(HerdHealth, ExperienceShareGoesToEachMembersOwnRecord) {
    // Herd slot 0 holds pack record 3 and slot 1 record 1: the shares must land on those records' keys.
    game.store->SetInt(kKeys.PackIndex(3), 2);
    // With record 2 already moved to pack index 3, the two members complete the mapping 0, 3, 1,
    // 2, 4, 5. It has to stay a permutation, or start-up would fall back to the identity and the
    // shares would go to other records.
    StoreMember(*game.store, 0, 3, 4);
    StoreMember(*game.store, 1, 1, 4);
    game.Start();
    game.Seconds(0.2);
    SimManager& sm = game.sm();
    struct Case {
        int gain;
        int share;
    };
    // A member's share is a fifth of the gain with the remainder dropped: 4 gives 0, 150 gives 30,
    // 999 gives 199. The sum of 229 stays below the next level, so no level-up resets the count
    // midway.
    int total = 0;
    for (Case c : {Case{4, 0}, Case{150, 30}, Case{999, 199}}) {
        SCOPED_TRACE(testing::Message() << "gain " << c.gain);
        int before = sm.mateCurExperience[0];
        sm.GainExperience(c.gain, "");
        total += c.share;
        EXPECT_EQ(sm.mateCurExperience[0], before + c.share);
        EXPECT_EQ(game.store->GetInt(kKeys.Member(3, SaveKeys::kWolfExperience)), sm.mateCurExperience[0]);
        EXPECT_EQ(game.store->GetInt(kKeys.Member(1, SaveKeys::kWolfExperience)), sm.mateCurExperience[1]);
    }
    EXPECT_EQ(sm.mateCurExperience[0], total);
    // Record 2 belongs to an empty herd slot, so sharing must not create a key for it.
    EXPECT_FALSE(game.store->HasKey(kKeys.Member(2, SaveKeys::kWolfExperience)));
}

TEST_F(HerdHealth, LevellingRaisesHealthRequirementAndStrength) {
    StartWith({{0, 1, 1}});
    SimManager& sm = game.sm();
    sm.mateCurExperience[0] = 0;
    sm.GainExperience(4995, ""); // a share of 999: not yet the 1000 of level 1
    EXPECT_EQ(sm.mateCurrentLevel[0], 1);
    // A gain of 5 is a share of 1, which takes 999 to exactly 1000: reaching the requirement is
    // enough, and the count starts again from 0.
    sm.GainExperience(5, "");
    EXPECT_EQ(sm.mateCurrentLevel[0], 2);
    EXPECT_EQ(sm.mateCurExperience[0], 0);
    EXPECT_EQ(sm.mateExperienceToNextLevel[0], 1500);
    EXPECT_EQ(game.store->GetInt(kKeys.Member(1, SaveKeys::kWolfLevel)), 2);
    struct Case {
        int level;
        int health;
    };
    // Level-up gives ceil(200 x ((L - 1) / 6 + 1)).
    for (Case c : {Case{6, 367}, Case{7, 400}}) {
        // Experience is filled to the requirement before each call, so every pass gains one level.
        // At level 6 the formula gives 366.67, rounded up to 367; at level 7 it gives exactly 400.
        while (sm.mateCurrentLevel[0] < c.level) {
            sm.mateCurExperience[0] = sm.mateExperienceToNextLevel[0];
            sm.MateGainLevel(0);
        }
        EXPECT_EQ(sm.mateMaxHealth[0], c.health) << "level " << c.level;
        EXPECT_EQ(sm.mateCurrentHealth[0], c.health);
        EXPECT_EQ(Member(0).myAggressiveBehavior->myLevel, c.level);
    }
    // At level 7 the bite is ceil(2 x (6 / 5 + 1)) = ceil(4.4) = 5.
    EXPECT_EQ(Member(0).myAggressiveBehavior->attackDamage, 5);
}

// Start-up gives a level 6 member 400 health, while levelling up to 6 gives 367, so the expected
// number depends on how the member reached its level.
TEST_F(HerdHealth, ReloadedMemberHasTheStartUpHealth) {
    StartWith({{0, 1, 6}});
    EXPECT_EQ(game.sm().mateMaxHealth[0], 400);
    EXPECT_EQ(game.sm().mateCurrentHealth[0], 400);
}

TEST_F(HerdHealth, FoalGrowsUpAtFifteenButTheFounderKeepsItsLooks) {
    // The founder sits in herd slot 1 and the horse of record 2 is played (switching swaps records).
    game.store->SetInt(kKeys.PackIndex(0), 2);
    // Colour 14 is stored so that the horn can be checked once the foal is grown; the member
    // restored with colour 0 in the out-of-range test has none. Together with the line above and
    // `StartWith`, this swaps records 0 and 2 and leaves record 1 in slot 0.
    StoreMember(*game.store, 0, 1, 14, 1, 14);
    StartWith({{1, 0, 14}});
    SimManager& sm = game.sm();
    MateBehaviorController& foal = Member(0);
    MateBehaviorController& founder = Member(1);
    ASSERT_EQ(foal.curAgeIndex, 1);
    ASSERT_EQ(founder.curAgeIndex, 1);
    // Both go from 14 to 15 in the same way, so the record is what sets them apart: record 0, the
    // founder, stays a foal.
    for (int k = 0; k < 2; ++k) {
        sm.mateCurExperience[static_cast<size_t>(k)] = sm.mateExperienceToNextLevel[static_cast<size_t>(k)];
        sm.MateGainLevel(k);
    }
    EXPECT_EQ(foal.curAgeIndex, 0);
    EXPECT_EQ(foal.gameObject().tag(), "Mate");
    EXPECT_TRUE(foal.isHatched);
    EXPECT_EQ(foal.myRenderer->meshName, "mateAdultType0");
    EXPECT_FLOAT_EQ(foal.myIdleBehavior->speedCoefficient, 1.0f);
    EXPECT_TRUE(foal.unicornHorn->activeSelf());
    EXPECT_FLOAT_EQ(foal.transform().localScale().x, 1.07f);
    EXPECT_EQ(game.store->GetInt(kKeys.Member(1, SaveKeys::kWolfAge)), 0);
    EXPECT_EQ(founder.curAgeIndex, 1);
    EXPECT_EQ(founder.gameObject().tag(), "Puppy");
    EXPECT_FALSE(founder.isHatched);

    // Grown, the member now joins a herd attack.
    GameObject& target = game.scene().CreateObject("Target");
    foal.StartFighting(&target, false);
    EXPECT_EQ(foal.Mode(), "fighting");
}

TEST_F(HerdHealth, PointsAtTheMembersLevelsGoToItsRecord) {
    game.store->SetInt(kKeys.PackIndex(2), 1); // herd slot 0 holds record 2, slot 1 (empty) record 1
    StartWith({{0, 2, 1}});
    SimManager& sm = game.sm();
    auto count = [&](const char* name) { return game.store->GetInt(kKeys.Member(2, name)); };
    int stat = 0, buff = 0, skill = 0;
    // The expected totals are rebuilt level by level: stat points at 3, 6, ... 90, buff points at
    // 5, 8, ... 62, skill points at 10, 20, ... 50. Comparing at every level catches a point
    // granted at the wrong level, which the final totals would hide.
    for (int level = 2; level <= 100; ++level) {
        sm.mateCurExperience[0] = sm.mateExperienceToNextLevel[0];
        sm.MateGainLevel(0);
        ASSERT_EQ(sm.mateCurrentLevel[0], level);
        stat += level >= 3 && level <= 90 && level % 3 == 0;
        buff += level >= 5 && level <= 62 && (level - 2) % 3 == 0;
        skill += level >= 10 && level <= 50 && level % 10 == 0;
        ASSERT_EQ(count(SaveKeys::kAvailableStatPoints), stat) << "level " << level;
        ASSERT_EQ(count(SaveKeys::kAvailableBuffPoints), buff) << "level " << level;
        ASSERT_EQ(count(SaveKeys::kAvailableSkillPoints), skill) << "level " << level;
    }
    EXPECT_EQ(stat, 30);
    EXPECT_EQ(buff, 20);
    EXPECT_EQ(skill, 5);
    // The played horse's own counts are untouched.
    EXPECT_EQ(sm.availableStatPoints, 0);
    EXPECT_FALSE(game.store->HasKey(kKeys.Member(0, SaveKeys::kAvailableStatPoints)));
}

TEST_F(HerdHealth, BlowsAreReducedByTheHealthStat) {
    StartWith({{0, 1, 20}});
    SimManager& sm = game.sm();
    sm.stat_1_EffectIncreaseAmount[1] = 50;
    int before = sm.mateCurrentHealth[0];
    GameObject& wolf = game.scene().CreateObject("Wolf");
    EXPECT_FALSE(sm.MateHit(&wolf, 100, 0));
    // With an effect of 50, a blow of 100 costs 66: 100 / 1.5 = 66.67, fraction dropped. `MateHit`
    // returns false because the member survives.
    EXPECT_EQ(sm.mateCurrentHealth[0], before - 66);
    EXPECT_FLOAT_EQ(sm.mateHealthSlider[0]->value(),
                    static_cast<float>(before - 66) / static_cast<float>(sm.mateMaxHealth[0]));
}

TEST_F(HerdHealth, KilledMemberCountsDownAndComesBackFollowingAtFullHealth) {
    StartWith({{0, 1, 20}});
    SimManager& sm = game.sm();
    MateBehaviorController& mate = Member(0);
    GameObject& wolf = game.scene().CreateObject("Wolf");
    sm.mateCurrentHealth[0] = 1;
    EXPECT_TRUE(sm.MateHit(&wolf, 1, 0));
    EXPECT_FALSE(sm.mateAliveStatus[0]);
    EXPECT_EQ(sm.mateCurrentHealth[0], 0);
    EXPECT_EQ(mate.Mode(), "dead");
    // Blows on the dead change nothing and are reported as lethal.
    EXPECT_TRUE(sm.MateHit(&wolf, 50, 0));
    EXPECT_EQ(sm.mateCurrentHealth[0], 0);

    // The countdown lives on its own object, which lets it go on after the member's object is
    // switched off.
    MateDeathTimer* timer = sm.mateDeathTimers[0].Get();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->gameObject().activeInHierarchy());
    game.Frames(1);
    EXPECT_EQ(timer->timerLabel->text, "0:29");
    // Nobody picks the dead as a target.
    EXPECT_EQ(sm.GetRandomMateIndex(), -1);
    EXPECT_EQ(sm.GetClosestPackMember(mate.transform().position()), &game.horse().transform());

    // The fallen body stays for about 8 seconds. The next wait brings the total to just over 29,
    // where the label already shows 0:00 but the member is still dead; the last second passes 30
    // and revives it.
    game.Seconds(8.1);
    EXPECT_FALSE(mate.gameObject().activeSelf());
    game.Seconds(21.0);
    EXPECT_FALSE(sm.mateAliveStatus[0]);
    EXPECT_EQ(timer->timerLabel->text, "0:00");
    game.Seconds(1.0);
    EXPECT_TRUE(sm.mateAliveStatus[0]);
    EXPECT_TRUE(mate.gameObject().activeSelf());
    EXPECT_FALSE(timer->gameObject().activeSelf());
    EXPECT_EQ(sm.mateCurrentHealth[0], sm.mateMaxHealth[0]);
    EXPECT_FLOAT_EQ(sm.mateHealthSlider[0]->value(), 1.0f);
    EXPECT_EQ(mate.Mode(), "following");
    EXPECT_TRUE(mate.canAct);
}

TEST_F(HerdHealth, EmptySlotsIgnoreHerdSlotOperations) {
    StartWith({{0, 1, 20}});
    SimManager& sm = game.sm();
    GameObject& wolf = game.scene().CreateObject("Wolf");
    // Slots 1 and 4 are empty, -1 and 5 lie outside the five slots. A blow on any of them reports
    // lethal, as one on the dead does, yet changes nothing.
    for (int k : {1, 4, -1, 5}) {
        SCOPED_TRACE(testing::Message() << "slot " << k);
        EXPECT_TRUE(sm.MateHit(&wolf, 500, k));
        sm.MateKilled(k);
        sm.ReactivateMate(k);
        sm.MateGainLevel(k);
    }
    EXPECT_EQ(sm.mateCurrentLevel, (std::array<int, 5>{20, 1, 1, 1, 1}));
    EXPECT_EQ(sm.mateCurrentHealth[1], 200);
    // Empty slots read as alive too, so this flag alone does not tell whether a slot holds a
    // member.
    EXPECT_EQ(sm.mateAliveStatus, (std::array<bool, 5>{true, true, true, true, true}));
    EXPECT_FALSE(sm.mateDeathTimers[1]->gameObject().activeSelf());
}

// The level cut-off lies between 4 and 5, well below growing up at 15, so the level 5 foal in slot
// 1 can be a target.
TEST_F(HerdHealth, WildAnimalsPickOnlyFollowingLivingGrownEnoughMembers) {
    StartWith({{0, 1, 4}, {1, 2, 5}, {2, 3, 30}});
    SimManager& sm = game.sm();
    Vec3 horse = game.position();
    Member(0).transform().SetPosition(horse + Vec3(1, 0, 0));
    Member(1).transform().SetPosition(horse + Vec3(20, 0, 0));
    Member(2).transform().SetPosition(horse + Vec3(30, 0, 0));
    Vec3 probe = horse + Vec3(25, 0, 0);
    // Level 4 is never picked; slot 1 is nearest the probe, then slot 2.
    EXPECT_EQ(sm.GetClosestPackMember(probe), &Member(1).transform());
    // The pick is random, so it is repeated to give slot 0 a fair chance of turning up wrongly.
    for (int i = 0; i < 20; ++i) {
        int pick = sm.GetRandomMateIndex();
        EXPECT_TRUE(pick == 1 || pick == 2) << pick;
    }
    // Only the hub's flag is cleared; the choice of target goes by it, without the member itself
    // being told to stop.
    sm.mateIsFollowing[1] = false;
    EXPECT_EQ(sm.GetClosestPackMember(probe), &Member(2).transform());
    sm.mateIsFollowing[2] = false;
    // Slot 0 still follows but is below the level cut-off, so nobody is left: the random pick
    // gives -1 and the closest pack member falls back to the horse.
    EXPECT_EQ(sm.GetRandomMateIndex(), -1);
    EXPECT_EQ(sm.GetClosestPackMember(probe), &game.horse().transform());
}

} // namespace
} // namespace herd_test
