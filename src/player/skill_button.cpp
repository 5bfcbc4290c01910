/*
 * Counts down the cooldown that Fire starts, by deltaTime on each update, and mirrors the
 * remaining share in the sprite.
 */
#include "player/skill_button.h"

#include "platform/hud/widget.h"

void SkillButton::Start() {
    filledSprite = gameObject().GetComponent<platform::Sprite>();
}

void SkillButton::Update() {
    if (!isCooling)
        return;
    platform::Sprite* sprite = filledSprite.Get();
    if (coolTime > 0.0f) {
        coolTime -= scene().time().deltaTime;
        if (sprite)
            sprite->SetFillAmount(coolTimeMax > 0.0f ? coolTime / coolTimeMax : 0.0f);
    } else {
        // Reached on the update after the one that used up coolTime.
        isCooling = false;
        if (sprite)
            sprite->SetFillAmount(0.0f);
    }
}

void SkillButton::Fire(float newCoolTime) {
    coolTimeMax = newCoolTime;
    coolTime = newCoolTime;
    isCooling = true;
}
