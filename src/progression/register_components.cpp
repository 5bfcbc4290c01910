/*
 * Teaches the scene loader the progression data: fact sounds, chests, achievements, buff auras and
 * pack ranks. Apart from the chest component, the entries add nothing to their object; they check
 * their data while the object is read and put the hand-over to the SimManager into a Wire
 * callback, which runs after the whole scene is built. References to other objects are resolved in
 * that callback, when their targets exist. The lists are positional, and the game code uses the
 * same positions as indices and in save keys, so their order and length matter.
 */
#include <array>
#include <cstddef>

#include "core/sim_manager.h"
#include "platform/hud/widget.h"
#include "progression/collectable_fossil.h"
#include "scene/component_registrations.h"

namespace {

// The herd ranks, lowest first, each with its name for a male and for a female played horse.
std::vector<SimManager::Ranks> ReadRanks(const scene::DataReader& p) {
    // The data gives names alone; a rank's place in the list is what ties it to its minimum level.
    std::vector<SimManager::Ranks> ranks;
    for (const scene::DataReader& r : p.Elements("ranks")) {
        SimManager::Ranks rank;
        rank.rankNames = r.Strings("rankNames");
        // The names are told apart by position too, so a single shared name is refused.
        if (rank.rankNames.size() != 2)
            r.FailAt("rankNames", "expected two names: male, then female");
        ranks.push_back(std::move(rank));
    }
    if (ranks.size() != 4)
        p.FailAt("ranks", "expected four ranks, one per minimum level 0, 15, 30 and 60");
    return ranks;
}

void RegisterCollectibles(scene::ComponentRegistry& registry) {
    // Not a component: the chests' and facts' sounds for the scene's game manager, kept with the fact card.
    registry.Register(
        "FactSounds", [](platform::GameObject&, const scene::DataReader& p, scene::BuildContext& ctx) {
            // The order here must match the indices used in the callback below. The clips are read
            // now and captured by value, because this array is gone by the time the callback runs.
            std::array<platform::AudioClip, 3> clips{scene::ReadAudioClip(p, "collectedFossilSound", 1.0f),
                                                     scene::ReadAudioClip(p, "showFactSoundClip", 0.5f),
                                                     scene::ReadAudioClip(p, "uiClickSound2", 0.1f)};
            ctx.Wire(p, [&ctx, clips](const scene::DataReader&) {
                if (SimManager* sm = ctx.scene().FindComponent<SimManager>(true)) {
                    sm->collectedFossilSound = clips[0];
                    sm->showFactSoundClip = clips[1];
                    sm->uiClickSound2 = clips[2];
                }
            });
        });
    registry.Register("CollectableFossil",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext&) {
                          int index = p.Int("index");
                          // The index picks the chest's save key, sprite and found flag, so a
                          // wrong one is reported at load; CollectFossil would just ignore it.
                          if (index < 0 || index >= 12)
                              p.FailAt("index", "expected a chest from 0 to 11");
                          o.AddComponent<CollectableFossil>().index = index;
                      });
    // Scene data for the game manager's chests, kept with the chests' own world file: the twelve
    // templates and the points they lie at, in chest order.
    registry.Register(
        "Collectibles", [](platform::GameObject&, const scene::DataReader& p, scene::BuildContext& ctx) {
            // The position in this list is the chest index, and SpawnFossils pairs entry i with
            // spawn point i.
            std::vector<std::string> templates = p.Strings("collectibleTemplates");
            if (templates.size() != 12)
                p.FailAt("collectibleTemplates", "expected twelve templates, one per chest");
            // Template names are checked here and not above, so a template may be defined anywhere
            // in the scene data. The error points at the offending entry.
            ctx.Wire(p, [&ctx, templates](const scene::DataReader& d) {
                for (size_t i = 0; i < templates.size(); ++i)
                    if (!ctx.scene().HasTemplate(templates[i]))
                        d.At("collectibleTemplates").At(i).Fail("no template '" + templates[i] + "'");
                std::vector<platform::ObjectRef> points;
                // The points are the children of one object, taken in child order; moving a child
                // moves which chest lies there.
                for (platform::Transform* point : ctx.Require(d, "fossilSpawnPoints").transform().children())
                    points.emplace_back(&point->gameObject());
                if (points.size() != templates.size())
                    d.FailAt("fossilSpawnPoints", "expected one point per chest template");
                // The manager is looked up after the checks, so bad data is reported even in a
                // scene that has none.
                SimManager* sm = ctx.scene().FindComponent<SimManager>(true);
                if (!sm)
                    return;
                sm->collectibleTemplates = templates;
                sm->fossilSpawnPoints = points;
            });
        });
    // The achievements in index order: what each pays and the page's sprites that show it.
    registry.Register(
        "Achievements", [](platform::GameObject&, const scene::DataReader& p, scene::BuildContext& ctx) {
            std::vector<scene::DataReader> entries = p.Elements("achievements");
            // The position is the achievement's index and part of its save key. Inserting or
            // reordering entries would make existing saves mark other achievements as earned, and
            // would shift the kill milestones, which use the first five.
            if (entries.size() != 26)
                p.FailAt("achievements", "expected the 26 achievements in order");
            // The gain goes straight to GainExperience, so a negative one would be passed on as a
            // loss.
            for (const scene::DataReader& e : entries)
                if (e.Int("experienceGain") < 0)
                    e.FailAt("experienceGain", "must not be negative");
            ctx.Wire(p, [&ctx](const scene::DataReader& d) {
                std::vector<SimManager::CustomAchievement> list;
                // The entries are read again from the callback's own reader, since the sprites
                // they refer to may belong to objects built after this one.
                for (const scene::DataReader& e : d.Elements("achievements")) {
                    SimManager::CustomAchievement a;
                    a.experienceGain = e.Int("experienceGain");
                    a.starSprite = &ctx.RequireComponent<platform::Sprite>(e, "starSprite");
                    a.backgroundSprite = &ctx.RequireComponent<platform::Sprite>(e, "backgroundSprite");
                    list.push_back(a);
                }
                // The list replaces the manager's whole array, so completion flags start out false
                // until InitializeAchievements restores them from the save.
                if (SimManager* sm = ctx.scene().FindComponent<SimManager>(true))
                    sm->gameAchievements = std::move(list);
            });
        });
}

} // namespace

// Scene data for the game manager's buff auras, five of each kind in buff order, hung on the horse.
void RegisterBuffAuras(scene::ComponentRegistry& registry) {
    registry.Register("BuffAuras",
                      [](platform::GameObject&, const scene::DataReader& p, scene::BuildContext& ctx) {
                          // Both lists are measured before wiring, so the single loop below can
                          // index the two of them up to kBuffCount.
                          for (const char* key : {"howlBuffAuruas", "growlBuffAuruas"})
                              if (p.Elements(key).size() != SimManager::kBuffCount)
                                  p.FailAt(key, "expected five auras, one per buff");
                          ctx.Wire(p, [&ctx](const scene::DataReader& d) {
                              std::array<platform::ObjectRef, SimManager::kBuffCount> howls{}, growls{};
                              // The auras are gathered in local arrays and handed over together,
                              // indexed by the same buff number that ShowActive uses.
                              for (size_t i = 0; i < howls.size(); ++i) {
                                  howls[i] = &ctx.Require(d.At("howlBuffAuruas").At(i));
                                  growls[i] = &ctx.Require(d.At("growlBuffAuruas").At(i));
                              }
                              if (SimManager* sm = ctx.scene().FindComponent<SimManager>(true)) {
                                  sm->howlBuffAuruas = howls;
                                  sm->growlBuffAuruas = growls;
                              }
                          });
                      });
}

// The component registry learns these by name; the names must match those in the scene data.
void RegisterProgressionComponents(scene::ComponentRegistry& registry) {
    RegisterCollectibles(registry);
    RegisterBuffAuras(registry);
    // Scene data for SimManager.possiblePackRanks, kept beside the rank display. It is handed over once the
    // whole scene is built, before any creation hook runs; a scene without a SimManager ignores it.
    registry.Register("PackRanks",
                      [](platform::GameObject&, const scene::DataReader& p, scene::BuildContext& ctx) {
                          std::vector<SimManager::Ranks> ranks = ReadRanks(p);
                          // The ranks are captured by value because the local list ends with this
                          // function.
                          ctx.Wire(p, [&ctx, ranks](const scene::DataReader&) {
                              if (SimManager* manager = ctx.scene().FindComponent<SimManager>(true))
                                  manager->possiblePackRanks = ranks;
                          });
                      });
}
