#pragma once
// Free functions on points, segments, rays and rotations shared by the combat simulation, the
// checks of received poses and the held-item physics. All are pure and allocate nothing.
// Ray directions are taken as unit vectors; distances along a ray are in units of the direction.

#include <algorithm>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"

namespace qm {

// Where the closest points of two segments lie along them (0..1), for the segments' directions
// u = q1 - p1 and v = q2 - p2 and r = p1 - p2. The core of SegmentSegment, kept inline because the
// combat model's bounds ask it for nearly every guard and step.
struct SegmentParameters {
    float s = 0.0f;
    float t = 0.0f;
};
inline SegmentParameters ClosestSegmentParameters(const eng::Vec3& u, const eng::Vec3& v, const eng::Vec3& r) {
    constexpr float k_Point = 1e-10f;  // m²; a shorter segment is treated as a point
    const float a = glm::dot(u, u);
    const float e = glm::dot(v, v);
    const float f = glm::dot(v, r);
    SegmentParameters p;
    if (a <= k_Point && e <= k_Point) return p;  // both are points
    if (a <= k_Point) {
        p.t = std::clamp(f / e, 0.0f, 1.0f);
        return p;
    }
    const float c = glm::dot(u, r);
    if (e <= k_Point) {
        p.s = std::clamp(-c / a, 0.0f, 1.0f);
        return p;
    }
    const float b = glm::dot(u, v);
    const float denom = a * e - b * b;
    p.s = denom > k_Point ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
    p.t = (b * p.s + f) / e;
    if (p.t < 0.0f) {
        p.t = 0.0f;
        p.s = std::clamp(-c / a, 0.0f, 1.0f);
    } else if (p.t > 1.0f) {
        p.t = 1.0f;
        p.s = std::clamp((b - c) / a, 0.0f, 1.0f);
    }
    return p;
}

struct SegmentClosest {
    float distance = 0.0f;
    eng::Vec3 c1;    // on the first segment
    eng::Vec3 c2;    // on the second segment
    float s = 0.0f;  // where c1 lies on the first segment, 0..1
    float t = 0.0f;  // where c2 lies on the second segment, 0..1
};

struct SegmentCrossing {
    bool crossed = false;
    float tCross = 0.0f;                     // share of the interval at which they met, 0..1
    eng::Vec3 point;                         // where they met
    eng::Vec3 normalAtoB{0.0f, 1.0f, 0.0f};  // from A toward B before they met
};

struct Geometry {
    static eng::Vec3 ClosestPointOnSegment(eng::Vec3 p, eng::Vec3 a, eng::Vec3 b);

    // The entry distance t is written on every path; false for a miss and for an origin inside.
    static bool RaySphere(eng::Vec3 origin, eng::Vec3 direction, eng::Vec3 center, float radius, float& t);
    static bool RayCapsule(eng::Vec3 origin, eng::Vec3 direction, eng::Vec3 pa, eng::Vec3 pb, float radius, float& t);
    // A box centred on the origin of its own frame, ray given in that frame. The normal is the
    // outward normal of the entry face. An origin inside, or a box behind, answers false.
    static bool RayAabb(eng::Vec3 origin, eng::Vec3 direction, eng::Vec3 halfExtents, float& t, eng::Vec3& normal);

    // Closest points of segments p1-q1 and p2-q2.
    static SegmentClosest SegmentSegment(eng::Vec3 p1, eng::Vec3 q1, eng::Vec3 p2, eng::Vec3 q2);
    static float SegmentSegment(eng::Vec3 p1, eng::Vec3 q1, eng::Vec3 p2, eng::Vec3 q2, eng::Vec3& c1, eng::Vec3& c2);

    // Whether segment A (a0-a1, later c0-c1) and segment B (b0-b1, later d0-d1) passed through
    // each other between two samples, as two blades may between physics steps. Touching at an
    // end does not count.
    static SegmentCrossing SegmentsCrossed(eng::Vec3 a0, eng::Vec3 a1, eng::Vec3 b0, eng::Vec3 b1, eng::Vec3 c0,
                                           eng::Vec3 c1, eng::Vec3 d0, eng::Vec3 d1, float tolerance);

    // rad/s turning `from` into `to` in dt seconds, the shorter way round.
    static eng::Vec3 AngularVelocity(const eng::Quat& from, const eng::Quat& to, float dt);

    // Hermite ramp from 0 at edge0 to 1 at edge1 (a falling ramp when edge1 < edge0); a hard step
    // at edge1 when the edges coincide.
    static float Smooth01(float edge0, float edge1, float x);

    static bool IsFinite(eng::Vec3 v);
    static bool IsFinite(const eng::Quat& q);
    // Makes q unit length; false, leaving q alone, when it is not finite or too short.
    static bool TryNormalize(eng::Quat& q);
};

}  // namespace qm
