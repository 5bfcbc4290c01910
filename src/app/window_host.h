#pragma once

// `wildmane play`: the game in a window, over the same engine and game scene as the headless host. The
// headless host runs the frames and the scenario verbs; this host feeds it the window's input before each
// frame, draws after it, plays its sounds, and keeps the 60 Hz pace.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/host.h"
#include "app/scenario.h"
#include "platform/gfx/scene_renderer.h"
#include "platform/window/audio_output.h"
#include "platform/window/game_window.h"

namespace app {

class DrawThread;

struct PlayOptions {
    std::string savePath; // empty: the per-user default
    uint64_t seed = 1;
    std::string scriptPath;
    int64_t frames = -1; // stop after this many frames; < 0 plays until the player quits
    std::string screenshotPath;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool autoplay = false;  // the bot plays (after the scenario, if any)
    std::string recordPath; // journal to write; empty: none
    std::string replayPath; // journal to play back instead of a scenario, the bot or the player; empty: none
    // Real time at 60 frames a second; tests turn it off to run frames as fast as they draw.
    bool paced = true;
    bool sound = true;
    // Only injected input: for tests whose windows share one display.
    bool ignoreDevices = false;
};

class WindowHost {
public:
    WindowHost(platform::KeyValueStore& store, uint64_t seed);
    ~WindowHost();

    // Opens the window, the renderer and the sound; false with a message when there is no display.
    bool Open(const PlayOptions& options, std::string& error);

    HeadlessHost& game() { return game_; }
    platform::window::GameWindow& window() { return *window_; }
    const platform::gfx::SceneRenderer& renderer() const { return *renderer_; }

    // Plays the scenario (if any), then goes on until the player quits, the window closes or the frame
    // limit is reached.
    void Run(const std::vector<ScenarioCommand>& script, std::ostream& out);
    bool RunFrames(int64_t n) { return game_.RunFrames(n); }
    bool closed() const { return closed_; }
    void SetFrameLimit(int64_t frames) { frameLimit_ = frames; }

    // Draws the current state again and reads it back (RGB rows, top first).
    bool Capture(std::vector<unsigned char>& rgb, int& width, int& height);
    bool Screenshot(const std::string& path, std::string& error);

    // Milliseconds of the last frame: the game frame, reading the scene for the render and issuing it, and
    // presenting it (where a software renderer does its rasterizing; with vsync it also waits for the
    // display). Issuing and presenting run beside the next game frame: theirs are the last ones finished.
    double lastGameMs() const { return lastGameMs_; }
    // CPU time of this thread in the last game frame: what the game itself cost, which neither a busy
    // machine nor the renderer's threads inflate.
    double lastGameCpuMs() const { return lastGameCpuMs_; }
    double lastRenderMs() const { return prepareMs_ + submitMs_.load(std::memory_order_relaxed); }
    // Of the render, reading the scene: on the game's thread, before the next game frame.
    double lastPrepareMs() const { return prepareMs_; }
    double lastPresentMs() const { return lastPresentMs_.load(std::memory_order_relaxed); }
    bool overlayShown() const { return overlay_; }

private:
    bool BeforeFrame();
    void AfterFrame();
    std::vector<std::string> OverlayLines();
    // Runs `job` where the GL context is current and waits for it.
    void Draw(const std::function<void()>& job);

    HeadlessHost game_;
    std::unique_ptr<platform::window::GameWindow> window_;
    std::unique_ptr<platform::gfx::SceneRenderer> renderer_;
    std::unique_ptr<platform::window::AudioOutput> audio_;
    std::unique_ptr<DrawThread> drawer_; // null: drawing on this thread
    bool paced_ = true;
    bool closed_ = false;
    bool overlay_ = false;
    int64_t frameLimit_ = -1;
    std::chrono::steady_clock::time_point frameStart_, nextDue_;
    double lastGameMs_ = 0, lastGameCpuMs_ = 0, prepareMs_ = 0;
    std::atomic<double> submitMs_{0}, lastPresentMs_{0}; // written where the frame is drawn
    double frameStartCpuMs_ = 0;
    int64_t animalsOut_ = -1;
};

// `wildmane play`. Returns the process exit code; never throws.
int PlayCommand(const PlayOptions& options, std::ostream& out, std::ostream& err);

// CPU time the calling thread has used, in milliseconds.
double ThreadCpuMs();

// "1280x720" to its two numbers; false for anything else or sizes out of [64, 16384].
bool ParseWindowSize(const std::string& text, int& width, int& height);

} // namespace app
