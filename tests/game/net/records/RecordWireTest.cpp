// Every record's wire form: its exact size, a bit-for-bit read back from its own bytes, and refusal
// of a message cut short anywhere or running on past the record.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/system/Stream.h"
#include "game/core/DismemberState.h"
#include "game/net/records/BladeSampleBatch.h"
#include "game/net/records/HealthState.h"
#include "game/net/records/KnockState.h"
#include "game/net/records/PlayerLifeState.h"
#include "game/net/records/PoseSnapshot.h"
#include "game/net/records/PropRecords.h"
#include "game/net/records/Reports.h"

namespace qm {
namespace {

using Bytes = std::vector<uint8_t>;

// A float whose bits are unusual: a NaN with a payload must survive the trip unchanged.
float PayloadNaN() { return std::bit_cast<float>(0x7fc01234u); }

// One record type reduced to bytes and two type-erased readers, so that a single loop can test
// unrelated types.
struct WireCase {
    std::string name;
    // Written by hand in AllCases rather than taken from the record, so a layout change fails the
    // test.
    size_t size;
    Bytes bytes;
    // Reads `bytes` into a sentinel record; returns whether it was accepted and that record's bytes.
    std::function<std::pair<bool, Bytes>(std::span<const uint8_t>)> readInto;
    // Reads into a fresh record and writes it again.
    std::function<Bytes(std::span<const uint8_t>)> roundTrip;
};

// Builds the case from a filled record and a sentinel. Results are compared as bytes, not with ==,
// because a NaN or a tolerant equality would blur a bit-for-bit check.
template <class T>
WireCase Case(std::string name, size_t size, const T& record, const T& sentinel) {
    WireCase c;
    c.name = std::move(name);
    c.size = size;
    c.bytes = eng::WriteRecord(record);
    // The sentinel is captured by value, since the closure outlives the reference passed in.
    c.readInto = [sentinel](std::span<const uint8_t> bytes) {
        // Each call starts from a new copy, so one read can't affect the next.
        T out = sentinel;
        const bool ok = eng::ReadRecord(bytes, out);
        return std::make_pair(ok, eng::WriteRecord(out));
    };
    c.roundTrip = [](std::span<const uint8_t> bytes) {
        // Value-initialised, so a field that the read skipped would come out as its default in the
        // second write.
        T out{};
        EXPECT_TRUE(eng::ReadRecord(bytes, out));
        return eng::WriteRecord(out);
    };
    return c;
}

// Derives a cut from a seed so that limbs can be told apart: seed 5 gives 6, 38, -100, 42, -5, 1.
// Seeds must stay small enough for seed * 7 + 3 to fit a byte; the largest used, 14, gives 101.
LimbCut SomeCut(uint8_t seed) {
    return LimbCut{
        static_cast<uint8_t>(seed + 1), static_cast<uint8_t>(seed * 7 + 3), -100, 42, static_cast<int8_t>(-seed), 1};
}

DismemberState SomeDismemberState() {
    return DismemberState{SomeCut(5), SomeCut(8), SomeCut(11), SomeCut(14), SomeCut(3)};
}

// The leading NaN keeps its payload bits only if the float is copied, not recomputed, on the way.
HealthState SomeHealth() { return HealthState{PayloadNaN(), 100.0f, 0.75f, 2, 1, 1, 2, 10, 20, 30, 40, 50, 3, 60}; }

FatalWound SomeWound() {
    FatalWound w;
    w.cause = DeathCause::Decapitated;
    w.region = 1;
    w.organ = 4;
    w.impactType = 0;
    w.weapon = 2;
    w.flags = WoundFlags::Severed | WoundFlags::Thrown;
    w.bone = 2;
    w.point = {1.5f, -2.25f, 3.0f};
    w.impulse = {-0.5f, 7.0f, 0.125f};
    w.killerObjectId = 0x0123456789abcdefull;
    return w;
}

PlayerLifeState SomeLife() {
    PlayerLifeState s;
    s.dead = true;
    s.lifeId = 0xbeef;
    s.spawnPos = {4.0f, 0.0f, -3.5f};
    s.spawnYaw = 271.5f;
    s.cause = DeathCause::Decapitated;
    s.deathTime = 1234.0625;
    // An infinite time must travel unchanged as well; the wire applies no range check to it.
    s.respawnTime = -std::numeric_limits<double>::infinity();
    s.wound = SomeWound();
    return s;
}

KnockState SomeKnock() { return KnockState{10.5, 2.25f, -45.0f, 7}; }

HitReport SomeHit() {
    HitReport h;
    h.attackerObjectId = 11;
    h.victimObjectId = 22;
    h.point = {1, 2, 3};
    h.normal = {0, 1, 0};
    h.penetrationDir = {0, 0, -1};
    h.impactType = 1;
    h.region = 2;
    h.organMask = 0x2412;
    h.blocked = true;
    h.killed = true;
    h.contactSpeed = 6.5f;
    h.energy = 48.0f;
    h.depthCm = 3.5f;
    h.pathDepthCm = 4.25f;
    h.energyDepthCm = 5.0f;
    h.alignment = 0.9f;
    h.damage = 33.0f;
    h.bleedRate = 1.5f;
    h.severedBoneCode = 6;
    h.bladeVelocity = {-3, 4, 5};
    h.bladeFlat = {0.6f, 0, 0.8f};
    h.bladeFraction = 200;
    h.volume = 13;
    h.weaponObjectId = 0xfedcba9876543210ull;
    h.projectile = true;
    h.flags = HitFlags::Hanging | HitFlags::TwoHanded;
    return h;
}

ClashReport SomeClash() { return ClashReport{101, 202, {1, 2, 3}, {0, 0, 1}, 0.75f, true, 303}; }

GoreCarry SomeCarry() {
    return GoreCarry{Hand::Left, GoreCarry::CorpseBone, 77, 3, 9, {0.1f, 0.2f, 0.3f}, {0, 0.6f, 0, 0.8f}, true};
}

PropSample SomeProp() { return PropSample{3.25, {1, 2, 3}, {0, 0, 0.6f, 0.8f}, {-1, 0, 2}}; }

// 65000 lies above 32767, so a number handled as signed 16 bits would show.
PropRest SomeRest() { return PropRest{{5, 0.5f, -5}, {0.5f, 0.5f, 0.5f, 0.5f}, true, 65000}; }

// Holder and support decide the length: holder 0 sends 10 bytes, a holder without support 38, and
// one with a support hand 66. Each hand adds 28 bytes, a position and a rotation.
PropHold SomeHold(uint64_t holder, uint8_t support) {
    return PropHold{holder, 1, support, {0.1f, 0, 0}, {-0.1f, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
}

PoseSnapshot SomePose() {
    PoseSnapshot p;
    p.time = 77.125;
    p.lifeId = 4;
    p.flags = PoseFlags::HeadTracked | PoseFlags::RightHolding;
    p.headPos = {0, 1.7f, 0};
    p.headRot = {0, 0.6f, 0, 0.8f};
    p.leftPos = {-0.3f, 1.2f, 0.2f};
    p.leftRot = {0.5f, 0.5f, 0.5f, 0.5f};
    p.rightPos = {0.3f, 1.1f, 0.4f};
    p.rightRot = {0, 0, 1, 0};
    p.pelvisPos = {0, 0.95f, -0.05f};
    // More than a full turn, to show that the yaw is sent without wrapping.
    p.torsoYaw = 370.0f;
    p.leftFoot = {-0.11f, 0, 0};
    p.rightFoot = {0.11f, 0, 0.02f};
    p.leftGrip = 1;
    p.leftTrigger = 2;
    p.rightGrip = 254;
    p.rightTrigger = 255;
    p.viewDelayMs = 81;
    return p;
}

// The Lodged flag decides whether the lodge fields travel. They add 8 + 1 + 12 + 16 = 37 bytes to
// the plain 39, which makes 76.
BladeSample SomeBlade(bool lodged) {
    BladeSample b;
    b.time = 5.5;
    b.lifeId = 2;
    b.flags = BladeFlags::Held | BladeFlags::HeldLeft | (lodged ? BladeFlags::Lodged : BladeFlags::Thrown);
    b.position = {1, 1.5f, 2};
    b.rotation = {0, 0.6f, 0, 0.8f};
    if (lodged) {
        b.lodgeTarget = 12345;
        b.lodgeBone = BladeSample::NoBone;
        b.lodgePos = {0.01f, 0.02f, 0.03f};
        b.lodgeRot = {0, 0, 0.6f, 0.8f};
    }
    return b;
}

BladeSampleBatch SomeBatch() {
    BladeSampleBatch batch = BladeSampleBatch::Create();
    // The count governs how many samples are written. One plain and one lodged sample make the
    // batch length depend on each sample's flags: 4 + 39 + 76.
    batch.count = 2;
    batch.samples[0] = SomeBlade(false);
    batch.samples[1] = SomeBlade(true);
    return batch;
}

// A record whose every wire byte is 0x5a, for records without booleans (a boolean byte of 0x5a is
// refused); the others start from zero.
template <class T>
T Sentinel() {
    // Writing a default record first gives a buffer of the length the type needs, without a size
    // argument.
    T record{};
    Bytes bytes = eng::WriteRecord(record);
    std::fill(bytes.begin(), bytes.end(), uint8_t{0x5a});
    eng::ReadStream stream(bytes);
    record.NetworkSerialize(stream);
    return record;
}

std::vector<WireCase> AllCases() {
    // Holder and support hand are both set, so all 66 bytes are written when the sentinel is
    // compared and a change to any field shows.
    PropHold sentinelHold = SomeHold(99, 2);
    // The positions must differ from those in SomeHold, otherwise a partly applied message would
    // leave the same values behind.
    sentinelHold.handPos = {9, 9, 9};
    sentinelHold.supportPos = {8, 8, 8};
    return {
        Case("LimbCut", 6, SomeCut(4), Sentinel<LimbCut>()),
        Case("DismemberState", 30, SomeDismemberState(), Sentinel<DismemberState>()),
        Case("HealthState", 23, SomeHealth(), Sentinel<HealthState>()),
        Case("FatalWound", 39, SomeWound(), Sentinel<FatalWound>()),
        Case("PlayerLifeState", 75, SomeLife(), PlayerLifeState{}),
        Case("KnockState", 18, SomeKnock(), Sentinel<KnockState>()),
        Case("HitReport", 127, SomeHit(), HitReport{}),
        Case("ClashReport", 53, SomeClash(), ClashReport{}),
        Case("GoreCarry", 42, SomeCarry(), GoreCarry{}),
        Case("PoseSnapshot", 141, SomePose(), Sentinel<PoseSnapshot>()),
        Case("BladeSample", 39, SomeBlade(false), Sentinel<BladeSample>()),
        Case("BladeSampleLodged", 76, SomeBlade(true), BladeSample{}),
        Case("BladeSampleBatch", 4 + 39 + 76, SomeBatch(), BladeSampleBatch{}),
        Case("PropSample", 48, SomeProp(), Sentinel<PropSample>()),
        Case("PropRest", 31, SomeRest(), PropRest{}),
        Case("PropHoldFree", 10, SomeHold(0, 2), sentinelHold),
        Case("PropHoldOneHand", 38, SomeHold(42, 0), sentinelHold),
        Case("PropHoldTwoHands", 66, SomeHold(42, 2), sentinelHold),
    };
}

// Every proper prefix of each message is tried, which includes cuts in the middle of a field and
// between optional parts.
TEST(RecordWire, EveryRecordHasItsSizeReadsBackAndRefusesCutOrLongMessages) {
    for (const WireCase& c : AllCases()) {
        SCOPED_TRACE(c.name);
        // A wrong size ends the whole test here, so the cases after it are not run.
        ASSERT_EQ(c.bytes.size(), c.size);
        EXPECT_EQ(c.roundTrip(c.bytes), c.bytes);

        // An empty message is refused, so this returns the sentinel's own bytes as the baseline
        // for the loop.
        const Bytes untouched = c.readInto({}).second;
        for (size_t cut = 0; cut < c.bytes.size(); ++cut) {
            const auto [ok, after] = c.readInto(std::span(c.bytes).first(cut));
            EXPECT_FALSE(ok) << "accepted " << cut << " of " << c.size << " bytes";
            EXPECT_EQ(after, untouched) << "a refused message changed the record";
        }
        Bytes longer = c.bytes;
        longer.push_back(0);
        EXPECT_FALSE(c.readInto(longer).first);
        // The same bytes are accepted at full length, which shows that the refusals above came
        // from the length and not from the content.
        EXPECT_TRUE(c.readInto(c.bytes).first);
    }
}

// Copies the value out because many offsets, such as 1, 37 and 45, are not aligned for their type.
// The caller must keep offset + sizeof(V) within the buffer; nothing checks it.
template <class V>
V At(const Bytes& bytes, size_t offset) {
    V value;
    std::memcpy(&value, bytes.data() + offset, sizeof(V));
    return value;
}

// A round trip alone would not notice two fields swapped in both directions, so fixed offsets pin
// the order. Moving a field changes the message for every peer and must change these numbers too.
TEST(RecordWire, FieldsSitAtTheirOffsets) {
    const Bytes hit = eng::WriteRecord(SomeHit());
    // A hit leads with its flags and weapon, not with the attacker.
    EXPECT_EQ(hit[0], static_cast<uint8_t>(HitFlags::Hanging | HitFlags::TwoHanded));
    EXPECT_EQ(At<uint64_t>(hit, 1), 0xfedcba9876543210ull);
    EXPECT_EQ(hit[9], 1);
    EXPECT_EQ(hit[10], 6);
    EXPECT_EQ(At<float>(hit, 11), -3.0f);
    EXPECT_EQ(hit[35], 200);
    EXPECT_EQ(hit[36], 13);
    EXPECT_EQ(At<uint64_t>(hit, 37), 11u);
    EXPECT_EQ(At<uint64_t>(hit, 45), 22u);
    // penetrationDir starts at 77, after the two ids and two vectors that begin at 37: 37 + 16 +
    // 24. Its z lies 8 bytes further.
    EXPECT_EQ(At<float>(hit, 85), -1.0f);  // penetrationDir.z
    EXPECT_EQ(At<uint16_t>(hit, 91), 0x2412);
    EXPECT_EQ(At<float>(hit, 123), 1.5f);

    const Bytes life = eng::WriteRecord(SomeLife());
    EXPECT_EQ(At<uint16_t>(life, 1), 0xbeef);
    EXPECT_EQ(At<float>(life, 15), 271.5f);
    EXPECT_EQ(life[19], static_cast<uint8_t>(DeathCause::Decapitated));
    EXPECT_EQ(At<double>(life, 20), 1234.0625);
    // The wound starts at 36, and its killer follows seven single bytes and two vectors: 7 + 24 =
    // 31.
    EXPECT_EQ(At<uint64_t>(life, 36 + 31), 0x0123456789abcdefull);  // the wound's killer, last

    const Bytes carry = eng::WriteRecord(SomeCarry());
    EXPECT_EQ(At<uint16_t>(carry, 10), 3);
    EXPECT_EQ(carry[12], 9);
    EXPECT_EQ(At<float>(carry, 25 + 12), 0.8f);  // localRot.w
    EXPECT_EQ(carry[41], 1);

    const Bytes clash = eng::WriteRecord(SomeClash());
    EXPECT_EQ(clash[44], 1);
    EXPECT_EQ(At<uint64_t>(clash, 45), 303u);

    const Bytes health = eng::WriteRecord(SomeHealth());
    EXPECT_EQ(health[12], 2);
    EXPECT_EQ(health[22], 60);

    const Bytes knock = eng::WriteRecord(SomeKnock());
    EXPECT_EQ(At<float>(knock, 12), -45.0f);
    EXPECT_EQ(At<uint16_t>(knock, 16), 7);

    const Bytes rest = eng::WriteRecord(SomeRest());
    EXPECT_EQ(rest[28], 1);
    EXPECT_EQ(At<uint16_t>(rest, 29), 65000);

    const Bytes cuts = eng::WriteRecord(SomeDismemberState());
    EXPECT_EQ(cuts[0], 6);                                          // leftArm's bone code first
    EXPECT_EQ(cuts[24], 4);                                         // the neck's last
    EXPECT_EQ(static_cast<int8_t>(cuts[2]), -100);                  // nx as a signed byte
    EXPECT_EQ(At<float>(eng::WriteRecord(SomeProp()), 36), -1.0f);  // velocity.x
}

TEST(RecordWire, APropHoldLeavesWhatIsNotOnTheWire) {
    PropHold held = SomeHold(42, 2);
    // With holder 0 the message ends after the support byte. The hand number still travels, so it
    // changes from 1 to 2 below while the grip poses stay as held.
    const Bytes free = eng::WriteRecord(PropHold{0, 2, 1, {}, {}, {}, {}});
    ASSERT_TRUE(eng::ReadRecord(free, held));
    EXPECT_EQ(held.holder, 0u);
    EXPECT_EQ(held.hand, 2);
    EXPECT_EQ(held.handPos, eng::Vec3(0.1f, 0, 0));
    EXPECT_EQ(held.supportRot.z, 1.0f);

    // Refilled because the read above cleared the holder. The one-hand message now replaces the
    // hand's pose and leaves the support pose alone.
    held = SomeHold(42, 2);
    ASSERT_TRUE(eng::ReadRecord(eng::WriteRecord(SomeHold(7, 0)), held));
    EXPECT_EQ(held.holder, 7u);
    EXPECT_EQ(held.supportHand, 0);
    EXPECT_EQ(held.supportPos, eng::Vec3(-0.1f, 0, 0));
}

}  // namespace
}  // namespace qm
