#pragma once

// The orbit camera that follows the player's horse: one-finger drags turn it, a two-finger pinch zooms,
// scenery between it and the horse pulls it in, and in the locked style it also turns the horse to its own
// yaw. The chosen style is remembered under the global "CameraStyle" key.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace platform {
class Renderer;
}

class ChaseCamera : public platform::Component {
public:
    static constexpr float kOrbitDistance = 1.3f;
    static constexpr float kOrbitYOffset = 0.4f;
    static constexpr float kOrbitTurnPerFrame = 0.3f;
    static constexpr float kDragYawPerPixel = 3.0f;
    static constexpr float kDragPitchPerPixel = 2.0f;

    platform::ObjectRef target;
    std::string targetTag;
    uint32_t collisionLayers = 0;
    bool allowRotation = true;
    bool invertX = false, invertY = false;
    bool allowPanning = false;
    platform::Vec2 targetOffset{0.0f};
    bool fadeObjects = false;
    float fadeDistance = 1.5f;
    std::vector<platform::Ref<platform::Renderer>> objectsToFade;
    platform::Vec2 originRotation{0.0f}; // the wanted rotation: x yaw, y pitch
    float returnSmoothing = 3.0f;
    float distance = 5.0f;
    float minDistance = 0.0f, maxDistance = 10.0f;
    float zoomSpeed = 0.01f;
    float zoomSmoothing = 16.0f;
    bool zoomInvert = false;
    float minAngle = -90.0f, maxAngle = 90.0f;
    platform::AudioClip volumeUpSoundClip, volumeDownSoundClip;

    float _wanted_distance = 0.0f;
    float _previous_distance = 0.0f;
    platform::Vec2 _input_rotation{0.0f}; // the shown rotation
    platform::Quat _rotation{1, 0, 0, 0};
    bool _controllable = true;
    bool _zooming = false;
    platform::ObjectRef _invisibleTarget;
    bool isOrbiting = false;
    float curYOffset = 0.6f;
    bool lockedCamera = true;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

    void LockCamera();
    void FreeCamera();
    void SetOrbitMode(bool isInOrbit);
    void SetYOffset(float newOffset);
    void ExternallyEditRotation(float rotationToAdd);
    void SetNewRotation(float newRotY);
    void SetIsLockedOn(bool isLockedOn);

private:
    void Pinch(const std::vector<const platform::Touch*>& free, bool anyOnHud);
    bool Drag(const std::vector<const platform::Touch*>& free);
    void NoteTouches();

    // Whether each finger that is down began on a HUD widget: such a finger works the HUD (the stick, a
    // held button) wherever it wanders, and never turns or zooms the camera.
    std::map<int, bool> fingerOnHud_;
};
