#pragma once

// The hub of the running game. One component on the game scene, published in `instance`; every other
// component reaches the shared state through it, by direct calls.
//
// The class is laid out in blocks, one per group of operations, each under a banner naming the one file that
// defines the group's operations. A block holds the group's fields, its operations and its `Setup<Group>()`
// hook, which binds the group's HUD widgets, registers its entry points and adds its part of the "state"
// dump; `Awake` calls the hooks in one fixed order. Only identity, lifecycle and the key schema stand above
// the blocks. A group adds what it needs inside its own block and its own file;
// tests/core/hub_layout_test.cpp holds the map true. An operation whose group is not built yet is marked `//
// least behaviour:` in its file.

#include <array>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/save_keys.h"
#include "platform/audio/audio.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace platform {
class Label;
class Slider;
class Sprite;
class Widget;
class Button;
class LayoutGrid;
class FollowWidget;
class FloatingText;
class TweenAlpha;
class TweenPosition;
class TweenScale;
class TweenColor;
class AudioSource;
class AudioClip;
class Light;
class Material;
class SphereCollider;
class Camera;
class ParticleSystem;
class Lightning;
class WeatherController;
class Sky;
} // namespace platform

class PlayerController;
class ChaseCamera;
class MateBehaviorController;
class MateDeathTimer;
class QuestGiver;
class RaceScript;
class SkillButton;
class HUDFollowElements;
class GrassMover;
class EnemyAggressiveScript;
class SmoothLookAtHorizontal;
class AudioManager;

class SimManager : public platform::Component {
public:
    // ---- identity, lifecycle and the key schema: core/sim_manager.cpp ----
    static constexpr int kHerdSlots = 5;
    static constexpr int kPackSlots = 6;

    static SimManager* instance;
    int savedGameIndex = 0;
    int curPackIndex = 0;
    std::array<int, kPackSlots> packIndexOrganization{0, 1, 2, 3, 4, 5};
    platform::Ref<PlayerController> curPlayer;
    platform::Ref<ChaseCamera> playerCameraScript;
    uint32_t newMask = 0; // ray-cast layer mask for ground probes

    SimManager();
    ~SimManager() override;
    // Start-up: the groups' Setup hooks in their fixed order, then the played horse and the slot.
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void LateStartStuff();
    void RestoreHerdMember(int herdSlot);
    // Straight down from the point, at most 300 units, onto newMask; nothing when the ray finds nothing.
    std::optional<platform::Vec3> DropToGround(const platform::Vec3& from);
    // The texture of a colour index; empty outside the table.
    std::string ColorTexture(int index) const;
    bool PlayerIsBaby() const;
    std::string GetPlayerName() const;
    // A group's part of `dump state`; it goes with this manager.
    void AddStateDump(std::function<void(nlohmann::json&)> contributor);

    // The keys of the current slot and played horse.
    SaveKeys Keys() const { return SaveKeys(savedGameIndex, curPackIndex); }
    platform::KeyValueStore& store() { return scene().store(); }

    // ---- vital statistics: core/sim_vitals.cpp ----
    int maxHealth = 200;
    int curHealth = 0;
    float loseDelay = 10.0f;
    float loseSpeed = 0.00002f;
    float energyLoseSpeed = 0.00055f;
    float gainSpeed = 0.0015f;
    float healthAmount = 1.0f;
    float hungerAmount = 0.5f;
    float thirstAmount = 0.5f;
    float energyAmount = 1.0f;
    bool loseHealth = false, loseHunger = false, loseThirst = false, loseEnergy = false;
    bool gainHealth = false, gainHunger = false, gainThirst = false, gainEnergy = false;
    bool isRunning = false;
    platform::AudioClip outOfEnergySound;
    platform::ObjectRef energyPanel; // shaken when an action finds no energy
    platform::Ref<platform::Slider> healthSlider, hungerSlider, thirstSlider, energySlider;

    void SetupVitals();
    void FixedUpdate() override; // the drains and refills
    void CalculateMaxHealth();
    void StartLosingHunger();
    void StartLosingThirst();
    void UpdateHealthSliders();
    void LoseEnergy();
    void StopLosingEnergy();
    void StartGainingEnergy();
    void GainHunger();
    void StopGainingHunger();
    void GainThirst();
    void StopGainingThirst();
    void GainHealth();
    void StopGainingHealth();
    void StartLosingHealth();
    // True above 0.01; otherwise shakes the energy panel, plays the out-of-energy sound and refuses.
    bool HasEnergy();
    void PlayerOutOfEnergy();
    void RefreshHealthKeepingFraction();
    void MaxOutStats();

    // ---- experience, levels and herd ranks: core/sim_experience.cpp ----
    struct Ranks {
        std::vector<std::string> rankNames; // per gender: 0 male, 1 female
        std::array<bool, 2> isAvailable{true, true};
    };
    int curExperience = 1;
    int experienceToNextLevel = 1000;
    int curLevel = 1;
    int highestWolfLevel = 1;
    std::vector<Ranks> possiblePackRanks;
    std::array<int, 4> packRankLevels{0, 15, 30, 60};
    std::array<int, kPackSlots> packRanks{};
    // A gain that arrives while a level-up is under way (an achievement the level-up completes) waits here
    // and is paid once the level-up is over, so one gain never raises two levels.
    bool isGainingLevel = false;
    std::vector<std::pair<int, std::string>> deferredExperienceGains;
    platform::AudioClip levelUPSound;
    platform::Ref<platform::Label> stats_levelLabel, stats_healthLabel, stats_experienceLabel,
        stats_attackLabel, stats_critLabel, stats_dodgeLabel, stats_defenseLabel, stats_speedLabel;
    platform::Ref<platform::Slider> experienceSlider;
    platform::Ref<platform::Label> experienceLabel, announcementLabel, experienceGainLabel;
    platform::Ref<platform::TweenAlpha> announcementAlphaTween, experienceGainAlphaTween;
    platform::Ref<platform::TweenPosition> announcementPositionTween, experienceGainPositionTween;

    void SetupExperience();
    static int ExperienceForLevel(int level);     // the played horse's curve
    static int MateExperienceForLevel(int level); // a herd member's curve
    void GainExperience(int expGain, const std::string& textToAdd);
    void UpdateExperienceDisplay();
    void UpdateStatsPanel();
    int CheckHighestWolfLevel();
    int GetPlayerLevel();
    void RefreshRanks();
    void GainLevel();
    static std::string GetCommaString(int intAmount);
    void ShowExperienceGain(const std::string& announceText, const std::string& secondaryText);
    void MakeAnnouncement(const std::string& announceText);
    void ForceGainXP();

    // ---- save slots, naming the slot, reset: core/sim_save_slots.cpp ----
    std::array<platform::Ref<platform::Label>, SaveKeys::kSlots> savedGameLabels{};
    platform::ObjectRef resetPromptPanel;

    void SetupSaveSlots();
    // The stored int, or nothing when the key is absent or holds another type (a hand-edited save).
    std::optional<int> StoredInt(const std::string& key);
    // Slot 0..4 becomes the current one and the game scene loads again on it.
    void LoadSave(int slot);
    void SetSaveName(const std::string& nameToSet);
    void UpdateSavedGameNames();
    void PromptForReset();
    void CancelReset();
    void ResetData();

    // ---- death, reset and switching the played horse: core/sim_switching.cpp ----
    void SetupSwitching();
    // Exchanges the played horse with the member of that herd slot: bodies, places, records and looks.
    void SetDog(int dogSwapIndex);
    // PlayAsDog1..5: SetDog on herd slot 0..4, refused for a dead member.
    void PlayAsDog(int herdSlot);
    void ResetGame();

    // ---- the horse's actions: player/sim_actions.cpp ----
    void SetupActions();
    // Cooldown displays and the energy drain of each action; times in seconds.
    void Attack(float coolTime);
    void Attack2(float coolTime);
    void Attack3(float coolTime);
    void Pee(float coolTime);
    void StartAttack3();
    void StopAttack3();
    void DrinkWater(float coolTime);
    void Roar(float coolTime);
    void Growl(float coolTime);
    void Run(float coolTime);
    void StopRunning();
    void ShowDrinkButton(bool doShow);
    // The action widgets the HUD layout names; looked up once they are first needed.
    void BindActionWidgets();

    // ---- what meals give: player/sim_eating.cpp ----
    void SetupEating();
    void EatTreat();
    void EatSnackAnimal(const std::string& enemyName);
    void EatEnemy(platform::GameObject* enemyObject, bool removeEnemy);
    void ScareCritter();
    void EatGrass();
    void EatCrop();

    // ---- damage to the horse, healing, kills, targets, the death decision: player/sim_combat.cpp ----
    bool isHealing = false;
    float healCompletionAmount = 0.0f;
    int statsPounceCount = 0;
    int pounceAmount = 0;
    int pounceMaxAmount = 3;
    platform::ObjectRef curTarget;
    float ability1DefenseBoost = 0.0f;
    platform::ObjectRef healingPanel, healthPanel;
    platform::Ref<platform::Slider> healingSlider;
    platform::Ref<platform::ParticleSystem> healParticles;
    platform::Ref<platform::TweenAlpha> flashSpriteTween, damageSpriteTween;
    // Set while the death sequence runs, so a second blow or fall in it changes nothing; the reset or the
    // switch to a herd member clears it.
    bool playerIsDying = false;

    void SetupCombat();
    void DamagePlayer(int dmgAmount, bool canReduce);
    void PlayerHit(int dmgAmount);
    void LifestealHealthGain(int gainAmount);
    void StartHealing();
    void StopHealing();
    void UpdateTargetEnemy(platform::GameObject* newTarget, const std::string& targetName,
                           float targetHealth);
    void FlashScreen();
    void UnflashScreen();
    void FlashHurt();
    void UnflashHurt();
    void SneakAttack();
    void InstaKill();
    void KilledEnemy(int experienceToGain, platform::GameObject* enemyObject, const std::string& enemyName);
    void LoseTarget();
    // The death decision: a switch to a living herd member when allowed and possible, else the death.
    void PlayerKilled(bool trySwap);

    // ---- coat customization: player/sim_coat.cpp ----
    int playerGenderIndex = 0;
    int playerTypeIndex = 0;
    int playerManeTypeIndex = 0;
    int colorIndex = 0;
    int maneColorIndex = 0;
    std::vector<std::string> alternateAdultColors; // texture names indexed by colour index
    std::vector<platform::ObjectRef> colorLocks;
    bool isSettingMane = false;
    std::vector<platform::Color> selectDeselectColors;
    std::vector<platform::Color> genderColors;
    platform::ObjectRef customizationPanel;
    std::array<platform::Ref<platform::Sprite>, 2> maneCoatButtonBGSprites{}; // 0 coat, 1 mane
    platform::Ref<platform::Sprite> tintPreviewImage;
    platform::Ref<platform::Sprite> playerPictureSprite;
    static constexpr int kColorCount = 15;
    static constexpr int kLevelsPerColor = 8; // one more colour opens per 8 levels of the best horse
    static constexpr float kUnlockStepSeconds = 0.02f;
    static constexpr float kMinTint = 0.1f; // a tint is never black, so it always shows

    void SetupCoat();
    void ShowCustomizationPanel();
    void FinishedCustomization();
    platform::TimedRoutine UnlockPanels(int colorUnlockLevel);
    // "ChooseColor1".."ChooseColor15" give 0..14; an index outside the table does nothing.
    void SetColor(int newColorIndex);
    void CustomizingCoat();
    void CustomizingMane();
    void SetMale();
    void SetFemale();
    void SetHorseModel1();
    void SetHorseModel2();
    void SetHorseMane1();
    void SetHorseMane2();
    void SetHorseModel(int typeIndex);
    void SetHorseMane(int maneTypeIndex);
    // From the colour picker: each channel kept within 0.1..1, opaque.
    void ApplyTint(const platform::Color& newColor);
    static platform::Color ClampTint(const platform::Color& c);
    void ShowEditingMode();

    // ---- the perfect kick and touch actions: player/sim_perfect_kick.cpp ----
    // Slow motion keeps 50 physics steps to the real second: a hundredth of the time in steps a hundredth
    // as long.
    static constexpr float kSlowTimeScale = 0.01f;
    static constexpr float kSlowFixedStep = 0.0002f;
    static constexpr float kPounceSeconds = 0.075f;   // game time, 7.5 s of real time in slow motion
    static constexpr float kLastTapSeconds = 0.0025f; // game time, 0.25 s real
    static constexpr float kPerfectRatio = 0.95f;
    static constexpr float kTouchActionsSeconds = 4.0f;
    static constexpr float kSurroundRadius = 15.0f;
    static constexpr float kSurroundRayHeight = 50.0f;
    static constexpr float kSurroundRayLength = 300.0f;
    static constexpr int kSurroundMinLevel = 5; // members above level 4 surround
    static constexpr int kTouchMinLevel = 5;    // a played non-founder below this gives no herd orders
    platform::ObjectRef touchTarget;
    platform::ObjectRef pouncePanel;
    std::vector<platform::Ref<platform::FollowWidget>> pounceTargets; // the tap buttons, one per spot
    platform::Ref<platform::ParticleSystem> slashEffect;
    platform::Ref<platform::AudioSource> slashAudio;
    platform::Ref<AudioManager> myAudioManager;
    platform::Ref<platform::FollowWidget> touchActionsPanel;
    platform::ObjectRef surroundHolder; // rides along with the surrounded animal
    std::vector<platform::ObjectRef> surroundSpotTransforms;

    void SetupPerfectKick();
    void ShowPounceTargets(const std::vector<platform::ObjectRef>& myPounceSpots);
    // "HitPounceTarget1".."HitPounceTarget5" give 0..4; a button not shown for this kick does nothing.
    void HitPounceTarget(int index);
    void PounceFinished();
    void PerfectPounce();
    // Whether the horse is in the slow motion of a perfect kick.
    bool PounceInProgress() const;
    void ShowTouchActions(platform::GameObject* touchedAnimal);
    void HideTouchActions();
    void AttackTouchTarget();
    void SurroundTouchTarget();
    // Where the k-th of n members stands round a target at `centre` when the horse faces `playerYaw`.
    static platform::Vec3 SurroundSpot(const platform::Vec3& centre, int k, int n, float playerYaw);
    // A played herd member other than the founder below level 5 gives the herd no orders.
    bool PlayingYoungNonFounder() const;

    // ---- stat, skill and buff points: progression/sim_points.cpp ----
    int availableStatPoints = 0;
    int availableSkillPoints = 0;
    int availableBuffPoints = 0;
    std::array<int, kPackSlots> stat_1_EffectIncreaseAmount{};
    std::array<int, kPackSlots> stat_2_EffectIncreaseAmount{};
    std::array<int, kPackSlots> stat_3_EffectIncreaseAmount{};
    std::array<int, kPackSlots> stat_4_EffectIncreaseAmount{};
    int skillLevel1 = 0, skillLevel2 = 0, skillLevel3 = 0;
    platform::Ref<platform::Label> statPointsAvailable, skillPointsAvailableLabel, buff_PointsAvailable;
    // Pip rows: the sprites of a row in order, a pip lit below the level.
    std::vector<platform::Ref<platform::Sprite>> stat_1_IncreaseSprites, stat_2_IncreaseSprites,
        stat_3_IncreaseSprites, stat_4_IncreaseSprites;
    std::vector<platform::Ref<platform::Sprite>> skill_1_LevelSprites, skill_2_LevelSprites,
        skill_3_LevelSprites;
    platform::Ref<platform::Label> stat_1_effectAmountLabel, stat_2_effectAmountLabel,
        stat_3_effectAmountLabel, stat_4_effectAmountLabel;
    platform::ObjectRef skillButton1, skillButton2, skillButton3;
    platform::Ref<platform::LayoutGrid> skillGrid;
    platform::ObjectRef skillPanel;
    platform::Ref<platform::SphereCollider> ability1Level3Collider;

    void SetupPoints();
    void RestoreStatPoints();
    void RestoreSkillPoints();
    // newLevel is the level the level-up reached, captured before anything it triggers can run.
    void HandleIncreasingPoints(int newLevel);
    // A negative index is the played horse; herd slot k (0..4) adds to the store only.
    void AddStatPoint(int tempPackIndex);
    void AddSkillPoint(int tempPackIndex);
    void AddBuffPoint(int tempPackIndex);
    void SubtractStatPoint();
    void SubtractSkillPoint();
    void UpdateStat1Upgrades();
    void UpdateStat2Upgrades();
    void UpdateStat3Upgrades();
    void UpdateStat4Upgrades();
    void UpdateSkill1Upgrades();
    void UpdateSkill2Upgrades();
    void UpdateSkill3Upgrades();
    void ShowSkillPanel();
    // Stat n (1..4) and skill n (1..3) by number ("IncreaseStat1".. "IncreaseSkill3"); out-of-range
    // numbers do nothing.
    void IncreaseStat(int statNumber);
    void IncreaseSkill(int skillNumber);
    void UpdateStatUpgrades(int statNumber);
    void UpdateSkillUpgrades(int skillNumber);
    std::array<int, kPackSlots>* StatLevels(int statNumber);
    int* SkillLevel(int skillNumber);

    // ---- achievements, fossils, chests, facts: progression/sim_achievements.cpp ----
    struct CustomAchievement {
        platform::Ref<platform::Sprite> starSprite;
        platform::Ref<platform::Sprite> backgroundSprite;
        int experienceGain = 0;
        bool isCompleted = false;
    };
    std::vector<std::string> collectibleTemplates;
    std::vector<platform::ObjectRef> fossilSpawnPoints;
    std::array<bool, 12> chestsFound{};
    std::array<std::string, 12> animalFacts{};
    std::vector<CustomAchievement> gameAchievements;
    std::array<platform::Ref<platform::Sprite>, 12> treasureChestSprites{};
    platform::ObjectRef animalFactPanel;
    platform::Ref<platform::Label> animalFactPanelTitle, animalFactLabel;
    platform::AudioClip collectedFossilSound, showFactSoundClip, uiClickSound2;
    static constexpr int kAllChestsAchievement = 5;
    static constexpr float kAchievementStepSeconds = 0.01f;
    static constexpr float kFossilStepSeconds = 0.1f;

    void SetupAchievements();
    // "OpenChest0".."OpenChest11": the fact of a found chest; nothing for one not found.
    void OpenChest(int chestIndex);
    void ShowAnimalFact(int factIndex);
    void CloseFactPanel();
    platform::TimedRoutine SpawnFossils();
    platform::TimedRoutine InitializeAchievements();
    void CollectFossil(platform::GameObject* fossilObj);
    void CheckAchievement(int achieveIndex);
    void AchievementCompleted(int achieveIndex);
    void CheckAnimalKilledAchievement(int amountKilled);

    // ---- howl and growl buffs: progression/sim_buffs.cpp ----
    static constexpr int kBuffCount = 5;       // buffs of each kind
    static constexpr int kMaxBuffUpgrade = 10; // effect and duration upgrades each
    int buffEffectIncreaseAmount = 0;
    int buffDurationTime = 15;
    int buffDurationIncreaseAmount = 0;
    int selectedHowlBuffIndex = 0;
    int selectedGrowlBuffIndex = 0;
    bool howlBuffSelected = false, growlBuffSelected = false;
    bool howlBuffIsActive = false, growlBuffIsActive = false;
    // The buff each kind was activated with (-1 when none runs): the selection may change while it runs,
    // and its end must undo what was applied.
    int activeHowlBuffIndex = -1, activeGrowlBuffIndex = -1;
    platform::ObjectRef growlBuffPanel, howlBuffPanel;
    platform::Ref<platform::Sprite> growlSelectedSprite, howlSelectedSprite;
    std::vector<platform::Ref<platform::Sprite>> buff_effectIncreaseSprites, buff_durationIncreaseSprites;
    platform::Ref<platform::Label> buff_effectAmountLabel, buff_durationAmountLabel;
    std::array<platform::ObjectRef, kBuffCount> growlBuffLockPanels{}, howlBuffLockPanels{};
    std::array<platform::Ref<platform::Label>, kBuffCount> growlBuff_DescriptionLabels{},
        howlBuff_DescriptionLabels{};
    std::array<platform::Ref<platform::Sprite>, kBuffCount> buff_GrowlCurSelectionSprites{},
        buff_HowlCurSelectionSprites{};
    platform::ObjectRef activeGrowlBuffPanel, activeHowlBuffPanel;
    std::vector<platform::Ref<platform::Sprite>> activeGrowlBuffSprites, activeHowlBuffSprites;
    platform::Ref<SkillButton> activeGrowlBuffCooldownIcon, activeHowlBuffCooldownIcon;
    std::array<platform::ObjectRef, kBuffCount> growlBuffAuruas{}, howlBuffAuruas{};
    platform::ObjectRef curGrowlAurua, curHowlAurua;
    platform::Ref<platform::LayoutGrid> buffGrid;

    void SetupBuffs();
    void ShowBuffPanel();
    void ShowGrowlBuffs();
    void ShowHowlBuffs();
    // Spend a buff point on one upgrade; nothing without points or at the top.
    void IncreaseBuffEffect();
    void IncreaseBuffDuration();
    void SubtractBuffPoint();
    void UpdateEffectUpgrades();
    void UpdateDurationUpgrades();
    void RestoreBuffPoints();
    void UnlockHowlsAndGrowls();
    // Opens the buff of that index; indexes outside 0..4 are ignored.
    void UnlockHowls(int unlockCount);
    void UnlockGrowls(int unlockCount);
    // "SelectHowlBuff1".."SelectHowlBuff5" give 0..4; the selected one again clears the selection.
    void SetHowlBuff(int howlIndex);
    void SetGrowlBuff(int growlIndex);
    void ActivateHowlBuff();
    void ActivateGrowlBuff();
    void EndActiveHowlBuff();
    void EndActiveGrowlBuff();
    void StartHowlCooldown();
    void StartGrowlCooldown();
    // Seconds an activated buff runs: buffDurationTime + buffDurationIncreaseAmount.
    float BuffDuration() const;
    // Whether the buff of this index runs now: the one activated, whatever the page has chosen since.
    bool HowlBuffRunning(int index) const { return howlBuffIsActive && activeHowlBuffIndex == index; }
    bool GrowlBuffRunning(int index) const { return growlBuffIsActive && activeGrowlBuffIndex == index; }
    // Puts the running buffs' bonuses back on top of numbers just recomputed from the stats alone.
    void ReapplyRunningBuffs();

    // ---- naming and the on-screen keyboard: ui/sim_naming.cpp ----
    std::array<std::string, kPackSlots> animalNames{};
    std::vector<std::string> randomNameList;
    std::array<platform::Ref<platform::Label>, kPackSlots> animalNameLabels{}; // one per pack slot
    platform::Ref<platform::Label> customize_WolfNameLabel;
    platform::ObjectRef keyboardPanel;
    platform::Ref<platform::Label> keyboardNameDisplay;

    void SetupNaming();
    void SetNewName(const std::string& newName, int indexToSet);
    void SetRandomName(int indexToSet);
    void RestoreNames();
    void UpdateNames();
    void EditPlayerName();

    // ---- HUD panels, map, sharing, instructions: ui/sim_panels.cpp ----
    // A map icon lent to a world object (a quest item or giver); it follows the object while the map is up.
    struct MapIcon {
        platform::Ref<platform::Widget> widget;
        platform::ObjectRef owner;
    };
    platform::ObjectRef hudPanel;
    platform::ObjectRef attributesPanel, mapPanel, infoPanel, achievementPanel, buffPanel;
    std::vector<platform::ObjectRef> info_subPanels;
    std::vector<platform::ObjectRef> instructionsPanels;
    int instructionIndex = 0;
    platform::Ref<platform::Widget> map_PlayerIconTransform;
    std::vector<MapIcon> mapIcons;
    platform::Ref<platform::Label> rankLabel;
    std::vector<platform::Ref<platform::Sprite>> rankDisplaySprites; // one per pack slot
    platform::Ref<platform::TweenPosition> share_PopupPositionTween;
    platform::Ref<platform::Label> share_TitleLabel, share_DescriptionLabel;
    platform::ObjectRef singleJoystick;
    static constexpr float kMapScale = 0.39f; // map units per world unit
    static constexpr float kMapRefreshSeconds = 0.5f;
    static constexpr float kShareSeconds = 10.0f;

    void SetupPanels();
    void ToggleHUDPanel();
    void DeactivateAllPanels();
    void ShowAttributesPanel();
    void ShowMapPanel();
    platform::TimedRoutine UpdatePlayerMapPosition();
    void ShowAchievementPanel();
    void ShowInfoPanel();
    // "ShowInfo1".."ShowInfo6" give 0..5.
    void ShowInfoSubPanel(int subIndex);
    void StartInstructions();
    void NextInstruction();
    void EndInstructions();
    void ShowSharePopup(const std::string& newShareTitle, const std::string& newShareDescription);
    void HideSharePopup();
    // Where a world point sits on the map: x east, z north, on screen with north up.
    static platform::Vec2 MapPosition(const platform::Vec3& world);
    // Shows the object on the map with that sprite (one icon per object, from a fixed pool); ClearMapIcon
    // takes it off. An icon whose object is gone is taken off at the next refresh.
    void SetMapIcon(platform::GameObject* owner, const std::string& spriteName);
    void ClearMapIcon(platform::GameObject* owner);
    void RefreshMapIcons();
    void ShareTwitterCustom();
    void VisitTwitter();
    void ShareFacebookCustom();
    void VisitFacebook();
    void MoreGames();
    void VisitGame1();
    void VisitGame2();
    void RateThisGame();

    // ---- settings and audio: ui/sim_settings.cpp ----
    enum class GraphicsQuality { low = 0, medium = 1, high = 2 };
    int volumeLevel = 10;
    bool isBloodOn = false;
    bool initSet = true;
    GraphicsQuality curGraphicsSettings = GraphicsQuality::medium;
    platform::Ref<platform::Camera> mainCamera;
    platform::ObjectRef settingsPanel;
    platform::Ref<platform::AudioSource> twoDimensionAudioSource;
    platform::AudioClip uiClickSound;
    platform::AudioClip volumeUpSoundClip, volumeDownSoundClip;
    std::vector<platform::Ref<platform::Sprite>> volumeSprites;
    platform::ObjectRef recordingPanel;
    bool dualJoysticks = false; // the two-stick layout shows no single-stick frame
    // One row per quality, low to high: what the scene draws and how far spawning reaches.
    struct QualityRow {
        float fogEnd = 120.0f;
        float farClip = 90.0f;
        float spawnRadius = 50.0f;
        int storedValue = 0; // "GameQuality"
    };
    std::array<QualityRow, 3> qualityTable{
        {{80.0f, 60.0f, 40.0f, -1}, {120.0f, 90.0f, 50.0f, 0}, {150.0f, 120.0f, 70.0f, 1}}};

    void SetupSettings();
    void SetDualJoysticks();
    void SetSingleJoysticks();
    void TurnBloodOn();
    void TurnBloodOff();
    bool IsBloodOn() const;
    void TurnShadowsOn();
    void TurnShadowsOff();
    void TurnRecordingOn();
    void TurnRecordingOff();
    void SetQualityLow();
    void SetQualityMedium();
    void SetQualityHigh();
    void ApplyQuality(GraphicsQuality quality);
    // The engine's level for a quality when it has levelCount of them: low 0, medium n / 2, high n - 2.
    static int EngineQualityLevel(GraphicsQuality quality, int levelCount);
    void ShowSettingsPanel();
    void HandleVolumeSprites();
    void VolumeUp();
    void VolumeDown();
    void Play2DAudio(const platform::AudioClip& clipToPlay);

    // ---- animal pools and spawners: wildlife/sim_pools.cpp ----
    // One kind of wild animal and its pool.
    struct Dinosaurs {
        std::string dinoPrefab; // template name
        int minToSpawn = 1;
        int maxToSpawn = 1;
        int amountToPool = 5;
        int amountInPool = 0;
        std::vector<platform::ObjectRef> pooledDinos;
    };
    platform::ObjectRef dinoPoolHolder;
    std::vector<Dinosaurs> forestAnimalList;
    std::vector<Dinosaurs> crocodileList;
    Dinosaurs barnAnimal;
    platform::ObjectRef enemySpawnPointHolder;
    std::vector<platform::ObjectRef> allEnemiesList;
    bool spawningComplete = false;
    platform::Ref<platform::SphereCollider> enemySpawnCollider;
    std::vector<platform::Ref<HUDFollowElements>> allHUDElements; // panels lent to animals under attack

    void SetupPools();
    platform::TimedRoutine SpawnEnemyPool();
    platform::TimedRoutine SetSpawnPointsActive();
    std::vector<platform::ObjectRef> GetDinosaurs(const std::vector<int>& possibleAnimalIndexes,
                                                  bool canForceSpawnAnimal);
    std::vector<platform::ObjectRef> GetCrocodile(const std::vector<int>& possibleAnimalIndexes);
    std::vector<platform::ObjectRef> GetBarnAnimals();
    // Handing back an animal already in its pool does nothing.
    void ReturnDinosaur(platform::GameObject* go);
    void ReturnDinosaurs(const std::vector<platform::ObjectRef>& dinoList);
    void ResetDinosaurs();
    HUDFollowElements* GetFreeHealthPanel();
    // The pool an animal belongs to by its kind (null for anything else), and whether it is in it now.
    Dinosaurs* PoolOf(const platform::GameObject& animal);
    bool IsPooled(const platform::GameObject& animal);
    platform::GameObject* TakeFromPool(Dinosaurs& kind);

    // ---- threat awareness, radar, night vision, bosses: wildlife/sim_threat.cpp ----
    static constexpr float kReactDistance = 20.0f;     // a roar, a growl, a perfect kick's scare
    static constexpr float kPanicDistance = 15.0f;     // how far one animal's alarm carries
    static constexpr float kTrackingDistance = 200.0f; // the tracking arrow's reach
    static constexpr float kRadarDistance = 150.0f;
    static constexpr float kRadarScale = 1.8f; // world units per radar pixel
    static constexpr float kRadarSweepSeconds = 0.3f;
    static constexpr float kRadarTurnSeconds = 0.05f;
    static constexpr float kArrowSeconds = 15.0f;
    static constexpr float kEnragedDefenseBoost = 0.2f;
    static constexpr float kCinematicSeconds = 2.0f;
    static constexpr float kMateTargetChance = 0.8f;
    platform::ObjectRef nightVisionMesh; // the overlay drawn over the view
    platform::ObjectRef nightVisionButton;
    platform::ObjectRef radarPanel;
    std::vector<platform::Ref<platform::Widget>> radarBlips;
    platform::Ref<platform::Widget> blipHolder; // turned with the horse
    platform::ObjectRef radarRing;
    platform::Ref<platform::TweenAlpha> radarRingAlphaTween;
    platform::ObjectRef closestEnemyArrow;
    platform::Ref<SmoothLookAtHorizontal> arrowFollowScript;
    std::vector<platform::Ref<platform::TweenPosition>> cinematicCutSprites; // the letterbox bars
    platform::ObjectRef cinematicBars; // their panel, which stays up while the rest of the HUD is hidden
    // The HUD's top-level widgets a cut scene hid; exactly these come back when it ends.
    std::vector<platform::ObjectRef> cinematicHiddenWidgets;
    platform::AudioClip bossDefeatSound;
    platform::Ref<platform::AudioSource> battleMusicSource; // the hub's own source; silent unless music plays

    void SetupThreat();
    void ShowNightVisionButton();
    void HideNightVisionButton();
    void ToggleNightVision();
    void ReactNearbyEnemies(platform::GameObject* newTarget);
    void MakeAllEnemiesReact();
    void ReactByDistance();
    void ForceNearbyEnemiesToFlee();
    void ForceCloseEnemiesToFlee();
    // The nearest aggressive animal tagged "Enemy" within the tracking reach of the object; null if none.
    platform::GameObject* GetClosestEnemy(platform::GameObject* startObject);
    void ActivateAbility1(platform::GameObject* alertEnemy);
    void ActivateTrackingArrow(platform::GameObject* alertEnemy);
    void DisableArrowScript();
    // The radar control: starts both radar routines, or turns the radar off when it is up.
    void ToggleRadar();
    void ShowRadar();
    platform::TimedRoutine UpdateRadar();
    platform::TimedRoutine RotateTheRadar();
    void TurnRadarOff();
    // One sweep: a blip per animal within reach, in list order, and the rest hidden.
    void PlaceRadarBlips();
    void StartBattleMusic();
    void EndBattleMusic();
    void StartCinematicCut();
    void EndCinematicCut();
    void DefeatedBoss(const std::string& bossName);
    void GiveEnemyRandomPackTarget(EnemyAggressiveScript* enemyObjectScript);

    // ---- the herd panel and orders: herd/sim_roster.cpp ----
    std::vector<std::string> matePrefabs; // herd-member template names; the first is spawned
    std::array<platform::ObjectRef, kHerdSlots> mateAnimals{};
    std::array<int, kHerdSlots> mateunlockLevels{5, 15, 25, 40, 60};
    std::array<bool, kHerdSlots> mateIsFollowing{true, true, true, true, true};
    std::array<std::string, kHerdSlots> mateMaterials{};
    std::array<std::string, kHerdSlots> mateManeMaterials{};
    bool canDoMateAction = true;
    bool canPackHowl = true;
    bool canPackSleep = true;
    // Each slot's entry of the herd panel: exactly one of its locked, empty and filled looks is shown.
    std::array<platform::ObjectRef, kHerdSlots> mateLockedPanels{}, mateEmptyPanels{}, mateFilledPanels{};
    std::array<platform::ObjectRef, kHerdSlots> mateActionsPanels{}, mateReleasePanels{}, mateBreedButtons{};
    std::array<platform::Ref<platform::Slider>, kHerdSlots> mateEntryHealthSliders{};
    std::array<platform::Ref<platform::Sprite>, kHerdSlots> mate_pictureSprites{};
    std::array<platform::Ref<platform::Label>, kHerdSlots> mate_levelLabel{};
    std::array<platform::Ref<platform::Label>, kHerdSlots> mate_nameLabels{}; // the member's name
    platform::ObjectRef matePanel;
    std::array<platform::ObjectRef, kHerdSlots> mateHoverPanels{};
    std::array<platform::Ref<platform::FollowWidget>, kHerdSlots> mateHoverScripts{};
    std::array<platform::Ref<platform::Slider>, kHerdSlots> mateHoverHealthSliders{};
    std::array<platform::Ref<platform::Label>, kHerdSlots> mateHoverLevelLabels{};
    std::array<platform::Ref<platform::Sprite>, kHerdSlots> mateSymbolOutline{};
    platform::Ref<SkillButton> familySleepCooldownSprite;
    // The HUD's top-level widgets the herd sleep hid; exactly these come back when it wakes.
    std::vector<platform::ObjectRef> allGUIObjects;
    platform::AudioClip releaseDogSound;

    void SetupRoster();
    void RefreshMateInfo();
    // Unlocked by the highest level in the save (a free slot counts as level 1).
    bool MateSlotUnlocked(int mateIndex);
    bool AnyMateSlotOccupied() const;
    // The lowest free unlocked herd slot; -1 when there is none.
    int FreeUnlockedMateSlot();
    void ToggleMatePanel();
    void ToggleMateActionsPanel(int mateIndex);
    void HideMateActionPanels(int mateIndex);
    void SetDogFollow(int dogIndex);
    void SetDogHome(int dogIndex);
    void PromptRelease(int mateIndex);
    void CancelRelease(int mateIndex);
    void ReleaseDog(int mateIndex);
    void CleanMate(int cleanIndex);
    void PawMate(int cleanIndex);
    void SnuggleMate(int cleanIndex);
    void WrestleMate(int mateIndex);
    void AllowMateAction();
    void CanPackHowlAgain();
    void PackSleep();
    void SpeedUpTime();
    void PackWakeUp();
    void CanPackSleepAgain();
    void HideAllMateActions();
    void DisplayMateActions(platform::GameObject* mateObject);
    void HideMateActions(platform::GameObject* mateObject);
    void PackHowl();
    void PackAttack(platform::GameObject* newTarget, bool forceTargetChange);
    void StopPackAttack();

    // ---- bonding and breeding: herd/sim_bonding.cpp ----
    struct BondActions {
        std::string actionName;
        std::string actionSpriteName;
    };
    int currentBondIndex = 0;
    int bondCompletion = 0;
    int bondActionIndex = 0;
    bool isBonding = false;
    std::vector<BondActions> possibleBondActions;
    platform::ObjectRef curBondTarget;
    platform::ObjectRef bondPanel, bondButton;
    platform::Ref<platform::FollowWidget> bondPanelFollowScript;
    platform::Ref<platform::Label> bondPanelLabel;
    platform::Ref<platform::Sprite> bondPanelActionSprite;
    std::array<platform::Ref<platform::Sprite>, 3> bondPanelCompletionSprites{};

    void SetupBonding();
    void FoundMate(platform::GameObject* foundMate);
    void LeftMate();
    void ShowBondPanel();
    void HideBondPanel();
    void ShowRandomBondAction();
    void CheckBondAction(int checkIndex);
    void MakeBond();
    void SpawnKitten(int kitIndex);
    // Starting points of a member recruited at a level.
    static int BondStatPoints(int level);
    static int BondBuffPoints(int level);
    static int BondSkillPoints(int level);

    // ---- treats: herd/sim_treats.cpp ----
    std::vector<std::string> treatPrefabs;
    std::array<int, 3> treatCounts{0, 0, 0};
    std::array<platform::Ref<platform::Label>, 3> treatCountLabels{};
    int totalTreatsFed = 0;
    bool canSpawnTreat = true;

    platform::AudioClip treatSpawnSound;
    static constexpr float kTreatPauseSeconds = 5.0f;
    static constexpr float kTreatDropDistance = 1.5f;

    void SetupTreats();
    void GainTreat(int treatIndex);
    void SpawnTreat(int treatIndex);
    void AllowTreatSpawn();
    void MakeFamilyEat(platform::GameObject* eatTarget);

    // ---- homes, dens and the dark woods: herd/sim_homes.cpp ----
    struct DenColliders {
        std::vector<platform::ObjectRef> colliders;
    };
    std::vector<platform::ObjectRef> denCenterTransforms;
    int curDenIndex = 0;
    int tempDenIndex = 0;
    bool denIsDiscovered = false;
    bool isInDen = false;
    platform::ObjectRef playerSpawnPoint; // where the horse stands when no home is known
    platform::ObjectRef denActions, outsideActions;
    std::vector<platform::Ref<platform::Sprite>> denMapIcons; // one per home, in home order
    platform::ObjectRef markDenButton;
    platform::Ref<platform::LayoutGrid> alternatActionsGrid;

    void SetupHomes();
    void EnteredDen(int enteredDenIndex);
    void ExitDen();
    void MarkDen();
    void ShowInsideMenus();
    void ShowOutsideMenus();
    // The current home's centre; home 0's before any is discovered, null in a world without homes.
    platform::Transform* GetDenCenter();
    void EnteredDarkWoods();
    void ExitedDarkWoods();
    void SetPeeButtonDisplay(bool isShown);

    // ---- herd member progression and health: herd/sim_herd_health.cpp ----
    std::array<int, kHerdSlots> mateCurExperience{1, 1, 1, 1, 1};
    std::array<int, kHerdSlots> mateExperienceToNextLevel{1000, 1000, 1000, 1000, 1000};
    std::array<int, kHerdSlots> mateCurrentLevel{1, 1, 1, 1, 1};
    std::array<int, kHerdSlots> mateMaxHealth{200, 200, 200, 200, 200};
    std::array<int, kHerdSlots> mateCurrentHealth{200, 200, 200, 200, 200};
    std::array<bool, kHerdSlots> mateAliveStatus{true, true, true, true, true};
    std::array<platform::Ref<MateDeathTimer>, kHerdSlots> mateDeathTimers{};
    std::array<platform::Ref<platform::Slider>, kHerdSlots> mateHealthSlider{};
    std::array<platform::ObjectRef, kHerdSlots> herdHealthRows{}; // shown while the slot holds a member

    void SetupHerdHealth();
    // Each does nothing for an empty slot (MateHit reports the blow as lethal, so the attacker moves on).
    void MateGainLevel(int mateIndex);
    bool MateHit(platform::GameObject* attackingEnemy, int dmgAmount, int mateIndex);
    void MateKilled(int mateIndex);
    void ReactivateMate(int mateIndex);
    int GetRandomMateIndex();
    platform::Transform* GetClosestPackMember(const platform::Vec3& targetObjectPosition);
    // Whether a herd slot holds a member; false for an index out of range.
    bool HoldsMember(int mateIndex) const;
    // The controller of the member in a herd slot; null for an empty slot or an index out of range.
    MateBehaviorController* MateAt(int mateIndex) const;
    // The pack record whose keys a herd slot's member is saved under.
    int PackRecordOf(int mateIndex) const;
    // Alive, following and at least level 5: a member wild animals may pick.
    bool MateIsAttackable(int mateIndex) const;
    void RefreshHerdHealthRows();

    // ---- quest givers, quest panels, collecting: quests/sim_quests.cpp ----
    static constexpr int kQuestPanels = 3;
    struct QuestIcons {
        std::vector<platform::ObjectRef> questSprites; // map icons of one quest panel
    };
    std::vector<platform::ObjectRef> possibleMissionSpots;
    std::vector<platform::ObjectRef> worldMissionSpots;
    std::vector<platform::Ref<QuestGiver>> allQuestGivers;
    platform::Ref<QuestGiver> curQuestGiver;
    bool isCollecting = false;
    float collectCompletionAmount = 0.0f;
    platform::ObjectRef curCollectObject;
    std::vector<QuestIcons> allQuestIcons;
    std::array<platform::ObjectRef, kQuestPanels> missionPanels{};
    std::array<platform::Ref<platform::Label>, kQuestPanels> missionTextLabels{}, missionExperienceLabels{},
        missionItemLabels{}, missionProgessLabels{};
    platform::ObjectRef questHoverPanel;
    platform::Ref<platform::FollowWidget> questHoverScript;
    platform::ObjectRef questDescriptionPanel;
    platform::Ref<platform::Label> questGiverNameLabel, questMissionNameLabel, quesDescriptionLabel,
        questObjectiveLabel, questItemLabel, questRewardLabel;
    platform::ObjectRef questStartButtonsPanel, questFinishedButtonsPanel, questDismissButtonsPanel;
    platform::ObjectRef collectPanel;
    platform::Ref<platform::Slider> collectSlider;
    platform::AudioClip itemCollectSound;

    void SetupQuests();
    void InitializeMissionSpots();
    void DisplayQuestActions(platform::GameObject* questGiver);
    void HideAllQuestActions();
    void ActivateQuestGiver();
    void AcceptQuest();
    void FinishQuest();
    void CancelQuest();
    void DisplayQuestDialogue(const std::string& questGiverName, const std::string& questMissionName,
                              const std::string& quesDescription, const std::string& questObjective,
                              const std::string& questItem, const std::string& questReward, bool isFinished);
    void GetQuestPanel(QuestGiver* tempQuestGiver);
    // The lowest hidden panel, or the last one when all are shown.
    int FindFreeQuestPanelIndex();
    bool HasFreeQuestPanel() const;
    // Finds the quest widgets the HUD layout names; fields already bound are kept.
    void BindQuestWidgets();
    // Whether a race other than this giver's is under way (one race at a time).
    bool RaceUnderWayBesides(const QuestGiver* giver) const;
    // A free spot drawn uniformly and taken out of the free ones; none when every spot is taken.
    platform::ObjectRef GetFreeMissionSpot();
    void ReturnMissionSpot(platform::ObjectRef missionSpot);
    void ShowCollectAction(platform::GameObject* objectToCollect);
    void HideCollectAction(platform::GameObject* objectToCollect);
    void StartCollecting();
    void StopCollecting();
    void CollectingComplete();

    // ---- races: quests/sim_races.cpp ----
    struct RaceTrack {
        int destinationIndex = 0;
        std::vector<platform::ObjectRef> trackWaypoints;
    };
    struct PositionTracks {
        std::vector<RaceTrack> positionsRacetracks;
    };
    std::vector<PositionTracks> allRaceTracks;
    RaceTrack curRaceTrack;
    int curCheckpoint = 0;
    platform::Ref<RaceScript> curRaceOpponent;
    platform::Ref<platform::ParticleSystem> checkpointParticles, finishlineParticles;
    platform::AudioClip raceStartSound, checkpointReachedSound, raceWonSound, raceLostSound;

    void SetupRaces();
    bool HasRaceTracksFrom(int startPoint) const;
    std::vector<platform::ObjectRef> GetRaceTrack(int curStartPoint, RaceScript* giverScript);
    void ReachedCheckpoint();
    void RaceFinished();

    // ---- weather: world/sim_weather.cpp ----
    bool isRaining = false, isDaytime = false, isFlooded = false;
    std::vector<platform::Ref<platform::ParticleSystem>> rainParticles; // [0] is the rain
    platform::Ref<platform::ParticleSystem> snowStormParticles, fogParticles, cloudsParticles;
    platform::Ref<platform::AudioSource> rainAudio, snowAudio;
    platform::ObjectRef waterPlane; // -1.1 normally, -0.9 flooded
    std::string tornadoPrefab;      // template name
    platform::Ref<platform::Lightning> lightningControl;
    platform::Ref<platform::WeatherController> myWeatherController;
    // The scene's sky clock: day length, sunrise and sunset. A scene system, so it lives as long as the
    // scene.
    platform::Sky* myTimeController = nullptr;
    platform::Ref<platform::Light> gameDirLight;
    // What the draws brought so far, for the dump and the host's log.
    int weatherDraws = 0;
    std::string lastWeather;
    uint64_t floodTween = 0;

    void SetupWeather();
    void ChangeWeather();
    // Applies the weather a draw of r in [0, 1] gives.
    void ApplyWeather(float r);
    void WeatherNormal();
    void WeatherSnowStorm();
    void WeatherFoggy();
    void WeatherStormy();
    void EndStorm();
    void EndSnowStorm();
    void EndFoggy();
    void StartRain();
    void StopRain();
    void ChanceForRain();
    void SetFloodState(bool setActive);
    platform::TimedRoutine SoftStartAudio(platform::Ref<platform::AudioSource> audioToFade);
    platform::TimedRoutine SoftStopAudio(platform::Ref<platform::AudioSource> audioToFade);

    // ---- vegetation: world/sim_vegetation.cpp ----
    std::vector<platform::ObjectRef> removableFlora;
    platform::Ref<platform::SphereCollider> faunaMoveCollider;

    static constexpr float kFloraStepSeconds = 0.02f;

    void SetupVegetation();
    void InitialRepositionGrass(GrassMover* grassObjScript, const std::string& moverTag);
    void RepositionGrass(GrassMover* grassObjScript, const std::string& moverTag);
    platform::TimedRoutine DeactivateRemovableFlora();
    platform::TimedRoutine ActivateRemovableFlora();
};
