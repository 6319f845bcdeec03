#pragma once
// Process-wide state: the arguments the program was started with, and the caches that tests may
// reset between cases. A static cache registers how to forget itself.

#include <functional>
#include <string>
#include <vector>

namespace eng {

// Set once by main (and by tests); read by whatever parses options.
void SetProcessArguments(std::vector<std::string> arguments);
void SetProcessArguments(int argc, const char* const* argv);
const std::vector<std::string>& ProcessArguments();

// Registers a function that returns one cache to its state at start-up.
void RegisterProcessReset(std::function<void()> reset);
// Runs every registered reset, in the order of registration. For tests only.
void ResetProcessState();

}  // namespace eng
