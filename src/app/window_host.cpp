/*
 * Plays the game in a window by giving the headless host two hooks: BeforeFrame pumps input and
 * decides whether to go on, AfterFrame updates sound, hands over the picture and holds the frame
 * rate. Drawing runs on a DrawThread when the GL context can be moved there, otherwise on the
 * game's thread. Both threads use one renderer, so a frame's Submit must be waited for before the
 * next Prepare. PlayCommand reads the input files, opens the save, runs a replay or a scenario
 * with an optional bot, and ends through FinishSave.
 */
#include "app/window_host.h"

#include <charconv>
#include <condition_variable>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

#include "app/autoplay.h"
#include "app/journal.h"
#include "platform/hud/hud.h"
#include "platform/store/key_value_store.h"
#include "scene/game_scene.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;
// A sixtieth of a second rounded to whole microseconds; 60 of them make 1.00002 s.
constexpr auto kFrame = std::chrono::microseconds(16667);

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

double ThreadCpuMs() {
    // This clock counts the calling thread alone, so two readings can be subtracted only when both
    // come from the same thread, as in BeforeFrame and AfterFrame.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

namespace {

// Keys that touch a HUD button while held: assets/window.json {"keys": {"Space": "Jump", ...}}.
void BindKeys(platform::window::GameWindow& w, const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // A missing file means no key bindings and is not an error.
    if (!f)
        return;
    // With exceptions off, bad syntax gives a discarded value, which is_object refuses, so it ends
    // in the same message as a wrong shape.
    nlohmann::json j = nlohmann::json::parse(f, nullptr, false);
    if (!j.is_object() || !j.contains("keys") || !j["keys"].is_object())
        throw std::runtime_error(path + ": expected {\"keys\": {\"KEY\": \"EntryPoint\", ...}}");
    for (auto& [key, entry] : j["keys"].items()) {
        if (!entry.is_string())
            throw std::runtime_error(path + ": /keys/" + key + ": expected an entry point's name");
        w.BindKey(key, entry.get<std::string>());
    }
}

} // namespace

// Splits at the first 'x' and wants digits to the end of both halves: "1280x720x2" fails because
// "720x2" leaves a tail. A false result may already have changed width or height.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    auto number = [](const std::string& s, int& v) {
        if (s.empty())
            return false;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        return ec == std::errc() && p == s.data() + s.size() && v >= 64 && v <= 16384;
    };
    return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

// The thread that draws: it holds the GL context and runs the jobs it is given one at a time, in order.
// The game's thread reads a frame from the scene (SceneRenderer::Prepare); this one draws and presents it
// (Submit, where a software rasterizer does its work) while the next game frame runs.
class DrawThread {
public:
    DrawThread() : thread_([this] { Loop(); }) {}
    // Lets the queued and running jobs finish before asking the loop to stop. A failure nobody has
    // waited for is dropped here.
    ~DrawThread() {
        {
            std::unique_lock lock(mutex_);
            idle_.wait(lock, [this] { return !job_ && !running_; });
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    DrawThread(const DrawThread&) = delete;
    DrawThread& operator=(const DrawThread&) = delete;

    // Queues `job` after the one running, if any; returns once it is queued.
    void Post(std::function<void()> job) {
        std::unique_lock lock(mutex_);
        // There is a single slot: with one job running and another queued, a third Post blocks
        // until the queued one has been taken. Post doesn't report failures; they surface in Wait.
        idle_.wait(lock, [this] { return !job_; });
        job_ = std::move(job);
        wake_.notify_all();
    }
    // Waits until everything posted has run; what a job threw is thrown here.
    void Wait() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return !job_ && !running_; });
        // Exchanging with null reports a failure once and leaves the thread usable for further
        // jobs.
        if (failure_)
            std::rethrow_exception(std::exchange(failure_, nullptr));
    }

private:
    void Loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return job_ || stop_; });
                // A job is looked for before stop_ counts, so the loop ends only with the slot
                // empty.
                if (!job_)
                    return;
                job = std::move(job_);
                // A moved-from std::function has an unspecified state, and the wait conditions
                // test job_ for emptiness, so it is cleared explicitly.
                job_ = nullptr;
                // Set under the same lock that empties the slot; otherwise Wait could find neither
                // a queued nor a running job and return too early.
                running_ = true;
            }
            std::exception_ptr failure;
            // Runs without the lock, so Post can queue the next job meanwhile. An exception
            // leaving a thread's function would end the process, so it is kept for Wait.
            try {
                job();
            } catch (...) {
                failure = std::current_exception();
            }
            {
                std::unique_lock lock(mutex_);
                running_ = false;
                // Only the first failure is kept until Wait collects it.
                if (failure && !failure_)
                    failure_ = failure;
            }
            // Post and Wait both sleep on idle_ with different conditions, so all of them are
            // woken to test their own.
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::function<void()> job_;
    bool running_ = false;
    bool stop_ = false;
    std::exception_ptr failure_;
    std::thread thread_; // last: it starts once the rest is built
};

WindowHost::WindowHost(platform::KeyValueStore& store, uint64_t seed) : game_(store, seed) {}

WindowHost::~WindowHost() {
    // The hooks capture `this` and use the window and renderer, so they are removed before those
    // are destroyed.
    game_.SetFrameHooks(nullptr, nullptr);
    // Sound and GL objects go before the window that owns their context, the GL ones where it is current.
    audio_.reset();
    if (drawer_) {
        try {
            drawer_->Post([this] {
                renderer_.reset();
                window_->ReleaseContext();
            });
            // Wait can rethrow a failure left by an earlier frame, and it must not leave a
            // destructor. The cleanup job has run by then, as Wait throws only once the thread is
            // idle.
            drawer_->Wait();
        } catch (...) {
        }
        drawer_.reset();
    }
    // Does the work when there was no drawing thread; after the job above the pointer is already
    // null.
    renderer_.reset();
    window_.reset();
}

// Because it waits, a job may capture the caller's locals by reference. It also lets a frame still
// being drawn finish first, and rethrows that frame's failure.
void WindowHost::Draw(const std::function<void()>& job) {
    if (!drawer_) {
        job();
        return;
    }
    drawer_->Post(job);
    drawer_->Wait();
}

bool WindowHost::Open(const PlayOptions& options, std::string& error) {
    platform::window::WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.fullscreen = options.fullscreen;
    // Vsync follows pacing, so an unpaced run isn't held back by the display either.
    wo.vsync = options.paced;
    window_ = platform::window::GameWindow::Open(wo, error);
    if (!window_)
        return false;
    window_->IgnoreDevices(options.ignoreDevices);
    const std::string assets = scene::AssetsDir();
    try {
        platform::gfx::Look look = platform::gfx::Look::Load(assets + "/render/look.json");
        renderer_ = platform::gfx::SceneRenderer::Create(
            std::move(look), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", error);
        BindKeys(*window_, assets + "/window.json");
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    if (!renderer_)
        return false;
    // Hand the context to the drawing thread; where that fails, this thread draws.
    window_->ReleaseContext();
    // A GL context can be current on one thread at a time, so this thread has let go of it before
    // the new one asks.
    drawer_ = std::make_unique<DrawThread>();
    bool moved = false;
    // Kept apart from `error` because a failed move isn't fatal; only failing to take the context
    // back here makes Open fail.
    std::string notMoved;
    Draw([&] { moved = window_->MakeContextCurrent(notMoved); });
    if (!moved) {
        // With drawer_ null, Draw and AfterFrame take their direct paths.
        drawer_.reset();
        if (!window_->MakeContextCurrent(error))
            return false;
        std::cerr << "wildmane: drawing on the game's thread: " << notMoved << '\n';
    }
    // Sound is optional: audio_ stays null on failure, and AfterFrame checks for that.
    if (options.sound) {
        std::string why;
        audio_ = platform::window::AudioOutput::Open(why);
        if (!audio_)
            std::cerr << "wildmane: playing without sound: " << why << '\n';
    }
    paced_ = options.paced;
    frameLimit_ = options.frames;
    nextDue_ = Clock::now();
    // Installed last, since the hooks use window_ and renderer_ without checking them.
    game_.SetFrameHooks([this] { return BeforeFrame(); }, [this] { AfterFrame(); });
    return true;
}

bool WindowHost::BeforeFrame() {
    // framesRun counts completed frames, scenario frames included: a limit of 3 refuses the
    // fourth, 0 refuses the first, and a negative limit is ignored.
    if (frameLimit_ >= 0 && game_.framesRun() >= static_cast<uint64_t>(frameLimit_))
        return false;
    platform::Scene& scene = game_.scene();
    platform::window::WindowRequests req =
        window_->PumpEvents(game_.engine().input(), scene.GetSystem<platform::Hud>());
    if (req.toggleOverlay)
        overlay_ = !overlay_;
    if (req.close) {
        closed_ = true;
        return false;
    }
    // The clocks start after the events are pumped, so the game's times leave input handling out.
    frameStart_ = Clock::now();
    frameStartCpuMs_ = ThreadCpuMs();
    return true;
}

void WindowHost::AfterFrame() {
    // Read first, so the game's time excludes sound, the overlay and waiting for the drawing
    // thread.
    auto t0 = Clock::now();
    lastGameMs_ = Ms(t0 - frameStart_);
    lastGameCpuMs_ = ThreadCpuMs() - frameStartCpuMs_;
    platform::Scene& scene = game_.scene();
    if (audio_)
        audio_->Update(scene);
    std::vector<std::string> overlay;
    if (overlay_)
        overlay = OverlayLines();
    platform::gfx::ScreenMapping mapping = window_->mapping();
    if (drawer_) {
        // The last frame is drawn and presented before this one is read from the scene; then it is drawn
        // and presented while the next game frame runs.
        drawer_->Wait();
        // Started after Wait, so prepareMs_ doesn't include time blocked on the previous frame's
        // drawing.
        auto t1 = Clock::now();
        renderer_->Prepare(scene, mapping, overlay);
        prepareMs_ = Ms(Clock::now() - t1);
        // Captures nothing but `this`: mapping and overlay are locals that may be gone when the
        // job runs, and Prepare has already received them.
        drawer_->Post([this] {
            auto t2 = Clock::now();
            renderer_->Submit();
            auto t3 = Clock::now();
            window_->Present();
            // Each timing stands alone as a figure to show, so relaxed order is enough; a reader
            // may see them from different frames.
            submitMs_.store(Ms(t3 - t2), std::memory_order_relaxed);
            lastPresentMs_.store(Ms(Clock::now() - t3), std::memory_order_relaxed);
        });
    } else {
        auto t1 = Clock::now();
        renderer_->Render(scene, mapping, overlay);
        auto t2 = Clock::now();
        window_->Present();
        // The whole render is counted here; submitMs_ stays 0 on this path, so lastRenderMs still
        // adds up.
        prepareMs_ = Ms(t2 - t1);
        lastPresentMs_.store(Ms(Clock::now() - t2), std::memory_order_relaxed);
    }
    if (paced_) {
        // Deadlines advance from the last deadline, not from now: after a frame 5 ms late, the
        // next one has 5 ms less to sleep and the average rate holds.
        nextDue_ += kFrame;
        auto now = Clock::now();
        // Up to 8 * kFrame late, about 133 ms, frames run without sleeping until they catch up;
        // beyond that the schedule restarts from now.
        if (nextDue_ > now)
            std::this_thread::sleep_until(nextDue_);
        else if (now - nextDue_ > 8 * kFrame)
            nextDue_ = now; // fell far behind (a slow machine or a pause): do not rush to catch up
    }
}

std::vector<std::string> WindowHost::OverlayLines() {
    platform::Scene& scene = game_.scene();
    // The state dump is refreshed at frames 1, 31, 61 and so on, and its count reused in between.
    // The initial -1 forces a dump when the overlay first appears at another frame.
    if (game_.framesRun() % 30 == 1 || animalsOut_ < 0) {
        nlohmann::json state = scene.Dump("state");
        // A missing or non-integer field becomes 0, not -1, so it doesn't cause a new dump on
        // every frame.
        animalsOut_ = state.contains("animalsOut") && state["animalsOut"].is_number_integer()
                          ? state["animalsOut"].get<int64_t>()
                          : 0;
    }
    char line[160];
    std::vector<std::string> lines;
    std::snprintf(line, sizeof line, "frame %lld   game %.2f ms   render %.2f ms (world %.2f, HUD %.2f)",
                  static_cast<long long>(game_.framesRun()), lastGameMs_, lastRenderMs(),
                  renderer_->stats().worldMs, renderer_->stats().hudMs);
    lines.push_back(line);
    std::snprintf(line, sizeof line,
                  "objects %zu   animals out %lld   bodies drawn %d   particles %d   widgets %d",
                  scene.objectCount(), static_cast<long long>(animalsOut_), renderer_->stats().bodies,
                  renderer_->stats().particles, renderer_->stats().widgets);
    lines.push_back(line);
    const auto& events = game_.engine().host().events;
    // Shows the last eight events: with 20 of them it starts at index 12. Testing the size first
    // keeps the unsigned subtraction from wrapping.
    size_t start = events.size() > 8 ? events.size() - 8 : 0;
    for (size_t i = start; i < events.size(); ++i) {
        std::snprintf(line, sizeof line, "[%7.2f s] ", events[i].first);
        // Only the time goes through the fixed buffer; the event's text is appended as a string,
        // so it isn't cut at 160 characters.
        lines.push_back(line + events[i].second);
    }
    return lines;
}

void WindowHost::Run(const std::vector<ScenarioCommand>& script, std::ostream& out) {
    game_.RunScenario(script, out);
    // The loop has no limit of its own: the end comes from BeforeFrame, through the frame limit or
    // a close request.
    while (game_.RunFrames(1)) {
    }
}

bool WindowHost::Capture(std::vector<unsigned char>& rgb, int& width, int& height) {
    platform::gfx::ScreenMapping m = window_->mapping();
    std::vector<std::string> overlay;
    if (overlay_)
        overlay = OverlayLines();
    width = m.windowWidth;
    height = m.windowHeight;
    bool read = false;
    // Renders again and reads back within one job, because GL leaves the back buffer undefined
    // after a swap.
    Draw([&] {
        renderer_->Render(game_.scene(), m, overlay);
        read = platform::gfx::ReadFramebuffer(width, height, rgb);
    });
    return read;
}

bool WindowHost::Screenshot(const std::string& path, std::string& error) {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    if (!Capture(rgb, w, h)) {
        error = "cannot read the window's picture";
        return false;
    }
    return platform::gfx::WritePng(path, w, h, rgb, error);
}

int PlayCommand(const PlayOptions& options, std::ostream& out, std::ostream& err) {
    namespace fs = std::filesystem;
    try {
        // Script and journal are parsed before the save or window is opened, so a malformed one
        // exits with 2 and leaves the save alone.
        std::vector<ScenarioCommand> script;
        if (!options.scriptPath.empty()) {
            std::ifstream f(options.scriptPath, std::ios::binary);
            if (!f) {
                err << "wildmane: cannot read scenario file '" << options.scriptPath << "'\n";
                return 2;
            }
            std::stringstream buf;
            buf << f.rdbuf();
            try {
                script = ParseScenario(buf.str());
            } catch (const ScenarioError& e) {
                err << "wildmane: " << options.scriptPath << ": " << e.what() << '\n';
                return 2;
            }
        }
        if (!options.replayPath.empty() && (options.autoplay || !options.scriptPath.empty())) {
            err << "wildmane: --replay plays a recorded run by itself; it takes no --script or --autoplay\n";
            return 2;
        }
        std::optional<Journal> journal;
        if (!options.replayPath.empty()) {
            std::ifstream f(options.replayPath, std::ios::binary);
            if (!f) {
                err << "wildmane: cannot read journal file '" << options.replayPath << "'\n";
                return 2;
            }
            std::stringstream buf;
            buf << f.rdbuf();
            try {
                journal = ParseJournal(buf.str());
            } catch (const JournalError& e) {
                err << "wildmane: " << options.replayPath << ": " << e.what() << '\n';
                return 2;
            }
        }
        std::optional<AutoplayConfig> botConfig;
        if (options.autoplay)
            botConfig = LoadAutoplayConfig(scene::AssetsDir() + "/autoplay.json");
        // Recorded input fits the run it came from, so a replay takes the journal's seed over the
        // option's.
        const uint64_t seed = journal ? journal->seed : options.seed;
        std::string savePath = options.savePath.empty() ? DefaultSavePath() : options.savePath;
        if (!PrepareSavePath(savePath, err))
            return 2;
        std::unique_ptr<platform::KeyValueStore> store = platform::OpenSqliteStore(savePath);

        // The store and writer are declared before host and so outlive it; host is given a
        // reference to one and a pointer to the other.
        std::optional<JournalWriter> writer;
        StartJournal(*store, savePath, journal ? &*journal : nullptr, options.recordPath, seed, writer, err);

        WindowHost host(*store, seed);
        std::string error;
        PlayOptions opened = options;
        // A replay is the recording's input alone: the mouse and keys only watch.
        opened.ignoreDevices = options.ignoreDevices || journal.has_value();
        if (!host.Open(opened, error)) {
            err << "wildmane: " << error << '\n';
            return 3;
        }
        if (writer)
            host.game().Record(&*writer);
        std::optional<AutoPlayer> bot;
        // Errors while playing set this instead of returning, so the journal is still finished and
        // FinishSave still runs.
        int code = 0;
        try {
            if (journal) {
                host.game().Replay(*journal, out);
            } else {
                host.game().RunScenario(script, out);
                // The hook is set after the scenario has run, so the bot doesn't act during it.
                if (botConfig) {
                    bot.emplace(*botConfig, seed);
                    host.game().SetInputHook(
                        [&] { bot->BeforeFrame(host.game().scene(), host.game().engine().input()); });
                }
                // The script has already been played above, so Run gets an empty one and just
                // continues to the end.
                host.Run({}, out);
                host.game().SetInputHook(nullptr);
            }
        } catch (const ScenarioError& e) {
            err << "wildmane: " << options.scriptPath << ": " << e.what() << '\n';
            code = 1;
        } catch (const JournalError& e) {
            err << "wildmane: " << options.replayPath << ": " << e.what() << '\n';
            code = 1;
        }
        if (bot)
            bot->PrintSummary(out);
        if (writer) {
            // Recording is detached before the journal is closed with the number of frames run.
            host.game().Record(nullptr);
            writer->Finish(static_cast<int64_t>(host.game().framesRun()));
        }
        // Taken only after a run without errors; it redraws the final state and doesn't advance
        // the game.
        if (code == 0 && !options.screenshotPath.empty() && !host.Screenshot(options.screenshotPath, error)) {
            err << "wildmane: " << error << '\n';
            code = 1;
        }
        return FinishSave(host.game(), savePath, err, code);
    } catch (const platform::StoreError& e) {
        err << "wildmane: " << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        err << "wildmane: " << e.what() << '\n';
        return 1;
    }
}

} // namespace app
