/*
 * Poses authored shapes in the world and checks the geometric queries on them against numbers
 * worked out by hand. The tests build a WorldShape from a ShapeDef, a position and a rotation,
 * then ask it for depths, normals, ray hits and thicknesses. Several shapes are turned a quarter
 * about y, so a query that skipped the change into the shape's own frame would answer for the
 * wrong axis. The last test also cuts a capsule short and blends two poses.
 */
#include "game/core/WorldShape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qm {
namespace {

using eng::Vec3;

constexpr float k_Tol = 1e-5f;

// Compares axis by axis, so the tolerance bounds each component and not the distance between the
// points. A tolerance of 0 asks for exact equality.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Poses at the origin without a turn, so the authored coordinates are also the world coordinates.
WorldShape Posed(const ShapeDef& def) { return WorldShape::FromDef(def, Vec3(0.0f), eng::Quat::Identity()); }

TEST(WorldShape, PosingTakesExtentsFromTheKind) {
    struct Case {
        const char* name;
        ShapeDef def;
        float radius, halfSegment, boundRadius;
        // The ends a and b differ for a capsule with a straight part; for a sphere or a box both
        // lie at the centre.
        Vec3 halfExtents, a, b;
    };
    // A capsule's length includes its caps: 0.3 / 2 - 0.05 leaves a half segment of 0.1, and
    // adding the radius back gives the bound of 0.15. Box sizes are full lengths, so 0.2 becomes a
    // half extent of 0.1. Radii and half extents of zero or less are raised to 0.001, which is why
    // the thin capsule has 0.15 - 0.001 = 0.149.
    const Case cases[] = {
        {"sphere", ShapeDef::Sphere({0, 0.1f, 0}, 0.2f), 0.2f, 0, 0.2f, {}, {0, 0.1f, 0}, {0, 0.1f, 0}},
        {"sphere without radius", ShapeDef::Sphere({}, -1.0f), 0.001f, 0, 0.001f, {}, {}, {}},
        {"capsule", ShapeDef::Capsule({}, 0.05f, 0.3f, {}), 0.05f, 0.1f, 0.15f, {}, {0, -0.1f, 0}, {0, 0.1f, 0}},
        // No longer than its two caps: a sphere.
        {"short capsule", ShapeDef::Capsule({}, 0.05f, 0.08f, {}), 0.05f, 0, 0.05f, {}, {}, {}},
        {"thin capsule",
         ShapeDef::Capsule({}, 0.0f, 0.3f, {}),
         0.001f,
         0.149f,
         0.15f,
         {},
         {0, -0.149f, 0},
         {0, 0.149f, 0}},
        {"box",
         ShapeDef::Box({1, 0, 0}, {0.2f, 0.4f, 0.0f}, {}),
         0,
         0,
         std::sqrt(0.01f + 0.04f + 0.000001f),
         {0.1f, 0.2f, 0.001f},
         {1, 0, 0},
         {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const WorldShape s = Posed(c.def);
        EXPECT_EQ(s.kind, c.def.kind) << c.name;
        EXPECT_NEAR(s.radius, c.radius, k_Tol) << c.name;
        EXPECT_NEAR(s.halfSegment, c.halfSegment, k_Tol) << c.name;
        EXPECT_NEAR(s.boundRadius, c.boundRadius, k_Tol) << c.name;
        ExpectNear(s.halfExtents, c.halfExtents, k_Tol, c.name);
        ExpectNear(s.a, c.a, k_Tol, c.name);
        ExpectNear(s.b, c.b, k_Tol, c.name);
    }
}

TEST(WorldShape, PosingAppliesTheAuthoredRotationInTheBonesFrame) {
    // The bone is turned a quarter about y and stands at (1, 2, 3); the capsule is tipped a
    // quarter about its bone's x and offset along the bone's z.
    const eng::Quat bone = eng::AngleAxis(90.0f, eng::k_Up);
    const ShapeDef def = ShapeDef::Capsule({0, 0, 0.5f}, 0.05f, 0.3f, {90, 0, 0});
    const WorldShape s = WorldShape::FromDef(def, {1, 2, 3}, bone);
    // The bone's quarter turn carries its z to world x, so the offset of 0.5 is added to x: 1 +
    // 0.5 = 1.5.
    ExpectNear(s.center, {1.5f, 2, 3}, k_Tol, "centre");
    // The capsule's up is the bone's z, which the bone's turn carries to world x.
    ExpectNear(s.b - s.a, {0.2f, 0, 0}, k_Tol, "axis");
    ExpectNear(s.TransformPoint(s.InverseTransformPoint({4, 5, 6})), {4, 5, 6}, k_Tol, "round trip");
    // In the shape's own frame the capsule lies along y whatever its pose, so b is at the half
    // segment, 0.3 / 2 - 0.05 = 0.1.
    ExpectNear(s.InverseTransformPoint(s.b), {0, 0.1f, 0}, k_Tol, "local end");
}

TEST(WorldShape, DepthAndContains) {
    struct Case {
        const char* name;
        WorldShape shape;
        Vec3 point;
        // Distance to the surface, positive inside and negative outside.
        float depth;
    };
    const WorldShape box = Posed(ShapeDef::Box({}, {0.2f, 0.4f, 0.6f}, {}));
    const WorldShape sphere = Posed(ShapeDef::Sphere({0, 1, 0}, 0.5f));
    const WorldShape capsule = Posed(ShapeDef::Capsule({}, 0.1f, 1.0f, {}));
    const WorldShape turned =
        WorldShape::FromDef(ShapeDef::Box({}, {0.2f, 0.4f, 0.6f}, {}), {}, eng::AngleAxis(90, eng::k_Up));
    // Inside the box the nearest face decides: its half extents are 0.1, 0.2 and 0.3, so the
    // centre is 0.1 deep. Outside it is the straight distance: the corner case is 0.3 beyond in x
    // and 0.4 beyond in y, which makes 0.5. A capsule measures from the nearest point of its
    // segment, which here ends at y = 0.4, so 0.7 is 0.3 away, less the radius of 0.1.
    const Case cases[] = {
        {"box centre", box, {0, 0, 0}, 0.1f},
        {"beyond the +x face", box, {0.6f, 0, 0}, -0.5f},
        {"near the +z face", box, {0, 0, 0.25f}, 0.05f},
        {"beyond a corner", box, {0.4f, 0.6f, 0.3f}, -0.5f},
        {"on a face", box, {0, 0.2f, 0}, 0.0f},
        // Turned a quarter about y, its long z side lies along world x.
        {"turned box", turned, {0.25f, 0, 0}, 0.05f},
        {"sphere centre", sphere, {0, 1, 0}, 0.5f},
        {"outside sphere", sphere, {0, 2, 0}, -0.5f},
        {"beside the capsule", capsule, {0.3f, 0.2f, 0}, -0.2f},
        {"beyond its end", capsule, {0, 0.7f, 0}, -0.2f},
        {"on its axis", capsule, {0, -0.4f, 0}, 0.1f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.shape.Depth(c.point), c.depth, k_Tol) << c.name;
        // The second argument is a margin that grows the shape, or shrinks it when negative. A
        // point at depth -0.5 is contained with a margin of 0.5001 but not with 0.4999, so the two
        // checks close in on the surface from both sides.
        EXPECT_TRUE(c.shape.Contains(c.point, -c.depth + 1e-4f)) << c.name;
        EXPECT_FALSE(c.shape.Contains(c.point, -c.depth - 1e-4f)) << c.name;
    }
}

TEST(WorldShape, Normal) {
    struct Case {
        const char* name;
        WorldShape shape;
        Vec3 point, normal;
    };
    const eng::Quat quarter = eng::AngleAxis(90, eng::k_Up);
    const WorldShape box = Posed(ShapeDef::Box({}, {0.2f, 0.4f, 0.6f}, {}));
    const WorldShape turned = WorldShape::FromDef(ShapeDef::Box({}, {0.2f, 0.4f, 0.6f}, {}), {}, quarter);
    const WorldShape sphere = WorldShape::FromDef(ShapeDef::Sphere({}, 0.5f), {}, quarter);
    const WorldShape capsule = WorldShape::FromDef(ShapeDef::Capsule({}, 0.1f, 1.0f, {}), {}, quarter);
    // Inside a box the normal is that of the face with the least distance left: at (0.09, 0.01,
    // 0.01) the gaps are 0.01, 0.19 and 0.29, so x wins. Equal gaps go to x before y before z, and
    // a coordinate of zero takes the positive face. These choices keep the answer defined at
    // corners and at the centre.
    const Case cases[] = {
        {"+x face", box, {0.09f, 0.01f, 0.01f}, {1, 0, 0}},
        {"-z face", box, {0.01f, 0.01f, -0.5f}, {0, 0, -1}},
        {"corner ties go to x", box, {0.1f, 0.2f, 0.3f}, {1, 0, 0}},
        {"y and z tie, y wins", box, {0, -0.2f, 0.3f}, {0, -1, 0}},
        {"centre counts as positive x", box, {0, 0, 0}, {1, 0, 0}},
        {"turned box", turned, {0, 0, -0.09f}, {0, 0, -1}},
        {"sphere", sphere, {0, 0, -2}, {0, 0, -1}},
        // At the centre there is no direction: the shape's own forward.
        {"sphere centre", sphere, {0, 0, 0}, {1, 0, 0}},
        {"capsule side", capsule, {0, 0.3f, 1}, {0, 0, 1}},
        {"capsule end", capsule, {0, 2, 0}, {0, 1, 0}},
        {"on the capsule axis", capsule, {0, 0.2f, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) ExpectNear(c.shape.Normal(c.point), c.normal, k_Tol, c.name);
    // The vector has length 5, so it is divided down to (0, 0.6, 0.8).
    ExpectNear(WorldShape::SafeNormal({0, 3, 4}, {9, 9, 9}), {0, 0.6f, 0.8f}, k_Tol, "safe");
    // A vector this short gives no usable direction. The fallback comes back exactly as passed,
    // without being normalised, so a caller must hand in a unit vector if it needs one.
    ExpectNear(WorldShape::SafeNormal({1e-7f, 0, 0}, {9, 9, 9}), {9, 9, 9}, 0.0f, "safe fallback");
}

TEST(WorldShape, Raycast) {
    struct Case {
        const char* name;
        WorldShape shape;
        Vec3 origin, direction;
        // The inflation widens the shape on every side before the ray is tested, and maxDistance
        // limits the distance to that widened surface.
        float maxDistance, inflate;
        bool hit;
        float distance;
        Vec3 normal;
    };
    const eng::Quat quarter = eng::AngleAxis(90, eng::k_Up);
    const WorldShape sphere = Posed(ShapeDef::Sphere({}, 0.5f));
    const WorldShape capsule = Posed(ShapeDef::Capsule({}, 0.1f, 1.0f, {}));
    const WorldShape box = WorldShape::FromDef(ShapeDef::Box({}, {0.2f, 0.4f, 0.6f}, {}), {}, quarter);
    // From x = -2 the sphere of radius 0.5 is met after 1.5, or after 1.4 with an inflation of
    // 0.1. A ray that starts inside the shape, or within its inflation, reports no hit. The turned
    // box has its half width of 0.1 along world z, so the inflated case gives 2 - 0.1 - 0.05 =
    // 1.85.
    const Case cases[] = {
        {"sphere", sphere, {-2, 0, 0}, {1, 0, 0}, 5, 0, true, 1.5f, {-1, 0, 0}},
        {"inflated sphere", sphere, {-2, 0, 0}, {1, 0, 0}, 5, 0.1f, true, 1.4f, {-1, 0, 0}},
        {"out of reach", sphere, {-2, 0, 0}, {1, 0, 0}, 1.4f, 0, false, 0, {}},
        {"from inside", sphere, {0.2f, 0, 0}, {1, 0, 0}, 5, 0, false, 0, {}},
        {"within the inflation", sphere, {-0.55f, 0, 0}, {1, 0, 0}, 5, 0.1f, false, 0, {}},
        {"capsule side", capsule, {0, 0.3f, -1}, {0, 0, 1}, 5, 0, true, 0.9f, {0, 0, -1}},
        {"capsule end", capsule, {0, 2, 0}, {0, -1, 0}, 5, 0, true, 1.5f, {0, 1, 0}},
        {"past the capsule", capsule, {0, 0.3f, -1}, {0, 0, -1}, 5, 0, false, 0, {}},
        // The box's long side lies along world x after the quarter turn.
        {"turned box", box, {-2, 0, 0}, {1, 0, 0}, 5, 0, true, 1.7f, {-1, 0, 0}},
        {"inflated box", box, {0, 0, -2}, {0, 0, 1}, 5, 0.05f, true, 1.85f, {0, 0, -1}},
        {"box out of reach", box, {-2, 0, 0}, {1, 0, 0}, 1.6f, 0, false, 0, {}},
        {"inside the box", box, {0.2f, 0, 0}, {1, 0, 0}, 5, 0, false, 0, {}},
        {"beside the box", box, {-2, 0.3f, 0}, {1, 0, 0}, 5, 0, false, 0, {}},
    };
    for (const Case& c : cases) {
        // Both outputs start from values that no case expects, so a miss has to write zeros into
        // them; leaving them untouched would fail.
        float distance = 99.0f;
        Vec3 normal{9, 9, 9};
        EXPECT_EQ(c.shape.Raycast(c.origin, c.direction, c.maxDistance, c.inflate, distance, normal), c.hit) << c.name;
        EXPECT_NEAR(distance, c.distance, k_Tol) << c.name;
        ExpectNear(normal, c.normal, k_Tol, c.name);
    }
}

TEST(WorldShape, ThicknessTruncationAndLerp) {
    const WorldShape box =
        WorldShape::FromDef(ShapeDef::Box({}, {0.2f, 0.4f, 0.6f}, {}), {}, eng::AngleAxis(90, eng::k_Up));
    EXPECT_NEAR(box.ThicknessAlong({1, 0, 0}), 0.6f, k_Tol);
    EXPECT_NEAR(box.ThicknessAlong({0, 0, 1}), 0.2f, k_Tol);
    // For a box the direction's length scales the result: the height is 0.4, and a vector of
    // length 2 gives 0.8.
    EXPECT_NEAR(box.ThicknessAlong({0, 2, 0}), 0.8f, k_Tol);
    // A capsule answers with its diameter, 2 * 0.1, even along its own axis and for a direction of
    // length 5.
    EXPECT_NEAR(Posed(ShapeDef::Capsule({}, 0.1f, 1.0f, {})).ThicknessAlong({0, 5, 0}), 0.2f, k_Tol);

    // A forearm from (0, -0.4) to (0, 0.4), cut at y = 0.1: the cap now ends at the cut.
    WorldShape arm = Posed(ShapeDef::Capsule({}, 0.1f, 1.0f, {}));
    // The cut point is taken along the axis, so its x of 0.05 has no effect. With a radius of 0.1,
    // b moves to 0.1 - 0.1 = 0, and the centre, half segment and bound follow from the shorter
    // length.
    arm.TruncateCapsule({0.05f, 0.1f, 0});
    EXPECT_NEAR(arm.halfSegment, 0.2f, k_Tol);
    ExpectNear(arm.a, {0, -0.4f, 0}, k_Tol, "a stays");
    ExpectNear(arm.b, {0, 0.0f, 0}, k_Tol, "b");
    ExpectNear(arm.center, {0, -0.2f, 0}, k_Tol, "centre");
    EXPECT_NEAR(arm.boundRadius, 0.3f, k_Tol);
    EXPECT_NEAR(arm.Depth({0, 0.1f, 0}), 0.0f, k_Tol);
    // Cut behind its start: a sphere at the start.
    arm.TruncateCapsule({0, -2, 0});
    // The cut lies below a, so the remaining length is held at zero instead of turning negative.
    EXPECT_EQ(arm.halfSegment, 0.0f);
    ExpectNear(arm.b, arm.a, 0.0f, "collapsed");
    // Cutting has no effect on a shape that is not a capsule.
    WorldShape untouched = box;
    untouched.TruncateCapsule({0, 0, 0});
    ExpectNear(untouched.center, box.center, 0.0f, "box");
    EXPECT_EQ(untouched.boundRadius, box.boundRadius);

    const WorldShape from =
        WorldShape::FromDef(ShapeDef::Capsule({}, 0.1f, 1.0f, {}), {0, 0, 0}, eng::Quat::Identity());
    const WorldShape to =
        WorldShape::FromDef(ShapeDef::Capsule({}, 0.2f, 1.0f, {}), {1, 0, 0}, eng::AngleAxis(90, eng::k_Forward));
    const WorldShape half = WorldShape::Lerp(from, to, 0.5f);
    ExpectNear(half.center, {0.5f, 0, 0}, k_Tol, "half centre");
    // The radius is taken whole from the second shape: 0.2, not the 0.15 halfway between. The half
    // segment follows the same rule.
    EXPECT_EQ(half.radius, to.radius);
    ExpectNear(half.b - half.center, eng::AngleAxis(45, eng::k_Forward) * Vec3(0, to.halfSegment, 0), k_Tol,
               "half axis");
    // Position runs on past the ends; the turn stops at them.
    const WorldShape beyond = WorldShape::Lerp(from, to, 2.0f);
    // At 2.0 the centre has gone twice the way, to x = 2, while the axis is still turned by 90
    // degrees and not by 180.
    ExpectNear(beyond.center, {2, 0, 0}, k_Tol, "beyond centre");
    ExpectNear(beyond.b - beyond.center, to.b - to.center, k_Tol, "beyond axis");
}

}  // namespace
}  // namespace qm
