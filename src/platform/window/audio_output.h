#pragma once

// Plays the scene's audio through the sound device: every play the audio system records (main clips,
// one-shots, clips at a point) and the loops sources hold, with volume, pitch and distance from the
// listener. Reads engine state only; with no sound device the game plays on silently.

#include <memory>
#include <string>

namespace platform {
class Scene;
}

namespace platform::window {

class AudioOutput {
public:
    // Null with a message when no sound device can be opened.
    static std::unique_ptr<AudioOutput> Open(std::string& error);
    virtual ~AudioOutput() = default;

    // Picks up what the scene started or stopped since the last call; once per game frame.
    virtual void Update(Scene& scene) = 0;
    virtual int voiceCount() const = 0;
    virtual int clipsMade() const = 0;
};

} // namespace platform::window
