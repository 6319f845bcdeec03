/*
 * Answers distance, ray, crossing and rotation questions with closed-form arithmetic and no shared
 * state. RayCapsule solves the cylinder itself and leaves the rounded ends to RaySphere.
 * SegmentsCrossed runs SegmentSegment on both samples and once more at the estimated moment of
 * contact. Degenerate input such as a zero-length segment, a parallel ray or a tiny time step is
 * caught before the division it would spoil.
 */
#include "game/core/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/Scalar.h"

namespace qm {

namespace {

constexpr float k_DegenerateSegmentSq = 1e-12f;  // m²; a shorter segment is its first end
constexpr float k_CapsuleEpsilon = 1e-10f;       // below this the capsule body test is unstable
constexpr float k_ParallelSlab = 1e-9f;          // a smaller direction component never leaves the slab
constexpr float k_SameSide = 1e-6f;              // m; closer than this the sides are unknown
constexpr float k_EndMargin = 0.002f;            // share of a segment: a crossing this near an end is a touch
constexpr float k_MinAngle = 1e-4f;              // degrees; a smaller turn is no turn
constexpr float k_MinAxis = 1e-5f;               // an axis this short has no direction
constexpr float k_MinStep = 1e-6f;               // s
constexpr float k_MinQuatLength = 1e-4f;

constexpr float k_Infinity = std::numeric_limits<float>::infinity();

}  // namespace

eng::Vec3 Geometry::ClosestPointOnSegment(eng::Vec3 p, eng::Vec3 a, eng::Vec3 b) {
    const eng::Vec3 ab = b - a;
    const float abab = glm::dot(ab, ab);
    if (abab < k_DegenerateSegmentSq) return a;
    return a + ab * eng::Clamp(glm::dot(p - a, ab) / abab, 0.0f, 1.0f);
}

// Solves the quadratic for the nearer root, leaving out the squared length of the direction, so a
// direction that is not unit length gives wrong distances. From 5 m away toward a radius of 1, b
// is -5, disc is 25 - 24 = 1 and t is 4. From inside the sphere the nearer root is negative, hence
// false.
bool Geometry::RaySphere(eng::Vec3 origin, eng::Vec3 direction, eng::Vec3 center, float radius, float& t) {
    const eng::Vec3 m = origin - center;
    const float b = glm::dot(direction, m);
    const float disc = b * b - (glm::dot(m, m) - radius * radius);
    if (disc < 0.0f) {
        t = 0.0f;
        return false;
    }
    t = -b - std::sqrt(disc);
    return t >= 0.0f;
}

bool Geometry::RayCapsule(eng::Vec3 origin, eng::Vec3 direction, eng::Vec3 pa, eng::Vec3 pb, float radius, float& t) {
    float best = k_Infinity;
    const eng::Vec3 ba = pb - pa;
    const eng::Vec3 oa = origin - pa;
    const float baba = glm::dot(ba, ba);
    const float bard = glm::dot(ba, direction);
    const float baoa = glm::dot(ba, oa);
    const float rdoa = glm::dot(direction, oa);
    const float oaoa = glm::dot(oa, oa);
    const float k2 = baba - bard * bard;
    // The body is only tried when the axis has a length and the ray is not along it; the caps
    // answer the rest.
    if (baba > k_CapsuleEpsilon && k2 > k_CapsuleEpsilon) {
        const float k1 = baba * rdoa - baoa * bard;
        const float k0 = baba * oaoa - baoa * baoa - radius * radius * baba;
        const float h = k1 * k1 - k2 * k0;
        if (h >= 0.0f) {
            const float tBody = (-k1 - std::sqrt(h)) / k2;
            // Position along the axis scaled by baba, so 0 to baba spans the two ends. For an axis
            // from (0,0,0) to (0,2,0), radius 0.5, and a ray from (-3,1,0) along +x, tBody is (12
            // - 2) / 4 = 2.5 and y is 2, within 0 to 4.
            const float y = baoa + tBody * bard;
            if (tBody >= 0.0f && y > 0.0f && y < baba) best = tBody;
        }
    }
    // RaySphere writes its output even on a miss, so it gets its own variable rather than best.
    float tCap = 0.0f;
    if (RaySphere(origin, direction, pa, radius, tCap) && tCap < best) best = tCap;
    if (RaySphere(origin, direction, pb, radius, tCap) && tCap < best) best = tCap;
    // On a miss this is infinity, not 0 as in the other ray tests' early exits.
    t = best;
    return std::isfinite(best);
}

// Intersects the ray's intervals between the three pairs of faces: the latest entry and the
// earliest exit bound the hit. With half extents of 1 and a ray from (-3,0,0) along +x, the x
// faces give 2 and 4, so t is 2 and the normal is (-1,0,0).
bool Geometry::RayAabb(eng::Vec3 origin, eng::Vec3 direction, eng::Vec3 halfExtents, float& t, eng::Vec3& normal) {
    float tMin = -k_Infinity;
    float tMax = k_Infinity;
    int entryAxis = -1;
    float entrySign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float o = origin[i];
        const float d = direction[i];
        const float h = halfExtents[i];
        if (std::abs(d) < k_ParallelSlab) {
            if (o < -h || o > h) {
                t = 0.0f;
                normal = eng::k_Zero3;
                return false;
            }
            continue;
        }
        const float t1 = (-h - o) / d;
        const float t2 = (h - o) / d;
        const float near = std::min(t1, t2);
        // Strictly greater, so a ray meeting an edge or corner keeps the normal of the lower axis.
        if (near > tMin) {
            entryAxis = i;
            entrySign = t1 > t2 ? 1.0f : -1.0f;  // the face whose outward normal meets the ray
            tMin = near;
        }
        tMax = std::min(tMax, std::max(t1, t2));
        if (tMin > tMax) {
            t = 0.0f;
            normal = eng::k_Zero3;
            return false;
        }
    }
    t = tMin;
    normal = eng::k_Zero3;
    // No entry axis means every direction component was near zero. A negative tMin means the
    // origin is inside or the box is behind; t keeps that value although the answer is false.
    if (entryAxis < 0 || tMin < 0.0f) return false;
    normal[entryAxis] = entrySign;
    return true;
}

SegmentClosest Geometry::SegmentSegment(eng::Vec3 p1, eng::Vec3 q1, eng::Vec3 p2, eng::Vec3 q2) {
    const eng::Vec3 u = q1 - p1;
    const eng::Vec3 v = q2 - p2;
    const auto [s, t] = ClosestSegmentParameters(u, v, p1 - p2);
    SegmentClosest result;
    result.c1 = p1 + u * s;
    result.c2 = p2 + v * t;
    result.distance = glm::length(result.c1 - result.c2);
    result.s = s;
    result.t = t;
    return result;
}

float Geometry::SegmentSegment(eng::Vec3 p1, eng::Vec3 q1, eng::Vec3 p2, eng::Vec3 q2, eng::Vec3& c1, eng::Vec3& c2) {
    const SegmentClosest closest = SegmentSegment(p1, q1, p2, q2);
    c1 = closest.c1;
    c2 = closest.c2;
    return closest.distance;
}

SegmentCrossing Geometry::SegmentsCrossed(eng::Vec3 a0, eng::Vec3 a1, eng::Vec3 b0, eng::Vec3 b1, eng::Vec3 c0,
                                          eng::Vec3 c1, eng::Vec3 d0, eng::Vec3 d1, float tolerance) {
    SegmentCrossing result;
    const SegmentClosest before = SegmentSegment(a0, a1, b0, b1);
    const SegmentClosest after = SegmentSegment(c0, c1, d0, d1);
    const eng::Vec3 sep0 = before.c1 - before.c2;
    const float dist0 = glm::length(sep0);
    if (dist0 < k_SameSide) return result;
    const eng::Vec3 sep1 = after.c1 - after.c2;
    // The separation must reverse for a crossing; a zero product, as when the segments end up
    // touching, does not count.
    if (glm::dot(sep0, sep1) >= 0.0f) return result;
    auto inside = [](float u) { return u > k_EndMargin && u < 1.0f - k_EndMargin; };
    if (!inside(before.s) || !inside(before.t) || !inside(after.s) || !inside(after.t)) return result;

    // Assume the gap closed at a steady rate: it took dist0 to reach the other and k beyond.
    const eng::Vec3 n = -sep0 / dist0;
    // With a gap of 0.03 before and 0.01 beyond, tCross is 0.03 / 0.04 = 0.75.
    const float k = std::max(glm::dot(n, sep1), k_SameSide);
    const float tCross = eng::Clamp(dist0 / (dist0 + k), 0.0f, 1.0f);
    // The ends are moved in straight lines to that moment, and the segments must really be within
    // tolerance there; opposite separations alone do not prove they met.
    const SegmentClosest met = SegmentSegment(eng::LerpUnclamped(a0, c0, tCross), eng::LerpUnclamped(a1, c1, tCross),
                                              eng::LerpUnclamped(b0, d0, tCross), eng::LerpUnclamped(b1, d1, tCross));
    if (met.distance > tolerance) return result;
    result.crossed = true;
    result.tCross = tCross;
    result.point = (met.c1 + met.c2) * 0.5f;
    result.normalAtoB = n;
    return result;
}

eng::Vec3 Geometry::AngularVelocity(const eng::Quat& from, const eng::Quat& to, float dt) {
    if (dt <= k_MinStep) return eng::k_Zero3;
    eng::Quat q = to * eng::Inverse(from);
    // q and -q are the same rotation; a non-negative w picks the turn of at most 180 degrees.
    if (q.w < 0.0f) q = eng::Quat(-q.x, -q.y, -q.z, -q.w);
    // A broken rotation turns nothing, rather than spreading NaN into the physics.
    if (!IsFinite(q)) return eng::k_Zero3;
    // Rounding can push w just past 1, which would make acos and the square root below return NaN.
    const float w = eng::Clamp(q.w, -1.0f, 1.0f);
    float degrees = 2.0f * std::acos(w) * eng::k_RadToDeg;
    const float sinHalf = std::sqrt(1.0f - w * w);
    if (sinHalf <= 0.0f || degrees < k_MinAngle) return eng::k_Zero3;
    eng::Vec3 axis = eng::Vec3(q.x, q.y, q.z) / sinHalf;
    if (degrees > 180.0f) degrees -= 360.0f;
    const float axisLength = glm::length(axis);
    axis = axisLength > k_MinAxis ? axis / axisLength : eng::k_Zero3;
    return axis * (degrees * eng::k_DegToRad / dt);
}

float Geometry::Smooth01(float edge0, float edge1, float x) {
    // The tolerance grows with the edges, and its tiny floor keeps two edges at 0 on the step
    // branch instead of dividing 0 by 0.
    const float eps =
        std::max(std::max(std::abs(edge0), std::abs(edge1)) * 1e-6f, 8.0f * std::numeric_limits<float>::denorm_min());
    if (std::abs(edge1 - edge0) < eps) return x >= edge1 ? 1.0f : 0.0f;
    const float t = eng::Clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    // For edges 2 and 4, x = 2.5 gives t = 0.25 and a result of 0.15625.
    return t * t * (3.0f - 2.0f * t);
}

bool Geometry::IsFinite(eng::Vec3 v) { return eng::IsFinite(v); }

bool Geometry::IsFinite(const eng::Quat& q) { return eng::IsFinite(q); }

bool Geometry::TryNormalize(eng::Quat& q) {
    if (!IsFinite(q)) return false;
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Checked before q is written, so a refused rotation keeps its old value.
    if (length < k_MinQuatLength) return false;
    q = eng::Quat(q.x / length, q.y / length, q.z / length, q.w / length);
    return true;
}

}  // namespace qm
