/*
 * Checks how a template that names a base is folded with it into a single JSON tree. The merge
 * test loads a list of files with LoadTemplates and compares the resulting roots whole. The other
 * tests write a full data directory and run BuildSceneFromData, to see which file an error blames
 * and what can be spawned afterwards. Most of them share one abstract base, which derived
 * templates override, extend or trim.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "scene/game_scene.h"
#include "scene/templates.h"
#include "support/bare_scene.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// Collects template files and remembers their paths, because LoadTemplates is given an explicit
// list of files. Only files written through Write are loaded, in the order they were written.
class TemplateFiles {
public:
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_.File(name)) << text;
        files_.push_back(dir_.File(name));
    }
    std::vector<scene::TemplateData> Load() { return scene::LoadTemplates(files_); }
    // The result refers into the given vector, so the caller has to keep that vector alive while
    // using it. A missing name throws, which gtest reports as a failure of the test, so callers
    // need no null check.
    const scene::TemplateData& Find(const std::vector<scene::TemplateData>& all, const std::string& name) {
        for (const auto& t : all)
            if (t.name == name)
                return t;
        throw std::runtime_error("no template " + name);
    }

private:
    support::TempDir dir_{"wm_templates_"};
    std::vector<std::string> files_;
};

// Each part gives the merge something to prove. Two SphereColliders show that a type alone does
// not identify a component, the inactive root shows that a derived value wins, and the three
// children let one be overridden, one kept and one removed.
const char* kBase = R"({"name": "body", "abstract": true, "root": {
    "name": "Body", "tag": "Enemy", "active": false,
    "components": [{"type": "Rigidbody", "mass": 1, "useGravity": true},
                   {"type": "SphereCollider", "radius": 0.5},
                   {"type": "SphereCollider", "radius": 2, "isTrigger": true}],
    "children": [{"name": "Model", "components": [{"type": "Renderer", "mesh": "plain"}]},
                 {"name": "Eyes", "position": [0, 1, 0]},
                 {"name": "Tail"}]}})";

// Components pair up by type and by occurrence within that type. Beast's first SphereCollider adds
// a center to the base's first and keeps its radius of 0.5; its second turns radius 2 into 3 and
// keeps isTrigger. DemoHorse and Horn match nothing in the base, so they are appended, while Tail
// is removed.
TEST(TemplateBase, OverridesMergeByComponentTypeAndChildNameAndAppendTheRest) {
    TemplateFiles files;
    files.Write("a_body.json", kBase);
    files.Write("b_beast.json", R"({"name": "Beast", "base": "body", "root": {
        "name": "Beast", "active": true,
        "components": [{"type": "SphereCollider", "center": [0, 1, 0]},
                       {"type": "SphereCollider", "radius": 3},
                       {"type": "DemoHorse", "radius": 4}],
        "children": [{"name": "Tail", "remove": true},
                     {"name": "Model", "components": [{"type": "Renderer", "mesh": "beast"}]},
                     {"name": "Horn", "position": [0, 2, 1]}]}})");
    // A base of a base: the chain folds from the bottom.
    files.Write("c_elder.json", R"({"name": "Elder", "base": "Beast", "root": {
        "components": [{"type": "Rigidbody", "remove": true}, {"type": "DemoHorse", "angularSpeed": 1}],
        "children": [{"name": "Eyes", "tag": "Glow"}]}})");
    auto all = files.Load();
    // An abstract template is still in the loaded list, only flagged.
    EXPECT_TRUE(files.Find(all, "body").abstract);
    // Key order does not matter in this comparison, but array order does: entries from the base
    // keep their places and new ones follow. The tag is inherited, as Beast gives none.
    EXPECT_EQ(*files.Find(all, "Beast").root, json::parse(R"({
        "name": "Beast", "tag": "Enemy", "active": true,
        "components": [{"type": "Rigidbody", "mass": 1, "useGravity": true},
                       {"type": "SphereCollider", "radius": 0.5, "center": [0, 1, 0]},
                       {"type": "SphereCollider", "radius": 3, "isTrigger": true},
                       {"type": "DemoHorse", "radius": 4}],
        "children": [{"name": "Model", "components": [{"type": "Renderer", "mesh": "beast"}]},
                     {"name": "Eyes", "position": [0, 1, 0]},
                     {"name": "Horn", "position": [0, 2, 1]}]})"));
    // Elder's root gives no name, so the object is still called "Beast" although the template is
    // "Elder". Its DemoHorse pairs with the one Beast appended, giving radius 4 and angularSpeed 1
    // together, which shows that Elder is merged onto Beast's finished result.
    EXPECT_EQ(*files.Find(all, "Elder").root, json::parse(R"({
        "name": "Beast", "tag": "Enemy", "active": true,
        "components": [{"type": "SphereCollider", "radius": 0.5, "center": [0, 1, 0]},
                       {"type": "SphereCollider", "radius": 3, "isTrigger": true},
                       {"type": "DemoHorse", "radius": 4, "angularSpeed": 1}],
        "children": [{"name": "Model", "components": [{"type": "Renderer", "mesh": "beast"}]},
                     {"name": "Eyes", "position": [0, 1, 0], "tag": "Glow"},
                     {"name": "Horn", "position": [0, 2, 1]}]})"));
}

TEST(TemplateBase, ErrorsNameTheFileThatHoldsTheValue) {
    struct Case {
        const char* name;
        const char* base;    // a_body.json
        const char* derived; // b_beast.json
        const char* file;    // the file the message must name
        // Indices count within the blamed file, not the merged tree: Wing is /root/children/0 in
        // b_beast.json, though the base's first child is Model.
        const char* expected;
    };
    const Case cases[] = {
        {"unknown base", kBase, R"({"name": "Beast", "base": "bodie", "root": {}})", "b_beast.json",
         "/base: no template named 'bodie'"},
        {"circular bases", R"({"name": "body", "base": "Beast", "root": {"name": "B"}})",
         R"({"name": "Beast", "base": "body", "root": {}})", "", "is built on itself"},
        {"removing what the base lacks", kBase,
         R"({"name": "Beast", "base": "body", "root": {"children": [{"name": "Wing", "remove": true}]}})",
         "b_beast.json", "/root/children/0/remove: the base has no child 'Wing' here to remove"},
        {"a removal that also overrides", kBase,
         R"({"name": "Beast", "base": "body", "root": {"components": [
             {"type": "Rigidbody", "remove": true, "mass": 2}]}})",
         "b_beast.json", "/root/components/0/remove: a removal gives only"},
        {"misspelt template field", kBase, R"({"name": "Beast", "bsae": "body", "root": {}})", "b_beast.json",
         "/bsae: unknown field"},
        {"bad value kept from the base", R"({"name": "body", "root": {"name": "B", "components": [
             {"type": "SphereCollider", "radius": "big"}]}})",
         R"({"name": "Beast", "base": "body", "root": {"components": [{"type": "SphereCollider", "center": [0, 1, 0]}]}})",
         "a_body.json", "/root/components/0/radius: expected a number"},
        {"misspelt override", kBase,
         R"({"name": "Beast", "base": "body", "root": {"children": [{"name": "Model", "components": [
             {"type": "Renderer", "mseh": "beast"}]}]}})",
         "b_beast.json", "/root/children/0/components/0/mseh: nothing reads this parameter"},
        {"override of the wrong type", kBase,
         R"({"name": "Beast", "base": "body", "root": {"components": [{"type": "Rigidbody"},
             {"type": "SphereCollider", "radius": [1]}]}})",
         "b_beast.json", "/root/components/1/radius: expected a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::TempDir dir{"wm_templates_"};
        // The folders have to exist before the streams below open files in them.
        std::filesystem::create_directories(dir.path() / "templates");
        std::filesystem::create_directories(dir.path() / "world");
        std::ofstream(dir.File("layers.json")) << R"({"Default": 0})";
        std::ofstream(dir.File("world/default.json")) << R"({"objects": []})";
        std::ofstream(dir.File("templates/a_body.json")) << c.base;
        std::ofstream(dir.File("templates/b_beast.json")) << c.derived;
        support::BareScene w;
        try {
            scene::BuildSceneFromData(w.scene, dir.path().string());
            ADD_FAILURE() << "accepted";
        } catch (const scene::SceneDataError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
            // An empty file name turns this check off, leaving only the message fragment to match.
            if (*c.file) {
                // The folder in front and the colon behind tie the match to the message's location
                // part, so a file name mentioned elsewhere in the text is not enough.
                EXPECT_NE(what.find(std::string("templates/") + c.file + ": "), std::string::npos) << what;
            }
        }
    }
}

// The base still has to be read for Beast to inherit from it, but the scene must not offer it as a
// template of its own.
TEST(TemplateBase, AnAbstractBaseIsNeverSpawnedWhileTemplatesOnItAre) {
    support::TempDir dir{"wm_templates_"};
    std::filesystem::create_directories(dir.path() / "templates");
    std::filesystem::create_directories(dir.path() / "world");
    std::ofstream(dir.File("layers.json")) << R"({"Default": 0})";
    std::ofstream(dir.File("world/default.json")) << R"({"objects": []})";
    std::ofstream(dir.File("templates/a_body.json")) << kBase;
    // Overrides the base's inactive root and gives no components or children, so those all come
    // from the base.
    std::ofstream(dir.File("templates/b_beast.json"))
        << R"({"name": "Beast", "base": "body", "root": {"name": "Beast", "active": true}})";
    support::BareScene w;
    w.scene.BeginBuild();
    scene::BuildSceneFromData(w.scene, dir.path().string());
    w.scene.EndBuild();
    EXPECT_FALSE(w.scene.HasTemplate("body"));
    platform::GameObject* beast = w.scene.Spawn("Beast", platform::Vec3(0.0f));
    ASSERT_NE(beast, nullptr);
    EXPECT_EQ(beast->tag(), "Enemy");
    // Model, Eyes and Tail, all inherited.
    EXPECT_EQ(beast->transform().childCount(), 3);
}

} // namespace
