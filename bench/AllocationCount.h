#pragma once
// Counts every allocation the benchmark program makes, so a benchmark can show that the code it
// times allocates nothing.

#include <cstdint>

namespace bench {

// Allocations since the program started.
uint64_t AllocationCount();

}  // namespace bench
