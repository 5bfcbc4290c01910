#include "world/enable_over_time.h"

// Deferred calls outlive the deactivation of their object, which is what lets a hidden object come back.
void EnableOverTime::ActivateInTime(float time) {
    WM_INVOKE(Activate, time);
}

void EnableOverTime::Activate() {
    gameObject().SetActive(true);
}
