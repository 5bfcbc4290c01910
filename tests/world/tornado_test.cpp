// Tornadoes on the real scene: the drift, the bites on wild animals inside, the blows on the horse, and the
// 45 + 5 s life.
#include <gtest/gtest.h>

#include "combat/combat_fixture.h"
#include "platform/particles/particle_system.h"
#include "world/tornado_script.h"

using combat_test::Fight;
using combat_test::Game;
using platform::GameObject;
using platform::Vec3;

namespace {

// A tornado standing still (its speed taken away before it starts) with its foot at `at`.
TornadoScript& StillTornado(Game& g, Vec3 at) {
    GameObject* t = g.scene().Spawn("Tornado", Vec3(at.x, -1.0f, at.z));
    EXPECT_NE(t, nullptr);
    TornadoScript& tornado = *t->GetComponent<TornadoScript>();
    tornado.projectileSpeed = 0.0f;
    return tornado;
}

} // namespace

TEST(Tornado, DriftsAlongTheWorldForwardAxisAtItsSpeedWithoutFalling) {
    Game g;
    g.Start();
    GameObject* t = g.scene().Spawn("Tornado", Vec3(-60.0f, -1.0f, 60.0f));
    ASSERT_NE(t, nullptr);
    platform::ObjectRef ref = t;
    g.Seconds(2.0);
    ASSERT_TRUE(ref);
    Vec3 p = ref->transform().position();
    EXPECT_NEAR(p.x, -60.0f, 0.01f);
    EXPECT_NEAR(p.y, -1.0f, 0.01f);
    EXPECT_NEAR(p.z, 60.0f + 12.0f, 0.3f);
}

TEST(Tornado, BitesAWildAnimalOnEntryThenEveryTickUntilItLeaves) {
    Game g;
    g.Start();
    GameObject* wolf = g.AnimalAt(combat_test::kWolf, Vec3(40.0f, 0.0f, 40.0f));
    ASSERT_NE(wolf, nullptr);
    int full = Fight(wolf).GetCurHealth();
    TornadoScript& tornado = StillTornado(g, Vec3(40.0f, 0.0f, 40.0f));
    tornado.projectileDamage = 3;
    g.Frames(2); // the first physics step finds the wolf inside
    EXPECT_EQ(Fight(wolf).GetCurHealth(), full - 3) << "one bite on entry";
    g.Seconds(1.0);
    EXPECT_EQ(Fight(wolf).GetCurHealth(), full - 3 - 5 * 3) << "and one every 0.2 s";

    wolf->transform().SetPosition(Vec3(40.0f, 0.0f, 70.0f));
    g.Frames(3);
    int outside = Fight(wolf).GetCurHealth();
    EXPECT_TRUE(tornado.enemyContents.empty());
    g.Seconds(1.0);
    EXPECT_EQ(Fight(wolf).GetCurHealth(), outside);
}

// Handing an animal back to its pool sends no exit; the tornado must not go on biting it, nor list it twice
// when it is sent out again into the same tornado.
TEST(Tornado, AnAnimalPooledWhileInsideIsForgottenAndListedOnceWhenItComesBack) {
    Game g;
    g.Start();
    Vec3 spot(-40.0f, 0.0f, 40.0f);
    GameObject* wolf = g.AnimalAt(combat_test::kWolf, spot);
    ASSERT_NE(wolf, nullptr);
    TornadoScript& tornado = StillTornado(g, spot);
    g.Seconds(0.5);
    ASSERT_EQ(tornado.enemyContents.size(), 1u);

    g.sm().ReturnDinosaur(wolf);
    ASSERT_FALSE(wolf->activeInHierarchy());
    int pooled = Fight(wolf).GetCurHealth();
    g.Seconds(0.5);
    EXPECT_EQ(Fight(wolf).GetCurHealth(), pooled);
    EXPECT_TRUE(tornado.enemyContents.empty());

    // Sent out again: the pool hands out its oldest copies first, so take until it is this wolf.
    GameObject* again = nullptr;
    for (int i = 0; i < 20 && again != wolf; ++i)
        again = g.AnimalAt(combat_test::kWolf, Vec3(-80.0f + 3.0f * static_cast<float>(i), 0.0f, -80.0f));
    ASSERT_EQ(again, wolf);
    wolf->transform().SetPosition(spot);
    g.Frames(2);
    int back = Fight(wolf).GetCurHealth();
    g.Seconds(1.0);
    EXPECT_EQ(tornado.enemyContents.size(), 1u);
    EXPECT_EQ(Fight(wolf).GetCurHealth(), back - 5) << "one bite a tick, not two";
}

TEST(Tornado, HurtsTheHorseEveryTickWhileItIsInsideAndNotAfter) {
    Game g;
    g.Start(20);
    g.horse().dodgeChanceModifier = 0.0f; // every blow lands
    g.Place(Vec3(0.0f, 0.0f, 30.0f));
    int before = g.sm().curHealth;
    TornadoScript& tornado = StillTornado(g, Vec3(0.0f, 0.0f, 30.0f));
    tornado.projectileDamage = 2;
    g.Frames(2);
    EXPECT_TRUE(tornado.hurtPlayer);
    EXPECT_EQ(g.sm().curHealth, before) << "entering alone hurts nobody";
    g.Seconds(1.0);
    EXPECT_EQ(g.sm().curHealth, before - 5 * 2);

    g.Place(Vec3(0.0f, 0.0f, 60.0f), 3);
    EXPECT_FALSE(tornado.hurtPlayer);
    int outside = g.sm().curHealth;
    g.Seconds(1.0);
    EXPECT_EQ(g.sm().curHealth, outside);
}

TEST(Tornado, ItsFunnelStopsAfter45SecondsAndTheTornadoIsGoneAfter50) {
    Game g;
    g.Start();
    GameObject* t = g.scene().Spawn("Tornado", Vec3(-150.0f, -1.0f, -150.0f));
    ASSERT_NE(t, nullptr);
    platform::ObjectRef ref = t;
    platform::Ref<platform::ParticleSystem> funnel = t->GetComponent<TornadoScript>()->myParticles;
    ASSERT_TRUE(funnel);
    g.Seconds(44.9);
    EXPECT_TRUE(funnel->isPlaying());
    g.Seconds(0.2);
    ASSERT_TRUE(ref);
    EXPECT_FALSE(funnel->isPlaying());
    g.Seconds(4.8);
    EXPECT_TRUE(ref);
    g.Seconds(0.2);
    EXPECT_FALSE(ref);
}
