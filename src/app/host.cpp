/*
 * Drives the game without a window: a host owns the engine, advances it frame by frame at a fixed
 * step, and turns commands, bot input or a recorded journal into input and actions. Scripted
 * actions and replayed ones meet in Act, which carries an action out and then journals it, while
 * raw input is journaled by an observer on the input object. The count of finished frames is the
 * clock shared by recording and replay, so an action must be stamped before the frame it affects.
 * RunCommand ties this together: it checks the options, reads the inputs, opens the save, plays,
 * reports, and closes the journal before the save.
 */
#include "app/host.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/autoplay.h"
#include "app/soak.h"
#include "platform/float_json.h"
#include "platform/store/key_value_store.h"
#include "scene/game_scene.h"

namespace app {

HeadlessHost::HeadlessHost(platform::KeyValueStore& store, uint64_t seed)
    : HeadlessHost(store, seed, scene::GameSceneFactory()) {}

// The engine is given a pointer to the store, so the store must outlive the host. Scene 0 is
// loaded here, before any hook or journal can be attached.
HeadlessHost::HeadlessHost(platform::KeyValueStore& store, uint64_t seed, platform::SceneFactory factory)
    : store_(store), engine_(std::move(factory), &store, seed) {
    engine_.LoadScene(0);
}

// Plays up to n frames and returns false once the game has quit; quit_ stays set, so later calls
// run nothing. The order within a frame matters: the before hook may refuse the frame, which then
// is neither played nor counted, and the input hook must feed the engine before it steps. A frame
// in which the engine asks to stop still counts and still gets its check and after hooks.
bool HeadlessHost::RunFrames(int64_t n) {
    for (int64_t i = 0; i < n && !quit_; ++i) {
        if (beforeFrame_ && !beforeFrame_()) {
            quit_ = true;
            break;
        }
        if (inputHook_)
            inputHook_();
        quit_ = !engine_.Frame(kFrameSeconds);
        // Raised only after the engine has stepped, so during the input hook frames_ holds the
        // number of frames already finished. Journal stamps and Replay both rely on that meaning.
        ++frames_;
        if (checkHook_)
            checkHook_();
        if (afterFrame_)
            afterFrame_();
    }
    return !quit_;
}

namespace {

// A count of frames, safe to cast whatever the caller passes.
int64_t FrameCount(double frames) {
    // Written as a negation so that NaN, which fails every comparison, also gives 0 along with
    // zero and negative counts.
    if (!(frames > 0))
        return 0;
    // The cap comes before the rounding, because llround has no defined result for a value too
    // large for its type, infinity included.
    return std::llround(std::min(frames, kMaxFrames));
}

} // namespace

void HeadlessHost::SetFrameHooks(std::function<bool()> before, std::function<void()> after) {
    beforeFrame_ = std::move(before);
    afterFrame_ = std::move(after);
}

// Time is rounded to the nearest whole frame: 0.4 of a frame's length plays none, 0.6 plays one.
bool HeadlessHost::RunSeconds(double seconds) {
    return RunFrames(FrameCount(seconds / static_cast<double>(kFrameSeconds)));
}

// Indent -1 keeps the dump on one line, and non-ASCII text is written as it is. The replace
// handler puts a substitute character in place of broken UTF-8, where the library's default would
// throw and end the run.
std::string HeadlessHost::DumpLine(const nlohmann::json& dump) {
    return dump.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json HeadlessHost::DumpStore() const {
    // Starting from an empty object makes an empty store dump as {} and not as null.
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [key, value] : store_.All()) {
        if (const auto* i = std::get_if<int32_t>(&value))
            j[key] = *i;
        else if (const auto* f = std::get_if<float>(&value))
            j[key] = platform::FloatToJson(*f);
        else
            j[key] = std::get<std::string>(value);
    }
    return j;
}

// Asking for "events" changes state: it moves the mark eventsDumped_ to the end of the list. With
// 5 events logged, the first dump gives 5; after 2 more, the next gives only those 2. Section
// names not handled here go to the scene.
nlohmann::json HeadlessHost::DumpSection(const std::string& section) {
    if (section == "store")
        return DumpStore();
    if (section == "events") {
        // What happened since the last events dump, each as [game seconds, text].
        const auto& events = engine_.host().events;
        nlohmann::json out = nlohmann::json::array();
        // The min keeps the start inside the list: if the list is shorter than the mark, nothing
        // is printed and the mark drops to the new size.
        for (size_t i = std::min(eventsDumped_, events.size()); i < events.size(); ++i)
            out.push_back({platform::FloatToJson(static_cast<float>(events[i].first)), events[i].second});
        eventsDumped_ = events.size();
        return out;
    }
    return engine_.scene().Dump(section);
}

// Carries out one scenario command, running the frames it needs. Argument counts are not checked
// here, so args must already hold as many numbers as the verb reads. An action that cannot be done
// becomes a ScenarioError carrying the command's line.
void HeadlessHost::Execute(const ScenarioCommand& cmd, std::ostream& out) {
    using Verb = ScenarioCommand::Verb;
    platform::Input& input = engine_.input();
    auto fail = [&](const std::string& what) { throw ScenarioError(cmd.line, what); };
    switch (cmd.verb) {
    case Verb::Wait:
        RunSeconds(cmd.args[0]);
        break;
    case Verb::Frames:
        RunFrames(FrameCount(cmd.args[0]));
        break;
    case Verb::Press:
    case Verb::Hold:
    case Verb::Release:
    case Verb::Call: {
        JournalEntry e;
        e.kind = cmd.verb == Verb::Press  ? JournalEntry::Kind::Press
                 : cmd.verb == Verb::Hold ? JournalEntry::Kind::Hold
                 : cmd.verb == Verb::Call ? JournalEntry::Kind::Call
                                          : JournalEntry::Kind::Release;
        e.word = cmd.word;
        std::string why;
        if (!Act(e, out, why))
            fail(why);
        // One frame lets the game react before the next command looks at it; a failed action
        // throws above and runs none.
        RunFrames(1);
        break;
    }
    case Verb::Stick: {
        platform::Vec2 axis(static_cast<float>(cmd.args[0]), static_cast<float>(cmd.args[1]));
        // The stick runs no frame of its own: the new position works through the frames that later
        // commands play. An axis of (0, 0) is fed as a stick let go.
        input.FeedStick(axis, axis != platform::Vec2(0.0f));
        break;
    }
    case Verb::Key: {
        static const std::pair<const char*, platform::KeyCode> kKeys[] = {
            {"W", platform::KeyCode::W},       {"A", platform::KeyCode::A},
            {"S", platform::KeyCode::S},       {"D", platform::KeyCode::D},
            {"Back", platform::KeyCode::Back}, {"Space", platform::KeyCode::Space}};
        for (auto& [name, code] : kKeys)
            if (cmd.word == name)
                input.FeedKey(code, cmd.down);
        RunFrames(1);
        break;
    }
    case Verb::Tap: {
        platform::Vec2 p(static_cast<float>(cmd.args[0]), static_cast<float>(cmd.args[1]));
        input.FeedTouchDown(0, p);
        input.FeedTouchUp(0);
        RunFrames(2);
        break;
    }
    case Verb::Drag: {
        platform::Vec2 a(static_cast<float>(cmd.args[0]), static_cast<float>(cmd.args[1]));
        platform::Vec2 b(static_cast<float>(cmd.args[2]), static_cast<float>(cmd.args[3]));
        // At least one step, so a drag of zero seconds still reaches its end point and the
        // division below is never by zero. With 4 steps t goes 0.25, 0.5, 0.75, 1; the press and
        // the release add a frame each, 6 in all.
        int64_t steps = std::max<int64_t>(1, FrameCount(cmd.args[4] / static_cast<double>(kFrameSeconds)));
        input.FeedTouchDown(0, a);
        RunFrames(1);
        for (int64_t i = 1; i <= steps; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(steps);
            input.FeedTouchMove(0, a + (b - a) * t);
            RunFrames(1);
        }
        input.FeedTouchUp(0);
        RunFrames(1);
        break;
    }
    case Verb::Teleport: {
        // Teleports go through Act and not straight to the player, so that a recording holds them
        // too.
        JournalEntry e;
        e.kind = JournalEntry::Kind::Teleport;
        e.at = platform::Vec3(static_cast<float>(cmd.args[0]), static_cast<float>(cmd.args[1]),
                              static_cast<float>(cmd.args[2]));
        std::string why;
        if (!Act(e, out, why))
            fail(why);
        RunFrames(1);
        break;
    }
    case Verb::Dump: {
        JournalEntry e;
        e.kind = JournalEntry::Kind::Dump;
        e.word = cmd.word;
        std::string why;
        // The result is ignored because a dump has no failing path in Act. No frame runs either,
        // so dumps in a row show the same moment.
        Act(e, out, why);
        break;
    }
    }
}

// Does one action at the current frame, for Execute and Replay alike. On failure it returns false,
// sets why and journals nothing, so a recording holds only actions that worked. It runs no frames
// itself, which lets Replay call it from inside the input hook.
bool HeadlessHost::Act(const JournalEntry& action, std::ostream& out, std::string& why) {
    using K = JournalEntry::Kind;
    bool ok = true;
    switch (action.kind) {
    case K::Input: {
        platform::Input& input = engine_.input();
        const platform::InputEvent& i = action.input;
        switch (i.kind) {
        case platform::InputEvent::Kind::KeyDown:
        case platform::InputEvent::Kind::KeyUp:
            // The event's code field has two uses: a key code for key events, and the number of
            // the touch for touch events.
            input.FeedKey(static_cast<platform::KeyCode>(i.code),
                          i.kind == platform::InputEvent::Kind::KeyDown);
            break;
        case platform::InputEvent::Kind::TouchDown:
            input.FeedTouchDown(i.code, i.position);
            break;
        case platform::InputEvent::Kind::TouchMove:
            input.FeedTouchMove(i.code, i.position);
            break;
        case platform::InputEvent::Kind::TouchUp:
            input.FeedTouchUp(i.code);
            break;
        case platform::InputEvent::Kind::Stick:
            input.FeedStick(i.position, i.held);
            break;
        }
        return true; // the input's own observer journals it
    }
    case K::Press:
    case K::Hold:
    case K::Release: {
        platform::ButtonDriver* driver = scene().buttonDriver();
        // A scene without a button driver counts as a failure, with the same message as a button
        // that cannot be found.
        ok = driver && (action.kind == K::Press  ? driver->Press(action.word)
                        : action.kind == K::Hold ? driver->Hold(action.word)
                                                 : driver->Release(action.word));
        if (!ok)
            why = "no visible HUD button is bound to " + Quote(action.word);
        break;
    }
    case K::Call:
        ok = scene().entryPoints().Call(action.word);
        if (!ok)
            why = "no entry point named " + Quote(action.word);
        break;
    case K::Teleport: {
        platform::GameObject* player = scene().FindWithTag("Player");
        ok = player != nullptr;
        if (ok)
            player->transform().SetPosition(action.at);
        else
            why = "there is no player to teleport";
        break;
    }
    case K::Dump: {
        nlohmann::json j;
        // The section is wrapped under its own name, so a "store" dump is a line of the form
        // {"store": {...}}. An events dump moves the mark here as well, so a replay that repeats
        // the dumps cuts the event list at the same commands.
        j[action.word] = DumpSection(action.word);
        out << DumpLine(j) << '\n';
        break;
    }
    }
    if (ok && journal_)
        journal_->Write(static_cast<int64_t>(frames_), action);
    return ok;
}

// The journal is borrowed, not owned: the caller must pass null here before it goes away. Passing
// null clears both journal_ and the observer, and the two must change together because the
// observer uses journal_ without testing it.
void HeadlessHost::Record(JournalWriter* journal) {
    journal_ = journal;
    if (!journal) {
        engine_.input().SetObserver(nullptr);
        return;
    }
    engine_.input().SetObserver([this](const platform::InputEvent& event) {
        JournalEntry e;
        e.kind = JournalEntry::Kind::Input;
        e.input = event;
        journal_->Write(static_cast<int64_t>(frames_), e);
    });
}

// Plays a journal by acting each entry just before the frame it was recorded for. An entry stamped
// 3 is acted when 3 frames have finished, ahead of the fourth. Entries must be in frame order,
// since the walk stops at the first one not yet due. An action that fails throws JournalError, as
// the game no longer matches the recording.
void HeadlessHost::Replay(const Journal& journal, std::ostream& out) {
    size_t next = 0;
    auto due = [&] {
        while (next < journal.entries.size() &&
               journal.entries[next].frame <= static_cast<int64_t>(frames_)) {
            const JournalEntry& e = journal.entries[next++];
            std::string why;
            if (!Act(e, out, why))
                throw JournalError(e.line, "frame " + std::to_string(e.frame) + ": " + why +
                                               "; the game has gone another way than the recording");
        }
    };
    std::function<void()> before = inputHook_;
    // The hook holds a copy of due, but next is captured by reference, so the direct call at the
    // end carries on where the hook stopped.
    SetInputHook(due);
    // Puts the earlier hook back on every way out, including a throw from inside a frame. Without
    // it the host would keep a hook that refers to this function's dead locals. Being declared
    // after them, it is destroyed first.
    struct Restore {
        HeadlessHost& host;
        std::function<void()> hook;
        ~Restore() { host.SetInputHook(std::move(hook)); }
    } restore{*this, before};
    // endFrame is a total count from the host's start, so only the difference is played.
    if (journal.endFrame > static_cast<int64_t>(frames_))
        RunFrames(journal.endFrame - static_cast<int64_t>(frames_));
    due(); // what was done after the last frame: the closing dumps
}

void HeadlessHost::RunScenario(const std::vector<ScenarioCommand>& commands, std::ostream& out) {
    for (const auto& c : commands) {
        // Tested before each command, so the rest of the script is skipped without an error once
        // the game has quit.
        if (quit_)
            break;
        Execute(c, out);
    }
}

// Reports from the scene's "state" dump, in which each field may be absent: the blocks below test
// for a key before they use it, and a missing number prints as "?".
void HeadlessHost::PrintSummary(std::ostream& out) {
    platform::Scene& s = scene();
    const platform::Time& t = s.time();
    const platform::HostRecord& host = engine_.host();
    char line[160];
    std::snprintf(line, sizeof line,
                  "Played %lld frames (%.1f s of game time, %llu fixed steps) in scene %d.",
                  static_cast<long long>(frames_), t.time, static_cast<unsigned long long>(t.fixedStepCount),
                  s.index());
    out << line << '\n';
    out << "Objects in the scene: " << s.objectCount()
        << "; deferred calls pending: " << s.pendingDeferredCalls()
        << "; routines running: " << s.runningRoutines() << '\n';
    nlohmann::json state = s.Dump("state");
    // The played horse at a glance, from whatever the game reports.
    auto num = [&](const char* key) -> std::string {
        if (!state.contains(key) || !state[key].is_number())
            return "?";
        char b[32];
        std::snprintf(b, sizeof b, "%g", state[key].get<double>());
        return b;
    };
    if (state.contains("curLevel")) {
        std::string name;
        if (state.contains("animalNames") && state["animalNames"].is_array() &&
            state.contains("curPackIndex") && state["curPackIndex"].is_number_integer()) {
            const auto& names = state["animalNames"];
            // The index comes from the game, so it is checked against both ends of the list and
            // the entry must be a string; otherwise the horse is described without a name.
            int i = state["curPackIndex"].get<int>();
            if (i >= 0 && static_cast<size_t>(i) < names.size() && names[static_cast<size_t>(i)].is_string())
                name = names[static_cast<size_t>(i)].get<std::string>();
        }
        out << "The horse" << (name.empty() ? "" : " " + name) << ": level " << num("curLevel") << " ("
            << num("curExperience") << "/" << num("experienceToNextLevel") << " exp), health "
            << num("curHealth") << "/" << num("maxHealth") << ", hunger " << num("hungerAmount")
            << ", thirst " << num("thirstAmount") << ", energy " << num("energyAmount") << '\n';
    }
    if (state.contains("position") && state["position"].is_array() && state["position"].size() == 3) {
        std::snprintf(line, sizeof line, "Standing at (%.1f, %.1f, %.1f); %s animals out in the world.",
                      state["position"][0].get<double>(), state["position"][1].get<double>(),
                      state["position"][2].get<double>(), num("animalsOut").c_str());
        out << line << '\n';
    }
    const size_t kShown = 40;
    out << "What happened (" << host.events.size() << " events):\n";
    // Compared before subtracting, as the sizes are unsigned and would wrap for a short list. With
    // 100 events start is 60 and the last 40 are shown; with 40 or fewer it is 0.
    size_t start = host.events.size() > kShown ? host.events.size() - kShown : 0;
    if (start > 0)
        out << "  ... " << start << " earlier events\n";
    for (size_t i = start; i < host.events.size(); ++i) {
        std::snprintf(line, sizeof line, "  [%7.2f s] ", host.events[i].first);
        // The event text is streamed and not formatted into line, so a long text is not cut at the
        // buffer's size.
        out << line << host.events[i].second << '\n';
    }
    if (host.quitRequested)
        out << "The game asked to quit.\n";
}

// Refuses only a path that is a folder. An error while creating the parent folders is left in ec,
// and opening the store then reports a save that cannot be written.
bool PrepareSavePath(const std::string& savePath, std::ostream& err) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(savePath, ec)) {
        err << "wildmane: the save '" << savePath << "' is a folder, not a file\n";
        return false;
    }
    fs::path parent = fs::path(savePath).parent_path();
    // A bare file name has an empty parent and needs no folder made.
    if (!parent.empty())
        fs::create_directories(parent, ec);
    return true;
}

// Picks XDG_DATA_HOME first, then HOME, then the current folder; a variable set to nothing counts
// as unset. With only HOME=/home/rider the result is /home/rider/.local/share/wildmane/save.db.
std::string DefaultSavePath() {
    namespace fs = std::filesystem;
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        base = fs::current_path();
    return (base / "wildmane" / "save.db").string();
}

namespace {

// A scenario file read whole; a folder, a device that fails to read, or a missing file is refused.
std::optional<std::string> ReadScenarioFile(const std::string& path, std::ostream& err) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Checked first because on some systems a folder opens as a stream and fails only when read,
    // which would give a vaguer message.
    if (fs::is_directory(path, ec)) {
        err << "wildmane: cannot read scenario file '" << path << "': it is a folder\n";
        return std::nullopt;
    }
    // Cleared so that the message below cannot quote an error left over from an earlier call.
    errno = 0;
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        err << "wildmane: cannot read scenario file '" << path << "'"
            << (errno ? std::string(": ") + std::strerror(errno) : std::string()) << '\n';
        return std::nullopt;
    }
    std::stringstream buf;
    buf << f.rdbuf();
    // Tests bad() and not fail(): copying an empty file inserts no characters and sets the fail
    // bit on buf, yet an empty file is valid and returns an empty string.
    if (f.bad() || buf.bad()) {
        err << "wildmane: cannot read scenario file '" << path << "': read failed\n";
        return std::nullopt;
    }
    return buf.str();
}

} // namespace

// Closes the save and passes code through; if closing fails, the result is 1 whatever code was.
int FinishSave(HeadlessHost& host, const std::string& savePath, std::ostream& err, int code) {
    try {
        host.Finish();
    } catch (const platform::StoreError& e) {
        err << "wildmane: the save could not be finished: " << e.what()
            << "; what was saved in play is kept in '" << savePath
            << "-wal' beside it: keep the two files together\n";
        return 1;
    }
    return code;
}

// Returns the exit code: 2 for bad options, unreadable or malformed inputs or a save path that is
// a folder, 1 for a run, store or other error, 3 when only the checks found something, 0
// otherwise. Scripts and journals are parsed before the save is opened, so a mistake in them
// leaves the save untouched.
int RunCommand(const RunOptions& options, std::ostream& out, std::ostream& err) {
    namespace fs = std::filesystem;
    try {
        // The negated range test refuses NaN as well as numbers outside the range.
        if (options.seconds && !(*options.seconds >= 0 && *options.seconds <= kMaxSeconds)) {
            err << "wildmane: --seconds must be a number from 0 to " << static_cast<long long>(kMaxSeconds)
                << '\n';
            return 2;
        }
        if (options.savePath && options.savePath->empty()) {
            err << "wildmane: --save needs the path of a save file\n";
            return 2;
        }
        if (!options.replayPath.empty() && (options.autoplay || !options.scriptPath.empty())) {
            err << "wildmane: --replay plays a recorded run by itself; it takes no --script or --autoplay\n";
            return 2;
        }
        std::vector<ScenarioCommand> script;
        if (!options.scriptPath.empty()) {
            std::optional<std::string> text = ReadScenarioFile(options.scriptPath, err);
            if (!text)
                return 2;
            try {
                script = ParseScenario(*text);
            } catch (const ScenarioError& e) {
                err << "wildmane: " << options.scriptPath << ": " << e.what() << '\n';
                return 2;
            }
        }
        std::optional<Journal> journal;
        if (!options.replayPath.empty()) {
            std::optional<std::string> text = ReadScenarioFile(options.replayPath, err);
            if (!text)
                return 2;
            try {
                journal = ParseJournal(*text);
            } catch (const JournalError& e) {
                err << "wildmane: " << options.replayPath << ": " << e.what() << '\n';
                return 2;
            }
            // Only a seed the user gave can clash; without one, the journal's seed is taken
            // silently below.
            if (options.seedGiven && options.seed != journal->seed) {
                err << "wildmane: " << options.replayPath << " was recorded with --seed " << journal->seed
                    << "; a replay plays on that seed\n";
                return 2;
            }
        }
        std::optional<AutoplayConfig> botConfig;
        if (options.autoplay)
            botConfig = LoadAutoplayConfig(scene::AssetsDir() + "/autoplay.json");
        const uint64_t seed = journal ? journal->seed : options.seed;

        const std::string savePath = options.savePath ? *options.savePath : DefaultSavePath();
        if (!PrepareSavePath(savePath, err))
            return 2;
        // Opening proves the save can take writes, so a save that cannot is reported before play begins.
        std::unique_ptr<platform::KeyValueStore> store = platform::OpenSqliteStore(savePath);
        std::optional<JournalWriter> writer;
        // Runs before the host exists, so it meets the store before scene 0 has been loaded with
        // it.
        StartJournal(*store, savePath, journal ? &*journal : nullptr, options.recordPath, seed, writer, err);
        // The ledger sits between the game and the save so the checks can see what the game wrote.
        std::optional<invariants::StoreLedger> ledger;
        if (options.check)
            ledger.emplace(*store);

        // Declared after the store, the writer and the ledger, so it is destroyed before them; it
        // keeps pointers to them while it lives.
        HeadlessHost host(ledger ? static_cast<platform::KeyValueStore&>(*ledger) : *store, seed);
        if (writer)
            host.Record(&*writer);
        std::optional<AutoPlayer> bot;
        std::optional<InvariantWatch> watch;
        if (options.check) {
            watch.emplace(host, &*ledger);
            host.SetCheckHook([&watch] { watch->AfterFrame(); });
        }
        const auto wallStart = std::chrono::steady_clock::now();
        const uint64_t framesStart = host.framesRun();
        int code = 0;
        // A failing script is caught here and not by the outer handlers, so the checks' report,
        // the journal and the save are still finished. Code 1 then skips the replay or free play.
        try {
            host.RunScenario(script, out);
        } catch (const ScenarioError& e) {
            err << "wildmane: " << options.scriptPath << ": " << e.what() << '\n';
            code = 1;
        }
        if (code == 0 && journal) {
            try {
                host.Replay(*journal, out);
            } catch (const JournalError& e) {
                err << "wildmane: " << options.replayPath << ": " << e.what() << '\n';
                code = 1;
            }
        } else if (code == 0) {
            if (botConfig) {
                bot.emplace(*botConfig, seed);
                // Set only now, so the bot takes no part in the script's frames. It is removed
                // after the timed play.
                host.SetInputHook([&] { bot->BeforeFrame(host.scene(), host.engine().input()); });
            }
            // Without --seconds, a run with no script plays 30 s and a scripted one plays nothing
            // more. A script with --seconds 10 plays 10 s after its last command.
            double seconds = options.seconds ? *options.seconds : (script.empty() ? 30.0 : 0.0);
            host.RunSeconds(seconds);
            host.SetInputHook(nullptr);
        }
        // A script run without --seconds prints no summary, which leaves its own dumps as the
        // output.
        if (code == 0 && (script.empty() || options.seconds))
            host.PrintSummary(out);
        if (bot)
            bot->PrintSummary(out);
        if (watch) {
            // One more check after the last frame, since the hook runs only with frames and a
            // script may act without playing any. An earlier failure keeps its code 1 over the 3
            // given here.
            watch->CheckNow();
            out << watch->report().Text();
            if (!watch->report().clean() && code == 0)
                code = 3;
        }
        if (options.check || options.autoplay) {
            double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            // Seconds of play by the frame clock: a scene reload restarts the scene's own clock.
            double game =
                static_cast<double>(host.framesRun() - framesStart) * static_cast<double>(kFrameSeconds);
            char line[160];
            // For example, 60 s of game time in 5 s of wall time prints 12.00; a measured time of
            // zero prints 0 and avoids the division.
            std::snprintf(line, sizeof line,
                          "Speed: %.1f s of game time in %.1f s: %.2f game seconds per wall second.", game,
                          wall, wall > 0 ? game / wall : 0.0);
            out << line << '\n';
        }
        if (writer) {
            // The host lets go of the writer first, so no late input event can reach a journal
            // that has been finished.
            host.Record(nullptr);
            writer->Finish(static_cast<int64_t>(host.framesRun()));
        }
        return FinishSave(host, savePath, err, code);
    } catch (const platform::StoreError& e) {
        err << "wildmane: " << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        err << "wildmane: " << e.what() << '\n';
        return 1;
    }
}

} // namespace app
