#include "engine/math/Scalar.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

float InverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxStep) {
    if (std::abs(target - current) <= maxStep) return target;
    return current + (target > current ? maxStep : -maxStep);
}

float DeltaAngle(float fromDeg, float toDeg) {
    float delta = std::fmod(toDeg - fromDeg, 360.0f);
    if (delta <= -180.0f) delta += 360.0f;
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float LerpAngle(float aDeg, float bDeg, float t) { return aDeg + DeltaAngle(aDeg, bDeg) * Clamp01(t); }

float SmoothStep01(float t) {
    t = Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

float ExpBlend(float rate, float dt) { return 1.0f - std::exp(-rate * dt); }

int64_t RoundHalfEven(double v) {
    if (std::isnan(v)) return 0;
    constexpr double kLimit = 9.2233720368547748e18;  // the largest double below 2^63
    // Beyond the limit the next double is 2^63 itself, which no int64_t holds; the limit fits.
    if (v > kLimit) return std::numeric_limits<int64_t>::max();
    if (v < -kLimit) return std::numeric_limits<int64_t>::min();
    // nearbyint follows the current rounding mode, which is round-to-nearest-even by default;
    // do it by hand so that no caller's mode can change a wire byte.
    const double floor = std::floor(v);
    const double fraction = v - floor;
    double rounded = floor;
    if (fraction > 0.5) {
        rounded = floor + 1.0;
    } else if (fraction == 0.5) {
        rounded = std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
    }
    return static_cast<int64_t>(rounded);
}

int32_t RoundHalfEvenToInt(double v) {
    const int64_t wide = RoundHalfEven(v);
    return static_cast<int32_t>(
        std::clamp<int64_t>(wide, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool IsFinite(float v) { return std::isfinite(v); }
bool IsFinite(double v) { return std::isfinite(v); }

}  // namespace eng
