// Coat customization: the played horse's colours, mane and build, and the customization page.
#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/hud/hud_binding.h"
#include "platform/store/key_value_store.h"

void SimManager::SetupCoat() {
    platform::BindHud(scene(), customizationPanel, "customizationPanel");
    scene().entryPoints().Register("ShowCustomizationPanel", this, &SimManager::ShowCustomizationPanel);
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(playerGenderIndex);
        WM_DUMP(playerTypeIndex);
        WM_DUMP(playerManeTypeIndex);
        WM_DUMP(colorIndex);
        WM_DUMP(maneColorIndex);
        WM_DUMP(alternateAdultColors);
        WM_DUMP(isSettingMane);
        WM_DUMP(selectDeselectColors);
        WM_DUMP(genderColors);
    });
}

// least behaviour: the page opens and the slot counts as customized, so a new slot's founder is named once;
// colour locks, the orbit view and the choices are not built yet.
void SimManager::ShowCustomizationPanel() {
    if (customizationPanel)
        customizationPanel->SetActive(true);
    store().SetInt(Keys().Slot(SaveKeys::kCustomizedWolf), 1);
    Play2DAudio(uiClickSound);
}
