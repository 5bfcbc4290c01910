// The weather: a new draw every four to five minutes between fair skies, snow storms, fog, rain and
// thunderstorms (lightning, tornadoes, floods), and the effects, sounds and sky settings each brings.
#include <algorithm>
#include <string>

#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/audio/audio.h"
#include "platform/particles/particle_system.h"
#include "platform/render/light.h"
#include "platform/sky/sky.h"
#include "platform/sky/weather.h"
#include "platform/tween/tween_system.h"
#include "player/player_controller.h"

namespace {

constexpr float kMinChangeSeconds = 240.0f;
constexpr float kMaxChangeSeconds = 300.0f;
// This is a share of storm draws, not of all draws. The storm band is 0.1 wide, so plain rain
// comes up in about 0.1 * 0.05 = 0.5% of changes.
constexpr float kPlainRainChance = 0.05f;
constexpr float kLightningChance = 0.7f;
constexpr float kTornadoChance = 0.5f;
constexpr float kFloodChance = 0.25f;
// Used by ChanceForRain alone; the draw in ApplyWeather has its own bands.
constexpr float kRainChance = 1.0f / 6.0f;
// Half the side of a square around the player, not a radius: a tornado in a corner stands about 85
// units away.
constexpr float kTornadoReach = 60.0f;
constexpr float kTornadoHeight = -1.0f;
constexpr float kFloodedLevel = -0.9f;
constexpr float kNormalLevel = -1.1f;
constexpr float kFloodSeconds = 5.0f;
// A full fade from 0 to 1 takes about 100 steps. At one step a frame its length follows the frame
// rate: some 1.7 s at 60 frames a second.
constexpr float kFadeStep = 0.01f;
constexpr float kFadeWait = 0.001f; // under a frame: one step a frame

void Show(const platform::Ref<platform::ParticleSystem>& effect, bool shown) {
    if (platform::ParticleSystem* p = effect.Get())
        p->gameObject().SetActive(shown);
}

} // namespace

void SimManager::SetupWeather() {
    myTimeController = &platform::Sky::Of(scene());
    scene().entryPoints().Register("ChangeWeather", this, [this] { ChangeWeather(); });
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(isRaining);
        WM_DUMP(isDaytime);
        WM_DUMP(isFlooded);
        WM_DUMP(waterPlane);
        WM_DUMP(tornadoPrefab);
        WM_DUMP(gameDirLight);
        WM_DUMP(weatherDraws);
        WM_DUMP(lastWeather);
        // Keys that depend on an optional object are left out of the dump when that object is
        // missing, so a reader must not count on them.
        if (platform::WeatherController* w = myWeatherController.Get()) {
            j["atmosphere"] = std::string(platform::AtmosphereName(w->atmosphere()));
            j["cloudCover"] = std::string(platform::CloudCoverName(w->cloudCover()));
        }
        if (platform::Lightning* l = lightningControl.Get())
            j["lightningAutomatic"] = l->automatic();
        if (waterPlane)
            j["waterLevel"] = sim_dump::ToJson(waterPlane->transform().position().y);
        j["tornadoes"] = scene().FindObjectsWithTag("Tornado").size();
        if (myTimeController) {
            j["hour"] = sim_dump::ToJson(myTimeController->hour());
            j["dayLengthMinutes"] = sim_dump::ToJson(myTimeController->dayLengthMinutes());
        }
    });
    // Every start of the game scene begins fair; the first change comes from start-up, 120 s in.
    WeatherNormal();
}

// Cancelling before booking keeps a single change pending: a call from outside the timer restarts
// the wait instead of starting a second chain of changes.
void SimManager::ChangeWeather() {
    // The next change is booked before anything of this one can go wrong, so the weather never stops.
    WM_CANCEL_INVOKE(ChangeWeather);
    WM_INVOKE(ChangeWeather, scene().random().Range(kMinChangeSeconds, kMaxChangeSeconds));
    ApplyWeather(scene().random().Value());
}

// Maps one draw to a weather by bands: below 0.6 fair, then a tenth each for snow, fog and storm,
// and the rest turns effects off. For example, 0.65 brings snow. A branch ends the other weathers'
// effects before starting its own, because the Weather methods don't clear all of them.
void SimManager::ApplyWeather(float r) {
    ++weatherDraws;
    if (r < 0.6f) {
        EndStorm();
        EndSnowStorm();
        EndFoggy();
        WeatherNormal();
        lastWeather = "normal";
    } else if (r < 0.7f) {
        // EndSnowStorm is left out, so a snow storm drawn twice running carries on without a break
        // in its sound.
        EndStorm();
        EndFoggy();
        WeatherSnowStorm();
        lastWeather = "snow storm";
    } else if (r < 0.8f) {
        // Fog is only drawn at high quality; anywhere else the weather goes on as it is.
        if (curGraphicsSettings != GraphicsQuality::high) {
            lastWeather = "fog skipped";
        } else {
            EndStorm();
            EndSnowStorm();
            WeatherFoggy();
            lastWeather = "fog";
        }
    } else if (r < 0.9f) {
        // EndStorm is left out, so a second storm in a row keeps the lightning and flood of the
        // first. WeatherStormy sets lastWeather itself, since the text depends on its draws.
        EndSnowStorm();
        EndFoggy();
        WeatherStormy();
    } else {
        // Only effects stop here. The sky keeps the atmosphere and cloud cover of the last weather
        // that set them.
        EndStorm();
        EndSnowStorm();
        EndFoggy();
        lastWeather = "effects off";
    }
    scene().LogEvent("weather: " + lastWeather);
}

void SimManager::WeatherNormal() {
    if (platform::WeatherController* w = myWeatherController.Get())
        w->SetWeather(platform::Atmosphere::Clear, platform::CloudCover::Scattered);
}

void SimManager::WeatherSnowStorm() {
    EndStorm();
    if (platform::WeatherController* w = myWeatherController.Get())
        w->SetWeather(platform::Atmosphere::Dust, platform::CloudCover::Overcast);
    if (platform::AudioSource* snow = snowAudio.Get())
        if (!snow->mainPlaying())
            snow->Play();
    Show(snowStormParticles, true);
}

void SimManager::WeatherFoggy() {
    EndStorm();
    if (platform::WeatherController* w = myWeatherController.Get())
        w->SetWeather(platform::Atmosphere::Fog, platform::CloudCover::Overcast);
    Show(fogParticles, true);
}

void SimManager::WeatherStormy() {
    platform::Random& rnd = scene().random();
    StartRain();
    // Every chance is a draw of its own, taken whether or not it can come true, so one storm's luck
    // never shifts the next one's.
    if (rnd.Value() < kPlainRainChance) {
        // Plain rain leaves the sky and the cloud effect as they are.
        lastWeather = "rain";
        return;
    }
    if (platform::WeatherController* w = myWeatherController.Get())
        w->SetWeather(platform::Atmosphere::Storm, platform::CloudCover::Overcast);
    Show(cloudsParticles, true);
    lastWeather = "thunderstorm";
    if (rnd.Value() < kLightningChance) {
        if (platform::Lightning* l = lightningControl.Get())
            l->SetAutomatic(true);
        lastWeather += ", lightning";
    }
    bool tornado = rnd.Value() < kTornadoChance;
    if (tornado && !isInDen && !tornadoPrefab.empty()) {
        // Without a player the manager's own position is the centre. Only x and z are taken from
        // it; the height is fixed. A player at x = 100 gives an x between 40 and 160.
        platform::Vec3 at = curPlayer ? curPlayer->transform().position() : transform().position();
        float x = rnd.Range(at.x - kTornadoReach, at.x + kTornadoReach);
        float z = rnd.Range(at.z - kTornadoReach, at.z + kTornadoReach);
        if (scene().Spawn(tornadoPrefab, platform::Vec3(x, kTornadoHeight, z)))
            lastWeather += ", tornado";
    }
    if (rnd.Value() < kFloodChance) {
        SetFloodState(true);
        lastWeather += ", flood";
    }
}

// Undoes what WeatherStormy switches on, except tornadoes already spawned, which are not touched
// here. It can be called with no storm running; the isFlooded test then spares the water a
// needless tween.
void SimManager::EndStorm() {
    Show(cloudsParticles, false);
    if (platform::Lightning* l = lightningControl.Get())
        l->SetAutomatic(false);
    StopRain();
    if (isFlooded)
        SetFloodState(false);
}

void SimManager::EndSnowStorm() {
    if (platform::AudioSource* snow = snowAudio.Get())
        snow->Stop();
    Show(snowStormParticles, false);
}

void SimManager::EndFoggy() {
    Show(fogParticles, false);
}

// The flag is set first, so isRaining holds even when the particles or the sound are missing. A
// source that is already playing is not restarted, and the fade goes on from its present volume.
void SimManager::StartRain() {
    isRaining = true;
    if (!rainParticles.empty())
        Show(rainParticles.front(), true);
    platform::AudioSource* rain = rainAudio.Get();
    if (!rain)
        return;
    if (!rain->mainPlaying())
        rain->Play();
    // A fade-out still running would pull against this one for ever.
    StopRoutine("SoftStopAudio");
    // A second fade-in beside the first would raise the volume two steps a frame.
    StopRoutine("SoftStartAudio");
    StartRoutine("SoftStartAudio", SoftStartAudio(rainAudio));
}

void SimManager::StopRain() {
    isRaining = false;
    if (!rainParticles.empty())
        Show(rainParticles.front(), false);
    if (!rainAudio)
        return;
    StopRoutine("SoftStartAudio");
    StopRoutine("SoftStopAudio");
    StartRoutine("SoftStopAudio", SoftStopAudio(rainAudio));
}

// Five times in six this stops the rain, including rain that a storm started. The sky, the clouds
// and lastWeather stay unchanged.
void SimManager::ChanceForRain() {
    if (scene().random().Value() < kRainChance)
        StartRain();
    else
        StopRain();
}

// isFlooded changes at once, while the water takes kFloodSeconds to reach its level. The flag also
// changes when there is no water plane.
void SimManager::SetFloodState(bool setActive) {
    isFlooded = setActive;
    platform::GameObject* water = waterPlane.Get();
    if (!water)
        return;
    platform::TweenSystem& tweens = platform::TweenSystem::Of(scene());
    // A flood that ends while it is still rising turns back from where the water stands.
    tweens.Cancel(platform::TweenId{floodTween});
    // The goal is an absolute height, so the water ends at the right level from wherever it
    // starts. The id is kept for the next call to cancel.
    floodTween = tweens
                     .MoveAxis(*water, platform::Axis::Y,
                               platform::Goal::To(setActive ? kFloodedLevel : kNormalLevel), kFloodSeconds)
                     .value;
}

// The reference is tested again after each wait, because the source may be destroyed while the
// fade sleeps.
platform::TimedRoutine SimManager::SoftStartAudio(platform::Ref<platform::AudioSource> audioToFade) {
    while (audioToFade && audioToFade->volume < 1.0f) {
        audioToFade->volume = std::min(1.0f, audioToFade->volume + kFadeStep);
        co_await platform::Wait(kFadeWait);
    }
}

// Fades until the volume is at most kFadeStep, then stops the source. Without that Stop it would
// play on almost silently. The volume stays low, so the next StartRain fades in from there.
platform::TimedRoutine SimManager::SoftStopAudio(platform::Ref<platform::AudioSource> audioToFade) {
    while (audioToFade && audioToFade->volume > kFadeStep) {
        audioToFade->volume = std::max(0.0f, audioToFade->volume - kFadeStep);
        co_await platform::Wait(kFadeWait);
    }
    if (audioToFade)
        audioToFade->Stop();
}
