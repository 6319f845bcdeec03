/*
 * Checks the pure geometry functions used for hits and motion: closest points, ray entries into
 * spheres, capsules and boxes, blades crossing during a step, angular velocity, smoothing and
 * finiteness. Most tests run a table of named cases whose results can be worked out by hand, and
 * the name is printed when a row fails. Much of each table covers degenerate input, such as
 * segments of no length, rays starting inside a shape, zero time and NaN, where the functions must
 * return a defined result.
 */
#include "game/core/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/Scalar.h"

namespace qm {
namespace {

using eng::Vec3;

constexpr float k_Tol = 1e-5f;
constexpr float k_NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float k_Inf = std::numeric_limits<float>::infinity();

// A tolerance of 0 demands exact equality, which some callers use for results that must be written
// as plain constants or copied unchanged.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST(Geometry, ClosestPointOnSegment) {
    struct Case {
        const char* name;
        Vec3 p, a, b, expected;
    };
    // In the degenerate row 3.0000001f rounds to 3.0f, so both ends coincide. The answer must be
    // that point and not the NaN of a division by zero length.
    const Case cases[] = {
        {"inside", {0.3f, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0.3f, 0, 0}},
        {"before a", {-2, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
        {"beyond b", {5, -1, 2}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}},
        {"degenerate", {5, 5, 5}, {1, 2, 3}, {1, 2, 3.0000001f}, {1, 2, 3}},
    };
    for (const Case& c : cases) ExpectNear(Geometry::ClosestPointOnSegment(c.p, c.a, c.b), c.expected, k_Tol, c.name);
}

TEST(Geometry, RaySphereAndCapsule) {
    // Both tables share this struct. For a sphere pa is the centre and pb is unused; for a capsule
    // they are the ends of its axis.
    struct Case {
        const char* name;
        Vec3 origin, direction, pa, pb;
        float radius;
        bool hit;
        float t;  // checked when finite
    };
    const Vec3 lo{0, -0.5f, 0};
    const Vec3 hi{0, 0.5f, 0};
    // From x = -1 a sphere of radius 0.25 at the origin is entered at 0.75. A refused ray still
    // writes t: 0 when its line misses, or the negative entry when the origin is inside or past
    // the sphere, as in -0.1 - 0.25 = -0.35.
    const Case sphere[] = {
        {"hit", {-1, 0, 0}, {1, 0, 0}, {}, {}, 0.25f, true, 0.75f},
        {"miss writes zero", {-1, 1, 0}, {1, 0, 0}, {}, {}, 0.25f, false, 0.0f},
        // From inside the entry lies behind the origin.
        {"inside", {0.1f, 0, 0}, {1, 0, 0}, {}, {}, 0.25f, false, -0.35f},
        {"behind", {1, 0, 0}, {1, 0, 0}, {}, {}, 0.25f, false, -1.25f},
    };
    for (const Case& c : sphere) {
        // The odd starting value shows that t is written even when the answer is false.
        float t = 99.0f;
        EXPECT_EQ(Geometry::RaySphere(c.origin, c.direction, c.pa, c.radius, t), c.hit) << c.name;
        EXPECT_NEAR(t, c.t, k_Tol) << c.name;
    }
    // The upper cap is centred at y = 0.5, so a ray at 0.55 passes 0.05 off centre and enters
    // sqrt(0.01 - 0.0025), about 0.087, before x = 0. Along the axis the surface lies at 0.6,
    // giving 2 - 0.6 = 1.4. An infinite t marks rows where only the refusal is checked, so callers
    // should not read t after a miss.
    const Case capsule[] = {
        {"body", {-1, 0.2f, 0}, {1, 0, 0}, lo, hi, 0.1f, true, 0.9f},
        {"upper cap", {-1, 0.55f, 0}, {1, 0, 0}, lo, hi, 0.1f, true, 1.0f - std::sqrt(0.0075f)},
        {"along the axis meets the near cap", {0, -2, 0}, {0, 1, 0}, lo, hi, 0.1f, true, 1.4f},
        {"along the axis from above", {0, 2, 0}, {0, -1, 0}, lo, hi, 0.1f, true, 1.4f},
        {"beside", {-1, 0, 0.2f}, {1, 0, 0}, lo, hi, 0.1f, false, k_Inf},
        {"past the cap", {-1, 0.65f, 0}, {1, 0, 0}, lo, hi, 0.1f, false, k_Inf},
        {"inside", {0, 0, 0}, {1, 0, 0}, lo, hi, 0.1f, false, k_Inf},
        {"point capsule", {-1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0.1f, true, 0.9f},
    };
    for (const Case& c : capsule) {
        float t = 99.0f;
        EXPECT_EQ(Geometry::RayCapsule(c.origin, c.direction, c.pa, c.pb, c.radius, t), c.hit) << c.name;
        if (std::isfinite(c.t)) {
            EXPECT_NEAR(t, c.t, k_Tol) << c.name;
        }
    }
}

TEST(Geometry, RayAabb) {
    struct Case {
        const char* name;
        Vec3 origin, direction;
        bool hit;
        float t;
        Vec3 normal;
    };
    // Half sizes of a box centred on the origin.
    const Vec3 h{0.1f, 0.2f, 0.3f};
    const float diagonal = std::sqrt(0.5f);
    // The ray is inside only once it has entered every slab, so the latest entry decides. On the
    // diagonal, y is entered after 0.8 / 0.707 = 1.13 and x after 0.9 / 0.707 = 1.27, hence the x
    // face. A refusal writes a zero normal, even where t holds a negative entry.
    const Case cases[] = {
        {"from -x", {-1, 0, 0}, {1, 0, 0}, true, 0.9f, {-1, 0, 0}},
        {"from +y", {0, 1, 0}, {0, -1, 0}, true, 0.8f, {0, 1, 0}},
        {"from +z", {0.05f, 0.1f, 2}, {0, 0, -1}, true, 1.7f, {0, 0, 1}},
        {"diagonal enters by x", {-1, -1, 0}, {diagonal, diagonal, 0}, true, 0.9f / diagonal, {-1, 0, 0}},
        {"parallel outside the slab", {-1, 0.5f, 0}, {1, 0, 0}, false, 0.0f, {0, 0, 0}},
        {"passes beside", {-1, -1, 0}, {diagonal, -diagonal, 0}, false, 0.0f, {0, 0, 0}},
        {"inside", {0, 0, 0}, {1, 0, 0}, false, -0.1f, {0, 0, 0}},
        {"behind", {1, 0, 0}, {1, 0, 0}, false, -1.1f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        float t = 99.0f;
        Vec3 normal{9, 9, 9};
        EXPECT_EQ(Geometry::RayAabb(c.origin, c.direction, h, t, normal), c.hit) << c.name;
        EXPECT_NEAR(t, c.t, k_Tol) << c.name;
        ExpectNear(normal, c.normal, 0.0f, c.name);
    }
    // No direction at all inside the box: no face is entered.
    float t = 0.0f;
    // A zero direction is parallel to all three slabs, so there is no entry to take a normal from;
    // t is left unchecked.
    Vec3 normal{9, 9, 9};
    EXPECT_FALSE(Geometry::RayAabb({0, 0, 0}, {0, 0, 0}, h, t, normal));
    ExpectNear(normal, {0, 0, 0}, 0.0f, "still");
}

TEST(Geometry, SegmentSegment) {
    struct Case {
        const char* name;
        Vec3 p1, q1, p2, q2;
        float distance, s, t;
        Vec3 c1, c2;
    };
    // s and t run from 0 to 1 along each segment: in the skew row x = 0.5 on a segment from -1 to
    // 1 gives s = 0.75. The parallel segments are equally close from x = 0.5 to 1, and the
    // expected pair is the one at the second segment's start, t = 0. A segment of no length
    // reports parameter 0.
    const Case cases[] = {
        {"skew", {-1, 0, 0}, {1, 0, 0}, {0.5f, -1, 1}, {0.5f, 1, 1}, 1.0f, 0.75f, 0.5f, {0.5f, 0, 0}, {0.5f, 0, 1}},
        {"parallel", {0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, {2, 1, 0}, 1.0f, 0.5f, 0.0f, {0.5f, 0, 0}, {0.5f, 1, 0}},
        {"two points", {1, 2, 3}, {1, 2, 3}, {0, 2, 3}, {0, 2, 3}, 1.0f, 0.0f, 0.0f, {1, 2, 3}, {0, 2, 3}},
        {"first a point", {0, 1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, 1.0f, 0.0f, 0.5f, {0, 1, 0}, {0, 0, 0}},
        {"second a point",
         {-1, 0, 0},
         {1, 0, 0},
         {3, 1, 0},
         {3, 1, 0},
         std::sqrt(5.0f),
         1.0f,
         0.0f,
         {1, 0, 0},
         {3, 1, 0}},
        {"beyond both ends",
         {0, 0, 0},
         {1, 0, 0},
         {2, 1, 0},
         {3, 2, 0},
         std::sqrt(2.0f),
         1.0f,
         0.0f,
         {1, 0, 0},
         {2, 1, 0}},
        {"crossing", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 3, 0}, 0.0f, 0.5f, 0.25f, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const SegmentClosest r = Geometry::SegmentSegment(c.p1, c.q1, c.p2, c.q2);
        EXPECT_NEAR(r.distance, c.distance, k_Tol) << c.name;
        EXPECT_NEAR(r.s, c.s, k_Tol) << c.name;
        EXPECT_NEAR(r.t, c.t, k_Tol) << c.name;
        ExpectNear(r.c1, c.c1, k_Tol, c.name);
        ExpectNear(r.c2, c.c2, k_Tol, c.name);
        Vec3 c1;
        Vec3 c2;
        // The overload with output points must agree with the struct version exactly, not just
        // within tolerance.
        EXPECT_EQ(Geometry::SegmentSegment(c.p1, c.q1, c.p2, c.q2, c1, c2), r.distance) << c.name;
        ExpectNear(c1, r.c1, 0.0f, c.name);
        ExpectNear(c2, r.c2, 0.0f, c.name);
    }
}

TEST(Geometry, SegmentsCrossed) {
    // Blade A lies still along x; blade B, upright along y, moves past it from z = -1.
    const Vec3 a0{-1, 0, 0};
    const Vec3 a1{1, 0, 0};
    struct Case {
        const char* name;
        Vec3 b0, b1, d0, d1;
        float tolerance;
        bool crossed;
        float tCross;
    };
    // B going from z = -1 to 1 meets A at 0.5, and going on to 3 at 0.25. In the tilting rows B's
    // closest point ends 20/37 beyond A, so the estimate is 1 / (1 + 20/37) = 37/57. The blades
    // are then about 0.51 apart, which fails a tolerance of 0.1 and passes 0.6. Starting in
    // contact is no crossing, since B was never on the other side.
    const Case cases[] = {
        {"straight through", {0.2f, -1, -1}, {0.2f, 1, -1}, {0.2f, -1, 1}, {0.2f, 1, 1}, 0.01f, true, 0.5f},
        {"further beyond", {0.2f, -1, -1}, {0.2f, 1, -1}, {0.2f, -1, 3}, {0.2f, 1, 3}, 0.01f, true, 0.25f},
        {"stops short", {0.2f, -1, -1}, {0.2f, 1, -1}, {0.2f, -1, -0.5f}, {0.2f, 1, -0.5f}, 0.01f, false, 0.0f},
        {"touching before", {0.2f, -1, 0}, {0.2f, 1, 0}, {0.2f, -1, 1}, {0.2f, 1, 1}, 0.01f, false, 0.0f},
        // At 0.001 of A's length from its end: a touch, not a crossing.
        {"at an end", {-0.998f, -1, -1}, {-0.998f, 1, -1}, {-0.998f, -1, 1}, {-0.998f, 1, 1}, 0.01f, false, 0.0f},
        {"at the other's end", {0.2f, 0, -1}, {0.2f, 2, -1}, {0.2f, 0, 1}, {0.2f, 2, 1}, 0.01f, false, 0.0f},
        // B tilts as it passes, so at the estimated moment it is still half a metre away.
        {"tilting, near miss", {0, -1, -1}, {0, 1, -1}, {0, -1, 0.2f}, {0, 1, 3}, 0.1f, false, 0.0f},
        {"tilting, within reach", {0, -1, -1}, {0, 1, -1}, {0, -1, 0.2f}, {0, 1, 3}, 0.6f, true, 37.0f / 57.0f},
    };
    for (const Case& c : cases) {
        // The first four points are both blades before the step and the next four after it; A is
        // passed twice because it does not move.
        const SegmentCrossing r = Geometry::SegmentsCrossed(a0, a1, c.b0, c.b1, a0, a1, c.d0, c.d1, c.tolerance);
        EXPECT_EQ(r.crossed, c.crossed) << c.name;
        EXPECT_NEAR(r.tCross, c.tCross, 1e-4f) << c.name;
        if (!r.crossed) {
            // Without a crossing the result keeps fixed values, a zero point and an upward normal,
            // so the normal alone says nothing about a hit.
            ExpectNear(r.point, {0, 0, 0}, 0.0f, c.name);
            ExpectNear(r.normalAtoB, {0, 1, 0}, 0.0f, c.name);
        } else {
            // The normal points from A to the side B came from, here -z, and not along B's motion.
            ExpectNear(r.normalAtoB, {0, 0, -1}, k_Tol, c.name);
        }
    }
    const SegmentCrossing through =
        Geometry::SegmentsCrossed(a0, a1, cases[0].b0, cases[0].b1, a0, a1, cases[0].d0, cases[0].d1, 0.01f);
    ExpectNear(through.point, {0.2f, 0, 0}, k_Tol, "meeting point");
}

TEST(Geometry, AngularVelocity) {
    struct Case {
        const char* name;
        eng::Quat from, to;
        float dt;
        Vec3 expected;
    };
    const eng::Quat tilted = eng::AngleAxis(90.0f, eng::k_Right);
    // A quarter turn in 0.5 s is (pi / 2) / 0.5 = pi radians per second. 270 degrees counts as
    // -90, so the sign flips. The negated quaternion has w = -cos(22.5 degrees) and stands for a
    // turn of +45 degrees, hence pi / 4 over one second. A step of 1e-7 s gives zero rather than a
    // huge speed.
    const Case cases[] = {
        {"quarter turn about y", eng::Quat::Identity(), eng::AngleAxis(90.0f, eng::k_Up), 0.5f, {0, eng::k_Pi, 0}},
        {"270 degrees goes the short way",
         eng::Quat::Identity(),
         eng::AngleAxis(270.0f, eng::k_Up),
         0.5f,
         {0, -eng::k_Pi, 0}},
        // The turn is measured in the world: applied after `from`.
        {"from a tilted start", tilted, eng::AngleAxis(90.0f, eng::k_Up) * tilted, 0.5f, {0, eng::k_Pi, 0}},
        {"negated target is the same rotation",
         eng::Quat::Identity(),
         eng::Quat(0, -0.38268343f, 0, -0.9238795f),
         1.0f,
         {0, eng::k_Pi / 4.0f, 0}},
        {"no time", eng::Quat::Identity(), eng::AngleAxis(90.0f, eng::k_Up), 1e-7f, {0, 0, 0}},
        {"no turn", tilted, tilted, 0.1f, {0, 0, 0}},
        {"not a number", eng::Quat::Identity(), eng::Quat(k_NaN, 0, 0, 1), 0.1f, {0, 0, 0}},
    };
    for (const Case& c : cases) ExpectNear(Geometry::AngularVelocity(c.from, c.to, c.dt), c.expected, 1e-4f, c.name);
}

TEST(Geometry, Smooth01) {
    struct Case {
        float edge0, edge1, x, expected;
    };
    // The curve is u * u * (3 - 2u): 0.25 gives 0.0625 * 2.5 = 0.15625. Edges in falling order
    // work too, as 1 to 0 at 0.25 makes u = 0.75 and 0.84375. Equal edges become a step that is
    // already 1 at the edge itself. In the last row the edges are so close that they also count as
    // a step: x lies past edge0, where the curve would give about 0.16, but 0 is expected.
    const Case cases[] = {
        {0.5f, 0.5f, 0.5f, 1.0f},
        {0.5f, 0.5f, 0.49f, 0.0f},
        {0, 0, 0, 1.0f},
        {0, 0, -1e-30f, 0.0f},
        {0, 1, 0.5f, 0.5f},
        {0, 1, 0.25f, 0.15625f},
        {0, 1, -1, 0.0f},
        {0, 1, 2, 1.0f},
        {1, 0, 0.25f, 0.84375f},
        {2, 4, 3, 0.5f},
        {1000, 1000.0005f, 1000.0001f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Geometry::Smooth01(c.edge0, c.edge1, c.x), c.expected, 1e-6f)
            << c.edge0 << " " << c.edge1 << " " << c.x;
    }
}

TEST(Geometry, FiniteAndNormalised) {
    EXPECT_TRUE(Geometry::IsFinite(Vec3(1, -2, 3)));
    EXPECT_FALSE(Geometry::IsFinite(Vec3(1, k_NaN, 3)));
    EXPECT_FALSE(Geometry::IsFinite(Vec3(1, 2, -k_Inf)));
    // Finite is all that is asked: a zero quaternion passes although it is no rotation.
    EXPECT_TRUE(Geometry::IsFinite(eng::Quat(0, 0, 0, 0)));
    EXPECT_FALSE(Geometry::IsFinite(eng::Quat(0, 0, 0, k_Inf)));
    EXPECT_FALSE(Geometry::IsFinite(eng::Quat(k_NaN, 0, 0, 1)));

    struct Case {
        eng::Quat q;
        bool ok;
        eng::Quat expected;  // q itself when refused
    };
    // (0, 3, 0, 4) has length 5 and becomes (0, 0.6, 0, 0.8). A length of 5e-5 is refused along
    // with zero, since dividing by it would mostly magnify rounding errors.
    const Case cases[] = {
        {{0, 0, 0, 2}, true, {0, 0, 0, 1}},          {{0, 3, 0, 4}, true, {0, 0.6f, 0, 0.8f}},
        {{0, 0, 0, 5e-5f}, false, {0, 0, 0, 5e-5f}}, {{0, 0, 0, 0}, false, {0, 0, 0, 0}},
        {{k_Inf, 0, 0, 1}, false, {k_Inf, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        // TryNormalize works in place, so a copy keeps the row intact.
        eng::Quat q = c.q;
        EXPECT_EQ(Geometry::TryNormalize(q), c.ok);
        // A normalised result may be off by rounding, which the dot product allows for. Refused
        // rows are not of unit length and can pass only by equality, which shows that q was left
        // unchanged.
        EXPECT_TRUE(eng::Equal(q, c.expected) || std::abs(eng::Dot(q, c.expected) - 1.0f) < 1e-6f);
    }
}

}  // namespace
}  // namespace qm
