/*
 * Reads JSON scene data with errors that name the file and the place, and builds scene objects
 * from it. A reader is a pointer into a document; stepping down gives child readers that share the
 * document's description and, when recording, the set of values reached. The build context creates
 * a node's object, runs the factory of each component, then builds the children, noting which
 * object each id names. Links between objects wait in a queue until RunFixups, which then checks
 * that no component parameter went unread. The JSON must therefore outlive both the readers and
 * the fix-ups.
 */
#include "scene/scene_data.h"

#include <fstream>
#include <sstream>

namespace scene {

using nlohmann::json;

namespace {

const char* TypeWord(const json& j) {
    switch (j.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "a boolean";
    case json::value_t::string:
        return "a string";
    case json::value_t::array:
        return "an array";
    case json::value_t::object:
        return "an object";
    default:
        return "a number";
    }
}

} // namespace

// Escapes a member name for use in a JSON pointer: a/b~c becomes a~1b~0c. Going character by
// character keeps the ~ of an escape from being escaped again.
std::string PointerToken(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

DataReader::DataReader(const json& value, std::string file, std::string pointer,
                       std::shared_ptr<const DataOrigins> origins)
    : value_(&value) {
    // This record is shared by the readers derived from this one. It holds a pointer to the value,
    // not a copy, so the caller has to keep the JSON alive.
    auto doc = std::make_shared<Document>(Document{&value, {std::move(file), std::move(pointer)}, nullptr});
    // If the root itself was written elsewhere, that origin replaces the file and pointer passed
    // in. The lookup has to come before origins is moved into the document.
    if (origins)
        if (auto it = origins->find(value_); it != origins->end())
            doc->where = it->second;
    doc->origins = std::move(origins);
    doc_ = std::move(doc);
}

// Steps to a value inside the same document and keeps the recorder. Arriving at a value is what
// marks it as read, whether or not it is converted afterwards; Has and Member do not mark
// anything.
DataReader DataReader::Child(const json& child) const {
    DataReader r = *this;
    r.value_ = &child;
    if (reads_)
        reads_->insert(&child);
    return r;
}

namespace {

// One step down a document: the value reached and the member name or the index that reaches it.
struct Step {
    const json* value;
    const std::string* key; // null for an array element
    size_t index;
};

// The steps from `node` down to `target`; false when `target` is not under `node`.
bool PathTo(const json& node, const json* target, std::vector<Step>& path) {
    if (&node == target)
        return true;
    if (node.is_object()) {
        for (auto it = node.cbegin(); it != node.cend(); ++it) {
            // The step is pushed before the descent and popped if that branch fails, so on success
            // path holds exactly the steps down to the target. The match is by address, so an
            // equal value elsewhere is not mistaken for it.
            path.push_back(Step{&*it, &it.key(), 0});
            if (PathTo(*it, target, path))
                return true;
            path.pop_back();
        }
    } else if (node.is_array()) {
        for (size_t i = 0; i < node.size(); ++i) {
            path.push_back(Step{&node[i], nullptr, i});
            if (PathTo(node[i], target, path))
                return true;
            path.pop_back();
        }
    }
    return false;
}

} // namespace

// Each step down adds its token to the pointer, unless the value was written elsewhere (a template's
// value taken from its base): then the place it was written stands.
DataOrigin DataReader::Locate() const {
    DataOrigin at = doc_->where;
    if (value_ == doc_->root)
        return at;
    std::vector<Step> path;
    // Readers keep no path of their own, so it is searched for from the root when an error has to
    // be placed. A value that is not in the document leaves the path empty, and the root's place
    // is returned.
    PathTo(*doc_->root, value_, path);
    for (const Step& step : path) {
        // Member objects, element 2 and member position give /objects/2/position. An origin
        // recorded for a step replaces everything gathered so far, and the later tokens are added
        // to that.
        at.pointer += "/" + (step.key ? PointerToken(*step.key) : std::to_string(step.index));
        if (doc_->origins)
            if (auto it = doc_->origins->find(step.value); it != doc_->origins->end())
                at = it->second;
    }
    return at;
}

void DataReader::Fail(const std::string& what) const {
    DataOrigin at = Locate();
    throw SceneDataError(at.file + ": " + (at.pointer.empty() ? "/" : at.pointer) + ": " + what);
}

void DataReader::FailAt(const std::string& key, const std::string& what) const {
    // A present member may have come from another file than its object.
    if (value_->is_object())
        if (auto it = value_->find(key); it != value_->end())
            Child(*it).Fail(what);
    // An absent member has no value to locate, so its name is added to the place of the object
    // that lacks it.
    DataOrigin at = Locate();
    throw SceneDataError(at.file + ": " + at.pointer + "/" + PointerToken(key) + ": " + what);
}

DataReader DataReader::Recording(std::shared_ptr<DataReads> reads) const {
    DataReader r = *this;
    r.reads_ = std::move(reads);
    return r;
}

// Throws at the first object member that was not reached. With {"type": "Light", "intensty": 2}
// the factory reaches type but not intensty, so the error points at the latter. Members called
// comment are exempt at every depth. Without a recorder this does nothing.
void DataReader::RequireAllRead() const {
    if (!reads_)
        return;
    if (value_->is_object()) {
        for (auto it = value_->cbegin(); it != value_->cend(); ++it) {
            if (it.key() == "comment")
                continue;
            // Looked up before the Child call below, which itself marks the member as read.
            const bool read = reads_->count(&*it) != 0;
            DataReader member = Child(*it);
            if (!read)
                member.Fail("nothing reads this parameter (a misspelt name?)");
            member.RequireAllRead();
        }
    } else if (value_->is_array()) {
        // Elements have no names to misspell, so an unread one is passed over and only those that
        // were reached are searched further.
        for (size_t i = 0; i < value_->size(); ++i)
            if (reads_->count(&(*value_)[i]))
                Child((*value_)[i]).RequireAllRead();
    }
}

// Null means that the key is absent or that this value is not an object. A member written as null
// in the file counts as present, so the typed readers refuse it and do not use their default.
const json* DataReader::Member(const std::string& key) const {
    if (!value_->is_object())
        return nullptr;
    auto it = value_->find(key);
    return it == value_->end() ? nullptr : &*it;
}

bool DataReader::Has(const std::string& key) const {
    return Member(key) != nullptr;
}

DataReader DataReader::At(const std::string& key) const {
    if (!value_->is_object())
        Fail(std::string("expected an object, found ") + TypeWord(*value_));
    auto it = value_->find(key);
    if (it == value_->end())
        FailAt(key, "missing required field");
    return Child(*it);
}

DataReader DataReader::At(size_t index) const {
    if (!value_->is_array() || index >= value_->size())
        Fail("index " + std::to_string(index) + " out of range");
    return Child((*value_)[index]);
}

size_t DataReader::Size() const {
    if (!value_->is_array())
        Fail(std::string("expected an array, found ") + TypeWord(*value_));
    return value_->size();
}

// An absent key gives an empty list, while a value that is not an array throws in Size. All
// elements are marked as read here, even if the caller stops early.
std::vector<DataReader> DataReader::Elements(const std::string& key) const {
    std::vector<DataReader> out;
    const json* m = Member(key);
    if (!m)
        return out;
    DataReader arr = Child(*m);
    size_t n = arr.Size();
    out.reserve(n);
    for (size_t i = 0; i < n; ++i)
        out.push_back(arr.Child((*m)[i]));
    return out;
}

std::string DataReader::AsString() const {
    if (!value_->is_string())
        Fail(std::string("expected a string, found ") + TypeWord(*value_));
    return value_->get<std::string>();
}

float DataReader::AsFloat() const {
    if (!value_->is_number())
        Fail(std::string("expected a number, found ") + TypeWord(*value_));
    double d = value_->get<double>();
    // The limit lies just under the largest float, about 3.4028e38, so the cast below stays in
    // range; 1e39 is refused.
    if (!std::isfinite(d) || std::abs(d) > 3.4e38)
        Fail("number out of range");
    return static_cast<float>(d);
}

std::string DataReader::String(const std::string& key) const {
    return At(key).AsString();
}
std::string DataReader::String(const std::string& key, const std::string& def) const {
    const json* m = Member(key);
    return m ? Child(*m).AsString() : def;
}

float DataReader::Float(const std::string& key) const {
    return At(key).AsFloat();
}
float DataReader::Float(const std::string& key, float def) const {
    const json* m = Member(key);
    return m ? Child(*m).AsFloat() : def;
}

int DataReader::Int(const std::string& key) const {
    DataReader v = At(key);
    // The JSON library stores 2.0 as a floating-point number, so it is refused here although its
    // value is whole.
    if (!v.value().is_number_integer())
        v.Fail(std::string("expected a whole number, found ") + TypeWord(v.value()));
    int64_t i = v.value().get<int64_t>();
    if (i < INT32_MIN || i > INT32_MAX)
        v.Fail("whole number out of range");
    return static_cast<int>(i);
}
int DataReader::Int(const std::string& key, int def) const {
    return Has(key) ? Int(key) : def;
}

bool DataReader::Bool(const std::string& key, bool def) const {
    const json* m = Member(key);
    if (!m)
        return def;
    DataReader v = Child(*m);
    if (!v.value().is_boolean())
        v.Fail(std::string("expected true or false, found ") + TypeWord(v.value()));
    return v.value().get<bool>();
}

std::vector<float> DataReader::Floats(const std::string& key) const {
    std::vector<float> out;
    for (const DataReader& e : Elements(key))
        out.push_back(e.AsFloat());
    return out;
}

std::vector<int> DataReader::Ints(const std::string& key) const {
    std::vector<int> out;
    for (const DataReader& e : Elements(key)) {
        if (!e.value().is_number_integer())
            e.Fail(std::string("expected a whole number, found ") + TypeWord(e.value()));
        out.push_back(e.value().get<int>());
    }
    return out;
}

std::vector<std::string> DataReader::Strings(const std::string& key) const {
    std::vector<std::string> out;
    for (const DataReader& e : Elements(key))
        out.push_back(e.AsString());
    return out;
}

platform::Vec3 DataReader::Vec3(const std::string& key, const platform::Vec3& def) const {
    const json* m = Member(key);
    if (!m)
        return def;
    DataReader v = Child(*m);
    if (v.value().is_number()) {
        float f = v.AsFloat();
        return platform::Vec3(f); // a single number means the same on every axis (uniform scale)
    }
    if (!v.value().is_array() || v.value().size() != 3)
        v.Fail("expected [x, y, z]");
    return {v.At(0).AsFloat(), v.At(1).AsFloat(), v.At(2).AsFloat()};
}

platform::Vec2 DataReader::Vec2(const std::string& key, const platform::Vec2& def) const {
    const json* m = Member(key);
    if (!m)
        return def;
    DataReader v = Child(*m);
    if (!v.value().is_array() || v.value().size() != 2)
        v.Fail("expected [x, y]");
    return {v.At(0).AsFloat(), v.At(1).AsFloat()};
}

platform::Color DataReader::Color(const std::string& key, const platform::Color& def) const {
    const json* m = Member(key);
    if (!m)
        return def;
    DataReader v = Child(*m);
    if (!v.value().is_array() || (v.value().size() != 3 && v.value().size() != 4))
        v.Fail("expected [r, g, b] or [r, g, b, a]");
    // Alpha is 1 unless a fourth number is given. The components are not clamped.
    platform::Color c{v.At(0).AsFloat(), v.At(1).AsFloat(), v.At(2).AsFloat(), 1.0f};
    if (v.value().size() == 4)
        c.a = v.At(3).AsFloat();
    return c;
}

// A clip is written as a bare name, which takes defaultLength, or as an object with a required
// name and an optional length. Only the object form is checked for a positive length, and there
// the check covers defaultLength too when length is absent.
platform::AudioClip ReadAudioClip(const DataReader& v, float defaultLength) {
    if (v.value().is_string())
        return platform::AudioClip{v.AsString(), defaultLength};
    platform::AudioClip clip{v.String("name"), v.Float("length", defaultLength)};
    if (!(clip.length > 0.0f))
        v.FailAt("length", "must be greater than 0");
    return clip;
}

platform::AudioClip ReadAudioClip(const DataReader& p, const std::string& key, float defaultLength) {
    return p.Has(key) ? ReadAudioClip(p.At(key), defaultLength) : platform::AudioClip{};
}

std::vector<platform::AudioClip> ReadAudioClips(const DataReader& p, const std::string& key,
                                                float defaultLength) {
    std::vector<platform::AudioClip> out;
    for (const DataReader& c : p.Elements(key))
        out.push_back(ReadAudioClip(c, defaultLength));
    return out;
}

void ReadString(const DataReader& p, const std::string& key, std::string& out) {
    out = p.String(key, out);
}

void ReadStrings(const DataReader& p, const std::string& key, std::vector<std::string>& out) {
    // Strings gives an empty list for an absent key, which would wipe the defaults in out. A list
    // written as [] does clear them.
    if (p.Has(key))
        out = p.Strings(key);
}

void DisableUnlessEnabled(platform::Component& c, const DataReader& p) {
    // This only switches off: true or an absent key leaves the component's state alone.
    if (!p.Bool("enabled", true))
        c.SetEnabled(false);
}

json LoadJsonFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SceneDataError(path + ": cannot open the file");
    std::stringstream buf;
    buf << in.rdbuf();
    try {
        return json::parse(buf.str());
    } catch (const json::parse_error& e) {
        throw SceneDataError(path + ": not valid JSON (" + e.what() + ")");
    }
}

// ---------------------------------------------------------------- registry and layers

void ComponentRegistry::Register(std::string type, ComponentFactory factory) {
    // A second registration under the same name replaces the first.
    factories_[std::move(type)] = std::move(factory);
}

const ComponentFactory* ComponentRegistry::Find(const std::string& type) const {
    auto it = factories_.find(type);
    return it == factories_.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::Types() const {
    std::vector<std::string> out;
    for (auto& [k, v] : factories_)
        out.push_back(k);
    return out;
}

void LayerTable::Load(const DataReader& data) {
    if (!data.IsObject())
        data.Fail("expected an object of layer names to numbers");
    for (auto& [name, value] : data.value().items()) {
        int n = data.Int(name);
        // Layers are bit positions in the 32-bit masks that Mask builds with 1u << layer, hence 0
        // to 31.
        if (n < 0 || n > 31)
            data.FailAt(name, "layer numbers run from 0 to 31");
        layers_[name] = n;
    }
}

int LayerTable::LayerByName(const std::string& name) const {
    auto it = layers_.find(name);
    return it == layers_.end() ? -1 : it->second;
}

int LayerTable::Layer(const DataReader& where, const std::string& key) const {
    DataReader v = where.At(key);
    if (v.value().is_number_integer()) {
        int n = v.value().get<int>();
        if (n < 0 || n > 31)
            v.Fail("layer numbers run from 0 to 31");
        return n;
    }
    std::string name = v.AsString();
    int n = LayerByName(name);
    if (n < 0)
        v.Fail("unknown layer '" + name + "'");
    return n;
}

// A whole number is taken as the finished mask; otherwise a list of layer names is expected, each
// setting one bit. Layers numbered 4 and 9 give 16 + 512 = 528, and an empty list gives 0.
uint32_t LayerTable::Mask(const DataReader& where, const std::string& key) const {
    DataReader v = where.At(key);
    if (v.value().is_number_integer())
        return v.value().get<uint32_t>();
    uint32_t mask = 0;
    size_t n = v.Size();
    for (size_t i = 0; i < n; ++i) {
        DataReader e = v.At(i);
        std::string name = e.AsString();
        int layer = LayerByName(name);
        if (layer < 0)
            e.Fail("unknown layer '" + name + "'");
        mask |= 1u << layer;
    }
    return mask;
}

// ---------------------------------------------------------------- building

BuildContext::BuildContext(platform::Scene& scene, const ComponentRegistry& registry,
                           const LayerTable& layers, bool checkUnread)
    : scene_(scene), registry_(registry), layers_(layers),
      reads_(checkUnread ? std::make_shared<DataReads>() : nullptr) {}

// Fills in a link once the objects exist. out is held by reference until RunFixups, so it must not
// move or be destroyed before then. An absent key leaves it unchanged.
void BuildContext::Wire(const DataReader& data, const std::string& key, platform::ObjectRef& out) {
    Wire(data, [this, key, &out](const DataReader& d) {
        if (d.Has(key))
            out = &Require(d, key);
    });
}

void BuildContext::Wire(const DataReader& data, const std::string& key,
                        std::vector<platform::ObjectRef>& out) {
    Wire(data, [this, key, &out](const DataReader& d) {
        for (const DataReader& id : d.Elements(key))
            out.emplace_back(&Require(id));
    });
}

void BuildContext::Wire(const DataReader& data, std::function<void(const DataReader&)> wire) {
    // The reader is copied into the queue together with its recorder, so fields reached while
    // wiring count as read.
    fixups_.push_back([data, wire = std::move(wire)] { wire(data); });
}

platform::GameObject* BuildContext::Find(const std::string& id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

platform::GameObject& BuildContext::Require(const DataReader& where, const std::string& key) const {
    return Require(where.At(key));
}

platform::GameObject& BuildContext::Require(const DataReader& id) const {
    std::string name = id.AsString();
    platform::GameObject* o = Find(name);
    if (!o)
        id.Fail("no object with id '" + name + "'");
    return *o;
}

void BuildContext::RunFixups() {
    // Wiring may add more; run until none is left.
    while (!fixups_.empty()) {
        // A fix-up may call Wire, which adds to fixups_. Running from a swapped-out batch keeps
        // this loop's iterators valid.
        std::vector<std::function<void()>> batch;
        batch.swap(fixups_);
        for (auto& f : batch)
            f();
    }
    // This has to wait for the wiring, because references such as a FollowWidget's target are
    // reached only there.
    for (const DataReader& data : componentData_)
        data.RequireAllRead();
    componentData_.clear();
}

// Creates one object with its components and then, by recursion, its children, both in file order.
// Tag, layer and transform are set before the factories run, so a factory finds the object already
// in place.
platform::GameObject& BuildContext::BuildNode(const DataReader& node, platform::Transform* parent) {
    if (!node.IsObject())
        node.Fail("expected an object node");
    static const char* kKnown[] = {"name",     "id",    "tag",        "layer",    "active", "position",
                                   "rotation", "scale", "components", "children", "comment"};
    for (auto& [key, value] : node.value().items()) {
        bool known = false;
        for (const char* k : kKnown)
            known = known || key == k;
        if (!known)
            node.FailAt(key, "unknown field (a typo?)");
    }
    std::string name = node.String("name");
    platform::GameObject& obj = scene_.CreateObject(name, parent);
    std::string id = node.String("id", name);
    // An explicit id must be unique, and it takes over a name claimed earlier by a node without
    // one. Of two nodes named Horse the first answers to Horse; a later node with the id Horse
    // then gets it, and plain names after that do not displace it.
    if (node.Has("id")) {
        if (explicitIds_.count(id))
            node.FailAt("id", "id '" + id + "' is used twice");
        explicitIds_.insert(id);
        byId_[id] = &obj;
    } else if (!byId_.count(id)) {
        byId_[id] = &obj; // a repeated plain name keeps the first object; give an id to refer to others
    }
    if (node.Has("tag"))
        obj.SetTag(node.String("tag"));
    if (node.Has("layer"))
        obj.SetLayer(layers_.Layer(node, "layer"));
    obj.transform().SetLocalPosition(node.Vec3("position", platform::Vec3(0.0f)));
    obj.transform().SetLocalRotation(platform::math::Euler(node.Vec3("rotation", platform::Vec3(0.0f))));
    obj.transform().SetLocalScale(node.Vec3("scale", platform::Vec3(1.0f)));

    for (const DataReader& c : node.Elements("components")) {
        DataReader data = reads_ ? c.Recording(reads_) : c;
        // Read through data and not c, so that type is recorded and does not end up among the
        // unread parameters.
        std::string type = data.String("type");
        const ComponentFactory* factory = registry_.Find(type);
        if (!factory)
            data.FailAt("type", "unknown component type '" + type + "'");
        (*factory)(obj, data, *this);
        if (reads_)
            componentData_.push_back(data);
    }
    for (const DataReader& child : node.Elements("children"))
        BuildNode(child, &obj.transform());
    // Deactivate last, so children are built under an active parent and hooks see the final state.
    if (!node.Bool("active", true))
        obj.SetActive(false);
    return obj;
}

} // namespace scene
