// Treats: finding them, feeding them to the herd.
#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/widget.h"
#include "platform/store/key_value_store.h"

void SimManager::SetupTreats() {
    platform::BindHud(scene(), treatCountLabels, "treatCountLabels");
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(treatPrefabs);
        WM_DUMP(treatCounts);
        WM_DUMP(totalTreatsFed);
        WM_DUMP(canSpawnTreat);
    });
}

void SimManager::GainTreat(int treatIndex) {
    if (treatIndex < 0 || treatIndex >= static_cast<int>(treatCounts.size()))
        return;
    size_t u = static_cast<size_t>(treatIndex);
    treatCounts[u] += 1;
    if (treatCountLabels[u])
        treatCountLabels[u]->text = std::to_string(treatCounts[u]) + "x";
    store().SetInt(Keys().SlotIndexed(SaveKeys::kTreatCount, treatIndex), treatCounts[u]);
}
