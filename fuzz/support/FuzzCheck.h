#pragma once
// What a fuzz target asserts about the code it drives. A broken promise prints where and why and
// aborts, which libFuzzer keeps as a crash and the replay test reports as a failure.

#include <cstdio>
#include <cstdlib>

#define QM_FUZZ_CHECK(condition)                                                                    \
    do {                                                                                            \
        if (!(condition)) {                                                                         \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                           \
        }                                                                                           \
    } while (false)
