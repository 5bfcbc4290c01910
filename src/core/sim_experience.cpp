// Experience, levels and herd ranks of the played horse and the herd.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/float_json.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/hud_tween.h"
#include "platform/hud/widget.h"
#include "platform/store/key_value_store.h"
#include "player/player_controller.h"

namespace {

// The last level that experience can bring. From there on GainExperience holds experience at the
// threshold, so the bar stays full.
constexpr int kMaxLevel = 100;
// Curves are also asked for stored herd levels, which load up to 200; past that they would only overflow.
constexpr int kMaxCurveLevel = 200;

// Pairs a level with the index handed to CheckAchievement. GainLevel compares for equality, which
// is enough because it raises the level by one at a time.
struct LevelAchievement {
    int level;
    int achievement;
};
constexpr LevelAchievement kLevelAchievements[] = {{10, 8}, {25, 9}, {50, 10}, {75, 11}, {100, 12}};

// Experience only grows, and a tampered save near the integer limit must not wrap it round.
int AddExperience(int current, int gain) {
    // Added in 64 bits so the sum cannot overflow before it is clamped: 2147483000 + 1000 gives
    // 2147483647.
    long long sum = static_cast<long long>(current) + gain;
    return static_cast<int>(std::clamp<long long>(sum, 0, INT_MAX));
}

// Rewinds before playing, so a message that arrives while the last one is still animating starts
// from the beginning. A null tween is ignored, which lets callers pass a binding result unchecked.
void Restart(platform::HudTween* tween) {
    if (!tween)
        return;
    tween->ResetToBeginning();
    tween->PlayForward();
}

std::string UpperCase(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes of accented letters can be.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Makes a record number usable as an array index or in a save key: anything outside
// 0..kPackSlots-1 becomes record 0.
int ValidPackRecord(int record) {
    return (record >= 0 && record < SimManager::kPackSlots) ? record : 0;
}

} // namespace

// Experience needed to leave the given level, for the played horse. Level 1 gives 1000, level 2
// gives 1460 and level 16 gives 11334 (16^1.25 is 32, and 31 / 3 + 1 is 11.333, rounded up after
// scaling).
int SimManager::ExperienceForLevel(int level) {
    const float l = static_cast<float>(std::clamp(level, 1, kMaxCurveLevel));
    return static_cast<int>(ceilf(((powf(l, 1.25f) - 1.0f) / 3.0f + 1.0f) * 1000.0f));
}

// The herd's curve is a straight line, 500 more per level: 1000 at level 1, 1500 at level 2, 2000
// at level 3.
int SimManager::MateExperienceForLevel(int level) {
    const float l = static_cast<float>(std::clamp(level, 1, kMaxCurveLevel));
    return static_cast<int>(ceilf(((l - 1.0f) * 0.5f + 1.0f) * 1000.0f));
}

void SimManager::GainExperience(int expGain, const std::string& textToAdd) {
    // GainLevel is halfway through changing level, threshold and experience, so a gain raised from
    // inside it waits in the queue that the end of this method empties.
    if (isGainingLevel) {
        deferredExperienceGains.emplace_back(expGain, textToAdd);
        return;
    }
    expGain = std::max(expGain, 0);
    // The bonus is truncated to whole points: with an increase amount of 10 it is 10%, so a gain
    // of 55 becomes 60. The raised figure is also what the herd shares and the label shows.
    if (HowlBuffRunning(1)) {
        const float bonus = static_cast<float>(buffEffectIncreaseAmount) * 0.005f + 0.05f;
        expGain = AddExperience(expGain, static_cast<int>(bonus * static_cast<float>(expGain)));
    }
    curExperience = AddExperience(curExperience, expGain);

    const SaveKeys keys = Keys();
    for (size_t k = 0; k < kHerdSlots; ++k) {
        if (!mateAnimals[k])
            continue;
        // Each mate gets a fifth by integer division, so a gain of 60 brings 12 and a gain below 5
        // brings nothing.
        mateCurExperience[k] = AddExperience(mateCurExperience[k], expGain / 5);
        if (mateCurExperience[k] >= mateExperienceToNextLevel[k]) {
            if (mateCurrentLevel[k] < kMaxLevel)
                MateGainLevel(static_cast<int>(k));
            else
                mateCurExperience[k] = mateExperienceToNextLevel[k];
        }
        // Entry 0 of packIndexOrganization is the played horse, so herd slot k is found at k + 1.
        // Written after the level check so the stored number is the one left by it.
        store().SetInt(keys.Member(ValidPackRecord(packIndexOrganization[k + 1]), SaveKeys::kWolfExperience),
                       mateCurExperience[k]);
    }

    ShowExperienceGain(std::to_string(expGain), textToAdd);
    if (curExperience >= experienceToNextLevel) {
        if (curLevel < kMaxLevel)
            GainLevel();
        else
            curExperience = experienceToNextLevel;
    }
    // GainLevel stores the new level but not the experience, so this has to follow it to save the
    // remainder.
    store().SetInt(keys.Played(SaveKeys::kWolfExperience), curExperience);
    UpdateExperienceDisplay();
    UpdateStatsPanel();

    // Each waiting gain is a gain of its own, so it may bring the next level (and queue gains in turn).
    while (!deferredExperienceGains.empty()) {
        // Copied out and erased before the call, because the nested call empties the same queue
        // and would otherwise meet this entry again. isGainingLevel must be false here, or the
        // gain would be queued anew and the loop would not end.
        auto [gain, text] = deferredExperienceGains.front();
        deferredExperienceGains.erase(deferredExperienceGains.begin());
        GainExperience(gain, text);
    }
}

void SimManager::GainLevel() {
    isGainingLevel = true;
    const int newLevel = curLevel + 1;
    curLevel = newLevel;
    // Uses the old threshold, so it must precede the new one below. At level 1 with 1200 of 1000,
    // 200 carries over towards 1460.
    curExperience = std::max(curExperience - experienceToNextLevel, 0);
    Play2DAudio(levelUPSound);

    experienceToNextLevel = ExperienceForLevel(newLevel);
    // The maximum is recalculated first so that the refill reaches the new level's full health.
    CalculateMaxHealth();
    curHealth = maxHealth;
    if (PlayerController* player = curPlayer.Get()) {
        player->SetStatsForLevel(newLevel);
        player->LeveledUp();
    }
    MaxOutStats();

    UpdateExperienceDisplay();
    RefreshMateInfo();
    const SaveKeys keys = Keys();
    store().SetInt(keys.Played(SaveKeys::kWolfLevel), newLevel);

    if (curPackIndex != 0 && newLevel == 15) {
        // A foal being played grows up on the spot; its stored age follows so a reload agrees.
        auto modelIndex = [this](int stored) { return (stored == 0 || stored == 1) ? stored : 0; };
        // A stored model number other than 0 or 1 is replaced by 0 before it reaches SetDog.
        const int type = modelIndex(store().GetInt(keys.Played(SaveKeys::kWolfType)));
        const int maneType = modelIndex(store().GetInt(keys.Played(SaveKeys::kWolfManeType)));
        auto texture = [this](int index) {
            // A colour index outside the list gives an empty texture name instead of reading past
            // its end.
            return (index >= 0 && index < static_cast<int>(alternateAdultColors.size()))
                       ? alternateAdultColors[static_cast<size_t>(index)]
                       : std::string();
        };
        if (PlayerController* player = curPlayer.Get())
            player->SetDog(type, maneType, 0, playerGenderIndex, colorIndex, maneColorIndex,
                           texture(colorIndex), texture(maneColorIndex));
        // Stored even when no player object is set, so the saved age does not depend on the model
        // having been changed.
        store().SetInt(keys.Played(SaveKeys::kWolfAge), 0);
    }

    MakeAnnouncement("LEVEL UP!");
    CheckHighestWolfLevel();
    for (const LevelAchievement& a : kLevelAchievements)
        if (a.level == newLevel)
            CheckAchievement(a.achievement);
    HandleIncreasingPoints(newLevel);
    UpdateStatsPanel();
    ShowSharePopup(UpperCase(GetPlayerName()) + " LEVELED UP!", "");
    scene().LogEvent("the horse reached level " + std::to_string(newLevel));
    // Lowered last, so gains raised by the calls above are queued. An early return added to this
    // method must lower it too, or later gains would pile up unapplied.
    isGainingLevel = false;
}

// Takes the normal route, so the howl bonus, herd share and level-up apply. It is exactly what
// level 1 needs.
void SimManager::ForceGainXP() {
    GainExperience(1000, "");
}

void SimManager::UpdateExperienceDisplay() {
    using platform::BindHud;
    // A threshold of zero or less shows a full bar and avoids dividing by zero.
    if (platform::Slider* slider = BindHud(scene(), experienceSlider, "experienceSlider"))
        slider->SetValue(experienceToNextLevel > 0
                             ? static_cast<float>(curExperience) / static_cast<float>(experienceToNextLevel)
                             : 1.0f);
    if (platform::Label* label = BindHud(scene(), experienceLabel, "experienceLabel"))
        label->text = GetCommaString(curExperience) + "/" + GetCommaString(experienceToNextLevel);
}

void SimManager::UpdateStatsPanel() {
    using platform::BindHud;
    const size_t p = static_cast<size_t>(ValidPackRecord(curPackIndex));
    const float s2 = static_cast<float>(stat_2_EffectIncreaseAmount[p]);
    const float s3 = static_cast<float>(stat_3_EffectIncreaseAmount[p]);
    const float s4 = static_cast<float>(stat_4_EffectIncreaseAmount[p]);
    // In percentage points for defence, but crit adds it to the stat before scaling. With an
    // increase amount of 10 the boost is 10, so a fourth stat of 10 shows crit %15 instead of %10,
    // while dodge stays at %10.
    const float growlBoost = static_cast<float>(buffEffectIncreaseAmount) * 0.5f + 5.0f;
    const float critBoost = GrowlBuffRunning(3) ? growlBoost : 0.0f;
    const float defenseBoost = GrowlBuffRunning(2) ? growlBoost : 0.0f;

    auto set = [this](platform::Ref<platform::Label>& field, const char* name, const std::string& text) {
        if (platform::Label* label = BindHud(scene(), field, name))
            label->text = text;
    };
    set(stats_levelLabel, "stats_levelLabel", std::to_string(curLevel));
    set(stats_healthLabel, "stats_healthLabel", GetCommaString(curHealth) + "/" + GetCommaString(maxHealth));
    set(stats_experienceLabel, "stats_experienceLabel",
        GetCommaString(curExperience) + "/" + GetCommaString(experienceToNextLevel));
    // Without a player object the attack label keeps its last text.
    if (PlayerController* player = curPlayer.Get())
        set(stats_attackLabel, "stats_attackLabel", std::to_string(player->attackDamage));
    set(stats_critLabel, "stats_critLabel",
        "%" + platform::ShortestFloatText(((s4 + critBoost) / 10.0f + 1.0f) * 5.0f));
    set(stats_dodgeLabel, "stats_dodgeLabel", "%" + platform::ShortestFloatText((s4 / 10.0f + 1.0f) * 5.0f));
    set(stats_defenseLabel, "stats_defenseLabel", "%" + platform::ShortestFloatText(s2 + defenseBoost));
    set(stats_speedLabel, "stats_speedLabel", "%" + platform::ShortestFloatText(s3));
}

// Recomputes and caches the highest level. Empty herd slots are not skipped, so their stored
// levels count as well.
int SimManager::CheckHighestWolfLevel() {
    int highest = curLevel;
    for (int level : mateCurrentLevel)
        highest = std::max(highest, level);
    highestWolfLevel = highest;
    return highest;
}

void SimManager::RefreshRanks() {
    // One gender column, the played horse's, serves the whole pass; any index other than 1 uses
    // column 0.
    const size_t g = (playerGenderIndex == 1) ? 1 : 0;
    // Frees every rank first, because the previous pass may have marked the top one as taken.
    for (Ranks& rank : possiblePackRanks)
        rank.isAvailable[g] = true;
    const int rankCount = static_cast<int>(std::min(possiblePackRanks.size(), packRankLevels.size()));
    for (int record = 0; record < kPackSlots; ++record) {
        int slot = -1;
        // Turns slot-to-record into record-to-slot. Slot 0 is the played horse and slot d is mate
        // d - 1; a record in no slot keeps -1 and gets rank 0.
        for (int d = 0; d < kPackSlots; ++d)
            if (packIndexOrganization[static_cast<size_t>(d)] == record)
                slot = d;
        int rank = 0;
        if (slot >= 0) {
            const int level = slot == 0 ? curLevel : mateCurrentLevel[static_cast<size_t>(slot - 1)];
            // Tries the highest rank first and stops above 0, the fallback that needs no level. If
            // the required levels were 0, 10 and 20, the first horse at level 25 would get rank 2
            // and the next one rank 1.
            for (int k = rankCount - 1; k >= 1; --k) {
                const Ranks& candidate = possiblePackRanks[static_cast<size_t>(k)];
                if (level >= packRankLevels[static_cast<size_t>(k)] && candidate.isAvailable[g]) {
                    rank = k;
                    break;
                }
            }
            // Only one horse of the herd leads: the first record to qualify takes the top rank.
            if (rankCount > 1 && rank >= rankCount - 1)
                possiblePackRanks[static_cast<size_t>(rank)].isAvailable[g] = false;
        }
        packRanks[static_cast<size_t>(record)] = rank;
    }
}

std::string SimManager::GetCommaString(int intAmount) {
    std::string digits = std::to_string(intAmount);
    std::string sign;
    // The sign is taken off the text, not by negating the number, so it does not upset the
    // grouping and the smallest int works too.
    if (intAmount < 0) {
        sign = "-";
        digits.erase(0, 1);
    }
    if (digits.size() < 4)
        return sign + digits;
    // The first group takes the odd digits: 1234567 has one, giving "1,234,567". A remainder of 0
    // means a full group of three; without that, 123456 would start with a comma.
    size_t head = digits.size() % 3;
    if (head == 0)
        head = 3;
    std::string grouped = digits.substr(0, head);
    for (size_t i = head; i < digits.size(); i += 3)
        grouped += "," + digits.substr(i, 3);
    return sign + grouped;
}

void SimManager::ShowExperienceGain(const std::string& announceText, const std::string& secondaryText) {
    using platform::BindSibling;
    // Logged before the label is looked up, so the gain is recorded even without a HUD. No space
    // is put before the secondary text; the caller supplies it.
    scene().LogEvent("+" + announceText + " EXP" + secondaryText);
    platform::Label* label = platform::BindHud(scene(), experienceGainLabel, "experienceGainLabel");
    if (!label)
        return;
    label->text = "+" + announceText + " EXP" + secondaryText;
    Restart(BindSibling(experienceGainAlphaTween, label));
    Restart(BindSibling(experienceGainPositionTween, label));
}

void SimManager::MakeAnnouncement(const std::string& announceText) {
    using platform::BindSibling;
    scene().LogEvent(announceText);
    platform::Label* label = platform::BindHud(scene(), announcementLabel, "announcementLabel");
    if (!label)
        return;
    label->text = announceText;
    Restart(BindSibling(announcementAlphaTween, label));
    Restart(BindSibling(announcementPositionTween, label));
}

void SimManager::SetupExperience() {
    platform::Scene& sc = scene();
    platform::BindHud(sc, experienceSlider, "experienceSlider");
    platform::BindHud(sc, experienceLabel, "experienceLabel");
    platform::BindSibling(announcementAlphaTween,
                          platform::BindHud(sc, announcementLabel, "announcementLabel"));
    // Relies on the call above having bound announcementLabel; the experience gain pair below
    // depends on the same order.
    platform::BindSibling(announcementPositionTween, announcementLabel.Get());
    platform::BindSibling(experienceGainAlphaTween,
                          platform::BindHud(sc, experienceGainLabel, "experienceGainLabel"));
    platform::BindSibling(experienceGainPositionTween, experienceGainLabel.Get());
    sc.entryPoints().Register("ForceGainXP", this, &SimManager::ForceGainXP);
    // The parameter has to be called j, because WM_DUMP writes to a variable of that name.
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(curExperience);
        WM_DUMP(experienceToNextLevel);
        WM_DUMP(curLevel);
        WM_DUMP(highestWolfLevel);
        WM_DUMP(possiblePackRanks);
        WM_DUMP(packRankLevels);
        WM_DUMP(packRanks);
    });
}

// Gives the highest level in the herd, not the played horse's own, and refreshes highestWolfLevel
// on the way.
int SimManager::GetPlayerLevel() {
    return CheckHighestWolfLevel();
}
