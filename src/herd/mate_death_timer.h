#pragma once

// The revival countdown of one herd slot, shown on the HUD while that member is dead. It counts down while
// its widget is shown and brings the member back at zero.

#include <string>

#include "platform/scene.h"

namespace platform {
class Label;
class Sprite;
} // namespace platform

class MateDeathTimer : public platform::Component {
public:
    int mateIndex = 0;
    platform::Ref<platform::Label> timerLabel;
    platform::Ref<platform::Sprite> timerSprite;
    platform::ObjectRef timerHand;
    float startTime = 30.0f;
    float timeLeft = 30.0f;

    // "{0}:{1:00}" of whole minutes and seconds: 27.5 s reads "0:27".
    static std::string FormatTime(float seconds);

    void Awake() override;
    void Update() override;
};
