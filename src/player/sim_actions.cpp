// The hub's side of the horse's actions: each action's button cooldown and its energy drain, the running
// indicator and the drink button.
#include "core/sim_manager.h"
#include "platform/hud/hud.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/hud_tween.h"
#include "platform/hud/widget.h"
#include "platform/particles/particle_system.h"
#include "player/skill_button.h"

namespace {

// HUD field names of the action buttons' cooldown overlays and of the widgets actions show.
constexpr const char* kAttackCooldown = "attackCooldownSprite";
constexpr const char* kKickCooldown = "attack2CooldownSprite";
constexpr const char* kStealthCooldown = "stealthCooldownSprite";
constexpr const char* kPeeCooldown = "peeCooldownSprite";
constexpr const char* kDrinkCooldown = "drinkCooldownSprite";
constexpr const char* kRoarCooldown = "roarCooldownSprite";
constexpr const char* kGrowlCooldown = "growlCooldownSprite";
constexpr const char* kRunningIndicator = "runningIndicator";
constexpr const char* kDrinkButton = "drinkButton";
// The heal effect is a scene object of the horse, not a widget.
constexpr const char* kHealParticlesObject = "HealParticles";

constexpr float kAttackDrainSeconds = 0.1f;
constexpr float kKickDrainSeconds = 0.3f;
constexpr float kPeeDrainSeconds = 0.3f;
constexpr float kCallDrainSeconds = 0.5f;
constexpr float kDrinkDrainSeconds = 0.5f;
constexpr float kDrinkThirstSeconds = 2.0f;

void FireCooldown(platform::Scene& scene, const char* field, float seconds) {
    if (SkillButton* overlay = platform::Hud::Of(scene).Find<SkillButton>(field))
        overlay->Fire(seconds);
}

void ShowField(platform::Scene& scene, const char* field, bool shown) {
    if (platform::GameObject* o = platform::Hud::Of(scene).Find(field))
        o->SetActive(shown);
}

} // namespace

void SimManager::BindActionWidgets() {
    platform::Scene& sc = scene();
    platform::BindHud(sc, healingPanel, "healingPanel");
    platform::BindHud(sc, healingSlider, "healingSlider");
    // The health bar itself shakes when no panel of its own is named.
    if (!platform::BindHud(sc, healthPanel, "healthPanel") && healthSlider)
        healthPanel = &healthSlider->gameObject();
    platform::BindHud(sc, flashSpriteTween, "flashSpriteTween");
    platform::BindHud(sc, damageSpriteTween, "damageSpriteTween");
    if (!healParticles)
        if (platform::GameObject* o = sc.FindIncludingInactive(kHealParticlesObject))
            healParticles = o->GetComponent<platform::ParticleSystem>();
}

// The argument is the caller's; a run has no cooldown of its own.
void SimManager::Run(float /*coolTime*/) {
    ShowField(scene(), kRunningIndicator, true);
    LoseEnergy();
    isRunning = true;
}

void SimManager::StopRunning() {
    ShowField(scene(), kRunningIndicator, false);
    isRunning = false;
    StopLosingEnergy();
}

void SimManager::Attack(float coolTime) {
    FireCooldown(scene(), kAttackCooldown, coolTime);
    LoseEnergy();
    WM_INVOKE(StopLosingEnergy, kAttackDrainSeconds);
}

void SimManager::Attack2(float coolTime) {
    FireCooldown(scene(), kKickCooldown, coolTime);
    LoseEnergy();
    WM_INVOKE(StopLosingEnergy, kKickDrainSeconds);
}

void SimManager::Attack3(float coolTime) {
    FireCooldown(scene(), kStealthCooldown, coolTime);
}

void SimManager::Pee(float coolTime) {
    FireCooldown(scene(), kPeeCooldown, coolTime);
    LoseEnergy();
    WM_INVOKE(StopLosingEnergy, kPeeDrainSeconds);
}

void SimManager::StartAttack3() {
    LoseEnergy();
}

void SimManager::StopAttack3() {
    StopLosingEnergy();
}

void SimManager::DrinkWater(float coolTime) {
    FireCooldown(scene(), kDrinkCooldown, coolTime);
    GainThirst();
    WM_INVOKE(StopGainingThirst, kDrinkThirstSeconds);
    LoseEnergy();
    WM_INVOKE(StopLosingEnergy, kDrinkDrainSeconds);
}

void SimManager::Roar(float coolTime) {
    MakeAllEnemiesReact();
    FireCooldown(scene(), kRoarCooldown, coolTime);
    LoseEnergy();
    WM_INVOKE(StopLosingEnergy, kCallDrainSeconds);
    PackHowl();
    if (isBonding)
        CheckBondAction(0);
}

void SimManager::Growl(float coolTime) {
    MakeAllEnemiesReact();
    FireCooldown(scene(), kGrowlCooldown, coolTime);
    LoseEnergy();
    WM_INVOKE(StopLosingEnergy, kCallDrainSeconds);
    if (isBonding)
        CheckBondAction(1);
}

void SimManager::ShowDrinkButton(bool doShow) {
    ShowField(scene(), kDrinkButton, doShow);
}

// The action widgets bind when a fight first needs them (BindActionWidgets); the buttons' entry points are
// the horse's own.
void SimManager::SetupActions() {}
