#pragma once

// How SimManager's fields read in `dump state`. Each group adds its own fields in its Setup hook:
//     AddStateDump([this](nlohmann::json& j) { WM_DUMP(curHealth); WM_DUMP(maxHealth); });
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "core/sim_manager.h"
#include "platform/float_json.h"
#include "platform/scene.h"

namespace sim_dump {

using nlohmann::json;

inline json ToJson(float v) {
    return platform::FloatToJson(v);
}
inline json ToJson(int v) {
    return v;
}
inline json ToJson(unsigned v) {
    return v;
}
inline json ToJson(bool v) {
    return v;
}
inline json ToJson(const std::string& v) {
    return v;
}
inline json ToJson(const platform::Vec3& v) {
    return json::array({ToJson(v.x), ToJson(v.y), ToJson(v.z)});
}
inline json ToJson(const platform::Color& c) {
    return json::array({ToJson(c.r), ToJson(c.g), ToJson(c.b), ToJson(c.a)});
}
inline json ToJson(const platform::AudioClip& clip) {
    return clip.empty() ? json(nullptr) : json(clip.name);
}
// Scene references read as the object's name, or null when there is none.
inline json ToJson(const platform::ObjectRef& ref) {
    return ref ? json(ref->name()) : json(nullptr);
}
template <class T> json ToJson(const platform::Ref<T>& ref) {
    return ref ? json(ref->gameObject().name()) : json(nullptr);
}
// Components of groups not built yet are only declared here: whether the reference is set.
template <class T> json Presence(const platform::Ref<T>& ref) {
    return ref ? json(true) : json(nullptr);
}
template <class T> json Presence(const std::vector<platform::Ref<T>>& refs) {
    json out = json::array();
    for (const auto& ref : refs)
        out.push_back(Presence(ref));
    return out;
}
inline json ToJson(SimManager::GraphicsQuality q) {
    switch (q) {
    case SimManager::GraphicsQuality::low:
        return "low";
    case SimManager::GraphicsQuality::medium:
        return "medium";
    case SimManager::GraphicsQuality::high:
        return "high";
    }
    return nullptr;
}
inline json ToJson(const SimManager::Ranks& r) {
    return json{{"rankNames", r.rankNames}, {"isAvailable", {r.isAvailable[0], r.isAvailable[1]}}};
}
inline json ToJson(const SimManager::Dinosaurs& d) {
    return json{{"dinoPrefab", d.dinoPrefab},     {"minToSpawn", d.minToSpawn},
                {"maxToSpawn", d.maxToSpawn},     {"amountToPool", d.amountToPool},
                {"amountInPool", d.amountInPool}, {"pooled", d.pooledDinos.size()}};
}
inline json ToJson(const SimManager::CustomAchievement& a) {
    return json{{"experienceGain", a.experienceGain}, {"isCompleted", a.isCompleted}};
}
inline json ToJson(const SimManager::BondActions& b) {
    return json{{"actionName", b.actionName}, {"actionSpriteName", b.actionSpriteName}};
}
inline json ToJson(const SimManager::RaceTrack& t) {
    return json{{"destinationIndex", t.destinationIndex}, {"waypoints", t.trackWaypoints.size()}};
}
inline json ToJson(const SimManager::PositionTracks& p) {
    json out = json::array();
    for (const auto& t : p.positionsRacetracks)
        out.push_back(ToJson(t));
    return out;
}
inline json ToJson(const SimManager::QuestIcons& q) {
    return q.questSprites.size();
}
template <class T, size_t N> json ToJson(const std::array<T, N>& items) {
    json out = json::array();
    for (const T& item : items)
        out.push_back(ToJson(item));
    return out;
}
template <class T> json ToJson(const std::vector<T>& items) {
    json out = json::array();
    for (const T& item : items)
        out.push_back(ToJson(item));
    return out;
}

} // namespace sim_dump

// One field of the dumping group, under its own name.
#define WM_DUMP(field) j[#field] = sim_dump::ToJson(field)
// A reference to a component of a group not built yet: whether it is set.
#define WM_DUMP_PRESENCE(field) j[#field] = sim_dump::Presence(field)
