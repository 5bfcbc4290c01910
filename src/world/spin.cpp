#include "world/spin.h"

#include <cstring>

void Rotate::Update() {
    // Frames mostly last alike, so the turn of one frame is worked out again only when it changed.
    platform::Vec3 turn = axis * (scene().time().deltaTime * rate);
    if (!haveTurn_ || std::memcmp(&turn, &lastTurn_, sizeof turn) != 0) {
        haveTurn_ = true;
        lastTurn_ = turn;
        lastTurnRotation_ = platform::math::Euler(turn);
    }
    transform().Rotate(lastTurnRotation_, platform::Space::Self);
}

void RotateConstantly::Awake() {
    myTransform = &transform();
}

void RotateConstantly::FixedUpdate() {
    myTransform->Rotate(platform::math::kUp, rotationSpeed, platform::Space::World);
}
