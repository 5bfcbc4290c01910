#pragma once

// What must hold in a running game at every moment, checked from outside the game's own code: soak runs
// call Check every game second and tests call it after planting a fault. A check reads only; it never
// changes the game.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/key_value_store.h"

namespace platform {
class Scene;
}

namespace invariants {

// Remembers the last value the game wrote (or deleted) under each key and passes everything through to the
// store it wraps, so a check can tell whether the store still holds what the game last wrote.
class StoreLedger final : public platform::KeyValueStore {
public:
    explicit StoreLedger(platform::KeyValueStore& inner) : inner_(inner) {}

    bool HasKey(const std::string& key) const override { return inner_.HasKey(key); }
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const override {
        return inner_.GetInt(key, defaultValue);
    }
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const override {
        return inner_.GetFloat(key, defaultValue);
    }
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const override {
        return inner_.GetString(key, defaultValue);
    }
    void SetInt(const std::string& key, int32_t value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    std::map<std::string, platform::StoreValue> All() const override { return inner_.All(); }
    std::optional<platform::StoreValue> Get(const std::string& key) const override { return inner_.Get(key); }
    void Checkpoint() override { inner_.Checkpoint(); }

    // Each key written since the ledger was made, with what was written last (none: deleted).
    const std::map<std::string, std::optional<platform::StoreValue>>& written() const { return written_; }
    const platform::KeyValueStore& inner() const { return inner_; }

private:
    platform::KeyValueStore& inner_;
    std::map<std::string, std::optional<platform::StoreValue>> written_;
};

// The rules, by the name a report counts them under.
enum class Rule {
    Finite,      // no NaN or infinity in a transform, a body's motion or a vital
    AboveGround, // the horse and every animal out stand on or above the terrain
    InsideWorld, // ... and inside the world's walls
    VitalRange,  // vitals within [0, 1], health within [0, max]
    LevelRange,  // levels, stat, skill and buff upgrades within their caps, no negative point counts
    Herd,        // at most five members, each held by one slot, each slot as the store records it
    Pool,        // every pooled animal in its pool once or owned by exactly one spawner
    Store,       // the store holds what the game last wrote
};
const char* RuleName(Rule rule);

struct Violation {
    Rule rule;
    std::string detail; // names the object or key and the value found
};

struct Options {
    // How far below the ground a body may reach before it counts as fallen through (its pivot is at its
    // feet; physics lets it sink a little on landing).
    float groundTolerance = 0.5f;
    // A beaten animal sinks this far into the ground, out of sight, before it goes back to its pool.
    float sinkDepth = 2.0f;
    int maxLevel = 100;
    int maxStatLevel = 10;
    int maxSkillLevel = 3;
    int maxBuffLevel = 10;
};

// Everything wrong with the scene now; empty when every rule holds. `ledger` may be null (no store check).
std::vector<Violation> Check(platform::Scene& scene, const StoreLedger* ledger, const Options& options = {});

// Counts of violations by rule over a run, with the first few of each kept for the report.
class Report {
public:
    static constexpr size_t kKeptPerRule = 5;

    void Add(double gameSeconds, const std::vector<Violation>& found);
    int64_t checks() const { return checks_; }
    int64_t total() const;
    int64_t count(Rule rule) const;
    bool clean() const { return total() == 0; }
    // One line per rule with its count, then the first violations of each rule that failed.
    std::string Text() const;

private:
    int64_t checks_ = 0;
    std::map<Rule, int64_t> counts_;
    std::map<Rule, std::vector<std::string>> firsts_;
};

} // namespace invariants
