/*
 * Checks PoseSnapshot through its public surface: the byte layout it writes and reads, the 0 to
 * 255 coding of controller values, the per-hand accessors, the flag test and the blend between two
 * snapshots. Most tests start from one sample whose values differ field by field, and then change
 * only what they examine. The wire test writes a record, looks at chosen offsets, reads it back
 * and compares the bytes of a second write. The blend tests treat motion, controller bytes and
 * discrete fields apart, because each group follows its own rule for a t outside 0 to 1 or a NaN
 * t.
 */
#include "game/net/records/PoseSnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/system/Stream.h"

namespace qm {
namespace {

using eng::Quat;
using eng::Vec3;

// Every field distinct and not round, so a swapped or dropped field shows.
PoseSnapshot Distinct() {
    PoseSnapshot s;
    s.time = 1234.5678901234;
    s.lifeId = 0xBEEF;
    // LeftTracked is left out on purpose of the set: HasWantsEveryFlag relies on it being absent.
    s.flags = PoseFlags::HeadTracked | PoseFlags::RightTrusted | PoseFlags::LeftHolding;
    s.headPos = {0.11f, 1.72f, -0.31f};
    s.headRot = eng::Euler(10.0f, 20.0f, 30.0f);
    s.leftPos = {-0.3f, 1.2f, 0.25f};
    s.leftRot = eng::Euler(-40.0f, 5.0f, 0.0f);
    s.rightPos = {0.33f, 1.05f, 0.4f};
    s.rightRot = eng::Euler(0.0f, 75.0f, 12.0f);
    s.pelvisPos = {0.01f, 0.97f, -0.02f};
    s.torsoYaw = -123.25f;
    s.leftFoot = {-0.11f, 0.075f, 0.02f};
    s.rightFoot = {0.12f, 0.076f, 0.03f};
    s.leftGrip = 1;
    s.leftTrigger = 2;
    s.rightGrip = 254;
    s.rightTrigger = 128;
    // The two bytes differ, 0x5A low and 0xA5 high, so a swapped byte order would show.
    s.viewDelayMs = 0xA55A;
    return s;
}

// Unlike ==, this tells +0 from -0 and finds a NaN equal to its own copy. T must have no padding,
// since memcmp would compare that too.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

TEST(PoseSnapshotTest, WireFormIsFixedAndReadsBackBitForBit) {
    PoseSnapshot s = Distinct();
    // With a NaN inside, == can no longer show that the yaw survived, so the checks below use
    // isnan and whole byte arrays.
    s.torsoYaw = std::numeric_limits<float>::quiet_NaN();  // a NaN travels as it is
    const std::vector<uint8_t> bytes = eng::WriteRecord(s);
    // This has to stop the test on a wrong size, because the copies below read at fixed offsets
    // without a bounds check.
    ASSERT_EQ(bytes.size(), PoseSnapshot::k_WireSize);

    // A few fields at their places, so the order is pinned, not only the size.
    double time = 0.0;
    std::memcpy(&time, bytes.data() + 0, 8);
    EXPECT_EQ(time, s.time);
    EXPECT_EQ(bytes[10], static_cast<uint8_t>(s.flags));
    float yaw = 0.0f;
    // 107 is the sum of what comes before: 8 for time, 2 for lifeId, 1 for flags, three position
    // and rotation pairs of 28 each, and 12 for the pelvis.
    std::memcpy(&yaw, bytes.data() + 107, 4);
    EXPECT_TRUE(std::isnan(yaw));
    float rightRotW = 0.0f;
    // The right rotation starts at 79, and w is its fourth float, hence 12 more.
    std::memcpy(&rightRotW, bytes.data() + 79 + 12, 4);
    EXPECT_EQ(rightRotW, s.rightRot.w);
    EXPECT_EQ(bytes[135], 1);
    EXPECT_EQ(bytes[138], 128);
    // The low byte comes first: 0x5A at 139, 0xA5 at 140.
    EXPECT_EQ(bytes[139] | (bytes[140] << 8), 0xA55A);

    const std::optional<PoseSnapshot> back = eng::ReadRecord<PoseSnapshot>(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(eng::WriteRecord(*back), bytes);
    EXPECT_EQ(back->lifeId, s.lifeId);
    EXPECT_EQ(back->viewDelayMs, s.viewDelayMs);
    EXPECT_TRUE(SameBits(back->leftFoot, s.leftFoot));
    EXPECT_TRUE(SameBits(back->headRot, s.headRot));
}

TEST(PoseSnapshotTest, ShortOrLongMessageIsRefusedAndLeavesTheRecord) {
    const std::vector<uint8_t> bytes = eng::WriteRecord(Distinct());
    PoseSnapshot kept;
    kept.lifeId = 7;
    std::vector<uint8_t> shortBytes(bytes.begin(), bytes.end() - 1);
    EXPECT_FALSE(eng::ReadRecord(shortBytes, kept));
    std::vector<uint8_t> longBytes = bytes;
    // The first 141 bytes are still a complete record, so only the surplus byte can cause the
    // refusal.
    longBytes.push_back(0);
    EXPECT_FALSE(eng::ReadRecord(longBytes, kept));
    EXPECT_EQ(kept.lifeId, 7);
    // Time leads the message and is 1234.56... there, so even a read that stopped early would have
    // changed this zero.
    EXPECT_EQ(kept.time, 0.0);
}

// Finite values outside the range clamp to the nearer end, so 1.3 gives 255. Non-finite ones all
// give 0, so plus infinity does not count as a large value.
TEST(PoseSnapshotTest, Quantize01RoundsHalvesToEvenAndClamps) {
    struct Case {
        float v;
        int expected;
    };
    const Case cases[] = {
        {0.0f, 0},
        {0.5f, 128},  // 127.5 goes to the even 128
        {0.002f, 1},  // 0.51 rounds up
        {1.0f, 255},
        {1.3f, 255},
        {-0.2f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 0},
        {-std::numeric_limits<float>::infinity(), 0},
        {1.5f / 255.0f, 2},  // 1.5 goes to the even 2
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PoseSnapshot::Quantize01(c.v), c.expected) << "v = " << c.v;
    }
}

// Hand::None is not an error here: it falls through to the right hand, so None yields the right
// grip, 254/255. Callers that must tell "no hand" apart have to check before calling.
TEST(PoseSnapshotTest, HandAccessorsReadTheRightHandForAnythingButLeft) {
    const PoseSnapshot s = Distinct();
    EXPECT_FLOAT_EQ(s.Grip(Hand::Left), 1.0f / 255.0f);
    EXPECT_FLOAT_EQ(s.Trigger(Hand::Left), 2.0f / 255.0f);
    EXPECT_FLOAT_EQ(s.Grip(Hand::Right), 254.0f / 255.0f);
    EXPECT_FLOAT_EQ(s.Grip(Hand::None), 254.0f / 255.0f);
    EXPECT_FLOAT_EQ(s.Trigger(Hand::None), 128.0f / 255.0f);
    EXPECT_EQ(s.HandPos(Hand::Left), s.leftPos);
    EXPECT_EQ(s.HandPos(Hand::None), s.rightPos);
    EXPECT_TRUE(eng::Equal(s.HandRot(Hand::None), s.rightRot));
    EXPECT_TRUE(eng::Equal(s.HandRot(Hand::Left), s.leftRot));
}

// Every flag in the mask must be set, so the empty mask is trivially satisfied. HitReport::Has
// asks for any flag instead and answers false for an empty mask.
TEST(PoseSnapshotTest, HasWantsEveryFlag) {
    const PoseSnapshot s = Distinct();
    EXPECT_TRUE(s.Has(PoseFlags::None));
    EXPECT_TRUE(s.Has(PoseFlags::HeadTracked | PoseFlags::LeftHolding));
    EXPECT_FALSE(s.Has(PoseFlags::HeadTracked | PoseFlags::LeftTracked));
    EXPECT_FALSE(PoseSnapshot{}.Has(PoseFlags::HeadTracked));
}

TEST(PoseSnapshotTest, LerpTakesDiscreteFieldsFromTheNearerEnd) {
    PoseSnapshot a = Distinct();
    PoseSnapshot b = Distinct();
    b.lifeId = 9;
    b.flags = PoseFlags::LeftTracked;
    b.viewDelayMs = 40;
    struct Case {
        float t;
        bool fromB;
    };
    // The switch lies at exactly 0.5, which already belongs to b. A NaN t also takes b, as a test
    // of the form t < 0.5 does, being false for NaN.
    const Case cases[] = {{0.0f, false}, {0.49f, false}, {0.5f, true},
                          {0.8f, true},  {-0.3f, false}, {std::numeric_limits<float>::quiet_NaN(), true}};
    for (const Case& c : cases) {
        const PoseSnapshot m = a.LerpTo(b, c.t);
        const PoseSnapshot& want = c.fromB ? b : a;
        EXPECT_EQ(m.lifeId, want.lifeId) << "t = " << c.t;
        EXPECT_EQ(m.flags, want.flags) << "t = " << c.t;
        EXPECT_EQ(m.viewDelayMs, want.viewDelayMs) << "t = " << c.t;
    }
}

TEST(PoseSnapshotTest, LerpExtrapolatesMotionButNotControllers) {
    PoseSnapshot a;
    a.time = 10.0;
    a.headPos = {0.0f, 1.6f, 0.0f};
    a.headRot = Quat::Identity();
    a.leftRot = a.rightRot = Quat::Identity();
    a.leftGrip = 100;
    a.rightTrigger = 200;
    PoseSnapshot b = a;
    b.time = 10.1;
    b.headPos = {1.0f, 1.6f, 0.0f};
    b.headRot = eng::Euler(0.0f, 40.0f, 0.0f);
    b.leftGrip = 200;
    b.rightTrigger = 0;

    // Motion follows t past b: x reaches 1.5 and the 40 degree turn becomes 60. The bytes stop at
    // b, since going on would give 250 for the grip and -100 for the trigger, which no byte can
    // hold.
    const PoseSnapshot past = a.LerpTo(b, 1.5f);
    EXPECT_NEAR(past.time, 10.15, 1e-9);
    EXPECT_NEAR(past.headPos.x, 1.5f, 1e-6f);
    EXPECT_NEAR(eng::Angle(past.headRot, eng::Euler(0.0f, 60.0f, 0.0f)), 0.0f, 0.05f);
    EXPECT_EQ(past.leftGrip, 200);
    EXPECT_EQ(past.rightTrigger, 0);

    // Bytes are truncated toward zero: 100 + 100 x 0.255 = 125.5 and 200 - 200 x 0.255 = 149.
    const PoseSnapshot mid = a.LerpTo(b, 0.255f);
    EXPECT_EQ(mid.leftGrip, 125);
    EXPECT_EQ(mid.rightTrigger, 149);

    // A NaN t leaves a NaN where motion is blended, but never a NaN byte: it takes b's.
    const PoseSnapshot bad = a.LerpTo(b, std::numeric_limits<float>::quiet_NaN());
    // Converting a NaN float to an integer is undefined in C++, so the choice of b's byte has to
    // come before any conversion.
    EXPECT_EQ(bad.leftGrip, 200);
    EXPECT_EQ(bad.rightTrigger, 0);
}

TEST(PoseSnapshotTest, TorsoYawTakesTheShorterWayUnwrapped) {
    struct Case {
        float from, to, t, expected;
    };
    // The difference is first brought to the shorter way round: 350 to 10 is +20, not -340, so
    // halfway is 360. The result is not wrapped back, so users of the yaw must accept values
    // outside one turn.
    const Case cases[] = {
        {350.0f, 10.0f, 0.5f, 360.0f}, {10.0f, 350.0f, 0.5f, 0.0f}, {-170.0f, 170.0f, 0.5f, -180.0f},
        {0.0f, 90.0f, 1.5f, 135.0f},   {20.0f, 20.0f, 0.7f, 20.0f},
    };
    for (const Case& c : cases) {
        PoseSnapshot a;
        PoseSnapshot b;
        a.torsoYaw = c.from;
        b.torsoYaw = c.to;
        EXPECT_NEAR(a.LerpTo(b, c.t).torsoYaw, c.expected, 1e-4f) << c.from << " to " << c.to;
    }
}

}  // namespace
}  // namespace qm
