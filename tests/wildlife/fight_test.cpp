// Combat of a wild animal: levelled stats, the chase and attacks on the horse, being beaten, running off and
// going back to its pool; hits, poison, slow, stun and the give-up rules.
#include "platform/animation/animation.h"
#include "platform/hud/floating_text.h"
#include "platform/hud/widget.h"
#include "wild_fixture.h"
#include "wildlife/hud_follow_elements.h"

namespace {

using namespace wild_test;
using platform::ObjectRef;

// A spawner at the origin whose list holds kind 3 alone, the kind that forestAnimalList[3] and
// GetDinosaurs({3}) also stand for.
std::string Wolves() {
    return SpawnPoint(
        "Wolves", {0, 0, 0},
        R"({"type": "ProximityEnemySpawner", "mySpawnType": "animal", "canForceSpawnMainAnimal": false,
                          "spawnableAnimalIndexes": [3]})");
}

// Follows one wolf through its whole round: spawned as the horse comes near, drawn into a fight,
// beaten, run off, pooled and taken out again. The stages build on one another, so a changed wait
// or position in an early one shifts those after it.
TEST(WildFight, FromFirstApproachToBeatenAndBackInThePool) {
    WildWorld w({Wolves()});
    w.Settle();
    SimManager& sm = *w.sm;
    auto& wolves = sm.forestAnimalList[3];
    // Both bounds at 1 make the number spawned certain, so front() below is the only wolf the
    // spawner has out.
    wolves.minToSpawn = wolves.maxToSpawn = 1;
    sm.highestWolfLevel = 10;
    w.MovePlayer(Vec3(0, 0, -35));
    w.Frames(3);
    auto* spawner = w.Spawner<ProximityEnemySpawner>("Wolves");
    ASSERT_EQ(spawner->myDinos.size(), 1u);
    GameObject* wolf = spawner->myDinos.front().Get();
    EnemyAggressiveScript& a = *Combat(wolf);

    // Levelled against the herd's best level: 10 - 4 to 10 + 2, every value from its own table.
    EXPECT_GE(a.myLevel, 6);
    EXPECT_LE(a.myLevel, 12);
    // 80, 9 and 250 are the wolf's base values; the fields must match what the same scaling
    // functions give for whichever level was drawn.
    EXPECT_EQ(a.maxHealth, EnemyAggressiveScript::ScaledHealth(a.myLevel, 80));
    EXPECT_EQ(a.curHealth, a.maxHealth);
    EXPECT_EQ(a.curAttackDamage, EnemyAggressiveScript::ScaledDamage(a.myLevel, 9));
    EXPECT_EQ(a.myExperience, EnemyAggressiveScript::ScaledExperience(a.myLevel, 250));
    EXPECT_EQ(a.eatenLevel, a.maxEatLevel);
    EXPECT_FALSE(a.enabled());

    // The horse walks up to it: the perimeter starts the fight and the first approach ends in a blow.
    w.MovePlayer(wolf->transform().position() + Vec3(0, 0, -6));
    w.Frames(3);
    ASSERT_TRUE(a.enabled());
    EXPECT_TRUE(a.firstApproach);
    EXPECT_EQ(a.targetTransform.Get(), w.player);
    // Steps one frame at a time so that the loss of a single frame is measured; the first frame
    // that changes the horse's health ends the loop, and after 180 frames without one the check
    // below fails on a blow of 0.
    int firstBlow = 0;
    for (int frame = 0; frame < 180 && firstBlow == 0; ++frame) {
        int before = sm.curHealth;
        w.Frames(1);
        firstBlow = before - sm.curHealth;
    }
    EXPECT_FALSE(a.firstApproach);
    EXPECT_EQ(firstBlow, a.curAttackDamage) << "the first blow should carry the levelled damage";

    // Bitten until beaten: the panel shows and follows the health; experience is paid once.
    int experienceBefore = sm.curExperience;
    int level = sm.curLevel;
    int bites = 0;
    while (!a.dead) {
        ASSERT_TRUE(a.Bitten(25, false, false, false, false));
        ASSERT_LT(++bites, 100);
        if (!a.dead) {
            EXPECT_FLOAT_EQ(a.myElements->healthSlider->value(), a.GetCurHealthPercentage());
        }
    }
    // Rounds up: with 90 health, (90 + 24) / 25 = 4 bites, as three take only 75.
    EXPECT_EQ(bites, (a.maxHealth + 24) / 25);
    EXPECT_FALSE(a.Bitten(25, false, false, false, false));
    // At least the animal's worth (a kill may complete an achievement on top).
    EXPECT_TRUE(sm.curLevel > level || sm.curExperience >= experienceBefore + a.myExperience)
        << sm.curExperience << " after " << experienceBefore << " for " << a.myExperience;
    EXPECT_FALSE(std::count(sm.allEnemiesList.begin(), sm.allEnemiesList.end(), ObjectRef(wolf)));
    EXPECT_EQ(a.enemyMovementState, EnemyAggressiveScript::Directions::forward);

    // It runs off at twice its speed, gives up its panel, and after 10 s sinks away into its pool.
    Vec3 beatenAt = wolf->transform().position();
    w.Seconds(1.0f);
    // At twice its speed for one second it covers 2 * movementSpeed; the margin of 2 leaves room
    // for the start of the run.
    EXPECT_NEAR(platform::math::Distance(wolf->transform().position(), beatenAt), 2.0f * a.movementSpeed,
                2.0f);
    EXPECT_FALSE(a.myElements);
    int healthAfterFight = sm.curHealth;
    // Together with the second above this makes 10.5 s, just past the 10 s run; the next three
    // seconds cover the sinking.
    w.Seconds(9.5f);
    EXPECT_GE(sm.curHealth, healthAfterFight); // a beaten animal lands no more blows (health may regrow)
    w.Seconds(3.0f);
    EXPECT_TRUE(sm.IsPooled(*wolf));
    EXPECT_FALSE(wolf->activeSelf());
    EXPECT_EQ(wolves.amountInPool, 3);
    w.ExpectPoolsConsistent();

    // The spawner's own hand-back after the horse leaves changes nothing more.
    w.MovePlayer(Vec3(0, 0, -150));
    w.Seconds(11.0f);
    EXPECT_FALSE(spawner->isActive);
    // Still 3: had the spawner returned the same wolf a second time, the count would be 4.
    EXPECT_EQ(wolves.amountInPool, 3);
    w.ExpectPoolsConsistent();

    // Out again, it is fresh.
    std::vector<ObjectRef> again = sm.GetDinosaurs({3}, false);
    for (const ObjectRef& r : again)
        EXPECT_FALSE(Combat(r.Get())->dead);
}

TEST(WildFight, AYoungAnimalShowsFiveToFourteenWhileItsValuesFollowTheDrawnLevel) {
    WildWorld w;
    w.Settle();
    GameObject* horse = w.sm->GetDinosaurs({9}, false).front().Get();
    // Age index 1 makes it a young animal, whose shown level is kept apart from the level its
    // values are built on.
    Controller(horse)->ageIndex = 1;
    EnemyAggressiveScript& a = *Combat(horse);
    for (int i = 0; i < 30; ++i) {
        a.UpdateStatsForLevel(60);
        SCOPED_TRACE(a.myLevel);
        EXPECT_GE(a.myLevel, 5);
        EXPECT_LE(a.myLevel, 14);
        bool matches = false;
        // 60 - 4 to 60 + 2 gives 56 to 62. All three values must fit the same level, so health
        // from one level with damage from another does not count as a match.
        for (int drawn = 56; drawn <= 62; ++drawn)
            matches = matches || (a.maxHealth == EnemyAggressiveScript::ScaledHealth(drawn, 100) &&
                                  a.curAttackDamage == EnemyAggressiveScript::ScaledDamage(drawn, 5) &&
                                  a.myExperience == EnemyAggressiveScript::ScaledExperience(drawn, 150));
        EXPECT_TRUE(matches) << a.maxHealth << " " << a.curAttackDamage << " " << a.myExperience;
    }
}

// Puts an animal into a fight with the horse at a fixed distance, not moving.
EnemyAggressiveScript& Engage(WildWorld& w, GameObject* animal, float distance) {
    // The animal stands at the origin and the horse on the z axis, so distance is the exact gap
    // between them.
    animal->transform().SetPosition(Vec3(0, 0, 0));
    w.MovePlayer(Vec3(0, 0, -distance));
    EnemyAggressiveScript& a = *Combat(animal);
    // Set before the fight is switched on, so the animal cannot close the gap and change its
    // distance band.
    a.movementSpeed = 0.0f;
    Controller(animal)->ActivateAgressiveBehavior(true);
    return a;
}

TEST(WildFight, GivingUpBeyondReachPlusTenOrFifteenOrAfterTenSecondsFar) {
    struct Case {
        const char* what;
        bool boss;
        float distance; // reach 3 for the wolf, 4 for the boss
        float checkAt;
        bool stillFighting;
    };
    // The wolf's limit is 3 + 10 = 13, so 13.5 is outside; the boss has 4 + 15 = 19, so 16 holds
    // it and 19.5 does not. At 10 the wolf is inside the limit but far, where the ten seconds
    // count: 9.5 s is before the end, 10.6 s after it.
    const Case cases[] = {
        {"a wolf beyond reach + 10 gives up at the first look", false, 13.5f, 0.5f, false},
        {"a wolf in the far band keeps at it for a while", false, 10.0f, 9.5f, true},
        {"a wolf in the far band for 10 s gives up", false, 10.0f, 10.6f, false},
        {"a boss beyond reach + 10 but within + 15 stays", true, 16.0f, 3.0f, true},
        {"a boss beyond reach + 15 gives up", true, 19.5f, 2.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WildWorld w;
        w.Settle();
        GameObject* animal = c.boss ? w.scene().Spawn("BossAlpha", Vec3(0, 0, 0))
                                    : w.sm->GetDinosaurs({3}, false).front().Get();
        EnemyAggressiveScript& a = Engage(w, animal, c.distance);
        ASSERT_TRUE(a.enabled());
        w.Seconds(c.checkAt);
        EXPECT_EQ(a.enabled(), c.stillFighting);
        if (!c.stillFighting) {
            EXPECT_TRUE(animal->GetComponent<EnemyIdleBehavior>()->enabled());
        }
    }
}

TEST(WildFight, ReturningToBaseFacesThePointAndGivesUpAfterFourSeconds) {
    WildWorld w;
    w.Settle();
    GameObject* wolf = w.sm->GetDinosaurs({3}, false).front().Get();
    EnemyAggressiveScript& a = Engage(w, wolf, 6.0f);
    GameObject& home = w.scene().CreateObject("Home");
    // The point lies along +x, which is a heading of 90 degrees. Engage left the speed at 0, so
    // the wolf can turn but not arrive, and only the time limit can end the return.
    home.transform().SetPosition(Vec3(30, 0, 0));
    Controller(wolf)->ReturnToBase(&home.transform());
    EXPECT_TRUE(a.lockedOn);
    EXPECT_EQ(a.playerDistance, EnemyAggressiveScript::Distance::far);
    w.Seconds(3.8f);
    EXPECT_TRUE(a.enabled());
    EXPECT_NEAR(wolf->transform().eulerAngles().y, 90.0f, 5.0f); // turned toward the point
    w.Seconds(0.4f);
    EXPECT_FALSE(a.enabled());
    EXPECT_FALSE(a.lockedOn);
    EXPECT_TRUE(wolf->GetComponent<EnemyIdleBehavior>()->enabled());
}

TEST(WildFight, ALaunchedAnimalIsHelplessForThreeSeconds) {
    WildWorld w;
    w.Settle();
    GameObject* boar = w.sm->GetDinosaurs({2}, false).front().Get();
    EnemyAggressiveScript& a = Engage(w, boar, 6.0f);
    a.LaunchIntoTheAir();
    EXPECT_TRUE(a.isLaunchedInAir);
    EXPECT_TRUE(a.stunned);
    auto* death = boar->GetComponentInChildren<platform::Animation>()->GetState("death");
    EXPECT_FLOAT_EQ(death->time, death->length()); // shown at its last frame
    w.Seconds(2.9f);
    EXPECT_TRUE(a.stunned);
    // 2.9 + 0.2 = 3.1 s, so the two checks close in on the three seconds from both sides.
    w.Seconds(0.2f);
    EXPECT_FALSE(a.stunned);
    EXPECT_FALSE(a.isLaunchedInAir);
}

TEST(WildFight, AHitCheckInTheFarBandDoesNoDamage) {
    // The same attack at the same 3.5 units, with only the band changed, so the band alone decides
    // whether the blow hurts.
    for (auto [band, hurts] : {std::pair{EnemyAggressiveScript::Distance::far, false},
                               std::pair{EnemyAggressiveScript::Distance::close, true}}) {
        SCOPED_TRACE(hurts ? "close" : "far");
        WildWorld w;
        w.Settle();
        EnemyAggressiveScript& a = Engage(w, w.sm->GetDinosaurs({3}, false).front().Get(), 3.5f);
        a.lockedOn = true; // the reaction loop pauses; the band stays what we set
        a.playerDistance = band;
        a.canDoAction = true;
        int before = w.sm->curHealth;
        a.Attack();
        // Gives the attack time to reach the moment at which it looks at the band.
        w.Seconds(0.6f);
        EXPECT_EQ(w.sm->curHealth, hurts ? before - a.curAttackDamage : before);
    }
}

TEST(WildFight, OneHitAnimalsAndInstantKillsShowTheRemainingHealthInYellow) {
    WildWorld w;
    w.Settle();
    // The hare dies of 1 damage by itself; the wolf has more health and needs the third argument.
    for (auto [kind, instaKill] : {std::pair{0, false}, std::pair{3, true}}) { // a hare; a wolf
        SCOPED_TRACE(kind);
        GameObject* animal = w.sm->GetDinosaurs({kind}, false).front().Get();
        EnemyAggressiveScript& a = *Combat(animal);
        EXPECT_TRUE(a.Bitten(1, false, instaKill, false, false));
        EXPECT_TRUE(a.dead);
        ASSERT_TRUE(a.myElements);
        const auto& entries = a.myElements->damageLabel->entries();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.back().text, std::to_string(a.maxHealth));
        EXPECT_EQ(entries.back().color, platform::Color::Yellow());
        EXPECT_FALSE(a.Bitten(1, false, true, false, false));
    }
}

// Counts the Play requests for hit0 in the animation's log; other kinds of request for the same
// clip are left out.
int HitAnimations(GameObject* animal) {
    int n = 0;
    for (const auto& r : animal->GetComponentInChildren<platform::Animation>()->requests())
        n += r.clip == "hit0" && r.kind == platform::AnimationRequestKind::Play;
    return n;
}

TEST(WildFight, AWeakEvasiveAnimalNeitherFightsBackNorFlinches) {
    for (bool weak : {false, true}) {
        SCOPED_TRACE(weak ? "below 10 %" : "healthy");
        WildWorld w;
        w.Settle();
        GameObject* deer = w.sm->GetDinosaurs({1}, false).front().Get();
        EnemyAggressiveScript& a = *Combat(deer);
        // One point under a tenth: a maximum of 100 would give 10 - 1 = 9.
        if (weak)
            a.SetCurHealth(static_cast<int>(static_cast<float>(a.maxHealth) * 0.1f) - 1);
        int before = HitAnimations(deer);
        // Damage of 0 keeps the health, and so the weak or healthy state, the same for all thirty
        // bites. The count of flinches only has to grow, as not each bite needs to cause one.
        for (int i = 0; i < 30; ++i)
            EXPECT_TRUE(a.Bitten(0, false, false, false, false));
        EXPECT_EQ(a.enabled(), !weak);
        EXPECT_EQ(HitAnimations(deer) > before, !weak);
    }
}

TEST(WildFight, PoisonTicksEveryFourTenthsForFourSeconds) {
    // One hundredth of the hit, cut to a whole number, fits both cases: 250 gives 2 and 150 gives
    // 1.
    for (auto [hit, tick] : {std::pair{250, 2}, std::pair{150, 1}}) {
        SCOPED_TRACE(hit);
        WildWorld w;
        w.Settle();
        GameObject* bear = w.sm->GetDinosaurs({5}, false).front().Get();
        Combat(bear)->UpdateStatsForLevel(60); // enough health to outlast the poison
        // In a fight near the horse: an animal that gives up the fight ends its poisoning too.
        EnemyAggressiveScript& a = Engage(w, bear, 6.0f);
        ASSERT_TRUE(a.Bitten(hit, false, false, false, true));
        EXPECT_TRUE(a.isPoisoned);
        EXPECT_EQ(a.bleedDamage, tick);
        int afterHit = a.curHealth;
        w.Seconds(4.2f);
        EXPECT_FALSE(a.isPoisoned);
        // 4 s at 0.4 s each gives ten ticks; nine are allowed too, as frames need not fall exactly
        // on the tick times. The remainder must be 0, so that the loss is made of whole ticks and
        // nothing else.
        int ticks = (afterHit - a.curHealth) / tick;
        EXPECT_EQ((afterHit - a.curHealth) % tick, 0);
        EXPECT_GE(ticks, 9);
        EXPECT_LE(ticks, 10);
        int settled = a.curHealth;
        w.Seconds(1.0f);
        EXPECT_EQ(a.curHealth, settled);
    }
}

TEST(WildFight, SlowHalvesTheAttackPaceForThreeSecondsAndStunHoldsForOne) {
    WildWorld w;
    w.Settle();
    GameObject* bear = w.sm->GetDinosaurs({5}, false).front().Get();
    EnemyAggressiveScript& a = *Combat(bear);
    a.UpdateStatsForLevel(60);
    auto* anim = bear->GetComponentInChildren<platform::Animation>();
    ASSERT_TRUE(a.Bitten(1, false, false, true, false));
    EXPECT_TRUE(a.isSlowed);
    EXPECT_FLOAT_EQ(a.attackSpeedModifier, 0.5f);
    // This clip runs at a negative speed, so halving has to keep the sign: -1.2 becomes -0.6.
    EXPECT_FLOAT_EQ(anim->GetState("walkBack")->speed, -0.6f);
    EXPECT_FLOAT_EQ(anim->GetState("attack0")->speed, 0.5f);
    w.Seconds(3.1f);
    EXPECT_FALSE(a.isSlowed);
    EXPECT_FLOAT_EQ(a.attackSpeedModifier, 1.0f);
    EXPECT_FLOAT_EQ(anim->GetState("walkBack")->speed, -1.2f);

    a.lockedOn = true; // no reactions meanwhile
    a.StunEnemy();
    EXPECT_TRUE(a.stunned);
    EXPECT_FALSE(a.canDoAction);
    w.Seconds(0.9f);
    EXPECT_TRUE(a.stunned);
    w.Seconds(0.2f);
    EXPECT_FALSE(a.stunned);
    EXPECT_TRUE(a.canDoAction);

    GameObject* boss = w.scene().Spawn("BossAlpha", Vec3(0, 0, 50));
    Combat(boss)->StunEnemy();
    EXPECT_FALSE(Combat(boss)->stunned);
}

TEST(WildFight, PanelsAreLentWhileFreeAndComeBack) {
    WildWorld w;
    w.Settle();
    std::vector<GameObject*> hit;
    for (int i = 0; i < 7; ++i) {
        // i runs from 0 to 6, so the index is just i here and each animal is of another kind.
        std::vector<ObjectRef> batch = w.sm->GetDinosaurs({i % 10 == 8 ? 9 : i % 10}, false);
        ASSERT_FALSE(batch.empty());
        hit.push_back(batch.front().Get());
    }
    for (GameObject* a : hit)
        Combat(a)->Bitten(1, false, false, false, false);
    int lent = 0;
    for (GameObject* a : hit)
        lent += Combat(a)->myElements ? 1 : 0;
    EXPECT_EQ(lent, 6); // six panels; the seventh animal shows none but still took its hit
    EXPECT_EQ(w.sm->GetFreeHealthPanel(), nullptr);
    Combat(hit[0])->LoseHealthPanel();
    HUDFollowElements* freed = w.sm->GetFreeHealthPanel();
    ASSERT_NE(freed, nullptr);
    // A returned panel is hidden, and lending it again must show it and write the new animal's
    // level on it.
    EXPECT_FALSE(freed->gameObject().activeSelf());
    Combat(hit[6])->GetHealthPanel();
    EXPECT_EQ(Combat(hit[6])->myElements.Get(), freed);
    EXPECT_TRUE(freed->gameObject().activeSelf());
    EXPECT_EQ(freed->levelLabel->text, std::to_string(Combat(hit[6])->myLevel));
}

} // namespace
