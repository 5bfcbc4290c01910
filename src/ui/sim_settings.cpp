// The settings page (volume, graphics quality, shadows, blood, the control layout, the recording overlay),
// the interface sounds, and the settings applied again at start-up.
#include <algorithm>

#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/audio/audio.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/widget.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/render_state.h"
#include "platform/store/key_value_store.h"
#include "player/player_controller.h"

namespace {

// An unbound panel is skipped, so callers can switch one without first checking that the HUD has
// it.
void Show(const platform::ObjectRef& panel, bool shown) {
    if (panel)
        panel->SetActive(shown);
}

} // namespace

void SimManager::SetupSettings() {
    platform::Scene& sc = scene();
    platform::BindHud(sc, settingsPanel, "settingsPanel");
    platform::BindHud(sc, volumeSprites, "volumeSprites");
    platform::BindHud(sc, recordingPanel, "recordingPanel");
    platform::BindHud(sc, singleJoystick, "singleJoystick");
    // A camera assigned beforehand is kept; the scene's main camera just fills a gap.
    if (!mainCamera)
        mainCamera = platform::Camera::Main(sc);
    // The sun is whichever directional light the world has; the weather places it.
    if (!gameDirLight)
        for (platform::Light* light : sc.FindComponents<platform::Light>(true))
            if (light->type == platform::LightType::Directional) {
                gameDirLight = light;
                break;
            }
    platform::EntryPoints& entries = sc.entryPoints();
    entries.Register("ShowSettingsPanel", this, &SimManager::ShowSettingsPanel);
    entries.Register("VolumeUp", this, &SimManager::VolumeUp);
    entries.Register("VolumeDown", this, &SimManager::VolumeDown);
    entries.Register("SetQualityLow", this, &SimManager::SetQualityLow);
    entries.Register("SetQualityMedium", this, &SimManager::SetQualityMedium);
    entries.Register("SetQualityHigh", this, &SimManager::SetQualityHigh);
    entries.Register("TurnBloodOn", this, &SimManager::TurnBloodOn);
    entries.Register("TurnBloodOff", this, &SimManager::TurnBloodOff);
    entries.Register("TurnShadowsOn", this, &SimManager::TurnShadowsOn);
    entries.Register("TurnShadowsOff", this, &SimManager::TurnShadowsOff);
    entries.Register("TurnRecordingOn", this, &SimManager::TurnRecordingOn);
    entries.Register("TurnRecordingOff", this, &SimManager::TurnRecordingOff);
    entries.Register("SetDualJoysticks", this, &SimManager::SetDualJoysticks);
    entries.Register("SetSingleJoysticks", this, &SimManager::SetSingleJoysticks);
    // Recording and shadows are read from the live panel and light rather than from stored flags,
    // and come out false when that object is missing.
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(volumeLevel);
        WM_DUMP(isBloodOn);
        WM_DUMP(initSet);
        WM_DUMP(curGraphicsSettings);
        WM_DUMP(mainCamera);
        WM_DUMP(uiClickSound);
        WM_DUMP(twoDimensionAudioSource);
        j["recording"] = recordingPanel && recordingPanel->activeSelf();
        j["shadows"] = gameDirLight && gameDirLight->shadows != platform::LightShadows::None;
        const platform::RenderState& render = platform::RenderState::Of(scene());
        j["fogEndDistance"] = sim_dump::ToJson(render.settings.fogEndDistance);
        j["qualityLevel"] = render.quality.level();
        j["masterVolume"] = sim_dump::ToJson(platform::AudioListener::volume(scene()));
    });
}

// The other panels are closed first, since closing them afterwards could hide this one too. The
// volume steps are then redrawn from volumeLevel.
void SimManager::ShowSettingsPanel() {
    DeactivateAllPanels();
    Show(settingsPanel, true);
    HandleVolumeSprites();
    UpdateSavedGameNames();
    Play2DAudio(uiClickSound);
}

// Step i is filled while i is below volumeLevel: at level 3, steps 0 to 2 are filled and the rest
// empty. A missing sprite still takes up its index, so the others keep their meaning.
void SimManager::HandleVolumeSprites() {
    for (size_t i = 0; i < volumeSprites.size(); ++i)
        if (platform::Sprite* step = volumeSprites[i].Get())
            step->spriteName = static_cast<int>(i) < volumeLevel ? "Slot2Filled" : "Slot 2";
}

// The number of bound steps is the ceiling, while the divisor is fixed at 10: going from level 6
// to 7 sets the listener to 0.7. At the ceiling the press does nothing, not even a sound.
void SimManager::VolumeUp() {
    if (volumeLevel >= static_cast<int>(volumeSprites.size()))
        return;
    volumeLevel += 1;
    HandleVolumeSprites();
    platform::AudioListener::SetVolume(scene(), static_cast<float>(volumeLevel) / 10.0f);
    Play2DAudio(volumeUpSoundClip);
}

// Going from level 1 to 0 sets the volume to 0.0; a further press returns before anything changes,
// so the level cannot turn negative.
void SimManager::VolumeDown() {
    if (volumeLevel <= 0)
        return;
    volumeLevel -= 1;
    HandleVolumeSprites();
    platform::AudioListener::SetVolume(scene(), static_cast<float>(volumeLevel) / 10.0f);
    Play2DAudio(volumeDownSoundClip);
}

// The flag changes what IsBloodOn answers at once, and the stored 1 keeps the choice for later.
void SimManager::TurnBloodOn() {
    isBloodOn = true;
    store().SetInt(Keys().Slot(SaveKeys::kActivateBlood), 1);
    Play2DAudio(volumeUpSoundClip);
}

void SimManager::TurnBloodOff() {
    isBloodOn = false;
    store().SetInt(Keys().Slot(SaveKeys::kActivateBlood), 0);
    Play2DAudio(volumeDownSoundClip);
}

bool SimManager::IsBloodOn() const {
    return isBloodOn;
}

// The choice is stored even when there is no sun to change.
void SimManager::TurnShadowsOn() {
    if (platform::Light* sun = gameDirLight.Get())
        sun->shadows = platform::LightShadows::Soft;
    store().SetInt(Keys().Slot(SaveKeys::kActivateShadows), 1);
    Play2DAudio(volumeUpSoundClip);
}

void SimManager::TurnShadowsOff() {
    if (platform::Light* sun = gameDirLight.Get())
        sun->shadows = platform::LightShadows::None;
    store().SetInt(Keys().Slot(SaveKeys::kActivateShadows), 0);
    Play2DAudio(volumeDownSoundClip);
}

// Unlike blood and shadows, this switch writes nothing to the store; the panel's own active state
// is the record, which the state dump reads.
void SimManager::TurnRecordingOn() {
    Show(recordingPanel, true);
    Play2DAudio(volumeUpSoundClip);
}

void SimManager::TurnRecordingOff() {
    Show(recordingPanel, false);
    Play2DAudio(volumeDownSoundClip);
}

void SimManager::SetQualityLow() {
    ApplyQuality(GraphicsQuality::low);
}
void SimManager::SetQualityMedium() {
    ApplyQuality(GraphicsQuality::medium);
}
void SimManager::SetQualityHigh() {
    ApplyQuality(GraphicsQuality::high);
}

// With six levels, low gives 0, medium 6 / 2 = 3 and high 6 - 2 = 4, so high stops one short of
// the top level.
int SimManager::EngineQualityLevel(GraphicsQuality quality, int levelCount) {
    switch (quality) {
    case GraphicsQuality::low:
        return 0;
    case GraphicsQuality::medium:
        return levelCount / 2;
    case GraphicsQuality::high:
        return levelCount - 2;
    }
    return 0;
}

// The enum value is the index into qualityTable, so the rows must stay in the enum's order. Camera
// and spawn collider are optional; each is skipped when missing.
void SimManager::ApplyQuality(GraphicsQuality quality) {
    const QualityRow& row = qualityTable[static_cast<size_t>(quality)];
    platform::RenderState& render = platform::RenderState::Of(scene());
    render.settings.fogEndDistance = row.fogEnd;
    if (platform::Camera* cam = mainCamera.Get())
        cam->farClipPlane = row.farClip;
    if (platform::SphereCollider* sphere = enemySpawnCollider.Get())
        sphere->SetRadius(row.spawnRadius);
    // A platform without quality levels keeps its rendering; the distances above still apply.
    if (render.quality.count() > 0)
        render.quality.SetLevel(EngineQualityLevel(quality, render.quality.count()));
    // The row's own storedValue is saved, not the enum's number, so the two must not be mixed up
    // when the setting is read back.
    store().SetInt(Keys().Slot(SaveKeys::kGameQuality), row.storedValue);
    curGraphicsSettings = quality;
    // Medium and high must start the opposite routine, or flora removed on low would stay gone
    // after the quality is raised.
    if (quality == GraphicsQuality::low)
        StartRoutine("DeactivateRemovableFlora", DeactivateRemovableFlora());
    else
        StartRoutine("ActivateRemovableFlora", ActivateRemovableFlora());
    // The call start-up makes is silent: the pool is not ready then.
    if (spawningComplete)
        Play2DAudio(volumeUpSoundClip);
}

// The choice goes to three places: the manager's flag, the current player if there is one, and the
// store, where 1 means dual and 0 single.
void SimManager::SetDualJoysticks() {
    dualJoysticks = true;
    Show(singleJoystick, false);
    if (PlayerController* player = curPlayer.Get())
        player->SetDualJoysticks(true);
    store().SetInt(Keys().Slot(SaveKeys::kControlSettings), 1);
    // initSet buys one silent call: it is cleared here instead of playing the sound, and the next
    // change of layout is heard.
    if (initSet)
        initSet = false;
    else
        Play2DAudio(volumeDownSoundClip);
}

void SimManager::SetSingleJoysticks() {
    dualJoysticks = false;
    Show(singleJoystick, true);
    if (PlayerController* player = curPlayer.Get())
        player->SetDualJoysticks(false);
    store().SetInt(Keys().Slot(SaveKeys::kControlSettings), 0);
    if (initSet)
        initSet = false;
    else
        Play2DAudio(volumeUpSoundClip);
}

void SimManager::Play2DAudio(const platform::AudioClip& clipToPlay) {
    if (platform::AudioSource* source = twoDimensionAudioSource.Get())
        source->PlayOneShot(clipToPlay);
}
