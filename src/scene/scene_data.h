#pragma once

// Reading the scene's data files: typed access to JSON with the file and field of every value, so a bad
// file is reported as "assets/world/default.json: /objects/3/components/0/radius: expected a number".

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace scene {

class SceneDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A view of one JSON value inside a file. Getters with a default accept an absent member; a present
// member of the wrong type is always an error.
class DataReader {
public:
    DataReader(const nlohmann::json& value, std::string file, std::string pointer = "");

    const nlohmann::json& value() const { return *value_; }
    const std::string& file() const { return file_; }
    const std::string& pointer() const { return pointer_; }
    [[noreturn]] void Fail(const std::string& what) const;
    [[noreturn]] void FailAt(const std::string& key, const std::string& what) const;

    bool IsObject() const { return value_->is_object(); }
    bool IsArray() const { return value_->is_array(); }
    bool Has(const std::string& key) const;
    DataReader At(const std::string& key) const; // required member
    DataReader At(size_t index) const;
    size_t Size() const;                                            // of an array
    std::vector<DataReader> Elements(const std::string& key) const; // absent: none

    std::string String(const std::string& key) const;
    std::string String(const std::string& key, const std::string& def) const;
    float Float(const std::string& key) const;
    float Float(const std::string& key, float def) const;
    int Int(const std::string& key) const;
    int Int(const std::string& key, int def) const;
    bool Bool(const std::string& key, bool def) const;
    platform::Vec3 Vec3(const std::string& key, const platform::Vec3& def) const;
    platform::Vec2 Vec2(const std::string& key, const platform::Vec2& def) const;
    platform::Color Color(const std::string& key, const platform::Color& def) const;
    std::vector<float> Floats(const std::string& key) const;
    std::vector<int> Ints(const std::string& key) const;
    std::vector<std::string> Strings(const std::string& key) const;

    // This value itself, when it is a scalar or a vector.
    float AsFloat() const;
    std::string AsString() const;

private:
    const nlohmann::json* value_;
    std::string file_;
    std::string pointer_;
};

// A sound named in data: "clip", or {"name": "clip", "length": seconds}. A bare name, or an object without a
// length, lasts `defaultLength`; a length must be greater than 0.
platform::AudioClip ReadAudioClip(const DataReader& v, float defaultLength);
// The clip under `key`, or no clip when the key is absent.
platform::AudioClip ReadAudioClip(const DataReader& p, const std::string& key, float defaultLength);
std::vector<platform::AudioClip> ReadAudioClips(const DataReader& p, const std::string& key,
                                                float defaultLength);

// Parses a file; a missing or malformed file throws SceneDataError naming it.
nlohmann::json LoadJsonFile(const std::string& path);

class BuildContext;

// Adds one kind of component to an object and configures it from its data.
using ComponentFactory = std::function<void(platform::GameObject&, const DataReader& params, BuildContext&)>;

class ComponentRegistry {
public:
    void Register(std::string type, ComponentFactory factory);
    const ComponentFactory* Find(const std::string& type) const;
    std::vector<std::string> Types() const;

private:
    std::map<std::string, ComponentFactory> factories_;
};

// Layer names and their numbers, and masks made of layer names.
class LayerTable {
public:
    void Load(const DataReader& data);
    int Layer(const DataReader& where, const std::string& key) const;     // a name or a number
    uint32_t Mask(const DataReader& where, const std::string& key) const; // a list of names, or a number
    int LayerByName(const std::string& name) const;                       // -1 when unknown

private:
    std::map<std::string, int> layers_;
};

// The state of one build: named objects for references, and fix-ups that run once every object exists.
class BuildContext {
public:
    BuildContext(platform::Scene& scene, const ComponentRegistry& registry, const LayerTable& layers);

    platform::Scene& scene() { return scene_; }
    const LayerTable& layers() const { return layers_; }

    // Builds one node (and its children) under parent.
    platform::GameObject& BuildNode(const DataReader& node, platform::Transform* parent);

    // References by id, resolved after the whole build (ids default to the object's name).
    void Defer(std::function<void()> fixup) { fixups_.push_back(std::move(fixup)); }
    platform::GameObject* Find(const std::string& id) const;
    // A referenced object that must exist: an unknown id is reported against `where`.
    platform::GameObject& Require(const DataReader& where, const std::string& key) const;
    void RunFixups();

private:
    platform::Scene& scene_;
    const ComponentRegistry& registry_;
    const LayerTable& layers_;
    std::map<std::string, platform::GameObject*> byId_;
    std::set<std::string> explicitIds_;
    std::vector<std::function<void()>> fixups_;
};

} // namespace scene
