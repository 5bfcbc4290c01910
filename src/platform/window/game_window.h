#pragma once

// A desktop window with an OpenGL 3.3 core context, and the mouse and keyboard as the game's input:
//  - the left button is finger 0 everywhere, so the HUD's own touch routing presses buttons, works the
//    stick and turns the camera on the world, exactly as a finger would;
//  - the wheel is a short two-finger pinch at the middle of the screen;
//  - W A S D and the arrow keys push the movement stick (Shift halves the push to walk) and W A S D
//    are also the keys the game reads; Escape is the back key;
//  - keys bound to HUD entry points (Space to jump, 1 to 5 for the actions) touch that button's centre
//    with a finger of their own while held, through the same touch routing.
// Window pixels map onto the reference screen letterboxed (see ScreenMapping).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/screen_mapping.h"
#include "platform/input.h"

namespace platform {
class Hud;
}

namespace platform::window {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    std::string title = "Wildmane";
};

// What pumping the events asked of the host besides input.
struct WindowRequests {
    bool close = false;         // the window's close button
    bool toggleOverlay = false; // F1
};

class GameWindow {
public:
    // Null with a message when there is no display or no GL 3.3 core context.
    static std::unique_ptr<GameWindow> Open(const WindowOptions& options, std::string& error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Keys that press a HUD button while held, by key name ("Space", "1", "E"...).
    void BindKey(const std::string& keyName, std::string entry) { keyEntries_[keyName] = std::move(entry); }

    // Turns the window's pending events into input for the next frame. The HUD finds the buttons that
    // bound keys touch; it may be null.
    WindowRequests PumpEvents(Input& input, const Hud* hud);
    // The drawable's current size and its mapping of the reference screen.
    gfx::ScreenMapping mapping() const;
    void Present();
    // The GL context is current on one thread at a time: the one that draws. Release it on the thread
    // that holds it before making it current on another; false with SDL's message when that fails.
    bool MakeContextCurrent(std::string& error);
    void ReleaseContext();
    void SetTitle(const std::string& title);

    // Queue events as the system would deliver them, for scripted checks of the event handling; they are
    // handled before the system's own at the next PumpEvents. Points are window pixels.
    void InjectMouseButton(Vec2 windowPoint, bool down);
    void InjectMouseMotion(Vec2 windowPoint);
    void InjectWheel(int steps);
    void InjectKey(const std::string& keyName, bool down);
    // Asks the system for a new size; the next PumpEvents sees it.
    void Resize(int width, int height);
    // Takes the real mouse, keyboard and focus out of play, leaving only injected events: windows sharing
    // one display in a test run steal focus and pass pointers over each other.
    void IgnoreDevices(bool ignore) { ignoreDevices_ = ignore; }

private:
    GameWindow() = default;
    void UpdateStick(Input& input);
    void FeedButtonKey(const std::string& keyName, bool down, Input& input, const Hud* hud);
    void StepPinch(Input& input);
    void Handle(const void* sdlEvent, Input& input, const Hud* hud, WindowRequests& req);

    void* window_ = nullptr;  // SDL_Window
    void* context_ = nullptr; // SDL_GLContext
    std::map<std::string, std::string> keyEntries_;
    std::map<std::string, int> heldButtonKeys_;        // key name -> finger
    std::map<int, bool> directions_;                   // SDL scancode -> held
    std::vector<std::vector<unsigned char>> injected_; // SDL_Event bytes
    bool ignoreDevices_ = false;
    bool shift_ = false;
    bool mouseDown_ = false;
    bool stickFed_ = false;
    int pinchPending_ = 0; // wheel steps waiting for the next pinch
    int pinchStage_ = 0;   // 0 idle, 1 fingers down, 2 moved
    int pinchSteps_ = 0;
};

} // namespace platform::window
