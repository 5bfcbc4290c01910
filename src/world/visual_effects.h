#pragma once

// Small effects on scene objects: scrolling textures (water, clouds), draw order of effects, faces that
// always turn to the camera, effects that keep real-time pace in slow motion, short-lived objects.

#include "platform/scene.h"

namespace platform {
class Camera;
class ParticleSystem;
class Renderer;
} // namespace platform

// Shifts its renderer's main texture offset by a fixed amount every frame (not scaled by time).
class RunTexture : public platform::Component {
public:
    float offsetSpeed = 0.0f;
    float offsetSpeedX = 0.0f;

    void Update() override;
};

// Gone 20 s after it is made.
class SelfDestruct : public platform::Component {
public:
    static constexpr float kLifetime = 20.0f;

    void Awake() override;
    void DestroySelf();
};

// Puts an effect in front of the world: the particle system on the "Foreground" layer, and the renderer's
// order. Either may be missing.
class SetSortingLayer : public platform::Component {
public:
    int sortingOrder = 0;
    platform::Ref<platform::ParticleSystem> _particleSystem;
    platform::Ref<platform::Renderer> _Renderer;

    void Awake() override;
};

// Always shows the camera the same face.
class Billboard : public platform::Component {
public:
    platform::Ref<platform::Camera> camera; // none: the main camera at the time of the frame

    void Update() override;
};

// Advances its particles by real time, so they keep running while the game is slowed.
class ParticlesIgnoreTimescale : public platform::Component {
public:
    platform::Ref<platform::ParticleSystem> myParticles;

    void Update() override;
};

// Keeps its object on the target every frame (a camera rig that travels with the horse).
class MoveCameraToCharacter : public platform::Component {
public:
    platform::ObjectRef Target;

    void Update() override;
};
