#include "world/spin.h"

void Rotate::Update() {
    transform().Rotate(axis * (scene().time().deltaTime * rate), platform::Space::Self);
}

void RotateConstantly::Awake() {
    myTransform = &transform();
}

void RotateConstantly::FixedUpdate() {
    myTransform->Rotate(platform::math::kUp, rotationSpeed, platform::Space::World);
}
