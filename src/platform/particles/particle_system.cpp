/*
 * Moves particle systems on in time as plain state: a step ages the particles, drops the expired
 * ones, then adds those owed at the emission rate. A component registers with its scene's driver
 * in Awake, and the driver hands Step scaled or real time. Step and Simulate both end in Advance,
 * which does the ageing and emitting. The unpaid fraction of a particle is carried from step to
 * step, so the rate does not depend on the frame length.
 */
#include "platform/particles/particle_system.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace platform {

namespace {

// Float frame times drift by a few ulps; ten microseconds is far below any frame.
constexpr float kTimeEpsilon = 1e-5f;
// A particle owed to within this fraction is emitted now rather than a frame late.
constexpr float kEmitEpsilon = 1e-4f;
// Keeps the count of particles owed in one step an int, whatever rate or time the game hands in.
constexpr float kMaxOwed = 1e9f;

// Negative, NaN and infinite settings all become 0, so an infinite duration or lifetime counts as
// none, not as endless.
float NonNegative(float v) {
    return std::isfinite(v) && v > 0.0f ? v : 0.0f;
}

// Depth first, a child's systems before its own children's. The starting object is left out, so
// withChildren does not reach a second system on the same object.
void VisitDescendants(Transform& t, const std::function<void(ParticleSystem&)>& fn) {
    for (Transform* child : t.children()) {
        for (ParticleSystem* ps : child->gameObject().GetComponents<ParticleSystem>())
            fn(*ps);
        VisitDescendants(*child, fn);
    }
}

} // namespace

// driver_ is null until Awake has run. From then on the driver holds a raw pointer to this system,
// so it must be taken out here, while the driver still exists.
ParticleSystem::~ParticleSystem() {
    if (driver_)
        driver_->Unregister(this);
}

void ParticleSystem::Awake() {
    driver_ = &ParticleDriver::Of(scene());
    driver_->Register(this);
}

void ParticleSystem::OnEnable() {
    if (playOnAwake)
        Play(false);
}

void ParticleSystem::OnDisable() {
    Stop(false, true);
}

void ParticleSystem::ForSelfAndChildren(bool withChildren, const std::function<void(ParticleSystem&)>& fn) {
    fn(*this);
    if (withChildren)
        VisitDescendants(transform(), fn);
}

void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
        // A paused system goes on with its time and carry untouched, and one already playing is
        // left alone. Only a fresh start rewinds and counts a play; it keeps particles still out.
        if (ps.paused_) {
            ps.paused_ = false;
            ps.playing_ = true;
        } else if (!ps.playing_) {
            ps.playing_ = true;
            ps.time_ = 0.0f;
            ps.emitCarry_ = 0.0f;
            ++ps.playCount_;
        }
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForSelfAndChildren(withChildren, [clear](ParticleSystem& ps) {
        ps.playing_ = false;
        ps.paused_ = false;
        if (clear)
            ps.particles_.clear();
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
        // With nothing to hold, the flag stays off, so an idle system still reads as stopped.
        if (ps.playing_ || !ps.particles_.empty())
            ps.paused_ = true;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
    float dt = NonNegative(t);
    ForSelfAndChildren(withChildren, [dt, restart](ParticleSystem& ps) {
        if (restart) {
            ps.particles_.clear();
            ps.time_ = 0.0f;
            ps.emitCarry_ = 0.0f;
        }
        if (!ps.playing_ || restart)
            ++ps.playCount_;
        ps.playing_ = true;
        // Called directly because Step ignores a paused system. Advance may clear playing_ when a
        // one-shot ends, so paused_ is worked out afterwards: a finished system with no particles
        // ends stopped, not paused.
        ps.Advance(dt);
        ps.paused_ = ps.playing_ || !ps.particles_.empty();
    });
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i)
        Spawn(0.0f);
}

bool ParticleSystem::isEmitting() const {
    return isPlaying() && emissionEnabled && (loop || time_ < duration);
}

// age is how much of the current step the particle has already lived. A start lifetime of 0 yields
// no particle, as even age 0 then counts as expired.
void ParticleSystem::Spawn(float age) {
    if (particleCount() >= maxParticles)
        return;
    float lifetime = NonNegative(startLifetime);
    if (age >= lifetime - kTimeEpsilon)
        return; // born and gone within the same step
    particles_.push_back(Particle{age, lifetime, startSize, startRotation});
}

void ParticleSystem::Step(float dt) {
    if (paused_ || (!playing_ && particles_.empty()))
        return;
    Advance(dt);
}

void ParticleSystem::Advance(float dt) {
    // Written as !(dt > 0) so that NaN is turned away too.
    if (!(dt > 0.0f) || !std::isfinite(dt))
        return;
    // Older particles age before new ones are born, because Spawn gets an age that already covers
    // the rest of this step.
    for (Particle& p : particles_)
        p.age += dt;
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime - kTimeEpsilon; }),
                     particles_.end());
    if (!playing_)
        return;

    float cycle = NonNegative(duration);
    // A one-shot emits only for what is left of its duration: with 0.1 s left, a 0.25 s step emits
    // for 0.1 s.
    float emitTime = loop ? dt : std::min(dt, std::max(0.0f, cycle - time_));
    float rate = NonNegative(emissionRate);
    if (emissionEnabled && rate > 0.0f && emitTime > 0.0f) {
        // At rate 10 with no carry, a 0.25 s step owes 2.5: two are born 0.1 s and 0.2 s into it,
        // with ages 0.15 and 0.05, and 0.5 is carried over.
        float owed = emitCarry_ + emitTime * rate;
        float whole = std::min(std::floor(owed + kEmitEpsilon), kMaxOwed);
        // More than a full buffer in one step is pointless: only the last maxParticles could survive.
        int n = static_cast<int>(std::min(whole, static_cast<float>(std::max(0, maxParticles))));
        // The earliest births are the ones skipped: with 10000 owed and maxParticles 1000, k +
        // skipped runs from 9001 to 10000.
        int skipped = static_cast<int>(whole) - n;
        for (int k = 1; k <= n && particleCount() < maxParticles; ++k) {
            float bornAt = (static_cast<float>(k + skipped) - emitCarry_) / rate; // seconds into the step
            Spawn(std::max(0.0f, dt - bornAt));
        }
        // kEmitEpsilon can push whole just above owed, and kMaxOwed can hold it far below; the
        // clamp keeps the carry from 0 to 1 either way.
        emitCarry_ = math::Clamp(owed - whole, 0.0f, 1.0f);
    }

    time_ += dt;
    if (loop) {
        time_ = math::Repeat(time_, cycle);
    } else if (time_ >= cycle - kTimeEpsilon) {
        // Holding the clock at the end leaves later steps no time to emit in, while playing_ stays
        // set until the last particle is gone.
        time_ = cycle;
        if (particles_.empty())
            playing_ = false;
    }
}

nlohmann::json ParticleSystem::ToJson() const {
    return {{"playing", isPlaying()},
            {"paused", paused_},
            {"emitting", isEmitting()},
            {"time", time_},
            {"particles", particles_.size()},
            {"loop", loop},
            {"duration", duration},
            {"startLifetime", startLifetime},
            {"startSize", startSize},
            {"startRotation", startRotation},
            {"sortingLayer", sortingLayerName},
            {"sortingOrder", sortingOrder}};
}

// ---------------------------------------------------------------- driver

ParticleDriver& ParticleDriver::Of(Scene& scene) {
    if (auto* d = scene.GetSystem<ParticleDriver>())
        return *d;
    return scene.AddSystem<ParticleDriver>();
}

void ParticleDriver::Register(ParticleSystem* system) {
    // A system listed twice would be stepped twice a frame.
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end())
        systems_.push_back(system);
    live_.Changed();
}

void ParticleDriver::Unregister(ParticleSystem* system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
    live_.Changed();
}

void ParticleDriver::Advance(float scaledDelta, float unscaledDelta) {
    // Stepping a system only ages and emits its own particles.
    for (ParticleSystem* ps :
         live_.Pick(systems_, [](const ParticleSystem& p) { return p.isActiveAndEnabled(); }))
        ps->Step(ps->useUnscaledTime ? unscaledDelta : scaledDelta);
}

} // namespace platform
