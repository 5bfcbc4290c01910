/*
 * Walks a running scene and collects a readable line for each broken rule, while a ledger in front
 * of the key-value store records what the game wrote last. Check builds a short-lived Checker,
 * runs its passes in turn and hands back the list they share; the passes that need a SimManager
 * are skipped when the scene has none. Bodies must set the physics world and ground mask before a
 * ground height can be asked for. Report then sums the lists of many checks by rule and keeps the
 * first few details with their game time.
 */
#include "core/invariants.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

#include "core/save_keys.h"
#include "core/sim_manager.h"
#include "herd/mate_behavior_controller.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene.h"
#include "player/player_controller.h"
#include "wildlife/enemy_aggressive_script.h"
#include "wildlife/enemy_behavior_controller.h"
#include "wildlife/proximity_barn_spawner.h"
#include "wildlife/proximity_enemy_spawner.h"

namespace invariants {

using platform::GameObject;
using platform::ObjectRef;
using platform::Vec3;

// The inner store is written first, so a write that throws leaves the ledger as it was. The value
// is kept together with its type, because the later comparison looks at both.
void StoreLedger::SetInt(const std::string& key, int32_t value) {
    inner_.SetInt(key, value);
    written_[key] = platform::StoreValue(value);
}
void StoreLedger::SetFloat(const std::string& key, float value) {
    inner_.SetFloat(key, value);
    written_[key] = platform::StoreValue(value);
}
void StoreLedger::SetString(const std::string& key, const std::string& value) {
    inner_.SetString(key, value);
    written_[key] = platform::StoreValue(value);
}
// A delete stays in the ledger as an empty entry instead of being erased, so Checker::Store can
// still report a deleted key that holds a value.
void StoreLedger::DeleteKey(const std::string& key) {
    inner_.DeleteKey(key);
    written_[key] = std::nullopt;
}

// There is no default case, so a compiler can warn when a new rule has no name here. The same rule
// must also be added to the list in Report::Text, or its violations are counted but get no line.
const char* RuleName(Rule rule) {
    switch (rule) {
    case Rule::Finite:
        return "finite numbers";
    case Rule::AboveGround:
        return "above the ground";
    case Rule::InsideWorld:
        return "inside the walls";
    case Rule::VitalRange:
        return "vitals and health in range";
    case Rule::LevelRange:
        return "levels within caps";
    case Rule::Herd:
        return "herd matches the store";
    case Rule::Pool:
        return "animals pooled or owned once";
    case Rule::Store:
        return "store holds the last writes";
    }
    return "?";
}

namespace {

bool Finite(float v) {
    return std::isfinite(v);
}
bool Finite(const Vec3& v) {
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}
bool Finite(const platform::Quat& q) {
    return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w);
}

// %g keeps six significant digits, so 1234567 prints as 1.23457e+06. Two floats that differ only
// beyond that look alike in a report though they compare unequal.
std::string Num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}
std::string Str(const Vec3& v) {
    return "(" + Num(v.x) + ", " + Num(v.y) + ", " + Num(v.z) + ")";
}
// The type is printed before the value, so an int 1 and a float 1 can be told apart in a mismatch.
// Strings are cut to 40 characters to keep a report line short.
std::string Str(const platform::StoreValue& v) {
    if (const auto* i = std::get_if<int32_t>(&v))
        return "int " + std::to_string(*i);
    if (const auto* f = std::get_if<float>(&v))
        return "float " + Num(*f);
    return "string '" + std::get<std::string>(v).substr(0, 40) + "'";
}

// Holds the state of one check: each pass appends to found and stops at nothing, so one fault may
// show up under several rules.
class Checker {
public:
    Checker(platform::Scene& scene, const Options& options) : scene_(scene), options_(options) {}

    std::vector<Violation> found;

    void Add(Rule rule, std::string detail) { found.push_back({rule, std::move(detail)}); }

    void Transforms() {
        for (GameObject* go : scene_.objects()) {
            if (go->isDestroyed())
                continue;
            const platform::Transform& t = go->transform();
            // The detail prints the local position whichever of the three failed, so a finite
            // position in the report points to the rotation or the scale.
            if (!Finite(t.localPosition()) || !Finite(t.localRotation()) || !Finite(t.localScale()))
                Add(Rule::Finite, go->name() + ": transform " + Str(t.localPosition()));
            for (const platform::Rigidbody* body : go->GetComponents<platform::Rigidbody>())
                if (!Finite(body->velocity()) || !Finite(body->angularVelocity()))
                    Add(Rule::Finite, go->name() + ": body moving at " + Str(body->velocity()));
        }
    }

    // The ground under a point, from high above; none outside the terrain.
    std::optional<float> GroundAt(const Vec3& p) {
        // Without a physics world or a ground layer there is no height to give, and OnGround then
        // reports the object as outside the world.
        if (!physics_ || !groundMask_)
            return std::nullopt;
        platform::RaycastHit hit;
        if (!physics_->Raycast(Vec3(p.x, kCastHeight, p.z), Vec3(0.0f, -1.0f, 0.0f), kCastHeight * 2.0f, hit,
                               groundMask_))
            return std::nullopt;
        return hit.point.y;
    }

    // Tests one object against the ground straight below or above it. The extra depth in below is
    // added to the usual tolerance, for bodies that are meant to sink.
    void OnGround(const GameObject& go, float below = 0.0f) {
        Vec3 p = go.transform().position();
        if (!Finite(p))
            return; // already reported
        std::optional<float> ground = GroundAt(p);
        if (!ground) {
            Add(Rule::InsideWorld, go.name() + " is outside the world at " + Str(p));
            return;
        }
        // With the ground at 10 and a tolerance of 0.5, a standing animal is reported below 9.5. A
        // dead one with a sink depth of 2 is reported only below 7.5.
        if (p.y < *ground - options_.groundTolerance - below)
            Add(Rule::AboveGround, go.name() + " is at height " + Num(p.y) + ", below the ground at " +
                                       Num(*ground) + " under " + Str(p));
    }

    // Sets physics_ and groundMask_ before the first OnGround call, which depends on both. A null
    // manager leaves out the player and the herd, but the wild animals are still tested.
    void Bodies(SimManager* sm) {
        physics_ = scene_.GetSystem<platform::PhysicsWorld>();
        if (physics_)
            physics_->SyncTransforms();
        // The terrain is the first object tagged "Ground"; only its layer counts as the ground, so a rock or
        // a roof is never mistaken for it.
        if (GameObject* terrain = scene_.FindWithTag("Ground"))
            groundMask_ = platform::LayerMask::Bit(terrain->layer());
        if (sm && sm->curPlayer)
            OnGround(sm->curPlayer->gameObject());
        // A grabbed animal is left out, so its height is not held against it. A dead one gets the
        // sink depth as extra room.
        for (EnemyBehaviorController* c : scene_.FindComponents<EnemyBehaviorController>())
            if (!c->isGrabbed)
                OnGround(c->gameObject(), c->IsDead() ? options_.sinkDepth : 0.0f);
        if (sm)
            for (const ObjectRef& ref : sm->mateAnimals)
                if (GameObject* m = ref.Get(); m && m->activeInHierarchy())
                    OnGround(*m);
    }

    void Vitals(SimManager& sm) {
        // NaN fails both range comparisons and would pass as valid, so finiteness is tested first.
        // A value that is not finite is reported under Finite alone, not under VitalRange as well.
        auto unit = [&](const char* name, float v) {
            if (!Finite(v))
                Add(Rule::Finite, std::string(name) + " is " + Num(v));
            else if (v < 0.0f || v > 1.0f)
                Add(Rule::VitalRange, std::string(name) + " is " + Num(v) + ", outside [0, 1]");
        };
        unit("hungerAmount", sm.hungerAmount);
        unit("thirstAmount", sm.thirstAmount);
        unit("energyAmount", sm.energyAmount);
        unit("healthAmount", sm.healthAmount);
        // Zero current health is allowed for the player, but a maximum of zero or less is a
        // violation by itself.
        if (sm.maxHealth <= 0 || sm.curHealth < 0 || sm.curHealth > sm.maxHealth)
            Add(Rule::VitalRange, "curHealth " + std::to_string(sm.curHealth) + " of maxHealth " +
                                      std::to_string(sm.maxHealth));
        for (int k = 0; k < SimManager::kHerdSlots; ++k) {
            size_t u = static_cast<size_t>(k);
            // The health arrays keep an entry for each slot, filled or not, so numbers belonging
            // to an empty slot are not judged.
            if (!sm.mateAnimals[u])
                continue;
            if (sm.mateCurrentHealth[u] < 0 || sm.mateCurrentHealth[u] > sm.mateMaxHealth[u])
                Add(Rule::VitalRange, "herd slot " + std::to_string(k) + " health " +
                                          std::to_string(sm.mateCurrentHealth[u]) + " of " +
                                          std::to_string(sm.mateMaxHealth[u]));
        }
        for (EnemyBehaviorController* c : scene_.FindComponents<EnemyBehaviorController>()) {
            const EnemyAggressiveScript* e = c->aggressive();
            if (!e)
                continue;
            // A killing blow may take an animal below zero; it is beaten then, never alive at zero.
            if (e->curHealth > e->maxHealth || (e->curHealth <= 0 && !e->dead))
                Add(Rule::VitalRange, c->gameObject().name() + " health " + std::to_string(e->curHealth) +
                                          " of " + std::to_string(e->maxHealth) +
                                          (e->dead ? " (beaten)" : " (alive)"));
        }
    }

    void Levels(SimManager& sm) {
        // Both ends are allowed: with the default options a level of 1 or 100 passes, while 0 or
        // 101 is reported.
        auto within = [&](const std::string& name, int v, int lo, int hi) {
            if (v < lo || v > hi)
                Add(Rule::LevelRange, name + " is " + std::to_string(v) + ", outside [" + std::to_string(lo) +
                                          ", " + std::to_string(hi) + "]");
        };
        within("curLevel", sm.curLevel, 1, options_.maxLevel);
        for (int k = 0; k < SimManager::kHerdSlots; ++k)
            if (sm.mateAnimals[static_cast<size_t>(k)])
                within("mateCurrentLevel[" + std::to_string(k) + "]",
                       sm.mateCurrentLevel[static_cast<size_t>(k)], 1, options_.maxLevel);
        // Unlike the member levels above, these upgrades are checked for each pack slot, whether
        // or not a horse fills it.
        for (int d = 0; d < SimManager::kPackSlots; ++d) {
            size_t u = static_cast<size_t>(d);
            std::string i = "[" + std::to_string(d) + "]";
            within("stat_1_EffectIncreaseAmount" + i, sm.stat_1_EffectIncreaseAmount[u], 0,
                   options_.maxStatLevel);
            within("stat_2_EffectIncreaseAmount" + i, sm.stat_2_EffectIncreaseAmount[u], 0,
                   options_.maxStatLevel);
            within("stat_3_EffectIncreaseAmount" + i, sm.stat_3_EffectIncreaseAmount[u], 0,
                   options_.maxStatLevel);
            within("stat_4_EffectIncreaseAmount" + i, sm.stat_4_EffectIncreaseAmount[u], 0,
                   options_.maxStatLevel);
        }
        within("skillLevel1", sm.skillLevel1, 0, options_.maxSkillLevel);
        within("skillLevel2", sm.skillLevel2, 0, options_.maxSkillLevel);
        within("skillLevel3", sm.skillLevel3, 0, options_.maxSkillLevel);
        within("buffEffectIncreaseAmount", sm.buffEffectIncreaseAmount, 0, options_.maxBuffLevel);
        within("buffDurationIncreaseAmount", sm.buffDurationIncreaseAmount, 0, options_.maxBuffLevel);
        // Points have no real cap, so this bound is just a large value that fits a 32-bit int; in
        // practice the check finds negative counts.
        const int kNoCap = 1 << 30;
        within("availableStatPoints", sm.availableStatPoints, 0, kNoCap);
        within("availableSkillPoints", sm.availableSkillPoints, 0, kNoCap);
        within("availableBuffPoints", sm.availableBuffPoints, 0, kNoCap);
    }

    // Compares the herd in memory with the scene's store, so the caller must make sure the scene
    // has one. Membership is keyed by herd slot, but a member's level is keyed by its record
    // number, which packIndexOrganization supplies.
    void Herd(SimManager& sm) {
        const platform::KeyValueStore& store = scene_.store();
        SaveKeys keys(sm.savedGameIndex, sm.curPackIndex);
        std::map<const GameObject*, int> slotOf;
        int held = 0;
        for (int k = 0; k < SimManager::kHerdSlots; ++k) {
            size_t u = static_cast<size_t>(k);
            const GameObject* m = sm.mateAnimals[u].Get();
            bool stored = store.HasKey(keys.HasMate(k));
            if (!m) {
                if (stored)
                    Add(Rule::Herd,
                        "herd slot " + std::to_string(k) + " is empty but the store records a member");
                continue;
            }
            ++held;
            if (!stored)
                Add(Rule::Herd, "herd slot " + std::to_string(k) + " holds " + m->name() +
                                    " but the store records no member there");
            // emplace keeps the first slot seen for a horse. If one horse sits in slots 1 and 3,
            // the second insert fails and the message names 1 from the map and 3 from the loop.
            if (auto [it, fresh] = slotOf.emplace(m, k); !fresh)
                Add(Rule::Herd, m->name() + " is held by herd slots " + std::to_string(it->second) + " and " +
                                    std::to_string(k));
            // Entry 0 is the played horse's record, so herd slot k finds its own at k + 1.
            int record = sm.packIndexOrganization[u + 1];
            std::optional<platform::StoreValue> level = store.Get(keys.Member(record, SaveKeys::kWolfLevel));
            if (level && std::holds_alternative<int32_t>(*level)) {
                // The stored level is clamped before comparing, so a record of 0 must match level
                // 1 and one of 250 must match 200. A missing or non-integer level is not compared.
                int want = std::clamp(std::get<int32_t>(*level), 1, 200);
                if (want != sm.mateCurrentLevel[u])
                    Add(Rule::Herd, "herd slot " + std::to_string(k) + " is level " +
                                        std::to_string(sm.mateCurrentLevel[u]) + " but its record says " +
                                        std::to_string(want));
            }
        }
        if (held > SimManager::kHerdSlots)
            Add(Rule::Herd, std::to_string(held) + " herd members");
        // This is the reverse of the loop above: it starts from the herd controllers in the scene
        // and finds those that no slot refers to. It needs slotOf complete, so it must come after
        // that loop.
        for (MateBehaviorController* mate : scene_.FindComponents<MateBehaviorController>(true)) {
            const GameObject& go = mate->gameObject();
            if (!go.isDestroyed() && !slotOf.count(&go))
                Add(Rule::Herd, go.name() + " is a herd member no slot holds");
        }
        // The pack slots name every record once, or two slots would write one horse's keys.
        std::set<int> records(sm.packIndexOrganization.begin(), sm.packIndexOrganization.end());
        // As many distinct integers as there are slots, running from 0 to one less than that
        // number, leave no room for a gap. With four slots, 0, 2, 2, 3 would give three distinct
        // values and fail on size. The size test comes first, so begin and rbegin are not read
        // from an empty set.
        if (records.size() != static_cast<size_t>(SimManager::kPackSlots) || *records.begin() != 0 ||
            *records.rbegin() != SimManager::kPackSlots - 1)
            Add(Rule::Herd, "the pack slots do not name each record once");
        if (sm.curPackIndex != sm.packIndexOrganization[0])
            Add(Rule::Herd, "curPackIndex " + std::to_string(sm.curPackIndex) + " is not the played record " +
                                std::to_string(sm.packIndexOrganization[0]));
    }

    // Counts how often each animal is pooled, then checks that against its owner and active state.
    // An animal at rest is pooled once, unowned and inactive; one that is out has a spawner as
    // owner and is in no pool.
    void Pools(SimManager& sm) {
        std::map<const GameObject*, int> pooled; // times each animal sits in any pool
        // The pool's own counter is compared with its list size, in which null references count
        // too. Only live references go into the tally.
        auto kind = [&](const SimManager::Dinosaurs& d) {
            if (d.amountInPool != static_cast<int>(d.pooledDinos.size()))
                Add(Rule::Pool, d.dinoPrefab + " counts " + std::to_string(d.amountInPool) +
                                    " in its pool but holds " + std::to_string(d.pooledDinos.size()));
            for (const ObjectRef& ref : d.pooledDinos)
                if (const GameObject* a = ref.Get())
                    ++pooled[a];
        };
        for (const auto& d : sm.forestAnimalList)
            kind(d);
        for (const auto& d : sm.crocodileList)
            kind(d);
        kind(sm.barnAnimal);
        // Owners are matched by game object, so both kinds of spawner go into one set. A new kind
        // must be added here, or the animals it owns are reported.
        std::set<const GameObject*> spawners;
        for (auto* s : scene_.FindComponents<ProximityEnemySpawner>(true))
            spawners.insert(&s->gameObject());
        for (auto* s : scene_.FindComponents<ProximityBarnSpawner>(true))
            spawners.insert(&s->gameObject());
        for (EnemyBehaviorController* c : scene_.FindComponents<EnemyBehaviorController>(true)) {
            const GameObject& go = c->gameObject();
            // Bosses and animals that belong to no pool are outside these rules.
            if (go.isDestroyed() || (c->aggressive() && c->aggressive()->isBoss) || !sm.PoolOf(go))
                continue;
            // count is asked first because operator[] would insert an entry for an animal that is
            // not pooled.
            int times = pooled.count(&go) ? pooled[&go] : 0;
            const GameObject* owner = c->ownerSpawner.Get();
            if (times > 1)
                Add(Rule::Pool, go.name() + " is in the pools " + std::to_string(times) + " times");
            if (times > 0 && owner)
                Add(Rule::Pool, go.name() + " is in its pool and owned by " + owner->name());
            if (times > 0 && go.activeSelf())
                Add(Rule::Pool, go.name() + " is in its pool but out in the world");
            if (owner && !spawners.count(owner))
                Add(Rule::Pool, go.name() + " is owned by " + owner->name() + ", which is no spawner");
            // Out of the pool with no owner: only a den keeps an animal so.
            if (times == 0 && !owner && !c->isInDen && go.activeSelf() && sm.spawningComplete)
                Add(Rule::Pool, go.name() + " is out of its pool with no spawner owning it");
        }
    }

    void Store(const StoreLedger& ledger) {
        const platform::KeyValueStore& store = ledger.inner();
        for (const auto& [key, value] : ledger.written()) {
            std::optional<platform::StoreValue> now = store.Get(key);
            // Two empty optionals are equal, so a deleted key that is absent passes. Otherwise
            // type and value must both match: an int 1 where the game wrote a float 1 is a
            // mismatch.
            if (now == value)
                continue;
            Add(Rule::Store, "'" + key + "' holds " + (now ? Str(*now) : std::string("nothing")) +
                                 " but the game last wrote " +
                                 (value ? Str(*value) : std::string("a delete")));
        }
    }

private:
    // Rays start at this height and run twice as far, from 1000 down to -1000, so terrain must lie
    // between the two to be found.
    static constexpr float kCastHeight = 1000.0f;
    platform::Scene& scene_;
    // A reference, not a copy: the options must outlive the Checker. Even a default argument does,
    // since it lives until the call to Check has returned.
    const Options& options_;
    // Null until Bodies has run, as groundMask_ is zero until then.
    platform::PhysicsWorld* physics_ = nullptr;
    uint32_t groundMask_ = 0;
};

} // namespace

// The ledger check needs no manager, and the herd check reads the scene's store rather than the
// ledger, so each can run without the other.
std::vector<Violation> Check(platform::Scene& scene, const StoreLedger* ledger, const Options& options) {
    Checker c(scene, options);
    SimManager* sm = scene.FindComponent<SimManager>(true);
    c.Transforms();
    c.Bodies(sm);
    if (sm) {
        c.Vitals(*sm);
        c.Levels(*sm);
        if (scene.hasStore())
            c.Herd(*sm);
        c.Pools(*sm);
    }
    if (ledger)
        c.Store(*ledger);
    // found is a member, not a local variable, so without the move the whole list would be copied.
    return std::move(c.found);
}

// Call this after each check, even one that found nothing, since the number of checks grows here.
// Eight violations of one rule add 8 to its count but leave at most five lines kept.
void Report::Add(double gameSeconds, const std::vector<Violation>& found) {
    ++checks_;
    for (const Violation& v : found) {
        ++counts_[v.rule];
        auto& kept = firsts_[v.rule];
        if (kept.size() < kKeptPerRule) {
            char at[32];
            // The width of 9 lines the times up: 12.5 becomes "[    12.50 s] ". snprintf cuts a
            // longer text off at the buffer's end.
            std::snprintf(at, sizeof at, "[%9.2f s] ", gameSeconds);
            kept.push_back(at + v.detail);
        }
    }
}

int64_t Report::total() const {
    int64_t n = 0;
    for (const auto& [rule, count] : counts_)
        n += count;
    return n;
}

int64_t Report::count(Rule rule) const {
    // find is used because operator[] would insert an entry and cannot be called in a const
    // method; a rule never broken counts as 0.
    auto it = counts_.find(rule);
    return it == counts_.end() ? 0 : it->second;
}

std::string Report::Text() const {
    std::ostringstream out;
    out << "Invariants, checked " << checks_ << " times:\n";
    for (Rule r : {Rule::Finite, Rule::AboveGround, Rule::InsideWorld, Rule::VitalRange, Rule::LevelRange,
                   Rule::Herd, Rule::Pool, Rule::Store}) {
        // The zero count of an unbroken rule still gives it a "held" line, so a report names each
        // rule in the list.
        int64_t n = count(r);
        out << "  " << (n == 0 ? "held  " : "BROKEN") << "  " << RuleName(r);
        if (n > 0)
            out << ": " << n << " times";
        out << '\n';
        if (auto it = firsts_.find(r); it != firsts_.end())
            for (const std::string& line : it->second)
                out << "          " << line << '\n';
    }
    return out.str();
}

} // namespace invariants
