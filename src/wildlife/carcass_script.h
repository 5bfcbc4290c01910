#pragma once

// A carcass of pieces that can be eaten one by one; flies buzz over it until the last piece is gone.

#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {
class ParticleSystem;
}

class CarcassPiece;

class CarcassScript : public platform::Component {
public:
    std::vector<platform::Ref<CarcassPiece>> myParts;
    int partsEaten = 0;
    platform::Ref<platform::ParticleSystem> flyParticles;

    void Awake() override;
    void OnEnable() override;
    void PartEaten();

private:
    std::vector<platform::Vec3> restPositions_;
};

class CarcassPiece : public platform::Component {
public:
    platform::Ref<CarcassScript> myCarcass;

    void Awake() override;
    void Eaten();
};
