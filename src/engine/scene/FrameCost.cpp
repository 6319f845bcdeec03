/*
 * Measures each frame's CPU time on the calling thread and writes it to a file as one line.
 * WriteTo opens the file, BeginFrame and EndFrame bracket a frame, and notes and left-out
 * stretches count only between those two. With no file open, these calls return early. The state
 * is shared without locking, and the frame calls and stretches must stay on one thread for the CPU
 * readings to be comparable.
 */
#include "engine/scene/FrameCost.h"

#include <time.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"

namespace eng {
namespace {

constexpr double k_NsPerMs = 1e6;
constexpr double k_NsPerS = 1e9;

struct CostState {
    std::FILE* file = nullptr;
    bool inFrame = false;
    int64_t frameStart = 0;   // ns of thread CPU time
    int64_t wallStart = 0;    // ns on the monotonic clock
    int64_t leftOut = 0;      // ns of thread CPU time this frame
    int leftOutDepth = 0;
    std::vector<std::pair<std::string, int64_t>> notes;
    std::string line;  // kept from frame to frame, so that writing a line allocates nothing
};

CostState& State() {
    static CostState state;
    return state;
}

int64_t Read(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int64_t ThreadCpu() { return Read(CLOCK_THREAD_CPUTIME_ID); }

const bool k_ResetRegistered = [] {
    RegisterProcessReset([] { FrameCost::Stop(); });
    return true;
}();

}  // namespace

bool FrameCost::WriteTo(const std::filesystem::path& file) {
    // Closes any earlier file and clears its frame state before the new one opens.
    Stop();
    CostState& state = State();
    state.file = std::fopen(file.c_str(), "w");
    if (!state.file) {
        LogError("The frame figures cannot be written to {}", file.string());
        return false;
    }
    return true;
}

bool FrameCost::Recording() { return State().file != nullptr; }

void FrameCost::Stop() {
    CostState& state = State();
    if (state.file) std::fclose(state.file);
    state = CostState{};
}

void FrameCost::BeginFrame() {
    CostState& state = State();
    if (!state.file) return;
    state.inFrame = true;
    state.leftOut = 0;
    state.notes.clear();
    state.wallStart = Read(CLOCK_MONOTONIC);
    // Read last here and first in EndFrame, so that the bookkeeping and the writing of the line
    // stay out of the figure.
    state.frameStart = ThreadCpu();
}

void FrameCost::EndFrame() {
    CostState& state = State();
    if (!state.file || !state.inFrame) return;
    const int64_t cpu = ThreadCpu() - state.frameStart;
    state.inFrame = false;
    state.line.clear();
    auto out = std::back_inserter(state.line);
    // A frame begun at 12.5 s with 8 ms of CPU time, 2 of them left out, starts its line
    // "12.500000 8.0000 2.0000"; the CPU figure still includes the left-out part.
    fmt::format_to(out, "{:.6f} {:.4f} {:.4f}", static_cast<double>(state.wallStart) / k_NsPerS,
                   static_cast<double>(cpu) / k_NsPerMs, static_cast<double>(state.leftOut) / k_NsPerMs);
    for (const auto& [name, value] : state.notes) fmt::format_to(out, " {}={}", name, value);
    state.line.push_back('\n');
    std::fwrite(state.line.data(), 1, state.line.size(), state.file);
}

void FrameCost::Note(std::string_view name, int64_t value) {
    CostState& state = State();
    if (!state.file || !state.inFrame) return;
    for (auto& [known, noted] : state.notes) {
        if (known == name) {
            noted = value;
            return;
        }
    }
    state.notes.emplace_back(std::string(name), value);
}

FrameCost::LeftOut::LeftOut() {
    CostState& state = State();
    if (!state.file || !state.inFrame) return;
    m_Counted = true;
    // Only the stretch that finds the depth at 0 keeps a start time; inner ones just raise the
    // depth, so their time is not added twice.
    m_Outermost = state.leftOutDepth++ == 0;
    if (m_Outermost) m_Start = ThreadCpu();
}

FrameCost::LeftOut::~LeftOut() {
    if (!m_Counted) return;
    CostState& state = State();
    // Stop may have set the depth back to 0 while this stretch was alive, so it must not go below
    // that.
    if (state.leftOutDepth > 0) --state.leftOutDepth;
    if (m_Outermost && state.inFrame) state.leftOut += ThreadCpu() - m_Start;
}

}  // namespace eng
