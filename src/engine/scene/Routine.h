#pragma once
// Timed sequences as C++20 coroutines. A function returning Routine may co_await NextFrame(),
// GameSeconds(s), RealSeconds(s) or another Routine (which runs at once, inside it, until done).
// Started with Component::StartRoutine it runs at once up to its first wait; the frame loop resumes
// it after the frame's component updates. It dies with its owner: the coroutine frames of the whole
// nest are freed and nothing in them runs again.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace eng {

class Component;

namespace detail {

enum class WaitKind : uint8_t { None, NextFrame, GameTime, RealTime };

// What the innermost waiting coroutine of one started routine waits for. Shared by the whole nest.
struct RoutineWait {
    std::coroutine_handle<> waiting;
    WaitKind kind = WaitKind::None;
    double until = 0;   // s, on the clock that the kind names
    int64_t frame = 0;  // the frame in which the wait began: no wait ends within it
};

}  // namespace detail

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        // A nested routine hands control back to the one that awaited it.
        std::coroutine_handle<> await_suspend(Handle done) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::RoutineWait* wait = nullptr;
        std::coroutine_handle<> continuation;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const {}
        // No exception crosses game logic; one that escapes a routine is a bug in it.
        void unhandled_exception() const { std::terminate(); }
    };

    Routine() = default;
    explicit Routine(Handle handle) : m_Handle(handle) {}
    Routine(Routine&& other) noexcept : m_Handle(std::exchange(other.m_Handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Release();
            m_Handle = std::exchange(other.m_Handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Release(); }

    bool Valid() const { return static_cast<bool>(m_Handle); }
    bool Done() const { return !m_Handle || m_Handle.done(); }

    // Awaiting a routine runs it inside the awaiting one, sharing its wait.
    bool await_ready() const noexcept { return Done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
        m_Handle.promise().wait = parent.promise().wait;
        m_Handle.promise().continuation = parent;
        return m_Handle;
    }
    void await_resume() const noexcept {}

private:
    friend class Routines;

    // Destroying a frame destroys its locals, among them any nested routine it awaits.
    void Release() {
        if (m_Handle) m_Handle.destroy();
        m_Handle = {};
    }

    Handle m_Handle;
};

// Waits shared by the three kinds of pause.
struct RoutinePause {
    detail::WaitKind kind;
    double seconds;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting) const noexcept;
    void await_resume() const noexcept {}
};

// Until the next frame's resume point.
inline RoutinePause NextFrame() { return {detail::WaitKind::NextFrame, 0.0}; }
// Until game time (scaled, paused with the game) has moved on by the seconds; at least one frame.
inline RoutinePause GameSeconds(double seconds) { return {detail::WaitKind::GameTime, seconds}; }
// Until the loop's real clock has moved on by the seconds; at least one frame.
inline RoutinePause RealSeconds(double seconds) { return {detail::WaitKind::RealTime, seconds}; }

// The frame loop's side: every started routine, resumed in the order they were started.
class Routines {
public:
    static void Start(Component& owner, Routine routine);
    static void StopOwnedBy(const Component& owner);
    // Resumes each routine whose wait is over, once; routines whose owner is gone are ended.
    static void ResumeDue();
    // Ends the routines of owners that are gone or being destroyed.
    static void EndOrphans();
    static int Count();
    // Ends every routine without resuming it.
    static void Reset();
};

}  // namespace eng
