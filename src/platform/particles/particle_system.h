#pragma once

// Particle systems as state: emission, particle ages and counts, play/stop/pause, no drawing.
//
// Rules:
//  - Playing, the system emits `emissionRate` particles a second while emission is on and, unless it
//    loops, until `duration` has passed. Each particle takes the start lifetime, size and rotation in force
//    when it is born and dies when its age reaches its lifetime.
//  - Stop ends emission; the particles already out live on unless cleared. A system that does not loop
//    stops by itself once its duration has passed and its last particle has died.
//  - Simulate moves the system on by a given time and leaves it paused, so the scene does not move it
//    again that frame: it is how effects keep running at their own pace (for instance in real time while
//    the game is slowed). Play resumes it.
//  - The scene advances playing systems in scaled time, or in real time with useUnscaledTime.
//  - Operations that take withChildren reach every particle system on the object's descendants too.
//  - Enabling the object plays the system if playOnAwake; disabling it stops and clears it.

#include <cstdint>
#include <deque>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace platform {

class ParticleDriver;

struct Particle {
    float age = 0.0f;
    float lifetime = 0.0f;
    float size = 1.0f;
    float rotation = 0.0f; // radians
};

class ParticleSystem : public Component {
public:
    bool loop = true;
    float duration = 5.0f;      // seconds of one cycle
    float startLifetime = 5.0f; // seconds
    float startSize = 1.0f;     // world units
    float startRotation = 0.0f; // radians
    bool emissionEnabled = true;
    float emissionRate = 10.0f; // particles per second
    int maxParticles = 1000;
    bool playOnAwake = true;
    bool useUnscaledTime = false;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    ~ParticleSystem() override;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, bool clear = false);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Moves on by t seconds (from the start if restart) and leaves the system paused.
    void Simulate(float t, bool withChildren = true, bool restart = true);
    // Emits count particles now, whether playing or not.
    void Emit(int count);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_ && particles_.empty(); }
    bool isEmitting() const;
    // Playing, paused or with particles still out.
    bool IsAlive() const { return playing_ || paused_ || !particles_.empty(); }
    // Time into the current cycle.
    float time() const { return time_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::deque<Particle>& particles() const { return particles_; }
    uint64_t playCount() const { return playCount_; }

    // Moves the system on by dt seconds if it is playing. The particle driver calls it once per frame.
    void Step(float dt);
    nlohmann::json ToJson() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ForSelfAndChildren(bool withChildren, const std::function<void(ParticleSystem&)>& fn);
    void Advance(float dt);
    void Spawn(float age);

    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0.0f;
    float emitCarry_ = 0.0f; // fraction of a particle owed from earlier steps
    std::deque<Particle> particles_;
    uint64_t playCount_ = 0;
    ParticleDriver* driver_ = nullptr;
};

// Steps every particle system once per frame in the scene's Advance phase.
class ParticleDriver : public SceneSystem {
public:
    // The scene's particle driver, added on first use.
    static ParticleDriver& Of(Scene& scene);

    void Advance(float scaledDelta, float unscaledDelta) override;
    void Register(ParticleSystem* system);
    void Unregister(ParticleSystem* system);
    size_t registeredCount() const { return systems_.size(); }

private:
    std::vector<ParticleSystem*> systems_;
    LiveMembers<ParticleSystem> live_;
};

} // namespace platform
