/*
 * Generates the bit operators and a HasAny test for an enumeration, all constexpr, by casting to
 * the underlying type and back.
 */
#pragma once
// Bit operators for a flag enumeration: QM_FLAG_ENUM(Type) in the enumeration's own namespace, so
// that argument-dependent lookup finds them.

#include <type_traits>

// The operators keep the enumeration's type, so a combined value can be passed on without a cast
// at the place of use. The inner cast in operator~ matters for narrow types, as ~ promotes to int:
// with uint8_t, ~1 is -2 as an int and is cut back to 0xFE. HasAny with no bits asked for is
// false. The closing static_assert does nothing but take the semicolon written after the macro.
#define QM_FLAG_ENUM(T)                                                                              \
    constexpr T operator|(T a, T b) {                                                                \
        return static_cast<T>(static_cast<std::underlying_type_t<T>>(a) |                            \
                              static_cast<std::underlying_type_t<T>>(b));                            \
    }                                                                                                \
    constexpr T operator&(T a, T b) {                                                                \
        return static_cast<T>(static_cast<std::underlying_type_t<T>>(a) &                            \
                              static_cast<std::underlying_type_t<T>>(b));                            \
    }                                                                                                \
    constexpr T operator~(T a) {                                                                     \
        return static_cast<T>(static_cast<std::underlying_type_t<T>>(~static_cast<std::underlying_type_t<T>>(a))); \
    }                                                                                                \
    constexpr T& operator|=(T& a, T b) { return a = a | b; }                                         \
    constexpr T& operator&=(T& a, T b) { return a = a & b; }                                         \
    /* True when any bit of `bits` is set in `flags`. */                                             \
    constexpr bool HasAny(T flags, T bits) { return (flags & bits) != static_cast<T>(0); }           \
    static_assert(true, "")
