// Winning a wild horse over with the bonding calls, and foals born into free herd slots.
#include <algorithm>
#include <string>

#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "herd/mate_aggressive_script.h"
#include "herd/mate_behavior_controller.h"
#include "platform/hud/follow_widget.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/widget.h"
#include "platform/store/key_value_store.h"
#include "player/player_controller.h"
#include "wildlife/enemy_aggressive_script.h"
#include "wildlife/enemy_behavior_controller.h"

namespace {

constexpr int kBondAnswers = 3;
// Bounds for the level a recruit brings along: a wild horse of level 2 joins at 5, and one of
// level 130 joins at 100.
constexpr int kMinBondLevel = 5;
constexpr int kMaxBondLevel = 100;
constexpr int kGrownLevel = 15;
// Slots count from zero, so this is the fifth one.
constexpr int kFullHerdSlot = 4;
constexpr int kFullHerdAchievement = 6;
constexpr float kMinPitch = 0.8f;
constexpr float kMaxPitch = 1.2f;
// The last three coats are never born.
constexpr int kUnbornColors = 3;

// An unset reference is skipped, so callers need not check whether a piece of the HUD exists.
void Show(const platform::ObjectRef& o, bool shown) {
    if (o)
        o->SetActive(shown);
}

// A wild animal's looks index tables: out-of-range values read as the first entry.
int Index(int value, int count) {
    // With a count of 2, the values 0 and 1 pass through, while -1 and 2 both become 0.
    return value >= 0 && value < count ? value : 0;
}

// The wild horse a bond may still take: there, out in the world, of the herd's kind, and not beaten.
bool CanJoin(platform::GameObject* horse) {
    if (!horse || !horse->activeInHierarchy())
        return false;
    auto* wild = horse->GetComponent<EnemyBehaviorController>();
    auto* combat = horse->GetComponent<EnemyAggressiveScript>();
    // Both components are required here, which lets MakeBond use them without null checks once
    // this has returned true.
    return wild && wild->myEnemyType == EnemyBehaviorController::EnemyType::mateSpecies && combat &&
           !combat->dead;
}

} // namespace

void SimManager::SetupBonding() {
    platform::Scene& s = scene();
    platform::BindHud(s, bondPanel, "bondPanel");
    platform::BindHud(s, bondButton, "bondButton");
    // The bond panel carries the widget that keeps it over the horse.
    if (!bondPanelFollowScript && bondPanel)
        bondPanelFollowScript =
            platform::Ref<platform::FollowWidget>(bondPanel->GetComponent<platform::FollowWidget>());
    platform::BindHud(s, bondPanelLabel, "bondPanelLabel");
    platform::BindHud(s, bondPanelActionSprite, "bondPanelActionSprite");
    platform::BindHud(s, bondPanelCompletionSprites, "bondPanelCompletionSprites");
    platform::EntryPoints& entries = s.entryPoints();
    // Registered by name as well as being called by CheckBondAction, so MakeBond can run without
    // three right answers and has to do its own checking.
    entries.Register("MakeBond", this, &SimManager::MakeBond);
    // The entry numbers start at 1 and the slots at 0, so number 1 breeds into slot 0.
    entries.RegisterNumbered("BreedBaby", 1, kHerdSlots, this, [this](int n) { SpawnKitten(n - 1); });
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(currentBondIndex);
        WM_DUMP(bondCompletion);
        WM_DUMP(bondActionIndex);
        WM_DUMP(isBonding);
        WM_DUMP(possibleBondActions);
        WM_DUMP(curBondTarget);
    });
}

// ---------------------------------------------------------------------------------------------------------
// The bond button and the bond panel

void SimManager::FoundMate(platform::GameObject* foundMate) {
    // With no free, unlocked slot nothing is offered, and an earlier target stays as it was.
    if (!foundMate || FreeUnlockedMateSlot() < 0)
        return;
    curBondTarget = foundMate;
    Show(bondButton, true);
}

// Hides only the button. The target is kept, so a bond already under way can still be completed.
void SimManager::LeftMate() {
    Show(bondButton, false);
}

void SimManager::ShowBondPanel() {
    if (isBonding)
        return;
    // May be null. The panel opens all the same, and MakeBond turns the missing horse away at the
    // end.
    platform::GameObject* horse = curBondTarget.Get();
    bondCompletion = 0;
    isBonding = true;
    Show(bondPanel, true);
    if (platform::FollowWidget* follow = bondPanelFollowScript.Get(); follow && horse) {
        auto* combat = horse->GetComponent<EnemyAggressiveScript>();
        platform::Transform* anchor = combat ? combat->GetDamageTextTransform() : nullptr;
        // The panel sits at the damage text's position when the horse offers one, and otherwise at
        // the horse's own transform.
        follow->SetTarget(anchor ? anchor : &horse->transform());
    }
    // A horse being won over is no longer fought by the herd.
    if (horse)
        for (const platform::ObjectRef& member : mateAnimals) {
            auto* mate = member ? member->GetComponent<MateBehaviorController>() : nullptr;
            MateAggressiveScript* fight = mate ? mate->myAggressiveBehavior.Get() : nullptr;
            // Members fighting some other target are left to carry on.
            if (fight && fight->targetTransform.Get() == horse)
                mate->StopFighting();
        }
    ShowRandomBondAction();
    for (const platform::Ref<platform::Sprite>& light : bondPanelCompletionSprites)
        if (light)
            light->spriteName = "toggleNormal";
}

// Does nothing unless a bond is in progress, so it can be called freely. The button and
// curBondTarget are left to the caller.
void SimManager::HideBondPanel() {
    if (!isBonding)
        return;
    isBonding = false;
    Show(bondPanel, false);
    if (platform::FollowWidget* follow = bondPanelFollowScript.Get())
        follow->ClearTarget();
}

void SimManager::ShowRandomBondAction() {
    if (possibleBondActions.empty())
        return;
    // Only the first two entries are ever drawn, however long the list is. The upper bound of the
    // draw is excluded, so a count of 2 gives index 0 or 1, and the same action may come up twice
    // running.
    int count = std::min(static_cast<int>(possibleBondActions.size()), 2);
    bondActionIndex = scene().random().Range(0, count);
    const BondActions& action = possibleBondActions[static_cast<size_t>(bondActionIndex)];
    if (bondPanelActionSprite)
        bondPanelActionSprite->spriteName = action.actionSpriteName;
    if (bondPanelLabel)
        bondPanelLabel->text = action.actionName + " to Bond!";
}

// A wrong answer is ignored and costs no progress. checkIndex is compared with the action now on
// show, not with its place in the sequence of answers.
void SimManager::CheckBondAction(int checkIndex) {
    if (!isBonding || checkIndex != bondActionIndex)
        return;
    bondCompletion = std::min(bondCompletion + 1, kBondAnswers);
    ShowRandomBondAction();
    // Lights fill from the front: after two right answers, lights 0 and 1 are lit and light 2 is
    // not.
    for (int i = 0; i < static_cast<int>(bondPanelCompletionSprites.size()); ++i)
        if (platform::Sprite* light = bondPanelCompletionSprites[static_cast<size_t>(i)].Get())
            light->spriteName = i < bondCompletion ? "toggleLit" : "toggleNormal";
    if (bondCompletion >= kBondAnswers)
        MakeBond();
}

// ---------------------------------------------------------------------------------------------------------
// Recruiting

int SimManager::BondStatPoints(int level) {
    // One point from level 3 and one more for every three levels after it, by integer division.
    // Level 5 gives 2 / 3 + 1 = 1, level 15 gives 5, and the cap of 30 is reached at level 90.
    return level < 3 ? 0 : std::clamp((level - 3) / 3 + 1, 1, 30);
}
int SimManager::BondBuffPoints(int level) {
    // Starts at 2, since level 5 gives 3 / 3 + 1. Level 15 gives 13 / 3 + 1 = 5, and the cap of 20
    // is reached at level 59.
    return level < 5 ? 0 : std::clamp((level - 2) / 3 + 1, 1, 20);
}
int SimManager::BondSkillPoints(int level) {
    // One point for each full ten levels, up to 5: level 19 gives 1, and level 50 and above give
    // 5.
    return level < 10 ? 0 : std::clamp(level / 10, 1, 5);
}

void SimManager::MakeBond() {
    platform::GameObject* horse = curBondTarget.Get();
    const int k = FreeUnlockedMateSlot();
    // The slot and the horse are checked now: a foal may have taken the last slot since the panel opened,
    // and the horse may have been beaten or handed back to its pool.
    if (k < 0 || !CanJoin(horse) || matePrefabs.empty()) {
        HideBondPanel();
        Show(bondButton, false);
        curBondTarget.Reset();
        return;
    }
    const size_t u = static_cast<size_t>(k);
    currentBondIndex = k;
    // Saved details are filed under the record number that belongs to the slot, while the HasMate
    // flag and the mate arrays use the slot itself. The two numbers must not be swapped.
    const int record = PackRecordOf(k);
    HideBondPanel();
    Show(bondButton, false);

    auto* wild = horse->GetComponent<EnemyBehaviorController>();
    auto* combat = horse->GetComponent<EnemyAggressiveScript>();
    // Kept at 1 or more, so an empty colour list still yields index 0 for coat and mane.
    const int colors = std::max(1, static_cast<int>(alternateAdultColors.size()));
    const int gender = Index(wild->genderIndex, 2);
    const int age = Index(wild->ageIndex, 2);
    const int type = Index(wild->typeIndex, 2);
    const int maneType = Index(wild->maneTypeIndex, 2);
    const int coat = Index(wild->myMatIndex, colors);
    const int mane = Index(wild->myManeMatIndex, colors);
    // The looks and level are copied into locals here, because the horse is handed back further
    // down and must not be read after that.
    const int level = std::clamp(combat->myLevel, kMinBondLevel, kMaxBondLevel);

    platform::GameObject* member =
        scene().Spawn(matePrefabs.front(), horse->transform().position(), horse->transform().rotation());
    // Nothing has been saved and the wild horse has not been given back yet, so a failed spawn
    // leaves both as they were.
    if (!member)
        return;
    mateAnimals[u] = member;
    auto* mate = member->GetComponent<MateBehaviorController>();
    if (mate)
        mate->FollowPlayer();

    platform::KeyValueStore& s = store();
    SaveKeys keys = Keys();
    s.SetInt(keys.HasMate(k), 1);
    s.SetInt(keys.Member(record, SaveKeys::kWolfGender), gender);
    s.SetInt(keys.Member(record, SaveKeys::kWolfAge), age);
    s.SetInt(keys.Member(record, SaveKeys::kWolfColor), coat);
    s.SetInt(keys.Member(record, SaveKeys::kWolfManeColor), mane);
    s.SetInt(keys.Member(record, SaveKeys::kWolfType), type);
    s.SetInt(keys.Member(record, SaveKeys::kWolfManeType), maneType);
    // Drawn once and stored with the member's record, so the pitch belongs to the animal and not
    // to the session.
    s.SetFloat(keys.Member(record, SaveKeys::kWolfPitch), scene().random().Range(kMinPitch, kMaxPitch));

    mateIsFollowing[u] = true;
    mateCurrentLevel[u] = level;
    mateAliveStatus[u] = true;
    s.SetInt(keys.Member(record, SaveKeys::kWolfLevel), level);

    if (mate) {
        if (MateAggressiveScript* fight = mate->myAggressiveBehavior.Get())
            fight->UpdateStatsForLevel(level);
        // The first argument goes by level, not by age: it is true from level 15 upwards.
        mate->SetBondedMode(level >= kGrownLevel, k);
        mate->GetLoved();
        // Uses the materials reserved for this slot, so colouring one member does not recolour
        // another.
        mate->SetMateDetails(coat, mane, ColorTexture(coat), ColorTexture(mane), mateMaterials[u],
                             mateManeMaterials[u], type, maneType, age, gender, level);
    }
    MakeAnnouncement("Horse added to herd!");

    ReturnDinosaur(horse);
    StopPackAttack();
    // Compares the pointer only, so it is fine after the horse has been returned.
    if (curTarget.Get() == horse)
        curTarget.Reset();
    curBondTarget.Reset();
    if (PlayerController* player = curPlayer.Get())
        player->UnlockFromEnemy(nullptr, true);

    // Takes the slot number counted from 1. It comes before animalNames is read for the popup and
    // the log.
    SetRandomName(k + 1);
    RefreshMateInfo();

    // The level was clamped to 5 or more, so a recruit has at least 1 stat point and 2 buff
    // points, though skill points may be 0.
    s.SetInt(keys.Member(record, SaveKeys::kAvailableStatPoints), BondStatPoints(level));
    s.SetInt(keys.Member(record, SaveKeys::kAvailableBuffPoints), BondBuffPoints(level));
    s.SetInt(keys.Member(record, SaveKeys::kAvailableSkillPoints), BondSkillPoints(level));

    Show(mateFilledPanels[u], true);
    Show(mateEmptyPanels[u], false);
    if (k == kFullHerdSlot)
        AchievementCompleted(kFullHerdAchievement);
    const std::string name = animalNames[static_cast<size_t>(record)];
    ShowSharePopup("NEW PRIDE MEMBER!", name + " joined my herd!");
    scene().LogEvent(name + " joined the herd in slot " + std::to_string(k));
}

// ---------------------------------------------------------------------------------------------------------
// Breeding

void SimManager::SpawnKitten(int kitIndex) {
    // A foal needs a free, unlocked slot and a parent in the herd; a second tap on the same button finds
    // the slot taken and leaves its member alone.
    if (kitIndex < 0 || kitIndex >= kHerdSlots || mateAnimals[static_cast<size_t>(kitIndex)] ||
        !MateSlotUnlocked(kitIndex) || !AnyMateSlotOccupied() || matePrefabs.empty()) {
        // Nothing is spawned or saved on this path; only the display is brought up to date.
        RefreshMateInfo();
        return;
    }
    const int k = kitIndex;
    const size_t u = static_cast<size_t>(k);
    const int record = PackRecordOf(k);
    // The foal appears where the player stands, or at the manager's own position when there is no
    // player.
    platform::Vec3 at = curPlayer ? curPlayer->transform().position() : transform().position();
    platform::GameObject* member = scene().Spawn(matePrefabs.front(), at);
    // The slot is filled only after this check, so a failed spawn leaves it free for another try.
    if (!member)
        return;
    mateAnimals[u] = member;
    auto* mate = member->GetComponent<MateBehaviorController>();

    platform::Random& rnd = scene().random();
    // The upper bound is excluded, so this and the two draws below give 0 or 1.
    const int gender = rnd.Range(0, 2);
    const int type = rnd.Range(0, 2);
    const int maneType = rnd.Range(0, 2);
    if (mate)
        mate->FollowPlayer();
    // Colour indices 0 to n - 4, both ends included.
    const int bornColors = std::max(1, static_cast<int>(alternateAdultColors.size()) - kUnbornColors);
    // Ten colours leave seven to be born with, indices 0 to 6. With four or fewer the count is 1
    // and the draw is 0.
    const int coat = rnd.Range(0, bornColors);
    const int mane = rnd.Range(0, bornColors);

    platform::KeyValueStore& s = store();
    SaveKeys keys = Keys();
    s.SetInt(keys.HasMate(k), 1);
    s.SetInt(keys.Member(record, SaveKeys::kWolfLevel), 1);
    // Age 1 is the foal stage, the second entry of myAgeLevels; SetMateDetails below is given the
    // same value.
    s.SetInt(keys.Member(record, SaveKeys::kWolfAge), 1);
    s.SetInt(keys.Member(record, SaveKeys::kWolfGender), gender);
    s.SetInt(keys.Member(record, SaveKeys::kWolfType), type);
    s.SetInt(keys.Member(record, SaveKeys::kWolfManeType), maneType);
    s.SetInt(keys.Member(record, SaveKeys::kWolfColor), coat);
    s.SetInt(keys.Member(record, SaveKeys::kWolfManeColor), mane);
    s.SetFloat(keys.Member(record, SaveKeys::kWolfPitch), rnd.Range(kMinPitch, kMaxPitch));

    mateIsFollowing[u] = true;
    mateCurrentLevel[u] = 1;
    mateAliveStatus[u] = true;
    if (mate) {
        mate->GetLoved();
        mate->SetMateDetails(coat, mane, ColorTexture(coat), ColorTexture(mane), mateMaterials[u],
                             mateManeMaterials[u], type, maneType, 1, gender, 1);
        mate->SetTinting(platform::Color::White(), platform::Color::White());
        // A newborn is level 1, below kGrownLevel, so the flag MakeBond works out from the level
        // is plainly false here.
        mate->SetBondedMode(false, k);
    }

    SetRandomName(k + 1);
    MakeAnnouncement("You had a foal!");
    Show(mateFilledPanels[u], true);
    Show(mateEmptyPanels[u], false);
    RefreshMateInfo();
    // The foal may have taken the slot a bond in progress was meant for.
    if (FreeUnlockedMateSlot() < 0) {
        // Closing the panel also clears isBonding, so CheckBondAction ignores further answers.
        HideBondPanel();
        Show(bondButton, false);
    }
    const std::string name = animalNames[static_cast<size_t>(record)];
    ShowSharePopup("FOAL BORN!", "Meet " + name + ", my new foal!");
    scene().LogEvent(name + " was born in slot " + std::to_string(k));
}
