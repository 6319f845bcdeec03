/*
 * Checks the wire form and the blending of a blade's sample, then the batch that carries several
 * of them. Sample and Lodged build the inputs, and the stream helpers write them to bytes and read
 * them back. The flags decide most of what is tested: whether the lodge fields travel at all,
 * which hand holds the blade and whether two lodge poses may be blended. A batch puts a count
 * before its samples, so its length depends on that count and on each sample's flags.
 */
#include "game/net/records/BladeSample.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "engine/system/Stream.h"
#include "game/net/records/BladeSampleBatch.h"

namespace qm {
namespace {

using eng::Quat;
using eng::Vec3;

// Pose and life are the same in each sample made here, so two of them differ only in time and
// flags unless the test changes more.
BladeSample Sample(double time, BladeFlags flags) {
    BladeSample s;
    s.time = time;
    s.lifeId = 3;
    s.flags = flags;
    s.position = {0.2f, 1.1f, 0.5f};
    s.rotation = eng::Euler(15.0f, 30.0f, 0.0f);
    return s;
}

BladeSample Lodged(double time, uint64_t target, uint8_t bone, Vec3 at, Quat rot) {
    BladeSample s = Sample(time, BladeFlags::Held | BladeFlags::Lodged);
    s.lodgeTarget = target;
    s.lodgeBone = bone;
    s.lodgePos = at;
    s.lodgeRot = rot;
    return s;
}

// A free sample takes 39 bytes. A lodged one adds 37: 8 for the target, 1 for the bone and 28 for
// the position and rotation, 76 in all.
TEST(BladeSampleTest, LodgeFieldsTravelOnlyWithTheLodgedFlag) {
    const BladeSample free = Sample(5.25, BladeFlags::Held | BladeFlags::Trusted);
    const std::vector<uint8_t> freeBytes = eng::WriteRecord(free);
    EXPECT_EQ(freeBytes.size(), BladeSample::k_WireSize);

    const BladeSample stuck = Lodged(5.5, 0x0102030405060708ull, 7, {0.01f, 0.02f, 0.03f}, eng::Euler(0, 0, 45));
    const std::vector<uint8_t> stuckBytes = eng::WriteRecord(stuck);
    // Must be fatal, since the lines below index into the lodge bytes.
    ASSERT_EQ(stuckBytes.size(), BladeSample::k_LodgedWireSize);
    EXPECT_EQ(stuckBytes[39], 0x08);  // little-endian target first
    EXPECT_EQ(stuckBytes[46], 0x01);
    EXPECT_EQ(stuckBytes[47], 7);

    const std::optional<BladeSample> back = eng::ReadRecord<BladeSample>(stuckBytes);
    ASSERT_TRUE(back.has_value());
    // Writing the copy again compares everything that travels in one step, including fields not
    // named below.
    EXPECT_EQ(eng::WriteRecord(*back), stuckBytes);
    EXPECT_EQ(back->lodgeTarget, stuck.lodgeTarget);
    EXPECT_TRUE(eng::Equal(back->lodgeRot, stuck.lodgeRot));

    // A free sample read over a record that held lodge data leaves that data in place.
    BladeSample over = stuck;
    // Lodge fields therefore mean something only while Lodged() is true. Code that reads into a
    // reused record has to test the flag before it uses them.
    ASSERT_TRUE(eng::ReadRecord(freeBytes, over));
    EXPECT_FALSE(over.Lodged());
    EXPECT_EQ(over.time, 5.25);
    EXPECT_EQ(over.lodgeTarget, stuck.lodgeTarget);
    EXPECT_EQ(over.lodgeBone, 7);
    EXPECT_EQ(over.lodgePos, stuck.lodgePos);
}

TEST(BladeSampleTest, TruncatedSampleIsRefused) {
    const std::vector<uint8_t> bytes = eng::WriteRecord(Lodged(1.0, 9, 2, {}, Quat::Identity()));
    BladeSample kept = Sample(2.0, BladeFlags::None);
    // Cut inside the lodge fields: the flags promise them, so the short message fails.
    for (size_t cut : {size_t{0}, size_t{10}, size_t{38}, size_t{39}, size_t{75}}) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        EXPECT_FALSE(eng::ReadRecord(part, kept)) << cut << " bytes";
    }
    EXPECT_EQ(kept.time, 2.0);
}

// HeldLeft only chooses the side once Held is set. Alone it gives no hand, and Held without it
// means the right one.
TEST(BladeSampleTest, HoldingHandNeedsHeld) {
    struct Case {
        BladeFlags flags;
        Hand expected;
    };
    const Case cases[] = {{BladeFlags::None, Hand::None},
                          {BladeFlags::HeldLeft, Hand::None},
                          {BladeFlags::Held, Hand::Right},
                          {BladeFlags::Held | BladeFlags::HeldLeft, Hand::Left}};
    for (const Case& c : cases) EXPECT_EQ(Sample(0, c.flags).HoldingHand(), c.expected);
}

// Between them the two samples read Held, Teleported and Lodged both clear and set.
TEST(BladeSampleTest, FlagTestsReadTheirOwnBits) {
    const BladeSample s = Sample(0, BladeFlags::Trusted | BladeFlags::Ripped | BladeFlags::Thrown);
    EXPECT_FALSE(s.Held());
    EXPECT_TRUE(s.Trusted());
    EXPECT_FALSE(s.Teleported());
    EXPECT_FALSE(s.Lodged());
    EXPECT_TRUE(s.Ripped());
    EXPECT_TRUE(s.Thrown());
    const BladeSample t = Sample(0, BladeFlags::Teleported | BladeFlags::Lodged | BladeFlags::Held);
    EXPECT_TRUE(t.Held() && t.Teleported() && t.Lodged());
}

TEST(BladeSampleTest, LerpNeverCarriesTeleported) {
    const BladeSample a = Sample(1.0, BladeFlags::Held);
    BladeSample b = Sample(1.1, BladeFlags::Held | BladeFlags::Teleported);
    b.position = {1.2f, 1.1f, 0.5f};
    // The factors include both ends and one beyond, so the flag is dropped even at 1, where the
    // blend has reached the teleported sample's own time.
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f, 1.7f}) {
        const BladeSample m = a.LerpTo(b, t);
        EXPECT_FALSE(m.Teleported()) << "t = " << t;
        EXPECT_TRUE(m.Held());
    }
    // Time and position are not clamped: at 1.5 the time is 1.0 + 0.1 * 1.5 = 1.15 and x is 0.2 +
    // 1.0 * 1.5 = 1.7.
    const BladeSample far = a.LerpTo(b, 1.5f);
    EXPECT_NEAR(far.time, 1.15, 1e-9);
    EXPECT_NEAR(far.position.x, 1.7f, 1e-6f);
}

TEST(BladeSampleTest, LodgePoseBlendsOnlyWithinTheSameLodge) {
    const Vec3 p0{0.0f, 0.0f, 0.0f};
    const Vec3 p1{0.1f, 0.0f, 0.0f};
    const Quat r0 = Quat::Identity();
    const Quat r1 = eng::Euler(0.0f, 90.0f, 0.0f);
    const BladeSample a = Lodged(1.0, 42, 3, p0, r0);

    // Same target and bone: the pose slides, clamped to the two ends.
    const BladeSample same = a.LerpTo(Lodged(1.1, 42, 3, p1, r1), 0.5f);
    EXPECT_NEAR(same.lodgePos.x, 0.05f, 1e-6f);
    EXPECT_NEAR(eng::Angle(same.lodgeRot, eng::Euler(0.0f, 45.0f, 0.0f)), 0.0f, 0.05f);
    // Unlike the blade's own position, the lodge pose stops at the later end; unclamped, x would
    // be 0.2 here.
    const BladeSample beyond = a.LerpTo(Lodged(1.1, 42, 3, p1, r1), 2.0f);
    EXPECT_NEAR(beyond.lodgePos.x, 0.1f, 1e-6f);

    // Another bone, another target, or one end not lodged: it jumps with the nearer sample.
    const BladeSample otherBone = Lodged(1.1, 42, 4, p1, r1);
    const BladeSample otherTarget = Lodged(1.1, 43, 3, p1, r1);
    // Keeps the same target and bone and loses only the flag, so the flag alone must be enough to
    // stop the blend.
    BladeSample loose = Lodged(1.1, 42, 3, p1, r1);
    loose.flags = BladeFlags::Held;
    // The switch comes at one half: 0.5 already takes the lodge fields of the later sample, 0.4
    // still those of the earlier.
    for (const BladeSample& b : {otherBone, otherTarget, loose}) {
        EXPECT_EQ(a.LerpTo(b, 0.5f).lodgePos, p1);
        EXPECT_EQ(a.LerpTo(b, 0.5f).lodgeBone, b.lodgeBone);
        EXPECT_EQ(a.LerpTo(b, 0.4f).lodgePos, p0);
        EXPECT_EQ(a.LerpTo(b, 0.4f).lodgeTarget, 42u);
    }
}

TEST(BladeSampleBatchTest, CountIsClampedAndThatManySamplesFollow) {
    BladeSampleBatch batch = BladeSampleBatch::Create();
    EXPECT_EQ(batch.count, 0);
    for (int i = 0; i < BladeSampleBatch::Capacity; ++i) {
        batch.samples[static_cast<size_t>(i)] = Sample(1.0 + i, BladeFlags::Held);
    }
    // One longer sample among the short ones makes the reader find each start from the flags
    // before it, not from a fixed stride.
    batch.samples[2] = Lodged(3.0, 5, 1, {}, Quat::Identity());

    struct Case {
        int32_t sent;
        int32_t read;
        size_t bytes;
    };
    // The batch holds at most 6 samples. A count of 9 is sent as 9 but followed by 6 samples, 4 +
    // 39 * 5 + 76 = 275 bytes, and reads back as 6; -3 sends the count alone and reads as 0.
    const Case cases[] = {{-3, 0, 4}, {0, 0, 4}, {2, 2, 4 + 39 * 2}, {3, 3, 4 + 39 * 2 + 76}, {9, 6, 4 + 39 * 5 + 76}};
    for (const Case& c : cases) {
        batch.count = c.sent;
        const std::vector<uint8_t> bytes = eng::WriteRecord(batch);
        EXPECT_EQ(bytes.size(), c.bytes) << "count " << c.sent;
        int32_t onWire = 0;
        std::memcpy(&onWire, bytes.data(), 4);
        EXPECT_EQ(onWire, c.sent);  // the writer sends the count as it stood
        const std::optional<BladeSampleBatch> back = eng::ReadRecord<BladeSampleBatch>(bytes);
        ASSERT_TRUE(back.has_value()) << "count " << c.sent;
        EXPECT_EQ(back->count, c.read);
        for (int32_t i = 0; i < c.read; ++i) {
            EXPECT_EQ(back->samples[static_cast<size_t>(i)].time, batch.samples[static_cast<size_t>(i)].time);
        }
        // A full batch has no slot after its last sample to look at.
        if (c.read < BladeSampleBatch::Capacity) {
            EXPECT_EQ(back->samples[static_cast<size_t>(c.read)].time, 0.0);  // nothing read past the count
        }
    }
}

TEST(BladeSampleBatchTest, BatchThatPromisesMoreThanItCarriesIsRefused) {
    BladeSampleBatch batch = BladeSampleBatch::Create();
    batch.count = 2;
    // Dropping the last byte leaves the second sample incomplete, and the whole batch is refused,
    // not cut down to the first. The three bytes below cannot even fill the 4-byte count.
    std::vector<uint8_t> bytes = eng::WriteRecord(batch);
    bytes.resize(bytes.size() - 1);
    EXPECT_FALSE(eng::ReadRecord<BladeSampleBatch>(bytes).has_value());
    const uint8_t tooFew[] = {3, 0, 0};
    EXPECT_FALSE(eng::ReadRecord<BladeSampleBatch>(tooFew).has_value());
}

}  // namespace
}  // namespace qm
