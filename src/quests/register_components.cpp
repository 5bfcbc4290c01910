/*
 * Turns scene data into quest components, each builder registered under the name the data uses for
 * it. A builder adds its component and reads plain values at once, then hands object references
 * and the checks that depend on them to ctx.Wire, because the objects they name may not exist yet.
 * Bad data ends in a Fail call on the reader of the entry at fault, so the error points at its
 * place. QuestWorld differs: it gathers its data in a temporary board and copies it into the
 * scene's SimManager once its checks have passed.
 */
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/sim_manager.h"
#include "platform/audio/audio.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "quests/quest_animal.h"
#include "quests/quest_delivery_zone.h"
#include "quests/quest_giver.h"
#include "quests/race_script.h"
#include "quests/train_script.h"
#include "quests/traveler_script.h"
#include "scene/component_registrations.h"

using scene::BuildContext;
using scene::DataReader;

namespace {

// People's and animals' sounds in the quests last a second unless the data says otherwise.
constexpr scene::ClipReader Clip{1.0f};

// Matches the exact text of QuestGiver::TypeName, including case. A new quest type has to be added
// to this loop and to the error text as well. FailAt must not return, since no value follows it.
QuestGiver::QuestType ReadQuestType(const DataReader& p) {
    using T = QuestGiver::QuestType;
    std::string name = p.String("myQuestType");
    for (T t : {T::Collect, T::Transport, T::Wrangle, T::Race, T::Retrieve})
        if (name == QuestGiver::TypeName(t))
            return t;
    p.FailAt("myQuestType", "unknown quest type '" + name +
                                "' (expected one of Collect, Transport, Wrangle, Race, Retrieve)");
}

void AddQuestGiver(platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
    auto& g = o.AddComponent<QuestGiver>();
    g.questGiverName = p.String("questGiverName");
    // Names are part of every stored key: a digit in one could make two givers' keys the same.
    if (g.questGiverName.empty())
        p.FailAt("questGiverName", "a quest giver needs a name");
    // For example, "Ann1" with item 2 and "Ann" with item 12 would both read "Ann12" wherever an
    // index directly follows the name.
    if (std::any_of(g.questGiverName.begin(), g.questGiverName.end(),
                    [](char c) { return c >= '0' && c <= '9'; }))
        p.FailAt("questGiverName", "a quest giver's name may not contain digits");
    g.questMissionName = p.String("questMissionName", "");
    g.questMissionDescriptions = p.Strings("questMissionDescriptions");
    g.questMissionCompletedMessages = p.Strings("questMissionCompletedMessages");
    g.questMissionFailedMessages = p.Strings("questMissionFailedMessages");
    g.myQuestType = ReadQuestType(p);
    g.randomQuestItems = p.Bool("randomQuestItems", false);
    // The template name may be left out here, because only some quest types place their items; the
    // wired check below decides whether it is needed.
    for (const DataReader& item : p.Elements("questItems")) {
        QuestGiver::QuestItem& qi = g.questItems.emplace_back();
        qi.itemName = item.String("itemName");
        qi.itemPrefab = item.String("itemPrefab", "");
    }
    if (g.questItems.empty())
        p.FailAt("questItems", "a quest giver needs at least one item");
    g.missionCompleteFunction = p.String("missionCompleteFunction", "");
    // Passing the member as its own default keeps the initial value from the class when the data
    // names no icon.
    g.mapIconSpriteName = p.String("mapIconSpriteName", g.mapIconSpriteName);
    g.questCompletedSound = Clip(p, "questCompletedSound");
    g.questAcceptSound = Clip(p, "questAcceptSound");
    g.interactSounds = Clip.List(p, "interactSounds");
    g.questCollectSound = Clip(p, "questCollectSound");
    ctx.Wire(p, "questStatusObjects", g.questStatusObjects);
    ctx.Wire(p, "interactButtonTarget", g.interactButtonTarget);
    ctx.Wire(p, "myTrainScript", g.myTrainScript);
    ctx.Wire(p, "myTravelScript", g.myTravelScript);
    QuestGiver* gp = &g;
    // This check reads references filled by the Wire calls above, so it has to stay after them. It
    // holds ctx by reference and the giver by pointer, and both must still exist when it runs.
    ctx.Wire(p, [&ctx, gp](const DataReader& d) {
        // Only the givers whose quest places things need their templates.
        bool placesItems = gp->myQuestType == QuestGiver::QuestType::Collect ||
                           gp->myQuestType == QuestGiver::QuestType::Wrangle ||
                           gp->myQuestType == QuestGiver::QuestType::Retrieve;
        for (size_t i = 0; i < gp->questItems.size(); ++i)
            if (placesItems && !ctx.scene().HasTemplate(gp->questItems[i].itemPrefab))
                d.At("questItems")
                    .At(i)
                    .FailAt("itemPrefab", "no template named '" + gp->questItems[i].itemPrefab + "'");
        // One symbol for each status from readyToStart (0) to failed (3), in that order; idle (4)
        // has none.
        if (gp->questStatusObjects.size() != 4)
            d.FailAt("questStatusObjects", "expected four symbols: ready, in progress, completed, failed");
        // An empty name means no operation is wanted. Any other is looked up now, so a misspelt
        // one fails while the scene is built and not when a mission is completed.
        if (!gp->missionCompleteFunction.empty() && !gp->FindOperation(gp->missionCompleteFunction))
            d.FailAt("missionCompleteFunction",
                     "a quest giver has no operation '" + gp->missionCompleteFunction + "'");
        if (gp->myQuestType == QuestGiver::QuestType::Transport && !gp->myTravelScript)
            d.Fail("a transport giver needs its rider (myTravelScript)");
        // Looked up during wiring because the object's RaceScript may be added after its
        // QuestGiver.
        if (gp->myQuestType == QuestGiver::QuestType::Race && !gp->gameObject().GetComponent<RaceScript>())
            d.Fail("a race giver needs a RaceScript on its own object");
    });
}

// Not a component: the quest and race bookkeeping of the scene's SimManager, kept with the quests' data.
void AddQuestWorld(platform::GameObject&, const DataReader& p, BuildContext& ctx) {
    // Holds the values until SimManager can be looked up. The index into tracks is a start point's
    // number, the same number a racer keeps in curStartPoint.
    struct Board {
        std::vector<platform::Ref<QuestGiver>> givers;
        std::vector<platform::ObjectRef> spots;
        std::vector<SimManager::PositionTracks> tracks;
        platform::Ref<platform::ParticleSystem> checkpoint, finishline;
    };
    // The Wire calls below are given references to the board's fields and do not own it. The final
    // callback's copy of the pointer keeps the board alive after this function returns.
    auto board = std::make_shared<Board>();
    std::vector<DataReader> starts = p.Elements("allRaceTracks");
    // Sized once before anything is wired: each track's waypoint list is passed to Wire by
    // reference, and growing the vector later could move the lists and leave those references
    // dangling.
    board->tracks.resize(starts.size());
    for (size_t s = 0; s < starts.size(); ++s) {
        std::vector<DataReader> tracks = starts[s].Elements("positionsRacetracks");
        if (tracks.empty())
            starts[s].Fail("every start point needs at least one track");
        // The same holds for this inner vector, which must not change size after its first track
        // is wired.
        board->tracks[s].positionsRacetracks.resize(tracks.size());
        for (size_t t = 0; t < tracks.size(); ++t) {
            SimManager::RaceTrack& track = board->tracks[s].positionsRacetracks[t];
            track.destinationIndex = tracks[t].Int("destinationIndex");
            // A destination is itself a start point: with three of them, 0 to 2 pass and 3 fails.
            if (track.destinationIndex < 0 || track.destinationIndex >= static_cast<int>(starts.size()))
                tracks[t].FailAt("destinationIndex",
                                 "no start point " + std::to_string(track.destinationIndex));
            // RaceScript takes a null waypoint as the end of the race, so an empty track would be
            // over the moment it began. The data is counted here because the references are not
            // filled yet.
            if (tracks[t].Elements("trackWaypoints").empty())
                tracks[t].FailAt("trackWaypoints", "a track needs at least one waypoint");
            ctx.Wire(tracks[t], "trackWaypoints", track.trackWaypoints);
        }
    }
    ctx.Wire(p, "allQuestGivers", board->givers);
    ctx.Wire(p, "worldMissionSpots", board->spots);
    ctx.Wire(p, "checkpointParticles", board->checkpoint);
    ctx.Wire(p, "finishlineParticles", board->finishline);
    platform::AudioClip collect = Clip(p, "itemCollectSound");
    platform::AudioClip raceStart = Clip(p, "raceStartSound");
    platform::AudioClip checkpoint = Clip(p, "checkpointReachedSound");
    platform::AudioClip won = Clip(p, "raceWonSound");
    platform::AudioClip lost = Clip(p, "raceLostSound");
    // The readers in starts are copied into the callback so that a bad waypoint can still be
    // reported at its own start point, track and index.
    ctx.Wire(p, [&ctx, board, starts, collect, raceStart, checkpoint, won, lost](const DataReader& d) {
        // insert returns false in second for a name already present, so the later of two equal
        // names is the one reported.
        std::set<std::string> names;
        for (size_t i = 0; i < board->givers.size(); ++i)
            if (!names.insert(board->givers[i]->questGiverName).second)
                d.At("allQuestGivers")
                    .At(i)
                    .Fail("two quest givers are named '" + board->givers[i]->questGiverName +
                          "'; their saved quests would mix");
        for (size_t s = 0; s < board->tracks.size(); ++s)
            for (size_t t = 0; t < board->tracks[s].positionsRacetracks.size(); ++t) {
                const std::vector<platform::ObjectRef>& points =
                    board->tracks[s].positionsRacetracks[t].trackWaypoints;
                // RaceScript itself goes by distance and looks at neither the tag nor the sphere,
                // so a waypoint lacking them would not show in how the racer runs.
                for (size_t w = 0; w < points.size(); ++w)
                    if (!points[w]->CompareTag("Checkpoint") ||
                        !points[w]->GetComponent<platform::SphereCollider>())
                        starts[s]
                            .At("positionsRacetracks")
                            .At(t)
                            .At("trackWaypoints")
                            .At(w)
                            .Fail("a waypoint needs a trigger sphere tagged \"Checkpoint\"");
            }
        // A racer's start point number picks its tracks, so both lists need the same length: with
        // four start points and three track entries, a racer drawn onto point 3 would have no
        // track. Givers without a RaceScript are skipped.
        for (const platform::Ref<QuestGiver>& g : board->givers)
            if (const RaceScript* racer = g->gameObject().GetComponent<RaceScript>())
                if (racer->startPoints.size() != board->tracks.size())
                    d.FailAt("allRaceTracks", "the racer '" + g->questGiverName + "' has " +
                                                  std::to_string(racer->startPoints.size()) +
                                                  " start points, the tracks " +
                                                  std::to_string(board->tracks.size()));
        // Looked up only after the checks, so a scene without a SimManager still has its quest
        // data verified.
        SimManager* sm = ctx.scene().FindComponent<SimManager>(true);
        if (!sm)
            return; // a fixture world without the game manager
        // These assignments replace whatever lists and sounds the manager held; nothing is merged.
        sm->allQuestGivers = board->givers;
        sm->worldMissionSpots = board->spots;
        sm->allRaceTracks = board->tracks;
        sm->checkpointParticles = board->checkpoint;
        sm->finishlineParticles = board->finishline;
        sm->itemCollectSound = collect;
        sm->raceStartSound = raceStart;
        sm->checkpointReachedSound = checkpoint;
        sm->raceWonSound = won;
        sm->raceLostSound = lost;
    });
}

} // namespace

// The strings are the names scene data must use, so renaming one here breaks the data that uses
// it. QuestWorld and AttachTo are registered like the others but add no component.
void RegisterQuestComponents(scene::ComponentRegistry& registry) {
    registry.Register("QuestGiver", AddQuestGiver);
    registry.Register("QuestWorld", AddQuestWorld);
    registry.Register("QuestCollectible", [](platform::GameObject& o, const DataReader&, BuildContext&) {
        o.AddComponent<QuestCollectible>();
    });
    registry.Register("QuestAnimal", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& a = o.AddComponent<QuestAnimal>();
        // Each number falls back to the value the new component already has, so the defaults stay
        // in the class alone.
        a.followDistance = p.Float("followDistance", a.followDistance);
        a.movementSpeed = p.Float("movementSpeed", a.movementSpeed);
        a.curMoveSpeed = p.Float("curMoveSpeed", a.curMoveSpeed);
        a.idleAnimationNames = p.Strings("idleAnimationNames");
        a.runForwardAnimationName = p.String("runForwardAnimationName", "");
        a.swimAnimationName = p.String("swimAnimationName", "");
        a.startFollowSound = Clip(p, "startFollowSound");
        // Written as a negated comparison so that NaN is rejected too; a plain test for less than
        // zero would let it through. Zero is allowed.
        if (!(a.movementSpeed >= 0.0f))
            p.FailAt("movementSpeed", "must not be negative");
    });
    registry.Register("QuestDeliveryZone",
                      [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
                          auto& z = o.AddComponent<QuestDeliveryZone>();
                          // Tested on the data itself, so a missing giver is reported at once,
                          // before any references are wired.
                          if (!p.Has("originQuestGiver"))
                              p.Fail("a pen counts for a giver (originQuestGiver)");
                          ctx.Wire(p, "originQuestGiver", z.originQuestGiver);
                      });
    registry.Register("TravelerScript", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
        auto& t = o.AddComponent<TravelerScript>();
        t.ridingAnimationClip = p.String("ridingAnimationClip", "");
        ctx.Wire(p, "destinations", t.destinations);
        ctx.Wire(p, "destinationParticles", t.destinationParticles);
        ctx.Wire(p, "myRidePoint", t.myRidePoint);
        ctx.Wire(p, "otherTravelers", t.otherTravelers);
        TravelerScript* tp = &t;
        // Runs over the destinations wired above, so it must be registered after them. An empty
        // list passes, as there is nothing to test.
        ctx.Wire(p, [tp](const DataReader& d) {
            for (size_t i = 0; i < tp->destinations.size(); ++i)
                if (!tp->destinations[i]->CompareTag("TransportDestination"))
                    d.At("destinations").At(i).Fail("a destination is tagged \"TransportDestination\"");
        });
    });
    registry.Register("TrainScript", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
        auto& t = o.AddComponent<TrainScript>();
        ctx.Wire(p, "trainSound", t.trainSound);
        ctx.Wire(p, "returnStartTransform", t.returnStartTransform);
    });
    registry.Register("RaceScript", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
        auto& r = o.AddComponent<RaceScript>();
        r.runAnimationName = p.String("runAnimationName", "");
        r.finishAnimationName = p.String("finishAnimationName", "");
        r.finishSoundClip = Clip(p, "finishSoundClip");
        // Without this entry the mask keeps its initial 0 from the class.
        if (p.Has("rayLayerMask"))
            r.rayLayerMask = ctx.layers().Mask(p, "rayLayerMask");
        // Counts the entries in the data because r.startPoints is still waiting to be wired.
        // RaceScript::Start leaves a racer with no points unplaced.
        if (p.Elements("startPoints").empty())
            p.FailAt("startPoints", "a racer needs somewhere to start");
        ctx.Wire(p, "startPoints", r.startPoints);
    });
    // Hangs its object under another (the seat riders take on the horse) keeping its local pose.
    registry.Register("AttachTo", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
        // The parent is resolved during wiring, so it may come later in the data than its child.
        // With false, a child at local (0, 1, 0) under an unrotated, unscaled parent at (5, 0, 0)
        // ends up at (5, 1, 0) in the world.
        platform::GameObject* op = &o;
        ctx.Wire(p, [&ctx, op](const DataReader& d) {
            op->transform().SetParent(&ctx.Require(d, "parent").transform(), false);
        });
    });
}
