#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Bounds a scenario line shares with the command line, so no number reaches a cast or a loop it would break.
constexpr double kMaxSeconds = 1e7;               // `--seconds`, `wait`, a drag's duration
constexpr double kMaxFrames = kMaxSeconds * 60.0; // `frames`
constexpr double kMaxScreenCoordinate = 100000.0; // `tap` and `drag`, in reference-screen pixels
constexpr double kMaxWorldCoordinate = 100000.0;  // `teleport`, in metres

// `text` in single quotes for a message, cut to a short prefix: a token may be megabytes long.
std::string Quote(std::string_view text);

// One parsed line of a scenario file.
struct ScenarioCommand {
    enum class Verb { Wait, Frames, Press, Hold, Release, Call, Stick, Key, Tap, Drag, Teleport, Dump };
    Verb verb;
    int line = 0;
    std::string word;         // entry point, key name, or dump section
    std::vector<double> args; // numbers, in the order written
    bool down = false;        // key down/up
};

// A malformed scenario line; the message starts with "line N:".
class ScenarioError : public std::runtime_error {
public:
    ScenarioError(int line, const std::string& what);
    int line() const { return line_; }

private:
    int line_;
};

std::vector<ScenarioCommand> ParseScenario(const std::string& text);

} // namespace app
