/*
 * Turns a clip name into mono samples and works out how loud a sound is in each ear. A hash of the
 * name picks the length, pitch and noise seed, while words found in the name may choose the kind
 * of sound over the hash. One loop then generates the samples kind by kind, and a looped clip has
 * its tail folded into its start. The gain calculation is separate and shares no state with the
 * synthesis.
 */
#include "platform/window/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform::window {

namespace {

// FNV-1a over the bytes; the product wraps at 32 bits, which unsigned arithmetic allows.
uint32_t Fnv(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

// xorshift32: small, seeded from the name, the same everywhere.
struct Noise {
    // Must not be zero: the shifts and xors would then give zero for good.
    uint32_t s;
    float Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s & 0xFFFFFF) / static_cast<float>(0x7FFFFF) - 1.0f;
    }
};

// Lowers the name but not the word, so callers must pass words in lower case. A match inside a
// longer word counts too: "ui" is also found in "fruit".
bool Has(const std::string& name, const char* word) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower.find(word) != std::string::npos;
}

enum class Kind { Blip, Thud, Hiss, Growl, Chirp };

} // namespace

std::vector<float> SynthesizeClip(const std::string& name, bool loop) {
    uint32_t h = Fnv(name);
    // The fallback when no word below matches. The first matching group wins, so "jump_splash" is
    // a Thud.
    Kind kind = static_cast<Kind>(h % 5);
    if (Has(name, "hoof") || Has(name, "step") || Has(name, "jump") || Has(name, "impact"))
        kind = Kind::Thud;
    else if (Has(name, "splash") || Has(name, "drink") || Has(name, "swim") || Has(name, "rain") ||
             Has(name, "pee") || Has(name, "chew") || Has(name, "eat"))
        kind = Kind::Hiss;
    else if (Has(name, "roar") || Has(name, "growl") || Has(name, "death") || Has(name, "attack"))
        kind = Kind::Growl;
    else if (Has(name, "click") || Has(name, "ui") || Has(name, "button"))
        kind = Kind::Blip;
    else if (Has(name, "level") || Has(name, "bird") || Has(name, "heal"))
        kind = Kind::Chirp;

    float seconds = 0.12f + static_cast<float>((h >> 8) % 100) / 100.0f * 0.35f;
    if (kind == Kind::Blip)
        seconds = 0.06f + static_cast<float>((h >> 8) % 40) / 1000.0f;
    if (kind == Kind::Growl)
        seconds += 0.3f;
    if (loop)
        seconds = 1.0f;
    float base = 120.0f + static_cast<float>((h >> 16) % 700);
    size_t n = static_cast<size_t>(seconds * static_cast<float>(kSampleRate));
    std::vector<float> out(n);
    Noise noise{h | 1u};
    float low = 0.0f, phase = 0.0f, phase2 = 0.0f;
    const float kTwoPi = 6.28318531f;
    const float dt = 1.0f / static_cast<float>(kSampleRate);
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) * dt;
        float u = t / seconds;
        float env = loop ? 1.0f : std::min(1.0f, t / 0.005f) * std::exp(-u * 4.0f);
        float s = 0.0f;
        switch (kind) {
        case Kind::Blip:
            phase += kTwoPi * (base * 2.0f) * dt;
            s = std::sin(phase);
            break;
        case Kind::Thud:
            // Phase is summed step by step because the pitch falls to half over the clip;
            // sin(pitch * t) would bend it wrongly.
            phase += kTwoPi * (base * 0.4f * (1.0f - 0.5f * u)) * dt;
            low += (noise.Next() - low) * 0.08f;
            s = 0.6f * std::sin(phase) + 0.8f * low;
            env *= std::exp(-u * 6.0f);
            break;
        case Kind::Hiss:
            // A one-pole low-pass; h % 3 makes the factor 0.2, 0.5 or 0.8, from dull to bright.
            low += (noise.Next() - low) * (0.2f + 0.3f * static_cast<float>(h % 3));
            s = low * (loop ? 0.6f + 0.4f * std::sin(kTwoPi * 3.0f * t) : 1.0f);
            break;
        case Kind::Growl:
            phase += kTwoPi * (base * 0.35f) * dt;
            phase2 += kTwoPi * 31.0f * dt;
            s = std::tanh(3.0f * std::sin(phase + 2.0f * std::sin(phase2))) * 0.7f + 0.2f * noise.Next();
            break;
        case Kind::Chirp:
            phase += kTwoPi * (base * (1.0f + u)) * dt;
            s = std::sin(phase) * (0.7f + 0.3f * std::sin(kTwoPi * 12.0f * t));
            break;
        }
        out[i] = std::clamp(s * env * 0.5f, -1.0f, 1.0f);
    }
    // Of 44100 samples, 43700 remain. Sample 0 becomes the old sample 43700, which followed the
    // new last one, 43699, so the wrap runs on without a step.
    if (loop && n > 400) {
        // Cross-fade the ends so the loop has no click.
        const size_t fade = 400;
        for (size_t i = 0; i < fade; ++i) {
            float k = static_cast<float>(i) / static_cast<float>(fade);
            out[i] = out[i] * k + out[n - fade + i] * (1.0f - k);
        }
        out.resize(n - fade);
    }
    return out;
}

StereoGain Attenuate(float volume, bool spatial, const Vec3& source, const Vec3& listener,
                     const Vec3& listenerRight, float minDistance, float maxDistance) {
    volume = std::isfinite(volume) ? std::max(0.0f, volume) : 0.0f;
    if (!spatial)
        return {volume, volume};
    Vec3 d = source - listener;
    float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!std::isfinite(dist))
        return {0.0f, 0.0f};
    // Squared below: with limits 4 and 60, a distance of 32 gives 0.5 and then 0.25. Equal limits
    // do not reach the division.
    float fall = dist <= minDistance   ? 1.0f
                 : dist >= maxDistance ? 0.0f
                                       : 1.0f - (dist - minDistance) / (maxDistance - minDistance);
    fall *= fall;
    float pan =
        dist > 1e-4f
            ? std::clamp((d.x * listenerRight.x + d.y * listenerRight.y + d.z * listenerRight.z) / dist,
                         -1.0f, 1.0f)
            : 0.0f;
    // Constant-power pan, scaled so a sound straight ahead is as loud as a non-spatial one.
    float a = (pan + 1.0f) * 0.25f * 3.14159265f;
    // Straight ahead, a is pi/4, and cos and sin times 1.414 give 1 on both sides. Fully right
    // gives 0 and 1.414, cut to 1.
    float g = volume * fall;
    return {g * std::min(1.0f, std::cos(a) * 1.41421356f), g * std::min(1.0f, std::sin(a) * 1.41421356f)};
}

} // namespace platform::window
