#include "game/weapons/BladeShape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/config/SwordDefinition.h"

namespace qm {

namespace {

constexpr float k_PointLength = 0.1f;     // m below the tip where the rounded point begins
constexpr float k_TaperAtPoint = 0.84f;   // share of the width left where the point begins
constexpr float k_PointExponent = 0.8f;   // fullness of the point's curve
constexpr float k_FlatHalf = 0.35f;       // |u| up to which the blade keeps its full thickness
constexpr float k_EdgeShare = 0.12f;      // thickness left at the very edge
constexpr float k_FullerHalf = 0.25f;     // |u| of the fuller's sides
constexpr float k_FullerStart = 0.02f;    // share of the blade's length where the fuller begins
constexpr float k_FullerRamp = 0.06f;     // share over which it deepens
constexpr float k_FullerEnd = 0.6f;       // share where it has run out
constexpr float k_FullerFade = 0.08f;     // share over which it shallows before that
constexpr float k_FullerDepth = 0.45f;    // share of the thickness the fuller takes at its deepest
constexpr float k_PointThinning = 0.45f;  // share of the thickness lost by the point
constexpr float k_MinSpan = 1e-4f;        // m; keeps degenerate blades finite

}  // namespace

float BladeShape::PointY(const SwordDefinition& d) { return d.TipY() + 0.5f * d.bladeWidth; }

float BladeShape::Width(const SwordDefinition& d, float y) {
    const float a = d.TipY() - k_PointLength;
    if (y <= a) {
        return d.bladeWidth *
               (1.0f - (1.0f - k_TaperAtPoint) * (y - d.bladeStartY) / std::max(a - d.bladeStartY, k_MinSpan));
    }
    const float t = std::min((y - a) / std::max(PointY(d) - a, k_MinSpan), 1.0f);
    const float c = std::max(std::cos(t * std::numbers::pi_v<float> * 0.5f), 0.0f);
    return k_TaperAtPoint * d.bladeWidth * std::pow(c, k_PointExponent);
}

float BladeShape::HalfThickness(const SwordDefinition& d, float u, float y) {
    const float au = std::fabs(u);
    float b = au <= k_FlatHalf ? 1.0f : 1.0f - (1.0f - k_EdgeShare) * (au - k_FlatHalf) / (1.0f - k_FlatHalf);
    if (au < k_FullerHalf) {
        const float s = (y - d.bladeStartY) / std::max(d.bladeLength, k_MinSpan);
        const float f = std::clamp((s - k_FullerStart) / k_FullerRamp, 0.0f, 1.0f) *
                        std::clamp((k_FullerEnd - s) / k_FullerFade, 0.0f, 1.0f);
        if (f > 0.0f) {
            const float across = 4.0f * u;
            b = b * (1.0f - k_FullerDepth * f * (1.0f - across * across));
        }
    }
    const float k = (y - d.bladeStartY) / std::max(PointY(d) - d.bladeStartY, k_MinSpan);
    const float taper = k < 0.0f ? 1.0f : 1.0f - k_PointThinning * std::min(k, 1.0f);
    return 0.5f * d.bladeThickness * taper * b;
}

}  // namespace qm
