// Playing as a herd member: the exchange of records, numbers, looks and places, the play-as buttons'
// refusals, and a tampered pack mapping followed by a switch.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/save_keys.h"
#include "platform/hud/widget.h"
#include "support/game.h"
#include "support/scenario.h"
#include "world/tornado_script.h"

using platform::Vec3;

namespace {

// Slot 0 with herd members stored in the given herd slots at the given levels (pack records are the
// identity: herd slot k holds record k + 1).
struct HerdGame : support::Game {
    SaveKeys keys{0, 0};
    void Member(int herdSlot, int level) {
        store->SetInt(keys.HasMate(herdSlot), 1);
        store->SetInt(keys.Member(herdSlot + 1, SaveKeys::kWolfLevel), level);
    }
    // The founder (record 0) is grown enough to be played anywhere from level 5.
    void Founder(int level) { store->SetInt(keys.Member(0, SaveKeys::kWolfLevel), level); }
    void Begin() {
        Start();
        Seconds(0.5);
    }
    bool HasPackKeys() {
        for (int d = 0; d < SimManager::kPackSlots; ++d)
            if (store->HasKey(keys.PackIndex(d)))
                return true;
        return false;
    }
    std::array<int, SimManager::kPackSlots> StoredPack() {
        std::array<int, SimManager::kPackSlots> pack{};
        for (int d = 0; d < SimManager::kPackSlots; ++d)
            pack[static_cast<size_t>(d)] = store->GetInt(keys.PackIndex(d), -1);
        return pack;
    }
    std::string Announcement() { return sm().announcementLabel ? sm().announcementLabel->text : ""; }
};

using Pack = std::array<int, SimManager::kPackSlots>;

} // namespace

TEST(Switching, PlayingAsRecordOneAndBackExchangesEverythingAndRestoresTheIdentityMapping) {
    HerdGame g;
    g.Member(0, 10);
    g.Founder(6);
    g.Begin();
    SimManager& sm = g.sm();
    platform::GameObject* member = sm.mateAnimals[0].Get();
    ASSERT_NE(member, nullptr);
    sm.mateCurrentHealth[0] = sm.mateMaxHealth[0] / 2 + 1; // a little over half
    int memberMax = sm.mateMaxHealth[0];
    int memberHealth = sm.mateCurrentHealth[0];
    int founderMax = sm.maxHealth;
    sm.curHealth = founderMax - 7;
    int founderHealth = sm.curHealth;
    Vec3 horseAt = g.position();
    Vec3 memberAt = member->transform().position();

    g.Call("PlayAsDog1");
    EXPECT_EQ(g.StoredPack(), (Pack{1, 0, 2, 3, 4, 5}));
    EXPECT_EQ(sm.packIndexOrganization, (Pack{1, 0, 2, 3, 4, 5}));
    EXPECT_EQ(sm.curPackIndex, 1);
    EXPECT_EQ(sm.curLevel, 10);
    EXPECT_EQ(sm.experienceToNextLevel, SimManager::ExperienceForLevel(10));
    EXPECT_EQ(sm.mateCurrentLevel[0], 6);
    EXPECT_EQ(sm.mateMaxHealth[0], founderMax) << "the former played horse keeps its hit points";
    EXPECT_EQ(sm.mateCurrentHealth[0], founderHealth);
    EXPECT_EQ(sm.curHealth,
              static_cast<int>(static_cast<float>(memberHealth) / static_cast<float>(memberMax) *
                               static_cast<float>(sm.maxHealth)));
    EXPECT_FLOAT_EQ(sm.healthAmount, static_cast<float>(sm.curHealth) / static_cast<float>(sm.maxHealth));
    EXPECT_EQ(g.horse().curLevel, 10);
    EXPECT_NEAR(g.position().x, memberAt.x, 1e-3f);
    EXPECT_NEAR(g.position().z, memberAt.z, 1e-3f);
    EXPECT_NEAR(member->transform().position().x, horseAt.x, 1e-3f);
    EXPECT_NEAR(member->transform().position().z, horseAt.z, 1e-3f);
    EXPECT_EQ(g.Announcement(), "Horses Swapped!");

    g.Seconds(0.5);
    g.Call("PlayAsDog1");
    EXPECT_EQ(g.StoredPack(), (Pack{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(sm.curPackIndex, 0);
    EXPECT_EQ(sm.curLevel, 6);
    EXPECT_EQ(sm.mateCurrentLevel[0], 10);
    EXPECT_EQ(sm.maxHealth, founderMax);
}

TEST(Switching, TheButtonsRefuseAnEmptySlotADeadMemberAndAFoalOutsideAHomeWithoutWritingAKey) {
    struct Case {
        const char* what;
        int level;
        bool dead;
        bool atHome;
        bool switches;
        const char* announcement;
    };
    const Case cases[] = {
        {"a foal of level 3 outside a home", 3, false, false, false, "Return to home to play as a foal!"},
        {"a foal of level 4 outside a home", 4, false, false, false, "Return to home to play as a foal!"},
        {"a foal of level 3 at home", 3, false, true, true, "Horses Swapped!"},
        {"a member of level 5 outside a home", 5, false, false, true, "Horses Swapped!"},
        {"a dead member", 20, true, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HerdGame g;
        g.Member(0, c.level);
        g.Begin();
        SimManager& sm = g.sm();
        sm.isInDen = c.atHome;
        sm.mateAliveStatus[0] = !c.dead;
        std::string before = g.Announcement();
        g.Call("PlayAsDog1");
        EXPECT_EQ(sm.curPackIndex, c.switches ? 1 : 0);
        EXPECT_EQ(g.HasPackKeys(), c.switches);
        EXPECT_EQ(g.Announcement(), *c.announcement ? std::string(c.announcement) : before);
        g.Call("PlayAsDog2"); // an empty herd slot
        EXPECT_EQ(sm.curPackIndex, c.switches ? 1 : 0);
    }
}

// G3: a stored mapping that names one record twice is not used; the first switch then stores a whole
// permutation again, which the next start reads back.
TEST(Switching, ATamperedPackMappingIsReadAsTheIdentityAndTheNextSwitchStoresAWholeOne) {
    HerdGame g;
    g.Member(0, 10);
    g.store->SetInt(g.keys.PackIndex(0), 1);
    g.store->SetInt(g.keys.PackIndex(1), 1);
    g.store->SetInt(g.keys.PackIndex(2), 9);
    g.Begin();
    SimManager& sm = g.sm();
    EXPECT_EQ(sm.packIndexOrganization, (Pack{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(sm.curPackIndex, 0);
    g.Call("PlayAsDog1");
    EXPECT_EQ(g.StoredPack(), (Pack{1, 0, 2, 3, 4, 5}));

    g.host.reset();
    g.Start();
    EXPECT_EQ(g.sm().packIndexOrganization, (Pack{1, 0, 2, 3, 4, 5}));
    EXPECT_EQ(g.sm().curPackIndex, 1);
    EXPECT_EQ(g.sm().curLevel, 10);
}

// Through the menu as a player does it: open it, play as the first member, and back again.
TEST(SwitchingScenario, FromTheHerdPanelToTheFirstMemberAndBackWithThePackKeysStored) {
    HerdGame g;
    g.Member(0, 10);
    g.Founder(6);
    // A returning player: no customization page or instructions in front of the menu.
    g.store->SetInt(g.keys.Slot(SaveKeys::kCustomizedWolf), 1);
    g.store->SetInt(g.keys.Slot(SaveKeys::kSeenInstructions), 1);
    g.Begin();
    std::vector<nlohmann::json> dumps = support::RunScenario(
        *g.host, "press ToggleHUDPanel\npress PlayAsDog1\nwait 0.5\ndump store\ndump state\n"
                 "press PlayAsDog1\nwait 0.5\ndump store\ndump state\n");
    ASSERT_EQ(dumps.size(), 4u);
    const nlohmann::json& there = dumps[0]["store"];
    const nlohmann::json& back = dumps[2]["store"];
    for (int d = 0; d < SimManager::kPackSlots; ++d) {
        SCOPED_TRACE(d);
        std::string key = g.keys.PackIndex(d);
        EXPECT_EQ(there[key], d == 0 ? 1 : d == 1 ? 0 : d);
        EXPECT_EQ(back[key], d);
    }
    EXPECT_EQ(dumps[1]["state"]["curPackIndex"], 1);
    EXPECT_EQ(dumps[1]["state"]["curLevel"], 10);
    EXPECT_EQ(dumps[3]["state"]["curPackIndex"], 0);
    EXPECT_EQ(dumps[3]["state"]["curLevel"], 6);
}

// A tornado wears down a horse on its last hit point; the strong member following it takes over and the
// player walks on as that member.
TEST(SwitchingScenario, AHorseKilledWithAMemberFollowingPlaysOnAsThatMember) {
    HerdGame g;
    g.Member(0, 12);
    g.Begin();
    SimManager& sm = g.sm();
    g.horse().dodgeChanceModifier = 0.0f;
    sm.curHealth = 1;
    platform::GameObject* tornado = g.scene().Spawn("Tornado", g.position() + Vec3(0.0f, -1.0f, 0.0f));
    ASSERT_NE(tornado, nullptr);
    tornado->GetComponent<TornadoScript>()->projectileSpeed = 0.0f;
    std::vector<nlohmann::json> dumps =
        support::RunScenario(*g.host, "wait 0.5\ndump state\nstick 0 1\nwait 3\nstick 0 0\ndump state\n");
    ASSERT_EQ(dumps.size(), 2u);
    const nlohmann::json& taken = dumps[0]["state"];
    EXPECT_EQ(taken["curPackIndex"], 1);
    EXPECT_EQ(taken["curLevel"], 12);
    EXPECT_EQ(taken["playerIsDying"], false);
    EXPECT_GT(taken["curHealth"].get<int>(), 1);
    EXPECT_EQ(sm.mateCurrentLevel[0], 1) << "the old body is the herd's now";
    const nlohmann::json& walked = dumps[1]["state"];
    float dx = walked["position"][0].get<float>() - taken["position"][0].get<float>();
    float dz = walked["position"][2].get<float>() - taken["position"][2].get<float>();
    EXPECT_GT(std::hypot(dx, dz), 3.0f);
    EXPECT_TRUE(g.horse().isAlive);
}
