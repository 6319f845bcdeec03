/*
 * Keeps the list of running coroutines and resumes each when its wait is over. Start runs a
 * routine to its first pause; RoutinePause records in the entry's wait which coroutine is
 * suspended and until when, and ResumeDue, called once a frame, resumes those that are due.
 * Entries are only marked as ended while a walk is under way, and Compact erases them when the
 * outermost walk is done, so indexes stay valid throughout.
 */
#include "engine/scene/Routine.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"

namespace eng {
namespace {

struct Entry {
    Ref<Component> owner;
    Routine root;
    // The coroutine's promise points at this field, so an entry must stay at one address for its
    // whole life.
    detail::RoutineWait wait;
    bool running = false;
    bool ended = false;
};

struct Scheduler {
    // Held by pointer: a routine may start another while the list is being walked.
    std::vector<std::unique_ptr<Entry>> entries;
    // A depth rather than a flag, because a routine resumed by one walk can start or stop others.
    int walking = 0;
};

Scheduler& State() {
    static Scheduler scheduler;
    return scheduler;
}

const bool k_ResetRegistered = [] {
    RegisterProcessReset(&Routines::Reset);
    return true;
}();

// A running frame cannot be freed from inside itself; it goes once it has suspended.
void End(Entry& entry) {
    // Marked before the frame is freed, so that destructors run by the freeing find this entry
    // already ended.
    entry.ended = true;
    if (!entry.running) entry.root = Routine();
}

void Step(Entry& entry, std::coroutine_handle<> handle) {
    entry.running = true;
    // Cleared before the resume, because the coroutine writes its next wait here while it runs.
    // Clearing afterwards would lose that wait, and the routine would never be due again.
    entry.wait.waiting = {};
    entry.wait.kind = detail::WaitKind::None;
    handle.resume();
    entry.running = false;
    if (entry.ended || entry.root.Done()) End(entry);
}

bool OwnerGone(const Entry& entry) {
    const Component* owner = entry.owner.Get();
    return !owner || owner->IsDestroying();
}

bool Due(const detail::RoutineWait& wait) {
    // A wait begun in frame 10 is not due before frame 11, even when its length is 0, so a routine
    // that loops on zero waits cannot resume twice in one frame.
    if (!wait.waiting || Time::FrameCount() <= wait.frame) return false;
    switch (wait.kind) {
        case detail::WaitKind::NextFrame:
            return true;
        case detail::WaitKind::GameTime:
            return Time::Now() >= wait.until;
        case detail::WaitKind::RealTime:
            return Time::FrameRealNow() >= wait.until;
        case detail::WaitKind::None:
            return false;
    }
    return false;
}

void Compact() {
    Scheduler& state = State();
    if (state.walking > 0) return;
    std::erase_if(state.entries, [](const std::unique_ptr<Entry>& entry) { return entry->ended && !entry->running; });
}

}  // namespace

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle done) noexcept {
    // A nested routine hands control straight to the one awaiting it. The root has no
    // continuation, so the no-op handle makes resume() return to Step.
    const std::coroutine_handle<> next = done.promise().continuation;
    return next ? next : std::noop_coroutine();
}

void RoutinePause::await_suspend(Routine::Handle waiting) const noexcept {
    detail::RoutineWait& wait = *waiting.promise().wait;
    wait.waiting = waiting;
    wait.kind = kind;
    wait.frame = Time::FrameCount();
    // A wait of no length, a negative one or NaN lasts until the next frame.
    const double length = std::isnan(seconds) ? 0.0 : std::max(0.0, seconds);
    switch (kind) {
        case detail::WaitKind::GameTime:
            wait.until = Time::Now() + length;
            break;
        case detail::WaitKind::RealTime:
            wait.until = Time::FrameRealNow() + length;
            break;
        case detail::WaitKind::NextFrame:
        case detail::WaitKind::None:
            wait.until = 0;
            break;
    }
}

void Routines::Start(Component& owner, Routine routine) {
    if (routine.Done() || owner.IsDestroying()) return;  // the frame is freed with `routine`
    Scheduler& state = State();
    auto entry = std::make_unique<Entry>();
    entry->owner = Ref<Component>(owner);
    entry->root = std::move(routine);
    // Must be set before the first Step, since a pause writes through this pointer.
    entry->root.m_Handle.promise().wait = &entry->wait;
    Entry& started = *entry;
    state.entries.push_back(std::move(entry));
    ++state.walking;  // keeps the entry in place while it runs
    Step(started, started.root.m_Handle);
    --state.walking;
    Compact();
}

void Routines::StopOwnedBy(const Component& owner) {
    Scheduler& state = State();
    ++state.walking;
    for (size_t i = 0; i < state.entries.size(); ++i) {
        Entry& entry = *state.entries[i];
        // Compared by id, which needs no live look-up of the owner. A routine that stops itself is
        // only marked here; Step frees it once it has suspended.
        if (!entry.ended && entry.owner.Id() == owner.HandleId()) End(entry);
    }
    --state.walking;
    Compact();
}

void Routines::ResumeDue() {
    Scheduler& state = State();
    // Routines started during this walk began at once; they wait for the next one.
    const size_t count = state.entries.size();
    ++state.walking;
    for (size_t i = 0; i < count; ++i) {
        Entry& entry = *state.entries[i];
        if (entry.ended) continue;
        if (OwnerGone(entry)) {
            End(entry);
            continue;
        }
        // Resumes the coroutine that paused, which may be nested inside the root; the root
        // continues when that one finishes.
        if (Due(entry.wait)) Step(entry, entry.wait.waiting);
    }
    --state.walking;
    Compact();
}

void Routines::EndOrphans() {
    Scheduler& state = State();
    ++state.walking;
    for (size_t i = 0; i < state.entries.size(); ++i) {
        Entry& entry = *state.entries[i];
        // Frees the frames of dead owners now, without leaving them for the next ResumeDue.
        if (!entry.ended && OwnerGone(entry)) End(entry);
    }
    --state.walking;
    Compact();
}

int Routines::Count() {
    const Scheduler& state = State();
    return static_cast<int>(std::count_if(state.entries.begin(), state.entries.end(),
                                          [](const std::unique_ptr<Entry>& entry) { return !entry->ended; }));
}

void Routines::Reset() {
    Scheduler& state = State();
    ++state.walking;
    for (size_t i = 0; i < state.entries.size(); ++i) End(*state.entries[i]);
    --state.walking;
    // Nothing is running during a reset, so every frame is already freed.
    state.entries.clear();
}

}  // namespace eng
