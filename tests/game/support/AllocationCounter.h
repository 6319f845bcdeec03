#pragma once
// Counts the heap allocations made on the calling thread, to show that a hot path makes none.
// The game tests' operator new goes through the counter (the benchmarks have their own).

#include <cstdint>

namespace qm::test {

uint64_t AllocationsOnThisThread();

// Allocations made on this thread while it lives.
class AllocationScope {
public:
    AllocationScope() : m_Start(AllocationsOnThisThread()) {}
    uint64_t Count() const { return AllocationsOnThisThread() - m_Start; }

private:
    uint64_t m_Start;
};

}  // namespace qm::test
