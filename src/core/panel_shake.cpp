/*
 * Swings a HUD widget with one tween that writes its position as an offset from the spot read
 * before the start.
 */
#include "core/panel_shake.h"

#include "platform/hud/widget.h"
#include "platform/tween/easing.h"
#include "platform/tween/tween_system.h"

namespace {
// The swing, in reference pixels, and how long it lasts.
const platform::Vec2 kShake{18.0f, 3.6f};
constexpr float kShakeSeconds = 0.1f;
} // namespace

void ShakePanel(platform::Scene& scene, platform::GameObject* panel) {
    platform::Widget* widget = panel ? panel->GetComponent<platform::Widget>() : nullptr;
    platform::TweenSystem& tweens = platform::TweenSystem::Of(scene);
    // The widget test must come first: it also catches a null panel, which IsTweening's argument
    // would dereference.
    if (!widget || tweens.IsTweening(*panel))
        return;
    platform::Vec2 rest = widget->position;
    platform::ObjectRef ref = panel;
    platform::TweenOptions options;
    options.ignoreTimeScale = true;
    tweens.ValueTo(
        *panel, 0.0f, 1.0f, kShakeSeconds,
        [ref, rest](float t) {
            // Looked up again on each step, since the panel may be destroyed while the tween runs.
            if (platform::GameObject* o = ref.Get())
                if (auto* w = o->GetComponent<platform::Widget>())
                    w->position = rest + kShake * platform::ApplyEase(platform::Ease::Shake, t);
        },
        options);
}
