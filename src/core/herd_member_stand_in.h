#pragma once

// Stands in for a herd member's controller and combat component on the herd-member template until those
// exist: it keeps what start-up hands a member (its slot, age, looks, level and voice) and does nothing
// with it. Its operations carry the names and arguments of the real ones, so the template and the calls in
// start-up change type, not shape, when the member controller lands.

#include <array>
#include <string>

#include "platform/math.h"
#include "platform/scene.h"

class HerdMemberStandIn : public platform::Component {
public:
    bool isGrown = true;
    int mateIndex = -1;
    int mateMatIndex = 0;
    int mateManeMatIndex = 0;
    std::string coatTexture, maneTexture, coatMaterial, maneMaterial;
    int curTypeIndex = 0;
    int curManeTypeIndex = 0;
    int curAgeIndex = 0;
    int genderIndex = 0;
    int myLevel = 1;
    platform::Color coatTint = platform::Color::White();
    platform::Color maneTint = platform::Color::White();
    int statsLevel = 1;
    std::array<int, 4> statBoosters{};
    float voicePitch = 1.0f;

    void SetBondedMode(bool grown, int newIndex) {
        isGrown = grown;
        mateIndex = newIndex;
    }
    void SetMateDetails(int newMatIndex, int newManeMatIndex, const std::string& newTexture,
                        const std::string& newManeTexture, const std::string& newMaterial,
                        const std::string& newManeMaterial, int newTypeIndex, int newManeTypeIndex,
                        int newAgeIndex, int newGenderIndex, int newLevel) {
        mateMatIndex = newMatIndex;
        mateManeMatIndex = newManeMatIndex;
        coatTexture = newTexture;
        maneTexture = newManeTexture;
        coatMaterial = newMaterial;
        maneMaterial = newManeMaterial;
        curTypeIndex = newTypeIndex;
        curManeTypeIndex = newManeTypeIndex;
        curAgeIndex = newAgeIndex;
        genderIndex = newGenderIndex;
        myLevel = newLevel;
    }
    void SetTinting(const platform::Color& newColor, const platform::Color& newManeColor) {
        coatTint = newColor;
        maneTint = newManeColor;
    }
    void UpdateStatsForLevel(int playerLevel) { statsLevel = playerLevel; }
    void UpdateStatBoosters(int stat1Level, int stat2Level, int stat3Level, int stat4Level) {
        statBoosters = {stat1Level, stat2Level, stat3Level, stat4Level};
    }
};
