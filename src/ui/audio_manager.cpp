/*
 * Sets the ambient sources' pitch from a routine that pauses after each one, so the change spreads
 * through the list instead of landing at once. Slowing also plays the whoosh; both directions
 * share SetAllPitches.
 */
#include "ui/audio_manager.h"

#include "platform/audio/audio.h"

void AudioManager::SlowTime() {
    if (platform::AudioSource* whoosh = myAudioSource.Get())
        whoosh->Play();
    StartRoutine("SlowAllAudios", SlowAllAudios());
}

void AudioManager::NormalTime() {
    StartRoutine("NormalizeAllAudios", NormalizeAllAudios());
}

platform::TimedRoutine AudioManager::SlowAllAudios() {
    return SetAllPitches(kSlowPitch);
}

platform::TimedRoutine AudioManager::NormalizeAllAudios() {
    return SetAllPitches(1.0f);
}

// Waits in scaled time: during the slow motion each source takes about a real second.
platform::TimedRoutine AudioManager::SetAllPitches(float pitch) {
    for (size_t i = 0; i < allAmbientAudios.size(); ++i) {
        // Looked up on each pass, because a source may have gone during the waits.
        if (platform::AudioSource* source = allAmbientAudios[i].Get())
            source->pitch = pitch;
        co_await platform::Wait(kStepSeconds);
    }
}
