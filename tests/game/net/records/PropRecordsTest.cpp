/*
 * Checks how prop samples are blended and extrapolated, and when two prop rest or hold records
 * count as equal. The blend test runs one pair of samples through a t inside, beyond and before
 * the interval, since each field has its own limits there. The equality tests copy a record,
 * change one field, compare, and restore the copy before the next change; equal records must also
 * hash alike.
 */
#include "game/net/records/PropRecords.h"

#include <gtest/gtest.h>

#include "engine/math/Rotation.h"

namespace qm {
namespace {

PropSample At(double time, float x, float yawDegrees, float vx) {
    return PropSample{time, {x, 0, 0}, eng::Euler(0, yawDegrees, 0), {vx, 0, 0}};
}

// Reads back the yaw that At put in; it is meaningful here because those rotations turn about one
// axis only.
float YawOf(const eng::Quat& q) { return eng::ToEuler(q).y; }

TEST(PropSample, LerpExtrapolatesTimeAndPositionButBoundsRotationAndVelocity) {
    const PropSample a = At(1.0, 0, 0, 0);
    const PropSample b = At(1.1, 1, 40, 2);

    const PropSample mid = a.LerpTo(b, 0.5f);
    EXPECT_NEAR(mid.time, 1.05, 1e-12);
    EXPECT_FLOAT_EQ(mid.position.x, 0.5f);
    EXPECT_NEAR(YawOf(mid.rotation), 20.0f, 1e-3f);
    EXPECT_FLOAT_EQ(mid.velocity.x, 1.0f);

    // Time and position take t as it is: 1.0 + 2 x 0.1 = 1.2. Rotation stops at t = 1.25, so 40
    // degrees become 50, and velocity stops at b's 2.
    const PropSample ahead = a.LerpTo(b, 2.0f);
    EXPECT_NEAR(ahead.time, 1.2, 1e-12);
    EXPECT_FLOAT_EQ(ahead.position.x, 2.0f);
    EXPECT_NEAR(YawOf(ahead.rotation), 50.0f, 1e-3f) << "a quarter step past b at most";
    EXPECT_FLOAT_EQ(ahead.velocity.x, 2.0f);

    // Before a, rotation and velocity stay at a's values, while time and position still run
    // backwards.
    const PropSample behind = a.LerpTo(b, -0.5f);
    EXPECT_NEAR(behind.time, 0.95, 1e-12);
    EXPECT_FLOAT_EQ(behind.position.x, -0.5f);
    EXPECT_NEAR(eng::Angle(behind.rotation, a.rotation), 0.0f, 1e-2f);
    EXPECT_FLOAT_EQ(behind.velocity.x, 0.0f);
}

TEST(PropRest, EqualityIsTolerantInPlaceButStrictInSequence) {
    const PropRest a{{1, 2, 3}, eng::Euler(10, 20, 30), true, 4};
    PropRest b = a;
    b.position.x += 0.000005f;
    EXPECT_EQ(a, b);
    // Anything compared with a tolerance must not feed its exact bits into the hash, or equal
    // records would hash apart.
    EXPECT_EQ(a.Hash(), b.Hash());
    b.seq = 5;
    EXPECT_NE(a, b) << "a new report always carries a new number";
    b = a;
    // q and -q turn a prop the same way, yet the sign flip counts as a change.
    b.rotation = eng::Quat(-a.rotation.x, -a.rotation.y, -a.rotation.z, -a.rotation.w);
    EXPECT_NE(a, b) << "the same rotation, but a different quaternion";
    b = a;
    b.resting = false;
    EXPECT_NE(a, b);
    b = a;
    b.position.y += 0.001f;
    EXPECT_NE(a, b);
}

TEST(PropHold, EqualityComparesEveryField) {
    const PropHold a{42, 1, 0, {0.1f, 0, 0}, {0, 0, 0}, eng::Quat::Identity(), eng::Quat::Identity()};
    PropHold b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.Hash(), b.Hash());
    b.supportPos.z = 0.2f;  // not on the wire while there is no support hand, compared all the same
    EXPECT_NE(a, b);
    b = a;
    b.handRot = eng::Euler(0, 5, 0);
    EXPECT_NE(a, b);
    b = a;
    b.hand = 2;
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace qm
