#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace app {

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
