/*
 * Keeps the process-wide lists in function-local statics, made on first use, so that statics in
 * other source files can register resets before main runs.
 */
#include "engine/system/ProcessState.h"

#include <deque>

#include "engine/math/Random.h"

namespace eng {

namespace {

std::vector<std::string>& Arguments() {
    static std::vector<std::string> arguments;
    return arguments;
}

std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}

// A deque, so that the streams handed out never move as more are made.
std::deque<Random>& Streams() {
    static std::deque<Random> streams;
    return streams;
}

}  // namespace

void SetProcessArguments(std::vector<std::string> arguments) { Arguments() = std::move(arguments); }

void SetProcessArguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<size_t>(argc > 0 ? argc : 0));
    // A null entry becomes an empty string, so later arguments keep their positions.
    for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
    SetProcessArguments(std::move(arguments));
}

const std::vector<std::string>& ProcessArguments() { return Arguments(); }

void RegisterProcessReset(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

Random& ProcessRandom(uint64_t seed) {
    Random& stream = Streams().emplace_back(seed);
    // The reset assigns into the existing stream, so references handed out earlier see the
    // restarted sequence.
    RegisterProcessReset([&stream, seed] { stream = Random(seed); });
    return stream;
}

void ResetProcessState() {
    // A reset must not register another: growing the vector here would invalidate the loop.
    for (const auto& reset : Resets()) reset();
}

}  // namespace eng
