// A herd member fighting a wild animal: closing in, the first arrival's bite, circling, the bites and their
// critical hits, attack delays by the speed stat, and the animal beaten.
#include <vector>

#include "herd_fixture.h"
#include "wildlife/enemy_aggressive_script.h"

namespace {

using namespace herd_test;
using Fight = MateAggressiveScript;

constexpr int kWolves = 3;

// A grown member restored from the save into herd slot 0, so the hub knows its level, health and following
// as it knows any member's, and wild animals may pick it as a target.
struct FightGame : Game {
    explicit FightGame(int level = 15, uint64_t seed = 1) {
        store->SetInt(SaveKeys(0, 0).Slot(SaveKeys::kCustomizedWolf), 1);
        store->SetInt(SaveKeys(0, 0).Slot(SaveKeys::kSeenInstructions), 1);
        StoreMember(*store, 0, 1, level);
        Start(seed);
        Seconds(2.0);
    }
    // A wolf out of its pool, standing where it is put: it neither chases nor runs. The rest of its pack
    // goes back to the pool, so nothing else out there fights.
    GameObject* Wolf(Vec3 at) {
        std::vector<platform::ObjectRef> batch = sm().GetDinosaurs({kWolves}, false);
        EXPECT_FALSE(batch.empty());
        if (batch.empty())
            return nullptr;
        GameObject* wolf = batch.front().Get();
        batch.erase(batch.begin());
        sm().ReturnDinosaurs(batch);
        wolf->transform().SetPosition(Vec3(at.x, GroundHeight(at) + 0.2f, at.z));
        wolf->GetComponent<EnemyAggressiveScript>()->movementSpeed = 0.0f;
        return wolf;
    }
    // It is sent by hand and kept out of the herd's orders: any animal giving up on its target calls the
    // herd off, and a blow it lands calls the herd in, either of which would restart the fight under test.
    MateBehaviorController& Member(Vec3 at) {
        MateBehaviorController* mate = sm().MateAt(0);
        EXPECT_NE(mate, nullptr);
        mate->isFollowing = false;
        mate->transform().SetPosition(Vec3(at.x, GroundHeight(at) + 0.5f, at.z));
        if (auto* body = mate->gameObject().GetComponent<platform::Rigidbody>())
            body->SetVelocity(Vec3(0.0f));
        return *mate;
    }
};

TEST(HerdCombat, AMemberClosesInBitesOnArrivalAndBeatsTheAnimal) {
    FightGame g(20);
    const Vec3 w(40, 0, 40);
    GameObject* wolf = g.Wolf(w);
    ASSERT_NE(wolf, nullptr);
    EnemyAggressiveScript& animal = *wolf->GetComponent<EnemyAggressiveScript>();
    // Wolves grow with the herd; a young one is a fight a lone member can win.
    animal.UpdateStatsForLevel(1);
    MateBehaviorController& mate = g.Member(w + Vec3(13.5f, 0, 0));
    Fight& fight = *mate.myAggressiveBehavior;
    ASSERT_EQ(fight.attackDamage, 10); // ceil(2 x (19 / 5 + 1))
    const int horseHealth = g.sm().curHealth;
    mate.StartFighting(wolf, true);
    ASSERT_TRUE(fight.enabled());
    EXPECT_EQ(fight.curFightState, Fight::FightState::moving);

    // 13.5 units with a reach of 3 is the far band: it closes in.
    g.Seconds(0.45);
    EXPECT_EQ(fight.playerDistance, Fight::Distance::far);
    EXPECT_EQ(fight.enemyMovementState, Fight::Directions::forward);
    EXPECT_TRUE(fight.firstApproach);
    const float before = Horizontal(mate.transform().position(), wolf->transform().position());
    g.Seconds(0.4);
    EXPECT_LT(Horizontal(mate.transform().position(), wolf->transform().position()), before - 2.0f);

    // Every blow is the member's damage, tripled when critical, until the wolf is beaten. (A wolf that had
    // given up on its own target comes back at full health with the bite that wakes it.)
    int bites = 0;
    for (int frame = 0; frame < 60 * 40 && !animal.dead; ++frame) {
        const bool wasFighting = animal.enabled();
        const int health = animal.curHealth;
        g.Frames(1);
        if (animal.curHealth < health || (!wasFighting && animal.enabled()))
            ++bites;
        if (wasFighting && !animal.dead && animal.curHealth != health) {
            int blow = health - animal.curHealth;
            EXPECT_TRUE(blow == fight.attackDamage || blow == 3 * fight.attackDamage) << blow;
        }
    }
    EXPECT_TRUE(animal.dead);
    EXPECT_GE(bites, 2);
    // The wolf fought back at the member, not the horse, and its blows were the member's to take.
    SimManager& sm = g.sm();
    EXPECT_LT(sm.mateCurrentHealth[0], sm.mateMaxHealth[0]);
    EXPECT_TRUE(sm.mateAliveStatus[0]);
    EXPECT_EQ(sm.curHealth, horseHealth);
    // A beaten animal is no longer bitten.
    const int left = animal.curHealth;
    fight.AttackHitCheck();
    EXPECT_EQ(animal.curHealth, left);
}

// A whole fight from one seed: a member 13.5 units off a young wolf with the given health, sent at it with
// the given critical stat. Hands back every blow the wolf took, in order, and whether it was beaten.
struct FightRecord {
    std::vector<int> blows;
    bool beaten = false;
    int bite = 0;
};
FightRecord FightAYoungWolf(uint64_t seed, int wolfHealth, int critStat) {
    FightGame g(20, seed);
    FightRecord rec;
    const Vec3 w(40, 0, 40);
    GameObject* wolf = g.Wolf(w);
    if (!wolf)
        return rec;
    EnemyAggressiveScript& animal = *wolf->GetComponent<EnemyAggressiveScript>();
    animal.UpdateStatsForLevel(1);
    animal.maxHealth = wolfHealth;
    animal.SetCurHealth(wolfHealth);
    MateBehaviorController& mate = g.Member(w + Vec3(13.5f, 0, 0));
    Fight& fight = *mate.myAggressiveBehavior;
    fight.UpdateStatBoosters(0, 0, 0, critStat);
    rec.bite = fight.attackDamage;
    mate.StartFighting(wolf, true);
    for (int frame = 0; frame < 60 * 60 && !animal.dead; ++frame) {
        const int health = animal.curHealth;
        g.Frames(1);
        if (animal.curHealth < health)
            rec.blows.push_back(health - animal.curHealth);
    }
    rec.beaten = animal.dead;
    return rec;
}

TEST(HerdCombat, ASeededFightBitesAndCriticalsAlikeEveryRun) {
    // A 20 % critical chance against a wolf that takes a dozen bites or more.
    const FightRecord first = FightAYoungWolf(9, 200, 30);
    ASSERT_TRUE(first.beaten);
    ASSERT_EQ(first.bite, 10);
    int crits = 0;
    for (size_t i = 0; i < first.blows.size(); ++i) {
        const int blow = first.blows[i];
        EXPECT_TRUE(blow == first.bite || blow == 3 * first.bite) << "blow " << i << ": " << blow;
        crits += blow == 3 * first.bite ? 1 : 0;
    }
    EXPECT_GE(first.blows.size(), 8u);
    EXPECT_GE(crits, 1) << "critical bites land";
    EXPECT_LT(crits, static_cast<int>(first.blows.size())) << "and ordinary ones";
    const FightRecord again = FightAYoungWolf(9, 200, 30);
    EXPECT_EQ(again.blows, first.blows) << "the same seed bites the same way";
    EXPECT_TRUE(again.beaten);
}

TEST(HerdCombat, TheFirstArrivalWithinReachBitesAtOnce) {
    FightGame g;
    const Vec3 w(40, 0, 40);
    GameObject* wolf = g.Wolf(w);
    ASSERT_NE(wolf, nullptr);
    MateBehaviorController& mate = g.Member(w + Vec3(3.5f, 0, 0));
    Fight& fight = *mate.myAggressiveBehavior;
    fight.movementSpeed = 0.0f;
    mate.StartFighting(wolf, true);
    g.Seconds(0.3);
    EXPECT_TRUE(fight.firstApproach) << "nothing before the first reaction tick";
    g.Seconds(0.15);
    EXPECT_EQ(fight.playerDistance, Fight::Distance::close);
    EXPECT_FALSE(fight.firstApproach);
    EXPECT_EQ(fight.curFightState, Fight::FightState::punching);
    EXPECT_FALSE(fight.canDoAction);
    EXPECT_EQ(fight.enemyMovementState, Fight::Directions::still);
}

// The crits of a run of bites, from the scene's seeded stream.
std::vector<bool> Crits(uint64_t seed, int critStat, int bites) {
    FightGame g(15, seed);
    GameObject* wolf = g.Wolf(Vec3(40, 0, 40));
    EnemyAggressiveScript& animal = *wolf->GetComponent<EnemyAggressiveScript>();
    animal.maxHealth = 1000000;
    animal.SetCurHealth(animal.maxHealth);
    MateBehaviorController& mate = g.Member(Vec3(41, 0, 40));
    Fight& fight = *mate.myAggressiveBehavior;
    fight.UpdateStatBoosters(0, 0, 0, critStat);
    const int bite = fight.attackDamage;
    fight.targetTransform = wolf;
    std::vector<bool> crits;
    for (int i = 0; i < bites; ++i) {
        int health = animal.curHealth;
        fight.AttackHitCheck();
        int blow = health - animal.curHealth;
        EXPECT_TRUE(blow == bite || blow == 3 * bite) << blow;
        crits.push_back(blow == 3 * bite);
    }
    return crits;
}

TEST(HerdCombat, CriticalBitesTripleTheDamageAtTheStatsChance) {
    struct Case {
        int critStat;
        int minCrits, maxCrits; // of 200 bites
    };
    // 5 % at stat 0, 10 % at stat 10; a chance of 0.05 x 20 = 1 crits every bite.
    const Case cases[] = {{0, 2, 22}, {10, 8, 36}, {190, 200, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "critical stat " << c.critStat);
        std::vector<bool> crits = Crits(7, c.critStat, 200);
        int n = 0;
        for (bool crit : crits)
            n += crit ? 1 : 0;
        EXPECT_GE(n, c.minCrits);
        EXPECT_LE(n, c.maxCrits);
    }
    EXPECT_EQ(Crits(11, 10, 60), Crits(11, 10, 60)) << "the same seed draws the same crits";
}

TEST(HerdCombat, TheSpeedStatShortensTheDelaysOfAnAttack) {
    struct Case {
        int speedStat;
        float hitAt;
        float nextActionAt;
    };
    const Case cases[] = {{0, 0.5f, 1.0f}, {10, 0.25f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed stat " << c.speedStat);
        FightGame g;
        GameObject* wolf = g.Wolf(Vec3(40, 0, 40));
        EnemyAggressiveScript& animal = *wolf->GetComponent<EnemyAggressiveScript>();
        MateBehaviorController& mate = g.Member(Vec3(41, 0, 40));
        Fight& fight = *mate.myAggressiveBehavior;
        fight.UpdateStatBoosters(0, 0, c.speedStat, 0);
        fight.targetTransform = wolf; // switched off, so only the deferred steps act
        const int health = animal.curHealth;
        fight.Attack();
        EXPECT_FALSE(fight.canDoAction);
        EXPECT_EQ(fight.enemyMovementState, Fight::Directions::still);
        g.Seconds(c.hitAt - 0.04f);
        EXPECT_EQ(animal.curHealth, health);
        g.Seconds(0.08);
        EXPECT_LT(animal.curHealth, health);
        g.Seconds(c.nextActionAt - c.hitAt - 0.08f);
        EXPECT_FALSE(fight.canDoAction);
        g.Seconds(0.08);
        EXPECT_TRUE(fight.canDoAction);
    }
}

} // namespace
