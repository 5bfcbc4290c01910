/*
 * Brings a saved game back when the scene starts and publishes the manager through the static
 * instance pointer. Awake wires the feature groups, then reads the current save slot from the
 * key-value store and rebuilds the played horse, its home, the treats and the herd. The slot
 * number and pack order are settled first, because the key names used by later reads are built
 * from them. LateStartStuff follows a moment later, restores points and names, and recomputes the
 * health totals that depend on stat points. Stored numbers that serve as indexes go through
 * InRange, so a damaged save falls back to defaults.
 */
#include "core/sim_manager.h"

#include <algorithm>
#include <cmath>

#include "core/sim_dump.h"
#include "herd/mate_aggressive_script.h"
#include "herd/mate_behavior_controller.h"
#include "platform/hud/hud.h"
#include "platform/hud/hud_tween.h"
#include "platform/hud/widget.h"
#include "platform/physics/physics_world.h"
#include "platform/render/light.h"
#include "platform/sky/sky.h"
#include "platform/store/color_codec.h"
#include "platform/store/key_value_store.h"
#include "player/chase_camera.h"
#include "player/player_controller.h"

SimManager* SimManager::instance = nullptr;

namespace {

// Levels read from a save are clamped to 1..100 for the played horse and 1..200 for herd members:
// a stored 150 loads as 100 when played and as 150 in the herd.
constexpr int kMaxPlayerLevel = 100;
constexpr int kMaxMateLevel = 200;
constexpr int kColorCount = 15;
// From this level on the saved age stage is ignored and stage 0 is used. Level 14 still reads the
// stored stage, level 15 does not.
constexpr int kGrownLevel = 15;
constexpr float kMinPitch = 0.8f;
constexpr float kMaxPitch = 1.2f;

// A stored value that indexes a table reads as its default when it is outside the table.
int InRange(std::optional<int> stored, int lo, int hi, int def) {
    // The optional is tested before it is dereferenced, and both bounds are inclusive. With 0, 14
    // and default 0, a stored 14 stays 14, while 15 or -1 gives 0. If hi is below lo, as for an
    // empty table, the default is the only possible result.
    return stored && *stored >= lo && *stored <= hi ? *stored : def;
}

platform::Color ToColor(platform::StoredColor c) {
    return {c.r, c.g, c.b, c.a};
}

float ClampPitch(float pitch) {
    // NaN compares false with both bounds, so std::clamp would return it unchanged; it and the
    // infinities become 0.8 here. Finite values go on to the clamp: 0.5 gives 0.8 and 1.5 gives
    // 1.2.
    if (!std::isfinite(pitch))
        return kMinPitch;
    return std::clamp(pitch, kMinPitch, kMaxPitch);
}

void Show(const platform::ObjectRef& panel, bool shown) {
    if (panel)
        panel->SetActive(shown);
}

} // namespace

SimManager::SimManager() {
    // A fact's position is its index, 0 to 11, so reordering changes which fact an index shows.
    // Adjacent literals with no comma between them join into one fact; a lost comma would merge
    // two facts and shift the rest.
    animalFacts = {
        "Horses have the biggest eyes of any land mammal, capable of seeing almost a full 360 degrees!",
        "There are over 400 breeds of horses, the largest weighing up to 2,200 lbs and the smallest only 120 "
        "lbs!",
        "Horses generally live in groups called herds, which consisted of anywhere from three to twenty "
        "horses!",
        "A common mistake is calling baby horses ponies, a baby horse is a foal, a pony is a small breed of "
        "horse!",
        "Horses have four speeds called gaits; walking, trotting, cantering, and galloping!",
        "Gernerally one or more horses will stand gaurd while the remainder of the herd lays and rests!",
        "Due to their capacity for emotional bonding, horses are used theraputically for a range of health "
        "issues!",
        "Horses can sleep both lying down and standing up!",
        "A horse's hoof is actually comprised of three parts; the wall, the sole, and the frog!",
        "Horses can thermoregulate through piloerection, the ability to raise and lower hairs to insulate "
        "their "
        "body!",
        "At horse shows, colored ribbons are tied on horses tails to convey info, a red ribbon means they "
        "kick!",
        "Horses have 16 muscles in each ear, allowing them to rotate their ears up to 180 degrees!",
    };
}

SimManager::~SimManager() {
    // If a newer manager has already published itself, the pointer is no longer ours and must stay
    // as it is.
    if (instance == this)
        instance = nullptr; // a reloaded scene must never see the old manager
}

void SimManager::AddStateDump(std::function<void(nlohmann::json&)> contributor) {
    scene().AddDumpContributor("state", this, std::move(contributor));
}

void SimManager::Awake() {
    // Set before the Setup hooks run, so code they call can already reach the manager through the
    // pointer.
    instance = this;
    platform::KeyValueStore& s = store();
    // The one writer of the played horse's pose.
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(savedGameIndex);
        WM_DUMP(curPackIndex);
        WM_DUMP(packIndexOrganization);
        WM_DUMP(curPlayer);
        WM_DUMP(playerCameraScript);
        WM_DUMP(newMask);
        // Evaluated when the dump is taken, not at registration, so it describes whichever horse
        // is played then; without one, position and yaw are left out.
        if (curPlayer) {
            const platform::Transform& t = curPlayer->transform();
            j["position"] = sim_dump::ToJson(t.position());
            j["yaw"] = sim_dump::ToJson(t.eulerAngles().y);
        }
        // Where the view is: the camera's world pose and the orbit distance it keeps from the horse.
        if (const ChaseCamera* cam = playerCameraScript.Get()) {
            const platform::Transform& ct = cam->transform();
            platform::Vec3 e = ct.eulerAngles();
            // Pitch reads back in 0..360; a camera looking up shows as a negative pitch.
            float pitch = e.x > 180.0f ? e.x - 360.0f : e.x;
            j["camera"] = {{"position", sim_dump::ToJson(ct.position())},
                           {"yaw", sim_dump::ToJson(e.y)},
                           {"pitch", sim_dump::ToJson(pitch)},
                           {"distance", sim_dump::ToJson(cam->distance)},
                           {"locked", cam->lockedCamera},
                           {"orbiting", cam->isOrbiting}};
        }
        j["animalsOut"] = scene().FindObjectsWithTag("Enemy").size();
    });
    // Each group wires itself: its HUD widgets, its entry points, its part of the state dump. This order,
    // the order of the header's blocks, is the only place the groups meet.
    SetupVitals();
    SetupExperience();
    SetupSaveSlots();
    SetupSwitching();
    SetupActions();
    SetupEating();
    SetupCombat();
    SetupCoat();
    SetupPerfectKick();
    SetupPoints();
    SetupAchievements();
    SetupBuffs();
    SetupNaming();
    SetupPanels();
    SetupSettings();
    SetupPools();
    SetupThreat();
    SetupRoster();
    SetupBonding();
    SetupTreats();
    SetupHomes();
    SetupHerdHealth();
    SetupQuests();
    SetupRaces();
    SetupWeather();
    SetupVegetation();

    // Keys() builds its names from savedGameIndex and curPackIndex, so reads that depend on the
    // slot have to come after this line.
    savedGameIndex = InRange(StoredInt(SaveKeys::SavedGameIndex()), 0, SaveKeys::kSlots - 1, 0);

    // Pack slots: the stored records are used only when together they name every record once, otherwise
    // two slots would share one horse's keys and another horse would be lost from the herd.
    {
        SaveKeys keys = Keys();
        std::array<int, kPackSlots> stored = packIndexOrganization;
        // An absent key keeps the default record for that place. A key that is present but holds
        // no int becomes -1, which makes the check below fail.
        for (int d = 0; d < kPackSlots; ++d)
            if (s.HasKey(keys.PackIndex(d)))
                stored[static_cast<size_t>(d)] = StoredInt(keys.PackIndex(d)).value_or(-1);
        // A true permutation of 0..5 sorts to exactly 0, 1, 2, 3, 4, 5. Stored 2, 1, 0, 3, 4, 5
        // passes; 2, 1, 2, 3, 4, 5 sorts to 1, 2, 2, 3, 4, 5, fails at the first place, and the
        // whole stored order is dropped.
        std::array<int, kPackSlots> sorted = stored;
        std::sort(sorted.begin(), sorted.end());
        bool permutation = true;
        for (int d = 0; d < kPackSlots; ++d)
            permutation = permutation && sorted[static_cast<size_t>(d)] == d;
        if (permutation)
            packIndexOrganization = stored;
        // Pack slot 0 holds the played horse's record; slots 1 to 5 belong to herd slots 0 to 4.
        curPackIndex = packIndexOrganization[0];
    }
    // Built anew because curPackIndex may just have changed; an earlier SaveKeys would still name
    // the previous record in Played().
    SaveKeys keys = Keys();

    if (std::optional<int> level = StoredInt(keys.Played(SaveKeys::kWolfLevel)))
        curLevel = std::clamp(*level, 1, kMaxPlayerLevel);
    curExperience = std::max(0, s.GetInt(keys.Played(SaveKeys::kWolfExperience)));

    CalculateMaxHealth();
    // The horse loads with full health. LateStartStuff fills it again after the maximum has been
    // recomputed with the stat points.
    curHealth = maxHealth;
    experienceToNextLevel = ExperienceForLevel(curLevel);

    if (hungerSlider)
        hungerSlider->SetValue(hungerAmount);
    // Hunger, like thirst below, starts to fall only after loseDelay, 10 seconds by default.
    WM_INVOKE(StartLosingHunger, loseDelay);
    if (thirstSlider)
        thirstSlider->SetValue(thirstAmount);
    WM_INVOKE(StartLosingThirst, loseDelay);
    if (energySlider)
        energySlider->SetValue(energyAmount);

    if (curPlayer)
        curPlayer->SetStatsForLevel(curLevel);

    // Each look index is checked on its own, so one bad value falls back to 0 without disturbing
    // the others.
    playerGenderIndex = InRange(StoredInt(keys.Played(SaveKeys::kWolfGender)), 0, 1, 0);
    playerTypeIndex = InRange(StoredInt(keys.Played(SaveKeys::kWolfType)), 0, 1, 0);
    playerManeTypeIndex = InRange(StoredInt(keys.Played(SaveKeys::kWolfManeType)), 0, 1, 0);
    colorIndex = InRange(StoredInt(keys.Played(SaveKeys::kWolfColor)), 0, kColorCount - 1, 0);
    maneColorIndex = InRange(StoredInt(keys.Played(SaveKeys::kWolfManeColor)), 0, kColorCount - 1, 0);

    // A young herd member played in the founder's place keeps the age stage it was saved with (a foal of
    // level 14 that was never marked as one stays grown), as herd members do.
    int ageIndex = 0;
    // Record 0, the founder, skips the read and keeps stage 0 at any level. Record 3 at level 9
    // with a stored 1 loads as stage 1.
    if (curPackIndex != 0 && curLevel < kGrownLevel)
        ageIndex = InRange(StoredInt(keys.Played(SaveKeys::kWolfAge)), 0, 1, 0);
    if (curPlayer) {
        curPlayer->SetDog(playerTypeIndex, playerManeTypeIndex, ageIndex, playerGenderIndex, colorIndex,
                          maneColorIndex, ColorTexture(colorIndex), ColorTexture(maneColorIndex));
        curPlayer->SetTinting(
            ToColor(platform::DecodeColor(s.GetString(keys.Played(SaveKeys::kWolfTint)))),
            ToColor(platform::DecodeColor(s.GetString(keys.Played(SaveKeys::kWolfManeTint)))));
    }
    // The founder of a new slot speaks at its natural pitch; everyone else at what was saved for them.
    if (curPackIndex == 0 && !s.HasKey(keys.Played(SaveKeys::kWolfPitch)))
        s.SetFloat(keys.Played(SaveKeys::kWolfPitch), 1.0f);
    // Read after the seeding above, so a new founder gets 1.0 and not whatever a missing key
    // yields.
    float pitch = ClampPitch(s.GetFloat(keys.Played(SaveKeys::kWolfPitch)));
    if (curPlayer)
        if (auto* voice = curPlayer->gameObject().GetComponent<platform::AudioSource>())
            voice->pitch = pitch;

    if (s.HasKey(keys.Slot(SaveKeys::kCurrentDen))) {
        // With no homes in the scene the upper bound is -1, so any stored number is refused and
        // den becomes -1.
        int den = InRange(StoredInt(keys.Slot(SaveKeys::kCurrentDen)), 0,
                          static_cast<int>(denCenterTransforms.size()) - 1, -1);
        // The index is accepted only if its reference is set too, because the code below
        // dereferences the centre without another check.
        if (den >= 0 && denCenterTransforms[static_cast<size_t>(den)]) {
            denIsDiscovered = true;
            curDenIndex = den;
        }
    }
    // The horse is moved home before the herd is restored, since RestoreHerdMember scatters
    // members around the horse's current position.
    if (denIsDiscovered) {
        const platform::ObjectRef& centre = denCenterTransforms[static_cast<size_t>(curDenIndex)];
        if (curPlayer)
            curPlayer->transform().SetPosition(centre->transform().position());
        if (playerCameraScript)
            playerCameraScript->SetNewRotation(centre->transform().eulerAngles().y);
        Show(denActions, true);
        Show(outsideActions, false);
        isInDen = true;
    }

    for (int i = 0; i < 3; ++i) {
        size_t u = static_cast<size_t>(i);
        // A negative stored count reads as zero, so a label never starts below "0x".
        treatCounts[u] = std::max(0, s.GetInt(keys.SlotIndexed(SaveKeys::kTreatCount, i)));
        if (treatCountLabels[u])
            treatCountLabels[u]->text = std::to_string(treatCounts[u]) + "x";
    }
    totalTreatsFed = s.GetInt(keys.Slot(SaveKeys::kTotalTreatsFed));
    statsPounceCount = s.GetInt(keys.Slot(SaveKeys::kPounceCount));

    for (int k = 0; k < kHerdSlots; ++k)
        if (s.HasKey(keys.HasMate(k)))
            RestoreHerdMember(k);

    CheckHighestWolfLevel();

    if (s.GetInt(keys.Slot(SaveKeys::kControlSettings)) == 1)
        SetDualJoysticks();
    else
        SetSingleJoysticks();
    if (s.GetInt(keys.Slot(SaveKeys::kActivateBlood)) == 1)
        TurnBloodOn();
    if (s.GetInt(keys.Slot(SaveKeys::kActivateShadows)) == 1 && gameDirLight)
        gameDirLight->shadows = platform::LightShadows::Soft;
    // Stored values are -1 for low, 0 for medium and 1 for high. Medium needs no call, because
    // curGraphicsSettings already starts there.
    int quality = s.GetInt(keys.Slot(SaveKeys::kGameQuality));
    if (quality == -1)
        SetQualityLow();
    else if (quality == 1)
        SetQualityHigh();

    if (s.GetInt(keys.Slot(SaveKeys::kSeenInstructions)) == 0) {
        StartInstructions();
        // Written as soon as the instructions open, so they do not open by themselves again on
        // this slot even if the player leaves halfway. The customization flag below is only read
        // here, so its panel returns on each load until that flag is set elsewhere.
        s.SetInt(keys.Slot(SaveKeys::kSeenInstructions), 1);
    }
    if (s.GetInt(keys.Slot(SaveKeys::kCustomizedWolf)) == 0) {
        ShowCustomizationPanel();
        SetRandomName(0);
    }

    // The delayed part relies on the level, pack order and herd members set up above.
    WM_INVOKE(LateStartStuff, 0.1f);
    WM_INVOKE(ChangeWeather, 120.0f);
}

std::string SimManager::ColorTexture(int index) const {
    // Negative indexes are refused before the cast to size_t, which would turn -1 into a huge
    // subscript.
    if (index < 0 || index >= static_cast<int>(alternateAdultColors.size()))
        return "";
    return alternateAdultColors[static_cast<size_t>(index)];
}

std::optional<platform::Vec3> SimManager::DropToGround(const platform::Vec3& from) {
    platform::PhysicsWorld* physics = scene().GetSystem<platform::PhysicsWorld>();
    if (!physics)
        return std::nullopt;
    // Brings physics up to date with moved transforms before the cast; otherwise the ray could
    // test old positions.
    physics->SyncTransforms();
    platform::RaycastHit hit;
    if (physics->Raycast(from, platform::math::kDown, 300.0f, hit, newMask))
        return hit.point;
    return std::nullopt;
}

// Rebuilds the member of herd slot k (0 to 4): it spawns the first template at the horse, fills
// the slot's numbers, drops the animal on nearby ground and applies its saved looks. With no
// template or a failed spawn it returns before touching the herd arrays.
void SimManager::RestoreHerdMember(int k) {
    platform::KeyValueStore& s = store();
    SaveKeys keys = Keys();
    size_t u = static_cast<size_t>(k);
    // Herd slot k is pack slot k + 1, and the record found there need not have the same number.
    // With the order 2, 1, 0, 3, 4, 5, herd slot 1 reads record 0, the founder.
    int record = packIndexOrganization[u + 1];
    if (matePrefabs.empty())
        return;

    int level = std::clamp(s.GetInt(keys.Member(record, SaveKeys::kWolfLevel)), 1, kMaxMateLevel);
    int coat = InRange(StoredInt(keys.Member(record, SaveKeys::kWolfColor)), 0, kColorCount - 1, 0);
    int mane = InRange(StoredInt(keys.Member(record, SaveKeys::kWolfManeColor)), 0, kColorCount - 1, 0);

    platform::Vec3 playerPos = curPlayer ? curPlayer->transform().position() : transform().position();
    platform::GameObject* member = scene().Spawn(matePrefabs.front(), playerPos);
    if (!member)
        return;
    mateCurrentLevel[u] = level;
    mateAnimals[u] = member;

    bool grown = level >= kGrownLevel;
    int ageIndex = grown ? 0 : InRange(StoredInt(keys.Member(record, SaveKeys::kWolfAge)), 0, 1, 0);

    // Health grows by a fifth of 200 per level: level 6 gives (5 / 5 + 1) * 200 = 400. The cast
    // keeps the division from truncating. Stat points are not counted yet; LateStartStuff adds
    // them.
    mateMaxHealth[u] = static_cast<int>(std::ceil((static_cast<float>(level - 1) / 5.0f + 1.0f) * 200.0f));
    mateCurrentHealth[u] = mateMaxHealth[u];
    mateCurExperience[u] = std::max(0, s.GetInt(keys.Member(record, SaveKeys::kWolfExperience)));
    // Half of 1000 more per level: level 4 needs (3 * 0.5 + 1) * 1000 = 2500.
    mateExperienceToNextLevel[u] =
        static_cast<int>(std::ceil((static_cast<float>(level - 1) * 0.5f + 1.0f) * 1000.0f));

    platform::Random& rnd = scene().random();
    float x = rnd.Range(playerPos.x - 2.0f, playerPos.x + 2.0f);
    float z = rnd.Range(playerPos.z - 2.0f, playerPos.z + 2.0f);
    // The probe starts 3 units above the horse's height, so ground a little higher than the horse
    // is still below the ray's start. With no hit the member stands on the horse's own spot.
    member->transform().SetPosition(
        DropToGround(platform::Vec3(x, playerPos.y + 3.0f, z)).value_or(playerPos));

    int type = InRange(StoredInt(keys.Member(record, SaveKeys::kWolfType)), 0, 1, 0);
    int maneType = InRange(StoredInt(keys.Member(record, SaveKeys::kWolfManeType)), 0, 1, 0);
    int gender = InRange(StoredInt(keys.Member(record, SaveKeys::kWolfGender)), 0, 1, 0);
    mateAliveStatus[u] = true;
    if (auto* mate = member->GetComponent<MateBehaviorController>()) {
        mate->SetBondedMode(grown, k);
        if (MateAggressiveScript* fight = mate->myAggressiveBehavior.Get())
            fight->UpdateStatsForLevel(level);
        mate->SetMateDetails(coat, mane, ColorTexture(coat), ColorTexture(mane), mateMaterials[u],
                             mateManeMaterials[u], type, maneType, ageIndex, gender, level);
        mate->SetTinting(
            ToColor(platform::DecodeColor(s.GetString(keys.Member(record, SaveKeys::kWolfTint)))),
            ToColor(platform::DecodeColor(s.GetString(keys.Member(record, SaveKeys::kWolfManeTint)))));
        if (auto* voice = member->GetComponent<platform::AudioSource>())
            voice->pitch = ClampPitch(s.GetFloat(keys.Member(record, SaveKeys::kWolfPitch)));
    }
    Show(mateFilledPanels[u], true);
    RefreshHerdHealthRows();
}

void SimManager::LateStartStuff() {
    StartRoutine("SpawnEnemyPool", SpawnEnemyPool());
    StartRoutine("SpawnFossils", SpawnFossils());
    StartRoutine("InitializeAchievements", InitializeAchievements());

    UpdateExperienceDisplay();
    UpdateStatsPanel();
    InitializeMissionSpots();

    RestoreBuffPoints();
    RestoreStatPoints();
    RestoreSkillPoints();
    // Start-up sized health before the stat points were known; size it again so they count from now.
    CalculateMaxHealth();
    // The maximum may have changed with the stat points, so current health is set to it again.
    curHealth = maxHealth;
    UpdateHealthSliders();
    UpdateStatsPanel();

    highestWolfLevel = CheckHighestWolfLevel();
    RestoreNames();
    RefreshMateInfo();
    RefreshRanks();

    if (platform::Sky* sky = scene().GetSystem<platform::Sky>()) {
        // The sky belongs to the scene and may outlive this manager, so the handlers hold a
        // checked reference instead of a bare this.
        platform::Ref<SimManager> self(this);
        sky->Subscribe(platform::SunEvent::Sunset, [self] {
            if (self)
                self->ShowNightVisionButton();
        });
        sky->Subscribe(platform::SunEvent::Sunrise, [self] {
            if (self)
                self->HideNightVisionButton();
        });
    }

    // Second pass over the herd, placed after RestoreStatPoints so that the saved stat levels
    // count.
    for (int i = 0; i < kHerdSlots; ++i) {
        size_t u = static_cast<size_t>(i);
        if (!mateAnimals[u])
            continue;
        // Stat levels are stored by pack record, not by herd slot, so the slot is translated
        // first.
        size_t record = static_cast<size_t>(packIndexOrganization[u + 1]);
        float stat1 = static_cast<float>(stat_1_EffectIncreaseAmount[record]);
        float levelFactor = static_cast<float>(mateCurrentLevel[u] - 1) / 5.0f + 1.0f;
        // The same formula as in RestoreHerdMember with a tenth more per point of stat 1: level 6
        // with 5 points gives 1.5 * 200 * 2 = 600, and with none the earlier 400.
        mateMaxHealth[u] = static_cast<int>(std::ceil((stat1 / 10.0f + 1.0f) * 200.0f * levelFactor));
        mateCurrentHealth[u] = mateMaxHealth[u];
        if (MateBehaviorController* mate = MateAt(i); mate && mate->myAggressiveBehavior)
            mate->myAggressiveBehavior->UpdateStatBoosters(
                stat_1_EffectIncreaseAmount[record], stat_2_EffectIncreaseAmount[record],
                stat_3_EffectIncreaseAmount[record], stat_4_EffectIncreaseAmount[record]);
    }

    SaveKeys keys = Keys();
    // Stops at the shorter of the two lists. The presence of the key alone marks a home as
    // discovered; its value is not read.
    for (size_t a = 0; a < denCenterTransforms.size() && a < denMapIcons.size(); ++a)
        if (denMapIcons[a] &&
            store().HasKey(keys.SlotIndexed(SaveKeys::kDensDiscovered, static_cast<int>(a))))
            denMapIcons[a]->spriteName = "houseIcon";
}

void SimManager::OnDisable() {}

void SimManager::Update() {
    if (scene().input().GetKeyDown(platform::KeyCode::Back))
        scene().Quit();
}

bool SimManager::PlayerIsBaby() const {
    // The founder never counts as a baby. Another record does at level 4 but not at level 5, a
    // separate limit from kGrownLevel, which governs the age stage.
    return curPackIndex != 0 && curLevel < 5;
}

std::string SimManager::GetPlayerName() const {
    // An index outside the pack gives an empty name instead of a read past the array.
    if (curPackIndex < 0 || curPackIndex >= kPackSlots)
        return "";
    return animalNames[static_cast<size_t>(curPackIndex)];
}
