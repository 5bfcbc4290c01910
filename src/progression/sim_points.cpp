// Stat, skill and buff points: granted by level-ups, spent on the stat and skill panels, restored per horse.
#include <algorithm>
#include <climits>

#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/layout_grid.h"
#include "platform/hud/widget.h"
#include "platform/physics/collider.h"
#include "platform/store/key_value_store.h"
#include "player/player_controller.h"
#include "progression/point_widgets.h"

namespace {

using progression::DrawPips;
using progression::SetPlus;

// Stats and skills are numbered from 1 in every method here, while these tables start at 0, so a
// lookup uses the number minus one.
constexpr int kStatCount = 4;
constexpr int kSkillCount = 3;
// Ceiling for a single stat. Four stats at 10 would take 40 points, but a horse is granted no more
// once its total reaches 30, so level-ups alone cannot fill every row.
constexpr int kMaxStatLevel = 10;
// Ceiling for a single skill. Three skills at 3 would take 9 points against a total of 5, so the
// player has to choose.
constexpr int kMaxSkillLevel = 3;
// What a horse can earn in all: 20 buff, 30 stat and 5 skill points.
constexpr int kMaxBuffPoints = 20;
constexpr int kMaxStatPoints = 30;
constexpr int kMaxSkillPoints = 5;

// The order must match the cases of StatLevels: entry 0 belongs to stat 1. A swapped pair would
// save one stat's level under another stat's key.
const char* const kStatKeys[kStatCount] = {
    SaveKeys::kStat1EffectIncreaseAmount, SaveKeys::kStat2EffectIncreaseAmount,
    SaveKeys::kStat3EffectIncreaseAmount, SaveKeys::kStat4EffectIncreaseAmount};
const char* const kStatRows[kStatCount] = {"stat_1_IncreaseSprites", "stat_2_IncreaseSprites",
                                           "stat_3_IncreaseSprites", "stat_4_IncreaseSprites"};
const char* const kStatAmountLabels[kStatCount] = {"stat_1_effectAmountLabel", "stat_2_effectAmountLabel",
                                                   "stat_3_effectAmountLabel", "stat_4_effectAmountLabel"};
// Same rule as for the stats: entry n - 1 goes with case n of SkillLevel.
const char* const kSkillKeys[kSkillCount] = {SaveKeys::kSkill1Level, SaveKeys::kSkill2Level,
                                             SaveKeys::kSkill3Level};
const char* const kSkillRows[kSkillCount] = {"skill_1_LevelSprites", "skill_2_LevelSprites",
                                             "skill_3_LevelSprites"};
const char* const kSkillButtons[kSkillCount] = {"skillButton1", "skillButton2", "skillButton3"};

// An index outside the pack falls back to record 0, so the result can index the per-record arrays
// without another check.
int ValidPackRecord(int record) {
    return (record >= 0 && record < SimManager::kPackSlots) ? record : 0;
}

// Stored counts are untrusted: never below zero, and one more never wraps round.
int StoredCount(const platform::KeyValueStore& store, const std::string& key) {
    return std::max(store.GetInt(key), 0);
}
int OneMore(int count) {
    return count < INT_MAX ? count + 1 : count;
}

} // namespace

// Gives the levels of one stat for all pack records, or null for a number outside 1 to 4. Callers
// that get the number from elsewhere test for null; loops from 1 to kStatCount can dereference at
// once.
std::array<int, SimManager::kPackSlots>* SimManager::StatLevels(int statNumber) {
    switch (statNumber) {
    case 1:
        return &stat_1_EffectIncreaseAmount;
    case 2:
        return &stat_2_EffectIncreaseAmount;
    case 3:
        return &stat_3_EffectIncreaseAmount;
    case 4:
        return &stat_4_EffectIncreaseAmount;
    default:
        return nullptr;
    }
}

// Unlike the stats, a skill level is a single int for the played horse, not an array over records.
// RestoreSkillPoints therefore overwrites it with the stored levels of the horse now played. Null
// for a number outside 1 to 3.
int* SimManager::SkillLevel(int skillNumber) {
    switch (skillNumber) {
    case 1:
        return &skillLevel1;
    case 2:
        return &skillLevel2;
    case 3:
        return &skillLevel3;
    default:
        return nullptr;
    }
}

// Grants at most one point of each kind for the level just reached. Each total counts spent and
// unspent points together, so spending a point does not make room for another. Level 5 gives a
// buff point, level 6 a stat point, level 10 a skill point, and level 20 both a buff and a skill
// point.
void SimManager::HandleIncreasingPoints(int newLevel) {
    const int l = newLevel;
    const size_t p = static_cast<size_t>(ValidPackRecord(curPackIndex));
    // Sums in 64 bits: a tampered count must not wrap a cap test round.
    const long long buffTotal =
        static_cast<long long>(buffEffectIncreaseAmount) + buffDurationIncreaseAmount + availableBuffPoints;
    // True at levels 5, 8, 11 and so on. Level 2 also leaves remainder 0, and the test against 4
    // keeps it out. Counting from nothing, the twentieth point falls on level 62.
    if (buffTotal < kMaxBuffPoints && l > 4 && (l - 2) % 3 == 0)
        AddBuffPoint(-1);
    UnlockHowlsAndGrowls();
    // Only the played horse's record is summed. Casting the first operand is enough, because the
    // additions run from left to right and each one is then done in 64 bits.
    const long long statTotal = static_cast<long long>(stat_1_EffectIncreaseAmount[p]) +
                                stat_2_EffectIncreaseAmount[p] + stat_3_EffectIncreaseAmount[p] +
                                stat_4_EffectIncreaseAmount[p] + availableStatPoints;
    // True at levels 3, 6, 9 and so on: at level 6, (6 - 2) % 3 is 1. Buff and stat points
    // therefore never fall on the same level.
    if (statTotal < kMaxStatPoints && l > 2 && (l - 2) % 3 == 1)
        AddStatPoint(-1);
    const long long skillTotal =
        static_cast<long long>(skillLevel1) + skillLevel2 + skillLevel3 + availableSkillPoints;
    // True at levels 10, 20, 30 and so on. Zero is also divisible by 10, and the test against 4
    // excludes it.
    if (skillTotal < kMaxSkillPoints && l > 4 && l % 10 == 0)
        AddSkillPoint(-1);
}

namespace {

// One point of a kind: to the played horse (in memory, stored and shown) or only to the store of the
// record in herd slot k.
template <class Show>
void GrantPoint(SimManager& sm, int tempPackIndex, int& played, const char* keyName, Show show) {
    const SaveKeys keys = sm.Keys();
    // A negative index stands for the played horse; HandleIncreasingPoints passes -1.
    if (tempPackIndex < 0) {
        // A negative count is lifted to zero before the point is added, so -3 becomes 1 and not
        // -2. The same value then goes to the store and the label, which keeps all three in step.
        played = OneMore(std::max(played, 0));
        sm.store().SetInt(keys.Played(keyName), played);
        show(played);
        return;
    }
    // Tested before the lookup, because the index is used on packIndexOrganization right below.
    if (tempPackIndex >= SimManager::kHerdSlots)
        return;
    // Herd slot k is entry k + 1 of the organization, so slot 0 reads entry 1 and entry 0 is never
    // reached from here. The entry itself is checked too before it becomes part of a key.
    const int record = ValidPackRecord(sm.packIndexOrganization[static_cast<size_t>(tempPackIndex) + 1]);
    const std::string key = keys.Member(record, keyName);
    // The store is the only place where this horse's count changes; the played horse's count and
    // label stay as they are.
    sm.store().SetInt(key, OneMore(StoredCount(sm.store(), key)));
}

} // namespace

// The count is passed by reference, so GrantPoint changes the member itself, and the callback
// redraws the label only for the played horse. The cap is not tested here: HandleIncreasingPoints
// does that before it calls.
void SimManager::AddStatPoint(int tempPackIndex) {
    GrantPoint(*this, tempPackIndex, availableStatPoints, SaveKeys::kAvailableStatPoints, [this](int count) {
        SetPlus(platform::BindHud(scene(), statPointsAvailable, "statPointsAvailable"), count);
    });
}

void SimManager::AddSkillPoint(int tempPackIndex) {
    GrantPoint(*this, tempPackIndex, availableSkillPoints, SaveKeys::kAvailableSkillPoints,
               [this](int count) {
                   SetPlus(platform::BindHud(scene(), skillPointsAvailableLabel, "skillPointsAvailableLabel"),
                           count);
               });
}

void SimManager::AddBuffPoint(int tempPackIndex) {
    GrantPoint(*this, tempPackIndex, availableBuffPoints, SaveKeys::kAvailableBuffPoints, [this](int count) {
        SetPlus(platform::BindHud(scene(), buff_PointsAvailable, "buff_PointsAvailable"), count);
    });
}

// Stops at zero, so the count cannot go negative however often this is called. Memory changes
// first, and the store and the label are then written from it.
void SimManager::SubtractStatPoint() {
    if (availableStatPoints <= 0)
        return;
    availableStatPoints -= 1;
    store().SetInt(Keys().Played(SaveKeys::kAvailableStatPoints), availableStatPoints);
    SetPlus(platform::BindHud(scene(), statPointsAvailable, "statPointsAvailable"), availableStatPoints);
}

// Works like SubtractStatPoint, on the skill count, its key and its label.
void SimManager::SubtractSkillPoint() {
    if (availableSkillPoints <= 0)
        return;
    availableSkillPoints -= 1;
    store().SetInt(Keys().Played(SaveKeys::kAvailableSkillPoints), availableSkillPoints);
    SetPlus(platform::BindHud(scene(), skillPointsAvailableLabel, "skillPointsAvailableLabel"),
            availableSkillPoints);
}

// Turns one available point into one level. All conditions are checked before anything changes, so
// an unknown stat, an empty purse or a stat already at 10 leaves memory, store and panel
// untouched.
void SimManager::IncreaseStat(int statNumber) {
    std::array<int, kPackSlots>* levels = StatLevels(statNumber);
    if (!levels)
        return;
    const size_t p = static_cast<size_t>(ValidPackRecord(curPackIndex));
    if (availableStatPoints <= 0 || (*levels)[p] >= kMaxStatLevel)
        return;
    (*levels)[p] += 1;
    // The subtraction stays inside the table because StatLevels returned an array, which it does
    // only for 1 to 4.
    store().SetInt(Keys().Played(kStatKeys[statNumber - 1]), (*levels)[p]);
    UpdateStatUpgrades(statNumber);
    // Cannot stop early here, since the count was found to be above zero before the level was
    // raised; each new level costs exactly one point.
    SubtractStatPoint();
    // The player takes all four levels in one call, so the three unchanged ones are passed along
    // with the new one, all from the same record.
    if (PlayerController* player = curPlayer.Get())
        player->UpdateStatBoosters(stat_1_EffectIncreaseAmount[p], stat_2_EffectIncreaseAmount[p],
                                   stat_3_EffectIncreaseAmount[p], stat_4_EffectIncreaseAmount[p]);
    ReapplyRunningBuffs();
    if (statNumber == 1)
        CalculateMaxHealth();
    UpdateStatsPanel();
}

// Spends one skill point on one level, if a point is left and the skill is below 3. The new level
// is stored, drawn and handed to the player.
void SimManager::IncreaseSkill(int skillNumber) {
    int* level = SkillLevel(skillNumber);
    if (!level)
        return;
    if (availableSkillPoints > 0 && *level < kMaxSkillLevel) {
        *level += 1;
        store().SetInt(Keys().Played(kSkillKeys[skillNumber - 1]), *level);
        UpdateSkillUpgrades(skillNumber);
        SubtractSkillPoint();
        if (PlayerController* player = curPlayer.Get())
            player->SetAbilityLevels(skillLevel1, skillLevel2, skillLevel3);
    }
    if (*level == 1)
        ShowSharePopup("SKILL UNLOCKED!", "");
    // The top level of skill 1 also switches on a sphere collider in the scene. RestoreSkillPoints
    // does the same for a horse loaded at that level.
    if (skillNumber == 1 && *level == kMaxSkillLevel)
        if (platform::SphereCollider* senses = ability1Level3Collider.Get())
            senses->SetEnabled(true);
}

// Redraws one stat's pips and amount label from the played horse's level in memory. It changes no
// level, so it can be repeated freely, but it must run after the level has been set.
void SimManager::UpdateStatUpgrades(int statNumber) {
    std::array<int, kPackSlots>* levels = StatLevels(statNumber);
    if (!levels)
        return;
    const int level = (*levels)[static_cast<size_t>(ValidPackRecord(curPackIndex))];
    // The widget arrays and the name tables share one order, so a single index picks a member
    // together with the HUD name it is bound by.
    std::vector<platform::Ref<platform::Sprite>>* rows[kStatCount] = {
        &stat_1_IncreaseSprites, &stat_2_IncreaseSprites, &stat_3_IncreaseSprites, &stat_4_IncreaseSprites};
    platform::Ref<platform::Label>* labels[kStatCount] = {
        &stat_1_effectAmountLabel, &stat_2_effectAmountLabel, &stat_3_effectAmountLabel,
        &stat_4_effectAmountLabel};
    const size_t i = static_cast<size_t>(statNumber - 1);
    DrawPips(platform::BindHud(scene(), *rows[i], kStatRows[i]), level);
    SetPlus(platform::BindHud(scene(), *labels[i], kStatAmountLabels[i]), level);
}

// Besides drawing the pips, this decides whether the skill's button is on screen: it is shown from
// level 1 on and hidden at level 0, as after a change to a horse without the skill.
void SimManager::UpdateSkillUpgrades(int skillNumber) {
    const int* level = SkillLevel(skillNumber);
    if (!level)
        return;
    std::vector<platform::Ref<platform::Sprite>>* rows[kSkillCount] = {
        &skill_1_LevelSprites, &skill_2_LevelSprites, &skill_3_LevelSprites};
    platform::ObjectRef* buttons[kSkillCount] = {&skillButton1, &skillButton2, &skillButton3};
    const size_t i = static_cast<size_t>(skillNumber - 1);
    DrawPips(platform::BindHud(scene(), *rows[i], kSkillRows[i]), *level);
    platform::GameObject* button = platform::BindHud(scene(), *buttons[i], kSkillButtons[i]);
    if (!button)
        return;
    const bool shouldShow = *level > 0;
    // A button that is hidden and should stay hidden changes nothing in the grid, so the layout is
    // left alone.
    if (!shouldShow && !button->activeSelf())
        return;
    button->SetActive(shouldShow);
    // Runs after SetActive, so that the grid is laid out with the button in its new state.
    if (platform::LayoutGrid* grid = platform::BindHud(scene(), skillGrid, "skillGrid"))
        grid->Reposition();
}

void SimManager::UpdateStat1Upgrades() {
    UpdateStatUpgrades(1);
}
void SimManager::UpdateStat2Upgrades() {
    UpdateStatUpgrades(2);
}
void SimManager::UpdateStat3Upgrades() {
    UpdateStatUpgrades(3);
}
void SimManager::UpdateStat4Upgrades() {
    UpdateStatUpgrades(4);
}
void SimManager::UpdateSkill1Upgrades() {
    UpdateSkillUpgrades(1);
}
void SimManager::UpdateSkill2Upgrades() {
    UpdateSkillUpgrades(2);
}
void SimManager::UpdateSkill3Upgrades() {
    UpdateSkillUpgrades(3);
}

// The count and all three rows are redrawn from memory on every opening, after the other panels
// have been closed.
void SimManager::ShowSkillPanel() {
    DeactivateAllPanels();
    if (platform::GameObject* panel = platform::BindHud(scene(), skillPanel, "skillPanel"))
        panel->SetActive(true);
    SetPlus(platform::BindHud(scene(), skillPointsAvailableLabel, "skillPointsAvailableLabel"),
            availableSkillPoints);
    for (int n = 1; n <= kSkillCount; ++n)
        UpdateSkillUpgrades(n);
    Play2DAudio(uiClickSound);
}

// Loads the unspent count for the played horse only, but the stat levels for every record named in
// the pack organization. Levels are clamped on the way in: a stored 14 becomes 10 and a stored -2
// becomes 0.
void SimManager::RestoreStatPoints() {
    const SaveKeys keys = Keys();
    availableStatPoints = StoredCount(store(), keys.Played(SaveKeys::kAvailableStatPoints));
    for (int d = 0; d < kPackSlots; ++d) {
        // Levels are filed under the record, not under the position d: if entry 1 holds record 0,
        // they are read from record 0's keys and written to index 0. A record named twice is
        // merely read twice.
        const int record = ValidPackRecord(packIndexOrganization[static_cast<size_t>(d)]);
        for (int n = 1; n <= kStatCount; ++n)
            (*StatLevels(n))[static_cast<size_t>(record)] =
                std::clamp(store().GetInt(keys.Member(record, kStatKeys[n - 1])), 0, kMaxStatLevel);
    }
    SetPlus(platform::BindHud(scene(), statPointsAvailable, "statPointsAvailable"), availableStatPoints);
    // Drawing waits until the loop above is done, because UpdateStatUpgrades reads the levels from
    // memory.
    for (int n = 1; n <= kStatCount; ++n)
        UpdateStatUpgrades(n);
    const size_t p = static_cast<size_t>(ValidPackRecord(curPackIndex));
    if (PlayerController* player = curPlayer.Get())
        player->UpdateStatBoosters(stat_1_EffectIncreaseAmount[p], stat_2_EffectIncreaseAmount[p],
                                   stat_3_EffectIncreaseAmount[p], stat_4_EffectIncreaseAmount[p]);
}

// Loads the unspent count and the three levels of the played horse, then brings the collider, the
// player and the HUD into line with them.
void SimManager::RestoreSkillPoints() {
    const SaveKeys keys = Keys();
    availableSkillPoints = StoredCount(store(), keys.Played(SaveKeys::kAvailableSkillPoints));
    for (int n = 1; n <= kSkillCount; ++n)
        *SkillLevel(n) = std::clamp(store().GetInt(keys.Played(kSkillKeys[n - 1])), 0, kMaxSkillLevel);
    // Never switched off here: the trigger stays until the scene reloads, whichever horse is played next.
    if (skillLevel1 == kMaxSkillLevel)
        if (platform::SphereCollider* senses = ability1Level3Collider.Get())
            senses->SetEnabled(true);
    // Comes after the clamp, so the player is never handed a level outside 0 to 3.
    if (PlayerController* player = curPlayer.Get())
        player->SetAbilityLevels(skillLevel1, skillLevel2, skillLevel3);
    SetPlus(platform::BindHud(scene(), skillPointsAvailableLabel, "skillPointsAvailableLabel"),
            availableSkillPoints);
    for (int n = 1; n <= kSkillCount; ++n)
        UpdateSkillUpgrades(n);
}

// Makes the upgrade methods callable by name and adds the point fields to the state dump. The
// lambdas hold this, so they must not run once the manager is gone.
void SimManager::SetupPoints() {
    platform::EntryPoints& entries = scene().entryPoints();
    // The numbers run from 1 to kStatCount, the same range that StatLevels accepts.
    entries.RegisterNumbered("IncreaseStat", 1, kStatCount, this, [this](int n) { IncreaseStat(n); });
    entries.RegisterNumbered("IncreaseSkill", 1, kSkillCount, this, [this](int n) { IncreaseSkill(n); });
    entries.Register("ShowSkillPanel", this, &SimManager::ShowSkillPanel);
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(availableStatPoints);
        WM_DUMP(availableSkillPoints);
        WM_DUMP(availableBuffPoints);
        WM_DUMP(stat_1_EffectIncreaseAmount);
        WM_DUMP(stat_2_EffectIncreaseAmount);
        WM_DUMP(stat_3_EffectIncreaseAmount);
        WM_DUMP(stat_4_EffectIncreaseAmount);
        WM_DUMP(skillLevel1);
        WM_DUMP(skillLevel2);
        WM_DUMP(skillLevel3);
    });
}
