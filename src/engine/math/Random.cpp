/*
 * Expands one seed into 128 bits of state and derives every number from the same 64-bit step. Each
 * draw advances that state, so adding, dropping or reordering draws changes all later results.
 */
#include "engine/math/Random.h"

#include <cmath>

namespace eng {

namespace {

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

Random::Random(uint64_t seed) {
    // SplitMix advances the seed between the calls and maps different inputs to different outputs,
    // so the two words can't both be zero, a state the generator would never leave.
    m_State[0] = SplitMix(seed);
    m_State[1] = SplitMix(seed);
}

uint64_t Random::NextU64() {
    // xoroshiro128+
    const uint64_t s0 = m_State[0];
    uint64_t s1 = m_State[1];
    const uint64_t result = s0 + s1;
    s1 ^= s0;
    m_State[0] = Rotl(s0, 24) ^ s1 ^ (s1 << 16);
    m_State[1] = Rotl(s1, 37);
    return result;
}

uint32_t Random::NextU32() { return static_cast<uint32_t>(NextU64() >> 32); }

// Keeps 24 bits, which a float holds exactly; the largest result is 16777215/16777216, still below
// 1.
float Random::Next01() { return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f); }

float Random::Range(float lo, float hi) { return lo + (hi - lo) * Next01(); }

int32_t Random::RangeInt(int32_t lo, int32_t hiExclusive) {
    if (hiExclusive <= lo) return lo;
    // Widened first, because the span of the full int32 range overflows 32 bits. For lo -2 and hi
    // 3 the span is 5, and a raw 13 gives -2 + 3 = 1.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hiExclusive) - lo);
    return static_cast<int32_t>(lo + static_cast<int64_t>(NextU64() % span));
}

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        const Vec3 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (LengthSquared(v) <= 1.0f) return v;
    }
}

Vec3 Random::OnUnitSphere() {
    for (;;) {
        const Vec3 v = InsideUnitSphere();
        const float lengthSq = LengthSquared(v);
        // Very short vectors are redrawn, as dividing by their length would magnify rounding.
        if (lengthSq > 1e-6f) return v / std::sqrt(lengthSq);
    }
}

}  // namespace eng
