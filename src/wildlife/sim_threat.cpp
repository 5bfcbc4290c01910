// Threat awareness: animals reacting to the horse and to one another, the tracking arrow, the radar, night
// vision, and the boss cut scene and defeat.
#include <algorithm>
#include <cctype>

#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/audio/audio.h"
#include "platform/hud/hud.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/hud_tween.h"
#include "platform/hud/layout_grid.h"
#include "platform/hud/widget.h"
#include "player/player_controller.h"
#include "wildlife/enemy_aggressive_script.h"
#include "wildlife/enemy_behavior_controller.h"
#include "world/smooth_follow_horizontal.h"

namespace {

// Reads the object's own flag, not its parents', and counts a missing object as hidden.
bool Shown(const platform::ObjectRef& o) {
    return o && o->activeSelf();
}

void Show(const platform::ObjectRef& o, bool shown) {
    if (o)
        o->SetActive(shown);
}

// The delayed call is a lambda, so this name is its only handle. Invoke and CancelInvoke must use
// the same one.
constexpr const char* kHideBarsCall = "HideCinematicBars";

} // namespace

void SimManager::SetupThreat() {
    platform::Scene& sc = scene();
    platform::BindHud(sc, nightVisionMesh, "nightVisionMesh");
    platform::BindHud(sc, nightVisionButton, "nightVisionButton");
    platform::BindHud(sc, radarPanel, "radarPanel");
    platform::BindHud(sc, radarBlips, "radarBlips");
    platform::BindHud(sc, blipHolder, "blipHolder");
    if (platform::GameObject* ring = platform::BindHud(sc, radarRing, "radarRing"))
        radarRingAlphaTween = ring->GetComponent<platform::TweenAlpha>();
    platform::BindHud(sc, cinematicBars, "cinematicBars");
    platform::BindHud(sc, cinematicCutSprites, "cinematicCutSprites");
    // A source that is already set wins; the manager's own object is only the fallback.
    if (!battleMusicSource)
        battleMusicSource = gameObject().GetComponent<platform::AudioSource>();

    platform::EntryPoints& entries = sc.entryPoints();
    // Callers reach these methods by the registered strings, so renaming a method must leave its
    // string unchanged.
    entries.Register("ToggleNightVision", this, &SimManager::ToggleNightVision);
    entries.Register("ToggleRadar", this, &SimManager::ToggleRadar);
    entries.Register("ShowRadar", this, &SimManager::ShowRadar);
    entries.Register("TurnRadarOff", this, &SimManager::TurnRadarOff);

    AddStateDump([this](nlohmann::json& j) {
        j["radarShown"] = Shown(radarPanel);
        j["nightVisionOn"] = Shown(nightVisionMesh);
        j["trackingArrowShown"] = Shown(closestEnemyArrow);
        j["trackingArrowTarget"] =
            sim_dump::ToJson(arrowFollowScript ? arrowFollowScript->target : platform::ObjectRef());
        // The pending call itself marks a running cut; there is no separate flag to keep in step.
        j["cinematicCut"] = IsInvoking("EndCinematicCut");
    });
}

// ---------------------------------------------------------------------------------------------------------
// Reactions

namespace {

// Calls `fn` on every wild animal within the reaction distance of the played horse. A reaction may send an
// animal back to its pool, which edits the list: walk a copy.
template <class Fn> void ForEachAnimalNear(const SimManager& sm, Fn fn) {
    PlayerController* player = sm.curPlayer.Get();
    if (!player)
        return;
    // Read once, so every animal is measured from the same point even if a reaction moves the
    // horse.
    platform::Vec3 at = player->transform().position();
    std::vector<platform::ObjectRef> animals = sm.allEnemiesList;
    for (const platform::ObjectRef& r : animals) {
        platform::GameObject* a = r.Get();
        // The limit is exclusive: an animal at exactly kReactDistance is left alone. The null test
        // covers animals destroyed by an earlier reaction in the same walk.
        if (!a || platform::math::Distance(a->transform().position(), at) >= SimManager::kReactDistance)
            continue;
        if (auto* wild = a->GetComponent<EnemyBehaviorController>())
            fn(*wild);
    }
}

} // namespace

// Does nothing until SpawnEnemyPool has finished. ReactByDistance does the same work without that
// gate.
void SimManager::MakeAllEnemiesReact() {
    if (!spawningComplete)
        return;
    ReactByDistance();
}

void SimManager::ReactByDistance() {
    ForEachAnimalNear(*this, [](EnemyBehaviorController& wild) { wild.React(); });
}

void SimManager::ForceNearbyEnemiesToFlee() {
    if (!spawningComplete)
        return;
    ForceCloseEnemiesToFlee();
}

void SimManager::ForceCloseEnemiesToFlee() {
    ForEachAnimalNear(*this, [](EnemyBehaviorController& wild) { wild.Flee(false); });
}

// Distance is measured from the player, not from the alarmed animal, which reacts too if it is
// listed and in range. Without a player or a wild animal as target, nothing happens.
void SimManager::ReactNearbyEnemies(platform::GameObject* newTarget) {
    EnemyBehaviorController* alarmed =
        newTarget ? newTarget->GetComponent<EnemyBehaviorController>() : nullptr;
    PlayerController* player = curPlayer.Get();
    if (!alarmed || !player)
        return;
    platform::Vec3 at = player->transform().position();
    int kind = alarmed->enemyIndex;
    std::vector<platform::ObjectRef> animals = allEnemiesList;
    for (const platform::ObjectRef& r : animals) {
        platform::GameObject* a = r.Get();
        auto* wild = a ? a->GetComponent<EnemyBehaviorController>() : nullptr;
        if (!wild || platform::math::Distance(a->transform().position(), at) >= kPanicDistance)
            continue;
        // If the alarmed animal has index 3, others with index 3 react whatever their behaviour,
        // while those with index 5 react only when Evasive.
        if (wild->enemyIndex == kind || wild->myBehavior == EnemyBehaviorController::BehaveType::Evasive)
            wild->React();
    }
}

// ---------------------------------------------------------------------------------------------------------
// The tracking arrow

platform::GameObject* SimManager::GetClosestEnemy(platform::GameObject* startObject) {
    if (!startObject)
        return nullptr;
    platform::Vec3 from = startObject->transform().position();
    platform::GameObject* best = nullptr;
    // Starting at the tracking limit makes one comparison do both jobs: an animal at or beyond it
    // can never become the best, and null is returned if none is nearer.
    float bestDistance = kTrackingDistance;
    for (const platform::ObjectRef& r : allEnemiesList) {
        platform::GameObject* a = r.Get();
        // An animal needs both the Enemy tag and the Aggressive behaviour, so evasive ones are
        // never tracked.
        if (!a || !a->CompareTag("Enemy"))
            continue;
        auto* wild = a->GetComponent<EnemyBehaviorController>();
        if (!wild || wild->myBehavior != EnemyBehaviorController::BehaveType::Aggressive)
            continue;
        float d = platform::math::Distance(a->transform().position(), from);
        // Strictly nearer: a tie keeps the earlier animal.
        if (d < bestDistance) {
            bestDistance = d;
            best = a;
        }
    }
    return best;
}

// The boost has no timer of its own. ActivateTrackingArrow schedules DisableArrowScript, which
// clears it, so arrow and boost end together after kArrowSeconds.
void SimManager::ActivateAbility1(platform::GameObject* alertEnemy) {
    ActivateTrackingArrow(alertEnemy);
    if (skillLevel1 > 1) {
        if (PlayerController* player = curPlayer.Get())
            player->Enrage();
        ability1DefenseBoost = kEnragedDefenseBoost;
    }
}

// A given animal is tracked at any distance; only without one is the nearest aggressive animal
// looked up, within kTrackingDistance.
void SimManager::ActivateTrackingArrow(platform::GameObject* alertEnemy) {
    platform::GameObject* tracked = alertEnemy;
    if (!tracked)
        if (PlayerController* player = curPlayer.Get())
            tracked = GetClosestEnemy(&player->gameObject());
    if (tracked) {
        Show(closestEnemyArrow, true);
        if (SmoothLookAtHorizontal* pointer = arrowFollowScript.Get()) {
            pointer->target = tracked;
            pointer->SetEnabled(true);
        }
    }
    // Restarted even when nothing is tracked, because the same call ends the defence boost. Using
    // the ability again midway gives a full new period instead of ending at the first deadline.
    WM_CANCEL_INVOKE(DisableArrowScript);
    WM_INVOKE(DisableArrowScript, kArrowSeconds);
}

void SimManager::DisableArrowScript() {
    Show(closestEnemyArrow, false);
    if (SmoothLookAtHorizontal* pointer = arrowFollowScript.Get()) {
        // The target is dropped along with the arrow, so neither the pointer nor the dump keeps
        // naming an animal that may go back to its pool.
        pointer->target.Reset();
        pointer->SetEnabled(false);
    }
    ability1DefenseBoost = 0.0f;
}

// ---------------------------------------------------------------------------------------------------------
// The radar

void SimManager::ToggleRadar() {
    // The panel's visibility is the radar's on/off state, and both routines loop on it too.
    if (Shown(radarPanel))
        TurnRadarOff();
    else
        ShowRadar();
}

void SimManager::ShowRadar() {
    if (!radarPanel)
        return;
    // Old routines are stopped first, so calling this while the radar is on leaves one of each and
    // not two.
    StopRoutine("UpdateRadar");
    StopRoutine("RotateTheRadar");
    // Must start before RotateTheRadar: this routine shows the panel, and the other ends as soon
    // as it finds the panel hidden.
    StartRoutine("UpdateRadar", UpdateRadar());
    StartRoutine("RotateTheRadar", RotateTheRadar());
}

platform::TimedRoutine SimManager::UpdateRadar() {
    Show(radarPanel, true);
    // Rewound first, so the ring fades in anew each time the radar is opened.
    if (platform::TweenAlpha* fade = radarRingAlphaTween.Get()) {
        fade->ResetToBeginning();
        fade->PlayForward();
    }
    while (Shown(radarPanel)) {
        PlaceRadarBlips();
        co_await platform::Wait(kRadarSweepSeconds);
    }
}

void SimManager::PlaceRadarBlips() {
    PlayerController* player = curPlayer.Get();
    // Counts the animals in range and doubles as the next blip slot. With 3 animals and 8 blips,
    // slots 0 to 2 are placed and 3 to 7 hidden.
    size_t k = 0;
    if (player) {
        platform::Vec3 at = player->transform().position();
        for (const platform::ObjectRef& r : allEnemiesList) {
            platform::GameObject* a = r.Get();
            if (!a)
                continue;
            platform::Vec3 d = a->transform().position() - at;
            // Height counts towards this distance although a blip shows only x and z, so an animal
            // far above or below can drop off the radar.
            if (platform::math::Magnitude(d) >= kRadarDistance)
                continue;
            // Once the blips are used up, further animals get none. List order decides who is
            // shown, not nearness.
            if (k < radarBlips.size())
                if (platform::Widget* blip = radarBlips[k].Get()) {
                    // North is up on the radar, and the screen's y runs down.
                    blip->position = platform::Vec2(d.x / kRadarScale, -d.z / kRadarScale);
                    blip->gameObject().SetActive(true);
                }
            ++k;
        }
    }
    // Goes on from where placing stopped, which clears blips left by the last sweep. Without a
    // player k is still 0 and every blip is hidden.
    for (; k < radarBlips.size(); ++k)
        if (platform::Widget* blip = radarBlips[k].Get())
            blip->gameObject().SetActive(false);
}

// Blip positions stay in world axes and only their holder turns, so the radar can follow the
// horse's heading at its own pace, without waiting for the next sweep.
platform::TimedRoutine SimManager::RotateTheRadar() {
    while (Shown(radarPanel)) {
        if (PlayerController* player = curPlayer.Get())
            if (platform::Widget* holder = blipHolder.Get())
                holder->rotation = player->transform().eulerAngles().y;
        co_await platform::Wait(kRadarTurnSeconds);
    }
}

void SimManager::TurnRadarOff() {
    Show(radarPanel, false);
    StopRoutine("UpdateRadar");
    StopRoutine("RotateTheRadar");
}

// ---------------------------------------------------------------------------------------------------------
// Night vision

void SimManager::ShowNightVisionButton() {
    Show(nightVisionButton, true);
    // The grid lays out its children again, so the other buttons make room for this one.
    if (nightVisionButton && nightVisionButton->transform().parent())
        if (auto* grid =
                nightVisionButton->transform().parent()->gameObject().GetComponent<platform::LayoutGrid>())
            grid->Reposition();
}

void SimManager::HideNightVisionButton() {
    Show(nightVisionButton, false);
    // The overlay has to go with the button: ToggleNightVision refuses to work while the button is
    // hidden, so a lit overlay could no longer be switched off.
    Show(nightVisionMesh, false);
    if (nightVisionButton && nightVisionButton->transform().parent())
        if (auto* grid =
                nightVisionButton->transform().parent()->gameObject().GetComponent<platform::LayoutGrid>())
            grid->Reposition();
}

void SimManager::ToggleNightVision() {
    // The overlay belongs to the night: without its button there is nothing to switch.
    if (!Shown(nightVisionButton))
        return;
    // The overlay's visibility is the only state, so whatever else hides it stays in step with the
    // button.
    Show(nightVisionMesh, !Shown(nightVisionMesh));
}

// ---------------------------------------------------------------------------------------------------------
// Bosses

void SimManager::StartBattleMusic() {
    platform::AudioSource* music = battleMusicSource.Get();
    // A missing source counts as silence, so the cut still plays. Music already playing suppresses
    // it.
    if (!music || !music->isPlaying())
        StartCinematicCut();
}

void SimManager::EndBattleMusic() {}

void SimManager::StartCinematicCut() {
    // A second boss waking during a cut only lengthens it; the widgets hidden by the first stay remembered.
    if (!IsInvoking("EndCinematicCut")) {
        cinematicHiddenWidgets.clear();
        if (platform::Hud* hud = scene().GetSystem<platform::Hud>())
            for (platform::Widget* w : hud->VisibleWidgets()) {
                platform::Transform* parent = w->transform().parent();
                // Children vanish with their parent, so only the outermost widgets are hidden and
                // remembered. The children's own flags stay untouched and come back as they were.
                bool topLevel = !parent || !parent->gameObject().GetComponent<platform::Widget>();
                if (topLevel && &w->gameObject() != cinematicBars.Get())
                    cinematicHiddenWidgets.emplace_back(&w->gameObject());
            }
        // A second pass, so no widget is hidden while the visible ones are still being collected.
        for (const platform::ObjectRef& o : cinematicHiddenWidgets)
            o->SetActive(false);
    }
    // An earlier cut may still have its bars sliding out; its delayed hide would take the panel
    // away in the middle of this one.
    CancelInvoke(kHideBarsCall);
    Show(cinematicBars, true);
    for (const auto& bar : cinematicCutSprites)
        if (platform::TweenPosition* t = bar.Get())
            t->PlayForward();
    if (PlayerController* player = curPlayer.Get())
        player->PauseMovement(kCinematicSeconds);
    // The end is always counted from the latest call: a second boss 2 seconds into a cut makes it
    // last 2 seconds longer.
    WM_CANCEL_INVOKE(EndCinematicCut);
    WM_INVOKE(EndCinematicCut, kCinematicSeconds);
}

void SimManager::EndCinematicCut() {
    // Only what the cut itself hid is shown again, so widgets that were off before stay off. Any
    // destroyed meanwhile are passed over.
    for (const platform::ObjectRef& o : cinematicHiddenWidgets)
        if (o)
            o->SetActive(true);
    cinematicHiddenWidgets.clear();
    float slideOut = 0.0f;
    for (const auto& bar : cinematicCutSprites)
        if (platform::TweenPosition* t = bar.Get()) {
            t->PlayReverse();
            // The slowest bar sets the wait: with slides of 0.4 and 0.6 seconds, the panel goes
            // after 0.7. With no bars it goes after 0.1.
            slideOut = std::max(slideOut, t->duration);
        }
    // Once the bars have slid out their full-screen panel must not stay over the view. A tween takes its
    // first step in the next frame: a little margin lets the bars finish sliding.
    CancelInvoke(kHideBarsCall);
    Invoke(
        kHideBarsCall, [this] { Show(cinematicBars, false); }, slideOut + 0.1f);
}

void SimManager::DefeatedBoss(const std::string& bossName) {
    Play2DAudio(bossDefeatSound);
    MakeAnnouncement(bossName + " Defeated!");
    std::string title = bossName;
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which a plain char can hold. Only the copy changes; the share text keeps the name as given.
    for (char& c : title)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ShowSharePopup(title + " DEFEATED!", bossName + " was no match for my herd!");
}

void SimManager::GiveEnemyRandomPackTarget(EnemyAggressiveScript* enemyObjectScript) {
    if (!enemyObjectScript)
        return;
    platform::Transform* target = nullptr;
    // One roll decides whether a mate is tried. An index outside the herd or an empty slot falls
    // through to the player, so the player is picked more often than the chance alone suggests.
    if (scene().random().Value() < kMateTargetChance) {
        int k = GetRandomMateIndex();
        if (k >= 0 && k < kHerdSlots)
            if (platform::GameObject* mate = mateAnimals[static_cast<size_t>(k)].Get())
                target = &mate->transform();
    }
    if (!target)
        if (PlayerController* player = curPlayer.Get())
            target = &player->transform();
    // With neither a mate nor a player, the enemy keeps the target it had.
    if (target)
        enemyObjectScript->SetNewTarget(target);
}
