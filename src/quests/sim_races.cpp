// Races: the tracks, the checkpoints the horse passes, and how a race ends.
#include "core/sim_dump.h"
#include "core/sim_manager.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "quests/quest_giver.h"
#include "quests/race_script.h"

namespace {

// Switches only the sphere collider, not the object, so a waypoint that is off for the race stays
// in the scene. A waypoint without one is skipped.
void SetCheckpoint(const platform::ObjectRef& waypoint, bool enabled) {
    if (platform::GameObject* w = waypoint.Get())
        if (auto* sphere = w->GetComponent<platform::SphereCollider>())
            sphere->SetEnabled(enabled);
}

// Moves the one shared effect to the waypoint before starting it, so it marks a single place at a
// time.
void PlayAt(platform::ParticleSystem* fx, const platform::ObjectRef& waypoint) {
    if (!fx || !waypoint)
        return;
    fx->transform().SetPosition(waypoint->transform().position());
    fx->Play();
}

} // namespace

void SimManager::SetupRaces() {
    AddStateDump([this](nlohmann::json& j) {
        WM_DUMP(allRaceTracks);
        WM_DUMP(curRaceTrack);
        WM_DUMP(curCheckpoint);
        WM_DUMP(curRaceOpponent);
    });
}

// The range is tested before the element is read, so a negative or too large start point gives
// false instead of a bad access.
bool SimManager::HasRaceTracksFrom(int startPoint) const {
    return startPoint >= 0 && startPoint < static_cast<int>(allRaceTracks.size()) &&
           !allRaceTracks[static_cast<size_t>(startPoint)].positionsRacetracks.empty();
}

// Sets up a new race and returns its waypoints; an empty result means that no race was set up. The
// giver's script is remembered so that ReachedCheckpoint can find the quest to credit.
std::vector<platform::ObjectRef> SimManager::GetRaceTrack(int curStartPoint, RaceScript* giverScript) {
    curRaceOpponent = giverScript;
    if (!giverScript || !HasRaceTracksFrom(curStartPoint))
        return {};
    const std::vector<RaceTrack>& tracks =
        allRaceTracks[static_cast<size_t>(curStartPoint)].positionsRacetracks;
    // Whatever an abandoned race left lit goes dark: only the new race's first
    // checkpoint counts.
    for (const PositionTracks& from : allRaceTracks)
        for (const RaceTrack& t : from.positionsRacetracks)
            for (const platform::ObjectRef& w : t.trackWaypoints)
                SetCheckpoint(w, false);
    // Kept as a copy, which ReachedCheckpoint and RaceFinished work from for the rest of the race.
    curRaceTrack = tracks[static_cast<size_t>(scene().random().Range(0, static_cast<int>(tracks.size())))];
    // The giver's start point becomes the place where this track ends, so a later request made
    // with it begins there.
    giverScript->curStartPoint = curRaceTrack.destinationIndex;
    curCheckpoint = 0;
    SetCheckpoint(curRaceTrack.trackWaypoints.front(), true);
    PlayAt(checkpointParticles.Get(), curRaceTrack.trackWaypoints.front());
    Play2DAudio(raceStartSound);
    return curRaceTrack.trackWaypoints;
}

// Credits the quest for every checkpoint, the last included, then lights the next one or ends the
// race. With 4 waypoints, the first three calls move curCheckpoint from 0 to 3 and the fourth
// finishes. Calls are ignored unless the quest is in progress.
void SimManager::ReachedCheckpoint() {
    RaceScript* opponent = curRaceOpponent.Get();
    QuestGiver* giver = opponent ? opponent->gameObject().GetComponent<QuestGiver>() : nullptr;
    if (!giver || giver->myQuestStatus != QuestGiver::QuestStatus::inProgress ||
        curRaceTrack.trackWaypoints.empty())
        return;
    giver->CollectedQuestItem();
    int last = static_cast<int>(curRaceTrack.trackWaypoints.size()) - 1;
    if (curCheckpoint >= last) {
        RaceFinished();
        return;
    }
    ++curCheckpoint;
    const platform::ObjectRef& next = curRaceTrack.trackWaypoints[static_cast<size_t>(curCheckpoint)];
    SetCheckpoint(next, true);
    // The final waypoint gets the finish line effect instead, so the checkpoint effect is stopped
    // rather than left at the one just passed.
    if (curCheckpoint < last) {
        PlayAt(checkpointParticles.Get(), next);
    } else {
        if (platform::ParticleSystem* fx = checkpointParticles.Get())
            fx->Stop();
        PlayAt(finishlineParticles.Get(), next);
    }
    Play2DAudio(checkpointReachedSound);
}

// Only picks the sound and stops the effect; the quest's status is not set here. The player has
// lost if the opponent is already home, and a missing opponent counts as a win.
void SimManager::RaceFinished() {
    if (platform::ParticleSystem* fx = finishlineParticles.Get())
        fx->Stop();
    RaceScript* opponent = curRaceOpponent.Get();
    Play2DAudio(opponent && opponent->HasFinished() ? raceLostSound : raceWonSound);
}
