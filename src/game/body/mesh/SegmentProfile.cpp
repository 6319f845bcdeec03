/*
 * Evaluates a profile: Sample blends the two radii at a height, and Point places them on an
 * ellipse around the axis.
 */
#include "game/body/mesh/SegmentProfile.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {
constexpr float k_MinKeyGap = 1e-6f;  // m; two keys at one height blend as a step
}

float SegmentProfile::Y0() const { return keys.empty() ? 0.0f : keys.front().y; }
float SegmentProfile::Y1() const { return keys.empty() ? 0.0f : keys.back().y; }

void SegmentProfile::Sample(float y, float& rx, float& rz) const {
    if (keys.empty()) {
        rx = rz = 0.0f;
        return;
    }
    if (y <= keys.front().y) {
        rx = keys.front().rx;
        rz = keys.front().rz;
        return;
    }
    if (y > keys.back().y) {
        rx = keys.back().rx;
        rz = keys.back().rz;
        return;
    }
    for (size_t k = 0; k + 1 < keys.size(); ++k) {
        const ProfileKey& a = keys[k];
        const ProfileKey& b = keys[k + 1];
        if (y > b.y) continue;
        float t = (y - a.y) / std::max(b.y - a.y, k_MinKeyGap);
        // Smoothstep has no slope at either key, so neighbouring spans join without a crease. A
        // quarter of the way up t becomes 0.156, taking a radius from 0.04 to 0.06 only as far as
        // 0.0431.
        t = std::clamp(t * t * (3.0f - 2.0f * t), 0.0f, 1.0f);
        rx = a.rx + (b.rx - a.rx) * t;
        rz = a.rz + (b.rz - a.rz) * t;
        return;
    }
    // Only a height that compares with nothing (NaN) gets here.
    rx = keys.back().rx;
    rz = keys.back().rz;
}

// Theta starts at +x and reaches +z after a quarter turn. It is the ellipse's parameter, not the
// true bearing, unless rx equals rz.
eng::Vec3 SegmentProfile::Point(float y, float theta) const {
    float rx = 0.0f, rz = 0.0f;
    Sample(y, rx, rz);
    return eng::Vec3(std::cos(theta) * rx, y, std::sin(theta) * rz);
}

}  // namespace qm
