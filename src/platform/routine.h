#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace platform {

// A timed routine: a coroutine owned by a component that waits in scaled time between its steps.
//
//     TimedRoutine SpawnPool() {
//         for (int i = 0; i < n; ++i) {
//             Spawn(i);
//             co_await Wait(0.01f);
//         }
//     }
//     StartRoutine("SpawnPool", SpawnPool());
//
// Keep every co_await a statement of its own, and never hold a reference to something that may go away
// across a suspension: the routine is destroyed mid-wait when its object is deactivated or destroyed.
class TimedRoutine {
public:
    struct promise_type {
        float waitSeconds = 0.0f;
        std::exception_ptr error;

        TimedRoutine get_return_object() {
            return TimedRoutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    TimedRoutine() = default;
    explicit TimedRoutine(Handle h) : handle_(h) {}
    TimedRoutine(TimedRoutine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    TimedRoutine& operator=(TimedRoutine&& o) noexcept {
        if (this != &o) {
            if (handle_)
                handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    TimedRoutine(const TimedRoutine&) = delete;
    TimedRoutine& operator=(const TimedRoutine&) = delete;
    ~TimedRoutine() {
        if (handle_)
            handle_.destroy();
    }

    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// Suspends the routine for the given scaled seconds; anything below one frame resumes on the next frame.
struct Wait {
    float seconds = 0.0f;
    explicit Wait(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(TimedRoutine::Handle h) const noexcept { h.promise().waitSeconds = seconds; }
    void await_resume() const noexcept {}
};

// Resumes on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(TimedRoutine::Handle h) const noexcept { h.promise().waitSeconds = 0.0f; }
    void await_resume() const noexcept {}
};

} // namespace platform
