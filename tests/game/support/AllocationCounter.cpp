/*
 * Replaces these forms of the global operator new and delete with malloc and free, and counts the
 * allocations of each thread separately so that a test can compare the count before and after a
 * stretch of code.
 */
#include "game/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local uint64_t t_Allocations = 0;

void* Allocate(std::size_t size) {
    ++t_Allocations;
    // malloc may return null for zero bytes, which operator new must not do, so one byte is asked
    // for instead.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

namespace qm::test {

uint64_t AllocationsOnThisThread() { return t_Allocations; }

}  // namespace qm::test

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // Counted here and not through Allocate, whose exception would end the program in a noexcept
    // function.
    ++t_Allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    ++t_Allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
