// `dump state`: SimManager's fields under their own names, group by group, plus the played horse's pose and
// the number of animals out in the world. To show a new field, add one WM_DUMP line to its group.
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "core/sim_manager.h"
#include "platform/hud/hud_tween.h"
#include "platform/hud/widget.h"
#include "platform/particles/particle_system.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "player/chase_camera.h"
#include "player/player_controller.h"

namespace {

using nlohmann::json;

// Goes through text to drop the digits that widening a float to double would add: 0.1f converted
// directly would come out as 0.10000000149011612. Floats nested in colors, arrays and vectors come
// through here too, so the rule holds throughout the dump.
json ToJson(float v) {
    // JSON has no NaN or infinity, so such a value is written as null, which also keeps it
    // distinct from a real 0.
    if (!std::isfinite(v))
        return nullptr;
    // The shortest decimal that reads back as the same float: 0.1f dumps as 0.1.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminator, so res.ptr marks the end of the digits for from_chars. The
    // parse is into a double because that is how the json type stores floating-point numbers.
    double d = 0;
    std::from_chars(buf, res.ptr, d);
    return d;
}
json ToJson(int v) {
    return v;
}
// Without this overload an unsigned argument would convert equally well to float, int or bool, and
// the call would not compile.
json ToJson(unsigned v) {
    return v;
}
// Without this overload a bool would promote to int and dump as 0 or 1 instead of false or true.
json ToJson(bool v) {
    return v;
}
json ToJson(const std::string& v) {
    return v;
}
json ToJson(const platform::Color& c) {
    return json::array({ToJson(c.r), ToJson(c.g), ToJson(c.b), ToJson(c.a)});
}
json ToJson(const platform::AudioClip& clip) {
    return clip.empty() ? json(nullptr) : json(clip.name);
}
// Scene references read as the object's name, or null when there is none.
json ToJson(const platform::ObjectRef& ref) {
    return ref ? json(ref->name()) : json(nullptr);
}
// The reference is tested before it is followed. T must be a complete type here because
// gameObject() is called on it, so dumping a new component type this way needs its header included
// above.
template <class T> json ToJson(const platform::Ref<T>& ref) {
    return ref ? json(ref->gameObject().name()) : json(nullptr);
}
// Components of groups not built yet are only declared here: whether the reference is set.
template <class T> json Presence(const platform::Ref<T>& ref) {
    return ref ? json(true) : json(nullptr);
}
// Keeps one entry per element, so positions still match the vector: set, unset, set dumps as
// [true, null, true].
template <class T> json Presence(const std::vector<platform::Ref<T>>& refs) {
    json out = json::array();
    for (const auto& ref : refs)
        out.push_back(Presence(ref));
    return out;
}
json ToJson(SimManager::GraphicsQuality q) {
    switch (q) {
    case SimManager::GraphicsQuality::low:
        return "low";
    case SimManager::GraphicsQuality::medium:
        return "medium";
    case SimManager::GraphicsQuality::high:
        return "high";
    }
    // Reached only when the enum holds a number outside the three named values; the dump then
    // shows null rather than a wrong name.
    return nullptr;
}
json ToJson(const SimManager::Ranks& r) {
    return json{{"rankNames", r.rankNames}, {"isAvailable", {r.isAvailable[0], r.isAvailable[1]}}};
}
json ToJson(const SimManager::Dinosaurs& d) {
    return json{{"dinoPrefab", d.dinoPrefab},     {"minToSpawn", d.minToSpawn},
                {"maxToSpawn", d.maxToSpawn},     {"amountToPool", d.amountToPool},
                {"amountInPool", d.amountInPool}, {"pooled", d.pooledDinos.size()}};
}
json ToJson(const SimManager::CustomAchievement& a) {
    return json{{"experienceGain", a.experienceGain}, {"isCompleted", a.isCompleted}};
}
json ToJson(const SimManager::BondActions& b) {
    return json{{"actionName", b.actionName}, {"actionSpriteName", b.actionSpriteName}};
}
// The waypoints are reduced to their count; destinationIndex can be read against it.
json ToJson(const SimManager::RaceTrack& t) {
    return json{{"destinationIndex", t.destinationIndex}, {"waypoints", t.trackWaypoints.size()}};
}
// The wrapper struct leaves no level of its own in the output: two tracks dump as a plain array of
// two objects.
json ToJson(const SimManager::PositionTracks& p) {
    json out = json::array();
    for (const auto& t : p.positionsRacetracks)
        out.push_back(ToJson(t));
    return out;
}
json ToJson(const SimManager::QuestIcons& q) {
    return q.icons.size();
}
// An overload for a new element type must be declared above this template. The call inside finds
// only what was declared before it, since argument-dependent lookup does not reach into an unnamed
// namespace for types declared elsewhere.
template <class T, size_t N> json ToJson(const std::array<T, N>& items) {
    json out = json::array();
    for (const T& item : items)
        out.push_back(ToJson(item));
    return out;
}
template <class T> json ToJson(const std::vector<T>& items) {
    // Starting from json::array() makes an empty vector dump as []; a default-constructed json
    // would stay null and look like a missing reference.
    json out = json::array();
    for (const T& item : items)
        out.push_back(ToJson(item));
    return out;
}

// The key is the member's own spelling, so renaming a field renames its key as well. The macro
// expects m and j in the surrounding scope, and the field's declared type selects the ToJson
// overload.
#define WM_DUMP(field) j[#field] = ToJson(m.field)
#define WM_DUMP_PRESENCE(field) j[#field] = Presence(m.field)

// Reads the manager and writes only into j. The json type sorts object keys by name, so the
// grouping below helps readers of the code but does not show in the output.
void DumpFields(const SimManager& m, json& j) {
    // identity and slots
    WM_DUMP(savedGameIndex);
    WM_DUMP(curPackIndex);
    // Entry 0 is the record of the played horse and entry k + 1 that of herd slot k. With [2, 1,
    // 0] record 2 is being played and the founder, record 0, sits in herd slot 1. After SetDog,
    // curPackIndex equals entry 0.
    WM_DUMP(packIndexOrganization);
    // played horse progression
    WM_DUMP(curExperience);
    WM_DUMP(experienceToNextLevel);
    WM_DUMP(curLevel);
    WM_DUMP(highestWolfLevel);
    WM_DUMP(possiblePackRanks);
    WM_DUMP(packRankLevels);
    WM_DUMP(packRanks);
    // played horse appearance
    WM_DUMP(playerGenderIndex);
    WM_DUMP(playerTypeIndex);
    WM_DUMP(playerManeTypeIndex);
    WM_DUMP(colorIndex);
    WM_DUMP(maneColorIndex);
    WM_DUMP(alternateAdultColors);
    WM_DUMP(isSettingMane);
    WM_DUMP(selectDeselectColors);
    WM_DUMP(genderColors);
    // vital statistics
    WM_DUMP(maxHealth);
    WM_DUMP(curHealth);
    WM_DUMP(loseDelay);
    WM_DUMP(loseSpeed);
    WM_DUMP(energyLoseSpeed);
    WM_DUMP(gainSpeed);
    // SetDog derives this as curHealth over maxHealth, so 30 of 120 reads 0.25.
    WM_DUMP(healthAmount);
    WM_DUMP(hungerAmount);
    WM_DUMP(thirstAmount);
    WM_DUMP(energyAmount);
    WM_DUMP(loseHealth);
    WM_DUMP(loseHunger);
    WM_DUMP(loseThirst);
    WM_DUMP(loseEnergy);
    WM_DUMP(gainHealth);
    WM_DUMP(gainHunger);
    WM_DUMP(gainThirst);
    WM_DUMP(gainEnergy);
    WM_DUMP(isRunning);
    WM_DUMP(outOfEnergySound);
    WM_DUMP(energyPanel);
    // healing and special actions
    WM_DUMP(isHealing);
    WM_DUMP(healCompletionAmount);
    WM_DUMP(statsPounceCount);
    WM_DUMP(pounceAmount);
    WM_DUMP(pounceMaxAmount);
    WM_DUMP(curTarget);
    WM_DUMP(touchTarget);
    WM_DUMP(ability1DefenseBoost);
    WM_DUMP(healingPanel);
    WM_DUMP(healthPanel);
    WM_DUMP(healParticles);
    WM_DUMP(flashSpriteTween);
    WM_DUMP(damageSpriteTween);
    WM_DUMP(playerIsDying);
    // herd
    WM_DUMP(matePrefabs);
    WM_DUMP(mateAnimals);
    WM_DUMP(mateunlockLevels);
    // The mate arrays that SetDog exchanges are indexed by herd slot, not by record; slot k
    // belongs to the record in packIndexOrganization[k + 1].
    WM_DUMP(mateCurExperience);
    WM_DUMP(mateExperienceToNextLevel);
    WM_DUMP(mateCurrentLevel);
    WM_DUMP(mateMaxHealth);
    WM_DUMP(mateCurrentHealth);
    WM_DUMP(mateIsFollowing);
    WM_DUMP(mateAliveStatus);
    WM_DUMP(mateMaterials);
    WM_DUMP(mateManeMaterials);
    WM_DUMP(canDoMateAction);
    WM_DUMP(canPackHowl);
    WM_DUMP(canPackSleep);
    WM_DUMP(animalNames);
    j["randomNameList"] = m.randomNameList.size(); // the whole list is scene data, not state
    // bonding
    WM_DUMP(currentBondIndex);
    WM_DUMP(bondCompletion);
    WM_DUMP(bondActionIndex);
    WM_DUMP(isBonding);
    WM_DUMP(possibleBondActions);
    WM_DUMP(curBondTarget);
    // points and buffs
    WM_DUMP(availableStatPoints);
    WM_DUMP(availableSkillPoints);
    WM_DUMP(availableBuffPoints);
    // The four stat boosts are indexed by record, unlike the mate arrays: SetDog looks them up
    // with the number taken from packIndexOrganization.
    WM_DUMP(stat_1_EffectIncreaseAmount);
    WM_DUMP(stat_2_EffectIncreaseAmount);
    WM_DUMP(stat_3_EffectIncreaseAmount);
    WM_DUMP(stat_4_EffectIncreaseAmount);
    WM_DUMP(skillLevel1);
    WM_DUMP(skillLevel2);
    WM_DUMP(skillLevel3);
    WM_DUMP(buffEffectIncreaseAmount);
    WM_DUMP(buffDurationTime);
    WM_DUMP(buffDurationIncreaseAmount);
    WM_DUMP(selectedHowlBuffIndex);
    WM_DUMP(selectedGrowlBuffIndex);
    WM_DUMP(howlBuffSelected);
    WM_DUMP(growlBuffSelected);
    WM_DUMP(howlBuffIsActive);
    WM_DUMP(growlBuffIsActive);
    // homes
    WM_DUMP(denCenterTransforms);
    WM_DUMP(curDenIndex);
    WM_DUMP(tempDenIndex);
    WM_DUMP(denIsDiscovered);
    WM_DUMP(isInDen);
    WM_DUMP(playerSpawnPoint);
    // treats
    WM_DUMP(treatPrefabs);
    WM_DUMP(treatCounts);
    WM_DUMP(totalTreatsFed);
    WM_DUMP(canSpawnTreat);
    // fossils, chests, facts, achievements
    WM_DUMP(fossilSpawnPoints);
    WM_DUMP(chestsFound);
    WM_DUMP(animalFacts);
    WM_DUMP(gameAchievements);
    // wild-animal pool
    WM_DUMP(dinoPoolHolder);
    WM_DUMP(forestAnimalList);
    WM_DUMP(crocodileList);
    WM_DUMP(barnAnimal);
    WM_DUMP(enemySpawnPointHolder);
    j["allEnemiesList"] = m.allEnemiesList.size();
    WM_DUMP(spawningComplete);
    // quests and races
    j["possibleMissionSpots"] = m.possibleMissionSpots.size();
    j["worldMissionSpots"] = m.worldMissionSpots.size();
    WM_DUMP_PRESENCE(allQuestGivers);
    WM_DUMP_PRESENCE(curQuestGiver);
    WM_DUMP(isCollecting);
    WM_DUMP(collectCompletionAmount);
    WM_DUMP(curCollectObject);
    WM_DUMP(allQuestIcons);
    WM_DUMP(allRaceTracks);
    WM_DUMP(curRaceTrack);
    WM_DUMP(curCheckpoint);
    WM_DUMP_PRESENCE(curRaceOpponent);
    // weather and world
    WM_DUMP(isRaining);
    WM_DUMP(isDaytime);
    WM_DUMP(isFlooded);
    WM_DUMP(waterPlane);
    WM_DUMP(tornadoTemplate);
    WM_DUMP(gameDirLight);
    j["removableFlora"] = m.removableFlora.size();
    WM_DUMP(newMask);
    // settings
    WM_DUMP(volumeLevel);
    WM_DUMP(isBloodOn);
    WM_DUMP(initSet);
    WM_DUMP(curGraphicsSettings);
    WM_DUMP(mainCamera);
    // instructions
    WM_DUMP(instructionsPanels);
    WM_DUMP(instructionIndex);
    // scene references
    WM_DUMP(curPlayer);
    WM_DUMP(playerCameraScript);
    WM_DUMP(uiClickSound);
    WM_DUMP(twoDimensionAudioSource);
}

#undef WM_DUMP
#undef WM_DUMP_PRESENCE

} // namespace

void SimManager::RegisterStateDump() {
    // The callback runs later, whenever a dump is made, so it holds a Ref that it can test each
    // time instead of a bare this pointer.
    platform::Ref<SimManager> self(this);
    scene().AddDumpContributor("state", [self](json& j) {
        if (!self)
            return;
        const SimManager& m = *self;
        DumpFields(m, j);
        // Without a played horse the position and yaw keys are left out altogether, while
        // curPlayer itself still appears as null.
        if (m.curPlayer) {
            const platform::Transform& t = m.curPlayer->transform();
            platform::Vec3 p = t.position();
            j["position"] = json::array({ToJson(p.x), ToJson(p.y), ToJson(p.z)});
            j["yaw"] = ToJson(t.eulerAngles().y);
        }
        // Counted by tag at the moment of the dump, independently of allEnemiesList, so the two
        // numbers need not agree.
        j["animalsOut"] = m.scene().FindObjectsWithTag("Enemy").size();
    });
}
