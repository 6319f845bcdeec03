#pragma once
// Hashing for the replicated records. A record's hash must agree with its equality: fields
// compared with a tolerance stay out of it, and floats compared by value hash +0 and -0 alike and
// every NaN alike.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace qm {

class RecordHash {
public:
    template <class T>
    RecordHash& Add(T value) {
        if constexpr (std::is_enum_v<T>) {
            Mix(static_cast<uint64_t>(value));
        } else if constexpr (std::is_same_v<T, float>) {
            Mix(FloatBits(value));
        } else if constexpr (std::is_same_v<T, double>) {
            Mix(DoubleBits(value));
        } else {
            Mix(static_cast<uint64_t>(value));
        }
        return *this;
    }

    size_t Value() const { return static_cast<size_t>(m_State); }

private:
    static uint64_t FloatBits(float v) {
        if (std::isnan(v)) return 0x7fc00000u;
        if (v == 0.0f) return 0;
        return std::bit_cast<uint32_t>(v);
    }
    static uint64_t DoubleBits(double v) {
        if (std::isnan(v)) return 0x7ff8000000000000ull;
        if (v == 0.0) return 0;
        return std::bit_cast<uint64_t>(v);
    }
    void Mix(uint64_t v) {
        // A combining step, then a finaliser so that small integers spread over the whole word.
        m_State ^= v + 0x9e3779b97f4a7c15ull + (m_State << 6) + (m_State >> 2);
        m_State ^= m_State >> 33;
        m_State *= 0xff51afd7ed558ccdull;
        m_State ^= m_State >> 33;
    }

    uint64_t m_State = 0xcbf29ce484222325ull;
};

}  // namespace qm
