// Homes (dens) and the dark woods.
#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "herd/mate_behavior_controller.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/layout_grid.h"
#include "platform/hud/widget.h"
#include "platform/particles/particle_system.h"
#include "platform/sky/weather.h"
#include "platform/store/key_value_store.h"
#include "player/player_controller.h"

namespace {

constexpr int kDenAchievement = 7;
constexpr float kMenuSwapDelay = 0.01f;
// Under a roof the rain is drawn short and high, so it falls around the home rather than inside it.
constexpr float kDenRainLifetime = 0.5f;
constexpr float kDenRainHeight = 10.0f;
constexpr float kOpenRainLifetime = 0.3f;
constexpr float kOpenRainHeight = 6.3f;
// A played animal that is not the founder keeps the home menu outside up to this level.
constexpr int kYoungMenuLevel = 4;

void SetShown(const platform::ObjectRef& o, bool shown) {
    if (platform::GameObject* g = o.Get())
        g->SetActive(shown);
}

// Searches inactive objects as well, because an effect that is switched off must still be found.
platform::ParticleSystem* WeatherEffect(platform::Scene& sc, std::string_view name) {
    platform::GameObject* o = sc.FindIncludingInactive(name);
    return o ? o->GetComponent<platform::ParticleSystem>() : nullptr;
}

void PlaceRain(platform::Scene& sc, float lifetime, float height) {
    platform::ParticleSystem* rain = WeatherEffect(sc, "RainParticles");
    if (!rain)
        return;
    rain->startLifetime = lifetime;
    platform::Transform& t = rain->transform();
    // Only the height changes; x and z keep the rain where the scene placed it.
    platform::Vec3 local = t.localPosition();
    t.SetLocalPosition(platform::Vec3(local.x, height, local.z));
}

} // namespace

void SimManager::SetupHomes() {
    platform::Scene& sc = scene();
    platform::BindHud(sc, denActions, "denActions");
    platform::BindHud(sc, outsideActions, "outsideActions");
    platform::BindHud(sc, markDenButton, "markDenButton");
    platform::BindHud(sc, alternatActionsGrid, "alternatActionsGrid");
    // One icon per home, kept in home order even where the HUD names none.
    denMapIcons.resize(denCenterTransforms.size());
    for (size_t a = 0; a < denMapIcons.size(); ++a)
        platform::BindHud(sc, denMapIcons[a], "denMapIcons[" + std::to_string(a) + "]");
    platform::EntryPoints& entries = sc.entryPoints();
    entries.Register("MarkDen", this, &SimManager::MarkDen);
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(denCenterTransforms);
        WM_DUMP(curDenIndex);
        WM_DUMP(tempDenIndex);
        WM_DUMP(denIsDiscovered);
        WM_DUMP(isInDen);
        WM_DUMP(playerSpawnPoint);
    });
}

void SimManager::EnteredDen(int enteredDenIndex) {
    // A volume numbered past the homes the manager knows is not a home it can make current or mark.
    if (enteredDenIndex < 0 || enteredDenIndex >= static_cast<int>(denCenterTransforms.size()))
        return;
    isInDen = true;
    if (isRaining)
        PlaceRain(scene(), kDenRainLifetime, kDenRainHeight);
    // Drop a swap still pending from ExitDen, so that leaving and re-entering within 0.01 seconds
    // can't let the older call run last. ExitDen does the same in reverse.
    WM_CANCEL_INVOKE(ShowOutsideMenus);
    WM_INVOKE(ShowInsideMenus, kMenuSwapDelay);
    // The first home entered becomes the current one at once; later ones are only remembered in
    // tempDenIndex until MarkDen confirms them. The button shows for a home that isn't current:
    // with home 2 current, entering 2 hides it and entering 3 shows it.
    if (denIsDiscovered) {
        tempDenIndex = enteredDenIndex;
        SetPeeButtonDisplay(enteredDenIndex != curDenIndex);
    } else {
        MakeAnnouncement("Den Discovered!");
        denIsDiscovered = true;
        curDenIndex = enteredDenIndex;
        tempDenIndex = enteredDenIndex;
        store().SetInt(Keys().Slot(SaveKeys::kCurrentDen), curDenIndex);
        AchievementCompleted(kDenAchievement);
    }
    const size_t a = static_cast<size_t>(enteredDenIndex);
    if (a < denMapIcons.size() && denMapIcons[a])
        denMapIcons[a]->spriteName = "houseIcon";
    // Stored on every entry, so a home reached after the first gets its own discovered flag too.
    store().SetInt(Keys().SlotIndexed(SaveKeys::kDensDiscovered, enteredDenIndex), 1);
    for (const platform::ObjectRef& member : mateAnimals)
        if (platform::GameObject* o = member.Get())
            if (auto* mate = o->GetComponent<MateBehaviorController>())
                mate->EnteredDen();
}

// tempDenIndex keeps the last home entered. MarkDen tests isInDen as well, so that leftover value
// can't be marked from outside.
void SimManager::ExitDen() {
    isInDen = false;
    WM_CANCEL_INVOKE(ShowInsideMenus);
    WM_INVOKE(ShowOutsideMenus, kMenuSwapDelay);
    SetPeeButtonDisplay(false);
    if (isRaining)
        PlaceRain(scene(), kOpenRainLifetime, kOpenRainHeight);
}

void SimManager::MarkDen() {
    if (isInDen && tempDenIndex >= 0 && tempDenIndex < static_cast<int>(denCenterTransforms.size())) {
        MakeAnnouncement("Den Activated!");
        curDenIndex = tempDenIndex;
        store().SetInt(Keys().Slot(SaveKeys::kCurrentDen), curDenIndex);
    }
    // The animal pees and the button goes away even when no home was marked; the stored home
    // changes only in the branch above.
    if (PlayerController* pc = curPlayer.Get())
        pc->Pee();
    SetPeeButtonDisplay(false);
}

void SimManager::ShowInsideMenus() {
    SetShown(outsideActions, false);
    SetShown(denActions, true);
}

void SimManager::ShowOutsideMenus() {
    // A young non-founder leaves here with both menus as they are. With record 3 played, level 4
    // returns and level 5 swaps; the founder, record 0, swaps at any level.
    if (packIndexOrganization[0] != 0 && curLevel <= kYoungMenuLevel)
        return;
    SetShown(outsideActions, true);
    SetShown(denActions, false);
}

platform::Transform* SimManager::GetDenCenter() {
    if (denCenterTransforms.empty())
        return nullptr;
    // An index outside the list falls back to home 0, so with four homes both -1 and 4 give the
    // first. The result is null when the list is empty or the chosen centre no longer exists, so
    // callers must check.
    size_t den = 0;
    if (curDenIndex >= 0 && curDenIndex < static_cast<int>(denCenterTransforms.size()))
        den = static_cast<size_t>(curDenIndex);
    platform::GameObject* centre = denCenterTransforms[den].Get();
    return centre ? &centre->transform() : nullptr;
}

void SimManager::EnteredDarkWoods() {
    // Rain that is already on takes precedence: the woods neither replace it on the way in nor
    // clear it on the way out.
    if (isRaining)
        return;
    if (auto* sky = scene().FindComponent<platform::WeatherController>())
        sky->SetWeather(platform::Atmosphere::Storm, platform::CloudCover::Overcast);
}

void SimManager::ExitedDarkWoods() {
    if (isRaining)
        return;
    // Snow counts only when its effect is both active in the hierarchy and playing; then the
    // weather is left alone rather than cleared.
    if (platform::ParticleSystem* snow = WeatherEffect(scene(), "SnowStormParticles");
        snow && snow->gameObject().activeInHierarchy() && snow->isPlaying())
        return;
    if (auto* sky = scene().FindComponent<platform::WeatherController>())
        sky->SetWeather(platform::Atmosphere::Clear, platform::CloudCover::Scattered);
}

void SimManager::SetPeeButtonDisplay(bool isShown) {
    SetShown(markDenButton, isShown);
    // Lay the grid out after the button has changed, so its place is filled or freed.
    if (platform::LayoutGrid* grid = alternatActionsGrid.Get())
        grid->Reposition();
}
