/*
 * Starts scene loads by index: the handler does so as soon as it starts, after setting its own
 * object pulsing, and the button does so when pressed. The button's look is just a sprite name
 * swapped on hover.
 */
#include "ui/loading_screen.h"

#include "platform/hud/hud_tween.h"
#include "platform/hud/widget.h"

void AsynchLoadLevelHandler::Start() {
    platform::TweenAlpha& pulse = platform::TweenAlpha::Begin(gameObject(), kPulseSeconds, 0.0f);
    pulse.style = platform::TweenStyle::PingPong;
    scene().LoadScene(levelToLoadIndex);
}

void LoadLevelButton::Awake() {
    if (auto* sprite = gameObject().GetComponent<platform::Sprite>())
        sprite->spriteName = normalTex;
}

void LoadLevelButton::OnButtonHover(bool hovered) {
    if (auto* sprite = gameObject().GetComponent<platform::Sprite>())
        sprite->spriteName = hovered ? hoverTex : normalTex;
}

void LoadLevelButton::OnButtonPressed(bool pressed) {
    if (pressed)
        scene().LoadScene(loadLevel);
}
