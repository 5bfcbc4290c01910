// Settings (controls, blood, shadows, quality, volume) and the interface's own sounds.
#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/hud/hud_binding.h"
#include "platform/render/camera.h"

void SimManager::SetupSettings() {
    platform::BindHud(scene(), settingsPanel, "settingsPanel");
    scene().entryPoints().Register("ShowSettingsPanel", this, &SimManager::ShowSettingsPanel);
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(volumeLevel);
        WM_DUMP(isBloodOn);
        WM_DUMP(initSet);
        WM_DUMP(curGraphicsSettings);
        WM_DUMP(mainCamera);
        WM_DUMP(uiClickSound);
        WM_DUMP(twoDimensionAudioSource);
    });
}

// least behaviour: with no settings panel yet, the stick layout and "ControlSettings" stay as they are.
void SimManager::SetDualJoysticks() {}
// least behaviour: with no settings panel yet, the stick layout stays as it is.
void SimManager::SetSingleJoysticks() {}
// least behaviour: the choice is remembered; nothing draws blood yet.
void SimManager::TurnBloodOn() {
    isBloodOn = true;
}
// least behaviour: the choice is remembered; nothing is drawn differently yet.
void SimManager::SetQualityLow() {
    curGraphicsSettings = GraphicsQuality::low;
}
// least behaviour: the choice is remembered; nothing is drawn differently yet.
void SimManager::SetQualityHigh() {
    curGraphicsSettings = GraphicsQuality::high;
}
// least behaviour: the page and its slot list; the volume sprites are not built yet.
void SimManager::ShowSettingsPanel() {
    DeactivateAllPanels();
    if (settingsPanel)
        settingsPanel->SetActive(true);
    UpdateSavedGameNames();
    Play2DAudio(uiClickSound);
}
// least behaviour: a one-shot on the interface's source; no volume setting applies yet.
void SimManager::Play2DAudio(const platform::AudioClip& clipToPlay) {
    if (platform::AudioSource* source = twoDimensionAudioSource.Get())
        source->PlayOneShot(clipToPlay);
}
