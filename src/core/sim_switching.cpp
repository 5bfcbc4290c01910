// Death, reset and switching the played horse to a herd member: the exchange of bodies, places and records
// (SetDog and the herd panel's play-as buttons) and the reset of the running game after a death.
#include <algorithm>
#include <cmath>

#include "core/sim_manager.h"
#include "herd/mate_aggressive_script.h"
#include "herd/mate_behavior_controller.h"
#include "platform/audio/audio.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/widget.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/color_codec.h"
#include "platform/store/key_value_store.h"
#include "player/chase_camera.h"
#include "player/player_controller.h"

namespace {

constexpr int kFoalLevel = 4; // members of this level or less are played only inside a home
constexpr int kGrownLevel = 15;
constexpr float kMinPitch = 0.8f;
constexpr float kMaxPitch = 1.2f;
constexpr float kHomeYaw = 90.0f;
constexpr float kGatherSpread = 2.0f;
constexpr float kGatherDropHeight = 4.0f;

float ClampPitch(float pitch) {
    return std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : kMinPitch;
}

platform::Color StoredTint(platform::KeyValueStore& s, const std::string& key) {
    platform::StoredColor c = platform::DecodeColor(s.GetString(key));
    return {c.r, c.g, c.b, c.a};
}

void StandStill(platform::GameObject& o) {
    if (auto* body = o.GetComponent<platform::Rigidbody>()) {
        body->SetVelocity(platform::Vec3(0.0f));
        body->SetAngularVelocity(platform::Vec3(0.0f));
    }
}

} // namespace

void SimManager::SetupSwitching() {
    scene().entryPoints().RegisterNumbered("PlayAsDog", 1, kHerdSlots, this,
                                           [this](int n) { PlayAsDog(n - 1); });
}

void SimManager::PlayAsDog(int herdSlot) {
    if (herdSlot < 0 || herdSlot >= kHerdSlots)
        return;
    // A dead member has no body to take over until it revives.
    if (mateAnimals[static_cast<size_t>(herdSlot)] && !mateAliveStatus[static_cast<size_t>(herdSlot)])
        return;
    SetDog(herdSlot);
}

void SimManager::SetDog(int dogSwapIndex) {
    if (dogSwapIndex < 0 || dogSwapIndex >= kHerdSlots)
        return;
    const size_t k = static_cast<size_t>(dogSwapIndex);
    platform::GameObject* memberObject = mateAnimals[k].Get();
    MateBehaviorController* member =
        memberObject ? memberObject->GetComponent<MateBehaviorController>() : nullptr;
    PlayerController* player = curPlayer.Get();
    if (!member || !player)
        return;
    if (mateCurrentLevel[k] <= kFoalLevel && !isInDen) {
        MakeAnnouncement("Return to home to play as a foal!");
        return;
    }
    platform::KeyValueStore& s = store();

    // The buffs running now belong to the body that cast them: they end, undoing their own effect, before
    // the selections are cleared and the new horse's points restored.
    WM_CANCEL_INVOKE(EndActiveGrowlBuff);
    WM_CANCEL_INVOKE(EndActiveHowlBuff);
    EndActiveGrowlBuff();
    EndActiveHowlBuff();

    HideAllMateActions();
    const int memberGender = member->genderIndex;
    const int memberType = member->curTypeIndex;
    const int memberManeType = member->curManeTypeIndex;
    const int memberAge = member->curAgeIndex;
    const int memberCoat = member->mateMatIndex;
    const int memberMane = member->mateManeMatIndex;
    const int memberLevel = mateCurrentLevel[k];
    const int memberExperience = mateCurExperience[k];
    const int memberHealth = mateCurrentHealth[k];
    const int memberMaxHealth = mateMaxHealth[k];
    platform::Transform& memberPose = memberObject->transform();
    platform::Transform& playerPose = player->transform();
    const platform::Vec3 memberPosition = memberPose.position();
    const platform::Quat memberRotation = memberPose.rotation();
    HideMateActions(memberObject);

    memberPose.SetPositionAndRotation(playerPose.position(), playerPose.rotation());
    StandStill(*memberObject);

    std::swap(packIndexOrganization[0], packIndexOrganization[k + 1]);
    curPackIndex = packIndexOrganization[0];
    const int R = packIndexOrganization[k + 1]; // the former played horse's record
    const int P = curPackIndex;
    const SaveKeys keys = Keys();

    // The herd slot takes the former played horse as it is.
    mateCurrentLevel[k] = curLevel;
    mateCurExperience[k] = curExperience;
    mateExperienceToNextLevel[k] = experienceToNextLevel;
    mateMaxHealth[k] = maxHealth;
    mateCurrentHealth[k] = curHealth;
    auto* playerVoice = player->gameObject().GetComponent<platform::AudioSource>();
    if (auto* memberVoice = memberObject->GetComponent<platform::AudioSource>(); memberVoice && playerVoice)
        memberVoice->pitch = playerVoice->pitch;
    member->FollowPlayer();

    // The founder is never shown young in the herd; anyone else keeps its age until it has grown.
    int memberAgeNow = 0;
    if (R != 0 && mateCurrentLevel[k] < kGrownLevel)
        memberAgeNow = player->curAgeIndex;
    member->SetMateDetails(colorIndex, maneColorIndex, ColorTexture(colorIndex), ColorTexture(maneColorIndex),
                           mateMaterials[k], mateManeMaterials[k], player->curTypeIndex,
                           player->curManeTypeIndex, memberAgeNow, player->genderIndex, mateCurrentLevel[k]);
    member->SetTinting(StoredTint(s, keys.Member(R, SaveKeys::kWolfTint)),
                       StoredTint(s, keys.Member(R, SaveKeys::kWolfManeTint)));
    if (auto* fight = memberObject->GetComponent<MateAggressiveScript>()) {
        const size_t r = static_cast<size_t>(R);
        fight->UpdateStatsForLevel(mateCurrentLevel[k]);
        fight->UpdateStatBoosters(stat_1_EffectIncreaseAmount[r], stat_2_EffectIncreaseAmount[r],
                                  stat_3_EffectIncreaseAmount[r], stat_4_EffectIncreaseAmount[r]);
    }

    // The played horse takes the member's looks.
    playerGenderIndex = memberGender;
    playerTypeIndex = memberType;
    playerManeTypeIndex = memberManeType;
    int playerAge = 0;
    if (P != 0 && memberLevel < kGrownLevel)
        playerAge = memberAge;
    player->SetDog(memberType, memberManeType, playerAge, memberGender, memberCoat, memberMane,
                   ColorTexture(memberCoat), ColorTexture(memberMane));
    if (P == 0)
        for (int i = 0; i < kHerdSlots; ++i)
            SetDogFollow(i);
    player->SetTinting(StoredTint(s, keys.Played(SaveKeys::kWolfTint)),
                       StoredTint(s, keys.Played(SaveKeys::kWolfManeTint)));
    if (playerVoice)
        playerVoice->pitch = ClampPitch(s.GetFloat(keys.Played(SaveKeys::kWolfPitch)));

    colorIndex = memberCoat;
    maneColorIndex = memberMane;
    curExperience = memberExperience;
    curLevel = memberLevel;
    experienceToNextLevel = ExperienceForLevel(curLevel);
    CalculateMaxHealth();
    // The member's share of its health, on the new maximum. A living member keeps at least one point: at 0
    // the played horse could neither be hurt nor die.
    float share =
        memberMaxHealth > 0 ? static_cast<float>(memberHealth) / static_cast<float>(memberMaxHealth) : 1.0f;
    curHealth = static_cast<int>(std::clamp(share, 0.0f, 1.0f) * static_cast<float>(maxHealth));
    if (memberHealth > 0)
        curHealth = std::max(curHealth, 1);
    healthAmount = maxHealth > 0 ? static_cast<float>(curHealth) / static_cast<float>(maxHealth) : 0.0f;
    player->SetStatsForLevel(curLevel);

    playerPose.SetPositionAndRotation(memberPosition, memberRotation);
    StandStill(player->gameObject());
    if (ChaseCamera* camera = playerCameraScript.Get())
        camera->SetNewRotation(platform::math::ToEuler(memberRotation).y);

    UpdateExperienceDisplay();
    howlBuffSelected = false;
    growlBuffSelected = false;
    RestoreBuffPoints();
    RestoreStatPoints();
    RestoreSkillPoints();
    UpdateHealthSliders();
    RefreshMateInfo();

    for (int d = 0; d < kPackSlots; ++d)
        s.SetInt(keys.PackIndex(d), packIndexOrganization[static_cast<size_t>(d)]);

    MakeAnnouncement("Horses Swapped!");
    // The attributes page redraws itself for the new horse the way its tab does.
    if (hudPanel && hudPanel->activeSelf())
        scene().entryPoints().Call("ShowAttributesPanel");

    HideMateActionPanels(dogSwapIndex);
    UpdateStatsPanel();
    StartRoutine("SetSpawnPointsActive", SetSpawnPointsActive());
}

void SimManager::ResetGame() {
    StopPackAttack();
    // The founder is played again; the horse that died stays dead in its herd slot until it revives.
    for (int d = 1; d < kPackSlots; ++d)
        if (packIndexOrganization[static_cast<size_t>(d)] == 0) {
            SetDog(d - 1);
            MateKilled(d - 1);
            break;
        }

    PlayerController* player = curPlayer.Get();
    if (player) {
        platform::Transform& t = player->transform();
        bool homeKnown = denIsDiscovered && curDenIndex >= 0 &&
                         curDenIndex < static_cast<int>(denCenterTransforms.size()) &&
                         denCenterTransforms[static_cast<size_t>(curDenIndex)];
        if (homeKnown)
            t.SetPositionAndRotation(
                denCenterTransforms[static_cast<size_t>(curDenIndex)]->transform().position(),
                platform::math::Euler(0.0f, kHomeYaw, 0.0f));
        else if (playerSpawnPoint)
            t.SetPositionAndRotation(
                playerSpawnPoint->transform().position(),
                platform::math::Euler(0.0f, playerSpawnPoint->transform().eulerAngles().y, 0.0f));
        StandStill(player->gameObject());
        player->ResetState();
    }
    curTarget.Reset();
    StopPackAttack();

    healthAmount = 1.0f;
    hungerAmount = 0.5f;
    thirstAmount = 0.5f;
    energyAmount = 1.0f;
    curHealth = maxHealth;
    if (healthSlider)
        healthSlider->SetValue(healthAmount);
    if (hungerSlider)
        hungerSlider->SetValue(hungerAmount);
    if (thirstSlider)
        thirstSlider->SetValue(thirstAmount);
    if (energySlider)
        energySlider->SetValue(energyAmount);
    // Draining starts over after the delay, as at start-up, rather than going on from the death.
    loseHunger = loseThirst = false;
    WM_CANCEL_INVOKE(StartLosingHunger);
    WM_INVOKE(StartLosingHunger, loseDelay);
    WM_CANCEL_INVOKE(StartLosingThirst);
    WM_INVOKE(StartLosingThirst, loseDelay);
    UpdateStatsPanel();

    if (platform::GameObject* overlay = platform::BindHud(scene(), nightVisionMesh, "nightVisionMesh"))
        overlay->SetActive(false);

    // The living herd gathers round the horse, each on the ground within two units of it.
    if (player) {
        platform::Vec3 at = player->transform().position();
        platform::Random& rnd = scene().random();
        for (int i = 0; i < kHerdSlots; ++i) {
            size_t u = static_cast<size_t>(i);
            platform::GameObject* mate = mateAnimals[u].Get();
            if (!mate || !mateAliveStatus[u])
                continue;
            float x = rnd.Range(at.x - kGatherSpread, at.x + kGatherSpread);
            float z = rnd.Range(at.z - kGatherSpread, at.z + kGatherSpread);
            mate->transform().SetPosition(
                DropToGround(platform::Vec3(x, at.y + kGatherDropHeight, z)).value_or(at));
            StandStill(*mate);
            if (auto* controller = mate->GetComponent<MateBehaviorController>())
                controller->SetDenMode(false);
        }
    }

    ResetDinosaurs();
    playerIsDying = false;
}
