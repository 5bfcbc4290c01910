#pragma once

// Play things in the world: a goal that pays for a ball kicked into it, and objects that knock when hit
// hard enough.

#include "platform/audio/audio.h"
#include "platform/scene.h"

class GoalScript : public platform::Component {
public:
    static constexpr int kGoalExperience = 100;

    void OnTriggerEnter(platform::Collider& other) override;
};

class ImpactSound : public platform::Component {
public:
    static constexpr float kMinImpactSpeed = 0.9f; // strictly faster than this knocks

    platform::AudioClip trashHitSound;

    void OnCollisionEnter(const platform::Collision& collision) override;
};
