/*
 * Loads template files and flattens those built on a base into one JSON document. LoadTemplates
 * parses and checks all the files first, so a base may come later in the list than the template
 * that names it. Resolver then turns a template into a Node tree by taking its base's tree and
 * laying its own root over it, and Emit writes that tree back to JSON. A DataOrigin travels beside
 * the merged values throughout, so an error in the result can still point to the file and place
 * where the value was written.
 */
#include "scene/templates.h"

#include <map>
#include <set>
#include <utility>

namespace scene {

namespace {

using nlohmann::json;

DataOrigin OriginOf(const DataReader& r) {
    return r.origin();
}

// A node while its bases are laid under it: every value keeps the place it was written.
struct Member {
    json value;
    DataOrigin origin;
};
// The type is held twice: here for matching against an overlay, and among the members, from which
// Emit writes it back.
struct Component {
    std::string type;
    DataOrigin origin;
    std::map<std::string, Member> members;
    bool removed = false;
};
// The two flags keep an absent list apart from an empty one: Emit writes "components": [] when the
// list was given but nothing in it remains, and leaves the key out when it was never given.
struct Node {
    std::string name;
    DataOrigin origin;
    std::map<std::string, Member> fields;
    bool hasComponents = false;
    bool hasChildren = false;
    DataOrigin componentsOrigin;
    DataOrigin childrenOrigin;
    std::vector<Component> components;
    std::vector<Node> children;
    bool removed = false;
};

void RequireObject(const DataReader& r, const char* what) {
    if (!r.IsObject())
        r.Fail(std::string("expected ") + what);
}

// Replaces whole values and does not merge inside them: {"a": 1, "b": 2} overlaid under the same
// key by {"b": 3} becomes {"b": 3}. Members that `from` does not mention keep their earlier value
// and origin.
void SetMembers(std::map<std::string, Member>& into, const DataReader& from,
                const std::set<std::string>& skip) {
    for (auto it = from.value().cbegin(); it != from.value().cend(); ++it)
        if (!skip.count(it.key()))
            into[it.key()] = {*it, OriginOf(from.At(it.key()))};
}

Component ReadComponent(const DataReader& c) {
    RequireObject(c, "a component object");
    Component out{c.String("type"), OriginOf(c), {}, false};
    SetMembers(out.members, c, {});
    return out;
}

Node ReadNode(const DataReader& n) {
    RequireObject(n, "an object node");
    Node out;
    out.name = n.String("name");
    out.origin = OriginOf(n);
    SetMembers(out.fields, n, {"components", "children"});
    if (n.Has("components")) {
        out.hasComponents = true;
        out.componentsOrigin = OriginOf(n.At("components"));
        for (const DataReader& c : n.Elements("components"))
            out.components.push_back(ReadComponent(c));
    }
    if (n.Has("children")) {
        out.hasChildren = true;
        out.childrenOrigin = OriginOf(n.At("children"));
        for (const DataReader& c : n.Elements("children"))
            out.children.push_back(ReadNode(c));
    }
    return out;
}

// The k-th of the first `count` entries whose key is `key`, or null.
template <class T, class Key>
T* NthOf(std::vector<T>& list, size_t count, const std::string& key, int k, Key keyOf) {
    // k drops only on a matching key, because && skips the decrement otherwise. With keys A, B, A
    // and k = 1, the first A lowers k to 0, B leaves it alone and the last A is returned.
    for (size_t i = 0; i < count; ++i)
        if (keyOf(list[i]) == key && k-- == 0)
            return &list[i];
    return nullptr;
}

bool Removes(const DataReader& entry, const char* keyName) {
    if (!entry.Bool("remove", false))
        return false;
    // Callers have already read keyName as a required member, so a size of two means exactly that
    // member and "remove". Anything more would be an edit to something being dropped, and is
    // rejected.
    if (entry.value().size() != 2)
        entry.FailAt("remove", std::string("a removal gives only \"") + keyName + "\" and \"remove\"");
    return true;
}

// Changes `base` in place, so the caller passes a copy it owns. The node takes the overlay's
// origin, while fields the overlay leaves out keep theirs.
void LayOver(Node& base, const DataReader& over) {
    RequireObject(over, "an object node");
    base.origin = OriginOf(over);
    SetMembers(base.fields, over, {"components", "children", "remove"});
    base.name = over.String("name", base.name);
    if (over.Has("components")) {
        base.hasComponents = true;
        base.componentsOrigin = OriginOf(over.At("components"));
        const size_t inBase = base.components.size();
        std::map<std::string, int> seen;
        for (const DataReader& c : over.Elements("components")) {
            RequireObject(c, "a component object");
            std::string type = c.String("type");
            // Repeated types pair up by order of appearance. If the base has two of a type and the
            // overlay lists three, the first two edit the base's first and second, and the third
            // finds no match and is added. The pointer is used only within this pass, since a
            // later push_back may move the elements.
            Component* match = NthOf(base.components, inBase, type, seen[type]++,
                                     [](const Component& x) -> const std::string& { return x.type; });
            if (Removes(c, "type")) {
                if (!match)
                    c.FailAt("remove", "the base has no " + type + " here to remove");
                // Marked rather than erased, so the positions counted for later entries in this
                // overlay do not shift.
                match->removed = true;
            } else if (match) {
                match->origin = OriginOf(c);
                SetMembers(match->members, c, {"type"});
            } else {
                base.components.push_back(ReadComponent(c));
            }
        }
    }
    if (over.Has("children")) {
        base.hasChildren = true;
        base.childrenOrigin = OriginOf(over.At("children"));
        const size_t inBase = base.children.size();
        std::map<std::string, int> seen;
        for (const DataReader& c : over.Elements("children")) {
            RequireObject(c, "an object node");
            std::string name = c.String("name");
            Node* match = NthOf(base.children, inBase, name, seen[name]++,
                                [](const Node& x) -> const std::string& { return x.name; });
            if (Removes(c, "name")) {
                if (!match)
                    c.FailAt("remove", "the base has no child '" + name + "' here to remove");
                match->removed = true;
            } else if (match) {
                // Matching children merge recursively, so an overlay can reach a deep node by
                // repeating only the names on the way to it.
                LayOver(*match, c);
            } else {
                base.children.push_back(ReadNode(c));
            }
        }
    }
}

using OriginList = std::vector<std::pair<std::string, DataOrigin>>;

// Origins are collected as pointer strings, not addresses, because the values still move as they
// are placed in their parents.
json Emit(const Node& n, const std::string& at, OriginList& origins) {
    json out = json::object();
    origins.emplace_back(at, n.origin);
    for (const auto& [key, m] : n.fields) {
        out[key] = m.value;
        origins.emplace_back(at + "/" + PointerToken(key), m.origin);
    }
    if (n.hasComponents) {
        json list = json::array();
        const std::string listAt = at + "/components";
        origins.emplace_back(listAt, n.componentsOrigin);
        for (const Component& c : n.components) {
            if (c.removed)
                continue;
            // The index counts the entries already written, not those in the node. With the second
            // of three components removed, the third is recorded at /components/1, where it ends
            // up in the output.
            const std::string cAt = listAt + "/" + std::to_string(list.size());
            origins.emplace_back(cAt, c.origin);
            json obj = json::object();
            for (const auto& [key, m] : c.members) {
                obj[key] = m.value;
                origins.emplace_back(cAt + "/" + PointerToken(key), m.origin);
            }
            list.push_back(std::move(obj));
        }
        out["components"] = std::move(list);
    }
    if (n.hasChildren) {
        json list = json::array();
        const std::string listAt = at + "/children";
        origins.emplace_back(listAt, n.childrenOrigin);
        for (const Node& c : n.children)
            if (!c.removed)
                list.push_back(Emit(c, listAt + "/" + std::to_string(list.size()), origins));
        out["children"] = std::move(list);
    }
    return out;
}

// Reader() views `doc` inside this object, so a reader must not be used after the template is
// moved or destroyed.
struct RawTemplate {
    std::string file;
    json doc;
    std::string name;
    std::string base;
    bool abstract = false;
    DataReader Reader() const { return DataReader(doc, file); }
};

// Keeps a reference to the list and indexes into it, so the list must outlive the resolver and
// stay unchanged.
class Resolver {
public:
    explicit Resolver(const std::vector<RawTemplate>& raw) : raw_(raw) {
        for (size_t i = 0; i < raw_.size(); ++i)
            byName_[raw_[i].name] = i;
    }

    // Returns a copy, so laying one template over a shared base leaves the cached base as it was
    // for the next one.
    Node Resolve(size_t i) {
        if (auto it = done_.find(i); it != done_.end())
            return it->second;
        const RawTemplate& t = raw_[i];
        DataReader root = t.Reader().At("root");
        Node node;
        if (t.base.empty()) {
            node = ReadNode(root);
        } else {
            auto b = byName_.find(t.base);
            if (b == byName_.end())
                t.Reader().FailAt("base", "no template named '" + t.base + "'");
            // Holds the templates whose bases are still being resolved. If A is built on B and B
            // on A, the second visit to A fails to insert and is reported, where the recursion
            // would otherwise never end.
            if (!visiting_.insert(i).second)
                t.Reader().FailAt("base", "template '" + t.name + "' is built on itself");
            node = Resolve(b->second);
            visiting_.erase(i);
            LayOver(node, root);
        }
        return done_[i] = node;
    }

private:
    const std::vector<RawTemplate>& raw_;
    std::map<std::string, size_t> byName_;
    std::map<size_t, Node> done_;
    std::set<size_t> visiting_;
};

} // namespace

std::vector<TemplateData> LoadTemplates(const std::vector<std::string>& files) {
    std::vector<RawTemplate> raw;
    std::set<std::string> names;
    for (const std::string& f : files) {
        RawTemplate t{f, LoadJsonFile(f), "", "", false};
        DataReader r = t.Reader();
        RequireObject(r, "a template object");
        // Without this check a misspelt optional key such as "abstract" would silently take its
        // default.
        for (auto it = t.doc.cbegin(); it != t.doc.cend(); ++it)
            if (!std::set<std::string>{"name", "base", "abstract", "root", "comment"}.count(it.key()))
                r.FailAt(it.key(), "unknown field (a typo?)");
        t.name = r.String("name");
        if (!names.insert(t.name).second)
            r.FailAt("name", "template '" + t.name + "' is defined twice");
        t.base = r.String("base", "");
        t.abstract = r.Bool("abstract", false);
        // The result is dropped; the call is here to report a missing root while loading, before
        // anything is resolved.
        r.At("root");
        raw.push_back(std::move(t));
    }
    Resolver resolver(raw);
    std::vector<TemplateData> out;
    for (size_t i = 0; i < raw.size(); ++i) {
        const RawTemplate& t = raw[i];
        TemplateData data{t.name, t.abstract, t.file, nullptr, nullptr};
        if (t.base.empty()) {
            data.root = std::make_shared<const json>(t.doc.at("root")); // a copy: it may be another's base
        } else {
            OriginList list;
            auto root = std::make_shared<const json>(Emit(resolver.Resolve(i), "", list));
            auto origins = std::make_shared<DataOrigins>();
            // Addresses are taken only now that the tree is complete. Moving the shared_ptr
            // afterwards leaves the JSON where it is, so the keys stay valid for as long as that
            // root lives.
            for (const auto& [at, origin] : list)
                (*origins)[&root->at(json::json_pointer(at))] = origin;
            data.root = std::move(root);
            data.origins = std::move(origins);
        }
        out.push_back(std::move(data));
    }
    return out;
}

} // namespace scene
