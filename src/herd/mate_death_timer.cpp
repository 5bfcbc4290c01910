/*
 * Each frame takes the frame time off the countdown, redraws the fill, hand and label from what is
 * left, and on expiry rewinds itself before asking the manager to revive its slot.
 */
#include "herd/mate_death_timer.h"

#include <cstdio>

#include "core/sim_manager.h"
#include "platform/hud/widget.h"

std::string MateDeathTimer::FormatTime(float seconds) {
    int whole = static_cast<int>(seconds);
    if (whole < 0)
        whole = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", whole / 60, whole % 60);
    return buf;
}

void MateDeathTimer::Awake() {
    timeLeft = startTime;
}

void MateDeathTimer::Update() {
    timeLeft -= scene().time().deltaTime;
    // With 7.5 of 30 seconds left the share is 0.25 and the hand stands at -270 degrees; a zero
    // startTime skips the division.
    float share = startTime > 0.0f ? timeLeft / startTime : 0.0f;
    if (platform::Sprite* fill = timerSprite.Get())
        fill->SetFillAmount(share);
    if (platform::GameObject* hand = timerHand.Get())
        hand->transform().SetLocalEulerAngles(platform::Vec3(0.0f, 0.0f, (1.0f - share) * -360.0f));
    if (platform::Label* label = timerLabel.Get())
        label->text = FormatTime(timeLeft);
    if (timeLeft <= 0.0f) {
        timeLeft = startTime;
        if (SimManager* sm = SimManager::instance)
            sm->ReactivateMate(mateIndex);
    }
}
