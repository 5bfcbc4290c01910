#include "scene/component_registrations.h"
#include "world/smooth_look_at.h"

void RegisterWorldComponents(scene::ComponentRegistry& registry) {
    registry.Register("SmoothLookAt",
                      [](platform::GameObject& o, const scene::DataReader& p, scene::BuildContext& ctx) {
                          auto& l = o.AddComponent<SmoothLookAt>();
                          l.damping = p.Float("damping", l.damping);
                          l.smooth = p.Bool("smooth", l.smooth);
                          l.minDistance = p.Float("minDistance", l.minDistance);
                          if (!p.Bool("enabled", true))
                              l.SetEnabled(false);
                          if (p.Has("target")) {
                              SmoothLookAt* lp = &l;
                              ctx.Defer([&ctx, p, lp] { lp->target = &ctx.Require(p, "target"); });
                          }
                      });
}
