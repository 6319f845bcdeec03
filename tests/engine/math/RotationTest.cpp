/*
 * Pins down the conventions that other rotation code relies on: component order, handedness, the
 * order of Euler axes and of products, and angles in degrees. Most checks turn a basis vector and
 * compare where it lands, which avoids depending on the sign of a quaternion. The rest cover input
 * at the edges, such as parallel directions, very short vectors and numbers too large for an
 * integer.
 */
#include "engine/math/Rotation.h"

#include <gtest/gtest.h>

#include "engine/math/Scalar.h"

namespace eng {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A default quaternion is not a rotation. Code that wants no turn has to ask for Identity.
TEST(Rotation, FreshQuatIsAllZeroAndTakesXyzw) {
    const Quat fresh;
    EXPECT_EQ(fresh.x, 0.0f);
    EXPECT_EQ(fresh.w, 0.0f);
    const Quat q(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(q.x, 1.0f);
    EXPECT_EQ(q.w, 4.0f);
}

TEST(Rotation, EulerFollowsTheLeftHandedConventions) {
    // A yaw turns +z toward +x; a pitch turns +y toward +z.
    ExpectNear(Euler(0, 90, 0) * k_Forward, k_Right);
    ExpectNear(Euler(90, 0, 0) * k_Up, k_Forward);
    // Z first, then X, then Y.
    const Quat combined = Euler(30, 40, 50);
    const Quat manual = AngleAxis(40, k_Up) * AngleAxis(30, k_Right) * AngleAxis(50, k_Forward);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_GT(std::abs(Dot(combined, manual)), 0.99999f);
    ExpectNear(ToEuler(combined), Vec3(30, 40, 50), 1e-3f);
}

TEST(Rotation, ProductAppliesTheRightFactorFirst) {
    const Quat a = Euler(0, 90, 0);
    const Quat b = Euler(90, 0, 0);
    ExpectNear((a * b) * k_Up, a * (b * k_Up));
    // The pitch b takes up to forward, then the yaw a takes forward to right.
    ExpectNear((a * b) * k_Up, k_Right);
}

TEST(Rotation, LookAndFromToStayFinite) {
    // Every pairing is tried, including zero, equal and opposite directions, where a cross product
    // vanishes and gives no axis.
    const Vec3 cases[] = {k_Zero3, k_Up, -k_Up, k_Forward, Vec3(1e-7f, 0, 0)};
    for (Vec3 forward : cases) {
        for (Vec3 up : cases) {
            EXPECT_TRUE(IsFinite(LookRotation(forward, up)));
            EXPECT_TRUE(IsFinite(FromToRotation(forward, up)));
        }
    }
    ExpectNear(LookRotation(k_Right, k_Up) * k_Forward, k_Right);
    ExpectNear(LookRotation(k_Up, k_Up) * k_Forward, k_Up);
    // Opposite directions have no single axis between them, so only the end point is checked.
    ExpectNear(FromToRotation(k_Forward, -k_Forward) * k_Forward, -k_Forward);
    ExpectNear(FromToRotation(k_Up, k_Right) * k_Up, k_Right);
}

TEST(Rotation, SlerpTakesTheShorterArc) {
    const Quat a = Quat::Identity();
    const Quat b = Euler(0, 90, 0);
    const Quat negated(-b.x, -b.y, -b.z, -b.w);
    ExpectNear(Slerp(a, negated, 0.5f) * k_Forward, Euler(0, 45, 0) * k_Forward);
    // Slerp clamps t = 2 to the end at 90 degrees, while the unclamped form goes on to 180.
    ExpectNear(Slerp(a, b, 2.0f) * k_Forward, k_Right);
    ExpectNear(SlerpUnclamped(a, b, 2.0f) * k_Forward, -k_Forward, 1e-4f);
}

TEST(Scalar, RoundHalfEvenIsGuarded) {
    // Ties go to the even neighbour, so 127.5 goes up and 126.5 goes down.
    EXPECT_EQ(RoundHalfEven(127.5), 128);
    EXPECT_EQ(RoundHalfEven(126.5), 126);
    EXPECT_EQ(RoundHalfEven(-0.5), 0);
    EXPECT_EQ(RoundHalfEven(-1.5), -2);
    EXPECT_EQ(RoundHalfEven(0.51), 1);
    EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
    // The largest double below 2^63 still fits; 2^63 and beyond saturate.
    EXPECT_EQ(RoundHalfEven(9223372036854774784.0), INT64_C(9223372036854774784));
    EXPECT_EQ(RoundHalfEven(-9223372036854774784.0), -INT64_C(9223372036854774784));
    // Converting a double outside the integer's range is undefined in C++, so the limits have to
    // be applied before the cast.
    EXPECT_EQ(RoundHalfEven(9223372036854775808.0), INT64_MAX);
    EXPECT_EQ(RoundHalfEven(INFINITY), INT64_MAX);
    EXPECT_EQ(RoundHalfEvenToInt(1e30), INT32_MAX);
    EXPECT_EQ(RoundHalfEvenToInt(-INFINITY), INT32_MIN);
}

// The cut-off lies between these two lengths, 0.00001 and 0.00002.
TEST(Vector, NormalizeGivesZeroWhenTooShort) {
    EXPECT_EQ(Normalized(Vec3(1e-5f, 0, 0)), k_Zero3);
    ExpectNear(Normalized(Vec3(2e-5f, 0, 0)), k_Right);
}

}  // namespace
}  // namespace eng
