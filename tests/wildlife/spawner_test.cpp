// Spawners woken and put to sleep by the spawn sphere on the player, through the real trigger volumes.
#include <algorithm>

#include "wild_fixture.h"

namespace {

using namespace wild_test;
using platform::ObjectRef;

// 150 units from a spawn point at the origin, past both the largest sphere radius, 70, and the 25
// units within which an animal counts as near the player.
const Vec3 kFarAway(0, 0, -150);

// kinds is pasted into the JSON as it stands, so it must be an array literal such as "[1]". Its
// numbers are indexes into the SimManager's forestAnimalList.
std::string Animals(const std::string& name, Vec3 at, const std::string& kinds) {
    return SpawnPoint(
        name, at,
        R"({"type": "ProximityEnemySpawner", "mySpawnType": "animal", "canForceSpawnMainAnimal": false,
                          "spawnableAnimalIndexes": )" +
            kinds + "}");
}

// Compares object identity, not kind or name, so another deer from the same pool does not count.
bool Holds(const std::vector<ObjectRef>& batch, const GameObject* a) {
    return std::any_of(batch.begin(), batch.end(), [a](const ObjectRef& r) { return r.Get() == a; });
}

TEST(WildSpawners, TheSphereWakesASpawnerAndLeavingHandsTheBatchBackAfterTheCheck) {
    WildWorld w({Animals("Deer", {0, 0, 0}, "[1]")});
    w.Settle();
    auto* s = w.Spawner<ProximityEnemySpawner>("Deer");
    EXPECT_FALSE(s->isActive);
    // Forty units puts the spawner inside the sphere but keeps the player beyond the 25 units that
    // would make the animals busy by nearness alone.
    w.MovePlayer(Vec3(0, 0, -40));
    w.Frames(3);
    ASSERT_TRUE(s->isActive);
    ASSERT_FALSE(s->myDinos.empty());
    for (const ObjectRef& a : s->myDinos) {
        Vec3 p = a->transform().position();
        EXPECT_LE(std::abs(p.x), 3.0f + 0.5f); // placed within 3, then free to graze a little
        EXPECT_LE(std::abs(p.z), 3.0f + 0.5f);
        EXPECT_EQ(a->GetComponent<EnemyIdleBehavior>()->initPosition, Vec3(0.0f));
    }
    // With a single spawner in the world, the global list and the batch must match; a difference
    // would mean an animal listed twice or not at all.
    EXPECT_EQ(w.sm->allEnemiesList.size(), s->myDinos.size());

    w.MovePlayer(kFarAway);
    // 9.5 s and then 1 s more bracket the check, which comes ten seconds after the sphere leaves.
    // Until then the whole batch stays out.
    w.Seconds(9.5f);
    EXPECT_TRUE(s->isActive);
    EXPECT_FALSE(w.sm->allEnemiesList.empty());
    w.Seconds(1.0f);
    EXPECT_FALSE(s->isActive);
    EXPECT_TRUE(s->myDinos.empty());
    EXPECT_EQ(w.sm->forestAnimalList[1].amountInPool, 3);
    w.ExpectPoolsConsistent();
}

TEST(WildSpawners, ComingBackWithinTenSecondsKeepsTheBatch) {
    WildWorld w({Animals("Deer", {0, 0, 0}, "[1]")});
    w.Settle();
    auto* s = w.Spawner<ProximityEnemySpawner>("Deer");
    w.MovePlayer(Vec3(0, 0, -40));
    w.Frames(3);
    // A copy of the references, so the later comparison shows the same animals in the same order
    // and not merely an equal number of new ones.
    std::vector<ObjectRef> batch = s->myDinos;
    ASSERT_FALSE(batch.empty());
    w.MovePlayer(kFarAway);
    w.Seconds(5.0f);
    // Back after 5 s, halfway to the check. The pending check must then find the player present
    // and leave the batch alone.
    w.MovePlayer(Vec3(0, 0, -40));
    w.Seconds(30.0f); // well past every check the departure started
    EXPECT_TRUE(s->isActive);
    EXPECT_EQ(s->myDinos, batch);
    for (const ObjectRef& a : batch)
        EXPECT_TRUE(a->activeSelf());
    // Leaving a second time must start a check of its own; the first departure, which came to
    // nothing, may not block it.
    w.MovePlayer(kFarAway);
    w.Seconds(11.0f);
    EXPECT_FALSE(s->isActive);
    w.ExpectPoolsConsistent();
}

TEST(WildSpawners, TheBatchStaysOutWhileAnAnimalIsBusyOrNearThePlayer) {
    WildWorld w({Animals("Deer", {0, 0, 0}, "[1]")});
    w.Settle();
    auto* s = w.Spawner<ProximityEnemySpawner>("Deer");
    w.MovePlayer(Vec3(0, 0, -40));
    w.Frames(3);
    ASSERT_FALSE(s->myDinos.empty());
    GameObject* deer = s->myDinos.front().Get();
    w.MovePlayer(kFarAway);
    Controller(deer)->isGrabbed = true; // carried off by the player
    // Long enough for more than two ten-second waits. One busy animal holds back the whole batch,
    // and each check that finds it busy has to be followed by another.
    w.Seconds(25.0f);
    EXPECT_TRUE(s->isActive);
    Controller(deer)->isGrabbed = false;
    // Nothing but the repeated check can notice that the deer was put down, since the player does
    // not cross the sphere again. A check that gave up after its first refusal would leave the
    // spawner active for good.
    w.Seconds(21.0f);
    EXPECT_FALSE(s->isActive);
    EXPECT_TRUE(w.sm->IsPooled(*deer));
}

TEST(WildSpawners, ActiveMeansBusyCarriedOrStrictlyNearerThanTwentyFive) {
    WildWorld w;
    w.Settle();
    // Taken straight from the pool without a spawner, so no check cycle can send the deer home
    // while its state is being read.
    GameObject* deer = w.sm->GetDinosaurs({1}, false).front().Get();
    EnemyBehaviorController* c = Controller(deer);
    w.MovePlayer(Vec3(0, 0, 0));
    deer->transform().SetPosition(Vec3(0, 0, 25.0f));
    EXPECT_FALSE(c->CheckIsActive());
    deer->transform().SetPosition(Vec3(0, 0, 24.99f));
    EXPECT_TRUE(c->CheckIsActive());
    // At 60 units nearness is ruled out, so from here on the result depends on the behaviour
    // alone: fleeing counts as active, idling does not, fighting does.
    deer->transform().SetPosition(Vec3(0, 0, 60.0f));
    c->Flee(false);
    EXPECT_TRUE(c->CheckIsActive());
    deer->GetComponent<EnemyEvasiveBehavior>()->ReturnToIdle();
    EXPECT_FALSE(c->CheckIsActive());
    c->ActivateAgressiveBehavior(true);
    EXPECT_TRUE(c->CheckIsActive());
}

// Three ways to an empty batch: two spawn types that supply nothing without a boss, and an animal
// kind whose pool cannot meet its maximum. Being active follows the sphere and not the batch, so
// all three still report active.
TEST(WildSpawners, SpawnersOfOtherTypesWithoutBossesTakeNothingAndStayActive) {
    WildWorld w(
        {SpawnPoint("Pups", {0, 0, 0}, R"({"type": "ProximityEnemySpawner", "mySpawnType": "babyEnemy"})"),
         SpawnPoint("Fish", {10, 0, 0}, R"({"type": "ProximityEnemySpawner", "mySpawnType": "fish"})"),
         Animals("Short", {-10, 0, 0}, "[5]")});
    w.Settle();
    // A reference, so the next line changes the real pool. It has to happen before the player
    // comes near, because the spawner draws its animals when it wakes.
    auto& bears = w.sm->forestAnimalList[5];
    bears.maxToSpawn = 4; // more than its three copies: it never supplies
    w.MovePlayer(Vec3(0, 0, -30));
    w.Frames(3);
    for (const char* name : {"Pups", "Fish", "Short"}) {
        SCOPED_TRACE(name);
        auto* s = w.Spawner<ProximityEnemySpawner>(name);
        EXPECT_TRUE(s->isActive);
        EXPECT_TRUE(s->myDinos.empty());
    }
    EXPECT_TRUE(w.sm->allEnemiesList.empty());
    // The full stock, 30 + 2 + 4 = 36. A failed draw must not leave animals half taken from a
    // pool.
    EXPECT_EQ(w.InPools(), 10 * 3 + 2 + 4);
}

// Animals are reused, so the same deer can pass from one spawner to another while the first still
// has a check pending. That late check must not pull it out of the second spawner's batch.
TEST(WildSpawners, ASpawnerHandsBackOnlyTheAnimalsItStillOwns) {
    WildWorld w({Animals("First", {0, 0, 0}, "[1]"), Animals("Second", {0, 0, 120}, "[1]")});
    w.Settle();
    auto* first = w.Spawner<ProximityEnemySpawner>("First");
    auto* second = w.Spawner<ProximityEnemySpawner>("Second");
    w.MovePlayer(Vec3(0, 0, -40));
    w.Frames(3);
    ASSERT_FALSE(first->myDinos.empty());
    GameObject* deer = first->myDinos.front().Get();
    // Beaten and back in its pool on its own, then moved to the front of the pool.
    ASSERT_TRUE(Combat(deer)->Bitten(1, false, true, false, false));
    w.sm->ReturnDinosaur(deer);
    auto& deerPool = w.sm->forestAnimalList[1];
    // Draws animals until the deer is next in line. The loop ends because the deer was returned to
    // this very pool just before.
    while (deerPool.pooledDinos.front().Get() != deer)
        w.sm->TakeFromPool(deerPool);
    // With minimum and maximum both 1, the second spawner takes exactly one animal, the one at the
    // front.
    deerPool.minToSpawn = deerPool.maxToSpawn = 1;
    // The player walks over to the second spawner, which takes the same deer out again.
    w.MovePlayer(Vec3(0, 0, 100));
    w.Frames(3);
    // The player now stands 20 units from the second spawner and 100 from the first, so one wakes
    // while the other starts its countdown.
    ASSERT_TRUE(second->isActive);
    ASSERT_TRUE(Holds(second->myDinos, deer));
    w.Seconds(25.0f); // the first spawner's check cycle ends
    EXPECT_FALSE(first->isActive);
    EXPECT_TRUE(deer->activeSelf());
    EXPECT_FALSE(w.sm->IsPooled(*deer));
    EXPECT_TRUE(Holds(second->myDinos, deer));
    w.ExpectPoolsConsistent();
}

TEST(WildSpawners, AnAnimalLeftInAHomeLeavesItsSpawner) {
    WildWorld w({Animals("Deer", {0, 0, 0}, "[1]")});
    w.Settle();
    auto* s = w.Spawner<ProximityEnemySpawner>("Deer");
    w.MovePlayer(Vec3(0, 0, -40));
    w.Frames(3);
    GameObject* deer = s->myDinos.front().Get();
    // The flag on the SimManager says that the player is in a home. It has to be set while the
    // animal is picked up and put down, because that is when the animal takes it over.
    w.sm->isInDen = true;
    Controller(deer)->Grabbed();
    Controller(deer)->Released();
    w.sm->isInDen = false;
    // The manager's flag is already false again here, so the animal must have kept a mark of its
    // own.
    EXPECT_TRUE(Controller(deer)->isInDen);
    w.MovePlayer(kFarAway);
    w.Seconds(11.0f);
    // The deer is still out, yet it no longer holds the spawner awake, nor is it handed back to
    // the pool with the others.
    EXPECT_FALSE(s->isActive);
    EXPECT_TRUE(deer->activeSelf());
    EXPECT_FALSE(w.sm->IsPooled(*deer));
    w.ExpectPoolsConsistent();
}

TEST(WildSpawners, ASpawnPointSwitchedOffHandsEverythingBackAtOnce) {
    WildWorld w(
        {Animals("Deer", {0, 0, 0}, "[1]"),
         SpawnPoint("Alpha", {0, 0, 10},
                    R"({"type": "ProximityEnemySpawner", "mySpawnType": "babyEnemy", "spawnBoss": true,
                                "bossPrefab": "BossAlpha", "numOfBosses": 1})")});
    w.Settle();
    auto* deer = w.Spawner<ProximityEnemySpawner>("Deer");
    auto* alpha = w.Spawner<ProximityEnemySpawner>("Alpha");
    w.MovePlayer(Vec3(0, 0, -35));
    w.Frames(3);
    ASSERT_FALSE(deer->myDinos.empty());
    GameObject* fleeing = deer->myDinos.front().Get();
    Controller(fleeing)->Flee(false); // busy: a check cycle would keep it out
    GameObject* boss = alpha->myBoss.front().Get();
    Controller(boss)->ActivateAgressiveBehavior(true);
    // No time passes between switching the points off and the checks below, so the cleanup must
    // happen within SetActive itself and must ignore that both animals are busy.
    w.Find("Deer")->SetActive(false);
    w.Find("Alpha")->SetActive(false);
    EXPECT_FALSE(deer->isActive);
    EXPECT_TRUE(deer->myDinos.empty());
    EXPECT_TRUE(w.sm->IsPooled(*fleeing));
    EXPECT_FALSE(boss->activeSelf());
    EXPECT_FALSE(Combat(boss)->enabled());
    w.ExpectPoolsConsistent();
}

TEST(WildSpawners, TheSpawnSphereFollowsTheGraphicsQuality) {
    WildWorld w;
    w.Settle();
    auto* sphere = w.scene().FindWithTag("SpawnEnabler")->GetComponent<platform::SphereCollider>();
    EXPECT_EQ(w.sm->enemySpawnCollider.Get(), sphere);
    // As a child of the player the sphere moves along with him, which is what wakes and releases
    // the spawners in the other tests.
    EXPECT_EQ(sphere->transform().parent(), &w.player->transform());
    // The order makes the radius grow from 40 to 70 and then shrink to 50, so a change in either
    // direction has to take effect.
    const std::pair<SimManager::GraphicsQuality, float> cases[] = {
        {SimManager::GraphicsQuality::low, 40.0f},
        {SimManager::GraphicsQuality::high, 70.0f},
        {SimManager::GraphicsQuality::medium, 50.0f}};
    for (auto [quality, radius] : cases) {
        w.sm->curGraphicsSettings = quality;
        // The setting is a plain field; the new radius is applied when the next frame runs, not on
        // assignment.
        w.Frames(1);
        EXPECT_FLOAT_EQ(sphere->radius(), radius);
    }
}

TEST(WildSpawners, BarnSheepLandWithinOneAndTwoUnitsAndGoHome) {
    WildWorld w({SpawnPoint("Barn", {0, 0, 0}, R"({"type": "ProximityBarnSpawner"})")});
    w.Settle();
    auto* s = w.Spawner<ProximityBarnSpawner>("Barn");
    w.MovePlayer(Vec3(0, 0, -40));
    // Only two frames, so the sheep have hardly moved from where they were placed; the 0.2 below
    // allows for that little.
    w.Frames(2);
    ASSERT_TRUE(s->isActive);
    ASSERT_GE(s->myDinos.size(), 2u);
    for (const ObjectRef& a : s->myDinos) {
        EXPECT_TRUE(Controller(a.Get())->isBarnAnimal);
        EXPECT_LE(std::abs(a->transform().position().x), 1.0f + 0.2f);
        EXPECT_LE(std::abs(a->transform().position().z), 2.0f + 0.2f);
    }
    w.MovePlayer(kFarAway);
    w.Seconds(11.0f);
    EXPECT_FALSE(s->isActive);
    EXPECT_EQ(w.sm->barnAnimal.amountInPool, 4);
    w.ExpectPoolsConsistent();
}

// The spawn types babyEnemy and fish bring no animals of their own, so only bosses come out here.
TEST(WildSpawners, BossGroupsOfOneAndTwo) {
    WildWorld w(
        {SpawnPoint("Alpha", {0, 0, 0},
                    R"({"type": "ProximityEnemySpawner", "mySpawnType": "babyEnemy", "spawnBoss": true,
                                "bossPrefab": "BossAlpha", "numOfBosses": 1})"),
         SpawnPoint("Grizzlies", {0, 0, 200},
                    R"({"type": "ProximityEnemySpawner", "mySpawnType": "fish", "spawnBoss": true,
                                "bossPrefab": "BossGrizzly", "numOfBosses": 2})")});
    w.Settle();
    auto* alpha = w.Spawner<ProximityEnemySpawner>("Alpha");
    auto* grizzlies = w.Spawner<ProximityEnemySpawner>("Grizzlies");
    w.MovePlayer(Vec3(0, 0, -45));
    w.Frames(3);
    ASSERT_EQ(alpha->myBoss.size(), 1u);
    GameObject* boss = alpha->myBoss.front().Get();
    EXPECT_TRUE(Combat(boss)->isBoss);
    EXPECT_TRUE(alpha->CheckIfAllBosssesDead()); // a group of one counts as beaten whatever its state
    EXPECT_EQ(Combat(boss)->mySpawner.Get(), alpha);

    // Forty units from the second group and 160 from the first, so only the grizzlies wake.
    w.MovePlayer(Vec3(0, 0, 160));
    w.Frames(3);
    ASSERT_EQ(grizzlies->myBoss.size(), 2u);
    GameObject* g0 = grizzlies->myBoss[0].Get();
    GameObject* g1 = grizzlies->myBoss[1].Get();
    // Unlike a group of one, a group of two looks at the state of its bosses, and both are still
    // alive.
    EXPECT_FALSE(grizzlies->CheckIfAllBosssesDead());
    // One boss waking wakes the group.
    Controller(g0)->ActivateAgressiveBehavior(true);
    EXPECT_TRUE(Combat(g0)->enabled());
    EXPECT_TRUE(Combat(g1)->enabled());
    // This call defeats the boss although the amount is only 1. The group counts as beaten only
    // after the second boss has fallen too.
    ASSERT_TRUE(Combat(g0)->Bitten(1, false, true, false, false));
    EXPECT_FALSE(grizzlies->CheckIfAllBosssesDead());
    ASSERT_TRUE(Combat(g1)->Bitten(1, false, true, false, false));
    EXPECT_TRUE(grizzlies->CheckIfAllBosssesDead());
    w.Seconds(12.0f);
    EXPECT_TRUE(g0->activeSelf()); // bosses never sink away

    // Leaving puts the group to sleep; coming back wakes the same bosses at the spawn point, fresh.
    w.MovePlayer(kFarAway);
    w.Seconds(11.0f);
    EXPECT_FALSE(g0->activeSelf());
    EXPECT_FALSE(g1->activeSelf());
    w.MovePlayer(Vec3(0, 0, 160));
    w.Frames(3);
    ASSERT_EQ(grizzlies->myBoss.size(), 2u);
    // The same objects come back in the same order: a sleeping boss is kept and reset, not
    // replaced by a new one. That is why dead has to be cleared and the position restored.
    EXPECT_EQ(grizzlies->myBoss[0].Get(), g0);
    EXPECT_TRUE(g0->activeSelf());
    EXPECT_FALSE(Combat(g0)->dead);
    EXPECT_NEAR(platform::math::Distance(g0->transform().position(), Vec3(0, 0, 200)), 0.0f, 0.5f);
}

} // namespace
