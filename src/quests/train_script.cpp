#include "quests/train_script.h"

#include "platform/audio/audio.h"

void TrainScript::Update() {
    if (isActive)
        transform().Translate(platform::Vec3(0.0f, 0.0f, kStepPerFrame));
}

void TrainScript::ActivateTrain() {
    // A second repair while the train is out restarts its run rather than stacking two returns.
    WM_CANCEL_INVOKE(ReturnToStation);
    WM_CANCEL_INVOKE(StopRunning);
    isActive = true;
    if (platform::AudioSource* s = trainSound.Get())
        s->Play();
    WM_INVOKE(ReturnToStation, kRunOutSeconds);
}

void TrainScript::ReturnToStation() {
    if (platform::GameObject* start = returnStartTransform.Get())
        transform().SetPositionAndRotation(start->transform().position(), start->transform().rotation());
    if (platform::AudioSource* s = trainSound.Get())
        s->Play();
    WM_INVOKE(StopRunning, kRunInSeconds);
}

void TrainScript::StopRunning() {
    isActive = false;
    // At rest the engine falls silent.
    if (platform::AudioSource* s = trainSound.Get())
        s->Stop();
}
