// Herd members' progression and health: levelling up, growing up, blows, death and revival, and which
// members wild animals may pick.
#include <algorithm>
#include <cmath>

#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "herd/mate_aggressive_script.h"
#include "herd/mate_behavior_controller.h"
#include "herd/mate_death_timer.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/widget.h"
#include "platform/store/key_value_store.h"
#include "player/player_controller.h"

namespace {

constexpr int kGrowUpLevel = 15;
constexpr int kAttackableLevel = 5;
constexpr int kColorCount = 15;

// A stored value that indexes a table reads as its default when it is outside the table.
int StoredIndex(SimManager& sm, const std::string& key, int count) {
    std::optional<int> v = sm.StoredInt(key);
    // A missing value reads as 0 too. With a count of 15, stored values 0 to 14 come back
    // unchanged, while 15 or -1 gives 0, so callers can index a table without a further check.
    return v && *v >= 0 && *v < count ? *v : 0;
}

// Every herd member as `dump state` lists it, so scenarios can see the herd.
nlohmann::json HerdMembersDump(const SimManager& sm) {
    nlohmann::json members = nlohmann::json::array();
    for (int k = 0; k < SimManager::kHerdSlots; ++k) {
        MateBehaviorController* mate = sm.MateAt(k);
        if (!mate)
            continue;
        size_t u = static_cast<size_t>(k);
        members.push_back({{"slot", k},
                           {"packRecord", sm.PackRecordOf(k)},
                           {"position", sim_dump::ToJson(mate->transform().position())},
                           {"mode", mate->Mode()},
                           {"level", sm.mateCurrentLevel[u]},
                           {"health", sm.mateCurrentHealth[u]},
                           {"maxHealth", sm.mateMaxHealth[u]},
                           {"ageStage", mate->curAgeIndex},
                           {"tag", mate->gameObject().tag()}});
    }
    return members;
}

} // namespace

void SimManager::SetupHerdHealth() {
    platform::BindHud(scene(), mateHealthSlider, "mateHealthSlider");
    platform::BindHud(scene(), mateDeathTimers, "mateDeathTimers");
    platform::BindHud(scene(), herdHealthRows, "herdHealthRows");
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(mateCurExperience);
        WM_DUMP(mateExperienceToNextLevel);
        WM_DUMP(mateCurrentLevel);
        WM_DUMP(mateMaxHealth);
        WM_DUMP(mateCurrentHealth);
        WM_DUMP(mateAliveStatus);
        j["herdMembers"] = HerdMembersDump(*this);
    });
}

// Asks only whether the slot holds an object. MateAt also needs that object to carry a
// MateBehaviorController, so a slot can pass here and still give a null controller.
bool SimManager::HoldsMember(int mateIndex) const {
    return mateIndex >= 0 && mateIndex < kHerdSlots && mateAnimals[static_cast<size_t>(mateIndex)];
}

MateBehaviorController* SimManager::MateAt(int mateIndex) const {
    if (mateIndex < 0 || mateIndex >= kHerdSlots)
        return nullptr;
    platform::GameObject* o = mateAnimals[static_cast<size_t>(mateIndex)].Get();
    return o ? o->GetComponent<MateBehaviorController>() : nullptr;
}

// Entry 0 of packIndexOrganization belongs to the played animal, so herd slot k reads entry k + 1.
// An entry outside the pack falls back to that same number: slot 2 with an entry of -1 gives
// record 3. The slot itself is not checked here, so callers must pass a valid one.
int SimManager::PackRecordOf(int mateIndex) const {
    int record = packIndexOrganization[static_cast<size_t>(mateIndex) + 1];
    return record >= 0 && record < kPackSlots ? record : mateIndex + 1;
}

// A row follows occupancy alone, so a dead member keeps its row until its slot is emptied.
void SimManager::RefreshHerdHealthRows() {
    platform::BindHud(scene(), herdHealthRows, "herdHealthRows");
    for (size_t k = 0; k < static_cast<size_t>(kHerdSlots); ++k)
        if (herdHealthRows[k])
            herdHealthRows[k]->SetActive(static_cast<bool>(mateAnimals[k]));
}

// A member can be picked only while it is alive, following and at level 5 or more; one told to
// stay home drops out through mateIsFollowing. Both selection functions below use this test, and k
// must already be a valid slot.
bool SimManager::MateIsAttackable(int k) const {
    size_t u = static_cast<size_t>(k);
    return mateAnimals[u] && mateAliveStatus[u] && mateIsFollowing[u] &&
           mateCurrentLevel[u] >= kAttackableLevel;
}

void SimManager::MateGainLevel(int mateIndex) {
    if (!HoldsMember(mateIndex))
        return;
    MateBehaviorController* mate = MateAt(mateIndex);
    const size_t k = static_cast<size_t>(mateIndex);
    const int record = PackRecordOf(mateIndex);
    SaveKeys keys = Keys();

    mateCurrentLevel[k] += 1;
    const int level = mateCurrentLevel[k];
    // Subtract the old threshold before it is replaced, so the surplus carries over: 130
    // experience against a threshold of 100 leaves 30 towards the next level. Whether the
    // threshold was reached is for the caller to check.
    mateCurExperience[k] -= mateExperienceToNextLevel[k];
    mateExperienceToNextLevel[k] = MateExperienceForLevel(level);
    store().SetInt(keys.Member(record, SaveKeys::kWolfLevel), level);

    float stat1 = static_cast<float>(stat_1_EffectIncreaseAmount[static_cast<size_t>(record)]);
    float levelFactor = static_cast<float>(level - 1) / 6.0f + 1.0f;
    // Each level adds a sixth of the base 200, scaled by the stat. With a stat of 5 at level 4
    // this is 1.5 * 200 * 1.5 = 450. Levelling up also refills health to the new maximum.
    mateMaxHealth[k] = static_cast<int>(std::ceil((stat1 / 10.0f + 1.0f) * 200.0f * levelFactor));
    mateCurrentHealth[k] = mateMaxHealth[k];

    // The founder never changes its looks; every other foal grows up at 15.
    if (level == kGrowUpLevel && record != 0 && mate) {
        // A dead member grows up too, but stays dead: switching its behaviours would raise it.
        if (mateAliveStatus[k])
            mate->SetBondedMode(true, mateIndex);
        else
            mate->isHatched = true;
        store().SetInt(keys.Member(record, SaveKeys::kWolfAge), 0);
        int coat = StoredIndex(*this, keys.Member(record, SaveKeys::kWolfColor), kColorCount);
        int mane = StoredIndex(*this, keys.Member(record, SaveKeys::kWolfManeColor), kColorCount);
        mate->SetMateDetails(coat, mane, ColorTexture(coat), ColorTexture(mane), mateMaterials[k],
                             mateManeMaterials[k],
                             StoredIndex(*this, keys.Member(record, SaveKeys::kWolfType), 2),
                             StoredIndex(*this, keys.Member(record, SaveKeys::kWolfManeType), 2), 0,
                             StoredIndex(*this, keys.Member(record, SaveKeys::kWolfGender), 2), level);
    }
    if (MateAggressiveScript* fight = mate ? mate->myAggressiveBehavior.Get() : nullptr)
        fight->UpdateStatsForLevel(level);

    // Stat points fall on multiples of 3 from 3 to 90, buff points on 5, 8, 11 and so on to 62,
    // and skill points on 10, 20, 30, 40 and 50. The tests are independent, so level 30 grants a
    // stat and a skill point, level 50 a buff and a skill point.
    if (level >= 3 && level <= 90 && (level - 2) % 3 == 1)
        AddStatPoint(mateIndex);
    if (level >= 5 && level <= 62 && (level - 2) % 3 == 0)
        AddBuffPoint(mateIndex);
    if (level >= 5 && level <= 50 && level % 10 == 0)
        AddSkillPoint(mateIndex);
    UpdateHealthSliders();
}

// Returns true when the attacker has nothing left to hit here: an empty slot, a member already at
// zero health or one killed by this blow. False means that the member survived and the herd
// answers through PackAttack.
bool SimManager::MateHit(platform::GameObject* attackingEnemy, int dmgAmount, int mateIndex) {
    // Nobody stands in an empty slot: the blow finds no one and the attacker looks elsewhere.
    if (!HoldsMember(mateIndex))
        return true;
    const size_t k = static_cast<size_t>(mateIndex);
    if (mateCurrentHealth[k] <= 0)
        return true;
    float stat1 =
        static_cast<float>(stat_1_EffectIncreaseAmount[static_cast<size_t>(PackRecordOf(mateIndex))]);
    // The stat divides the blow and the cast drops the fraction: 30 damage against a stat of 50 is
    // 30 / 1.5 = 20.
    int damage = static_cast<int>(static_cast<float>(dmgAmount) / (stat1 / 100.0f + 1.0f));
    mateCurrentHealth[k] = std::max(0, mateCurrentHealth[k] - damage);
    if (platform::Slider* bar =
            platform::BindHud(scene(), mateHealthSlider[k], "mateHealthSlider[" + std::to_string(k) + "]"))
        bar->SetValue(mateMaxHealth[k] > 0
                          ? static_cast<float>(mateCurrentHealth[k]) / static_cast<float>(mateMaxHealth[k])
                          : 0.0f);
    if (mateCurrentHealth[k] > 0) {
        PackAttack(attackingEnemy, false);
        return false;
    }
    MateKilled(mateIndex);
    return true;
}

void SimManager::MateKilled(int mateIndex) {
    // Dying is once: a second call while the countdown runs would restart it.
    if (!HoldsMember(mateIndex) || !mateAliveStatus[static_cast<size_t>(mateIndex)])
        return;
    const size_t k = static_cast<size_t>(mateIndex);
    if (MateBehaviorController* mate = MateAt(mateIndex))
        mate->Killed();
    if (MateDeathTimer* timer =
            platform::BindHud(scene(), mateDeathTimers[k], "mateDeathTimers[" + std::to_string(k) + "]")) {
        // Refill the countdown before switching its object on, so it starts from the full time
        // rather than from what an earlier death left.
        timer->timeLeft = timer->startTime;
        timer->gameObject().SetActive(true);
    }
    mateAliveStatus[k] = false;
}

void SimManager::ReactivateMate(int mateIndex) {
    if (!HoldsMember(mateIndex))
        return;
    const size_t k = static_cast<size_t>(mateIndex);
    mateAnimals[k]->SetActive(true);
    if (MateBehaviorController* mate = MateAt(mateIndex))
        mate->Reactivate();
    if (MateDeathTimer* timer = mateDeathTimers[k].Get())
        timer->gameObject().SetActive(false);
    mateAliveStatus[k] = true;
    mateCurrentHealth[k] = mateMaxHealth[k];
    UpdateHealthSliders();
}

int SimManager::GetRandomMateIndex() {
    // Qualifying slots are packed at the front, so the draw covers only count entries. If slot 0
    // is empty and slot 1 qualifies, slot 1 lands in entry 0. With no candidate the result is -1,
    // which callers must test before indexing.
    std::array<int, kHerdSlots> attackable{};
    int count = 0;
    for (int k = 0; k < kHerdSlots; ++k)
        if (MateIsAttackable(k))
            attackable[static_cast<size_t>(count++)] = k;
    if (count == 0)
        return -1;
    return attackable[static_cast<size_t>(scene().random().Range(0, count))];
}

platform::Transform* SimManager::GetClosestPackMember(const platform::Vec3& targetObjectPosition) {
    PlayerController* pc = curPlayer.Get();
    // The played animal is the first candidate whatever its level, and without one the search
    // starts at infinite distance. The strict comparison keeps the earlier candidate on a tie. The
    // result is null when there is neither a player nor an attackable member.
    platform::Transform* best = pc ? &pc->transform() : nullptr;
    float bestDistance = best ? platform::math::Distance(best->position(), targetObjectPosition) : INFINITY;
    for (int k = 0; k < kHerdSlots; ++k) {
        if (!MateIsAttackable(k))
            continue;
        platform::Transform& t = mateAnimals[static_cast<size_t>(k)]->transform();
        float d = platform::math::Distance(t.position(), targetObjectPosition);
        if (d < bestDistance) {
            best = &t;
            bestDistance = d;
        }
    }
    return best;
}
