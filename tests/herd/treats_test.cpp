// Treats: counts and their labels, feeding the herd with its pause and the treat dropped ahead of the horse,
// the feeding achievements, a treat nobody can eat, and the herd joining the horse's meals.
#include <algorithm>
#include <limits>
#include <string>

#include "herd_fixture.h"
#include "platform/hud/widget.h"

namespace {

using namespace herd_test;

// This is a plain helper and not a gtest fixture, so a test creates it itself. The table tests
// make a new one for each row, which keeps counts, saves and herds from leaking between rows.
struct TreatGame : Game {
    // A herd of n members standing a few units around the horse, each in its herd slot.
    std::vector<MateBehaviorController*> Herd(int n) {
        std::vector<MateBehaviorController*> herd;
        Vec3 h = position();
        for (int k = 0; k < n; ++k) {
            // The members stand 4 units apart along x and 5 units back along z: slots 0, 1 and 2
            // get x offsets of -4, 0 and 4. The height is then taken from the ground at that spot,
            // plus half a unit.
            Vec3 at(h.x - 4.0f + 4.0f * static_cast<float>(k), 0.0f, h.z - 5.0f);
            at.y = GroundHeight(at) + 0.5f;
            MateBehaviorController& mate = Spawn(at, k);
            // The manager finds its members through this array, so a spawned member has to be
            // entered here under the same slot number it was spawned with.
            sm().mateAnimals[static_cast<size_t>(k)] = &mate.gameObject();
            herd.push_back(&mate);
        }
        return herd;
    }
    // Reads the saved value instead of the manager's memory, so a test using it also proves that
    // the achievement was written to the store.
    int Achieved(int a) { return store->GetInt(sm().Keys().SlotIndexed(SaveKeys::kAchievement, a)); }
};

TEST(Treats, CollectedTreatsCountAndShowTheirLabels) {
    TreatGame g;
    g.Start();
    SimManager& sm = g.sm();
    sm.GainTreat(1);
    sm.GainTreat(1);
    sm.GainTreat(2);
    sm.GainTreat(3); // not a kind
    EXPECT_EQ(sm.treatCounts, (std::array<int, 3>{0, 2, 1}));
    EXPECT_EQ(sm.treatCountLabels[0]->text, "0x");
    EXPECT_EQ(sm.treatCountLabels[1]->text, "2x");
    EXPECT_EQ(sm.treatCountLabels[2]->text, "1x");
    EXPECT_EQ(g.store->GetInt(sm.Keys().SlotIndexed(SaveKeys::kTreatCount, 1)), 2);

    // Counts come back with the slot.
    g.host.reset();
    // The store outlives the host, so the second start loads what the first one saved. The checks
    // ask g for its manager again, because sm was taken before the reset.
    g.Start();
    EXPECT_EQ(g.sm().treatCounts, (std::array<int, 3>{0, 2, 1}));
    EXPECT_EQ(g.sm().treatCountLabels[1]->text, "2x");
}

TEST(Treats, AFedTreatIsDroppedAheadAndTheWholeHerdWalksOverAndEatsIt) {
    TreatGame g;
    g.Start();
    g.Seconds(0.5);
    SimManager& sm = g.sm();
    std::vector<MateBehaviorController*> herd = g.Herd(3);
    sm.GainTreat(0);
    sm.GainTreat(0);
    const int experience = sm.curExperience;
    // The drop point and the travel times below are worked out before feeding, while the members
    // still stand where they were placed.
    const Vec3 ahead = g.position() + g.horse().transform().forward() * 1.5f;

    // Starts above the 2-second cap on a walk, so the first member's time always replaces it. The
    // earliest arrival matters because that member's meal removes the treat for the whole herd.
    float firstArrival = 10.0f;
    for (MateBehaviorController* mate : herd)
        firstArrival =
            std::min(firstArrival, MateBehaviorController::TreatTravelTime(
                                       platform::math::Distance(mate->transform().position(), ahead)));
    // The numbers in the call names start at one and the treat kinds at zero: FeedTreat1 spends
    // treatCounts[0].
    g.Call("FeedTreat1");
    EXPECT_EQ(sm.treatCounts[0], 1);
    EXPECT_EQ(sm.treatCountLabels[0]->text, "1x");
    EXPECT_EQ(sm.totalTreatsFed, 1);
    EXPECT_EQ(g.store->GetInt(sm.Keys().Slot(SaveKeys::kTotalTreatsFed)), 1);
    EXPECT_EQ(g.store->GetInt(sm.Keys().SlotIndexed(SaveKeys::kTreatCount, 0)), 1);
    EXPECT_EQ(sm.curExperience, experience + 100);
    // Held as an ObjectRef so that the test can ask later whether the treat still exists. A plain
    // pointer could not tell once the object is destroyed.
    platform::ObjectRef treat = herd[0]->curTreat;
    ASSERT_TRUE(treat);
    EXPECT_LT(platform::math::Distance(treat->transform().position(), ahead), 1e-3f);
    for (MateBehaviorController* mate : herd) {
        EXPECT_EQ(mate->curTreat.Get(), treat.Get());
        EXPECT_FALSE(mate->canAct) << "walking to the treat";
    }

    // One second later the pause still holds: nothing is dropped or spent.
    g.Seconds(1.0);
    g.Call("FeedTreat1");
    EXPECT_EQ(sm.treatCounts[0], 1);
    EXPECT_EQ(sm.totalTreatsFed, 1);
    // On level ground the members start less than 8 units from the drop point, a walk of under 0.8
    // s, so one second is enough for the whole herd.
    for (MateBehaviorController* mate : herd)
        EXPECT_LT(Horizontal(mate->transform().position(), ahead), 1.0f) << "every member reached it";

    // The first to start eating removes it 1.5 s later.
    g.Seconds(firstArrival + 1.4 - 1.0);
    EXPECT_TRUE(treat);
    g.Seconds(0.2);
    EXPECT_FALSE(treat);

    // After the 5-second pause the next treat drops.
    g.Seconds(5.05 - (firstArrival + 1.6));
    EXPECT_TRUE(sm.canSpawnTreat);
    g.Call("FeedTreat1");
    EXPECT_EQ(sm.treatCounts[0], 0);
    EXPECT_EQ(sm.totalTreatsFed, 2);
}

TEST(Treats, NothingIsSpentWhenNoMemberCanEat) {
    struct Case {
        const char* what;
        int members;
        bool killThem;
        bool noTreat;
    };
    const Case cases[] = {
        {"an empty herd", 0, false, false},
        {"only dead members", 2, true, false},
        {"no treat of that kind", 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TreatGame g;
        g.Start();
        g.Seconds(0.5);
        SimManager& sm = g.sm();
        std::vector<MateBehaviorController*> herd = g.Herd(c.members);
        if (c.killThem)
            for (size_t k = 0; k < herd.size(); ++k) {
                herd[k]->Killed();
                // Killed() acts on the member, and the manager's own record of who is alive is set
                // by hand to agree with it.
                sm.mateAliveStatus[k] = false;
            }
        if (!c.noTreat)
            sm.GainTreat(2);
        const int experience = sm.curExperience;
        // Counted after the herd is spawned and right before the call, with no frame run in
        // between, so a treat dropped by the call would show as a difference.
        const size_t objects = g.scene().objectCount();
        g.Call("FeedTreat3");
        EXPECT_EQ(sm.treatCounts[2], c.noTreat ? 0 : 1);
        EXPECT_EQ(sm.totalTreatsFed, 0);
        // A refused feeding must not start the pause, or the player would wait for a treat that
        // was never dropped.
        EXPECT_TRUE(sm.canSpawnTreat);
        EXPECT_EQ(sm.curExperience, experience);
        // Asks for the key itself, since a total of 0 written by mistake would otherwise look the
        // same as no write.
        EXPECT_FALSE(g.store->HasKey(sm.Keys().Slot(SaveKeys::kTotalTreatsFed)));
        EXPECT_EQ(g.scene().objectCount(), objects) << "no treat dropped";
    }
}

TEST(Treats, CountsAtTheirLimitInATamperedSaveStayThere) {
    constexpr int kMax = std::numeric_limits<int>::max();
    TreatGame g;
    // The keys are built by hand because the values must be in the store before Start() loads
    // them, when there is no manager to ask yet.
    const SaveKeys keys(0, 0);
    g.store->SetInt(keys.SlotIndexed(SaveKeys::kTreatCount, 0), kMax);
    g.store->SetInt(keys.Slot(SaveKeys::kTotalTreatsFed), kMax);
    g.Start();
    g.Seconds(0.5);
    SimManager& sm = g.sm();
    // Adding one to the largest int would overflow, which is undefined behaviour in C++, so the
    // count has to stay where it is. The total of treats fed keeps the same rule below, while the
    // count itself can still go down.
    sm.GainTreat(0);
    EXPECT_EQ(sm.treatCounts[0], kMax);
    EXPECT_EQ(sm.treatCountLabels[0]->text, std::to_string(kMax) + "x");
    g.Herd(1);
    g.Call("FeedTreat1");
    EXPECT_EQ(sm.treatCounts[0], kMax - 1) << "the treat is still fed";
    EXPECT_EQ(sm.totalTreatsFed, kMax);
    EXPECT_EQ(g.store->GetInt(keys.Slot(SaveKeys::kTotalTreatsFed)), kMax);
}

TEST(Treats, FeedingAchievementsAtTheirThresholds) {
    struct Case {
        int fedBefore;
        int achievement; // completed by the next treat, or -1
    };
    // Achievements 13 to 17 complete on the 5th, 25th, 50th, 100th and 500th treat. The rows
    // starting at 5 and 500 go one past a threshold and complete nothing, even though the total
    // was set directly and the achievement was never granted.
    const Case cases[] = {{4, 13}, {5, -1}, {24, 14}, {49, 15}, {99, 16}, {499, 17}, {500, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fedBefore << " treats fed before");
        TreatGame g;
        g.Start();
        g.Seconds(0.5);
        SimManager& sm = g.sm();
        g.Herd(1);
        sm.GainTreat(0);
        sm.totalTreatsFed = c.fedBefore;
        g.Call("FeedTreat1");
        EXPECT_EQ(sm.totalTreatsFed, c.fedBefore + 1);
        // Checks the whole range for each row, so an achievement granted too early shows up as
        // well as a missing one.
        for (int a = 13; a <= 17; ++a)
            EXPECT_EQ(g.Achieved(a), a == c.achievement ? 1 : 0) << "achievement " << a;
    }
}

TEST(Treats, TheFollowingHerdJoinsAMealUnlessAYoungAnimalIsPlayed) {
    struct Case {
        int playedRecord;
        int level;
        bool joins;
    };
    // Record 0 joins even at level 1, while record 1 is held back at level 4 and joins from level
    // 5.
    const Case cases[] = {{0, 1, true}, {1, 4, false}, {1, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "record " << c.playedRecord << " level " << c.level);
        TreatGame g;
        g.Start();
        g.Seconds(0.5);
        SimManager& sm = g.sm();
        std::vector<MateBehaviorController*> herd = g.Herd(3);
        sm.mateIsFollowing[1] = false; // told to stay home
        herd[2]->Killed();
        sm.mateAliveStatus[2] = false;
        // Swaps the played record into entry 0, so each record still appears once: record 1 gives
        // 1, 0 at the front. For record 0 both lines write the same entry and change nothing.
        sm.packIndexOrganization[0] = c.playedRecord;
        sm.packIndexOrganization[static_cast<size_t>(c.playedRecord)] = 0;
        sm.curLevel = c.level;
        platform::GameObject& food = g.scene().CreateObject("Food");
        food.transform().SetPosition(g.position() + Vec3(0, 0, 2));
        sm.MakeFamilyEat(&food);
        EXPECT_EQ(!herd[0]->canAct, c.joins);
        EXPECT_TRUE(herd[1]->canAct) << "a member told to stay home keeps away";
        EXPECT_EQ(herd[0]->curTreat.Get(), nullptr) << "a shared meal is not the member's to remove";
        // Long enough for a wrongly removed meal to show. By the dropped treat's timing, member 0
        // would walk about 8 units in 0.8 s and remove the food 1.5 s later, at 2.3 s.
        g.Seconds(3.0);
        EXPECT_FALSE(food.isDestroyed());
    }
}

} // namespace
