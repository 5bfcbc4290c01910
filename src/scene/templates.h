#pragma once

// Template files. A template may name a base, another template, and give only what differs from it:
//
//   {"name": "Deer", "base": "animal_base", "root": {"name": "Deer", "components": [...], "children": [...]}}
//
// The template's root node is laid over the base's root: plain fields replace the base's; a component
// replaces, member by member, the base component of the same "type" (the second of a type matches the
// base's second of that type), else it is added after the base's; a child is laid over the base child of
// the same "name" in the same way, else added after the base's. `"remove": true` on a component or a child
// drops the matching one from the base. A member's value replaces the base's whole: lists and objects
// inside a component are not merged. A base may have a base of its own. An "abstract" template is only a
// base: it is never spawned nor built on its own.
//
// Errors name the file a value was written in, so a value a template took from its base is reported in the
// base's file.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scene/scene_data.h"

namespace scene {

struct TemplateData {
    std::string name;
    bool abstract = false;
    std::string file;
    std::shared_ptr<const nlohmann::json> root; // with its bases laid under it
    std::shared_ptr<const DataOrigins> origins; // where each value came from; null without a base

    DataReader Root() const { return DataReader(*root, file, "/root", origins); }
};

// Reads the template files and lays each over its base. Throws SceneDataError naming file and field: a
// name defined twice, an unknown or circular base, a removal with nothing to remove.
std::vector<TemplateData> LoadTemplates(const std::vector<std::string>& files);

} // namespace scene
