#pragma once
// Process-wide state: the arguments the program was started with, and the caches that tests may
// reset between cases. A static cache registers how to forget itself.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Random;

// Set once by main (and by tests); read by whatever parses options.
void SetProcessArguments(std::vector<std::string> arguments);
void SetProcessArguments(int argc, const char* const* argv);
const std::vector<std::string>& ProcessArguments();

// Registers a function that returns one cache to its state at start-up.
void RegisterProcessReset(std::function<void()> reset);
// A stream for a static of the program, seeded here and seeded again by every process reset, so that
// what one test case draws never changes what the next one sees. Each call makes its own stream; the
// reference stays valid for the life of the process.
Random& ProcessRandom(uint64_t seed);
// Runs every registered reset, in the order of registration. For tests only.
void ResetProcessState();

}  // namespace eng
