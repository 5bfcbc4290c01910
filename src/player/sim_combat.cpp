// The hub's side of a fight: damage to the played horse (defence, the damage growl, the hurt flash, death),
// life steal and the healing ability, the kill bookkeeping, and the choice after every landed hit between
// calling the herd in and offering a bond.
#include <algorithm>

#include "core/panel_shake.h"
#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/hud_tween.h"
#include "platform/hud/widget.h"
#include "platform/particles/particle_system.h"
#include "platform/store/key_value_store.h"
#include "platform/tween/easing.h"
#include "platform/tween/tween_system.h"
#include "player/player_controller.h"
#include "wildlife/enemy_aggressive_script.h"
#include "wildlife/enemy_behavior_controller.h"

namespace {

// Counted from the latest hit, because PlayerHit restarts the timer on each one.
constexpr float kRegenDelaySeconds = 3.0f;
constexpr float kFlashSeconds = 1.5f;
constexpr float kHurtSeconds = 0.2f;
// The screen flash starts half a second before the reset, both counted from the moment of death.
constexpr float kDeathFlashDelay = 4.0f;
constexpr float kDeathResetDelay = 4.5f;
constexpr float kHealSeconds = 5.0f;
constexpr float kHealShare = 0.3f;
constexpr float kHealEnergy = 0.2f;
constexpr int kInstantHealLevel = 3;
constexpr int kFirstSuccessorLevel = 5;
constexpr float kBondHealth = 0.5f;

// Howl and growl buffs are looked up by separate functions, so each kind has its own enum. An id
// from one must not be passed to the other's lookup.
enum HowlBuff { kHowlEnergy = 3, kHowlHealth = 4 };
enum GrowlBuff { kGrowlDefence = 2 };

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Damage to the played horse

void SimManager::PlayerHit(int dmgAmount) {
    // The widgets must be bound before healthPanel is shaken below, since the first hit of a fight
    // may be the first use of them.
    BindActionWidgets();
    if (curHealth > 0) {
        DamagePlayer(dmgAmount, true);
        gainHealth = false;
        ShakePanel(scene(), healthPanel.Get());
        // Cancelling before scheduling leaves a single pending regeneration, so a steady run of
        // hits keeps pushing it back.
        WM_CANCEL_INVOKE(GainHealth);
        WM_INVOKE(GainHealth, kRegenDelaySeconds);
        if (isHealing)
            StopHealing();
    }
    UpdateStatsPanel();
}

// Takes health off the played horse and starts its death at zero. Negative damage counts as zero,
// and canReduce false skips both the defence and the growl buff. Calls made when the horse is
// already at zero or dying do nothing, so one death is not started twice.
void SimManager::DamagePlayer(int dmgAmount, bool canReduce) {
    if (curHealth <= 0 || playerIsDying)
        return;
    int dmg = std::max(0, dmgAmount);
    if (canReduce) {
        float s1 = curPackIndex >= 0 && curPackIndex < kPackSlots
                       ? static_cast<float>(stat_1_EffectIncreaseAmount[static_cast<size_t>(curPackIndex)])
                       : 0.0f;
        // Both steps round down. With 90 damage, an ability boost of 0.5 and a stat of 50, the
        // divisor is 0.5 + 1 + 0.5 = 2, which leaves 45. A running growl buff with an amount of 10
        // then multiplies by 0.90, giving 40.5, so 40 is taken.
        int reduced = static_cast<int>(static_cast<float>(dmg) / (ability1DefenseBoost + 1.0f + s1 / 100.0f));
        if (GrowlBuffRunning(kGrowlDefence))
            dmg = static_cast<int>((0.95f - 0.005f * static_cast<float>(buffEffectIncreaseAmount)) *
                                   static_cast<float>(reduced));
        else
            dmg = reduced;
    }
    curHealth = std::max(0, curHealth - dmg);
    FlashHurt();
    if (curHealth <= 0)
        PlayerKilled(true);
    // Comes after PlayerKilled because that call may switch to another horse, and the bars should
    // show whichever one is played afterwards.
    UpdateHealthSliders();
}

// ---------------------------------------------------------------------------------------------------------
// Death

void SimManager::PlayerKilled(bool trySwap) {
    // The dying flag is set only once no successor took over, so a switch leaves the next horse
    // able to die in its turn.
    if (playerIsDying)
        return;
    // The strongest living follower of level 5 or more; among equals the lower herd slot.
    int successor = -1;
    int threshold = kFirstSuccessorLevel;
    // Counting down with >= and a rising threshold is what settles ties. With level 7 in slots 0
    // and 1, slot 1 is taken first, then slot 0 replaces it because 7 still meets the threshold of
    // 7.
    for (int k = kHerdSlots - 1; k >= 0; --k) {
        size_t u = static_cast<size_t>(k);
        if (mateAnimals[u] && mateAliveStatus[u] && mateIsFollowing[u] && mateCurrentLevel[u] >= threshold) {
            successor = k;
            threshold = mateCurrentLevel[u];
        }
    }
    if (successor >= 0 && trySwap) {
        int played = curPackIndex;
        // SetDog's outcome is judged by whether curPackIndex moved, so the old value has to be
        // saved before the call.
        SetDog(successor);
        // The successor's body is played now and the old one, in the successor's herd slot, dies as a
        // member. A switch that could not happen leaves the horse to die as it is.
        if (curPackIndex != played) {
            MateKilled(successor);
            return;
        }
    }
    playerIsDying = true;
    if (PlayerController* player = curPlayer.Get())
        player->PlayerKilled();
    HideTouchActions();
    HideBondPanel();
    WM_INVOKE(FlashScreen, kDeathFlashDelay);
    WM_INVOKE(ResetGame, kDeathResetDelay);
}

// ---------------------------------------------------------------------------------------------------------
// Screen effects

void SimManager::FlashScreen() {
    BindActionWidgets();
    if (platform::TweenAlpha* flash = flashSpriteTween.Get())
        flash->PlayForward();
    WM_INVOKE(UnflashScreen, kFlashSeconds);
}

void SimManager::UnflashScreen() {
    if (platform::TweenAlpha* flash = flashSpriteTween.Get())
        flash->PlayReverse();
}

// Restarts the red flash on every hit and pushes back its fade, so a second hit within 0.2 seconds
// is not cut short by the timer of the first.
void SimManager::FlashHurt() {
    BindActionWidgets();
    if (platform::TweenAlpha* hurt = damageSpriteTween.Get()) {
        hurt->PlayForward();
        hurt->ResetToBeginning();
    }
    WM_CANCEL_INVOKE(UnflashHurt);
    WM_INVOKE(UnflashHurt, kHurtSeconds);
}

void SimManager::UnflashHurt() {
    if (platform::TweenAlpha* hurt = damageSpriteTween.Get())
        hurt->PlayReverse();
}

// ---------------------------------------------------------------------------------------------------------
// Healing

// No upper bound here: the next regeneration or healing step that finds the health full brings it back.
void SimManager::LifestealHealthGain(int gainAmount) {
    // The howl buff adds 5 percent plus half a percent per point, rounded down. With an amount of
    // 10, a gain of 25 becomes 27.5 and so 27.
    if (HowlBuffRunning(kHowlHealth))
        gainAmount = static_cast<int>(static_cast<float>(gainAmount) *
                                      (1.05f + 0.005f * static_cast<float>(buffEffectIncreaseAmount)));
    curHealth += gainAmount;
    UpdateHealthSliders();
}

// Heals in one of two ways. From skill level 3 the whole herd gains health at once for a fixed
// energy price, and the method returns without setting isHealing or a timer. Below that a timed
// heal begins, which drains energy until StopHealing runs after five seconds or at the next hit.
void SimManager::StartHealing() {
    BindActionWidgets();
    const float buffFactor = 1.05f + 0.005f * static_cast<float>(buffEffectIncreaseAmount);
    if (skillLevel3 >= kInstantHealLevel) {
        float share = kHealShare;
        if (HowlBuffRunning(kHowlHealth))
            share = kHealShare * buffFactor;
        // With a maximum of 205 the plain share of 0.3 gives 61.5, so 61. A howl buff with an
        // amount of 10 raises the share to 0.33, giving 67.65, so 67.
        curHealth += static_cast<int>(share * static_cast<float>(maxHealth));
        for (size_t k = 0; k < static_cast<size_t>(kHerdSlots); ++k) {
            int gain = static_cast<int>(share * static_cast<float>(mateMaxHealth[k]));
            // A member's bar never overfills; nothing but the played horse's regeneration would bring it
            // back.
            mateCurrentHealth[k] = std::min(mateCurrentHealth[k] + gain, mateMaxHealth[k]);
        }
        float cost = kHealEnergy;
        // The energy howl divides the price by the same factor that the health howl multiplies the
        // share by: an amount of 10 brings 0.2 down to about 0.18.
        if (HowlBuffRunning(kHowlEnergy))
            cost = kHealEnergy / buffFactor;
        energyAmount -= cost;
        if (energySlider)
            energySlider->SetValue(energyAmount);
        UpdateHealthSliders();
        if (platform::ParticleSystem* sparkle = healParticles.Get()) {
            sparkle->loop = false;
            sparkle->gameObject().SetActive(true);
            sparkle->Play();
        }
        return;
    }
    healCompletionAmount = 0.0f;
    isHealing = true;
    if (healingPanel)
        healingPanel->SetActive(true);
    if (platform::ParticleSystem* sparkle = healParticles.Get()) {
        sparkle->loop = true;
        sparkle->gameObject().SetActive(true);
        sparkle->Play();
    }
    LoseEnergy();
    // A heal started while another is running gets its full five seconds, because the older stop
    // is withdrawn first.
    WM_CANCEL_INVOKE(StopHealing);
    WM_INVOKE(StopHealing, kHealSeconds);
}

void SimManager::StopHealing() {
    BindActionWidgets();
    // A hit can end the heal early through PlayerHit. Without this the timer would still fire
    // later and stop the energy drain of whatever action was running then.
    WM_CANCEL_INVOKE(StopHealing);
    healCompletionAmount = 0.0f;
    isHealing = false;
    if (healingSlider)
        healingSlider->SetValue(0.0f);
    if (healingPanel)
        healingPanel->SetActive(false);
    if (platform::ParticleSystem* sparkle = healParticles.Get()) {
        sparkle->Stop();
        sparkle->gameObject().SetActive(false);
    }
    StopLosingEnergy();
}

// ---------------------------------------------------------------------------------------------------------
// Kills and targets

void SimManager::KilledEnemy(int experienceToGain, platform::GameObject* enemyObject, const std::string&) {
    // Settles a kill: experience, the enemy list, the herd's attack, the player's lock, any panel
    // that pointed at the animal, and the saved kill count.
    GainExperience(experienceToGain, "");
    // The list is matched by object address. If enemyObject is null, the entries that no longer
    // refer to anything are the ones removed.
    std::erase_if(allEnemiesList,
                  [enemyObject](const platform::ObjectRef& r) { return r.Get() == enemyObject; });
    StopPackAttack();
    if (PlayerController* player = curPlayer.Get())
        player->UnlockFromEnemy(enemyObject, false);
    // The null test matters here and below: with no bond target, Get() would equal a null
    // enemyObject and the panel would be hidden for no reason.
    if (enemyObject && curBondTarget.Get() == enemyObject)
        HideBondPanel();
    if (enemyObject && touchTarget.Get() == enemyObject)
        HideTouchActions();
    const std::string key = Keys().Slot(SaveKeys::kAnimalsKilled);
    // A negative stored count is treated as zero, so the next kill is saved as 1.
    int killed = std::max(0, store().GetInt(key)) + 1;
    store().SetInt(key, killed);
    CheckAnimalKilledAchievement(killed);
}

// Runs after a landed hit. A wild horse at kBondHealth or less is offered a bond if the herd has
// room; any other target that is not beaten has the herd called on it. When the herd is full, a
// weakened wild horse gets neither, and the herd is not called. A null target counts as not beaten
// and not a wild horse, so it goes to PackAttack.
void SimManager::UpdateTargetEnemy(platform::GameObject* newTarget, const std::string& /*targetName*/,
                                   float targetHealth) {
    curTarget = newTarget;
    if (newTarget && touchTarget.Get() == newTarget)
        HideTouchActions();
    EnemyAggressiveScript* animal = newTarget ? newTarget->GetComponent<EnemyAggressiveScript>() : nullptr;
    // The blow that beat the animal calls neither the herd nor a bond: it runs off and is gone.
    bool beaten = animal && animal->dead;
    if (!beaten) {
        auto* wild = newTarget ? newTarget->GetComponent<EnemyBehaviorController>() : nullptr;
        bool wildHorse = wild && wild->myEnemyType == EnemyBehaviorController::EnemyType::mateSpecies;
        if (targetHealth > kBondHealth || !wildHorse) {
            PackAttack(newTarget, false);
            HideBondPanel();
        } else {
            int highest = CheckHighestWolfLevel();
            bool freeSlot = false;
            for (int k = 0; k < kHerdSlots; ++k) {
                size_t u = static_cast<size_t>(k);
                // A slot has room when its unlock level is reached and it holds no animal. With a
                // highest level of 12, an empty slot that unlocks at 10 counts and one that
                // unlocks at 15 does not.
                freeSlot = freeSlot || (mateunlockLevels[u] <= highest && !mateAnimals[u]);
            }
            if (freeSlot) {
                // The target is recorded before the panel opens; KilledEnemy compares against it
                // to withdraw the offer if this animal dies.
                curBondTarget = newTarget;
                ShowBondPanel();
            }
        }
    }
    ReactNearbyEnemies(newTarget);
}

void SimManager::LoseTarget() {
    curTarget.Reset();
    StopPackAttack();
}

// ---------------------------------------------------------------------------------------------------------
// Experience hooks with no caller in the game; the scene may bind them.

void SimManager::SneakAttack() {
    GainExperience(100, " Sneak Attack!");
    CheckAchievement(19);
}

void SimManager::InstaKill() {
    CheckAchievement(25);
}

// Only the state dump is set up here. The widgets are bound by the fight methods themselves,
// through BindActionWidgets, when they first need them.
void SimManager::SetupCombat() {
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(isHealing);
        WM_DUMP(healCompletionAmount);
        WM_DUMP(statsPounceCount);
        WM_DUMP(pounceAmount);
        WM_DUMP(pounceMaxAmount);
        WM_DUMP(curTarget);
        WM_DUMP(ability1DefenseBoost);
        WM_DUMP(healingPanel);
        WM_DUMP(healthPanel);
        WM_DUMP(healParticles);
        WM_DUMP(flashSpriteTween);
        WM_DUMP(damageSpriteTween);
        WM_DUMP(playerIsDying);
    });
}
