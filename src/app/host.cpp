#include "app/host.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/float_json.h"
#include "platform/store/key_value_store.h"
#include "scene/game_scene.h"

namespace app {

HeadlessHost::HeadlessHost(platform::KeyValueStore& store, uint64_t seed)
    : HeadlessHost(store, seed, scene::GameSceneFactory()) {}

HeadlessHost::HeadlessHost(platform::KeyValueStore& store, uint64_t seed, platform::SceneFactory factory)
    : store_(store), engine_(std::move(factory), &store, seed) {
    engine_.LoadScene(0);
}

bool HeadlessHost::RunFrames(int64_t n) {
    for (int64_t i = 0; i < n && !quit_; ++i) {
        if (beforeFrame_ && !beforeFrame_()) {
            quit_ = true;
            break;
        }
        quit_ = !engine_.Frame(kFrameSeconds);
        ++frames_;
        if (afterFrame_)
            afterFrame_();
    }
    return !quit_;
}

namespace {

// A count of frames, safe to cast whatever the caller passes.
int64_t FrameCount(double frames) {
    if (!(frames > 0))
        return 0;
    return std::llround(std::min(frames, kMaxFrames));
}

} // namespace

void HeadlessHost::SetFrameHooks(std::function<bool()> before, std::function<void()> after) {
    beforeFrame_ = std::move(before);
    afterFrame_ = std::move(after);
}

bool HeadlessHost::RunSeconds(double seconds) {
    return RunFrames(FrameCount(seconds / static_cast<double>(kFrameSeconds)));
}

std::string HeadlessHost::DumpLine(const nlohmann::json& dump) {
    return dump.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json HeadlessHost::DumpStore() const {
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

nlohmann::json HeadlessHost::DumpSection(const std::string& section) {
    if (section == "store")
        return DumpStore();
    if (section == "events") {
        // What happened since the last events dump, each as [game seconds, text].
        const auto& events = engine_.host().events;
        nlohmann::json out = nlohmann::json::array();
        for (size_t i = std::min(eventsDumped_, events.size()); i < events.size(); ++i)
            out.push_back({platform::FloatToJson(static_cast<float>(events[i].first)), events[i].second});
        eventsDumped_ = events.size();
        return out;
    }
    return engine_.scene().Dump(section);
}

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
    case Verb::Release: {
        platform::ButtonDriver* driver = scene().buttonDriver();
        bool ok = false;
        if (driver) {
            ok = cmd.verb == Verb::Press  ? driver->Press(cmd.word)
                 : cmd.verb == Verb::Hold ? driver->Hold(cmd.word)
                                          : driver->Release(cmd.word);
        }
        if (!ok)
            fail("no visible HUD button is bound to " + Quote(cmd.word));
        RunFrames(1);
        break;
    }
    case Verb::Call:
        if (!scene().entryPoints().Call(cmd.word))
            fail("no entry point named " + Quote(cmd.word));
        RunFrames(1);
        break;
    case Verb::Stick: {
        platform::Vec2 axis(static_cast<float>(cmd.args[0]), static_cast<float>(cmd.args[1]));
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
        platform::GameObject* player = scene().FindWithTag("Player");
        if (!player)
            fail("there is no player to teleport");
        player->transform().SetPosition(platform::Vec3(static_cast<float>(cmd.args[0]),
                                                       static_cast<float>(cmd.args[1]),
                                                       static_cast<float>(cmd.args[2])));
        RunFrames(1);
        break;
    }
    case Verb::Dump: {
        nlohmann::json j;
        j[cmd.word] = DumpSection(cmd.word);
        out << DumpLine(j) << '\n';
        break;
    }
    }
}

void HeadlessHost::RunScenario(const std::vector<ScenarioCommand>& commands, std::ostream& out) {
    for (const auto& c : commands) {
        if (quit_)
            break;
        Execute(c, out);
    }
}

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
    size_t start = host.events.size() > kShown ? host.events.size() - kShown : 0;
    if (start > 0)
        out << "  ... " << start << " earlier events\n";
    for (size_t i = start; i < host.events.size(); ++i) {
        std::snprintf(line, sizeof line, "  [%7.2f s] ", host.events[i].first);
        out << line << host.events[i].second << '\n';
    }
    if (host.quitRequested)
        out << "The game asked to quit.\n";
}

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
    if (fs::is_directory(path, ec)) {
        err << "wildmane: cannot read scenario file '" << path << "': it is a folder\n";
        return std::nullopt;
    }
    errno = 0;
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        err << "wildmane: cannot read scenario file '" << path << "'"
            << (errno ? std::string(": ") + std::strerror(errno) : std::string()) << '\n';
        return std::nullopt;
    }
    std::stringstream buf;
    buf << f.rdbuf();
    if (f.bad() || buf.bad()) {
        err << "wildmane: cannot read scenario file '" << path << "': read failed\n";
        return std::nullopt;
    }
    return buf.str();
}

} // namespace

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

int RunCommand(const RunOptions& options, std::ostream& out, std::ostream& err) {
    namespace fs = std::filesystem;
    try {
        if (options.seconds && !(*options.seconds >= 0 && *options.seconds <= kMaxSeconds)) {
            err << "wildmane: --seconds must be a number from 0 to " << static_cast<long long>(kMaxSeconds)
                << '\n';
            return 2;
        }
        if (options.savePath && options.savePath->empty()) {
            err << "wildmane: --save needs the path of a save file\n";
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
        const std::string savePath = options.savePath ? *options.savePath : DefaultSavePath();
        std::error_code ec;
        if (fs::is_directory(savePath, ec)) {
            err << "wildmane: the save '" << savePath << "' is a folder, not a file\n";
            return 2;
        }
        fs::path parent = fs::path(savePath).parent_path();
        if (!parent.empty())
            fs::create_directories(parent, ec);
        // Opening proves the save can take writes, so a save that cannot is reported before play begins.
        std::unique_ptr<platform::KeyValueStore> store = platform::OpenSqliteStore(savePath);

        HeadlessHost host(*store, options.seed);
        int code = 0;
        try {
            host.RunScenario(script, out);
        } catch (const ScenarioError& e) {
            err << "wildmane: " << options.scriptPath << ": " << e.what() << '\n';
            code = 1;
        }
        if (code == 0) {
            double seconds = options.seconds ? *options.seconds : (script.empty() ? 30.0 : 0.0);
            host.RunSeconds(seconds);
            if (script.empty() || options.seconds)
                host.PrintSummary(out);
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
