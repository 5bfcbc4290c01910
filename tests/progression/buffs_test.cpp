// Howl and growl buffs on the real game scene: unlocking by level, choosing and its stored key, upgrades
// and their labels, activation with its panel, aura and effects, and the end that undoes them.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/save_keys.h"
#include "platform/hud/hud.h"
#include "platform/hud/layout_grid.h"
#include "platform/hud/widget.h"
#include "player/skill_button.h"
#include "support/game.h"
#include "support/scenario.h"

namespace {

using nlohmann::json;

// The game plus readers that turn parts of the HUD into short strings, so one comparison covers a
// whole row of widgets and a failure prints the row. Values for the save have to be written before
// Begin, which starts the game and waits until the stored buffs are restored.
struct BuffGame : support::Game {
    SaveKeys keys{0, 0};
    // Writes the save and not the running game, so call it before Begin.
    void Level(int level) { store->SetInt(keys.Played(SaveKeys::kWolfLevel), level); }
    // Past the second start-up stage, which restores the buffs.
    void Begin() {
        Start();
        Seconds(0.5);
    }
    // Looked up on each call rather than kept, because a test may drop the host and start a new
    // one on the same save.
    platform::Hud& hud() { return platform::Hud::Of(scene()); }
    platform::GameObject* Widget(const std::string& field) { return hud().Find(field); }
    // Needs the parents to be active as well, so it answers whether the player could see the
    // widget. A missing widget counts as not shown.
    bool Shown(const std::string& field) {
        platform::GameObject* o = Widget(field);
        return o && o->activeInHierarchy();
    }
    // Looks at the widget's own flag only, so the state of a lock can be read while the page it
    // sits on is closed.
    bool ShownSelf(const std::string& field) {
        platform::GameObject* o = Widget(field);
        return o && o->activeSelf();
    }
    // Returns a marker instead of dereferencing null, so a wrong field name shows up as a readable
    // mismatch.
    std::string Sprite(const std::string& field) {
        auto* s = hud().Find<platform::Sprite>(field);
        return s ? s->spriteName : "<missing>";
    }
    std::string Text(const std::string& field) {
        auto* l = hud().Find<platform::Label>(field);
        return l ? l->text : "<missing>";
    }
    // A missing label counts as disabled, which Locks relies on to report it.
    bool LabelEnabled(const std::string& field) {
        auto* l = hud().Find<platform::Label>(field);
        return l && l->enabled();
    }
    // One letter per buff of a kind: 'o' open (lock hidden, description on), 'L' locked, '?' a mix.
    std::string Locks(const std::string& kind) {
        std::string out;
        for (int i = 0; i < SimManager::kBuffCount; ++i) {
            const std::string n = "[" + std::to_string(i) + "]";
            // A missing panel reads as not locked and a missing label as not described. Together
            // they give '?', so absent widgets cannot pass for an open or a locked buff.
            const bool locked = ShownSelf(kind + "BuffLockPanels" + n);
            const bool described = LabelEnabled(kind + "Buff_DescriptionLabels" + n);
            out += (!locked && described) ? 'o' : (locked && !described) ? 'L' : '?';
        }
        return out;
    }
    // One character per buff: 'x' for the chosen one, '.' for the others and '?' for any other
    // sprite or a missing one. The kind is capitalised here ("Growl"), unlike in Locks ("growl").
    std::string Marks(const std::string& kind) {
        std::string out;
        for (int i = 0; i < SimManager::kBuffCount; ++i) {
            const std::string s = Sprite("buff_" + kind + "CurSelectionSprites[" + std::to_string(i) + "]");
            out += s == "toggleLit" ? 'x' : s == "toggleNormal" ? '.' : '?';
        }
        return out;
    }
    // Draws one row of upgrade lamps in the same way, so three upgrades of ten read "xxx.......".
    std::string Pips(const std::string& row) {
        std::string out;
        for (int i = 0; i < SimManager::kMaxBuffUpgrade; ++i) {
            const std::string s = Sprite(row + "[" + std::to_string(i) + "]");
            out += s == "toggleLit" ? 'x' : s == "toggleNormal" ? '.' : '?';
        }
        return out;
    }
    // Gives stat levels to the played horse and lets its numbers follow them.
    void Stats(int s2, int s3, int s4) {
        // The amounts go to the manager as well as to the horse. Were only the horse told, a later
        // recomputation from the manager's figures, such as at the end of a buff, would lose them.
        // Index 0 is the founder, so this suits only tests that play it.
        sm().stat_2_EffectIncreaseAmount[0] = s2;
        sm().stat_3_EffectIncreaseAmount[0] = s3;
        sm().stat_4_EffectIncreaseAmount[0] = s4;
        horse().UpdateStatBoosters(0, s2, s3, s4);
    }
};

TEST(BuffUnlocks, EveryFiveLevelsAGrowlThenAHowlOpens) {
    struct Case {
        int level;
        const char* growls;
        const char* howls;
    };
    // Counting from 0, growl i opens at level 5 + 10 × i and howl i at 10 + 10 × i. At level 45
    // the last growl has just opened (5 + 40), while the last howl still waits for 50. Level 4
    // checks the step just below the first threshold.
    const Case cases[] = {
        {1, "LLLLL", "LLLLL"},  {4, "LLLLL", "LLLLL"},  {5, "oLLLL", "LLLLL"},  {10, "oLLLL", "oLLLL"},
        {15, "ooLLL", "oLLLL"}, {45, "ooooo", "ooooL"}, {50, "ooooo", "ooooo"}, {100, "ooooo", "ooooo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // A new game for each row, because a buff once opened stays open and would leak into the
        // next row.
        BuffGame g;
        g.Level(c.level);
        g.Begin();
        EXPECT_EQ(g.Locks("growl"), c.growls);
        EXPECT_EQ(g.Locks("howl"), c.howls);
    }
}

TEST(BuffUnlocks, ALevelUpOpensTheNextBuffAndNeverClosesOne) {
    BuffGame g;
    g.Level(9);
    g.Begin();
    EXPECT_EQ(g.Locks("howl"), "LLLLL");
    SimManager& sm = g.sm();
    // Gives exactly the experience still missing, so the horse rises by one level, from 9 to 10,
    // which is the threshold of the first howl.
    sm.GainExperience(sm.experienceToNextLevel - sm.curExperience, "");
    ASSERT_EQ(sm.curLevel, 10);
    EXPECT_EQ(g.Locks("growl"), "oLLLL");
    EXPECT_EQ(g.Locks("howl"), "oLLLL");
    // A lower level afterwards (playing a younger member) keeps what was opened.
    sm.curLevel = 4;
    // Run again at level 4, where a fresh game would have everything locked. The call may open
    // buffs but must not lock one again.
    sm.UnlockHowlsAndGrowls();
    EXPECT_EQ(g.Locks("howl"), "oLLLL");
}

TEST(BuffSelection, TheChosenBuffIsStoredAndChoosingItAgainClearsItAndItsKey) {
    BuffGame g;
    // At level 50 all ten buffs are open, so no choice below can fail because of a lock.
    g.Level(50);
    g.Begin();
    SimManager& sm = g.sm();
    const std::string growlKey = g.keys.Played(SaveKeys::kSelectedGrowlBuffIndex);
    const std::string howlKey = g.keys.Played(SaveKeys::kSelectedHowlBuffIndex);

    g.Call("ShowBuffPanel");
    EXPECT_TRUE(g.Shown("growlBuffPanel"));
    EXPECT_FALSE(g.Shown("howlBuffPanel"));
    EXPECT_EQ(g.Sprite("growlSelectedSprite"), "toggleLit");
    EXPECT_EQ(g.Sprite("howlSelectedSprite"), "toggleNormal");

    // The buttons count from 1 and the stored index from 0, so button 3 stores 2 and lights the
    // third mark.
    ASSERT_TRUE(g.hud().Press("SelectGrowlBuff3"));
    EXPECT_TRUE(sm.growlBuffSelected);
    EXPECT_EQ(sm.selectedGrowlBuffIndex, 2);
    // The default of −1 tells a missing key from a stored 0, which is a valid choice.
    EXPECT_EQ(g.store->GetInt(growlKey, -1), 2);
    EXPECT_EQ(g.Marks("Growl"), "..x..");
    ASSERT_TRUE(g.hud().Press("SelectGrowlBuff5"));
    EXPECT_EQ(g.store->GetInt(growlKey, -1), 4);
    EXPECT_EQ(g.Marks("Growl"), "....x");
    // The same button works as a switch. The second press removes the key altogether instead of
    // storing a value that means "none".
    ASSERT_TRUE(g.hud().Press("SelectGrowlBuff5"));
    EXPECT_FALSE(sm.growlBuffSelected);
    EXPECT_FALSE(g.store->HasKey(growlKey));
    EXPECT_EQ(g.Marks("Growl"), ".....");

    g.Call("ShowHowlBuffs");
    EXPECT_TRUE(g.Shown("howlBuffPanel"));
    EXPECT_FALSE(g.Shown("growlBuffPanel"));
    EXPECT_EQ(g.Sprite("howlSelectedSprite"), "toggleLit");
    EXPECT_EQ(g.Sprite("growlSelectedSprite"), "toggleNormal");
    ASSERT_TRUE(g.hud().Press("SelectHowlBuff2"));
    EXPECT_EQ(g.store->GetInt(howlKey, -1), 1);
    EXPECT_EQ(g.Marks("Howl"), ".x...");
    EXPECT_EQ(g.Marks("Growl"), ".....") << "each kind keeps its own marks";

    // After a reload the howl is chosen again and no growl is.
    g.host.reset();
    g.Begin();
    EXPECT_TRUE(g.sm().howlBuffSelected);
    EXPECT_EQ(g.sm().selectedHowlBuffIndex, 1);
    EXPECT_FALSE(g.sm().growlBuffSelected);
    EXPECT_EQ(g.Marks("Howl"), ".x...");
    EXPECT_EQ(g.Marks("Growl"), ".....");
}

TEST(BuffSelection, AStoredIndexOutsideTheTableSelectsNothingAndStaysInTheSave) {
    // One value just below the table, one just past its five entries and one far outside.
    for (int stored : {-1, 5, 1000}) {
        SCOPED_TRACE(stored);
        BuffGame g;
        g.Level(50);
        const std::string key = g.keys.Played(SaveKeys::kSelectedHowlBuffIndex);
        g.store->SetInt(key, stored);
        g.Begin();
        EXPECT_FALSE(g.sm().howlBuffSelected);
        EXPECT_EQ(g.Marks("Howl"), ".....");
        // The value is ignored but neither erased nor corrected, so loading alone does not change
        // the save.
        EXPECT_EQ(g.store->GetInt(key), stored);
        // With nothing selected, the activation must do nothing rather than use the stored index.
        g.sm().ActivateHowlBuff();
        EXPECT_FALSE(g.sm().howlBuffIsActive);
    }
}

// The effect shown is 5 + 0.5 × upgrades in percent and the duration 15 + upgrades in seconds, so
// one effect upgrade gives 5.5 % and four duration upgrades 19 s. Each bought upgrade costs one
// point.
TEST(BuffUpgrades, PointsBuyEffectAndDurationUpToTenWithTheirLabelsAndPips) {
    BuffGame g;
    g.Level(50);
    g.store->SetInt(g.keys.Played(SaveKeys::kAvailableBuffPoints), 20);
    g.Begin();
    SimManager& sm = g.sm();
    g.Call("ShowBuffPanel");
    EXPECT_EQ(g.Text("buff_PointsAvailable"), "+20");
    EXPECT_EQ(g.Text("buff_effectAmountLabel"), "+5%");
    EXPECT_EQ(g.Text("buff_durationAmountLabel"), "+15 sec");

    struct Step {
        const char* entry;
        int times;
        const char* effectLabel;
        const char* effectPips;
        const char* durationLabel;
        int points;
    };
    // The steps build on one another. The points go 20 − 1 − 4 − 4 − 5 = 6, the three presses at
    // the top cost nothing, and the last six raise the duration from 4 to 10 upgrades. Each row
    // states the totals after its presses, not the change.
    const Step steps[] = {
        {"IncreaseBuffEffect", 1, "+5.5%", "x.........", "+15 sec", 19},
        {"IncreaseBuffEffect", 4, "+7.5%", "xxxxx.....", "+15 sec", 15},
        {"IncreaseBuffDuration", 4, "+7.5%", "xxxxx.....", "+19 sec", 11},
        {"IncreaseBuffEffect", 5, "+10%", "xxxxxxxxxx", "+19 sec", 6},
        // At the top an upgrade spends nothing.
        {"IncreaseBuffEffect", 3, "+10%", "xxxxxxxxxx", "+19 sec", 6},
        {"IncreaseBuffDuration", 6, "+10%", "xxxxxxxxxx", "+25 sec", 0},
        // Without points nothing is bought.
        {"IncreaseBuffDuration", 1, "+10%", "xxxxxxxxxx", "+25 sec", 0},
    };
    for (const Step& s : steps) {
        // Press must succeed even when the upgrade is refused: the button still answers, and the
        // checks below show that nothing was spent.
        for (int i = 0; i < s.times; ++i)
            ASSERT_TRUE(g.hud().Press(s.entry));
        SCOPED_TRACE(std::string(s.entry) + " to " + s.effectLabel + " " + s.durationLabel);
        EXPECT_EQ(g.Text("buff_effectAmountLabel"), s.effectLabel);
        EXPECT_EQ(g.Pips("buff_effectIncreaseSprites"), s.effectPips);
        EXPECT_EQ(g.Text("buff_durationAmountLabel"), s.durationLabel);
        // The same number is checked in memory, on the label and in the save, so a purchase that
        // forgets one of the three is caught.
        EXPECT_EQ(sm.availableBuffPoints, s.points);
        EXPECT_EQ(g.Text("buff_PointsAvailable"), "+" + std::to_string(s.points));
        EXPECT_EQ(g.store->GetInt(g.keys.Played(SaveKeys::kAvailableBuffPoints)), s.points);
        EXPECT_EQ(g.store->GetInt(g.keys.Played(SaveKeys::kBuffEffectIncreaseAmount)),
                  sm.buffEffectIncreaseAmount);
        EXPECT_EQ(g.store->GetInt(g.keys.Played(SaveKeys::kBuffDurationIncreaseAmount)),
                  sm.buffDurationIncreaseAmount);
    }
    EXPECT_EQ(g.Pips("buff_durationIncreaseSprites"), "xxxxxxxxxx");

    // Tampered upgrades read inside 0..10.
    g.host.reset();
    g.store->SetInt(g.keys.Played(SaveKeys::kBuffEffectIncreaseAmount), 99);
    g.store->SetInt(g.keys.Played(SaveKeys::kBuffDurationIncreaseAmount), -3);
    g.Begin();
    // Values outside the range go to its nearer end: 99 becomes 10 and −3 becomes 0.
    EXPECT_EQ(g.sm().buffEffectIncreaseAmount, 10);
    EXPECT_EQ(g.sm().buffDurationIncreaseAmount, 0);
}

// What each buff with a direct effect does to the horse's numbers while it runs, and that its end puts
// back what the stats alone give.
TEST(BuffEffects, EachDirectEffectIsAppliedWhileActiveAndUndoneAtTheEnd) {
    // One row per buff, with a member pointer naming the number it changes. The bonus B is added
    // to the stat before the division: howl 0 with E = 10 has B = 10 and gives 1 + (4 + 10) / 100
    // = 1.14. The crit growl divides by ten, so 1 + (2 + 5) / 10 = 1.7.
    struct Case {
        bool howl;
        int index;
        int effect; // E
        float PlayerController::*field;
        float during, after;
    };
    // Stats s2 = 3, s3 = 4, s4 = 2; B = E × 0.5 + 5.
    const Case cases[] = {
        {true, 0, 0, &PlayerController::runSpeedModifier, 1.09f, 1.04f},
        {true, 0, 10, &PlayerController::runSpeedModifier, 1.14f, 1.04f},
        {false, 0, 0, &PlayerController::attackDamageModifier, 1.08f, 1.03f},
        {false, 1, 4, &PlayerController::attackSpeedModifier, 1.11f, 1.04f},
        {false, 3, 0, &PlayerController::critChanceModifier, 1.7f, 1.2f},
    };
    BuffGame g;
    g.Level(50);
    g.Begin();
    SimManager& sm = g.sm();
    g.Stats(3, 4, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.howl ? "howl " : "growl ") + std::to_string(c.index) + " E " +
                     std::to_string(c.effect));
        // Set before the activation, so the buff starts with this row's strength.
        sm.buffEffectIncreaseAmount = c.effect;
        PlayerController& horse = g.horse();
        if (c.howl) {
            sm.SetHowlBuff(c.index);
            sm.ActivateHowlBuff();
        } else {
            sm.SetGrowlBuff(c.index);
            sm.ActivateGrowlBuff();
        }
        EXPECT_FLOAT_EQ(horse.*c.field, c.during);
        // Checks both sides of the end. Without duration upgrades a buff lasts 15 s, so it still
        // runs at 14.9 s and is over at 15.1 s.
        g.Seconds(14.9);
        EXPECT_FLOAT_EQ(horse.*c.field, c.during);
        g.Seconds(0.2);
        EXPECT_FLOAT_EQ(horse.*c.field, c.after);
        EXPECT_FALSE(sm.howlBuffIsActive);
        EXPECT_FALSE(sm.growlBuffIsActive);
        // Clear the selection for the next case.
        if (c.howl)
            sm.SetHowlBuff(c.index);
        else
            sm.SetGrowlBuff(c.index);
    }

    // Growl 4 turns life steal on with the effect's strength, and off again.
    sm.buffEffectIncreaseAmount = 6;
    // With six upgrades the bonus B would be 8, but life steal receives the raw upgrade count, 6.
    sm.SetGrowlBuff(4);
    sm.ActivateGrowlBuff();
    EXPECT_TRUE(g.horse().lifeStealActive);
    EXPECT_EQ(g.horse().lifeStealEffectStrength, 6);
    g.Seconds(15.1);
    EXPECT_FALSE(g.horse().lifeStealActive);
}

// Damage is a stored whole number and not worked out on reading, so it has to be recomputed at the
// start and again at the end of the buff, and the stats label with it.
TEST(BuffEffects, TheAttackGrowlRecomputesTheDamageWhenAppliedAndWhenItEnds) {
    BuffGame g;
    g.Level(30);
    g.Begin();
    SimManager& sm = g.sm();
    g.Stats(3, 0, 0);
    PlayerController& horse = g.horse();
    // At level 30 the factor is 29 / 5 + 1 = 6.8. The damage is then 1.03 × 17 = 17.51, cut to 17,
    // and with the buff 1.08 × 17 = 18.36, cut to 18.
    const float levelFactor = (30.0f - 1.0f) / 5.0f + 1.0f;
    const int base = static_cast<int>(1.03f * 2.5f * levelFactor);
    ASSERT_EQ(horse.attackDamage, base);
    sm.SetGrowlBuff(0);
    sm.ActivateGrowlBuff();
    EXPECT_FLOAT_EQ(horse.attackDamageModifier, 1.08f);
    EXPECT_EQ(horse.attackDamage, static_cast<int>(1.08f * 2.5f * levelFactor));
    // Cutting off the fraction could hide a small bonus. This makes sure the level and stats used
    // here give two different whole numbers.
    EXPECT_GT(horse.attackDamage, base);
    EXPECT_EQ(g.Text("stats_attackLabel"), std::to_string(horse.attackDamage));
    g.Seconds(15.1);
    EXPECT_FLOAT_EQ(horse.attackDamageModifier, 1.03f);
    EXPECT_EQ(horse.attackDamage, base);
    EXPECT_EQ(g.Text("stats_attackLabel"), std::to_string(base));
}

// The end undoes the buff that was activated, even when another was chosen while it ran.
TEST(BuffEffects, ChoosingAnotherBuffWhileOneRunsUndoesTheOneThatRan) {
    BuffGame g;
    g.Level(50);
    g.Begin();
    SimManager& sm = g.sm();
    g.Stats(3, 4, 0);
    PlayerController& horse = g.horse();

    sm.SetGrowlBuff(0);
    sm.ActivateGrowlBuff();
    ASSERT_FLOAT_EQ(horse.attackDamageModifier, 1.08f);
    sm.SetGrowlBuff(1); // attack speed, chosen while the damage growl runs
    EXPECT_FLOAT_EQ(horse.attackSpeedModifier, 1.04f) << "a choice alone applies nothing";
    g.Seconds(15.1);
    // Back from 1.08 to 1.03. Had the end followed the current choice, attack speed, the damage
    // bonus would have stayed.
    EXPECT_FLOAT_EQ(horse.attackDamageModifier, 1.03f);
    EXPECT_FLOAT_EQ(horse.attackSpeedModifier, 1.04f);

    // Clearing the selection keeps a running buff until its time is up.
    sm.SetHowlBuff(0);
    sm.ActivateHowlBuff();
    // The second call with the same index clears the choice, as the button does, while the howl
    // goes on running.
    sm.SetHowlBuff(0);
    EXPECT_FALSE(sm.howlBuffSelected);
    EXPECT_TRUE(sm.howlBuffIsActive);
    // Still 1 + (4 + 5) / 100, the run stat of 4 plus the howl's bonus of 5.
    EXPECT_FLOAT_EQ(horse.runSpeedModifier, 1.09f);
    g.Seconds(15.1);
    EXPECT_FALSE(sm.howlBuffIsActive);
    EXPECT_FLOAT_EQ(horse.runSpeedModifier, 1.04f);
    // With nothing chosen a roar starts nothing.
    sm.ActivateHowlBuff();
    EXPECT_FALSE(sm.howlBuffIsActive);
}

// The buffs read where they act (experience, hunger, energy, healing, blows, the stats figures) follow the
// buff that was activated: a choice made while it runs neither moves its effect nor starts the new one's.
TEST(BuffEffects, TheBuffsReadElsewhereFollowTheActivatedBuffNotTheChoice) {
    using Probe = bool (*)(BuffGame&); // whether that buff's effect shows now
    // Compares what arrives with the 1000 given, so the bonus shows as a surplus.
    const Probe experience = [](BuffGame& g) {
        SimManager& sm = g.sm();
        const int before = sm.curExperience;
        sm.GainExperience(1000, "");
        return sm.curExperience - before > 1000;
    };
    // Sets hunger to drain and runs a single fixed step. It can rise only if the running howl
    // overrides the drain.
    const Probe feeding = [](BuffGame& g) {
        SimManager& sm = g.sm();
        sm.loseHunger = true;
        sm.gainHunger = false;
        sm.hungerAmount = 0.5f;
        sm.FixedUpdate();
        return sm.hungerAmount > 0.5f;
    };
    // One fixed step normally takes the full energyLoseSpeed. The factor 0.99 keeps a rounding
    // difference from passing for a reduced drain.
    const Probe energy = [](BuffGame& g) {
        SimManager& sm = g.sm();
        sm.loseEnergy = true;
        sm.gainEnergy = false;
        sm.energyAmount = 0.5f;
        sm.FixedUpdate();
        return 0.5f - sm.energyAmount < sm.energyLoseSpeed * 0.99f;
    };
    // Health starts at 100 and 100 damage is reported, so only an active life steal howl takes it
    // past 200. Health is then refilled, so that the next probe starts from a known state.
    const Probe lifeSteal = [](BuffGame& g) {
        SimManager& sm = g.sm();
        sm.curHealth = 100;
        sm.LifestealHealthGain(100);
        const bool on = sm.curHealth > 200;
        sm.curHealth = sm.maxHealth;
        return on;
    };
    // Needs both signs at once: a blow of 100 costs less than 100, and the panel shows the growl's
    // 5 %. Health is refilled between the two.
    const Probe defence = [](BuffGame& g) {
        SimManager& sm = g.sm();
        sm.curHealth = sm.maxHealth;
        sm.DamagePlayer(100, true);
        const bool on = sm.maxHealth - sm.curHealth < 100;
        sm.curHealth = sm.maxHealth;
        sm.UpdateStatsPanel();
        return on && g.Text("stats_defenseLabel") == "%5";
    };
    // The panel is refreshed first, because the label shows the last computed figure. The base of
    // 5 % times 1.5 gives 7.5.
    const Probe crit = [](BuffGame& g) {
        g.sm().UpdateStatsPanel();
        return g.Text("stats_critLabel") == "%7.5";
    };
    struct Case {
        bool howl;
        int running, chosen;
        Probe runningShows, chosenShows;
    };
    // Each pair appears in both directions, so each of the six buffs is tested once as the running
    // one and once as the one merely chosen.
    const Case cases[] = {
        {true, 1, 4, experience, lifeSteal}, {true, 4, 1, lifeSteal, experience},
        {true, 2, 3, feeding, energy},       {true, 3, 2, energy, feeding},
        {false, 2, 3, defence, crit},        {false, 3, 2, crit, defence},
    };
    BuffGame g;
    g.Level(50);
    g.Begin();
    SimManager& sm = g.sm();
    // The exact figures in the probes count on stat 1 adding nothing, so this is asserted rather
    // than assumed.
    ASSERT_EQ(sm.stat_1_EffectIncreaseAmount[0], 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.howl ? "howl " : "growl ") + std::to_string(c.running) + " running, " +
                     std::to_string(c.chosen) + " chosen");
        // Choosing works as a switch, so the order below matters: one call selects, a call with
        // another index moves the choice, and a repeated index clears it.
        auto choose = [&](int index) { c.howl ? sm.SetHowlBuff(index) : sm.SetGrowlBuff(index); };
        choose(c.running);
        c.howl ? sm.ActivateHowlBuff() : sm.ActivateGrowlBuff();
        EXPECT_TRUE(c.runningShows(g));
        choose(c.chosen);
        EXPECT_TRUE(c.runningShows(g)) << "the running buff lost its effect to the choice";
        EXPECT_FALSE(c.chosenShows(g)) << "a choice alone started its effect";
        // Ends the buff directly instead of waiting out its time. The choice is still set at this
        // point, and it must not take over the effect.
        c.howl ? sm.EndActiveHowlBuff() : sm.EndActiveGrowlBuff();
        EXPECT_FALSE(c.runningShows(g));
        EXPECT_FALSE(c.chosenShows(g));
        choose(c.chosen); // clears the choice for the next case
    }
}

// A stat point spent while buffs run keeps their bonus on top of the new stats, and their end leaves the
// new stats alone.
TEST(BuffEffects, AStatPointSpentWhileABuffRunsKeepsItsBonus) {
    BuffGame g;
    g.Level(50);
    g.store->SetInt(g.keys.Played(SaveKeys::kAvailableStatPoints), 5);
    g.Begin();
    SimManager& sm = g.sm();
    PlayerController& horse = g.horse();
    // No stat points are spent yet, so each modifier starts at 1 + 5 / 100 = 1.05 from the buff
    // alone.
    sm.SetGrowlBuff(0);
    sm.SetHowlBuff(0);
    sm.ActivateGrowlBuff();
    sm.ActivateHowlBuff();
    ASSERT_FLOAT_EQ(horse.attackDamageModifier, 1.05f);
    ASSERT_FLOAT_EQ(horse.runSpeedModifier, 1.05f);

    // The second stat raises damage to 1 + (1 + 5) / 100 = 1.06. The third raises both speeds, but
    // only the run speed also carries a running buff.
    g.Call("IncreaseStat2");
    g.Call("IncreaseStat3");
    EXPECT_FLOAT_EQ(horse.attackDamageModifier, 1.06f);
    // At level 50 this is 1.06 × 2.5 × 10.8 = 28.62, cut to 28.
    EXPECT_EQ(horse.attackDamage, static_cast<int>(1.06f * 2.5f * ((50.0f - 1.0f) / 5.0f + 1.0f)));
    EXPECT_FLOAT_EQ(horse.runSpeedModifier, 1.06f);
    EXPECT_FLOAT_EQ(horse.attackSpeedModifier, 1.01f) << "the attack speed growl is not running";

    // The end takes away only the buff's 5 and leaves the point just spent, so 1.06 becomes 1.01
    // and not 1.
    g.Seconds(15.1);
    EXPECT_FLOAT_EQ(horse.attackDamageModifier, 1.01f);
    EXPECT_FLOAT_EQ(horse.runSpeedModifier, 1.01f);
}

// Each row waits until 0.1 s before the expected end and then until 0.1 s after it, so a buff that
// ends early fails as surely as one that ends late.
TEST(BuffTiming, ABuffRunsItsDurationAndEveryActivationRestartsIt) {
    struct Case {
        int duration;      // D
        float secondAfter; // a second growl this long after the first; 0 for none
        float endsAfter;   // seconds after the first growl
    };
    // Without a second growl the end comes after 15 + D seconds. In the last row the second growl
    // at 5 s starts a new 15 s, so the end moves to 20 s.
    const Case cases[] = {{0, 0.0f, 15.0f}, {4, 0.0f, 19.0f}, {10, 0.0f, 25.0f}, {0, 5.0f, 20.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("D " + std::to_string(c.duration) + " again after " + std::to_string(c.secondAfter));
        BuffGame g;
        g.Level(10);
        g.store->SetInt(g.keys.Played(SaveKeys::kBuffDurationIncreaseAmount), c.duration);
        g.Begin();
        SimManager& sm = g.sm();
        sm.SetGrowlBuff(0);
        sm.ActivateGrowlBuff();
        if (c.secondAfter > 0.0f) {
            g.Seconds(c.secondAfter);
            sm.ActivateGrowlBuff();
        }
        // In the last row this waits 14.9 s after the second growl, well past the 15 s mark of the
        // first. An end left over from the first activation would show here.
        g.Seconds(c.endsAfter - c.secondAfter - 0.1f);
        EXPECT_TRUE(sm.growlBuffIsActive);
        EXPECT_TRUE(g.Shown("activeGrowlBuffPanel"));
        g.Seconds(0.2);
        EXPECT_FALSE(sm.growlBuffIsActive);
        EXPECT_FALSE(g.Shown("activeGrowlBuffPanel"));
    }
}

TEST(BuffDisplay, TheActivePanelsIconsCooldownsAndAurasFollowTheRunningBuffs) {
    BuffGame g;
    g.Level(50);
    g.Begin();
    SimManager& sm = g.sm();
    // The grid counts the panels it has laid out, which shows whether a hidden panel also gives up
    // its place.
    auto* grid = g.hud().Find<platform::LayoutGrid>("buffGrid");
    ASSERT_NE(grid, nullptr);
    // The auras hang on the horse under these names, in buff order.
    for (int i = 0; i < SimManager::kBuffCount; ++i) {
        // Stops the test on a missing aura, since the names are read through the reference right
        // below.
        ASSERT_NE(sm.howlBuffAuruas[static_cast<size_t>(i)].Get(), nullptr);
        EXPECT_EQ(sm.howlBuffAuruas[static_cast<size_t>(i)]->name(), "PlayerHowlAura" + std::to_string(i));
        EXPECT_EQ(sm.growlBuffAuruas[static_cast<size_t>(i)]->name(), "PlayerGrowlAura" + std::to_string(i));
    }
    // Searches both kinds by name and skips empty references. An unknown name gives false, so the
    // EXPECT_TRUE checks are the ones that prove the names are right.
    auto aura = [&](const std::string& name) {
        for (auto* list : {&sm.howlBuffAuruas, &sm.growlBuffAuruas})
            for (platform::ObjectRef& o : *list)
                if (o && o->name() == name)
                    return o->activeSelf();
        return false;
    };

    sm.SetGrowlBuff(2);
    sm.ActivateGrowlBuff();
    EXPECT_TRUE(g.Shown("activeGrowlBuffPanel"));
    EXPECT_FALSE(g.Shown("activeHowlBuffPanel"));
    EXPECT_EQ(grid->laidOutCount(), 1);
    // Sprite names count from 1, so buff index 2 shows "growlbuff3". The aura names count from 0.
    EXPECT_EQ(g.Sprite("activeGrowlBuffSprites[0]"), "growlbuff3");
    EXPECT_TRUE(aura("PlayerGrowlAura2"));
    EXPECT_FALSE(aura("PlayerGrowlAura0"));

    // Starts the howl 5 s after the growl, so the two cooldowns must differ: 15 s for the new one
    // and about 10 s left on the first.
    g.Seconds(5);
    sm.SetHowlBuff(4);
    sm.ActivateHowlBuff();
    // Gives the grid and the icons a moment to update. The tolerance on the growl's remaining time
    // covers these frames.
    g.Frames(2);
    EXPECT_EQ(grid->laidOutCount(), 2);
    EXPECT_EQ(g.Sprite("activeHowlBuffSprites[0]"), "howlbuff5");
    EXPECT_TRUE(aura("PlayerHowlAura4"));
    auto* howlIcon = g.hud().Find<SkillButton>("activeHowlBuffCooldownIcon");
    auto* growlIcon = g.hud().Find<SkillButton>("activeGrowlBuffCooldownIcon");
    ASSERT_NE(howlIcon, nullptr);
    ASSERT_NE(growlIcon, nullptr);
    EXPECT_TRUE(howlIcon->isCooling);
    EXPECT_FLOAT_EQ(howlIcon->coolTimeMax, 15.0f);
    EXPECT_NEAR(growlIcon->coolTime, 10.0f, 0.1f);

    // A new growl with another buff chosen swaps the aura and the icon.
    sm.SetGrowlBuff(0);
    sm.ActivateGrowlBuff();
    EXPECT_FALSE(aura("PlayerGrowlAura2"));
    EXPECT_TRUE(aura("PlayerGrowlAura0"));
    EXPECT_EQ(g.Sprite("activeGrowlBuffSprites[0]"), "growlbuff1");

    // The growl was restarted shortly after the howl began, so 15.1 s from here is past the end of
    // both.
    g.Seconds(15.1);
    EXPECT_FALSE(g.Shown("activeGrowlBuffPanel"));
    EXPECT_FALSE(g.Shown("activeHowlBuffPanel"));
    EXPECT_EQ(grid->laidOutCount(), 0);
    for (int i = 0; i < SimManager::kBuffCount; ++i) {
        EXPECT_FALSE(aura("PlayerHowlAura" + std::to_string(i)));
        EXPECT_FALSE(aura("PlayerGrowlAura" + std::to_string(i)));
    }
}

// The feeding howl keeps hunger and thirst climbing however they were draining, until it ends.
TEST(BuffEffects, TheFeedingHowlRefillsHungerAndThirstWhileItRuns) {
    BuffGame g;
    // Level 30 is the threshold of the howl at index 2, the one used here.
    g.Level(30);
    g.Begin();
    SimManager& sm = g.sm();
    // Sets both needs to drain, so a rise during the howl can only come from the howl itself.
    sm.loseHunger = sm.loseThirst = true;
    sm.gainHunger = sm.gainThirst = false;
    sm.hungerAmount = sm.thirstAmount = 0.5f;
    sm.SetHowlBuff(2);
    sm.ActivateHowlBuff();
    g.Seconds(5);
    EXPECT_GT(sm.hungerAmount, 0.5f);
    EXPECT_GT(sm.thirstAmount, 0.5f);
    g.Seconds(10.1);
    ASSERT_FALSE(sm.howlBuffIsActive);
    // Measured only once the howl is over. The two seconds that follow must show both falling
    // again, since the draining state was not cleared.
    const float hunger = sm.hungerAmount, thirst = sm.thirstAmount;
    g.Seconds(2);
    EXPECT_LT(sm.hungerAmount, hunger);
    EXPECT_LT(sm.thirstAmount, thirst);
}

TEST(BuffSwitching, PlayingAsAnotherHorseEndsTheRunningBuffsWithTheirEffects) {
    BuffGame g;
    // The member is written to the save before the start, with a growl of its own. At level 20
    // growl 1 is open, as it needs 15.
    g.store->SetInt(g.keys.HasMate(0), 1);
    g.store->SetInt(g.keys.Member(1, SaveKeys::kWolfLevel), 20);
    g.store->SetInt(g.keys.Member(1, SaveKeys::kSelectedGrowlBuffIndex), 1);
    g.Level(20);
    g.Begin();
    SimManager& sm = g.sm();
    g.Stats(3, 4, 0);
    // The founder runs growl 0 and howl 0, both different from the member's stored choice, so a
    // leftover would be recognisable.
    sm.SetGrowlBuff(0);
    sm.SetHowlBuff(0);
    sm.ActivateGrowlBuff();
    sm.ActivateHowlBuff();
    ASSERT_TRUE(sm.growlBuffIsActive && sm.howlBuffIsActive);

    // The switch must end the buffs at once. The modifiers below are back at 1 without any time
    // having passed for a normal end.
    g.Call("PlayAsDog1");
    ASSERT_EQ(sm.curPackIndex, 1);
    EXPECT_FALSE(sm.growlBuffIsActive);
    EXPECT_FALSE(sm.howlBuffIsActive);
    EXPECT_FALSE(g.Shown("activeGrowlBuffPanel"));
    EXPECT_FALSE(g.Shown("activeHowlBuffPanel"));
    // The member's own numbers (no stat points) and its own choice.
    EXPECT_FLOAT_EQ(g.horse().attackDamageModifier, 1.0f);
    EXPECT_FLOAT_EQ(g.horse().runSpeedModifier, 1.0f);
    // The member's choice is loaded from its own keys but not started. Its attack speed therefore
    // stays at 1 even after the wait below.
    EXPECT_TRUE(sm.growlBuffSelected);
    EXPECT_EQ(sm.selectedGrowlBuffIndex, 1);
    EXPECT_FALSE(sm.howlBuffSelected);
    // The founder's ended buffs never fire later on the member.
    g.Seconds(16);
    EXPECT_FLOAT_EQ(g.horse().attackDamageModifier, 1.0f);
    EXPECT_FLOAT_EQ(g.horse().attackSpeedModifier, 1.0f);
}

TEST(BuffScenario, AGrowlAndAHowlChosenOnThePageShowOnTheStatsAndEnd) {
    // Declared first and so destroyed last: the host lets go of the store and the store of its
    // file before the directory goes away.
    support::TempDir dir{"wm-buffs-"};
    std::unique_ptr<platform::KeyValueStore> store = platform::OpenSqliteStore(dir.File("save.db"));
    store->SetInt(SaveKeys(0, 0).Slot(SaveKeys::kCustomizedWolf), 1);
    // At level 40 the fourth growl (35) and the first howl (10) are both open, so the script's two
    // choices are accepted.
    store->SetInt(SaveKeys(0, 0).Played(SaveKeys::kWolfLevel), 40);
    app::HeadlessHost host(*store, 3);
    // The growl starts 1 s before the howl. After the waits of 0.5 and 15 s the growl is 16.5 s
    // old and the howl 15.5 s, so the last two dumps find both finished.
    std::vector<json> dumps = support::RunScenario(host, R"(wait 0.5
dump state
press ToggleHUDPanel
press ShowBuffPanel
press SelectGrowlBuff4
press ShowHowlBuffs
press SelectHowlBuff1
press ShowAttributesPanel
dump hud
press ToggleHUDPanel
press Growl
wait 1
press Roar
wait 0.5
dump hud
dump state
wait 15
dump hud
dump state
)");
    // The dumps come in script order: state, hud, hud, state, hud, state. The count is asserted
    // because they are read by position below.
    ASSERT_EQ(dumps.size(), 6u);
    const json& before = dumps[0]["state"];
    const json& chosen = dumps[1]["hud"];
    const json& activeHud = dumps[2]["hud"];
    const json& active = dumps[3]["state"];
    const json& endedHud = dumps[4]["hud"];
    const json& ended = dumps[5]["state"];
    // These helpers fall back to an empty text or false when a widget's entry lacks the value, so
    // a gap fails the comparison instead of throwing.
    auto sprite = [](const json& hud, const std::string& field) { return hud[field].value("sprite", ""); };
    auto text = [](const json& hud, const std::string& field) { return hud[field].value("text", ""); };
    auto visible = [](const json& hud, const std::string& field) {
        return hud[field].value("visible", false);
    };

    EXPECT_EQ(sprite(chosen, "buff_GrowlCurSelectionSprites[3]"), "toggleLit");
    EXPECT_EQ(sprite(chosen, "buff_HowlCurSelectionSprites[0]"), "toggleLit");
    // The keys are spelled out here instead of built with SaveKeys, so a change in their form,
    // which would orphan existing saves, is noticed.
    EXPECT_EQ(store->GetInt("00SelectedGrowlBuffIndex", -1), 3);
    EXPECT_EQ(store->GetInt("00SelectedHowlBuffIndex", -1), 0);
    // Chosen but not yet roared or growled, so the crit figure still shows the plain 5 %.
    EXPECT_EQ(text(chosen, "stats_critLabel"), "%5");

    EXPECT_TRUE(active["growlBuffIsActive"]);
    EXPECT_TRUE(active["howlBuffIsActive"]);
    EXPECT_TRUE(visible(activeHud, "activeGrowlBuffPanel"));
    EXPECT_TRUE(visible(activeHud, "activeHowlBuffPanel"));
    EXPECT_EQ(sprite(activeHud, "activeGrowlBuffSprites[0]"), "growlbuff4");
    EXPECT_EQ(sprite(activeHud, "activeHowlBuffSprites[0]"), "howlbuff1");
    // The crit growl adds its bonus B = 5 to the crit figure: (0 + 5) / 10 + 1 = 1.5, so 7.5 %.
    EXPECT_EQ(text(activeHud, "stats_critLabel"), "%7.5");
    EXPECT_EQ(active["player"]["critChanceModifier"], 1.5);
    EXPECT_EQ(active["player"]["runSpeedModifier"], 1.05);
    EXPECT_EQ(active["curGrowlAurua"], "PlayerGrowlAura3");
    EXPECT_EQ(active["curHowlAurua"], "PlayerHowlAura0");

    EXPECT_FALSE(ended["growlBuffIsActive"]);
    EXPECT_FALSE(ended["howlBuffIsActive"]);
    EXPECT_FALSE(visible(endedHud, "activeGrowlBuffPanel"));
    EXPECT_FALSE(visible(endedHud, "activeHowlBuffPanel"));
    EXPECT_EQ(text(endedHud, "stats_critLabel"), "%5");
    // Compared with the first dump rather than a fixed number: the buffs must leave the horse
    // exactly as they found it.
    EXPECT_EQ(ended["player"]["critChanceModifier"], before["player"]["critChanceModifier"]);
    EXPECT_EQ(ended["player"]["runSpeedModifier"], before["player"]["runSpeedModifier"]);
    EXPECT_TRUE(ended["curGrowlAurua"].is_null());
}

} // namespace
