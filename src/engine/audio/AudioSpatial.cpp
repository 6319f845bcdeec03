#include "engine/audio/AudioSpatial.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/Scalar.h"

namespace eng {
namespace {

constexpr float k_LeastMinDistance = 0.01f;  // m; a zero minimum would make the curve 0 / 0
constexpr float k_ShelfFrequency = 5000.0f;  // Hz; where the EFX low-pass reads its gain
constexpr float k_TwoPi = 2.0f * k_Pi;

}  // namespace

float RollOffGain(RollOff rollOff, float distance, float minDistance, float maxDistance) {
    if (!IsFinite(distance) || !IsFinite(minDistance) || !IsFinite(maxDistance)) return 0.0f;
    const float lo = std::max(minDistance, k_LeastMinDistance);
    const float hi = std::max(maxDistance, lo);
    const float d = std::max(distance, 0.0f);
    if (d <= lo) return 1.0f;
    if (rollOff == RollOff::Linear) {
        if (hi <= lo) return 0.0f;
        return Clamp01((hi - d) / (hi - lo));
    }
    return lo / std::min(d, hi);
}

float SpreadAngle(float spatialBlend, float spreadDegrees) {
    const float blend = IsFinite(spatialBlend) ? Clamp01(spatialBlend) : 1.0f;
    const float fromBlend = k_TwoPi * (1.0f - blend);
    const float fromSpread = IsFinite(spreadDegrees) ? Clamp(spreadDegrees, 0.0f, 360.0f) * k_DegToRad : 0.0f;
    return std::max(fromBlend, fromSpread);
}

float RadiusForSpread(float spread) {
    // The mixer spreads a source of radius r at distance 1 over 2 asin(r) while r < 1, and over
    // 2 pi - pi / r once the listener stands inside it.
    if (spread <= 0.0f) return 0.0f;
    if (spread >= k_TwoPi) return std::numeric_limits<float>::infinity();
    if (spread <= k_Pi) return std::sin(spread * 0.5f);
    return k_Pi / (k_TwoPi - spread);
}

float LowPassGainAt5k(float cutoffHz) {
    if (std::isnan(cutoffHz) || cutoffHz <= 0.0f) return 0.0f;
    if (std::isinf(cutoffHz)) return 1.0f;
    const float ratio = k_ShelfFrequency / cutoffHz;
    return Clamp01(1.0f / std::sqrt(1.0f + ratio * ratio * ratio * ratio));
}

}  // namespace eng
