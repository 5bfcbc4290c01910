#pragma once

// One pooled HUD panel that follows an animal: its level, health and eat portions and the damage numbers.
// An animal borrows it through SimManager.GetFreeHealthPanel; it is free while its follow widget has no
// target.

#include <vector>

#include "platform/scene.h"

namespace platform {
class FloatingText;
class FollowWidget;
class Label;
class Slider;
class Sprite;
} // namespace platform

class HUDFollowElements : public platform::Component {
public:
    platform::Ref<platform::Label> levelLabel;
    platform::Ref<platform::FollowWidget> followScript;
    platform::Ref<platform::Sprite> levelOutlineSprite;
    platform::Ref<platform::FloatingText> damageLabel;
    platform::Ref<platform::Slider> healthSlider;
    std::vector<platform::Ref<platform::Sprite>> eatPercentageSprites;

    bool IsFree() const;
};
