#include "game/body/tissue/Tissue.h"

#include <cmath>

#include "engine/math/Scalar.h"

namespace qm {

namespace {

constexpr int k_AtlasSide = 4;  // cells per row and column
constexpr float k_CellSize = 1.0f / k_AtlasSide;

// A triangle wave of period 2: 0 at even numbers, 1 at odd ones.
float Fold(float x) {
    const float m = x - 2.0f * std::floor(x * 0.5f);
    return m <= 1.0f ? m : 2.0f - m;
}

}  // namespace

eng::Vec2 Tissue::UV(TissueCell cell, float u, float v) {
    const int n = static_cast<int>(cell);
    const float used = 1.0f - 2.0f * k_CellMargin;
    const float x = (static_cast<float>(n % k_AtlasSide) + k_CellMargin + used * eng::Clamp01(u)) * k_CellSize;
    const float y =
        (static_cast<float>(k_AtlasSide - 1 - n / k_AtlasSide) + k_CellMargin + used * eng::Clamp01(v)) * k_CellSize;
    return {x, y};
}

eng::Vec2 Tissue::UVMirrored(TissueCell cell, float u, float v) { return UV(cell, Fold(u), Fold(v)); }

}  // namespace qm
