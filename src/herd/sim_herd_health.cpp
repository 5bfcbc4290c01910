// Herd members' progression and health.
#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/widget.h"
#include "platform/store/key_value_store.h"
#include "player/player_controller.h"

void SimManager::SetupHerdHealth() {
    platform::BindHud(scene(), mateHealthSlider, "mateHealthSlider");
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(mateCurExperience);
        WM_DUMP(mateExperienceToNextLevel);
        WM_DUMP(mateCurrentLevel);
        WM_DUMP(mateMaxHealth);
        WM_DUMP(mateCurrentHealth);
        WM_DUMP(mateAliveStatus);
    });
}

// least behaviour: the member's level and requirement only, so its bar never overfills; health, growing
// up, combat and points come with the herd's progression.
void SimManager::MateGainLevel(int mateIndex) {
    if (mateIndex < 0 || mateIndex >= kHerdSlots)
        return;
    const size_t k = static_cast<size_t>(mateIndex);
    mateCurExperience[k] -= mateExperienceToNextLevel[k];
    mateCurrentLevel[k] += 1;
    mateExperienceToNextLevel[k] = MateExperienceForLevel(mateCurrentLevel[k]);
    const int record = packIndexOrganization[k + 1];
    if (record >= 0 && record < kPackSlots)
        store().SetInt(Keys().Member(record, SaveKeys::kWolfLevel), mateCurrentLevel[k]);
}
// least behaviour: with no herd combat yet, a blow on a herd slot finds nobody standing there, so the
// animal looks for another target.
bool SimManager::MateHit(platform::GameObject*, int, int) {
    return true;
}
// least behaviour: herd members cannot be hurt yet, so none dies.
void SimManager::MateKilled(int) {}
// least behaviour: with no herd combat yet the played horse is the only target.
platform::Transform* SimManager::GetClosestPackMember(const platform::Vec3&) {
    PlayerController* pc = curPlayer.Get();
    return pc ? &pc->transform() : nullptr;
}
