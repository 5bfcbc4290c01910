// Bites and kicks on animals of the real scene: reach, critical hits, the bite stack and the kick it feeds.
#include "combat_fixture.h"

#include "platform/hud/widget.h"
#include "platform/particles/particle_system.h"

using namespace combat_test;

TEST(Bite, ReachesAnAnimalInFrontOfTheMouthOnly) {
    struct Case {
        float ahead;
        bool hit;
    };
    const Case cases[] = {{1.2f, true}, {3.0f, false}, {-1.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("animal " + std::to_string(c.ahead) + " ahead");
        Game g;
        g.Start();
        g.Place(Vec3(0, 0, -10));
        g.horse().critChanceModifier = 0.0f;
        GameObject* wolf = g.AnimalAhead(kWolf, c.ahead);
        g.Frames(2);
        int before = Fight(wolf).curHealth;
        ASSERT_TRUE(g.Press("Attack"));
        g.Seconds(0.3);
        int dealt = before - Fight(wolf).curHealth;
        EXPECT_EQ(dealt, c.hit ? g.horse().attackDamage : 0);
        EXPECT_EQ(g.horse().lockedOnEnemy, c.hit);
        EXPECT_FALSE(g.horse().mouthCollider->enabled()) << "the mouth stays open";
    }
}
