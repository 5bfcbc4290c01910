#pragma once

// The on-screen thumb stick. Its object carries a Button (the touch area) whose press, drag and release
// reach the stick; the movement stick a host feeds (Input::stickAxis, the scenario's `stick`) drives it the
// same way, as a finger held at the base's centre pushed by the axis times the radius.
//
// Stick space is the screen's pixels with y turned up, so `position` reads +y for a push away from the
// player, the way the horse's controller expects it. The thumb (`target`) is anchored at the centre of its
// base, so its widget position is its offset from the base centre.

#include <string>
#include <vector>

#include "platform/hud/button.h"
#include "platform/math.h"
#include "platform/routine.h"
#include "platform/scene.h"

class UIJoystick : public platform::Component, public platform::ButtonListener {
public:
    platform::ObjectRef target;
    platform::Vec3 scale{1.0f, 1.0f, 1.0f};
    float radius = 40.0f;
    bool mPressed = false;
    bool centerOnPress = true;
    platform::Vec3 userInitTouchPos{0.0f};
    int tapCount = 0;
    bool analogOutput = false;
    bool normalize = false;
    platform::Vec2 position{0.0f};
    float deadZone = 2.0f;
    float fadeOutAlpha = 0.2f;
    float fadeOutDelay = 1.0f;
    std::vector<platform::ObjectRef> widgetsToFade;
    std::vector<platform::ObjectRef> widgetsToCenter;
    float lastTapTime = 0.0f;
    float doubleTapTimeWindow = 0.5f;
    platform::ObjectRef doubleTapMessageTarget;
    std::string doubleTabMethodeName;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    void OnButtonPressed(bool pressed) override;
    void OnButtonDrag(platform::Vec2 delta) override;

    void ResetJoystick();
    void Disable();

    // A finger going down, moving and lifting at screen points.
    void Press(platform::Vec2 screenPoint);
    void Drag(platform::Vec2 screenPoint);
    void Release();

private:
    platform::Vec2 ButtonTouch() const;
    platform::Vec2 BaseCentre() const;
    platform::TimedRoutine FadeOut();
    void StartFadeOut();

    bool stickDriving_ = false; // the host's movement stick holds it, not a finger
    bool hasTapped_ = false;
};
