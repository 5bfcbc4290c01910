#include "scene/game_scene.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>

#include "platform/physics/physics_world.h"
#include "scene/templates.h"

namespace scene {

namespace fs = std::filesystem;

std::string AssetsDir() {
    if (const char* env = std::getenv("WILDMANE_ASSETS"); env && *env)
        return env;
    return WM_ASSETS_DIR;
}

namespace {

// Shared by the scene build and every later spawn of a template.
struct SceneData {
    ComponentRegistry registry;
    LayerTable layers;
    std::vector<TemplateData> templates;
};

std::vector<std::string> JsonFilesIn(const fs::path& dir) {
    std::vector<std::string> files;
    if (!fs::exists(dir))
        return files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".json")
            files.push_back(e.path().string());
    std::sort(files.begin(), files.end()); // directory order is not stable across machines
    return files;
}

void RegisterTemplates(platform::Scene& scene, const std::shared_ptr<SceneData>& data, const fs::path& dir) {
    data->templates = LoadTemplates(JsonFilesIn(dir));
    for (const TemplateData& t : data->templates) {
        if (t.abstract)
            continue;
        if (scene.HasTemplate(t.name))
            throw SceneDataError(t.file + ": /name: template '" + t.name + "' is defined twice");
        // Each spawn builds the data the load checked already, so it skips the unread-parameter check.
        scene.RegisterTemplate(t.name, [data, t](platform::Scene& s) -> platform::GameObject& {
            BuildContext ctx(s, data->registry, data->layers, /*checkUnread=*/false);
            platform::GameObject& obj = ctx.BuildNode(t.Root(), nullptr);
            ctx.RunFixups();
            return obj;
        });
    }
}

void ApplyPhysicsSettings(platform::Scene& scene, const LayerTable& layers, const fs::path& file) {
    platform::PhysicsWorld* world = scene.GetSystem<platform::PhysicsWorld>();
    if (!world || !fs::exists(file))
        return;
    nlohmann::json doc = LoadJsonFile(file.string());
    DataReader reader(doc, file.string());
    for (const DataReader& pair : reader.Elements("ignoreCollisions")) {
        if (!pair.IsArray() || pair.Size() != 2)
            pair.Fail("expected [layer, layer]");
        int a = layers.LayerByName(pair.At(0).AsString());
        int b = layers.LayerByName(pair.At(1).AsString());
        if (a < 0)
            pair.At(0).Fail("unknown layer '" + pair.At(0).AsString() + "'");
        if (b < 0)
            pair.At(1).Fail("unknown layer '" + pair.At(1).AsString() + "'");
        world->IgnoreLayerCollision(a, b, true);
    }
}

// Builds every template once into a scratch scene whose build never ends, so no hook runs: a bad field in
// a template is reported when the game loads, not at its first spawn minutes later.
void CheckTemplates(const std::shared_ptr<SceneData>& data) {
    platform::Input input;
    platform::HostRecord host;
    platform::Scene scratch(0, 0, input, host, nullptr);
    AddEngineSystems(scratch);
    scratch.BeginBuild();
    for (const TemplateData& t : data->templates) {
        if (t.abstract)
            continue; // built as part of the templates on it
        BuildContext ctx(scratch, data->registry, data->layers);
        ctx.BuildNode(t.Root(), nullptr);
        ctx.RunFixups();
    }
}

} // namespace

void BuildSceneFromData(platform::Scene& scene, const std::string& assetsDir) {
    fs::path root(assetsDir);
    auto data = std::make_shared<SceneData>();
    data->registry = BuildComponentRegistry();
    nlohmann::json layersJson = LoadJsonFile((root / "layers.json").string());
    data->layers.Load(DataReader(layersJson, (root / "layers.json").string()));

    AddEngineSystems(scene);
    ApplyPhysicsSettings(scene, data->layers, root / "physics.json");
    RegisterTemplates(scene, data, root / "templates");
    CheckTemplates(data);

    // The world and the HUD may be split over several files (one per subsystem); they load in name order.
    BuildContext ctx(scene, data->registry, data->layers);
    // Fix-ups read the documents after the last node is built, so they live until then.
    std::deque<nlohmann::json> docs;
    for (const std::string& file : JsonFilesIn(root / "world")) {
        const nlohmann::json& doc = docs.emplace_back(LoadJsonFile(file));
        DataReader reader(doc, file);
        for (const DataReader& node : reader.Elements("objects"))
            ctx.BuildNode(node, nullptr);
    }
    for (const std::string& file : JsonFilesIn(root / "hud")) {
        const nlohmann::json& doc = docs.emplace_back(LoadJsonFile(file));
        DataReader reader(doc, file);
        for (const DataReader& node : reader.Elements("widgets"))
            ctx.BuildNode(node, nullptr);
    }
    ctx.RunFixups();
}

platform::SceneFactory GameSceneFactory() {
    return [](platform::Scene& s, int /*index*/) { BuildSceneFromData(s, AssetsDir()); };
}

} // namespace scene
