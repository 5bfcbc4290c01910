#pragma once

// The game ships no recorded sounds, so each clip name gets a short sound of its own, made from the name
// alone: the same name always gives the same samples, and different names differ. Names hint at the
// kind (hooves thud, water hisses, roars growl, interface clicks blip).

#include <string>
#include <vector>

#include "platform/math.h"

namespace platform::window {

constexpr int kSampleRate = 44100;

// Mono samples in [-1, 1] at kSampleRate; a loop is made to join up with itself.
std::vector<float> SynthesizeClip(const std::string& name, bool loop);

// Gains of a sound heard from a listener: distance falls off from full at minDistance to nothing at
// maxDistance; pan is -1 (left) to 1 (right). A non-spatial sound is centred at full gain.
struct StereoGain {
    float left = 1.0f;
    float right = 1.0f;
};
StereoGain Attenuate(float volume, bool spatial, const Vec3& source, const Vec3& listener,
                     const Vec3& listenerRight, float minDistance = 4.0f, float maxDistance = 60.0f);

} // namespace platform::window
