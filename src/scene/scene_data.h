#pragma once

// Reading the scene's data files: typed access to JSON with the file and field of every value, so a bad
// file is reported as "assets/world/default.json: /objects/3/components/0/radius: expected a number".

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace scene {

class SceneDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a value was written: a document assembled from several files (a template on a base) maps its
// values back to the file and JSON pointer they came from, so errors name the line a person would edit.
struct DataOrigin {
    std::string file;
    std::string pointer;
};
using DataOrigins = std::unordered_map<const nlohmann::json*, DataOrigin>;
// The values a build has read, to find the ones nothing read (misspelt keys).
using DataReads = std::unordered_set<const nlohmann::json*>;

// A view of one JSON value inside a file. Getters with a default accept an absent member; a present
// member of the wrong type is always an error. A reader views its document, never copies it.
// Where a value was written is only worked out when asked (an error, a path beside the file): reading a
// member is a step down the document and nothing more, which keeps spawning from a template cheap.
class DataReader {
public:
    DataReader(const nlohmann::json& value, std::string file, std::string pointer = "",
               std::shared_ptr<const DataOrigins> origins = nullptr);

    const nlohmann::json& value() const { return *value_; }
    std::string file() const { return Locate().file; }
    std::string pointer() const { return Locate().pointer; }
    DataOrigin origin() const { return Locate(); } // both at once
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

    // The same view, recording every member and element read through it (and its descendants) in `reads`.
    DataReader Recording(std::shared_ptr<DataReads> reads) const;
    // Fails at the first member, at any depth below this object, that nothing read. Only members of values
    // that were themselves read are looked at; "comment" is for people and never needs reading.
    void RequireAllRead() const;

private:
    // The value the reader was made on, where it was written, and where the values under it came from.
    struct Document {
        const nlohmann::json* root;
        DataOrigin where;
        std::shared_ptr<const DataOrigins> origins;
    };

    DataReader Child(const nlohmann::json& child) const;
    const nlohmann::json* Member(const std::string& key) const; // null when absent or not an object
    DataOrigin Locate() const;

    const nlohmann::json* value_;
    std::shared_ptr<const Document> doc_;
    std::shared_ptr<DataReads> reads_;
};

// A sound named in data: "clip", or {"name": "clip", "length": seconds}. A bare name, or an object without a
// length, lasts `defaultLength`; a length must be greater than 0.
platform::AudioClip ReadAudioClip(const DataReader& v, float defaultLength);
// The clip under `key`, or no clip when the key is absent.
platform::AudioClip ReadAudioClip(const DataReader& p, const std::string& key, float defaultLength);
std::vector<platform::AudioClip> ReadAudioClips(const DataReader& p, const std::string& key,
                                                float defaultLength);
// A subsystem's reading of its sounds, whose clips named without a length last `defaultLength`:
// `Clip(p, "key")` for one, `Clip.List(p, "key")` for a list.
struct ClipReader {
    float defaultLength;
    platform::AudioClip operator()(const DataReader& p, const std::string& key) const {
        return ReadAudioClip(p, key, defaultLength);
    }
    std::vector<platform::AudioClip> List(const DataReader& p, const std::string& key) const {
        return ReadAudioClips(p, key, defaultLength);
    }
};

// Each replaces `out` only when the data gives `key`, so the field's own default stands otherwise.
void ReadString(const DataReader& p, const std::string& key, std::string& out);
void ReadStrings(const DataReader& p, const std::string& key, std::vector<std::string>& out);
// Switches a component off when its data says "enabled": false.
void DisableUnlessEnabled(platform::Component& c, const DataReader& p);

// A member name as one token of a JSON pointer ("a/b" is "a~1b").
std::string PointerToken(const std::string& key);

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

// The state of one build: named objects for references, and the wiring that runs once every object exists.
//
// Wiring. A factory reads its plain values at once and wires references to other objects with `Wire`: the
// id under `key` (absent: the field is left as it is) resolves after the whole build, so a reference may
// name an object built later. A Ref<T> needs the object to carry a T; a list is an array of ids. The general
// form hands the component's data back once every object exists, for wiring that needs more than a lookup.
//
// Lifetime. Wiring keeps the reader, not a copy of the data: the JSON it views, and the field it fills,
// must live until RunFixups returns. The scene build keeps its documents until then and templates keep
// theirs for the scene's life; a caller building from its own document keeps it until RunFixups.
//
// Checking. When `checkUnread` is on, RunFixups ends by failing at the first component parameter that
// neither the factory nor its wiring read: a misspelt key is an error at load, naming file and pointer.
class BuildContext {
public:
    BuildContext(platform::Scene& scene, const ComponentRegistry& registry, const LayerTable& layers,
                 bool checkUnread = true);

    platform::Scene& scene() { return scene_; }
    const LayerTable& layers() const { return layers_; }

    // Builds one node (and its children) under parent.
    platform::GameObject& BuildNode(const DataReader& node, platform::Transform* parent);

    void Wire(const DataReader& data, const std::string& key, platform::ObjectRef& out);
    void Wire(const DataReader& data, const std::string& key, std::vector<platform::ObjectRef>& out);
    template <class T> void Wire(const DataReader& data, const std::string& key, platform::Ref<T>& out) {
        Wire(data, [this, key, &out](const DataReader& d) {
            if (d.Has(key))
                out = &RequireComponent<T>(d, key);
        });
    }
    template <class T>
    void Wire(const DataReader& data, const std::string& key, std::vector<platform::Ref<T>>& out) {
        Wire(data, [this, key, &out](const DataReader& d) {
            for (const DataReader& id : d.Elements(key))
                out.emplace_back(&RequireComponent<T>(id));
        });
    }
    void Wire(const DataReader& data, std::function<void(const DataReader&)> wire);

    // Ids default to the object's name; nullptr when unknown.
    platform::GameObject* Find(const std::string& id) const;
    // A referenced object that must exist: an unknown id is reported against `where`.
    platform::GameObject& Require(const DataReader& where, const std::string& key) const;
    platform::GameObject& Require(const DataReader& id) const; // the id is this value
    // The T on the object an id names; a missing object or component is reported at the id.
    template <class T> T& RequireComponent(const DataReader& where, const std::string& key) const {
        return RequireComponent<T>(where.At(key));
    }
    template <class T> T& RequireComponent(const DataReader& id) const {
        platform::GameObject& o = Require(id);
        T* c = o.GetComponent<T>();
        if (!c)
            id.Fail("'" + o.name() + "' has no component of the kind this field needs");
        return *c;
    }
    void RunFixups();

private:
    platform::Scene& scene_;
    const ComponentRegistry& registry_;
    const LayerTable& layers_;
    std::map<std::string, platform::GameObject*> byId_;
    std::set<std::string> explicitIds_;
    std::vector<std::function<void()>> fixups_;
    std::shared_ptr<DataReads> reads_;      // null when unread parameters are not checked
    std::vector<DataReader> componentData_; // checked once the wiring has read its part
};

} // namespace scene
