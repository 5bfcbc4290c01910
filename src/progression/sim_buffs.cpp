// The howl and growl buffs: unlocking, choosing, upgrading, activating and ending them.
#include <algorithm>
#include <string>

#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/float_json.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/layout_grid.h"
#include "platform/hud/widget.h"
#include "platform/store/key_value_store.h"
#include "player/player_controller.h"
#include "player/skill_button.h"
#include "progression/point_widgets.h"

namespace {

using progression::DrawPips;
using progression::SetPlus;

// Levels between two unlocks; with five buffs of each kind the tenth and last opens at level 50.
constexpr int kUnlockLevelStep = 5;
// Seconds from showing the active panel to starting its cooldown icon.
constexpr float kCooldownDelay = 0.01f;

// The buffs that change the horse's numbers themselves; the others are read where they act.
constexpr int kHowlRunSpeed = 0;
// These are positions in the growl table, which the page, the auras and the save share. Growl 2 is
// not listed, so ApplyGrowl leaves the horse's numbers alone for it.
constexpr int kGrowlAttackDamage = 0;
constexpr int kGrowlAttackSpeed = 1;
constexpr int kGrowlCritChance = 3;
constexpr int kGrowlLifeSteal = 4;

bool IsBuffIndex(int index) {
    return index >= 0 && index < SimManager::kBuffCount;
}

// Falls back to record 0 when the index lies outside the pack slots, so the stat arrays are always
// indexed within range.
int ValidPackRecord(int record) {
    return (record >= 0 && record < SimManager::kPackSlots) ? record : 0;
}

void Show(platform::GameObject* object, bool show) {
    if (object)
        object->SetActive(show);
}

void Reposition(platform::LayoutGrid* grid) {
    if (grid)
        grid->Reposition();
}

// One kind's widgets and state, so howls and growls share every rule.
struct BuffKind {
    const char* name; // "howl" or "growl": the field names' and sprite names' prefix
    bool howl;
    // The reference members point into the SimManager, so a BuffKind passed by value still changes
    // the manager's own fields. It must not outlive the manager.
    bool& selected;
    int& selectedIndex;
    bool& isActive;
    int& activeIndex;
    platform::ObjectRef& tabPanel;
    platform::Ref<platform::Sprite>& tabSprite;
    std::array<platform::ObjectRef, SimManager::kBuffCount>& lockPanels;
    std::array<platform::Ref<platform::Label>, SimManager::kBuffCount>& descriptions;
    std::array<platform::Ref<platform::Sprite>, SimManager::kBuffCount>& marks;
    platform::ObjectRef& activePanel;
    std::vector<platform::Ref<platform::Sprite>>& activeSprites;
    platform::Ref<SkillButton>& cooldownIcon;
    std::array<platform::ObjectRef, SimManager::kBuffCount>& auras;
    // The aura now showing, empty when there is none. HideActive relies on it because the active
    // index has already been reset to -1 by then.
    platform::ObjectRef& curAura;
    const char* selectionKey;
};

// The values are matched to BuffKind's fields by position. Several neighbours share a type, such
// as the two flags, so swapping them would compile and mix up the state.
BuffKind Howls(SimManager& sm) {
    return {"howl",
            true,
            sm.howlBuffSelected,
            sm.selectedHowlBuffIndex,
            sm.howlBuffIsActive,
            sm.activeHowlBuffIndex,
            sm.howlBuffPanel,
            sm.howlSelectedSprite,
            sm.howlBuffLockPanels,
            sm.howlBuff_DescriptionLabels,
            sm.buff_HowlCurSelectionSprites,
            sm.activeHowlBuffPanel,
            sm.activeHowlBuffSprites,
            sm.activeHowlBuffCooldownIcon,
            sm.howlBuffAuruas,
            sm.curHowlAurua,
            SaveKeys::kSelectedHowlBuffIndex};
}

BuffKind Growls(SimManager& sm) {
    return {"growl",
            false,
            sm.growlBuffSelected,
            sm.selectedGrowlBuffIndex,
            sm.growlBuffIsActive,
            sm.activeGrowlBuffIndex,
            sm.growlBuffPanel,
            sm.growlSelectedSprite,
            sm.growlBuffLockPanels,
            sm.growlBuff_DescriptionLabels,
            sm.buff_GrowlCurSelectionSprites,
            sm.activeGrowlBuffPanel,
            sm.activeGrowlBuffSprites,
            sm.activeGrowlBuffCooldownIcon,
            sm.growlBuffAuruas,
            sm.curGrowlAurua,
            SaveKeys::kSelectedGrowlBuffIndex};
}

// Builds a field name that starts with the kind: "howl" and "BuffPanel" give "howlBuffPanel".
std::string Field(const BuffKind& kind, const char* rest) {
    return std::string(kind.name) + rest;
}

// Widgets are looked up on use: a kind's page, marks and panels may be bound before or after start-up.
void BindKind(platform::Scene& scene, BuffKind& kind) {
    // Fields with the kind in the middle of their name, capitalised, cannot be built from the
    // prefix and are written out in full for each kind.
    const bool howl = kind.howl;
    platform::BindHud(scene, kind.tabPanel, Field(kind, "BuffPanel"));
    platform::BindHud(scene, kind.tabSprite, Field(kind, "SelectedSprite"));
    platform::BindHud(scene, kind.lockPanels, Field(kind, "BuffLockPanels"));
    platform::BindHud(scene, kind.descriptions, Field(kind, "Buff_DescriptionLabels"));
    platform::BindHud(scene, kind.marks,
                      howl ? "buff_HowlCurSelectionSprites" : "buff_GrowlCurSelectionSprites");
    platform::BindHud(scene, kind.activePanel, howl ? "activeHowlBuffPanel" : "activeGrowlBuffPanel");
    platform::BindHud(scene, kind.activeSprites, howl ? "activeHowlBuffSprites" : "activeGrowlBuffSprites");
    platform::BindHud(scene, kind.cooldownIcon,
                      howl ? "activeHowlBuffCooldownIcon" : "activeGrowlBuffCooldownIcon");
}

// Lights at most one mark and resets the others; passing -1 lights none.
void DrawMarks(BuffKind& kind, int lit) {
    for (int i = 0; i < SimManager::kBuffCount; ++i)
        if (platform::Sprite* mark = kind.marks[static_cast<size_t>(i)].Get())
            mark->spriteName = i == lit ? "toggleLit" : "toggleNormal";
}

void Unlock(BuffKind& kind, int index) {
    // Above level 50 the unlock loop asks for indices past the last buff, and this is where they
    // are dropped.
    if (!IsBuffIndex(index))
        return;
    const size_t i = static_cast<size_t>(index);
    Show(kind.lockPanels[i].Get(), false);
    if (platform::Label* description = kind.descriptions[i].Get())
        description->SetEnabled(true);
}

} // namespace

// Each duration upgrade adds one second: with a base of 20 and 3 upgrades the buff runs 23
// seconds. The activation reads this once for its end timer, so an upgrade bought later counts
// from the next activation.
float SimManager::BuffDuration() const {
    return static_cast<float>(buffDurationTime) + static_cast<float>(buffDurationIncreaseAmount);
}

// ---------------------------------------------------------------------------------------------------------
// The page

void SimManager::ShowBuffPanel() {
    DeactivateAllPanels();
    Show(platform::BindHud(scene(), buffPanel, "buffPanel"), true);
    SetPlus(platform::BindHud(scene(), buff_PointsAvailable, "buff_PointsAvailable"), availableBuffPoints);
    // The page opens on the growl tab, whichever tab was showing last.
    ShowGrowlBuffs();
    UpdateEffectUpgrades();
    UpdateDurationUpgrades();
    Play2DAudio(uiClickSound);
}

namespace {

// Both kinds are bound before any change, so the hidden tab's panel and toggle are switched off
// even if this is their first use.
void ShowTab(platform::Scene& scene, BuffKind shown, BuffKind hidden) {
    BindKind(scene, shown);
    BindKind(scene, hidden);
    Show(shown.tabPanel.Get(), true);
    Show(hidden.tabPanel.Get(), false);
    if (platform::Sprite* toggle = shown.tabSprite.Get())
        toggle->spriteName = "toggleLit";
    if (platform::Sprite* toggle = hidden.tabSprite.Get())
        toggle->spriteName = "toggleNormal";
}

} // namespace

void SimManager::ShowGrowlBuffs() {
    ShowTab(scene(), Growls(*this), Howls(*this));
    Play2DAudio(uiClickSound);
}

void SimManager::ShowHowlBuffs() {
    ShowTab(scene(), Howls(*this), Growls(*this));
    Play2DAudio(uiClickSound);
}

// ---------------------------------------------------------------------------------------------------------
// Upgrades

void SimManager::SubtractBuffPoint() {
    // Keeps the count from going below zero; the new count is saved at once and drawn.
    if (availableBuffPoints <= 0)
        return;
    availableBuffPoints -= 1;
    store().SetInt(Keys().Played(SaveKeys::kAvailableBuffPoints), availableBuffPoints);
    SetPlus(platform::BindHud(scene(), buff_PointsAvailable, "buff_PointsAvailable"), availableBuffPoints);
}

void SimManager::IncreaseBuffEffect() {
    // Both limits are tested before anything changes, so a refused upgrade costs no point and
    // writes nothing.
    if (availableBuffPoints <= 0 || buffEffectIncreaseAmount >= kMaxBuffUpgrade)
        return;
    buffEffectIncreaseAmount += 1;
    store().SetInt(Keys().Played(SaveKeys::kBuffEffectIncreaseAmount), buffEffectIncreaseAmount);
    UpdateEffectUpgrades();
    // The point is taken after the upgrade has been stored. Taking it first and testing afterwards
    // would refuse the upgrade bought with the last point.
    SubtractBuffPoint();
}

void SimManager::IncreaseBuffDuration() {
    // Follows the same rules as the effect upgrade, with its own count and the same cap.
    if (availableBuffPoints <= 0 || buffDurationIncreaseAmount >= kMaxBuffUpgrade)
        return;
    buffDurationIncreaseAmount += 1;
    store().SetInt(Keys().Played(SaveKeys::kBuffDurationIncreaseAmount), buffDurationIncreaseAmount);
    UpdateDurationUpgrades();
    SubtractBuffPoint();
}

void SimManager::UpdateEffectUpgrades() {
    DrawPips(platform::BindHud(scene(), buff_effectIncreaseSprites, "buff_effectIncreaseSprites"),
             buffEffectIncreaseAmount);
    // The same formula is used in ApplyHowl and ApplyGrowl and has to stay equal to it, or the
    // page would promise another bonus than the horse gets. Three upgrades give 3 * 0.5 + 5, shown
    // as "+6.5%".
    const float bonus = static_cast<float>(buffEffectIncreaseAmount) * 0.5f + 5.0f;
    if (platform::Label* label = platform::BindHud(scene(), buff_effectAmountLabel, "buff_effectAmountLabel"))
        label->text = "+" + platform::ShortestFloatText(bonus) + "%";
}

void SimManager::UpdateDurationUpgrades() {
    DrawPips(platform::BindHud(scene(), buff_durationIncreaseSprites, "buff_durationIncreaseSprites"),
             buffDurationIncreaseAmount);
    // The sum is the one BuffDuration returns, kept as whole seconds for the text.
    if (platform::Label* label =
            platform::BindHud(scene(), buff_durationAmountLabel, "buff_durationAmountLabel"))
        label->text = "+" + std::to_string(buffDurationTime + buffDurationIncreaseAmount) + " sec";
}

// ---------------------------------------------------------------------------------------------------------
// Unlocking and choosing

void SimManager::UnlockHowlsAndGrowls() {
    BuffKind howls = Howls(*this);
    BuffKind growls = Growls(*this);
    BindKind(scene(), howls);
    BindKind(scene(), growls);
    // The last howl is the last of the ten to open, so once its lock is hidden there is nothing
    // left to do. If that lock is not bound, the loop simply runs again.
    platform::GameObject* lastLock = howls.lockPanels.back().Get();
    if ((lastLock && !lastLock->activeSelf()) || curLevel < kUnlockLevelStep)
        return;
    // Growls and howls take turns every five levels, a growl first.
    for (int i = 0; i < curLevel / kUnlockLevelStep; ++i) {
        // The loop replays the unlocks from the start, which also restores them after a load. At
        // level 25, i runs from 0 to 4 and opens growl 0, howl 0, growl 1, howl 1 and growl 2.
        // Opening a lock twice changes nothing.
        if (i % 2 == 0)
            UnlockGrowls(i / 2);
        else
            UnlockHowls((i - 1) / 2);
    }
}

// The argument is the index of the one buff to open, not a number of buffs.
void SimManager::UnlockHowls(int unlockCount) {
    BuffKind howls = Howls(*this);
    BindKind(scene(), howls);
    Unlock(howls, unlockCount);
}

void SimManager::UnlockGrowls(int unlockCount) {
    BuffKind growls = Growls(*this);
    BindKind(scene(), growls);
    Unlock(growls, unlockCount);
}

namespace {

// The page does not check the lock: a locked buff's button is covered by its lock panel.
void Select(SimManager& sm, BuffKind kind, int index) {
    if (!IsBuffIndex(index))
        return;
    BindKind(sm.scene(), kind);
    const std::string key = sm.Keys().Played(kind.selectionKey);
    // Choosing the selected buff again deselects it. The index is left as it was, so the flag has
    // to be read with it to know whether anything is selected.
    if (kind.selected && kind.selectedIndex == index) {
        // A running buff runs on until it ends.
        kind.selected = false;
        if (platform::Sprite* mark = kind.marks[static_cast<size_t>(index)].Get())
            mark->spriteName = "toggleNormal";
        // Removing the key is what makes the choice stay off after a load, since RestoreBuffPoints
        // selects whatever is stored.
        sm.store().DeleteKey(key);
        return;
    }
    // This changes the choice for the next activation; a buff already running keeps its own active
    // index.
    kind.selectedIndex = index;
    kind.selected = true;
    sm.store().SetInt(key, index);
    DrawMarks(kind, index);
}

} // namespace

void SimManager::SetHowlBuff(int howlIndex) {
    Select(*this, Howls(*this), howlIndex);
}

void SimManager::SetGrowlBuff(int growlIndex) {
    Select(*this, Growls(*this), growlIndex);
}

// ---------------------------------------------------------------------------------------------------------
// Activating and ending

namespace {

// What the played horse's stats 2, 3 and 4 add, as floats ready to be summed with a buff's bonus.
struct StatLevels {
    float s2, s3, s4;
};

StatLevels PlayedStats(const SimManager& sm) {
    const size_t p = static_cast<size_t>(ValidPackRecord(sm.curPackIndex));
    return {static_cast<float>(sm.stat_2_EffectIncreaseAmount[p]),
            static_cast<float>(sm.stat_3_EffectIncreaseAmount[p]),
            static_cast<float>(sm.stat_4_EffectIncreaseAmount[p])};
}

// The direct effect of a buff on the played horse: with the bonus on, or back to the stats alone.
void ApplyHowl(SimManager& sm, int index, bool on) {
    PlayerController* player = sm.curPlayer.Get();
    if (!player || index != kHowlRunSpeed)
        return;
    // The full total is worked out each time, not a difference, so applying twice does not add the
    // bonus twice. With 4 upgrades and a stat amount of 6, on passes 2 + 5 + 6 = 13 and off passes
    // 6.
    const float bonus = on ? static_cast<float>(sm.buffEffectIncreaseAmount) * 0.5f + 5.0f : 0.0f;
    player->SetRunSpeedModifier(bonus + PlayedStats(sm).s3, 100.0f);
}

void ApplyGrowl(SimManager& sm, int index, bool on) {
    PlayerController* player = sm.curPlayer.Get();
    if (!player)
        return;
    // The stats are part of both the on and the off value; leaving them out would drop the horse's
    // spent stat points when a buff ends.
    const StatLevels s = PlayedStats(sm);
    const float bonus = on ? static_cast<float>(sm.buffEffectIncreaseAmount) * 0.5f + 5.0f : 0.0f;
    switch (index) {
    case kGrowlAttackDamage:
        player->SetAttackDamageModifier(bonus + s.s2, 100.0f);
        // The damage is derived from the modifier only when computed; without this the bonus never lands.
        player->CalculateAttackDamage();
        break;
    // Stat 3 counts here and in the howl's run speed, so a change to it touches both kinds.
    case kGrowlAttackSpeed:
        player->SetAttackSpeed(bonus + s.s3, 100.0f);
        break;
    case kGrowlCritChance:
        player->SetCritChance(bonus + s.s4, 10.0f);
        break;
    // Life steal has no stat behind it: it is switched by the flag and takes the plain upgrade
    // count, not the bonus.
    case kGrowlLifeSteal:
        player->SetLifeSteal(on, sm.buffEffectIncreaseAmount);
        break;
    default:
        break;
    }
}

// Shows what the buff of the selected index wears: the active panel with its icon, and the aura.
void ShowActive(SimManager& sm, BuffKind kind, int index) {
    BindKind(sm.scene(), kind);
    Show(kind.activePanel.Get(), true);
    // The grid is laid out after the panel has changed state, here and in HideActive, so that the
    // layout follows the new state.
    Reposition(platform::BindHud(sm.scene(), sm.buffGrid, "buffGrid"));
    // Icon names count from 1: howl index 0 uses "howlbuff1".
    const std::string icon = std::string(kind.name) + "buff" + std::to_string(index + 1);
    for (platform::Ref<platform::Sprite>& sprite : kind.activeSprites)
        if (platform::Sprite* s = sprite.Get())
            s->spriteName = icon;
    // The index is used unchecked, so callers must have passed it through IsBuffIndex. The aura is
    // remembered for HideActive to switch off.
    kind.curAura = kind.auras[static_cast<size_t>(index)];
    Show(kind.curAura.Get(), true);
}

// Also works when nothing is showing: an empty aura or panel reference is skipped by Show.
void HideActive(SimManager& sm, BuffKind kind) {
    BindKind(sm.scene(), kind);
    Show(kind.activePanel.Get(), false);
    Reposition(platform::BindHud(sm.scene(), sm.buffGrid, "buffGrid"));
    Show(kind.curAura.Get(), false);
    kind.curAura.Reset();
}

// Runs from the delayed call, after ShowActive has switched the icon's panel on.
void StartCooldown(SimManager& sm, BuffKind kind) {
    BindKind(sm.scene(), kind);
    if (SkillButton* icon = kind.cooldownIcon.Get())
        icon->Fire(sm.BuffDuration());
}

} // namespace

// Every roar restarts the selected howl's full time, so a horse that keeps roaring keeps it running.
void SimManager::ActivateHowlBuff() {
    // Ending the old run first cancels its timer. Otherwise a roar 5 seconds into a 20 second buff
    // would still end after the remaining 15.
    if (howlBuffIsActive)
        EndActiveHowlBuff();
    if (!howlBuffSelected || !IsBuffIndex(selectedHowlBuffIndex))
        return;
    howlBuffIsActive = true;
    // The running index is kept apart from the selected one, so a new choice on the page does not
    // change which effect is undone at the end.
    activeHowlBuffIndex = selectedHowlBuffIndex;
    ShowActive(*this, Howls(*this), activeHowlBuffIndex);
    WM_INVOKE(StartHowlCooldown, kCooldownDelay);
    WM_INVOKE(EndActiveHowlBuff, BuffDuration());
    ApplyHowl(*this, activeHowlBuffIndex, true);
    UpdateStatsPanel();
}

void SimManager::ActivateGrowlBuff() {
    // The old growl's bonus has to come off before another goes on. After a change of choice from
    // attack speed to crit chance, the attack speed would otherwise keep its bonus.
    if (growlBuffIsActive)
        EndActiveGrowlBuff();
    if (!growlBuffSelected || !IsBuffIndex(selectedGrowlBuffIndex))
        return;
    growlBuffIsActive = true;
    activeGrowlBuffIndex = selectedGrowlBuffIndex;
    ShowActive(*this, Growls(*this), activeGrowlBuffIndex);
    WM_INVOKE(StartGrowlCooldown, kCooldownDelay);
    // The end is scheduled with the duration as it stands now.
    WM_INVOKE(EndActiveGrowlBuff, BuffDuration());
    ApplyGrowl(*this, activeGrowlBuffIndex, true);
    UpdateStatsPanel();
}

// Safe to call with nothing running (a switch of horse ends both kinds): then there is no effect to undo.
void SimManager::EndActiveHowlBuff() {
    // Both pending calls are cancelled, so an early end leaves no later call to end the next run
    // or to start a cooldown for a buff that is gone.
    WM_CANCEL_INVOKE(EndActiveHowlBuff);
    WM_CANCEL_INVOKE(StartHowlCooldown);
    // The flag and index are copied before the reset, because undoing the effect needs to know
    // which buff was running.
    const bool wasActive = howlBuffIsActive;
    const int index = activeHowlBuffIndex;
    howlBuffIsActive = false;
    activeHowlBuffIndex = -1;
    HideActive(*this, Howls(*this));
    if (!wasActive)
        return;
    ApplyHowl(*this, index, false);
    UpdateStatsPanel();
}

void SimManager::EndActiveGrowlBuff() {
    WM_CANCEL_INVOKE(EndActiveGrowlBuff);
    WM_CANCEL_INVOKE(StartGrowlCooldown);
    const bool wasActive = growlBuffIsActive;
    const int index = activeGrowlBuffIndex;
    growlBuffIsActive = false;
    activeGrowlBuffIndex = -1;
    // Panel and aura are cleared even when no growl was active; the horse's numbers are touched
    // just when one was.
    HideActive(*this, Growls(*this));
    if (!wasActive)
        return;
    // Passing false sets the affected number back to what the stats alone give.
    ApplyGrowl(*this, index, false);
    UpdateStatsPanel();
}

// A stat point spent while a buff runs sets the horse's numbers from the stats alone; without this the
// bonus would be gone for the rest of the buff's time.
void SimManager::ReapplyRunningBuffs() {
    // Runs with the active indices, not the selected ones, and leaves the timers and the panels as
    // they are.
    if (howlBuffIsActive)
        ApplyHowl(*this, activeHowlBuffIndex, true);
    if (growlBuffIsActive)
        ApplyGrowl(*this, activeGrowlBuffIndex, true);
}

void SimManager::StartHowlCooldown() {
    StartCooldown(*this, Howls(*this));
}

void SimManager::StartGrowlCooldown() {
    StartCooldown(*this, Growls(*this));
}

// ---------------------------------------------------------------------------------------------------------
// Restoring

void SimManager::RestoreBuffPoints() {
    const SaveKeys keys = Keys();
    platform::KeyValueStore& s = store();
    // Saved values are forced into range in memory: a negative point count becomes 0, and upgrades
    // are held between 0 and the cap. The save itself is not corrected here.
    availableBuffPoints = std::max(s.GetInt(keys.Played(SaveKeys::kAvailableBuffPoints)), 0);
    buffDurationIncreaseAmount =
        std::clamp(s.GetInt(keys.Played(SaveKeys::kBuffDurationIncreaseAmount)), 0, kMaxBuffUpgrade);
    buffEffectIncreaseAmount =
        std::clamp(s.GetInt(keys.Played(SaveKeys::kBuffEffectIncreaseAmount)), 0, kMaxBuffUpgrade);
    SetPlus(platform::BindHud(scene(), buff_PointsAvailable, "buff_PointsAvailable"), availableBuffPoints);
    UpdateEffectUpgrades();
    UpdateDurationUpgrades();
    // Uses curLevel, so the level must have been restored before this method is called.
    UnlockHowlsAndGrowls();

    // A restore selects what is stored, never toggles it off; a stored index outside the table selects
    // nothing and is left in the save as it is.
    for (BuffKind kind : {Howls(*this), Growls(*this)}) {
        // With the flag still set, selecting the stored index would count as a second press and
        // delete the key.
        kind.selected = false;
        BindKind(scene(), kind);
        DrawMarks(kind, -1);
        const std::string key = keys.Played(kind.selectionKey);
        // No key means no choice was made, or it was taken back; the marks have already been
        // cleared.
        if (!s.HasKey(key))
            continue;
        const int index = s.GetInt(key);
        if (!IsBuffIndex(index))
            continue;
        // Going through the normal setters lights the mark and stores the same index again.
        if (kind.howl)
            SetHowlBuff(index);
        else
            SetGrowlBuff(index);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Set-up

void SimManager::SetupBuffs() {
    platform::EntryPoints& entries = scene().entryPoints();
    entries.Register("ShowBuffPanel", this, &SimManager::ShowBuffPanel);
    entries.Register("ShowGrowlBuffs", this, &SimManager::ShowGrowlBuffs);
    entries.Register("ShowHowlBuffs", this, &SimManager::ShowHowlBuffs);
    entries.Register("IncreaseBuffEffect", this, &SimManager::IncreaseBuffEffect);
    entries.Register("IncreaseBuffDuration", this, &SimManager::IncreaseBuffDuration);
    // The buttons count from 1 to 5 and the tables from 0, so button 1 selects buff 0.
    entries.RegisterNumbered("SelectHowlBuff", 1, kBuffCount, this, [this](int n) { SetHowlBuff(n - 1); });
    entries.RegisterNumbered("SelectGrowlBuff", 1, kBuffCount, this, [this](int n) { SetGrowlBuff(n - 1); });

    // Descriptions are shown only once their buff is open; the locks themselves start closed in the layout.
    for (BuffKind kind : {Howls(*this), Growls(*this)}) {
        BindKind(scene(), kind);
        for (size_t i = 0; i < kind.descriptions.size(); ++i) {
            platform::GameObject* lock = kind.lockPanels[i].Get();
            // A description whose lock is not bound stays hidden, as if locked; Unlock enables it
            // when the buff opens.
            if (platform::Label* description = kind.descriptions[i].Get())
                description->SetEnabled(lock && !lock->activeSelf());
        }
    }

    // Puts points spent, choices and running buffs into the state dump, so the selected and the
    // active index can be compared there.
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(buffEffectIncreaseAmount);
        WM_DUMP(buffDurationTime);
        WM_DUMP(buffDurationIncreaseAmount);
        WM_DUMP(selectedHowlBuffIndex);
        WM_DUMP(selectedGrowlBuffIndex);
        WM_DUMP(howlBuffSelected);
        WM_DUMP(growlBuffSelected);
        WM_DUMP(howlBuffIsActive);
        WM_DUMP(growlBuffIsActive);
        WM_DUMP(activeHowlBuffIndex);
        WM_DUMP(activeGrowlBuffIndex);
        WM_DUMP(curHowlAurua);
        WM_DUMP(curGrowlAurua);
    });
}
