/*
 * Builds scenes from small JSON data directories and checks either the objects that result or the
 * text of the error thrown. A directory starts out minimal and valid, and a test overwrites or
 * adds just the files it is about before handing the path to BuildSceneFromData. Tests that look
 * at the built scene put that call between BeginBuild and EndBuild. Rejected input must surface as
 * a SceneDataError whose message leads to the file and the field. One last test builds the real
 * assets instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/scene.h"
#include "platform/store/key_value_store.h"
#include "scene/game_scene.h"
#include "support/bare_scene.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A data directory under /tmp with the given files.
class DataDir {
public:
    // Lays down a valid but empty world, so a test that breaks one file gets its error from that
    // file alone. Ground is on layer 8, which the node test reads back as a number.
    DataDir() {
        fs::create_directories(root_ / "world");
        fs::create_directories(root_ / "templates");
        fs::create_directories(root_ / "hud");
        Write("layers.json", R"({"Default": 0, "Ground": 8})");
        Write("world/default.json", R"({"objects": []})");
    }
    // Opening the stream truncates, so writing a default file again replaces it. The temporary
    // stream closes at the end of the statement, which puts the text on disk before a build reads
    // it. The parent folder must already exist, since a stream creates none and its failure is not
    // reported here.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }
    std::string path() const { return root_.string(); }

private:
    support::TempDir dir_{"wm_scene_"};
    // Must stay declared after dir_, because members are initialised in declaration order and this
    // one reads dir_.
    fs::path root_ = dir_.path();
};

using World = support::BareScene;

TEST(SceneBuilder, BuildsNodesWithTransformsTagsLayersAndChildren) {
    DataDir dir;
    dir.Write("world/default.json", R"({"objects": [
        {"name": "Rock", "tag": "Wall", "layer": "Ground", "position": [1, 2, 3], "rotation": [0, 90, 0],
         "scale": 2, "children": [{"name": "Moss", "position": [0, 1, 0], "active": false}]}
    ]})");
    World w;
    w.scene.BeginBuild();
    scene::BuildSceneFromData(w.scene, dir.path());
    w.scene.EndBuild();
    platform::GameObject* rock = w.scene.Find("Rock");
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->tag(), "Wall");
    // The data names the layer "Ground"; the number comes from layers.json.
    EXPECT_EQ(rock->layer(), 8);
    EXPECT_NEAR(rock->transform().eulerAngles().y, 90.0f, 1e-3f);
    // Moss is authored inactive, hence the lookup that covers inactive objects.
    platform::GameObject* moss = w.scene.FindIncludingInactive("Moss");
    ASSERT_NE(moss, nullptr);
    EXPECT_FALSE(moss->activeSelf());
    // This is a world position. The parent's 90 degree turn is about y, so it leaves the child's
    // height alone and only the scale and the parent's own height count.
    platform::Vec3 p = moss->transform().position();
    EXPECT_NEAR(p.y, 4.0f, 1e-4f); // 2 + 1 scaled by 2
}

// The world file stays empty here, so the object count after the build shows what template
// checking left, and the two tagged objects found at the end can only be the spawned copies.
TEST(SceneBuilder, TemplatesSpawnCopies) {
    DataDir dir;
    dir.Write(
        "templates/grazer.json",
        R"({"name": "Grazer", "root": {"name": "Grazer", "tag": "Enemy", "components": [{"type": "DemoGrazer"}]}})");
    World w;
    w.scene.BeginBuild();
    scene::BuildSceneFromData(w.scene, dir.path());
    w.scene.EndBuild();
    EXPECT_EQ(w.scene.objectCount(), 0u); // checking templates leaves nothing behind
    platform::GameObject* a = w.scene.Spawn("Grazer", platform::Vec3(5, 0, 5));
    platform::GameObject* b = w.scene.Spawn("Grazer", platform::Vec3(-5, 0, 5));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(w.scene.FindObjectsWithTag("Enemy").size(), 2u);
}

TEST(SceneBuilder, RejectsBadFilesWithPathAndField) {
    struct Case {
        const char* name;
        // Relative to the data directory: either replaces a default file or adds one, such as
        // physics.json.
        const char* file;
        const char* text;
        const char* expected; // fragment of the message
    };
    // Field paths are JSON pointers with indices from zero: /objects/0/position/1 is the second
    // number of the first object's position, the "x" in [1, "x", 3]. The match is on a substring,
    // so a case may leave out the file name where the field path is what matters.
    const Case cases[] = {
        {"invalid json", "world/default.json", "{\"objects\": [", "world/default.json: not valid JSON"},
        {"missing name", "world/default.json", R"({"objects": [{"tag": "Wall"}]})",
         "world/default.json: /objects/0/name: missing required field"},
        {"wrong type", "world/default.json", R"({"objects": [{"name": "A", "position": [1, "x", 3]}]})",
         "/objects/0/position/1: expected a number, found a string"},
        {"unknown field", "world/default.json", R"({"objects": [{"name": "A", "postion": [1, 2, 3]}]})",
         "/objects/0/postion: unknown field"},
        {"unknown component", "world/default.json",
         R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "/objects/0/components/0/type: unknown component type 'Nope'"},
        {"unknown layer", "world/default.json", R"({"objects": [{"name": "A", "layer": "Sky"}]})",
         "/objects/0/layer: unknown layer 'Sky'"},
        {"layer out of range", "layers.json", R"({"Default": 0, "Ground": 40})", "layers.json: /Ground:"},
        {"bad component field", "world/default.json",
         R"({"objects": [{"name": "A", "components": [{"type": "DemoHorse", "radius": "big"}]}]})",
         "/objects/0/components/0/radius: expected a number"},
        {"duplicate id", "world/default.json",
         R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})",
         "/objects/1/id: id 'x' is used twice"},
        {"bad template", "templates/t.json", R"({"name": "T", "root": {"name": "T", "scale": [1, 2]}})",
         "templates/t.json: /root/scale: expected [x, y, z]"},
        {"template without root", "templates/t.json", R"({"name": "T"})", "templates/t.json: /root: missing"},
        {"component parameter nothing reads", "world/default.json",
         R"({"objects": [{"name": "A", "components": [{"type": "DemoHorse", "radus": 2}]}]})",
         "world/default.json: /objects/0/components/0/radus: nothing reads this parameter"},
        {"misspelt key inside a read list", "world/default.json",
         R"({"objects": [{"name": "A", "components": [{"type": "Renderer", "materials": [{"name": "coat",
             "maintexture": "bay"}]}]}]})",
         "/objects/0/components/0/materials/0/maintexture: nothing reads this parameter"},
        {"unread key beside a reference wired later", "world/default.json",
         R"({"objects": [{"name": "A", "components": [{"type": "FollowWidget", "target": "B",
             "worldOfset": [0, 1, 0]}]}, {"name": "B"}]})",
         "/objects/0/components/0/worldOfset: nothing reads this parameter"},
        {"reference to no object", "world/default.json",
         R"({"objects": [{"name": "A", "components": [{"type": "FollowWidget", "target": "Nobody"}]}]})",
         "/objects/0/components/0/target: no object with id 'Nobody'"},
        {"reference to an object without the component", "world/default.json",
         R"({"objects": [{"name": "A", "components": [{"type": "CustomKeyboardScript", "curNameDisplay": "A"}]}]})",
         "/objects/0/components/0/curNameDisplay: 'A' has no component of the kind this field needs"},
        {"HUD field used twice", "world/default.json",
         R"({"objects": [{"name": "A", "components": [{"type": "Widget", "field": "healthSlider"}]},
                         {"name": "B", "components": [{"type": "Widget", "field": "healthSlider"}]}]})",
         "/objects/1/components/0/field: HUD field 'healthSlider' is already 'A''s"},
        {"unread key in a template", "templates/t.json",
         R"({"name": "T", "root": {"name": "T", "components": [{"type": "DemoHorse", "angularSped": 1}]}})",
         "templates/t.json: /root/components/0/angularSped: nothing reads this parameter"},
        {"unknown layer in a collision pair", "physics.json", R"({"ignoreCollisions": [["Ground", "Sky"]]})",
         "physics.json: /ignoreCollisions/0/1: unknown layer 'Sky'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory and a new scene for each case, so one case's bad file can't cause the
        // next one's error.
        DataDir dir;
        dir.Write(c.file, c.text);
        World w;
        try {
            // EndBuild is not called, so these errors have to come out of the build call itself.
            // That includes the ones found by looking at the whole scene, such as references to
            // other objects, duplicate ids and parameters nothing reads.
            scene::BuildSceneFromData(w.scene, dir.path());
            // Records a failure without leaving the loop, so the remaining cases still run. An
            // exception of another type is not caught here and ends the test.
            ADD_FAILURE() << "accepted";
        } catch (const scene::SceneDataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(SceneBuilder, MissingDirectoryIsReported) {
    World w;
    try {
        scene::BuildSceneFromData(w.scene, "/nonexistent/wildmane/assets");
        ADD_FAILURE() << "accepted";
    } catch (const scene::SceneDataError& e) {
        // With no directory at all, the message is expected to be about layers.json.
        EXPECT_NE(std::string(e.what()).find("layers.json: cannot open"), std::string::npos) << e.what();
    }
}

TEST(SceneBuilder, DefaultAssetsBuild) {
    platform::MemoryStore store;
    platform::Input input;
    platform::HostRecord host;
    // Built by hand because BareScene passes a null store, while this scene gets one in memory.
    // The store, input and host are declared first so that they outlive the scene that refers to
    // them.
    platform::Scene s(0, 1, input, host, &store);
    s.BeginBuild();
    EXPECT_NO_THROW(scene::BuildSceneFromData(s, scene::AssetsDir()));
    s.EndBuild();
    // Keeps a world file that loads but holds nothing from passing.
    EXPECT_GT(s.objectCount(), 0u);
}

} // namespace
