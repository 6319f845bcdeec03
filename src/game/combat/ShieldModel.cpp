/*
 * Measures points, segments and moving segments against a shield plate given by centre, normal and
 * radius. Center and Normal derive the first two from an item's pose; the other functions take
 * them as plain arguments and keep no state. SegmentDistance builds on PointDistance and sees a
 * solid plate, while SegmentCrossed leaves the thickness out and tests a flat disc. Normals passed
 * in must have unit length, because dot products with them are read as heights in metres.
 */
#include "game/combat/ShieldModel.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "game/config/ShieldDefinition.h"

namespace qm {

namespace {
constexpr int k_TernaryIterations = 28;     // narrows 0..1 to about 1e-5 of the segment
constexpr float k_ParallelHeights = 1e-7f;  // m; a segment this flat against the plane does not cross
}  // namespace

eng::Vec3 ShieldModel::Center(eng::Vec3 pos, const eng::Quat& rot, const ShieldDefinition& d) {
    return pos + rot * d.PlateCenterLocal();
}

eng::Vec3 ShieldModel::Normal(const eng::Quat& rot) { return rot * eng::k_Forward; }

eng::Vec3 ShieldModel::Com(eng::Vec3 pos, const eng::Quat& rot, const ShieldDefinition& d) {
    return pos + rot * d.centerOfMass;
}

float ShieldModel::PointDistance(eng::Vec3 p, eng::Vec3 c, eng::Vec3 n, float radius, float halfThickness,
                                 eng::Vec3& closest) {
    const eng::Vec3 v = p - c;
    const float h = eng::Dot(v, n);
    // The offset splits into a height along the normal and an in-plane part, each limited on its
    // own. With radius 0.3 and half thickness 0.01, a point 0.05 up and 0.5 out gets a closest
    // point 0.01 up and 0.3 out, about 0.2 away.
    eng::Vec3 w = v - n * h;
    const float hc = eng::Clamp(h, -halfThickness, halfThickness);
    const float wl = eng::Length(w);
    if (wl > radius) w *= radius / wl;
    closest = c + n * hc + w;
    return eng::Length(p - closest);
}

PlateDistance ShieldModel::SegmentDistance(eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 n, float radius,
                                           float halfThickness) {
    PlateDistance out;
    const float da = eng::Dot(a - c, n);
    const float db = eng::Dot(b - c, n);
    // A segment that pierces the disc gets an exact 0 here; on a very thin plate the search below
    // would only come near it. Heights of 0.3 and -0.1 give t = 0.75.
    if ((da > 0.0f) != (db > 0.0f) && std::fabs(da - db) > k_ParallelHeights) {
        const float t = eng::Clamp01(da / (da - db));
        const eng::Vec3 x = a + (b - a) * t;
        if (eng::LengthSquared(x - c) <= radius * radius) {
            out.onSegment = x;
            out.onPlate = x;
            out.distance = 0.0f;
            return out;
        }
    }
    auto distAt = [&](float t) {
        eng::Vec3 unused;
        return PointDistance(a + (b - a) * eng::Clamp01(t), c, n, radius, halfThickness, unused);
    };
    float lo = 0.0f;
    float hi = 1.0f;
    // Distance to a convex solid is convex along a straight line, so dropping the outer third next
    // to the larger probe keeps a minimum between lo and hi.
    for (int i = 0; i < k_TernaryIterations; ++i) {
        const float third = (hi - lo) / 3.0f;
        const float m1 = lo + third;
        const float m2 = hi - third;
        if (distAt(m1) < distAt(m2)) {
            hi = m2;
        } else {
            lo = m1;
        }
    }
    const float t = eng::Clamp01((lo + hi) * 0.5f);
    out.onSegment = a + (b - a) * t;
    out.distance = PointDistance(out.onSegment, c, n, radius, halfThickness, out.onPlate);
    return out;
}

PlateCrossing ShieldModel::SegmentCrossed(eng::Vec3 a0, eng::Vec3 b0, eng::Vec3 a1, eng::Vec3 b1, eng::Vec3 c0,
                                          eng::Vec3 n0, eng::Vec3 c1, eng::Vec3 n1, float radius, int samples) {
    PlateCrossing out;
    out.sideNormal = n1;
    // Two samples at least keep count - 1 above zero. Five would sit at 0, 0.25, 0.5, 0.75 and 1.
    const int count = samples > 2 ? samples : 2;
    for (int k = 0; k < count; ++k) {
        const float s = eng::Clamp01(static_cast<float>(k) / static_cast<float>(count - 1));
        const eng::Vec3 p0 = eng::LerpUnclamped(a0, b0, s);
        const eng::Vec3 p1 = eng::LerpUnclamped(a1, b1, s);
        const float h0 = eng::Dot(p0 - c0, n0);
        const float h1 = eng::Dot(p1 - c1, n1);
        if ((h0 > 0.0f) == (h1 > 0.0f) || std::fabs(h0 - h1) < k_ParallelHeights) continue;
        // Each height is taken against the plate's pose at that end of the step, so the plate's
        // own motion counts too. Going from 0.03 to -0.01 gives u = 0.75. Opposite sides keep u
        // within 0..1, which lets 2 stand for no crossing.
        const float u = h0 / (h0 - h1);
        if (u >= out.tCross) continue;  // an earlier crossing already won
        const float uc = eng::Clamp01(u);
        const eng::Vec3 n = eng::Normalized(eng::LerpUnclamped(n0, n1, uc));
        const eng::Vec3 p = eng::LerpUnclamped(p0, p1, uc);
        const eng::Vec3 c = eng::LerpUnclamped(c0, c1, uc);
        eng::Vec3 e = p - c;
        e -= n * eng::Dot(e, n);
        // A pass outside the rim leaves tCross untouched, so a later sample can still register a
        // crossing.
        if (eng::LengthSquared(e) > radius * radius) continue;
        out.tCross = u;
        out.point = p;
        out.sideNormal = h0 > 0.0f ? n : -n;
    }
    out.crossed = out.tCross <= 1.0f;
    return out;
}

}  // namespace qm
