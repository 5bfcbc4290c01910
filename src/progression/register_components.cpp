#include "core/sim_manager.h"
#include "progression/progression_entry_points.h"
#include "scene/component_registrations.h"

namespace {

// The herd ranks, lowest first, each with its name for a male and for a female played horse.
std::vector<SimManager::Ranks> ReadRanks(const scene::DataReader& p) {
    std::vector<SimManager::Ranks> ranks;
    for (const scene::DataReader& r : p.Elements("ranks")) {
        SimManager::Ranks rank;
        rank.rankNames = r.Strings("rankNames");
        if (rank.rankNames.size() != 2)
            r.FailAt("rankNames", "expected two names: male, then female");
        ranks.push_back(std::move(rank));
    }
    if (ranks.size() != 4)
        p.FailAt("ranks", "expected four ranks, one per minimum level 0, 15, 30 and 60");
    return ranks;
}

} // namespace

void RegisterProgressionComponents(scene::ComponentRegistry& registry) {
    registry.Register("ProgressionEntryPoints",
                      [](platform::GameObject& o, const scene::DataReader&, scene::BuildContext&) {
                          o.AddComponent<ProgressionEntryPoints>();
                      });
    // Scene data for SimManager.possiblePackRanks, kept beside the rank display. It is handed over once the
    // whole scene is built, before any creation hook runs; a scene without a SimManager ignores it.
    registry.Register("PackRanks",
                      [](platform::GameObject&, const scene::DataReader& p, scene::BuildContext& ctx) {
                          std::vector<SimManager::Ranks> ranks = ReadRanks(p);
                          ctx.Wire(p, [&ctx, ranks](const scene::DataReader&) {
                              if (SimManager* manager = ctx.scene().FindComponent<SimManager>(true))
                                  manager->possiblePackRanks = ranks;
                          });
                      });
}
