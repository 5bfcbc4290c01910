#pragma once

// The train the station master's quest repairs: once fixed it runs out for 30 s, reappears at the start of
// its way back and runs in for 10 s. It moves a fixed distance per frame.

#include "platform/scene.h"

namespace platform {
class AudioSource;
}

class TrainScript : public platform::Component {
public:
    static constexpr float kStepPerFrame = 0.5f;
    static constexpr float kRunOutSeconds = 30.0f;
    static constexpr float kRunInSeconds = 10.0f;

    bool isActive = false;
    platform::Ref<platform::AudioSource> trainSound;
    platform::ObjectRef returnStartTransform;

    void Update() override;

    void ActivateTrain();
    void ReturnToStation();
    void StopRunning();
};
