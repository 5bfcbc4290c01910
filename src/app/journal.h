#pragma once

// The input journal: every input event of a run with the frame it was fed before, plus the host's own
// actions (HUD presses, entry calls, teleports) and dumps, so `--replay` plays the run again exactly. A bug
// report is the save as it was before the run plus its journal.
//
//     wildmane-journal 1
//     seed 7
//     save 9c1f0a3e5b7d2c44        (a digest of the store when the run began)
//     120 stick 0 1 held
//     300 touch-down 7 1130 640
//     300 touch-up 7
//     360 dump state
//     end 3600

#include <cstdint>
#include <fstream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/math.h"

namespace platform {
class KeyValueStore;
}

namespace app {

struct JournalEntry {
    enum class Kind { Input, Press, Hold, Release, Call, Teleport, Dump };
    int64_t frame = 0;
    int line = 0; // in the journal file, for messages
    Kind kind = Kind::Input;
    platform::InputEvent input{platform::InputEvent::Kind::KeyDown};
    std::string word;        // entry point or dump section
    platform::Vec3 at{0.0f}; // teleport
};

struct Journal {
    uint64_t seed = 1;
    std::string saveDigest;
    int64_t endFrame = 0;
    std::vector<JournalEntry> entries; // in frame order
};

// A journal that cannot be read; the message starts with "line N:".
class JournalError : public std::runtime_error {
public:
    JournalError(int line, const std::string& what);
};

Journal ParseJournal(const std::string& text);
// One entry as its line, without the frame.
std::string FormatEntry(const JournalEntry& entry);
// Names the store's whole contents, so a replay can tell it does not start from the recorded save.
std::string StoreDigest(const platform::KeyValueStore& store);

class JournalWriter {
public:
    // Throws std::runtime_error naming the file when it cannot be written.
    JournalWriter(const std::string& path, uint64_t seed, const std::string& saveDigest);
    void Write(int64_t frame, const JournalEntry& entry);
    // The closing line; throws when the file could not be written whole.
    void Finish(int64_t endFrame);

private:
    std::string path_;
    std::ofstream out_;
    int64_t lastFrame_ = 0;
};

// A recording names the save it was made on by its digest: a replay on another save is warned of, and a new
// recording (when `recordPath` is not empty) starts with this save's digest.
void StartJournal(const platform::KeyValueStore& store, const std::string& savePath, const Journal* replaying,
                  const std::string& recordPath, uint64_t seed, std::optional<JournalWriter>& writer,
                  std::ostream& err);

} // namespace app
