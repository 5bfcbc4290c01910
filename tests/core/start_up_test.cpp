/*
 * Starts the game on save files seeded in different ways and checks what start-up makes of them:
 * the state dump, the HUD, the live components and the keys written back. Seeded tests write to
 * `g.store` first and start the host afterwards, because start-up reads the records while the host
 * begins to run. The cases go from a fresh slot through a stored herd, a played herd member and a
 * marked home to damaged saves and a scene with almost no content.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "herd/mate_aggressive_script.h"
#include "herd/mate_behavior_controller.h"
#include "platform/audio/audio.h"
#include "platform/render/renderer.h"
#include "platform/store/color_codec.h"
#include "player/chase_camera.h"
#include "scene/game_scene.h"
#include "slot_fixture.h"

namespace {

using nlohmann::json;
using slot_test::Game;

// Standing on the ground there (the body may settle a little into it).
void ExpectStandingAt(const json& state, float x, float z) {
    // An ASSERT in a helper returns only from the helper, so the calling test carries on with its
    // own checks after a failure here.
    ASSERT_TRUE(state.contains("position"));
    EXPECT_NEAR(state["position"][0].get<float>(), x, 1e-3f);
    EXPECT_NEAR(state["position"][1].get<float>(), 0.0f, 0.05f);
    EXPECT_NEAR(state["position"][2].get<float>(), z, 1e-3f);
}

std::set<std::string> NameList() {
    // Reads the names from the game's own asset file, so editing that list needs no change here.
    std::ifstream in(scene::AssetsDir() + "/names.json");
    json doc = json::parse(in);
    return doc["names"].get<std::set<std::string>>();
}

TEST(StartUp, AFreshSlotStartsTheFounderAndMarksTheSlotAsSeen) {
    Game g;
    g.Start();
    json st = g.State();
    EXPECT_EQ(st["savedGameIndex"], 0);
    EXPECT_EQ(st["curPackIndex"], 0);
    EXPECT_EQ(st["packIndexOrganization"], json({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(st["curLevel"], 1);
    EXPECT_EQ(st["curExperience"], 0);
    EXPECT_EQ(st["experienceToNextLevel"], 1000);
    EXPECT_EQ(st["maxHealth"], 200);
    EXPECT_EQ(st["curHealth"], 200);
    EXPECT_EQ(st["mateAnimals"], json({nullptr, nullptr, nullptr, nullptr, nullptr}));
    EXPECT_EQ(st["denIsDiscovered"], false);
    EXPECT_EQ(st["isInDen"], false);
    ExpectStandingAt(st, 0, -10);

    json store = g.Store();
    ASSERT_TRUE(store.contains("00AnimalName")) << store.dump();
    std::string name = store["00AnimalName"];
    EXPECT_TRUE(NameList().count(name)) << name;
    EXPECT_EQ(store["0SavedGameName"], name);
    EXPECT_EQ(store["0SeenInstructions"], 1);
    EXPECT_EQ(store["0CustomizedWolf"], 1);
    EXPECT_EQ(store["00WolfPitch"], 1.0);
    // Nothing else: in particular not the slot index, the level, the pack records or the herd.
    const std::set<std::string> written{"00AnimalName",    "0SavedGameName", "0SeenInstructions",
                                        "0CustomizedWolf", "00WolfPitch",    "0ControlSettings"};
    for (auto& [key, value] : store.items())
        EXPECT_TRUE(written.count(key)) << "start-up wrote " << key << " = " << value.dump();

    EXPECT_EQ(st["animalNames"][0], name);
    EXPECT_TRUE(g.Shown("instructionsPanels[0]"));
    EXPECT_FALSE(g.Shown("instructionsPanels[1]"));
    EXPECT_TRUE(g.Shown("customizationPanel"));
    EXPECT_EQ(g.Text("customize_WolfNameLabel"), name);
    EXPECT_EQ(g.Text("animalNameLabels[0]"), name);

    // Hunger and thirst start falling 10 s in.
    EXPECT_EQ(st["loseHunger"], false);
    // `Start` has already run 0.25 s, so ten more seconds end just past the 10 s mark.
    g.host->RunSeconds(10.0);
    EXPECT_EQ(g.State()["loseHunger"], true);
    EXPECT_EQ(g.State()["loseThirst"], true);
}

TEST(StartUp, ASecondStartKeepsTheNameAndShowsNeitherPage) {
    Game g;
    g.Start();
    std::string name = g.Store()["00AnimalName"];
    // Ends the running game but keeps the store open, so the second start knows only what the
    // first one saved.
    g.host.reset();
    json before = g.Store();
    g.Start(7); // another seed would draw another name
    // With the name, pitch and page marks already stored, a second start has nothing left to
    // write.
    EXPECT_EQ(g.Store(), before);
    EXPECT_EQ(g.State()["animalNames"][0], name);
    EXPECT_FALSE(g.Shown("instructionsPanels[0]"));
    EXPECT_FALSE(g.Shown("customizationPanel"));
    EXPECT_EQ(g.Text("animalNameLabels[0]"), name);
}

TEST(StartUp, InstructionPagesTurnAndEnd) {
    Game g;
    g.Start();
    // Page 0 is open after `Start`, so three presses walk through pages 1 to 3, and each time
    // exactly one panel may be visible. The fourth press, after the loop, closes the last page and
    // puts the index back to 0.
    for (int page = 1; page < 4; ++page) {
        g.Press("NextInstruction");
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(g.Shown("instructionsPanels[" + std::to_string(i) + "]"), i == page) << page << i;
    }
    g.Press("NextInstruction");
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(g.Shown("instructionsPanels[" + std::to_string(i) + "]"));
    EXPECT_EQ(g.State()["instructionIndex"], 0);
}

// A stored herd: slots 0, 1, 3 and 4 hold members, slot 2 only has leftover records.
struct StoredHerd : ::testing::Test {
    Game g;
    void SetUp() override {
        platform::KeyValueStore& s = *g.store;
        s.SetInt("0SeenInstructions", 1);
        s.SetInt("0CustomizedWolf", 1);
        // Herd slot k keeps its horse in record k + 1, because record 0 is the founder's.
        // "0HasMate0" therefore goes with the "01..." keys, and "0HasMate3" with "04...".
        s.SetInt("0HasMate0", 1);
        // Level 14 is the last at which a stored age of 1 still makes a foal, so this member and
        // the next sit on either side of the limit.
        s.SetInt("01WolfLevel", 14);
        s.SetInt("01WolfAge", 1);
        s.SetInt("01WolfExperience", 321);
        s.SetInt("01WolfColor", 3);
        s.SetInt("01WolfManeColor", 99);
        s.SetInt("01WolfType", 1);
        s.SetInt("01WolfGender", 1);
        s.SetFloat("01WolfPitch", 1.5f);
        s.SetString("01WolfTint", platform::EncodeColor({0.5f, 0.25f, 1.0f, 1.0f}));
        s.SetInt("0HasMate1", 1);
        s.SetInt("02WolfLevel", 15);
        s.SetInt("02WolfAge", 1);    // left from its foal days; level 15 is grown whatever it says
        s.SetInt("03WolfLevel", 30); // no "HasMate2": this record belongs to no one
        s.SetInt("0HasMate3", 1);
        s.SetInt("04WolfLevel", 250);
        s.SetInt("0HasMate4", 1); // no level stored at all
        g.Start();
    }
    // Gives null for an empty herd slot or an object without the component. Tests that dereference
    // the result directly do so only for slots the fixture fills.
    MateBehaviorController* Member(int k) {
        platform::GameObject* o = g.sm().mateAnimals[static_cast<size_t>(k)].Get();
        return o ? o->GetComponent<MateBehaviorController>() : nullptr;
    }
};

TEST_F(StoredHerd, OnlySlotsWithAHerdFlagAreFilledWithClampedLevels) {
    json st = g.State();
    EXPECT_EQ(st["mateAnimals"][2], nullptr);
    for (int k : {0, 1, 3, 4})
        EXPECT_EQ(st["mateAnimals"][k], "HerdMember") << k;
    // Slot 2 shows level 1, not the 30 in its leftover record, because without the herd flag that
    // record is not used. The stored 250 is cut to 200, and slot 4, with no level stored, gets 1.
    EXPECT_EQ(st["mateCurrentLevel"], json({14, 15, 1, 200, 1}));
    // These values fit 200 health at level 1 plus 40 for each further level: level 14 gives 200 +
    // 13 * 40 = 720, and level 200 gives 200 + 199 * 40 = 8160. The experience needed fits 1000
    // plus 500 a level in the same way, so level 14 needs 7500.
    EXPECT_EQ(st["mateMaxHealth"], json({720, 760, 200, 8160, 200}));
    EXPECT_EQ(st["mateCurrentHealth"], st["mateMaxHealth"]);
    EXPECT_EQ(st["mateExperienceToNextLevel"], json({7500, 8000, 1000, 100500, 1000}));
    EXPECT_EQ(st["mateCurExperience"][0], 321);
    // The foal of slot 0 is tagged as one.
    EXPECT_EQ(g.scene().FindObjectsWithTag("Mate").size(), 3u);
    EXPECT_EQ(g.scene().FindObjectsWithTag("Puppy").size(), 1u);
}

TEST_F(StoredHerd, MembersAreToldTheirSlotAgeLooksAndVoice) {
    MateBehaviorController* foal = Member(0);
    MateBehaviorController* grown = Member(1);
    ASSERT_TRUE(foal && grown);
    EXPECT_FALSE(foal->isHatched);
    EXPECT_EQ(foal->curAgeIndex, 1);
    EXPECT_EQ(foal->mateOrderIndex, 0);
    EXPECT_FLOAT_EQ(foal->transform().localScale().x, 1.065f); // level 14
    EXPECT_EQ(foal->myAggressiveBehavior->myLevel, 14);
    EXPECT_EQ(foal->mateMatIndex, 3);
    EXPECT_EQ(foal->mateManeMatIndex, 0); // 99 is no colour
    platform::Renderer& body = *foal->myRenderer;
    EXPECT_EQ(body.sharedMaterial(0)->mainTexture, "grey");
    EXPECT_EQ(body.sharedMaterial(1)->mainTexture, "bay");
    // The number in the material name is the herd slot, as "mateMane1" shows for the second member
    // below.
    EXPECT_EQ(body.sharedMaterial(0)->name, "mateCoat0");
    EXPECT_EQ(foal->curTypeIndex, 1);
    EXPECT_EQ(foal->genderIndex, 1);
    EXPECT_EQ(body.sharedMaterial(0)->color, (platform::Color{0.5f, 0.25f, 1.0f, 1.0f}));
    // Only the coat tint was stored; the mane, which is material 1, falls back to white.
    EXPECT_EQ(body.sharedMaterial(1)->color, platform::Color::White());
    // Both herd voices fit 0.8 times the recorded pitch: the stored 1.5 gives 1.2, and a missing
    // pitch counts as 1 and gives 0.8.
    EXPECT_FLOAT_EQ(foal->gameObject().GetComponent<platform::AudioSource>()->pitch, 1.2f);

    EXPECT_TRUE(grown->isHatched);
    EXPECT_EQ(grown->curAgeIndex, 0);
    EXPECT_EQ(grown->mateOrderIndex, 1);
    EXPECT_EQ(grown->myRenderer->sharedMaterial(1)->name, "mateMane1");
    EXPECT_FLOAT_EQ(grown->gameObject().GetComponent<platform::AudioSource>()->pitch, 0.8f); // none stored
    // This is the third member present, yet it keeps index 3: the empty slot 2 is not closed up,
    // so the index still leads to the right record.
    EXPECT_EQ(Member(3)->mateOrderIndex, 3);
    for (int k : {0, 1, 3, 4}) {
        EXPECT_TRUE(Member(k)->isBonded) << k;
        EXPECT_TRUE(Member(k)->isFollowing) << k;
    }
}

TEST_F(StoredHerd, MembersStandOnTheGroundNearThePlayer) {
    // The default starting point, the same one the fresh-slot test expects. No home is stored in
    // this fixture, so the player has not been moved elsewhere.
    platform::Vec3 player(0, 0, -10);
    for (int k : {0, 1, 3, 4}) {
        platform::Vec3 p = g.sm().mateAnimals[static_cast<size_t>(k)]->transform().position();
        SCOPED_TRACE(k);
        // The limit holds for each axis on its own, so a member may stand in a corner of the
        // square, about 2.8 away.
        EXPECT_LE(std::abs(p.x - player.x), 2.0f);
        EXPECT_LE(std::abs(p.z - player.z), 2.0f);
        EXPECT_NEAR(p.y, 0.0f, 0.01f);
        EXPECT_TRUE(p.x != player.x || p.z != player.z) << "placed at the player, not dropped";
    }
}

// What start-up hands the played horse: the age stage, and the voice pitch it was saved with.
TEST(StartUp, PlayedHorseAgeAndVoiceFollowItsRecord) {
    struct Case {
        const char* what;
        bool founder;
        int level;
        int storedAge;
        int age;
    };
    const Case cases[] = {
        {"member at 14 saved as a foal", false, 14, 1, 1},
        {"member at 14 saved grown", false, 14, 0, 0},
        {"member at 15", false, 15, 1, 0},
        {"founder at 3", true, 3, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        platform::KeyValueStore& s = *g.store;
        s.SetInt("0SeenInstructions", 1);
        s.SetInt("0CustomizedWolf", 1);
        // Record 2 belongs to herd slot 1, which is why the member cases set "0HasMate1" below.
        int record = c.founder ? 0 : 2;
        if (!c.founder) {
            // The played horse is the record named by pack entry 0. Entries 0 and 2 are swapped
            // together because the order must stay a permutation; changing only one would make
            // start-up fall back to the default order.
            s.SetInt("00WolfPackIndex", 2);
            s.SetInt("02WolfPackIndex", 0);
            s.SetInt("0HasMate1", 1);
            s.SetFloat("02WolfPitch", 0.9f);
        }
        s.SetInt("0" + std::to_string(record) + "WolfLevel", c.level);
        s.SetInt("0" + std::to_string(record) + "WolfAge", c.storedAge);
        g.Start();
        EXPECT_EQ(g.State()["curPackIndex"], record);
        EXPECT_EQ(g.State()["curLevel"], c.level);
        PlayerController* pc = g.sm().curPlayer.Get();
        ASSERT_TRUE(pc);
        // A stored age counts only for a herd member below level 15, so the founder at level 3 is
        // grown although its record says 1.
        EXPECT_EQ(pc->curAgeIndex, c.age);
        auto* voice = pc->gameObject().GetComponent<platform::AudioSource>();
        ASSERT_TRUE(voice);
        // The played horse uses its pitch unscaled, unlike the herd members: 0.9 stays 0.9, and a
        // founder with none stored gets 1.
        EXPECT_FLOAT_EQ(voice->pitch, c.founder ? 1.0f : 0.9f);
        // Only a played founder stores its natural pitch.
        EXPECT_EQ(g.Store().contains("00WolfPitch"), c.founder);
    }
}

TEST(StartUp, AMarkedHomePutsThePlayerAtItsCentre) {
    Game g;
    g.store->SetInt("0CurrentDen", 1);
    g.store->SetInt("0CustomizedWolf", 1); // no customization screen turning the camera
    g.Start();
    json st = g.State();
    EXPECT_EQ(st["denIsDiscovered"], true);
    EXPECT_EQ(st["curDenIndex"], 1);
    EXPECT_EQ(st["isInDen"], true);
    ExpectStandingAt(st, -140, 120);
    ASSERT_TRUE(g.sm().playerCameraScript);
    float yaw = g.sm().playerCameraScript->originRotation.x; // the camera keeps its yaw in (-180, 180]
    // Adding 360 before the remainder makes both ends of the range agree: 180 becomes 540 and then
    // 180, and -180 becomes 180 directly.
    EXPECT_NEAR(std::fmod(yaw + 360.0f, 360.0f), 180.0f, 1e-3f);
}

// A hand-edited save: every bad value reads as its default, the game runs, and nothing stored changes.
TEST(StartUp, TamperedSavesStartWithDefaultsAndLoseNothing) {
    struct Case {
        const char* what;
        std::function<void(platform::KeyValueStore&)> seed;
        std::function<void(const json& state)> check;
    };
    // Out-of-range numbers and wrong types are treated differently. A level of 500 is cut to 100
    // and -4 is raised to 1, but a level stored as the float 9.0 is not converted and reads as the
    // default 1. The played horse stops at level 100, whereas herd members go up to 200.
    const Case cases[] = {
        {"slot index out of range", [](auto& s) { s.SetInt("SavedGameIndex", 7); },
         [](const json& st) { EXPECT_EQ(st["savedGameIndex"], 0); }},
        {"slot index as text", [](auto& s) { s.SetString("SavedGameIndex", "1"); },
         [](const json& st) { EXPECT_EQ(st["savedGameIndex"], 0); }},
        {"level too high", [](auto& s) { s.SetInt("00WolfLevel", 500); },
         [](const json& st) { EXPECT_EQ(st["curLevel"], 100); }},
        {"level below one", [](auto& s) { s.SetInt("00WolfLevel", -4); },
         [](const json& st) { EXPECT_EQ(st["curLevel"], 1); }},
        {"level as a float", [](auto& s) { s.SetFloat("00WolfLevel", 9.0f); },
         [](const json& st) { EXPECT_EQ(st["curLevel"], 1); }},
        {"looks out of their tables",
         [](auto& s) {
             s.SetInt("00WolfColor", 15);
             s.SetInt("00WolfManeColor", -1);
             s.SetInt("00WolfGender", 2);
             s.SetInt("00WolfType", 9);
             s.SetString("00WolfTint", "not a colour");
         },
         [](const json& st) {
             EXPECT_EQ(st["colorIndex"], 0);
             EXPECT_EQ(st["maneColorIndex"], 0);
             EXPECT_EQ(st["playerGenderIndex"], 0);
             EXPECT_EQ(st["playerTypeIndex"], 0);
         }},
        {"home that does not exist", [](auto& s) { s.SetInt("0CurrentDen", 2); },
         [](const json& st) {
             // An unknown home is dropped altogether, so the player stands at the default starting
             // point.
             EXPECT_EQ(st["denIsDiscovered"], false);
             ExpectStandingAt(st, 0, -10);
         }},
        {"home as text", [](auto& s) { s.SetString("0CurrentDen", "home"); },
         [](const json& st) { EXPECT_EQ(st["isInDen"], false); }},
        {"two pack slots with one record",
         [](auto& s) {
             s.SetInt("00WolfPackIndex", 1);
             s.SetInt("01WolfPackIndex", 1);
         },
         [](const json& st) {
             // A repeated record rejects the whole order, not just the clashing entries, so no
             // horse can appear twice or go missing.
             EXPECT_EQ(st["packIndexOrganization"], json({0, 1, 2, 3, 4, 5}));
         }},
        {"a record out of range", [](auto& s) { s.SetInt("05WolfPackIndex", 6); },
         [](const json& st) { EXPECT_EQ(st["curPackIndex"], 0); }},
        {"one pack slot changed alone", [](auto& s) { s.SetInt("00WolfPackIndex", 3); },
         [](const json& st) {
             // Entries that are not stored count as their own number, so this one change reads as
             // 3, 1, 2, 3, 4, 5. Record 3 appears twice and the default order is used.
             EXPECT_EQ(st["packIndexOrganization"], json({0, 1, 2, 3, 4, 5}));
         }},
        {"a whole valid permutation",
         [](auto& s) {
             for (int d = 0; d < 6; ++d)
                 s.SetInt("0" + std::to_string(d) + "WolfPackIndex", 5 - d);
         },
         [](const json& st) {
             EXPECT_EQ(st["packIndexOrganization"], json({5, 4, 3, 2, 1, 0}));
             // Entry 0 holds 5 - 0 = 5, and that entry decides which record is played.
             EXPECT_EQ(st["curPackIndex"], 5);
         }},
        {"herd member with bad values",
         [](auto& s) {
             s.SetInt("0HasMate2", 1);
             s.SetString("03WolfLevel", "x");
             s.SetInt("03WolfAge", 5);
             s.SetInt("03WolfColor", 400);
             s.SetString("03WolfManeTint", "AAAA");
         },
         [](const json& st) {
             // The herd flag alone decides that the member exists; unreadable fields in its record
             // fall back one by one and do not remove it.
             EXPECT_EQ(st["mateAnimals"][2], "HerdMember");
             EXPECT_EQ(st["mateCurrentLevel"][2], 1);
         }},
        {"negative treat count", [](auto& s) { s.SetInt("0TreatCount0", -3); },
         [](const json& st) {
             EXPECT_EQ(st["treatCounts"], json({0, 0, 0}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        platform::KeyValueStore& s = *g.store;
        // A slot that start-up has nothing left to mark, so any change to the store is a fault.
        s.SetInt("0SeenInstructions", 1);
        s.SetInt("0CustomizedWolf", 1);
        s.SetInt("0ControlSettings", 0);
        s.SetFloat("00WolfPitch", 1.0f);
        c.seed(s);
        // `Contents` keeps the type beside each value. Plain JSON numbers compare by value, so
        // with `Store()` a float 9.0 rewritten as the int 9 would pass unnoticed.
        json before = slot_test::Contents(s);
        g.Start();
        // The extra second gives later steps a chance to write something before the stores are
        // compared.
        g.host->RunSeconds(1.0);
        c.check(g.State());
        EXPECT_EQ(slot_test::Contents(s), before);
    }
}

// A scene with nothing but the manager: no horse, no HUD, no home nodes, no member template. Every step
// that needs one of them is skipped and the game runs on.
TEST(StartUp, ASceneWithoutItsContentStillStarts) {
    Game g;
    std::filesystem::create_directories(g.file.dir() / "assets" / "world");
    std::filesystem::copy_file(scene::AssetsDir() + "/layers.json", g.file.dir() / "assets" / "layers.json");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the scene builder reads it.
    std::ofstream(g.file.dir() / "assets" / "world" / "00_manager.json")
        << R"({"objects": [{"name": "SimManager", "components": [{"type": "SimManager", "matePrefabs": ["Gone"]}]}]})";
    platform::KeyValueStore& s = *g.store;
    // The seeded flags ask for things this scene lacks: a herd member whose template "Gone" does
    // not exist, and a home with no node to stand for it.
    s.SetInt("0HasMate0", 1);
    s.SetInt("0CurrentDen", 0);
    s.SetInt("0DensDiscovered0", 1);
    s.SetInt("0ActivateShadows", 1);
    std::string assets = (g.file.dir() / "assets").string();
    // `Game::Start` would build the normal scene, so the host is made here with its own builder.
    // The folder path is captured by value, so the builder does not depend on the local string
    // when `ResetData` reloads the scene.
    g.host = std::make_unique<app::HeadlessHost>(
        s, 1, [assets](platform::Scene& scene, int) { scene::BuildSceneFromData(scene, assets); });
    g.host->RunSeconds(1.0);
    json st = g.State();
    EXPECT_EQ(st["mateAnimals"][0], nullptr);
    EXPECT_EQ(st["denIsDiscovered"], false);
    EXPECT_EQ(st["curLevel"], 1);
    // The first-run mark is stored even though there is no HUD to show the pages.
    EXPECT_EQ(g.Store()["0SeenInstructions"], 1);
    // These go through `Call`, not `Press`, because a scene without a HUD has no buttons to press.
    g.Call("ToggleHUDPanel");
    g.Call("EditPlayerName");
    g.Call("ResetData");
    g.host->RunSeconds(0.5);
    // The reset works on the store and needs no scene content, and the reloaded scene does not
    // bring the herd flag back.
    EXPECT_FALSE(g.Store().contains("0HasMate0"));
}

} // namespace
