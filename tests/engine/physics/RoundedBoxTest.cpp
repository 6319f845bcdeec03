// The closed-form closest points of boxes, spheres and capsules against Bullet's general search on
// the same shapes: a wrong corner, edge or depth shows as a distance, normal or point that differs.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "engine/physics/RoundedBox.h"

namespace eng::test {
namespace {

// A test shape: a box, sphere or capsule given by the box its surface is grown around (a point for
// a sphere, a segment along x for a capsule) and by how much.
enum class Kind { Box, Sphere, Capsule };
struct Spec {
    const char* name;
    Kind kind;
    btVector3 core;
    btScalar margin;
};
const Spec k_Box{"box", Kind::Box, btVector3(0.13f, 0.08f, 0.18f), 0.02f};
// A blade's length: thin, with the small margin thin shapes get.
const Spec k_Blade{"blade", Kind::Box, btVector3(0.074f, 0.024f, 0.003f), 0.001f};
const Spec k_Sphere{"sphere", Kind::Sphere, btVector3(0, 0, 0), 0.05f};
const Spec k_Capsule{"capsule", Kind::Capsule, btVector3(0.1f, 0, 0), 0.03f};

std::unique_ptr<btConvexShape> MakeShape(const Spec& spec) {
    switch (spec.kind) {
        case Kind::Box: {
            auto box = std::make_unique<btBoxShape>(spec.core + btVector3(1, 1, 1) * spec.margin);
            box->setMargin(spec.margin);
            return box;
        }
        case Kind::Sphere:
            return std::make_unique<btSphereShape>(spec.margin);
        case Kind::Capsule:
            return std::make_unique<btCapsuleShapeX>(spec.margin, 2 * spec.core.x());
    }
    return nullptr;
}

// How far `point` lies outside the shape's surface (negative inside).
btScalar SurfaceGap(const Spec& spec, const btTransform& frame, const btVector3& point) {
    const btVector3 local = frame.invXform(point);
    btVector3 nearest = local;
    for (int k = 0; k < 3; ++k) nearest[k] = btMax(-spec.core[k], btMin(spec.core[k], local[k]));
    return (local - nearest).length() - spec.margin;
}

btPointCollector Reference(const btConvexShape& a, const btTransform& frameA, const btConvexShape& b,
                           const btTransform& frameB) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver depth;
    btGjkPairDetector detector(&a, &b, &simplex, &depth);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = frameA;
    input.m_transformB = frameB;
    btPointCollector out;
    detector.getClosestPoints(input, out, nullptr);
    return out;
}

btPointCollector Ours(const btConvexShape& a, const btTransform& frameA, const btConvexShape& b,
                      const btTransform& frameB) {
    RoundedBox roundedA;
    RoundedBox roundedB;
    EXPECT_TRUE(RoundedBoxOf(a, frameA, roundedA));
    EXPECT_TRUE(RoundedBoxOf(b, frameB, roundedB));
    btPointCollector out;
    ClosestRoundedBoxes(roundedA, roundedB, out);
    return out;
}

constexpr btScalar k_Tolerance = 2e-4f;       // m; the general search's own precision in floats
constexpr btScalar k_DepthTolerance = 1e-3f;  // m; its depth search is coarser
constexpr btScalar k_PointTolerance = 2e-3f;  // m
constexpr btScalar k_NormalCosine = 0.999f;
constexpr btScalar k_Exact = 2e-5f;  // m; what rounding leaves of a closed form

// How far the shapes stand apart along `n` (from b toward a), by the support points of their
// shapes grown by their margins: negative where their extents along it overlap.
btScalar ApartAlong(const btConvexShape& a, const btTransform& frameA, const btConvexShape& b,
                    const btTransform& frameB, const btVector3& n) {
    const btVector3 lowA = frameA * a.localGetSupportingVertexWithoutMargin(frameA.getBasis().transpose() * -n);
    const btVector3 highB = frameB * b.localGetSupportingVertexWithoutMargin(frameB.getBasis().transpose() * n);
    return (lowA - highB).dot(n) - a.getMargin() - b.getMargin();
}

// Our answer for shapes `a` and `b`, proved and held against the general search's. The shapes
// stand apart along our normal by just our distance, so no pair of their points is nearer; apart,
// our points lie on both surfaces that far from each other, so none is farther. That search stops
// short at times (on an edge a few millimetres from the nearest corner, say) and its depth search
// comes up from below, so ours is never farther apart than its answer, and never much nearer in
// depth. `unique` says the nearest points are one pair (not two faces flat on each other, nor
// nearly so, as random poses may be), so that where the search found the same distance its normal
// and points are ours too.
void Check(const Spec& specA, const btTransform& frameA, const Spec& specB, const btTransform& frameB, bool unique,
           btScalar depthTolerance, const std::string& what) {
    const auto a = MakeShape(specA);
    const auto b = MakeShape(specB);
    const btPointCollector reference = Reference(*a, frameA, *b, frameB);
    const btPointCollector ours = Ours(*a, frameA, *b, frameB);
    ASSERT_TRUE(reference.m_hasResult) << what;
    ASSERT_TRUE(ours.m_hasResult) << what;
    const btVector3& n = ours.m_normalOnBInWorld;
    EXPECT_NEAR(n.length(), 1, 1e-4f) << what;
    EXPECT_NEAR(ApartAlong(*a, frameA, *b, frameB, n), ours.m_distance, k_Exact) << what;
    EXPECT_LE(ours.m_distance, reference.m_distance + k_Tolerance) << what;
    const btVector3 onB = ours.m_pointInWorld;
    const btVector3 onA = onB + n * ours.m_distance;
    if (ours.m_distance >= 0) {
        EXPECT_NEAR(SurfaceGap(specA, frameA, onA), 0, k_Exact) << what;
        EXPECT_NEAR(SurfaceGap(specB, frameB, onB), 0, k_Exact) << what;
        if (unique && std::abs(ours.m_distance - reference.m_distance) < k_Tolerance) {
            EXPECT_GT(n.dot(reference.m_normalOnBInWorld), k_NormalCosine) << what;
            EXPECT_LT((onB - reference.m_pointInWorld).length(), k_PointTolerance) << what;
        }
        return;
    }
    // One of the two points lies on its shape, the other on the plane it presses to.
    EXPECT_TRUE(std::abs(SurfaceGap(specA, frameA, onA)) < k_Exact ||
                std::abs(SurfaceGap(specB, frameB, onB)) < k_Exact)
        << what;
    EXPECT_GT(ours.m_distance, reference.m_distance - depthTolerance) << what;
    if (!unique) return;
    EXPECT_GT(n.dot(reference.m_normalOnBInWorld), k_NormalCosine) << what;
    EXPECT_NEAR(onB.dot(n), reference.m_pointInWorld.dot(n), k_PointTolerance) << what;
}

btTransform Pose(btScalar x, btScalar y, btScalar z, const btVector3& axis = btVector3(0, 1, 0), btScalar angle = 0) {
    return btTransform(btQuaternion(axis, angle), btVector3(x, y, z));
}

TEST(RoundedBoxTest, PosesThatNeedEachFeatureMatchTheGeneralSearch) {
    constexpr btScalar k_Quarter = SIMD_PI / 4;
    struct Case {
        const char* name;
        const Spec& a;
        btTransform frameA;
        const Spec& b;
        btTransform frameB;
        bool unique;
    };
    const Case cases[] = {
        // Two sides flat on each other, apart, touching and pressed in.
        {"parallel faces apart", k_Box, Pose(0, 0, 0), k_Box, Pose(0.4f, 0.05f, 0.1f), false},
        {"parallel faces touching", k_Box, Pose(0, 0, 0), k_Box, Pose(0.3f, 0.05f, 0.1f), false},
        {"parallel faces pressed in", k_Box, Pose(0, 0, 0), k_Box, Pose(0.27f, 0.05f, 0.1f), false},
        {"blade flat on a box", k_Blade, Pose(0, 0.105f, 0, btVector3(1, 0, 0), SIMD_HALF_PI), k_Box, Pose(0, 0, 0),
         false},
        {"blade across a box, square to it", k_Blade, Pose(0.1f, 0.15f, 0, btVector3(0, 1, 0), SIMD_HALF_PI), k_Box,
         Pose(0, 0, 0, btVector3(0, 0, 1), k_Quarter), false},
        // A blade lying flat over a box's corner, across it: neither has a corner over the other,
        // so the nearest points lie where their edges cross, on the far sides of both.
        {"blade flat across a box's corner", k_Blade,
         btTransform(btQuaternion(btVector3(0, 1, 0), k_Quarter) * btQuaternion(btVector3(1, 0, 0), SIMD_HALF_PI),
                     btVector3(-0.11f, 0.114f, -0.16f)),
         k_Box, Pose(0, 0, 0), false},
        // Edge across edge, both turned a quarter about different axes.
        {"edge across edge", k_Box, Pose(0, 0, 0, btVector3(0, 0, 1), k_Quarter), k_Box,
         Pose(0, 0.42f, 0, btVector3(1, 0, 0), k_Quarter), true},
        {"blade edge across a box edge", k_Blade, Pose(0, 0.2f, 0, btVector3(0, 1, 0), 0.3f), k_Box,
         Pose(0, 0, 0, btVector3(1, 0, 0), k_Quarter), true},
        // A corner toward a side, and a corner toward a corner.
        {"corner on a side", k_Box, Pose(0, 0, 0), k_Box, Pose(0, 0.32f, 0, btVector3(1, 1, 0).normalized(), 0.7f),
         true},
        {"corner to corner", k_Box, Pose(0, 0, 0), k_Box, Pose(0.35f, 0.25f, 0.45f), true},
        // Deep in, where the least way apart is clear.
        {"deep overlap", k_Box, Pose(0, 0, 0), k_Box, Pose(0.05f, 0.17f, 0.02f, btVector3(0, 1, 0), 0.2f), false},
        {"blade deep in a box", k_Blade, Pose(0.02f, 0.08f, 0.01f, btVector3(0, 0, 1), 0.3f), k_Box, Pose(0, 0, 0),
         false},
        // The round shapes: a sphere by a side and by a corner, a capsule across a blade and along a side.
        {"sphere by a side", k_Sphere, Pose(0, 0.2f, 0.02f), k_Box, Pose(0, 0, 0), true},
        {"sphere by a corner", k_Sphere, Pose(0.25f, 0.2f, 0.3f), k_Box, Pose(0, 0, 0), true},
        {"sphere sunk in a box", k_Sphere, Pose(0.02f, 0.1f, 0.05f), k_Box, Pose(0, 0, 0), true},
        {"capsule across a blade", k_Capsule, Pose(0.01f, 0.02f, 0.05f, btVector3(0, 1, 0), 1.1f), k_Blade,
         Pose(0, 0, 0), true},
        {"capsule along a side", k_Capsule, Pose(0, 0.16f, 0), k_Box, Pose(0, 0, 0), false},
        {"capsule against a capsule", k_Capsule, Pose(0, 0, 0), k_Capsule,
         Pose(0.05f, 0.1f, 0.02f, btVector3(0, 1, 0), 0.8f), true},
    };
    for (const Case& c : cases) Check(c.a, c.frameA, c.b, c.frameB, c.unique, k_DepthTolerance, c.name);
}

TEST(RoundedBoxTest, RandomPosesMatchTheGeneralSearch) {
    constexpr int k_PosesPerPair = 300;
    // m; among random poses the general depth search falls short by up to this much
    constexpr btScalar k_RandomDepthTolerance = 0.003f;
    const Spec* specs[] = {&k_Box, &k_Blade, &k_Sphere, &k_Capsule};
    std::mt19937 random(20261230);
    std::uniform_real_distribution<float> unit(-1, 1);
    auto turn = [&] {
        btQuaternion q(unit(random), unit(random), unit(random), unit(random));
        return q.length2() > 1e-4f ? q.normalized() : btQuaternion::getIdentity();
    };
    for (const Spec* a : specs) {
        for (const Spec* b : specs) {
            for (int i = 0; i < k_PosesPerPair; ++i) {
                const btTransform frameA(turn(), btVector3(0, 0, 0));
                const btVector3 offset(unit(random), unit(random), unit(random));
                const btTransform frameB(turn(), offset * 0.35f);
                Check(*a, frameA, *b, frameB, false, k_RandomDepthTolerance,
                      std::string(a->name) + " against " + b->name + " pose " + std::to_string(i));
                if (HasFailure()) return;
            }
        }
    }
}

TEST(RoundedBoxTest, OnlyBoxesSpheresAndCapsulesHaveAClosedForm) {
    btConvexHullShape hull;
    hull.addPoint(btVector3(0, 0, 0));
    hull.addPoint(btVector3(1, 0, 0));
    hull.addPoint(btVector3(0, 1, 0));
    hull.addPoint(btVector3(0, 0, 1));
    btCylinderShape cylinder(btVector3(0.1f, 0.2f, 0.1f));
    RoundedBox out;
    EXPECT_FALSE(RoundedBoxOf(hull, btTransform::getIdentity(), out));
    EXPECT_FALSE(RoundedBoxOf(cylinder, btTransform::getIdentity(), out));
}

}  // namespace
}  // namespace eng::test
