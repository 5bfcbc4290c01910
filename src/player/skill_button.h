#pragma once

// The cooldown overlay of an action button: its sprite's fill shows the share of the cooldown left.
// Others read `isCooling` to refuse the action meanwhile.

#include "platform/scene.h"

namespace platform {
class Sprite;
}

class SkillButton : public platform::Component {
public:
    float coolTimeMax = 0.5f;
    float coolTime = 0.0f;
    platform::Ref<platform::Sprite> filledSprite;
    bool isCooling = false;

    void Start() override;
    void Update() override;

    void Fire(float newCoolTime);
};
