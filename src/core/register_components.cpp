/*
 * Builds the SimManager component from scene data. RegisterCoreComponents enters AddSimManager in
 * the registry under the name "SimManager"; when that function runs, it adds the component to the
 * object and fills its fields. Plain values, lists and sounds are read directly, while links to
 * other scene objects go through the build context's Wire. The name list and the bonding calls sit
 * in separate JSON files found relative to the file being read, and bad entries are reported
 * through the reader that holds them.
 */
#include <filesystem>

#include "core/sim_manager.h"
#include "platform/audio/audio.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/render/light.h"
#include "platform/sky/weather.h"
#include "player/chase_camera.h"
#include "player/player_controller.h"
#include "scene/component_registrations.h"

namespace {

// A sound named in data: "clip" or {"name": "clip", "length": seconds}.
// Interface sounds are short.
platform::AudioClip ReadClip(const scene::DataReader& p, const std::string& key) {
    return scene::ReadAudioClip(p, key, 0.2f);
}

// Names to draw from, in a data file of their own beside the world: {"names": ["Willow", ...]}.
std::vector<std::string> ReadNameList(const scene::DataReader& p, const std::string& key) {
    namespace fs = std::filesystem;
    std::string file = p.String(key);
    // Two levels up from the file being read is the assets folder: "assets/worlds/a.json" gives
    // "assets", so a value of "data/names.json" opens "assets/data/names.json". A world file kept
    // at another depth would look in the wrong place.
    fs::path assetsRoot = fs::path(p.file()).parent_path().parent_path();
    std::string path = (assetsRoot / file).string();
    nlohmann::json doc = scene::LoadJsonFile(path);
    scene::DataReader names(doc, path);
    std::vector<std::string> list = names.Strings("names");
    if (list.empty())
        names.Fail("expected a non-empty list \"names\"");
    // Checked entry by entry so that the failure points at the index of the empty name, not just
    // at the list.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].empty())
            names.At("names").At(i).Fail("a name may not be empty");
    return list;
}

// The bonding calls, in a data file of their own: {"bondActions": [{"actionName", "actionSpriteName"}, ...]}.
// Entry 0 is answered by the roar and entry 1 by the growl, so there must be exactly two.
std::vector<SimManager::BondActions> ReadBondActions(const scene::DataReader& p, const std::string& key) {
    namespace fs = std::filesystem;
    // Same rule as in ReadNameList: the value is relative to the folder two levels above the file
    // being read.
    fs::path assetsRoot = fs::path(p.file()).parent_path().parent_path();
    std::string path = (assetsRoot / p.String(key)).string();
    nlohmann::json doc = scene::LoadJsonFile(path);
    scene::DataReader data(doc, path);
    std::vector<SimManager::BondActions> actions;
    for (const scene::DataReader& a : data.Elements("bondActions"))
        actions.push_back({a.String("actionName"), a.String("actionSpriteName")});
    if (actions.size() != 2)
        data.FailAt("bondActions", "expected two calls, the roar's and the growl's");
    return actions;
}

// A list of colours, each [r, g, b] or [r, g, b, a].
std::vector<platform::Color> ReadColors(const scene::DataReader& p, const std::string& key) {
    std::vector<platform::Color> colors;
    for (const scene::DataReader& c : p.Elements(key)) {
        // The size is settled before the components are read, since the fourth one is optional.
        // [1, 0.5, 0] becomes (1, 0.5, 0, 1), opaque; the numbers are taken as given, without
        // scaling.
        if (!c.IsArray() || (c.Size() != 3 && c.Size() != 4))
            c.Fail("expected [r, g, b] or [r, g, b, a]");
        colors.push_back({c.At(0).AsFloat(), c.At(1).AsFloat(), c.At(2).AsFloat(),
                          c.Size() == 4 ? c.At(3).AsFloat() : 1.0f});
    }
    return colors;
}

// Fills a fixed array from a list that may be shorter. With N = 4 and two values, out[2] and
// out[3] keep what they held before.
template <size_t N>
void ReadStrings(const scene::DataReader& p, const std::string& key, std::array<std::string, N>& out) {
    std::vector<std::string> values = p.Strings(key);
    // Must come before the copy, which trusts the list to fit and would otherwise write past the
    // end of the array.
    if (values.size() > N)
        p.FailAt(key, "at most " + std::to_string(N) + " entries");
    for (size_t i = 0; i < values.size(); ++i)
        out[i] = values[i];
}

// Each key is spelled like the member it fills. Keys tested with Has are optional: without them
// the member keeps its default.
void AddSimManager(platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
    SimManager* m = &o.AddComponent<SimManager>();
    m->matePrefabs = p.Strings("matePrefabs");
    m->treatPrefabs = p.Strings("treatPrefabs");
    m->alternateAdultColors = p.Strings("alternateAdultColors");
    m->genderColors = ReadColors(p, "genderColors");
    ReadStrings(p, "mateMaterials", m->mateMaterials);
    ReadStrings(p, "mateManeMaterials", m->mateManeMaterials);
    // The test also decides whether the second file is opened at all.
    if (p.Has("randomNameList"))
        m->randomNameList = ReadNameList(p, "randomNameList");
    if (p.Has("newMask"))
        m->newMask = ctx.layers().Mask(p, "newMask");
    m->uiClickSound = ReadClip(p, "uiClickSound");
    m->levelUPSound = ReadClip(p, "levelUPSound");
    m->releaseDogSound = ReadClip(p, "releaseDogSound");
    if (p.Has("possibleBondActions"))
        m->possibleBondActions = ReadBondActions(p, "possibleBondActions");
    m->treatSpawnSound = ReadClip(p, "treatSpawnSound");
    ctx.Wire(p, "denCenterTransforms", m->denCenterTransforms);
    ctx.Wire(p, "worldMissionSpots", m->worldMissionSpots);
    ctx.Wire(p, "playerSpawnPoint", m->playerSpawnPoint);
    ctx.Wire(p, "curPlayer", m->curPlayer);
    ctx.Wire(p, "playerCameraScript", m->playerCameraScript);
    ctx.Wire(p, "twoDimensionAudioSource", m->twoDimensionAudioSource);
    ctx.Wire(p, "ability1Level3Collider", m->ability1Level3Collider);
    ctx.Wire(p, "gameDirLight", m->gameDirLight);
    // Weather.
    m->tornadoPrefab = p.String("tornadoPrefab", "");
    ctx.Wire(p, "rainParticles", m->rainParticles);
    ctx.Wire(p, "snowStormParticles", m->snowStormParticles);
    ctx.Wire(p, "fogParticles", m->fogParticles);
    ctx.Wire(p, "cloudsParticles", m->cloudsParticles);
    ctx.Wire(p, "rainAudio", m->rainAudio);
    ctx.Wire(p, "snowAudio", m->snowAudio);
    ctx.Wire(p, "waterPlane", m->waterPlane);
    ctx.Wire(p, "lightningControl", m->lightningControl);
    ctx.Wire(p, "myWeatherController", m->myWeatherController);
}

} // namespace

void RegisterCoreComponents(scene::ComponentRegistry& registry) {
    registry.Register("SimManager", AddSimManager);
}
