// The played horse's health, hunger, thirst and energy: the mode switches other groups flip, and their
// integration on every physics step. Rates are amounts per step, never scaled by the step's length.
#include <algorithm>
#include <cmath>

#include "core/panel_shake.h"
#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/widget.h"
#include "platform/tween/easing.h"
#include "platform/tween/tween_system.h"
#include "player/player_controller.h"

namespace {

constexpr float kEnoughEnergy = 0.01f;
constexpr float kHealingStep = 0.004f;
constexpr float kCollectStep = 0.01f;
constexpr float kCollectDecay = 0.001f;
constexpr float kMateHealPerStep = 0.003f;
constexpr int kHealsHerdFromSkill = 2;
// The panel's swing, in reference pixels, and how long it lasts.

enum HowlBuff { kHowlHungerThirst = 2, kHowlEnergy = 3, kHowlHealth = 4 };

void Show(const platform::Ref<platform::Slider>& slider, float value) {
    if (slider)
        slider->SetValue(value);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Mode switches

void SimManager::LoseEnergy() {
    WM_CANCEL_INVOKE(StopLosingEnergy);
    WM_CANCEL_INVOKE(StartGainingEnergy);
    loseEnergy = true;
    gainEnergy = false;
}

void SimManager::StopLosingEnergy() {
    if (isRunning)
        return;
    loseEnergy = false;
    WM_INVOKE(StartGainingEnergy, loseDelay / 3.0f);
}

void SimManager::StartGainingEnergy() {
    gainEnergy = true;
}

void SimManager::GainHunger() {
    WM_CANCEL_INVOKE(StartLosingHunger);
    loseHunger = false;
    gainHunger = true;
}

void SimManager::StopGainingHunger() {
    gainHunger = false;
    WM_INVOKE(StartLosingHunger, loseDelay);
}

void SimManager::StartLosingHunger() {
    loseHunger = true;
}

void SimManager::GainThirst() {
    WM_CANCEL_INVOKE(StartLosingThirst);
    loseThirst = false;
    gainThirst = true;
}

void SimManager::StopGainingThirst() {
    gainThirst = false;
    WM_INVOKE(StartLosingThirst, loseDelay);
}

void SimManager::StartLosingThirst() {
    loseThirst = true;
}

void SimManager::GainHealth() {
    WM_CANCEL_INVOKE(StartLosingHealth);
    loseHealth = false;
    gainHealth = true;
}

void SimManager::StopGainingHealth() {
    gainHealth = false;
    WM_CANCEL_INVOKE(StartLosingHealth);
    WM_INVOKE(StartLosingHealth, loseDelay);
}

void SimManager::StartLosingHealth() {
    loseHealth = true;
}

// ---------------------------------------------------------------------------------------------------------
// Queries and fills

bool SimManager::HasEnergy() {
    if (energyAmount > kEnoughEnergy)
        return true;
    ShakePanel(scene(), platform::BindHud(scene(), energyPanel, "energyPanel"));
    Play2DAudio(outOfEnergySound);
    return false;
}

void SimManager::PlayerOutOfEnergy() {
    if (PlayerController* player = curPlayer.Get())
        player->OutOfEnergy();
}

void SimManager::MaxOutStats() {
    healthAmount = hungerAmount = thirstAmount = energyAmount = 1.0f;
    Show(healthSlider, 1.0f);
    Show(hungerSlider, 1.0f);
    Show(thirstSlider, 1.0f);
    Show(energySlider, 1.0f);
}

void SimManager::CalculateMaxHealth() {
    float s1 = 0.0f;
    if (curPackIndex >= 0 && curPackIndex < kPackSlots)
        s1 = static_cast<float>(stat_1_EffectIncreaseAmount[static_cast<size_t>(curPackIndex)]);
    float levelFactor = static_cast<float>(curLevel - 1) / 6.0f + 1.0f;
    maxHealth = static_cast<int>(std::ceil((s1 / 10.0f + 1.0f) * 200.0f * levelFactor));
}

void SimManager::UpdateHealthSliders() {
    for (size_t i = 0; i < static_cast<size_t>(kHerdSlots); ++i)
        if (mateHealthSlider[i])
            mateHealthSlider[i]->SetValue(mateMaxHealth[i] > 0 ? static_cast<float>(mateCurrentHealth[i]) /
                                                                     static_cast<float>(mateMaxHealth[i])
                                                               : 0.0f);
    // A maximum of 0 would divide to infinity or NaN; the bar then reads empty.
    healthAmount = maxHealth > 0 ? static_cast<float>(curHealth) / static_cast<float>(maxHealth) : 0.0f;
    Show(healthSlider, healthAmount);
}

// Regeneration adds a fraction of the maximum each step and rounds the points up. Reading the fraction
// back from the rounded points would add the rounding every step (a whole point a step, ten times the
// rate for a horse of 200), so the bars are refreshed and the climbing fraction kept.
void SimManager::RefreshHealthKeepingFraction() {
    float climbing = healthAmount;
    UpdateHealthSliders();
    healthAmount = climbing;
    Show(healthSlider, healthAmount);
}

// ---------------------------------------------------------------------------------------------------------
// The physics step

void SimManager::FixedUpdate() {
    const float buffFactor = static_cast<float>(buffEffectIncreaseAmount) * 0.005f + 1.05f;
    const float s1 = curPackIndex >= 0 && curPackIndex < kPackSlots
                         ? static_cast<float>(stat_1_EffectIncreaseAmount[static_cast<size_t>(curPackIndex)])
                         : 0.0f;

    // Health: draining only refreshes the display; regeneration climbs to full and switches itself off.
    if (loseHealth) {
        UpdateStatsPanel();
        UpdateHealthSliders();
    } else if (gainHealth) {
        if (healthAmount < 1.0f) {
            float gain = gainSpeed / 3.0f;
            if (HowlBuffRunning(kHowlHealth))
                gain *= buffFactor;
            // The last step of a climb stops at full: a vital never reads above 1, nor health above its max.
            healthAmount = std::min(1.0f, healthAmount + gain);
            curHealth = static_cast<int>(std::ceil(healthAmount * static_cast<float>(maxHealth)));
        } else {
            healthAmount = 1.0f;
            curHealth = maxHealth;
            gainHealth = false;
        }
        UpdateStatsPanel();
        RefreshHealthKeepingFraction();
    }

    // Hunger and thirst: the howl that feeds keeps them refilling whatever else says.
    auto fullness = [&](bool lose, bool& gain, float& amount, const platform::Ref<platform::Slider>& slider) {
        if (lose && !HowlBuffRunning(kHowlHungerThirst)) {
            if (amount > 0.0f)
                amount = std::max(0.0f, amount - loseSpeed);
            else
                DamagePlayer(1, false);
            Show(slider, amount);
        } else if (gain || HowlBuffRunning(kHowlHungerThirst)) {
            if (amount < 1.0f)
                amount = std::min(1.0f, amount + 2.0f * gainSpeed);
            else
                gain = false;
            Show(slider, amount);
        }
    };
    fullness(loseHunger, gainHunger, hungerAmount, hungerSlider);
    fullness(loseThirst, gainThirst, thirstAmount, thirstSlider);

    // Energy.
    if (loseEnergy) {
        if (energyAmount > 0.0f) {
            float loss = energyLoseSpeed / ((s1 + 10.0f) / 10.0f);
            if (HowlBuffRunning(kHowlEnergy))
                loss /= buffFactor;
            energyAmount = std::max(0.0f, energyAmount - loss);
        } else {
            loseEnergy = false;
            PlayerOutOfEnergy();
        }
        Show(energySlider, energyAmount);
    } else if (gainEnergy) {
        if (energyAmount < 1.0f)
            energyAmount = std::min(1.0f, energyAmount + 2.0f * gainSpeed);
        else
            gainEnergy = false;
        Show(energySlider, energyAmount);
    }

    // The healing action.
    if (isHealing) {
        healCompletionAmount += kHealingStep;
        Show(healingSlider, healCompletionAmount);
        if (healthAmount < 1.0f) {
            float gain = gainSpeed;
            if (HowlBuffRunning(kHowlHealth))
                gain *= buffFactor;
            healthAmount = std::min(1.0f, healthAmount + gain);
            curHealth = static_cast<int>(std::ceil(healthAmount * static_cast<float>(maxHealth)));
        } else {
            healthAmount = 1.0f;
            curHealth = maxHealth;
            gainHealth = false;
        }
        if (skillLevel3 >= kHealsHerdFromSkill) {
            for (size_t k = 0; k < static_cast<size_t>(kHerdSlots); ++k) {
                if (mateCurrentHealth[k] >= mateMaxHealth[k])
                    continue;
                int gain = static_cast<int>(static_cast<float>(mateMaxHealth[k]) * kMateHealPerStep);
                // Never past the member's maximum, which would leave its bar overfull until it is hurt.
                mateCurrentHealth[k] = std::min(mateCurrentHealth[k] + gain, mateMaxHealth[k]);
            }
        }
        RefreshHealthKeepingFraction();
    }

    // Quest collecting.
    if (isCollecting) {
        collectCompletionAmount += kCollectStep;
        Show(collectSlider, collectCompletionAmount);
        if (collectCompletionAmount >= 1.0f) {
            CollectingComplete();
            return;
        }
    } else if (collectCompletionAmount > 0.0f) {
        collectCompletionAmount -= kCollectDecay;
        Show(collectSlider, collectCompletionAmount);
    }
}

void SimManager::SetupVitals() {
    platform::Scene& sc = scene();
    platform::BindHud(sc, healthSlider, "healthSlider");
    platform::BindHud(sc, hungerSlider, "hungerSlider");
    platform::BindHud(sc, thirstSlider, "thirstSlider");
    platform::BindHud(sc, energySlider, "energySlider");
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(maxHealth);
        WM_DUMP(curHealth);
        WM_DUMP(loseDelay);
        WM_DUMP(loseSpeed);
        WM_DUMP(energyLoseSpeed);
        WM_DUMP(gainSpeed);
        WM_DUMP(healthAmount);
        WM_DUMP(hungerAmount);
        WM_DUMP(thirstAmount);
        WM_DUMP(energyAmount);
        WM_DUMP(loseHealth);
        WM_DUMP(loseHunger);
        WM_DUMP(loseThirst);
        WM_DUMP(loseEnergy);
        WM_DUMP(gainHealth);
        WM_DUMP(gainHunger);
        WM_DUMP(gainThirst);
        WM_DUMP(gainEnergy);
        WM_DUMP(isRunning);
        WM_DUMP(outOfEnergySound);
        WM_DUMP(energyPanel);
    });
}
