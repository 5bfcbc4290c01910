/*
 * Checks the scene's invariants whenever the frame count divides by kFramesPerCheck, filing
 * results under scene time.
 */
#include "app/soak.h"

#include "app/host.h"

namespace app {

void InvariantWatch::AfterFrame() {
    if (host_.framesRun() % kFramesPerCheck == 0)
        CheckNow();
}

void InvariantWatch::CheckNow() {
    platform::Scene& scene = host_.scene();
    report_.Add(scene.time().time, invariants::Check(scene, ledger_));
}

} // namespace app
