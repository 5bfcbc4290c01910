#pragma once

#include "platform/scene.h"
#include "platform/tween/tween_system.h"

namespace wildlife {

// Cancels an object's tweens without bringing a tween system into a scene that has none (a scene being
// torn down runs its disable hooks too).
inline void CancelTweensOf(platform::GameObject& object) {
    if (auto* tweens = object.scene().GetSystem<platform::TweenSystem>())
        tweens->CancelAll(object);
}

} // namespace wildlife
