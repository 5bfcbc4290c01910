#pragma once

// The hub of the running game. One component on the game scene, published in `instance`; every other
// component reaches the shared state through it. The declaration is laid out by field group; each group's
// operations are defined in the .cpp of the subsystem that owns them:
//   core/sim_manager.cpp        start-up, LateStartStuff, per-frame step, small queries
//   core/vitals.cpp             vital statistics
//   core/experience.cpp         experience, levels, herd ranks
//   core/save_slots.cpp         save slots, naming the slot, reset
//   core/switching.cpp          death, reset and switching the played horse
//   core/actions.cpp            the horse's action cooldowns and energy drains
//   core/eating.cpp             what meals give
//   core/combat.cpp             damage to the horse, healing, kills, targets, the death decision
//   progression/points.cpp      stat, skill and buff points
//   ui/naming.cpp               naming and the on-screen keyboard
//   wildlife/pools.cpp          animal pools and spawners
//   ... one file per further group as it lands.
// Operations whose group is not built yet do the least their own rules allow; ARCHITECTURE.md lists them.

#include <array>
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
} // namespace platform

class PlayerController;
class ChaseCamera;
class MateDeathTimer;
class QuestGiver;
class RaceScript;
class SkillButton;
class HUDFollowElements;
class GrassMover;

class SimManager : public platform::Component {
public:
    // ---- nested types ----
    struct Ranks {
        std::vector<std::string> rankNames; // per gender: 0 male, 1 female
        std::array<bool, 2> isAvailable{true, true};
    };
    // One kind of wild animal and its pool.
    struct Dinosaurs {
        std::string dinoPrefab; // template name
        int minToSpawn = 1;
        int maxToSpawn = 1;
        int amountToPool = 5;
        int amountInPool = 0;
        std::vector<platform::ObjectRef> pooledDinos;
    };
    struct DenColliders {
        std::vector<platform::ObjectRef> colliders;
    };
    struct CustomAchievement {
        platform::Ref<platform::Sprite> starSprite;
        platform::Ref<platform::Sprite> backgroundSprite;
        int experienceGain = 0;
        bool isCompleted = false;
    };
    struct QuestIcons {
        std::vector<platform::ObjectRef> icons;
    };
    struct RaceTrack {
        int destinationIndex = 0;
        std::vector<platform::ObjectRef> trackWaypoints;
    };
    struct PositionTracks {
        std::vector<RaceTrack> positionsRacetracks;
    };
    struct BondActions {
        std::string actionName;
        std::string actionSpriteName;
    };
    enum class GraphicsQuality { low = 0, medium = 1, high = 2 };

    static constexpr int kHerdSlots = 5;
    static constexpr int kPackSlots = 6;

    // ---- identity and slots ----
    static SimManager* instance;
    int savedGameIndex = 0;
    int curPackIndex = 0;
    std::array<int, kPackSlots> packIndexOrganization{0, 1, 2, 3, 4, 5};

    // ---- played horse progression ----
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

    // ---- played horse appearance ----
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

    // ---- vital statistics ----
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

    // ---- healing and special actions ----
    bool isHealing = false;
    float healCompletionAmount = 0.0f;
    int statsPounceCount = 0;
    int pounceAmount = 0;
    int pounceMaxAmount = 3;
    platform::ObjectRef curTarget;
    platform::ObjectRef touchTarget;
    float ability1DefenseBoost = 0.0f;
    platform::ObjectRef healingPanel, healthPanel;
    platform::Ref<platform::ParticleSystem> healParticles;
    platform::Ref<platform::TweenAlpha> flashSpriteTween, damageSpriteTween;
    // Set while the death sequence runs, so a second blow or fall in it changes nothing; the reset or the
    // switch to a herd member clears it.
    bool playerIsDying = false;

    // ---- herd ----
    std::vector<std::string> matePrefabs; // herd-member template names; the first is spawned
    std::array<platform::ObjectRef, kHerdSlots> mateAnimals{};
    std::array<int, kHerdSlots> mateunlockLevels{5, 15, 25, 40, 60};
    std::array<int, kHerdSlots> mateCurExperience{1, 1, 1, 1, 1};
    std::array<int, kHerdSlots> mateExperienceToNextLevel{1000, 1000, 1000, 1000, 1000};
    std::array<int, kHerdSlots> mateCurrentLevel{1, 1, 1, 1, 1};
    std::array<int, kHerdSlots> mateMaxHealth{200, 200, 200, 200, 200};
    std::array<int, kHerdSlots> mateCurrentHealth{200, 200, 200, 200, 200};
    std::array<bool, kHerdSlots> mateIsFollowing{true, true, true, true, true};
    std::array<bool, kHerdSlots> mateAliveStatus{true, true, true, true, true};
    std::array<platform::Ref<MateDeathTimer>, kHerdSlots> mateDeathTimers{};
    std::array<std::string, kHerdSlots> mateMaterials{};
    std::array<std::string, kHerdSlots> mateManeMaterials{};
    bool canDoMateAction = true;
    bool canPackHowl = true;
    bool canPackSleep = true;
    std::array<std::string, kPackSlots> animalNames{};
    std::vector<std::string> randomNameList;
    std::array<platform::ObjectRef, kHerdSlots> mateFilledPanels{};
    std::array<platform::Ref<platform::Label>, kPackSlots> animalNameLabels{}; // one per pack slot
    platform::Ref<platform::Label> customize_WolfNameLabel;
    platform::ObjectRef keyboardPanel;
    platform::Ref<platform::Label> keyboardNameDisplay;

    // ---- bonding ----
    int currentBondIndex = 0;
    int bondCompletion = 0;
    int bondActionIndex = 0;
    bool isBonding = false;
    std::vector<BondActions> possibleBondActions;
    platform::ObjectRef curBondTarget;

    // ---- points and buffs ----
    int availableStatPoints = 0;
    int availableSkillPoints = 0;
    int availableBuffPoints = 0;
    std::array<int, kPackSlots> stat_1_EffectIncreaseAmount{};
    std::array<int, kPackSlots> stat_2_EffectIncreaseAmount{};
    std::array<int, kPackSlots> stat_3_EffectIncreaseAmount{};
    std::array<int, kPackSlots> stat_4_EffectIncreaseAmount{};
    int skillLevel1 = 0, skillLevel2 = 0, skillLevel3 = 0;
    int buffEffectIncreaseAmount = 0;
    int buffDurationTime = 15;
    int buffDurationIncreaseAmount = 0;
    int selectedHowlBuffIndex = 0;
    int selectedGrowlBuffIndex = 0;
    bool howlBuffSelected = false, growlBuffSelected = false;
    bool howlBuffIsActive = false, growlBuffIsActive = false;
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

    // ---- homes ----
    std::vector<platform::ObjectRef> denCenterTransforms;
    int curDenIndex = 0;
    int tempDenIndex = 0;
    bool denIsDiscovered = false;
    bool isInDen = false;
    platform::ObjectRef playerSpawnPoint; // where the horse stands when no home is known
    platform::ObjectRef denActions, outsideActions;
    std::vector<platform::Ref<platform::Sprite>> denMapIcons;

    // ---- treats ----
    std::vector<std::string> treatPrefabs;
    std::array<int, 3> treatCounts{0, 0, 0};
    std::array<platform::Ref<platform::Label>, 3> treatCountLabels{};
    int totalTreatsFed = 0;
    bool canSpawnTreat = true;

    // ---- fossils, chests, facts, achievements ----
    std::vector<std::string> collectibleTemplates;
    std::vector<platform::ObjectRef> fossilSpawnPoints;
    std::array<bool, 12> chestsFound{};
    std::array<std::string, 12> animalFacts{};
    std::vector<CustomAchievement> gameAchievements;

    // ---- wild-animal pool ----
    platform::ObjectRef dinoPoolHolder;
    std::vector<Dinosaurs> forestAnimalList;
    std::vector<Dinosaurs> crocodileList;
    Dinosaurs barnAnimal;
    platform::ObjectRef enemySpawnPointHolder;
    std::vector<platform::ObjectRef> allEnemiesList;
    bool spawningComplete = false;
    platform::Ref<platform::SphereCollider> enemySpawnCollider;
    std::vector<platform::Ref<HUDFollowElements>> allHUDElements; // panels lent to animals under attack

    // ---- quests and races ----
    std::vector<platform::ObjectRef> possibleMissionSpots;
    std::vector<platform::ObjectRef> worldMissionSpots;
    std::vector<platform::Ref<QuestGiver>> allQuestGivers;
    platform::Ref<QuestGiver> curQuestGiver;
    bool isCollecting = false;
    float collectCompletionAmount = 0.0f;
    platform::ObjectRef curCollectObject;
    std::vector<QuestIcons> allQuestIcons;
    std::vector<PositionTracks> allRaceTracks;
    RaceTrack curRaceTrack;
    int curCheckpoint = 0;
    platform::Ref<RaceScript> curRaceOpponent;

    // ---- weather and world ----
    bool isRaining = false, isDaytime = false, isFlooded = false;
    platform::ObjectRef waterPlane;
    std::string tornadoTemplate;
    platform::Ref<platform::Light> gameDirLight;
    std::vector<platform::ObjectRef> removableFlora;
    platform::Ref<platform::SphereCollider> faunaMoveCollider;
    uint32_t newMask = 0; // ray-cast layer mask for ground probes

    // ---- settings ----
    int volumeLevel = 10;
    bool isBloodOn = false;
    bool initSet = true;
    GraphicsQuality curGraphicsSettings = GraphicsQuality::medium;
    platform::Ref<platform::Camera> mainCamera;

    // ---- instructions ----
    std::vector<platform::ObjectRef> instructionsPanels;
    int instructionIndex = 0;

    // ---- save slots and menu pages ----
    std::array<platform::Ref<platform::Label>, SaveKeys::kSlots> savedGameLabels{};
    platform::ObjectRef resetPromptPanel;
    platform::ObjectRef hudPanel, settingsPanel, customizationPanel;

    // ---- HUD widgets (bound from the HUD layout by field name in Awake) ----
    platform::Ref<platform::Slider> healthSlider, hungerSlider, thirstSlider, energySlider, experienceSlider,
        healingSlider, collectSlider;
    std::array<platform::Ref<platform::Slider>, kHerdSlots> mateHealthSlider{};
    platform::Ref<platform::Label> experienceLabel, announcementLabel, experienceGainLabel;
    platform::Ref<platform::TweenAlpha> announcementAlphaTween, experienceGainAlphaTween;
    platform::Ref<platform::TweenPosition> announcementPositionTween, experienceGainPositionTween;
    platform::Ref<platform::AudioSource> twoDimensionAudioSource;
    platform::Ref<ChaseCamera> playerCameraScript;
    platform::Ref<PlayerController> curPlayer;

    // ---- lifecycle ----
    SimManager();
    ~SimManager() override;
    void Awake() override;  // start-up
    void Update() override; // per-frame step
    void FixedUpdate() override;
    void OnDisable() override;
    // Start-up's parts (core/sim_manager.cpp); the state dump (core/sim_manager_dump.cpp).
    void BindHudFields();
    void RegisterEntryPoints();
    void RegisterStateDump();
    void RestoreHerdMember(int herdSlot);
    // Straight down from the point, at most 300 units, onto newMask; nothing when the ray finds nothing.
    std::optional<platform::Vec3> DropToGround(const platform::Vec3& from);
    // The texture of a colour index; empty outside the table.
    std::string ColorTexture(int index) const;

    // ---- small queries (core/sim_manager.cpp) ----
    int GetPlayerLevel();
    bool PlayerIsBaby() const;
    std::string GetPlayerName() const;
    void InitializeMissionSpots();
    void LateStartStuff();

    // ---- vital statistics (core/vitals.cpp) ----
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
    // Called by the vitals and the player's horse, owned by combat, actions, touch actions and quests.
    void DamagePlayer(int dmgAmount, bool canReduce);
    void CollectingComplete();
    void Run(float coolTime);
    void StopRunning();
    void ShowDrinkButton(bool doShow);
    void ShowTouchActions(platform::GameObject* touchedAnimal);

    // ---- experience, levels, herd ranks (core/experience.cpp) ----
    static int ExperienceForLevel(int level);     // the played horse's curve
    static int MateExperienceForLevel(int level); // a herd member's curve
    void GainExperience(int expGain, const std::string& textToAdd);
    void UpdateExperienceDisplay();
    void UpdateStatsPanel();
    int CheckHighestWolfLevel();
    void RefreshRanks();
    void GainLevel();
    static std::string GetCommaString(int intAmount);
    void ShowExperienceGain(const std::string& announceText, const std::string& secondaryText);
    void MakeAnnouncement(const std::string& announceText);
    void ForceGainXP();

    // ---- stat, skill and buff points (progression/points.cpp) ----
    void RestoreStatPoints();
    void RestoreSkillPoints();
    void RestoreBuffPoints();
    // newLevel is the level the level-up reached, captured before anything it triggers can run.
    void HandleIncreasingPoints(int newLevel);
    // A negative index is the played horse; herd slot k (0..4) adds to the store only.
    void AddStatPoint(int tempPackIndex);
    void AddSkillPoint(int tempPackIndex);
    void AddBuffPoint(int tempPackIndex);
    void IncreaseStat1();
    void IncreaseStat2();
    void IncreaseStat3();
    void IncreaseStat4();
    void IncreaseSkill1();
    void IncreaseSkill2();
    void IncreaseSkill3();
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
    // Stat n (1..4) and skill n (1..3) by number; out-of-range numbers do nothing.
    void IncreaseStat(int statNumber);
    void IncreaseSkill(int skillNumber);
    void UpdateStatUpgrades(int statNumber);
    void UpdateSkillUpgrades(int skillNumber);
    std::array<int, kPackSlots>* StatLevels(int statNumber);
    int* SkillLevel(int skillNumber);

    // ---- save slots (core/save_slots.cpp) ----
    // The stored int, or nothing when the key is absent or holds another type (a hand-edited save).
    std::optional<int> StoredInt(const std::string& key);
    void LoadSave1();
    void LoadSave2();
    void LoadSave3();
    void LoadSave4();
    void LoadSave5();
    void SetSaveName(const std::string& nameToSet);
    void UpdateSavedGameNames();
    void PromptForReset();
    void CancelReset();
    void ResetData();

    // ---- naming (ui/naming.cpp) ----
    void SetNewName(const std::string& newName, int indexToSet);
    void SetRandomName(int indexToSet);
    void RestoreNames();
    void UpdateNames();
    void EditPlayerName();

    // ---- animal pools and spawners (wildlife/pools.cpp) ----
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
    // Called by the wild animals, owned by the herd, combat, bonding and threat groups (least-behaviour
    // bodies in core/pending_operations.cpp until they land).
    platform::Transform* GetClosestPackMember(const platform::Vec3& targetObjectPosition);
    bool MateHit(platform::GameObject* attackingEnemy, int dmgAmount, int mateIndex);
    void KilledEnemy(int experienceToGain, platform::GameObject* enemyObject, const std::string& enemyName);
    void LoseTarget();
    void FoundMate(platform::GameObject* foundMate);
    void LeftMate();
    void ReactNearbyEnemies(platform::GameObject* newTarget);
    void StartBattleMusic();
    void EndBattleMusic();
    void DefeatedBoss(const std::string& bossName);

    // ---- the horse's actions (core/actions.cpp, core/eating.cpp) ----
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
    void EatTreat();
    void EatSnackAnimal(const std::string& enemyName);
    void EatEnemy(platform::GameObject* enemyObject, bool removeEnemy);
    void ScareCritter();
    void EatGrass();
    void EatCrop();
    // The action widgets the HUD layout names; looked up once they are first needed.
    void BindActionWidgets();

    // ---- combat resolution (core/combat.cpp) ----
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
    // The death decision: a switch to a living herd member when allowed and possible, else the death.
    void PlayerKilled(bool trySwap);

    // ---- called by actions and combat, owned by later groups (least-behaviour bodies in
    // core/pending_operations.cpp) ----
    void SetDog(int dogSwapIndex);
    void MateKilled(int mateIndex);
    void ResetGame();
    void HideAllMateActions();
    void DisplayMateActions(platform::GameObject* mateObject);
    void HideMateActions(platform::GameObject* mateObject);
    void PackHowl();
    void ActivateHowlBuff();
    void ActivateGrowlBuff();
    void ActivateAbility1(platform::GameObject* alertEnemy);
    void MakeAllEnemiesReact();
    void ShowBondPanel();
    void HideBondPanel();
    void CheckBondAction(int checkIndex);
    void PackAttack(platform::GameObject* newTarget, bool forceTargetChange);
    void StopPackAttack();
    void HideTouchActions();
    void MakeFamilyEat(platform::GameObject* eatTarget);
    void GainTreat(int treatIndex);
    void CheckAnimalKilledAchievement(int amountKilled);
    void RepositionGrass(GrassMover* grassObjScript, const std::string& moverTag);
    void ShowCollectAction(platform::GameObject* objectToCollect);
    void HideCollectAction(platform::GameObject* objectToCollect);
    void DisplayQuestActions(platform::GameObject* questGiver);
    void HideAllQuestActions();
    void CollectFossil(platform::GameObject* fossilObj);
    void EnteredDen(int enteredDenIndex);
    void ExitDen();
    void EnteredDarkWoods();
    void ExitedDarkWoods();
    void SetPeeButtonDisplay(bool isShown);
    void ReachedCheckpoint();

    // ---- operations of groups not built yet (core/pending_operations.cpp): each does the least its
    // rules allow; whoever builds one moves it to its own file ----
    void SetDualJoysticks();
    void SetSingleJoysticks();
    void TurnBloodOn();
    void SetQualityLow();
    void SetQualityHigh();
    void StartInstructions();
    void ShowCustomizationPanel();
    void RefreshMateInfo();
    void ChangeWeather();
    platform::TimedRoutine SpawnFossils();
    platform::TimedRoutine InitializeAchievements();
    void ShowNightVisionButton();
    void HideNightVisionButton();
    void ToggleHUDPanel();
    void ShowSettingsPanel();
    void NextInstruction();
    void EndInstructions();
    // Called by experience and points, owned by the vitals, herd, achievements, buffs, panels and settings
    // groups.
    void MaxOutStats();
    void MateGainLevel(int mateIndex);
    void CheckAchievement(int achieveIndex);
    void AchievementCompleted(int achieveIndex);
    void UnlockHowlsAndGrowls();
    void ShowSharePopup(const std::string& newShareTitle, const std::string& newShareDescription);
    void DeactivateAllPanels();
    void Play2DAudio(const platform::AudioClip& clipToPlay);
    platform::AudioClip uiClickSound;

    // The keys of the current slot and played horse.
    SaveKeys Keys() const { return SaveKeys(savedGameIndex, curPackIndex); }
    platform::KeyValueStore& store() { return scene().store(); }
};
