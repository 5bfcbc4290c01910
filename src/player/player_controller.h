#pragma once

// The component on the player's horse: its body model and statistics, locomotion, actions and combat.

#include <string>

#include "platform/math.h"
#include "platform/scene.h"

class PlayerController : public platform::Component {
public:
    // Combat stats for a level.
    void SetStatsForLevel(int myLevel);
    // Builds the model, age stage and colours.
    void SetDog(int typeIndex, int maneTypeIndex, int ageIndex, int newGenderIndex, int dogColorIndex,
                int maneColorIndex, const std::string& newTexture, const std::string& maneTexture);
    void SetTinting(const platform::Color& newColor, const platform::Color& newManeColor);
};
