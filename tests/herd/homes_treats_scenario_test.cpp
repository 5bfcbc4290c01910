// Homes and treats through the headless host: a scenario discovers a home, marks a second one and the next
// session starts there; another feeds a stored herd a treat that every member walks to and eats.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/host.h"
#include "app/scenario.h"
#include "core/save_keys.h"
#include "herd_fixture.h"
#include "platform/store/key_value_store.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// A field missing from the dump, or one without a "visible" entry, counts as hidden. The contains
// check must come first, because indexing a const json with an absent key is undefined.
bool Visible(const json& hud, const std::string& field) {
    return hud.contains(field) && hud[field].value("visible", false);
}

TEST(HomesAndTreatsScenario, DiscoverAHomeMarkASecondAndStartThereNextTime) {
    // Declared before the store so that it is destroyed after it: the database is closed while its
    // directory still exists.
    support::TempDir dir{"wm-homes-"};
    std::unique_ptr<platform::KeyValueStore> store = platform::OpenSqliteStore(dir.File("save.db"));
    {
        // The inner block ends the first session before the second host opens on the same store,
        // so what the second one knows of homes comes from the save.
        app::HeadlessHost host(*store, 3);
        // Each dump line yields one entry in script order: the state in home 0, the HUD in home 1
        // before the press, and the store after it.
        std::vector<json> dumps = support::RunScenario(host, "wait 0.25\n"
                                                             "teleport -30 3 -10\nwait 0.5\n"
                                                             "dump state\n"
                                                             "teleport 0 3 -10\nwait 0.5\n"
                                                             "teleport -140 3 120\nwait 0.5\n"
                                                             "dump hud\n"
                                                             "press MarkDen\nwait 0.1\n"
                                                             "dump store\n");
        ASSERT_EQ(dumps.size(), 3u);
        const json& first = dumps[0]["state"];
        EXPECT_EQ(first["curDenIndex"], 0);
        EXPECT_EQ(first["denIsDiscovered"], true);
        EXPECT_EQ(first["isInDen"], true);
        EXPECT_TRUE(Visible(dumps[1]["hud"], "markDenButton"));
        const json& saved = dumps[2]["store"];
        // The keys are spelled out rather than built with SaveKeys, which pins the names used in
        // the save; the last digit of a discovery key is the home.
        EXPECT_EQ(saved["0CurrentDen"], 1);
        EXPECT_EQ(saved["0DensDiscovered0"], 1);
        EXPECT_EQ(saved["0DensDiscovered1"], 1);
        host.Finish();
    }
    app::HeadlessHost host(*store, 3);
    std::vector<json> dumps = support::RunScenario(host, "wait 0.25\ndump state\ndump hud\n");
    ASSERT_EQ(dumps.size(), 2u);
    const json& state = dumps[0]["state"];
    EXPECT_EQ(state["curDenIndex"], 1);
    EXPECT_EQ(state["isInDen"], true);
    const json& at = state["position"];
    // Distance on the ground from home 1 at x -140, z 120; the height at[1] is left out.
    EXPECT_LT(std::hypot(at[0].get<float>() + 140.0f, at[2].get<float>() - 120.0f), 1.0f);
    EXPECT_TRUE(Visible(dumps[1]["hud"], "denActions"));
    EXPECT_FALSE(Visible(dumps[1]["hud"], "outsideActions"));
}

TEST(HomesAndTreatsScenario, AStoredHerdIsFedATreatFromTheStripAndEveryMemberEatsIt) {
    herd_test::Game g;
    SaveKeys keys(0, 0);
    platform::KeyValueStore& s = *g.store;
    s.SetInt(keys.Slot(SaveKeys::kCustomizedWolf), 1);
    s.SetInt(keys.Slot(SaveKeys::kSeenInstructions), 1);
    for (int k = 0; k < 3; ++k)
        herd_test::StoreMember(s, k, k + 1, 10);
    // Two treats, so the second press fails for the pause and not for want of stock: had it
    // counted, 0 would be left instead of 1.
    s.SetInt(keys.SlotIndexed(SaveKeys::kTreatCount, 0), 2);
    g.Start(5);
    support::RunScenario(*g.host, "wait 1\n");
    // Taken before the press, as the spot where the treat should land: 1.5 units in front of the
    // standing horse. It also serves later, when the treat is gone and has no position to ask for.
    const platform::Vec3 ahead = g.position() + g.horse().transform().forward() * 1.5f;

    std::vector<json> dumps = support::RunScenario(*g.host, "press FeedTreat1\nwait 1\npress FeedTreat1\n"
                                                            "wait 0.1\ndump state\ndump hud\ndump store\n");
    ASSERT_EQ(dumps.size(), 3u);
    const json& state = dumps[0]["state"];
    EXPECT_EQ(state["treatCounts"], json::array({1, 0, 0})) << "the second press fell in the pause";
    EXPECT_EQ(state["totalTreatsFed"], 1);
    EXPECT_EQ(state["canSpawnTreat"], false);
    EXPECT_EQ(dumps[1]["hud"]["treatCountLabels[0]"].value("text", ""), "1x");
    EXPECT_EQ(dumps[2]["store"]["0TotalTreatsFed"], 1);
    EXPECT_EQ(dumps[2]["store"]["0TreatCount0"], 1);

    SimManager& sm = g.sm();
    // The reference is held from here on and turns empty once the treat is destroyed, which is how
    // the end of the test knows it was eaten.
    platform::ObjectRef treat = sm.MateAt(0)->curTreat;
    ASSERT_TRUE(treat);
    EXPECT_LT(platform::math::Distance(treat->transform().position(), ahead), 1e-3f);
    // Every member walks up to the one treat and eats it; it is gone soon after the first starts eating.
    bool ate[3] = {};
    // Three seconds in steps of 0.1, because eating is brief and a single look at the end would
    // miss it. Members may eat at different moments, so each one's success is remembered.
    for (int i = 0; i < 30; ++i) {
        support::RunScenario(*g.host, "wait 0.1\n");
        for (int k = 0; k < 3; ++k) {
            MateBehaviorController* mate = sm.MateAt(k);
            ASSERT_NE(mate, nullptr);
            // Both must hold in the same look: the eating clip is playing and the member is within
            // one unit of where the treat was laid, so eating elsewhere does not count.
            if (herd_test::CurrentClip(*mate) == mate->eatAnimationName &&
                herd_test::Horizontal(mate->transform().position(), ahead) < 1.0f)
                ate[k] = true;
        }
    }
    EXPECT_FALSE(treat) << "the treat was eaten up";
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(ate[k]) << "slot " << k << " never ate at the treat";
}

} // namespace
