/*
 * Checks the timing, placement and effect of a knock-down on a posed skeleton. Knockdown::Amount
 * turns a time into a tilt share from 0 to 1, Knockdown::Frame turns that moment and the two foot
 * positions into a pivot, turn and lift, and Knockdown::Apply moves the skeleton by them. The
 * tests take these one at a time, then run a whole knock-down from blow to standing. Apply changes
 * the skeleton it is given, so the tests keep an upright copy to compare with.
 */
#include "game/body/pose/Knockdown.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/Scalar.h"
#include "game/body/pose/BodySolver.h"
#include "support/PoseBuilder.h"

namespace qm {
namespace {

using eng::Vec3;

// downFor covers only the time spent lying, not the fall or the rise. With 0.45 s to fall and 1 s
// to rise, a start of 10 and a downFor of 2 ends at 13.45.
KnockState Knock(double start, float downFor, float yaw) {
    KnockState k;
    k.start = start;
    k.downFor = downFor;
    k.yaw = yaw;
    k.lifeId = 1;
    return k;
}

// The player stands away from the origin, so a pivot wrongly taken at the origin would shift the
// results. The tests therefore compare head movement against the upright pose.
Skeleton Standing(float yaw = 0.0f) {
    const test::PoseBuilder player = test::PoseBuilder().Standing({0.5f, 0.0f, -1.0f}, yaw);
    Skeleton s;
    BodySolver::Solve(player.Build(), player.Config(), s);
    return s;
}

TEST(KnockdownTest, AmountFallsLiesAndRises) {
    const KnockState k = Knock(10.0, 2.0f, 0.0f);
    struct Case {
        double t;
        float expected;
    };
    // The fall eases in with the square of its progress: 10.225 is half of 0.45 s, giving 0.5 *
    // 0.5 = 0.25. The rise starts at 12.45, so 12.95 is 0.5 s into it, and both ends of the
    // knock-down give exactly upright.
    const Case cases[] = {
        {9.0, 0.0f},     {10.0, 0.0f},   {10.225, 0.25f}, {10.45, 1.0f},
        {11.5, 1.0f},    {12.449, 1.0f}, {12.95, 0.5f},  // half-way through the rise
        {k.End(), 0.0f}, {20.0, 0.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(Knockdown::Amount(k, c.t), c.expected, 1e-4f) << "t = " << c.t;
    // A start of 0 means none. Read as a real time, 0.3 s into the fall would give (0.3 / 0.45)² =
    // 0.44 instead of 0.
    EXPECT_EQ(Knockdown::Amount(Knock(0.0, 2.0f, 0.0f), 0.3), 0.0f);  // no knock-down recorded
    EXPECT_NEAR(k.End(), 10.0 + Knockdown::k_FallTime + 2.0 + Knockdown::k_RiseTime, 1e-9);
}

TEST(KnockdownTest, FullTiltTurnsAndLiftsTheBody) {
    const KnockState k = Knock(1.0, 2.0f, 0.0f);
    // One second after the blow the 0.45 s fall is over, so the frame has its full 86 degree tilt
    // and the lift its largest value tested here.
    const std::optional<KnockFrame> f = Knockdown::Frame(k, 2.0, {-0.1f, 0.075f, 0.0f}, {0.1f, 0.075f, 0.0f});
    ASSERT_TRUE(f.has_value());
    float degrees = 0.0f;
    Vec3 axis;
    eng::ToAngleAxis(f->turn, degrees, axis);
    EXPECT_NEAR(degrees, 86.0f, 1e-3f);
    EXPECT_LT(eng::Distance(axis, eng::k_Right), 1e-5f);  // a yaw of 0 turns about +x
    EXPECT_NEAR(f->lift.y, 0.13f * std::sin(86.0f * eng::k_DegToRad), 1e-6f);
    EXPECT_NEAR(f->lift.y, 0.1297f, 1e-4f);
    // The feet are at equal height here, and the pivot sits 0.07 below them.
    EXPECT_EQ(f->pivot, Vec3(0.0f, 0.075f - 0.07f, 0.0f));
}

// The pivot takes the middle of the feet in x and z, but the lower foot's height: x = (-0.1 + 0.3)
// / 2 = 0.1, z = (0.2 - 0.4) / 2 = -0.1, y = 0.075 - 0.07 = 0.005. Averaging the heights too would
// give 0.105.
TEST(KnockdownTest, PivotIsBetweenTheFeetUnderTheLowerOne) {
    const std::optional<KnockFrame> f =
        Knockdown::Frame(Knock(1.0, 2.0f, 0.0f), 1.3, {-0.1f, 0.275f, 0.2f}, {0.3f, 0.075f, -0.4f});
    ASSERT_TRUE(f.has_value());
    EXPECT_NEAR(f->pivot.x, 0.1f, 1e-6f);
    EXPECT_NEAR(f->pivot.z, -0.1f, 1e-6f);
    EXPECT_NEAR(f->pivot.y, 0.005f, 1e-6f);
}

TEST(KnockdownTest, BodyFallsTowardTheRecordedHeading) {
    struct Case {
        float yaw;
        Vec3 toward;
    };
    const Case cases[] = {{0.0f, {0, 0, 1}}, {90.0f, {1, 0, 0}}, {180.0f, {0, 0, -1}}, {-90.0f, {-1, 0, 0}}};
    for (const Case& c : cases) {
        // The body faces 30 degrees, which matches none of the headings, so a fall that followed
        // the body's facing instead of the recorded yaw would fail.
        const Skeleton upright = Standing(30.0f);
        Skeleton s = upright;
        Knockdown::Apply(s, Knock(5.0, 2.0f, c.yaw), 6.0);
        const Vec3 moved = s[Bone::Head].position - upright[Bone::Head].position;
        const Vec3 flat = eng::Normalized(Vec3(moved.x, 0.0f, moved.z));
        EXPECT_GT(eng::Dot(flat, c.toward), 0.999f) << "yaw " << c.yaw;
        // Lying, the head is down near the floor and far along the heading.
        EXPECT_LT(s[Bone::Head].position.y, 0.35f);
        EXPECT_GT(eng::Length(Vec3(moved.x, 0.0f, moved.z)), 1.3f);
        if (c.yaw == 90.0f) {
            // Only the turn is read from this frame, so the feet can both be at the origin.
            const std::optional<KnockFrame> f = Knockdown::Frame(Knock(5.0, 2.0f, 90.0f), 6.0, {}, {});
            float degrees = 0.0f;
            Vec3 axis;
            eng::ToAngleAxis(f->turn, degrees, axis);
            // The axis is up crossed with the heading: (0, 1, 0) x (1, 0, 0) = (0, 0, -1).
            EXPECT_LT(eng::Distance(axis, Vec3(0.0f, 0.0f, -1.0f)), 1e-5f);
        }
    }
}

TEST(KnockdownTest, ApplyMovesTheWholeSkeletonRigidly) {
    const Skeleton upright = Standing(-50.0f);
    Skeleton s = upright;
    const KnockState k = Knock(3.0, 1.5f, 75.0f);
    Knockdown::Apply(s, k, 3.3);  // mid-fall
    // Frame needs the feet as they were before the fall. Taking them from s, which Apply has
    // already moved, would give another pivot.
    const std::optional<KnockFrame> f =
        Knockdown::Frame(k, 3.3, upright[Bone::FootL].position, upright[Bone::FootR].position);
    ASSERT_TRUE(f.has_value());
    for (int a = 0; a < k_BoneCount; ++a) {
        const BonePose& before = upright.bones[static_cast<size_t>(a)];
        const BonePose& after = s.bones[static_cast<size_t>(a)];
        EXPECT_LT(eng::Angle(after.rotation, f->turn * before.rotation), 0.01f);
        // Starting at a + 1 compares each pair of bones once. Unchanged distances between all
        // pairs mean that nothing stretched or bent.
        for (int b = a + 1; b < k_BoneCount; ++b) {
            const float d0 = eng::Distance(before.position, upright.bones[static_cast<size_t>(b)].position);
            const float d1 = eng::Distance(after.position, s.bones[static_cast<size_t>(b)].position);
            EXPECT_NEAR(d0, d1, 1e-5f);
        }
    }
}

TEST(KnockdownTest, UprightOrUnreadableKnockLeavesTheSkeletonUntouched) {
    const Skeleton upright = Standing();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        KnockState k;
        double t;
    };
    // Frame must return no value in these cases, and Apply must then leave the bones where they
    // were. The third case is the end itself, 5 + 0.45 + 2 + 1 = 8.45.
    const Case cases[] = {
        {"no knock-down", Knock(0.0, 2.0f, 0.0f), 1.0},
        {"before the blow", Knock(5.0, 2.0f, 0.0f), 4.0},
        {"after it ended", Knock(5.0, 2.0f, 0.0f), 8.45},
        {"time not a number", Knock(5.0, 2.0f, 0.0f), std::numeric_limits<double>::quiet_NaN()},
        {"down time not a number", Knock(5.0, nan, 0.0f), 7.0},
    };
    for (const Case& c : cases) {
        Skeleton s = upright;
        Knockdown::Apply(s, c.k, c.t);
        EXPECT_FALSE(Knockdown::Frame(c.k, c.t, {}, {}).has_value()) << c.name;
        for (int b = 0; b < k_BoneCount; ++b) {
            EXPECT_EQ(s.bones[static_cast<size_t>(b)].position, upright.bones[static_cast<size_t>(b)].position)
                << c.name;
        }
    }
}

TEST(KnockdownTest, BlowDirectionGivesTheFallHeading) {
    struct Case {
        Vec3 blow;
        float expected;
    };
    // The yaw comes from x and z alone, so (3, -1, 0) gives 90. A blow with almost no horizontal
    // part has no usable heading and returns the fallback, 17: even 0.005 sideways is too little.
    const Case cases[] = {
        {{0, 0, 5}, 0.0f}, {{3, -1, 0}, 90.0f}, {{-2, 0, -2}, -135.0f}, {{0, -40, 0}, 17.0f}, {{0.005f, 3, 0}, 17.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(Knockdown::YawOf(c.blow, 17.0f), c.expected, 1e-4f);
}

TEST(KnockdownTest, KnockedDownBodyFallsLiesAndRisesOverTime) {
    const Skeleton upright = Standing();
    const KnockState k = Knock(2.0, Knockdown::k_DownTime, 0.0f);
    // Starts from a fresh upright copy on each call, since applying two times to one skeleton
    // would add up the tilts.
    auto headHeight = [&](double t) {
        Skeleton s = upright;
        Knockdown::Apply(s, k, t);
        return s[Bone::Head].position.y;
    };
    const float standing = upright[Bone::Head].position.y;
    const double fallEnd = 2.0 + Knockdown::k_FallTime;
    const double riseStart = fallEnd + Knockdown::k_DownTime;
    // The lift makes the first instant of the fall rise a hair; from a third of the way on it drops.
    float last = standing;
    for (double share : {0.35, 0.5, 0.7, 0.85, 1.0}) {
        const float h = headHeight(2.0 + Knockdown::k_FallTime * share);
        EXPECT_LT(h, last) << "falling at " << share;
        last = h;
    }
    const float lying = headHeight(fallEnd + 1.0);
    EXPECT_LT(lying, 0.35f);
    // Exact equality holds because the amount stays at 1 for the whole down time, so both times
    // give the same frame.
    EXPECT_EQ(headHeight(fallEnd + 0.1), lying);  // it stays down
    last = lying;
    for (double share : {0.2, 0.4, 0.6, 0.8}) {
        const float h = headHeight(riseStart + Knockdown::k_RiseTime * share);
        EXPECT_GT(h, last) << "rising at " << share;
        last = h;
    }
    // At the end there is no frame, so the head is back at its exact height without rounding left
    // over.
    EXPECT_EQ(headHeight(k.End()), standing);
}

}  // namespace
}  // namespace qm
