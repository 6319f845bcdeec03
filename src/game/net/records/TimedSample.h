#pragma once
// What a time-ordered buffer needs of a sampled record: its time, and a record between it and a
// later one. Pose, blade and prop samples all satisfy it, so one buffer serves them all.

#include <concepts>

namespace qm {

// `Time()` is server time in seconds. `LerpTo(other, t)` gives a new record between this one
// (t = 0) and `other` (t = 1); t is not limited to 0..1, and above 1 it extrapolates.
template <class T>
concept ITimedSample = requires(const T& a, const T& b, float t) {
    { a.Time() } -> std::same_as<double>;
    { a.LerpTo(b, t) } -> std::same_as<T>;
};

// The end of an interpolation whose discrete fields a record copies: the nearer one, the later
// one at exactly half-way, and the later one for a t that compares false with 0.5 (NaN).
inline bool TakesLater(float t) { return !(t < 0.5f); }

// t clamped to 0..1 for fields that must not extrapolate; a NaN t takes the later end, as the
// discrete fields do, so that a byte never receives a NaN.
inline float ClampBlend(float t) {
    if (!(t >= 0.0f)) return t < 0.0f ? 0.0f : 1.0f;
    return t > 1.0f ? 1.0f : t;
}

}  // namespace qm
