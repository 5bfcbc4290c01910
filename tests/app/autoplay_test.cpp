// The bot playing the real game on a real save with every invariant checked, and the input journal that
// replays a run exactly.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/autoplay.h"
#include "app/host.h"
#include "app/journal.h"
#include "app/soak.h"
#include "core/invariants.h"
#include "platform/store/key_value_store.h"
#include "scene/game_scene.h"
#include "support/temp_dir.h"
#include "wildlife/enemy_aggressive_script.h"
#include "wildlife/enemy_behavior_controller.h"

namespace {

app::AutoplayConfig BotConfig() {
    return app::LoadAutoplayConfig(scene::AssetsDir() + "/autoplay.json");
}

// A few minutes of the bot's play from a new slot: it gets past the screens a new slot opens on, goes out,
// and every invariant holds every second, the store's included.
TEST(Soak, TheBotPlaysANewSlotForThreeMinutesWithEveryInvariantHeld) {
    support::TempDir dir("wm-soak-");
    auto file = platform::OpenSqliteStore(dir.File("save.db"));
    invariants::StoreLedger ledger(*file);
    app::HeadlessHost host(ledger, 7);
    app::AutoPlayer bot(BotConfig(), 7);
    app::InvariantWatch watch(host, &ledger);
    host.SetInputHook([&] { bot.BeforeFrame(host.scene(), host.engine().input()); });
    host.SetCheckHook([&] { watch.AfterFrame(); });
    host.RunSeconds(1.0);
    nlohmann::json start = host.DumpSection("state");
    host.RunSeconds(179.0);
    watch.CheckNow();

    EXPECT_TRUE(watch.report().clean()) << watch.report().Text();
    EXPECT_GE(watch.report().checks(), 180);
    std::ostringstream summary;
    bot.PrintSummary(summary);
    EXPECT_GE(bot.count("tapped FinishedCustomization"), 1) << summary.str();
    nlohmann::json end = host.DumpSection("state");
    float dx = end["position"][0].get<float>() - start["position"][0].get<float>();
    float dz = end["position"][2].get<float>() - start["position"][2].get<float>();
    EXPECT_GT(dx * dx + dz * dz, 30.0f * 30.0f) << summary.str();
    // Everything it did went through the HUD: the customization it closed is closed.
    EXPECT_FALSE(host.DumpSection("hud")["customizationPanel"]["visible"].get<bool>());
}

// A wild horse met on the way: the bot wears it down, then stops biting and answers each call the bond panel
// asks for with its button until the horse joins the herd.
TEST(Autoplay, TheBotWinsAWildHorseOverByAnsweringTheCallsItsBondPanelAsks) {
    support::TempDir dir("wm-soak-");
    auto file = platform::OpenSqliteStore(dir.File("save.db"));
    file->SetInt("00WolfLevel", 5); // the level that opens the first herd slot
    app::HeadlessHost host(*file, 3);
    app::AutoPlayer bot(BotConfig(), 3);
    host.SetInputHook([&] { bot.BeforeFrame(host.scene(), host.engine().input()); });
    host.RunSeconds(10.0); // past the screens a new slot opens on
    platform::GameObject* player = host.scene().FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    platform::GameObject* horse = host.scene().Spawn("WildHorse", player->transform().position() +
                                                                      player->transform().forward() * 5.0f);
    ASSERT_NE(horse, nullptr);
    horse->SetActive(true);
    horse->GetComponent<EnemyAggressiveScript>()->myLevel = 5; // one the bot can beat
    for (int second = 0; second < 120 && host.DumpSection("state")["herdMembers"].empty(); ++second)
        host.RunSeconds(1.0);
    host.RunSeconds(1.0); // the bot's next look sees the herd grown

    std::ostringstream summary;
    bot.PrintSummary(summary);
    EXPECT_EQ(host.DumpSection("state")["herdMembers"].size(), 1u) << summary.str();
    EXPECT_EQ(bot.count("won a horse over"), 1) << summary.str();
    EXPECT_GE(bot.count("answered a bond call"), 3) << summary.str();
    EXPECT_FALSE(horse->activeSelf()) << "the wild horse went back to its pool";
}

// Visits come often here: each opens the menu, then a page by its tab (or its own button), taps a few of its
// buttons, and closes everything again before play goes on.
TEST(Autoplay, TheBotOpensThePagesTriesTheirButtonsAndComesBackToPlay) {
    platform::MemoryStore store;
    app::HeadlessHost host(store, 4);
    app::AutoplayConfig config = BotConfig();
    config.pageEveryMin = 3.0f;
    config.pageEveryMax = 4.0f;
    app::AutoPlayer bot(config, 4);
    host.SetInputHook([&] { bot.BeforeFrame(host.scene(), host.engine().input()); });
    int closedAgain = 0;
    bool wasOpen = false;
    for (int second = 0; second < 60; ++second) {
        host.RunSeconds(1.0);
        bool open = host.DumpSection("hud")["hudPanel"]["visible"].get<bool>();
        closedAgain += wasOpen && !open;
        wasOpen = open;
    }

    std::ostringstream summary;
    bot.PrintSummary(summary);
    EXPECT_GE(bot.count("opened a page"), 5) << summary.str();
    EXPECT_GE(bot.count("changed something on a page"), 3) << summary.str();
    EXPECT_GE(bot.count("tapped ShowMapPanel") + bot.count("tapped ShowSettingsPanel") +
                  bot.count("tapped ShowSkillPanel") + bot.count("tapped ShowInfoPanel") +
                  bot.count("tapped ShowAchievementPanel"),
              2)
        << "pages reached through the menu's tabs\n"
        << summary.str();
    EXPECT_GE(closedAgain, 4) << "the menu is closed again after a visit\n" << summary.str();
}

TEST(Journal, MalformedJournalsAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const char* head = "wildmane-journal 1\nseed 4\n";
    const Case cases[] = {
        {"", "line 1: the journal is empty"},
        {"a scenario\n", "line 1: not a journal"},
        {"wildmane-journal 1\n0 stick 0 1 held\nend 5\n", "line 2: the journal names no seed"},
        {"wildmane-journal 1\nseed -3\nend 0\n", "line 2: seed takes a whole number"},
        {"+0 key-down W\nend 1\n", "line 3: expected a frame number"},
        {"5 key-down W\n3 key-up W\nend 9\n", "line 4: frame 3 comes before frame 5"},
        {"1 key-down Q\nend 1\n", "line 3: unknown key 'Q'"},
        {"1 stick 2 0 held\nend 1\n", "line 3: expected a number within +-1"},
        {"1 stick 0 0 loose\nend 1\n", "line 3: a stick is 'held' or 'free'"},
        {"1 touch-down 7 nan 3\nend 1\n", "line 3: expected a number"},
        {"1 touch-up -1\nend 1\n", "line 3: expected a finger number"},
        {"1 press Bad-Name\nend 1\n", "line 3: 'Bad-Name' is not an entry point's name"},
        {"1 teleport 1 2\nend 1\n", "line 3: 'teleport' takes 3 values, got 2"},
        {"1 dump everything\nend 1\n", "line 3: dump takes store, hud, state or events"},
        {"1 fly\nend 1\n", "line 3: unknown event 'fly'"},
        {"9 key-down W\n", "the journal has no end line"},
        {"9 key-down W\nend 3\n", "line 4: end takes the frame the run ended at"},
        {"end 3\n4 key-up W\n", "line 4: nothing may follow the end line"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        if (!text.empty() && text.rfind("wildmane", 0) != 0 && text.rfind("a scenario", 0) != 0)
            text = head + text;
        SCOPED_TRACE(text);
        try {
            app::ParseJournal(text);
            ADD_FAILURE() << "accepted";
        } catch (const app::JournalError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Every kind of event reads back as it was written.
    app::Journal j = app::ParseJournal(std::string(head) +
                                       "0 stick -0.25 1 held\n0 touch-down 7 1130.5 640\n3 touch-move 7 1 2\n"
                                       "4 touch-up 7\n5 key-down Space\n6 key-up Back\n7 press Jump\n"
                                       "7 hold StartEating\n8 release StartEating\n9 call LoadSave2\n"
                                       "9 teleport 1.5 -2 3\n10 dump events\nend 12\n");
    ASSERT_EQ(j.entries.size(), 12u);
    EXPECT_EQ(j.seed, 4u);
    EXPECT_EQ(j.endFrame, 12);
    std::string back;
    for (const app::JournalEntry& e : j.entries)
        back += std::to_string(e.frame) + " " + app::FormatEntry(e) + "\n";
    EXPECT_EQ(back,
              "0 stick -0.25 1 held\n0 touch-down 7 1130.5 640\n3 touch-move 7 1 2\n4 touch-up 7\n"
              "5 key-down Space\n6 key-up Back\n7 press Jump\n7 hold StartEating\n8 release StartEating\n"
              "9 call LoadSave2\n9 teleport 1.5 -2 3\n10 dump events\n");
}

// A run recorded with the bot and scenario commands, a change of save slot (a scene reload) in the middle,
// plays back from a copy of the save as it was, with the same dumps byte for byte and the same save after.
TEST(Journal, AReplayMatchesItsRecordingAcrossASlotChange) {
    support::TempDir dir("wm-journal-");
    const std::string original = dir.File("before.db");
    {
        auto seedSave = platform::OpenSqliteStore(original);
        seedSave->SetInt("0AnimalsKilled", 2); // a save with some history, not a blank one
    }
    std::filesystem::copy_file(original, dir.File("recorded.db"));
    std::filesystem::copy_file(original, dir.File("replayed.db"));
    const std::string journalPath = dir.File("run.journal");
    std::ostringstream recorded;
    std::string recordedStore;
    {
        auto store = platform::OpenSqliteStore(dir.File("recorded.db"));
        app::JournalWriter writer(journalPath, 11, app::StoreDigest(*store));
        app::HeadlessHost host(*store, 11);
        host.Record(&writer);
        app::AutoPlayer bot(BotConfig(), 11);
        host.SetInputHook([&] { bot.BeforeFrame(host.scene(), host.engine().input()); });
        auto run = [&](const std::string& line) {
            for (const app::ScenarioCommand& c : app::ParseScenario(line))
                host.Execute(c, recorded);
        };
        run("wait 20\ndump state\ndump events\ncall LoadSave2\nwait 1\ndump hud\n");
        run("wait 10\ntap 640 360\nstick 0.5 1\nwait 2\ndump state\ndump store\n");
        host.SetInputHook(nullptr);
        host.Record(nullptr);
        writer.Finish(static_cast<int64_t>(host.framesRun()));
        host.Finish();
        recordedStore = app::HeadlessHost::DumpLine(host.DumpStore());
    }
    ASSERT_NE(recorded.str().find("\"savedGameIndex\":1"), std::string::npos)
        << "the slot change did not happen";

    std::ostringstream replayed;
    app::Journal journal = app::ParseJournal(support::ReadBytes(journalPath));
    auto store = platform::OpenSqliteStore(dir.File("replayed.db"));
    EXPECT_EQ(journal.saveDigest, app::StoreDigest(*store));
    app::HeadlessHost host(*store, journal.seed);
    host.Replay(journal, replayed);
    host.Finish();
    EXPECT_EQ(replayed.str(), recorded.str());
    EXPECT_EQ(app::HeadlessHost::DumpLine(host.DumpStore()), recordedStore);
}

// A journal played on another save stops where the game no longer offers what the recording pressed.
TEST(Journal, AReplayThatGoesAnotherWayStopsAtTheEventItCannotPlay) {
    platform::MemoryStore store;
    app::HeadlessHost host(store, 1);
    app::Journal j = app::ParseJournal("wildmane-journal 1\nseed 1\n30 press NoSuchButton\nend 60\n");
    std::ostringstream out;
    try {
        host.Replay(j, out);
        ADD_FAILURE() << "replayed";
    } catch (const app::JournalError& e) {
        EXPECT_NE(
            std::string(e.what()).find("line 3: frame 30: no visible HUD button is bound to 'NoSuchButton'"),
            std::string::npos)
            << e.what();
    }
    EXPECT_EQ(host.framesRun(), 30u);
}

} // namespace
