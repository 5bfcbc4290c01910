#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/journal.h"
#include "app/scenario.h"
#include "platform/engine.h"

namespace platform {
class KeyValueStore;
}

namespace app {

// Frames of the headless host run at this rate of game-clock real time, as fast as the machine allows.
constexpr float kFrameSeconds = 1.0f / 60.0f;

// Runs the game with no window: frames, scenario commands and dumps.
class HeadlessHost {
public:
    HeadlessHost(platform::KeyValueStore& store, uint64_t seed);
    HeadlessHost(platform::KeyValueStore& store, uint64_t seed, platform::SceneFactory factory);

    platform::Engine& engine() { return engine_; }
    platform::Scene& scene() { return engine_.scene(); }
    uint64_t framesRun() const { return frames_; }

    // Returns false once the game asked to quit (or a frame hook stopped the run).
    bool RunFrames(int64_t n);
    // What a front end does around every frame: `before` feeds input and returns false to stop the run
    // (the window closed, a frame limit); `after` draws. The headless host has neither.
    void SetFrameHooks(std::function<bool()> before, std::function<void()> after);
    bool RunSeconds(double seconds);
    // Called before every frame, after the front end's own hook: where the autoplay bot or a journal being
    // replayed feeds its input.
    void SetInputHook(std::function<void()> hook) { inputHook_ = std::move(hook); }
    // Called after every frame: the soak's invariant checks.
    void SetCheckHook(std::function<void()> hook) { checkHook_ = std::move(hook); }
    // Ends play and finishes the save; throws StoreError, naming the file, when that last write fails.
    void Finish() { engine_.Shutdown(); }
    // Carries out one scenario command; failures throw ScenarioError with the command's line.
    void Execute(const ScenarioCommand& cmd, std::ostream& out);
    void RunScenario(const std::vector<ScenarioCommand>& commands, std::ostream& out);

    // Writes every input event, host action and dump from now on into `journal` (null stops).
    void Record(JournalWriter* journal);
    // Plays a journal's events at their frames and its dumps to `out`, up to its end frame. Throws
    // JournalError when the game no longer offers what the recording did (the save was another).
    void Replay(const Journal& journal, std::ostream& out);

    nlohmann::json DumpStore() const;
    // One dump as the line it prints; saved text that is not UTF-8 shows U+FFFD for each bad byte.
    static std::string DumpLine(const nlohmann::json& dump);
    // "store", "events" (what happened since the last events dump) or a scene section ("hud", "state").
    nlohmann::json DumpSection(const std::string& section);
    // A few lines on what happened, for a person reading the terminal.
    void PrintSummary(std::ostream& out);

private:
    platform::KeyValueStore& store_;
    platform::Engine engine_;
    int64_t frames_ = 0;
    bool quit_ = false;
    size_t eventsDumped_ = 0;
    JournalWriter* journal_ = nullptr;

    // A host action as the scenario and the journal share it; false (with `why`) when the game refuses.
    bool Act(const JournalEntry& action, std::ostream& out, std::string& why);
    std::function<bool()> beforeFrame_;
    std::function<void()> afterFrame_;
    std::function<void()> inputHook_;
    std::function<void()> checkHook_;
};

struct RunOptions {
    std::optional<std::string> savePath; // none: the per-user default; an empty path is refused
    uint64_t seed = 1;
    std::string scriptPath;        // empty: no script
    std::optional<double> seconds; // none: 30 s without a script, none after one; at most kMaxSeconds
    bool seedGiven = false;
    bool autoplay = false;  // the bot plays (after the scenario, if any)
    bool check = false;     // invariants checked every second of play; broken ones make the exit code 3
    std::string recordPath; // journal to write; empty: none
    std::string replayPath; // journal to play back instead of a scenario or the bot; empty: none
};

// `wildmane run`. Returns the process exit code: 0 played, 1 the save could not be used or a scenario
// command or journal failed in play, 2 a bad option, scenario or journal file (nothing was played), 3 an
// invariant broke (with --check). Never throws.
int RunCommand(const RunOptions& options, std::ostream& out, std::ostream& err);

// Finishes the save after play; a failure names the save and its log and turns `code` into 1.
int FinishSave(HeadlessHost& host, const std::string& savePath, std::ostream& err, int code);

// Refuses a folder as the save (message on `err`) and makes the save's parent folders; false if refused.
bool PrepareSavePath(const std::string& savePath, std::ostream& err);

// Where saves live when --save is not given.
std::string DefaultSavePath();

} // namespace app
