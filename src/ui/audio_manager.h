#pragma once

// The game's ambient sounds through the slow-motion kick: audio ignores the time scale, so the slow motion
// lowers the ambient pitch itself, one source at a time, and brings it back afterwards.

#include <vector>

#include "platform/routine.h"
#include "platform/scene.h"

namespace platform {
class AudioSource;
}

class AudioManager : public platform::Component {
public:
    static constexpr float kSlowPitch = 0.1f;
    static constexpr float kStepSeconds = 0.01f;

    std::vector<platform::Ref<platform::AudioSource>> allAmbientAudios;
    platform::Ref<platform::AudioSource> myAudioSource; // the slow-motion whoosh

    void SlowTime();
    void NormalTime();

private:
    platform::TimedRoutine SlowAllAudios();
    platform::TimedRoutine NormalizeAllAudios();
    platform::TimedRoutine SetAllPitches(float pitch);
};
