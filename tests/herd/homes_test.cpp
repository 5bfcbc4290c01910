// Homes: discovering one, marking another, the herd going to the current one, starting there after a
// reload, the home and outdoor action sets, the rain under a roof and the dark woods.
#include <algorithm>
#include <optional>

#include "herd_fixture.h"
#include "platform/hud/hud.h"
#include "platform/hud/layout_grid.h"
#include "platform/hud/widget.h"
#include "platform/particles/particle_system.h"
#include "platform/sky/weather.h"

namespace {

using namespace herd_test;

// The y of these points does not matter: Walk replaces it with the height of the ground, and the
// distance checks against kHome1 are horizontal.
const Vec3 kHome0(-30, 0, -10);
const Vec3 kHome1(-140, 0, 120);
const Vec3 kOutside(0, 0, -10);
// Two markers are needed because pressing the button uses one up: kPeeMarker is the one pressed,
// kOtherPeeMarker is only stepped on and left.
const Vec3 kPeeMarker(25, 0, 35);
const Vec3 kOtherPeeMarker(-70, 0, 55);

// An empty reference counts as hidden, so a check for "not shown" passes on an object that was
// never set. The first test sees both action sets and the mark button shown at some point as well.
bool Shown(const platform::ObjectRef& o) {
    return o && o->activeSelf();
}

// Looks through all the events gathered so far for an exact match of the text. An old announcement
// keeps matching, so each text can prove only its first appearance.
bool Announced(Game& g, const std::string& text) {
    const auto& events = g.scene().host().events;
    return std::any_of(events.begin(), events.end(), [&](const auto& e) { return e.second == text; });
}

// Takes only x and z from the point and sets the horse down half a unit above the ground there.
// The frames after it let the landing and the place take effect; a step that needs the horse
// firmly on the ground asks for more of them.
void Walk(Game& g, Vec3 to, int settleFrames = 10) {
    g.Place(Vec3(to.x, g.GroundHeight(to) + 0.5f, to.z), settleFrames);
}

TEST(Homes, FirstEntryDiscoversASecondIsMarkedAndAReloadStartsThere) {
    Game g;
    g.Start();
    g.Seconds(0.5);
    SimManager& sm = g.sm();
    // Homes 0 and 1 are both indexed below, so the test stops here if the world has fewer.
    ASSERT_GE(sm.denCenterTransforms.size(), 2u);
    EXPECT_FALSE(sm.denIsDiscovered);
    EXPECT_FALSE(Shown(sm.denActions));
    EXPECT_TRUE(Shown(sm.outsideActions));
    const SaveKeys keys = sm.Keys();

    Walk(g, kHome0);
    EXPECT_TRUE(sm.isInDen);
    EXPECT_TRUE(sm.denIsDiscovered);
    EXPECT_EQ(sm.curDenIndex, 0);
    EXPECT_TRUE(Announced(g, "Den Discovered!"));
    // The fallback is -1 because 0 is a real home: a key that was never written would otherwise
    // read as home 0.
    EXPECT_EQ(g.store->GetInt(keys.Slot(SaveKeys::kCurrentDen), -1), 0);
    EXPECT_EQ(g.store->GetInt(keys.SlotIndexed(SaveKeys::kDensDiscovered, 0)), 1);
    EXPECT_TRUE(g.store->HasKey(keys.SlotIndexed(SaveKeys::kAchievement, 7)));
    EXPECT_EQ(sm.denMapIcons[0]->spriteName, "houseIcon");
    EXPECT_TRUE(Shown(sm.denActions));
    EXPECT_FALSE(Shown(sm.outsideActions));
    EXPECT_FALSE(Shown(sm.markDenButton)) << "the current home is not offered for marking";

    Walk(g, kOutside);
    EXPECT_FALSE(sm.isInDen);
    EXPECT_FALSE(Shown(sm.denActions));
    EXPECT_TRUE(Shown(sm.outsideActions));

    Walk(g, kHome1);
    EXPECT_TRUE(sm.isInDen);
    EXPECT_EQ(sm.curDenIndex, 0) << "a second home is only visited until it is marked";
    // The visited home and the current one are kept apart: here tempDenIndex is 1 while
    // curDenIndex is still 0, and MarkDen then brings curDenIndex to 1.
    EXPECT_EQ(sm.tempDenIndex, 1);
    // The visit alone saves the discovery; only the choice of current home waits for the button.
    EXPECT_EQ(g.store->GetInt(keys.SlotIndexed(SaveKeys::kDensDiscovered, 1)), 1);
    ASSERT_TRUE(Shown(sm.markDenButton));
    EXPECT_EQ(sm.alternatActionsGrid->laidOutCount(), 1);
    g.Call("MarkDen");
    EXPECT_EQ(sm.curDenIndex, 1);
    EXPECT_TRUE(Announced(g, "Den Activated!"));
    EXPECT_EQ(g.store->GetInt(keys.Slot(SaveKeys::kCurrentDen), -1), 1);
    EXPECT_FALSE(Shown(sm.markDenButton));
    // Addresses are compared, so the centre must be the marked home's own transform and not one
    // that merely stands at the same place.
    EXPECT_EQ(sm.GetDenCenter(), &sm.denCenterTransforms[1]->transform());

    // Outdoors a pee marker offers the mark button while the horse stands at it.
    Walk(g, kOutside);
    Walk(g, kOtherPeeMarker);
    EXPECT_TRUE(Shown(sm.markDenButton));
    Walk(g, kOutside);
    EXPECT_FALSE(Shown(sm.markDenButton)) << "walking off the marker hides it";
    // Pressed there, the horse pees the marker away and no home changes.
    Walk(g, kPeeMarker, 60); // standing on the ground, as peeing needs
    ASSERT_TRUE(Shown(sm.markDenButton));
    // The same call that marked home 1 now acts on the marker, as the horse stands outdoors. The
    // current home is 1 before and after, both in memory and in the save.
    g.Call("MarkDen");
    EXPECT_EQ(sm.curDenIndex, 1);
    EXPECT_FALSE(g.horse().canPee) << "the horse peed";
    EXPECT_FALSE(Shown(sm.markDenButton));
    EXPECT_EQ(g.store->GetInt(keys.Slot(SaveKeys::kCurrentDen), -1), 1);
    g.Seconds(5.0);
    // The search covers inactive objects too, so null means the marker has left the scene and is
    // not just hidden.
    EXPECT_EQ(g.scene().FindIncludingInactive("PeeMarker0"), nullptr);
    // Stepping off first makes the next line a fresh arrival, which is what would bring the button
    // back if the spot still offered it.
    Walk(g, kOutside);
    Walk(g, kPeeMarker);
    EXPECT_FALSE(Shown(sm.markDenButton)) << "a marked spot offers nothing more";

    // Dropping the host ends the session, while the store stays with the Game and carries the save
    // into the next Start. sm came from the old session, so everything below goes through again.
    g.host.reset();
    g.Start();
    g.Frames(5);
    SimManager& again = g.sm();
    EXPECT_EQ(again.curDenIndex, 1);
    EXPECT_TRUE(again.isInDen);
    EXPECT_LT(Horizontal(g.position(), kHome1), 1.0f);
    EXPECT_TRUE(Shown(again.denActions));
    EXPECT_FALSE(Shown(again.outsideActions));
    // Both homes keep the house icon: it follows discovery, not which home is current.
    EXPECT_EQ(again.denMapIcons[0]->spriteName, "houseIcon");
    EXPECT_EQ(again.denMapIcons[1]->spriteName, "houseIcon");
}

TEST(Homes, StayHomeMembersWalkToTheCurrentHomeAndSit) {
    Game g;
    g.Start();
    g.Seconds(0.5);
    SimManager& sm = g.sm();
    EXPECT_EQ(sm.GetDenCenter(), &sm.denCenterTransforms[0]->transform()) << "home 0 before any discovery";
    // No home has been discovered yet, so this first entry makes home 1 current without any
    // marking. The horse itself is not moved there.
    sm.EnteredDen(1);
    ASSERT_EQ(sm.curDenIndex, 1);
    sm.ExitDen();
    Vec3 start(kHome1.x + 15, 0, kHome1.z);
    start.y = g.GroundHeight(start) + 0.5f;
    MateBehaviorController& mate = g.Spawn(start);
    sm.mateAnimals[0] = &mate.gameObject();
    mate.ReturnHome();
    EXPECT_EQ(mate.Mode(), "going home");
    g.Seconds(8.0);
    // Sat within reach of the centre, it wanders there without following the horse back.
    EXPECT_LT(Horizontal(mate.transform().position(), kHome1), MateFollowBehavior::kHomeSitDistance);
    EXPECT_EQ(mate.Mode(), "wandering");
    // The mode alone is not enough, since a member grazing about the horse is "wandering" too; the
    // cleared flag tells the two apart.
    EXPECT_FALSE(mate.myIdleBehavior->following);
}

TEST(Homes, AYoungPlayedAnimalKeepsTheHomeActionsOutside) {
    struct Case {
        int playedRecord;
        int level;
        bool outdoorActions;
    };
    // Record 0 gets the outdoor actions even at level 1. Record 1 still has the home actions
    // outside at levels 3 and 4 and gets the outdoor ones at 5.
    const Case cases[] = {{0, 1, true}, {1, 3, false}, {1, 4, false}, {1, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "record " << c.playedRecord << " level " << c.level);
        Game g;
        g.Start();
        SimManager& sm = g.sm();
        // Entry 0 names the played record. The two writes swap it with record 0, which relies on
        // each record still standing at its own index; for record 0 both write the same 0.
        sm.packIndexOrganization[0] = c.playedRecord;
        sm.packIndexOrganization[static_cast<size_t>(c.playedRecord)] = 0;
        sm.curLevel = c.level;
        sm.EnteredDen(0);
        g.Frames(2);
        sm.ExitDen();
        g.Frames(2);
        EXPECT_EQ(Shown(sm.outsideActions), c.outdoorActions);
        EXPECT_EQ(Shown(sm.denActions), !c.outdoorActions);
    }
}

TEST(Homes, RainFallsShortAndHighInsideAHome) {
    Game g;
    g.Start();
    SimManager& sm = g.sm();
    platform::GameObject* rainObject = g.scene().FindIncludingInactive("RainParticles");
    ASSERT_NE(rainObject, nullptr);
    auto* rain = rainObject->GetComponent<platform::ParticleSystem>();
    // The rain has to be falling before the home is entered, because entering without rain leaves
    // the effect alone, as the end of this test shows.
    sm.StartRain();
    sm.EnteredDen(0);
    EXPECT_FLOAT_EQ(rain->startLifetime, 0.5f);
    EXPECT_FLOAT_EQ(rainObject->transform().localPosition().y, 10.0f);
    sm.ExitDen();
    EXPECT_FLOAT_EQ(rain->startLifetime, 0.3f);
    EXPECT_FLOAT_EQ(rainObject->transform().localPosition().y, 6.3f);
    // Without rain the effect is left where the weather keeps it.
    sm.StopRain();
    // With the rain stopped, entering must not bring the lifetime back to the indoor 0.5; it stays
    // at the 0.3 set on the way out.
    sm.EnteredDen(0);
    EXPECT_FLOAT_EQ(rain->startLifetime, 0.3f);
}

TEST(Homes, DarkWoodsDarkenTheSkyAndRestoreItUnlessTheWeatherOwnsIt) {
    using platform::Atmosphere;
    using platform::CloudCover;
    struct Sky {
        Atmosphere atmosphere;
        CloudCover clouds;
    };
    struct Case {
        const char* what;
        void (SimManager::*weather)(); // what the weather does before the horse walks in; null: fair skies
        std::optional<Sky> inside;     // null: the weather's own sky is left as it was
        // The sky once the horse has walked out again; null has the same meaning as for inside.
        std::optional<Sky> after;
    };
    const Sky dark{Atmosphere::Storm, CloudCover::Overcast};
    const Case cases[] = {
        {"fair weather", nullptr, dark, Sky{Atmosphere::Clear, CloudCover::Scattered}},
        {"rain", &SimManager::StartRain, std::nullopt, std::nullopt},
        {"a thunderstorm", &SimManager::WeatherStormy, std::nullopt, std::nullopt},
        // The snow storm is no rain, so the woods darken it, but walking out keeps the storm's dark sky.
        {"a snow storm", &SimManager::WeatherSnowStorm, dark, dark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        g.Start();
        g.Seconds(0.5);
        SimManager& sm = g.sm();
        auto* sky = g.scene().FindComponent<platform::WeatherController>();
        ASSERT_NE(sky, nullptr);
        if (c.weather)
            (sm.*c.weather)();
        g.Frames(2);
        // Read after the weather has had its frames and before the horse moves, so it is the
        // weather's own sky that the null entries stand for.
        const Sky before{sky->atmosphere(), sky->cloudCover()};
        Walk(g, Vec3(-120, 0, -120));
        const Sky inside = c.inside.value_or(before);
        EXPECT_EQ(sky->atmosphere(), inside.atmosphere);
        EXPECT_EQ(sky->cloudCover(), inside.clouds);
        Walk(g, kOutside);
        // For rain this gives back the sky read before the walk; for the snow storm it gives the
        // dark sky, even though the horse has left the woods.
        const Sky after = c.after.value_or(before);
        EXPECT_EQ(sky->atmosphere(), after.atmosphere);
        EXPECT_EQ(sky->cloudCover(), after.clouds);
    }
}

} // namespace
