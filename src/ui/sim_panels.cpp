// The HUD's menu panels, the map, sharing and the instruction pages.
#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/hud/hud_binding.h"

void SimManager::SetupPanels() {
    platform::Scene& sc = scene();
    platform::BindHud(sc, hudPanel, "hudPanel");
    platform::BindHud(sc, instructionsPanels, "instructionsPanels");
    platform::EntryPoints& entries = sc.entryPoints();
    entries.Register("ToggleHUDPanel", this, &SimManager::ToggleHUDPanel);
    entries.Register("NextInstruction", this, &SimManager::NextInstruction);
    entries.Register("EndInstructions", this, &SimManager::EndInstructions);
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(instructionsPanels);
        WM_DUMP(instructionIndex);
    });
}

void SimManager::StartInstructions() {
    instructionIndex = 0;
    for (size_t i = 0; i < instructionsPanels.size(); ++i)
        if (instructionsPanels[i])
            instructionsPanels[i]->SetActive(i == 0);
}
void SimManager::NextInstruction() {
    if (instructionIndex + 1 >= static_cast<int>(instructionsPanels.size())) {
        EndInstructions();
        return;
    }
    instructionIndex += 1;
    for (size_t i = 0; i < instructionsPanels.size(); ++i)
        if (instructionsPanels[i])
            instructionsPanels[i]->SetActive(static_cast<int>(i) == instructionIndex);
}
// Hides whichever page is up, so skipping from the first page leaves none behind.
void SimManager::EndInstructions() {
    for (const platform::ObjectRef& page : instructionsPanels)
        if (page)
            page->SetActive(false);
    instructionIndex = 0;
}
// least behaviour: the menu opens and closes; the camera's side shift, the attributes page and the map
// routine are not built yet.
void SimManager::ToggleHUDPanel() {
    bool menuShown = hudPanel && hudPanel->activeSelf();
    bool customizing = customizationPanel && customizationPanel->activeSelf();
    if (menuShown || customizing) {
        DeactivateAllPanels();
        if (hudPanel)
            hudPanel->SetActive(false);
    } else {
        if (hudPanel)
            hudPanel->SetActive(true);
        if (resetPromptPanel)
            resetPromptPanel->SetActive(false);
        RefreshRanks();
    }
    Play2DAudio(uiClickSound);
}
// least behaviour: closes only the pages that exist so far.
void SimManager::DeactivateAllPanels() {
    if (settingsPanel)
        settingsPanel->SetActive(false);
    if (customizationPanel)
        customizationPanel->SetActive(false);
}
// least behaviour: there is no share pop-up yet.
void SimManager::ShowSharePopup(const std::string&, const std::string&) {}
