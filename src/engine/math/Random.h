#pragma once
// A seeded generator that gives the same numbers on every machine and compiler: no standard
// distribution is involved, only integer arithmetic and exact conversions.

#include <cstdint>

#include "engine/math/Vector.h"

namespace eng {

class Random {
public:
    explicit Random(uint64_t seed = 0x9E3779B97F4A7C15ull);

    uint32_t NextU32();
    uint64_t NextU64();
    float Next01();                          // [0, 1)
    float Range(float lo, float hi);         // [lo, hi)
    int32_t RangeInt(int32_t lo, int32_t hiExclusive);
    Vec3 InsideUnitSphere();
    Vec3 OnUnitSphere();

private:
    uint64_t m_State[2];
};

}  // namespace eng
