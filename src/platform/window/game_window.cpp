/*
 * Opens an SDL window with its GL context and translates SDL events into touches, keys and stick
 * pushes on the game's Input. PumpEvents drives the input side: it advances the wheel's pinch by
 * one stage, passes injected and then system events to Handle, and finally derives the stick from
 * the direction keys held. Handle keeps the held state (mouse, shift, directions, bound keys) that
 * pairs each touch down with its release. The Inject methods queue raw SDL events, so scripted
 * input takes the same path as the real devices.
 */
#include "platform/window/game_window.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <epoxy/gl.h>

#include "platform/hud/button.h"
#include "platform/hud/hud.h"
#include "platform/hud/widget.h"

namespace platform::window {

namespace {

// Finger numbers must not overlap, as the mouse, a pinch and several bound keys can all be down at
// once. Bound keys count up from kFirstKeyFinger.
constexpr int kMouseFinger = 0;
constexpr int kPinchFingerA = 8;
constexpr int kPinchFingerB = 9;
constexpr int kFirstKeyFinger = 20;
constexpr float kPinchHalfSpan = 120.0f; // reference pixels from the centre at the pinch's start
// Change in the distance between the two fingers per wheel step; each finger moves half of it.
constexpr float kPinchPerStep = 20.0f;

// The header keeps the window as a void pointer, which spares its users the SDL include.
SDL_Window* Win(void* w) {
    return static_cast<SDL_Window*>(w);
}

// Scancodes name physical positions, so the W A S D cluster stays in place on other keyboard
// layouts.
bool IsDirection(SDL_Scancode s) {
    switch (s) {
    case SDL_SCANCODE_W:
    case SDL_SCANCODE_A:
    case SDL_SCANCODE_S:
    case SDL_SCANCODE_D:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
        return true;
    default:
        return false;
    }
}

} // namespace

std::unique_ptr<GameWindow> GameWindow::Open(const WindowOptions& options, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display to open a window on (") + SDL_GetError() + ")";
        return nullptr;
    }
    // GL attributes take effect when the window and context are created, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* w = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     std::max(1, options.width), std::max(1, options.height), flags);
    if (!w) {
        // The message is read before the cleanup calls, which could replace SDL's last error.
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // epoxy reports ten times the major version plus the minor, so 3.1 reads as 31. It asks the
    // current context, which SDL_GL_CreateContext has just made current on this thread.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed; this display offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        SDL_GL_DeleteContext(ctx);
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The swap interval belongs to the current context, so it is set after creation.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    // The constructor is private, which rules out make_unique. From here on the GameWindow owns
    // both handles.
    std::unique_ptr<GameWindow> gw(new GameWindow());
    gw->window_ = w;
    gw->context_ = ctx;
    return gw;
}

GameWindow::~GameWindow() {
    // The context goes before the window it was created for.
    if (context_)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_)
        SDL_DestroyWindow(Win(window_));
    // SDL's video stays up until the process ends: unloading the GL driver only to load it again for the
    // next window costs more than it frees.
}

gfx::ScreenMapping GameWindow::mapping() const {
    int w = 0, h = 0;
    // Asked afresh on each call, so a resize or a move to a screen of another density needs no
    // bookkeeping here.
    SDL_GL_GetDrawableSize(Win(window_), &w, &h);
    return gfx::ScreenMapping::Letterbox(w, h);
}

void GameWindow::Present() {
    SDL_GL_SwapWindow(Win(window_));
}

bool GameWindow::MakeContextCurrent(std::string& error) {
    if (SDL_GL_MakeCurrent(Win(window_), static_cast<SDL_GLContext>(context_)) != 0) {
        error = std::string("cannot draw from this thread: ") + SDL_GetError();
        return false;
    }
    return true;
}

void GameWindow::ReleaseContext() {
    // A null context detaches whatever is current on the calling thread, leaving it free for
    // another.
    SDL_GL_MakeCurrent(Win(window_), nullptr);
}

void GameWindow::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(Win(window_), title.c_str());
}

WindowRequests GameWindow::PumpEvents(Input& input, const Hud* hud) {
    WindowRequests req;
    // Runs before the events, so a wheel turn handled in this call starts its pinch in the next
    // one. Each call advances one stage, which lets the game see down, move and up in separate
    // frames.
    StepPinch(input);
    for (const std::vector<unsigned char>& bytes : injected_)
        Handle(bytes.data(), input, hud, req);
    injected_.clear();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Quit and the remaining window events still get through, so the window can be closed
        // while devices are ignored.
        if (ignoreDevices_) {
            bool device = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
                          e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEWHEEL || e.type == SDL_KEYDOWN ||
                          e.type == SDL_KEYUP ||
                          (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST);
            if (device)
                continue;
        }
        Handle(&e, input, hud, req);
    }
    // Has to follow the events, since it reads the direction and shift state they leave behind.
    UpdateStick(input);
    return req;
}

void GameWindow::Handle(const void* event, Input& input, const Hud* hud, WindowRequests& req) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(event);
    gfx::ScreenMapping m = mapping();
    int ww = 1, wh = 1;
    // At least 1 is used as the divisor, so a window reported with zero size cannot cause a
    // division by zero.
    SDL_GetWindowSize(Win(window_), &ww, &wh);
    // Mouse events come in window units, which differ from drawable pixels on high-density screens.
    Vec2 toDrawable(static_cast<float>(m.windowWidth) / static_cast<float>(std::max(1, ww)),
                    static_cast<float>(m.windowHeight) / static_cast<float>(std::max(1, wh)));
    // Window units to drawable pixels to reference coordinates: in a window 1280 wide with a
    // drawable of 2560, x = 100 becomes 200 before ToReference.
    auto ref = [&](int x, int y) {
        return m.ToReference(Vec2(static_cast<float>(x), static_cast<float>(y)) * toDrawable);
    };
    switch (e.type) {
    case SDL_QUIT:
        req.close = true;
        break;
    case SDL_WINDOWEVENT:
        // The matching releases may go to another window, so held input is let go here. The
        // cleared directions make UpdateStick centre the stick at the end of the same pump.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Nothing stays held behind the player's back.
            if (mouseDown_) {
                input.FeedTouchUp(kMouseFinger);
                mouseDown_ = false;
            }
            for (auto& [key, finger] : heldButtonKeys_)
                input.FeedTouchUp(finger);
            heldButtonKeys_.clear();
            for (auto& [code, held] : directions_)
                held = false;
            for (KeyCode k : {KeyCode::W, KeyCode::A, KeyCode::S, KeyCode::D, KeyCode::Space})
                input.FeedKey(k, false);
            shift_ = false;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        // A second press without a release is ignored, so finger 0 is never put down twice.
        if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
            input.FeedTouchDown(kMouseFinger, ref(e.button.x, e.button.y));
            mouseDown_ = true;
        }
        break;
    case SDL_MOUSEMOTION:
        // Hovering produces no input: the finger exists just while the button is held.
        if (mouseDown_)
            input.FeedTouchMove(kMouseFinger, ref(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
            // The last move puts the finger where the button was let go, as the up itself carries
            // no position.
            input.FeedTouchMove(kMouseFinger, ref(e.button.x, e.button.y));
            input.FeedTouchUp(kMouseFinger);
            mouseDown_ = false;
        }
        break;
    case SDL_MOUSEWHEEL:
        // Turns add up until StepPinch takes them. Flipped devices report the opposite sign, which
        // is undone here.
        pinchPending_ += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        // Auto-repeat would otherwise look like fresh presses of a key that is still held.
        if (down && e.key.repeat)
            break;
        SDL_Scancode sc = e.key.keysym.scancode;
        switch (sc) {
        case SDL_SCANCODE_ESCAPE:
            input.FeedKey(KeyCode::Back, down);
            break;
        case SDL_SCANCODE_W:
            input.FeedKey(KeyCode::W, down);
            break;
        case SDL_SCANCODE_A:
            input.FeedKey(KeyCode::A, down);
            break;
        case SDL_SCANCODE_S:
            input.FeedKey(KeyCode::S, down);
            break;
        case SDL_SCANCODE_D:
            input.FeedKey(KeyCode::D, down);
            break;
        case SDL_SCANCODE_SPACE:
            input.FeedKey(KeyCode::Space, down);
            break;
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
            shift_ = down;
            break;
        case SDL_SCANCODE_F1:
            if (down)
                req.toggleOverlay = true;
            break;
        default:
            break;
        }
        if (IsDirection(sc))
            directions_[static_cast<int>(sc)] = down;
        // Runs for keys handled above as well, so a bound Space gives both the key and the
        // button's touch. The name comes from the layout's key symbol, while the switch goes by
        // physical position.
        FeedButtonKey(SDL_GetKeyName(e.key.keysym.sym), down, input, hud);
        break;
    }
    default:
        break;
    }
}

void GameWindow::UpdateStick(Input& input) {
    auto held = [&](SDL_Scancode a, SDL_Scancode b) {
        auto ia = directions_.find(static_cast<int>(a)), ib = directions_.find(static_cast<int>(b));
        // A key never pressed has no entry and counts as up.
        return (ia != directions_.end() && ia->second) || (ib != directions_.end() && ib->second);
    };
    // Opposite keys cancel: A and D together leave x at 0.
    Vec2 axis(0.0f);
    if (held(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT))
        axis.x += 1;
    if (held(SDL_SCANCODE_A, SDL_SCANCODE_LEFT))
        axis.x -= 1;
    if (held(SDL_SCANCODE_W, SDL_SCANCODE_UP))
        axis.y += 1;
    if (held(SDL_SCANCODE_S, SDL_SCANCODE_DOWN))
        axis.y -= 1;
    if (axis != Vec2(0.0f)) {
        // Diagonals are brought to length 1 so they are no faster: (1, 1) becomes about (0.71,
        // 0.71), and with Shift about (0.35, 0.35). The test above keeps a zero axis away from
        // this division.
        axis = axis / std::sqrt(axis.x * axis.x + axis.y * axis.y);
        if (shift_)
            axis *= 0.5f;
        input.FeedStick(axis, true);
        stickFed_ = true;
    } else if (stickFed_) {
        // The release is sent once, when the keys stop pushing; after that an idle keyboard feeds
        // nothing to the stick.
        input.FeedStick(Vec2(0.0f), false);
        stickFed_ = false;
    }
}

// Presses and releases a HUD button for a bound key. The touch is recorded in heldButtonKeys_ when
// it goes down, and the release goes by that record, so it works even if the HUD or the button has
// gone by then.
void GameWindow::FeedButtonKey(const std::string& keyName, bool down, Input& input, const Hud* hud) {
    auto bound = keyEntries_.find(keyName);
    if (bound == keyEntries_.end())
        return;
    auto held = heldButtonKeys_.find(keyName);
    if (!down) {
        if (held != heldButtonKeys_.end()) {
            input.FeedTouchUp(held->second);
            heldButtonKeys_.erase(held);
        }
        return;
    }
    // Nothing is recorded when there is no HUD or no such button, so the later key up does
    // nothing.
    if (held != heldButtonKeys_.end() || !hud)
        return;
    Button* b = hud->FindButton(bound->second);
    Widget* w = b ? b->gameObject().GetComponent<Widget>() : nullptr;
    if (!w)
        return;
    // The key's place in the sorted map gives it its own finger: with "1", "2" and "Space" bound,
    // Space is third and gets 22.
    int finger = kFirstKeyFinger + static_cast<int>(std::distance(keyEntries_.begin(), bound));
    input.FeedTouchDown(finger, w->ScreenRect().center());
    heldButtonKeys_[keyName] = finger;
}

// Plays one wheel turn as a pinch over three calls: down, move, up. Turns that arrive meanwhile
// wait in pinchPending_ for the next pinch.
void GameWindow::StepPinch(Input& input) {
    const Vec2 centre(kReferenceWidth * 0.5f, kReferenceHeight * 0.5f);
    switch (pinchStage_) {
    case 0:
        if (pinchPending_ == 0)
            return;
        // Whatever exceeds five steps is dropped, not carried over: 8 pending steps pinch as 5.
        // The limit also keeps the fingers apart, at least 70 from the centre.
        pinchSteps_ = std::clamp(pinchPending_, -5, 5);
        pinchPending_ = 0;
        input.FeedTouchDown(kPinchFingerA, centre - Vec2(kPinchHalfSpan, 0));
        input.FeedTouchDown(kPinchFingerB, centre + Vec2(kPinchHalfSpan, 0));
        pinchStage_ = 1;
        break;
    case 1: {
        // Scrolling away from the player brings the camera in: the fingers close.
        float half = kPinchHalfSpan - static_cast<float>(pinchSteps_) * kPinchPerStep * 0.5f;
        input.FeedTouchMove(kPinchFingerA, centre - Vec2(half, 0));
        input.FeedTouchMove(kPinchFingerB, centre + Vec2(half, 0));
        pinchStage_ = 2;
        break;
    }
    default:
        input.FeedTouchUp(kPinchFingerA);
        input.FeedTouchUp(kPinchFingerB);
        pinchStage_ = 0;
        break;
    }
}

// Fills the fields Handle reads and queues a byte copy of the whole SDL_Event, so Handle can treat
// it like a polled one.
void GameWindow::InjectMouseButton(Vec2 p, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(Win(window_));
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(std::lround(p.x));
    e.button.y = static_cast<Sint32>(std::lround(p.y));
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(&e);
    injected_.emplace_back(raw, raw + sizeof e);
}

void GameWindow::InjectMouseMotion(Vec2 p) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(Win(window_));
    // Reflects the state at the time of queuing; a press still waiting in the queue does not show.
    // Handle goes by its own mouseDown_ instead.
    e.motion.state = mouseDown_ ? SDL_BUTTON_LMASK : 0;
    e.motion.x = static_cast<Sint32>(std::lround(p.x));
    e.motion.y = static_cast<Sint32>(std::lround(p.y));
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(&e);
    injected_.emplace_back(raw, raw + sizeof e);
}

void GameWindow::InjectWheel(int steps) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = SDL_GetWindowID(Win(window_));
    // Positive steps scroll away from the player and close the pinch.
    e.wheel.y = steps;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(&e);
    injected_.emplace_back(raw, raw + sizeof e);
}

// Both the symbol and the scancode are needed: Handle picks game keys by scancode and bound
// buttons by the symbol's name. The zeroed event leaves repeat at 0, so a press counts as fresh.
void GameWindow::InjectKey(const std::string& keyName, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(Win(window_));
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SDL_GetKeyFromName(keyName.c_str());
    e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(&e);
    injected_.emplace_back(raw, raw + sizeof e);
}

void GameWindow::Resize(int width, int height) {
    SDL_SetWindowSize(Win(window_), std::max(1, width), std::max(1, height));
    // Gathers the system's events into SDL's queue without handling them; they stay there for
    // PumpEvents to poll.
    SDL_PumpEvents();
}

} // namespace platform::window
