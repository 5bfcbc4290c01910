// The travelling plants in the real world: placed around the horse at start, moved on ahead of it onto
// the ground as it travels, hidden where there is no ground; crops growing back once left behind.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/collider.h"
#include "platform/render/renderer.h"
#include "support/game.h"
#include "world/crop_script.h"
#include "world/grass_mover.h"
#include "world/grass_placement.h"

using platform::Vec3;
using support::Game;
using support::Horizontal;

namespace {

std::vector<GrassMover*> Plants(Game& g, const char* tag) {
    std::vector<GrassMover*> out;
    for (GrassMover* m : g.scene().FindComponents<GrassMover>(true))
        if (m->gameObject().CompareTag(tag))
            out.push_back(m);
    return out;
}

bool Shown(GrassMover& m) {
    return m.gameObject().GetComponent<platform::Renderer>()->enabled();
}

float GroundAt(Game& g, float x, float z) {
    return g.scene().FindComponent<platform::TerrainCollider>()->HeightAt(x, z);
}

TEST(TravellingGrass, StartsScatteredAroundTheHorseOnTheGround) {
    Game g;
    g.Start();
    g.Frames(2);
    std::vector<GrassMover*> grass = Plants(g, "Grass");
    ASSERT_EQ(grass.size(), 48u);
    ASSERT_EQ(Plants(g, "GrassEdible").size(), 12u);
    Vec3 horse = g.position();
    int shown = 0;
    for (GrassMover* m : grass) {
        Vec3 p = m->transform().position();
        if (!Shown(*m)) {
            EXPECT_LT(Horizontal(p, horse), 0.01f); // parked at the horse
            continue;
        }
        ++shown;
        EXPECT_LE(Horizontal(p, horse), 30.0f * std::sqrt(2.0f));
        EXPECT_NEAR(p.y, GroundAt(g, p.x, p.z), 0.01f);
    }
    EXPECT_GT(shown, 40); // a few may land on the boulders by the spawn
    for (GrassMover* m : Plants(g, "GrassEdible"))
        EXPECT_LE(Horizontal(m->transform().position(), horse), 6.0f * std::sqrt(2.0f) + 0.01f);
}

TEST(TravellingGrass, FollowsTheHorseAcrossTheWorldOntoTheGroundAheadOfIt) {
    Game g;
    g.Start();
    g.Frames(2);
    // Run north-east through the world in hops.
    Vec3 at(0, 0.2f, -10);
    for (int hop = 0; hop < 4; ++hop) {
        at += Vec3(20, 0, 20);
        g.horse().transform().SetPosition(Vec3(at.x, GroundAt(g, at.x, at.z) + 0.2f, at.z));
        g.Frames(3);
    }
    Vec3 horse = g.position();
    for (GrassMover* m : Plants(g, "Grass"))
        ASSERT_LE(Horizontal(m->transform().position(), horse), 30.5f) << m->gameObject().name();
    // One long stride leaves every plant behind at once: all of them come round ahead.
    at += Vec3(45, 0, 45);
    g.horse().transform().SetPosition(Vec3(at.x, GroundAt(g, at.x, at.z) + 0.2f, at.z));
    g.Frames(3);
    horse = g.position();
    float heading = g.horse().transform().eulerAngles().y;
    int ahead = 0, shown = 0;
    for (GrassMover* m : Plants(g, "Grass")) {
        Vec3 p = m->transform().position();
        ASSERT_LE(Horizontal(p, horse), 30.5f) << m->gameObject().name() << " was left behind";
        if (!Shown(*m))
            continue;
        ++shown;
        EXPECT_NEAR(p.y, GroundAt(g, p.x, p.z), 0.01f);
        // Within 120 degrees either side of the heading: never straight behind.
        Vec3 to = p - horse;
        float angle = std::atan2(to.x, to.z) * platform::math::kRad2Deg;
        if (std::abs(platform::math::DeltaAngle(heading, angle)) <= 120.5f)
            ++ahead;
    }
    EXPECT_GT(shown, 40);
    EXPECT_EQ(ahead, shown);
    for (GrassMover* m : Plants(g, "GrassEdible"))
        EXPECT_LE(Horizontal(m->transform().position(), horse), 8.5f);
}

TEST(TravellingGrass, ASpotOnARockOrWithNoGroundHidesThePlantAtTheHorse) {
    Game g;
    g.Start();
    g.Frames(2);
    GrassMover& plant = *Plants(g, "Grass").front();
    vegetation::Surroundings s;
    ASSERT_TRUE(vegetation::SurroundingsOf(g.sm(), s));
    EXPECT_FLOAT_EQ(s.radius, 30.0f);

    struct Case {
        const char* what;
        platform::Vec2 spot;
        bool shown;
    };
    for (Case c : {Case{"open ground", {10, 0}, true}, Case{"on a boulder", {6, -14}, false},
                   Case{"beyond the walls", {900, 900}, false}}) {
        SCOPED_TRACE(c.what);
        vegetation::PlaceOnGround(g.scene(), plant, s, c.spot);
        EXPECT_EQ(Shown(plant), c.shown);
        Vec3 p = plant.transform().position();
        if (c.shown)
            EXPECT_EQ(p, Vec3(c.spot.x, GroundAt(g, c.spot.x, c.spot.y), c.spot.y));
        else
            EXPECT_EQ(p, s.player);
    }

    // A plant that is not grass is never put down, wherever it is sent.
    plant.gameObject().SetTag("Untagged");
    vegetation::PlaceOnGround(g.scene(), plant, s, {10, 0});
    EXPECT_FALSE(Shown(plant));
}

TEST(TravellingGrass, NearPlantsGoOnTheSmallCircleAheadAndTiltToTheSlope) {
    Game g;
    g.Start();
    g.Frames(2);
    GrassMover& edible = *Plants(g, "GrassEdible").front();
    g.Place(Vec3(0, 0.2f, -10));
    Vec3 horse = g.position();
    for (int i = 0; i < 20; ++i) {
        vegetation::RepositionGrass(g.sm(), edible, vegetation::kNearMoverTag);
        EXPECT_NEAR(Horizontal(edible.transform().position(), horse), 6.0f, 1e-3f);
    }
    // On the lake's bank the ground slopes: the plant stands along the ground's normal there.
    vegetation::Surroundings s;
    ASSERT_TRUE(vegetation::SurroundingsOf(g.sm(), s));
    platform::Vec2 bank(90 + 36, -90);
    vegetation::PlaceOnGround(g.scene(), edible, s, bank);
    Vec3 normal = g.scene().FindComponent<platform::TerrainCollider>()->NormalAt(bank.x, bank.y);
    ASSERT_LT(normal.y, 0.99f);
    EXPECT_NEAR(glm::dot(edible.transform().up(), normal), 1.0f, 1e-4f);
    // A far plant on the same slope stays upright.
    GrassMover& far = *Plants(g, "Grass").front();
    far.transform().SetRotation(platform::math::kIdentity);
    vegetation::PlaceOnGround(g.scene(), far, s, bank);
    EXPECT_NEAR(far.transform().up().y, 1.0f, 1e-5f);
}

TEST(Crops, AnEatenCropLeftBehindGrowsBackSixtySecondsAfterTheSurroundingsMoveOff) {
    Game g;
    g.Start();
    g.Frames(2);
    platform::GameObject* crop = g.scene().Find("Crop0");
    CropScript& stalk = *crop->GetComponent<CropScript>();
    Vec3 at = crop->transform().position();
    g.Place(Vec3(at.x + 2, 0.2f, at.z));
    stalk.CropEaten();
    ASSERT_TRUE(stalk.eaten);
    g.Place(Vec3(at.x + 150, 0.2f, at.z + 120)); // far outside the spawn-enabling sphere
    g.Seconds(59);
    EXPECT_TRUE(stalk.eaten);
    g.Seconds(2);
    EXPECT_FALSE(stalk.eaten);
    EXPECT_TRUE(crop->GetComponent<platform::Renderer>()->enabled());
}

} // namespace
