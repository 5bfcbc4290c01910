// The pools: filling at start-up, lending batches, taking animals back, and resetting the world's animals.
#include <map>

#include "platform/physics/rigidbody.h"
#include "world/smooth_look_at.h"

#include "wild_fixture.h"

namespace {

using namespace wild_test;
using platform::ObjectRef;

// Checks the bookkeeping of the animal pools from filling to lending, hand-back and reset. Batches
// are drawn through the manager and given back, while amountInPool, allEnemiesList and the
// animals' own state are compared after the steps. KindOf, Draws and Drain support the tests of
// the kind search: Drain makes a kind short, Draws counts what many draws bring, and KindOf names
// the kind by its controller's index, or -1 without a controller. Worlds must have finished
// filling before a draw, and drawn batches go back between repeated draws so that the pools do not
// run down.
int KindOf(GameObject* a) {
    EnemyBehaviorController* c = Controller(a);
    return c ? c->enemyIndex : -1;
}

TEST(WildPools, StartUpFillsEveryPoolThenWakesTheSpawnPointsOneByOne) {
    WildWorld w(
        {SpawnPoint("A", {0, 0, 300}, R"({"type": "ProximityEnemySpawner", "mySpawnType": "babyEnemy"})"),
         SpawnPoint("B", {20, 0, 300}, R"({"type": "ProximityEnemySpawner", "mySpawnType": "babyEnemy"})")});
    w.Frames(2);
    // Filling is spread over frames: after two of them it must still be going on.
    EXPECT_FALSE(w.sm->spawningComplete);
    w.Settle();
    for (size_t k = 0; k < w.sm->forestAnimalList.size(); ++k) {
        SCOPED_TRACE(k);
        const auto& kind = w.sm->forestAnimalList[k];
        EXPECT_EQ(kind.amountInPool, 3);
        for (GameObject* a : w.PoolAnimals(kind))
            EXPECT_EQ(KindOf(a), static_cast<int>(k)); // the hand-back finds this pool again
    }
    EXPECT_EQ(w.sm->crocodileList[0].amountInPool, 2);
    EXPECT_EQ(w.sm->barnAnimal.amountInPool, 4);
    EXPECT_TRUE(Controller(w.sm->barnAnimal.pooledDinos.front().Get())->isBarnAnimal);
    // Nothing is on loan yet, so waking the two spawn points lent no animals.
    EXPECT_TRUE(w.sm->allEnemiesList.empty());
    EXPECT_TRUE(w.Find("A")->activeSelf());
    EXPECT_TRUE(w.Find("B")->activeSelf());
    w.ExpectPoolsConsistent();
}

TEST(WildPools, SpawnPointsWakeATenthOfASecondApart) {
    WildWorld w(
        {SpawnPoint("A", {0, 0, 300}, R"({"type": "ProximityEnemySpawner", "mySpawnType": "babyEnemy"})"),
         SpawnPoint("B", {20, 0, 300}, R"({"type": "ProximityEnemySpawner", "mySpawnType": "babyEnemy"})")});
    // Steps by single frames, because Settle would run on past both wake-ups, as the test before
    // shows.
    while (!w.sm->spawningComplete)
        w.Frames(1);
    w.Frames(1);
    EXPECT_TRUE(w.Find("A")->activeSelf());
    EXPECT_FALSE(w.Find("B")->activeSelf());
    w.Seconds(0.1f);
    EXPECT_TRUE(w.Find("B")->activeSelf());
}

TEST(WildPools, TakeHandBackTwiceAndResetKeepTheBookkeeping) {
    WildWorld w;
    w.Settle();
    SimManager& sm = *w.sm;
    std::vector<ObjectRef> batch = sm.GetDinosaurs({3}, false); // wolves, 1 to 2
    ASSERT_FALSE(batch.empty());
    // The pool starts with three wolves, so a batch of two leaves one and a batch of one leaves
    // two.
    EXPECT_EQ(sm.forestAnimalList[3].amountInPool, 3 - static_cast<int>(batch.size()));
    for (const ObjectRef& a : batch) {
        EXPECT_TRUE(a->activeSelf());
        // A lent animal hangs under no parent; the pool is its parent just while it is home.
        EXPECT_EQ(a->transform().parent(), nullptr);
        EXPECT_TRUE(a->GetComponent<EnemyIdleBehavior>()->enabled());
        EXPECT_FALSE(a->GetComponent<platform::Collider>()->isTrigger());
    }
    EXPECT_EQ(sm.allEnemiesList.size(), batch.size());
    w.ExpectPoolsConsistent();

    GameObject* first = batch.front().Get();
    // Moved away first, so that the zero local position checked below must come from the
    // hand-back.
    first->transform().SetPosition(Vec3(5, 0, 5));
    sm.ReturnDinosaur(first);
    w.ExpectPoolsConsistent();
    int afterOne = sm.forestAnimalList[3].amountInPool;
    sm.ReturnDinosaur(first); // already home: nothing changes
    EXPECT_EQ(sm.forestAnimalList[3].amountInPool, afterOne);
    EXPECT_EQ(first->transform().localPosition(), Vec3(0.0f));
    // With a batch of two the count goes 3, 1, 2 and then 3. Counting the first wolf again would
    // give 4.
    sm.ReturnDinosaurs(batch); // the whole batch, the first one included again
    EXPECT_EQ(sm.forestAnimalList[3].amountInPool, 3);
    EXPECT_TRUE(sm.allEnemiesList.empty());
    w.ExpectPoolsConsistent();

    // Out again and reset: fights end and everyone goes home.
    batch = sm.GetDinosaurs({3}, false);
    ASSERT_FALSE(batch.empty());
    GameObject* wolf = batch.front().Get();
    // Gives the reset a target that is known and far from where the wolf stands.
    wolf->GetComponent<EnemyIdleBehavior>()->initPosition = Vec3(40, 0, 40);
    Controller(wolf)->ActivateAgressiveBehavior(true);
    ASSERT_TRUE(Combat(wolf)->enabled());
    sm.ResetDinosaurs();
    EXPECT_FALSE(Combat(wolf)->enabled());
    EXPECT_TRUE(wolf->GetComponent<EnemyIdleBehavior>()->enabled());
    // Home means initPosition here, not the pool: the wolf is back on its spot and idling.
    EXPECT_EQ(wolf->transform().position(), Vec3(40, 0, 40));
    w.ExpectPoolsConsistent();
}

TEST(WildPools, AHandedBackAnimalCarriesNoPendingStepsIntoItsNextBatch) {
    WildWorld w;
    w.Settle();
    SimManager& sm = *w.sm;
    GameObject* deer = sm.GetDinosaurs({1}, false).front().Get();
    Combat(deer)->DelayedDissapear(); // a disappearance 30 s later
    sm.ReturnDinosaur(deer);
    std::vector<ObjectRef> again;
    // The draw may bring other deer, so up to five batches are tried until this one is out again.
    // On the first pass the batch handed back is empty.
    for (int i = 0; i < 5 && !std::count(again.begin(), again.end(), ObjectRef(deer)); ++i) {
        sm.ReturnDinosaurs(again);
        again = sm.GetDinosaurs({1}, false);
    }
    ASSERT_TRUE(deer->activeSelf());
    w.MovePlayer(Vec3(0, 0, -150));
    deer->transform().SetPosition(Vec3(0, 0, 100)); // far from the player: a stale call would sink it
    // No time has passed since the delayed call was made, so 35 s covers its 30 s and leaves 5 s
    // for a sinking to show.
    w.Seconds(35.0f);
    EXPECT_TRUE(deer->activeSelf());
    EXPECT_FALSE(sm.IsPooled(*deer));
}

TEST(WildPools, AnAnimalHandedBackWhileCarriedOrFightingComesOutPlain) {
    WildWorld w;
    w.Settle();
    SimManager& sm = *w.sm;
    GameObject* wolf = sm.GetDinosaurs({3}, false).front().Get();
    Controller(wolf)->ActivateAgressiveBehavior(true); // looks at the player
    Controller(wolf)->Grabbed();                       // then eaten up while carried
    sm.ReturnDinosaur(wolf);
    // Everything below is read while the wolf is still pooled, so the hand-back has to do the
    // clearing, not the next draw.
    EXPECT_TRUE(sm.IsPooled(*wolf));
    EXPECT_FALSE(Controller(wolf)->isGrabbed);
    // Grabbing switches gravity off, so the hand-back must switch it on again.
    EXPECT_TRUE(wolf->GetComponent<platform::Rigidbody>()->useGravity());
    auto* look = wolf->GetComponent<SmoothLookAt>();
    EXPECT_FALSE(look->enabled());
    // The target has to be dropped as well, or the next borrower's wolf would still hold the
    // player it last looked at.
    EXPECT_FALSE(look->target);
    EXPECT_TRUE(wolf->GetComponent<platform::Collider>()->enabled());
}

TEST(WildPools, ScaleIsDrawnFromTheTemplateScaleNeverCompounded) {
    WildWorld w;
    w.Settle();
    SimManager& sm = *w.sm;
    // Were each draw to multiply the scale already there, an average factor of 1.25 would pass 1.5
    // on a deer's second trip (1.25 x 1.25 = 1.56). Twenty rounds make such growth plain.
    for (int round = 0; round < 20; ++round) {
        std::vector<ObjectRef> batch = sm.GetDinosaurs({1}, false);
        for (const ObjectRef& a : batch) {
            float s = a->transform().localScale().x;
            EXPECT_GE(s, 1.0f);
            EXPECT_LE(s, 1.5f);
            float pitch = a->GetComponent<platform::AudioSource>()->pitch;
            EXPECT_GE(pitch, 0.8f);
            EXPECT_LE(pitch, 1.2f);
        }
        sm.ReturnDinosaurs(batch);
    }
    std::vector<ObjectRef> sheep = sm.GetBarnAnimals();
    ASSERT_FALSE(sheep.empty());
    for (const ObjectRef& a : sheep) {
        EXPECT_GE(a->transform().localScale().x, 1.3f);
        EXPECT_LE(a->transform().localScale().x, 1.5f);
    }
}

// Draws many batches from one index list and counts which kind each came from (-1 for none).
std::map<int, int> Draws(WildWorld& w, const std::vector<int>& list, bool force, int n = 400) {
    std::map<int, int> seen;
    for (int i = 0; i < n; ++i) {
        std::vector<ObjectRef> batch = w.sm->GetDinosaurs(list, force);
        // The first animal speaks for the whole batch, since a batch is drawn from one kind.
        ++seen[batch.empty() ? -1 : KindOf(batch.front().Get())];
        // Given back at once, so that all the draws meet the same pool counts and a drained kind
        // stays drained.
        w.sm->ReturnDinosaurs(batch);
    }
    w.ExpectPoolsConsistent();
    return seen;
}

// Takes animals out until the kind holds fewer than its largest batch.
void Drain(WildWorld& w, int kind) {
    auto& d = w.sm->forestAnimalList[static_cast<size_t>(kind)];
    // Stops at maxToSpawn - 1: with three pooled and a largest batch of two, two are taken and one
    // stays. The animals taken are not kept for a hand-back, so the world should not be reused as
    // a full one.
    while (d.amountInPool >= d.maxToSpawn)
        ASSERT_NE(w.sm->TakeFromPool(d), nullptr);
}

TEST(WildPools, KindSearchRunsForwardOnlyAndForcesTheMainAnimal) {
    struct Case {
        const char* what;
        std::vector<int> list;
        std::vector<int> shortKinds;
        bool force;
        std::set<int> expected; // kinds (or -1, none) that may come out
        std::set<int> required; // of which these must appear in 400 draws
    };
    // In the first row a draw of 0 succeeds, while a draw of 1 moves on to 2, finds that short as
    // well and ends with nothing. Wrapping round would have brought kind 0 instead and left no -1.
    const Case cases[] = {
        {"drawn kind and all later ones short: nothing, no wrapping",
         {0, 1, 2},
         {1, 2},
         false,
         {0, -1},
         {0, -1}},
        {"a short kind passes on to the next one", {1, 2}, {1}, false, {2}, {2}},
        {"no forcing: kind 9 never comes from a list without it", {0, 1}, {}, false, {0, 1}, {0, 1}},
        {"forcing brings kind 9 about one time in ten", {0, 1}, {}, true, {0, 1, 9}, {0, 1, 9}},
        {"a short kind 9 searches on from the drawn position", {1}, {9}, true, {1, -1}, {1, -1}},
        {"invalid kind numbers supply nothing", {42, -3}, {}, false, {-1}, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case, because drained pools stay drained.
        WildWorld w;
        w.Settle();
        for (int k : c.shortKinds)
            Drain(w, k);
        std::map<int, int> seen = Draws(w, c.list, c.force);
        for (auto [kind, count] : seen)
            EXPECT_TRUE(c.expected.count(kind)) << "kind " << kind << " came out " << count << " times";
        // Must come after the loop over seen, since seen[kind] adds a zero entry for a kind that
        // never came out.
        for (int kind : c.required)
            EXPECT_GT(seen[kind], 0) << "kind " << kind << " never came out";
        if (c.force && c.required.count(9)) {
            // 400 draws at one in ten average 40 with a standard deviation of 6, so 20 either way
            // is more than three deviations.
            EXPECT_NEAR(seen[9], 40, 20);
        }
        // Asking for force leaves out the unforced rows that also require -1, where empty draws
        // have other causes and rates.
        if (c.force && c.required.count(-1)) {
            EXPECT_NEAR(seen[-1], 40, 20); // the forced draws, which find kind 9 short and nothing after
        }
    }
}

TEST(WildPools, BatchSizesCoverBothEndsAndAZeroBatchTakesNothing) {
    WildWorld w({}, {}, 5);
    w.Settle();
    auto& wolves = w.sm->forestAnimalList[3];
    wolves.minToSpawn = 1;
    wolves.maxToSpawn = 3;
    std::set<size_t> sizes;
    for (int i = 0; i < 200; ++i) {
        std::vector<ObjectRef> batch = w.sm->GetDinosaurs({3}, false);
        sizes.insert(batch.size());
        w.sm->ReturnDinosaurs(batch);
    }
    // Both 1 and 3 must turn up, so the upper bound is part of the range. At even odds, 200 draws
    // would practically never miss a size.
    EXPECT_EQ(sizes, (std::set<size_t>{1, 2, 3}));
    wolves.minToSpawn = 0;
    wolves.maxToSpawn = 0;
    // A largest batch of zero never counts as short, so this takes the path of a successful draw
    // that lends no animals.
    EXPECT_TRUE(w.sm->GetDinosaurs({3}, false).empty());
    w.ExpectPoolsConsistent();
}

TEST(WildPools, CrocodilesAndBarnAnimalsComeOnlyInWholeBatches) {
    WildWorld w;
    w.Settle();
    SimManager& sm = *w.sm;
    std::vector<ObjectRef> crocs = sm.GetCrocodile({0});
    ASSERT_EQ(crocs.size(), 1u);
    EXPECT_EQ(Controller(crocs.front().Get())->myEnemyType, EnemyBehaviorController::EnemyType::crocodile);
    EXPECT_TRUE(sm.GetCrocodile({5}).empty()); // no such crocodile kind
    std::vector<ObjectRef> more = sm.GetCrocodile({0});
    EXPECT_EQ(more.size(), 1u);
    EXPECT_TRUE(sm.GetCrocodile({0}).empty()); // the pool of two is out
    // The two crocodiles are out as separate batches, so the pool is whole again only after both
    // go back.
    sm.ReturnDinosaurs(crocs);
    sm.ReturnDinosaurs(more);
    EXPECT_EQ(sm.crocodileList[0].amountInPool, 2);

    sm.barnAnimal.minToSpawn = sm.barnAnimal.maxToSpawn = 5; // more than the four pooled sheep
    // Four sheep cannot fill a batch of five, and the answer is none at all rather than the four
    // there are. The count of 4 below shows that none slipped out.
    EXPECT_TRUE(sm.GetBarnAnimals().empty());
    EXPECT_EQ(sm.barnAnimal.amountInPool, 4);
    sm.barnAnimal.minToSpawn = sm.barnAnimal.maxToSpawn = 4;
    // The limit is inclusive: a batch may empty the pool exactly.
    EXPECT_EQ(sm.GetBarnAnimals().size(), 4u);
    w.ExpectPoolsConsistent();
}

} // namespace
