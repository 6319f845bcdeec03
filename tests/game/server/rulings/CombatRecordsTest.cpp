// The server's scene-free combat verdicts: the grip segment, which blows knock down, the records a
// hit becomes, prop blows and extraction bleeding.

#include "game/server/rulings/CombatRecords.h"

#include <gtest/gtest.h>

#include "game/config/AnatomyConfig.h"

namespace qm::test {
namespace {

// Absolute slack on each component, because the expected points pass through float rotations and
// do not come out bit-exact.
constexpr float k_Near = 1e-4f;

void ExpectNear(eng::Vec3 a, eng::Vec3 b) {
    EXPECT_NEAR(a.x, b.x, k_Near);
    EXPECT_NEAR(a.y, b.y, k_Near);
    EXPECT_NEAR(a.z, b.z, k_Near);
}

// The slide runs from 0.1 to 0.5 along the item's own y axis. The result is the item's position
// shifted by the gap left between the hand and the nearest point of that segment, so a hand on the
// segment gives the item's position back unchanged.
TEST(CombatRecordsTest, AHandAnywhereAlongTheSlideSeesTheItemAsIfItHeldTheGrip) {
    const eng::Vec3 item(1, 1, 0);
    // Tipped 90 degrees about z, so the item's axis runs along -x.
    const eng::Quat tipped = eng::AngleAxis(90.0f, {0, 0, 1});
    // Both ends of the slide and a point between. At 0.3 the hand is at (0.7, 1, 0), and the
    // answer must still be (1, 1, 0).
    for (float along : {0.1f, 0.3f, 0.5f}) {
        const eng::Vec3 hand = item + tipped * eng::Vec3(0, along, 0);
        ExpectNear(CombatRecords::SlidingGripPosition(item, tipped, 0.1f, 0.5f, hand), item);
    }
    // Past the end of the slide, the distance beyond it is what the check sees.
    const eng::Vec3 beyond = item + tipped * eng::Vec3(0, 0.8f, 0);
    // 0.8 along the axis is 0.3 past the slide's end at 0.5, so exactly that 0.3 remains as the
    // shift.
    ExpectNear(CombatRecords::SlidingGripPosition(item, tipped, 0.1f, 0.5f, beyond),
               item + tipped * eng::Vec3(0, 0.3f, 0));
}

TEST(CombatRecordsTest, AStretchedRotationCannotStretchTheSlide) {
    const eng::Vec3 item(0, 1, 0);
    const eng::Quat unit = eng::AngleAxis(40.0f, {1, 0, 0});
    const eng::Quat stretched(unit.x * 5, unit.y * 5, unit.z * 5, unit.w * 5);
    // A hand 2 m along the axis: with a stretched rotation the segment would reach it.
    const eng::Vec3 hand = item + unit * eng::Vec3(0, 2.0f, 0);
    // The slide ends 1.5 m short of this hand, 2.0 less 0.5, and that gap must survive the
    // scaling. If the quaternion's length entered the segment, a far hand could pass for one on
    // the grip.
    ExpectNear(CombatRecords::SlidingGripPosition(item, stretched, 0.1f, 0.5f, hand),
               CombatRecords::SlidingGripPosition(item, unit, 0.1f, 0.5f, hand));
    // Nor can a shrunken one that the blade check still takes as a rotation switch the grip check off.
    const eng::Quat shrunk(unit.x * 5e-4f, unit.y * 5e-4f, unit.z * 5e-4f, unit.w * 5e-4f);
    // Scaled by 5e-4 the squared length is only 2.5e-7. A cutoff for rotations without direction
    // has to lie below that, or this one would return the bare item position and hide the 1.5 m
    // gap.
    ExpectNear(CombatRecords::SlidingGripPosition(item, shrunk, 0.1f, 0.5f, hand),
               CombatRecords::SlidingGripPosition(item, unit, 0.1f, 0.5f, hand));
    // A rotation with no direction leaves the item where it is.
    ExpectNear(CombatRecords::SlidingGripPosition(item, eng::Quat(), 0.1f, 0.5f, hand), item);
}

// Blocked, unarmed, stun and cut fields keep their defaults here; a test that needs one sets it on
// the returned copy.
HitResult Blow(RegionType region, ImpactType type) {
    HitResult h;
    h.contact.region = region;
    h.impactType = type;
    h.damage = 5.0f;
    return h;
}

// The limit depends on the region: momentum 30 fells through the leg but not through the torso,
// which gives way by 34, and an arm blow does not fell even at 100.
TEST(CombatRecordsTest, FlatCountedArmedBlowsKnockDownByRegion) {
    struct Case {
        const char* name;
        HitResult hit;
        bool killed;
        float momentum;
        bool down;
    };
    // This row, the fist and the killing blow all carry momentum 100, far above the 34 that fells
    // a torso, so only their one difference can keep the answer false.
    HitResult blocked = Blow(RegionType::Torso, ImpactType::Flat);
    blocked.blocked = true;
    HitResult fist = Blow(RegionType::Torso, ImpactType::Flat);
    fist.unarmed = true;
    const Case cases[] = {
        {"leg at 30", Blow(RegionType::Leg, ImpactType::Flat), false, 30.0f, true},
        {"leg at 25.9", Blow(RegionType::Leg, ImpactType::Flat), false, 25.9f, false},
        {"torso at 30", Blow(RegionType::Torso, ImpactType::Flat), false, 30.0f, false},
        {"torso at 34", Blow(RegionType::Torso, ImpactType::Flat), false, 34.0f, true},
        {"arm at 100", Blow(RegionType::Arm, ImpactType::Flat), false, 100.0f, false},
        {"slash at 100", Blow(RegionType::Torso, ImpactType::Slash), false, 100.0f, false},
        {"killing blow", Blow(RegionType::Torso, ImpactType::Flat), true, 100.0f, false},
        {"blocked", blocked, false, 100.0f, false},
        {"fist", fist, false, 100.0f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(CombatRecords::KnocksDown(c.hit, c.killed, c.momentum), c.down) << c.name;
    // The time down has limits: going from 51 to 500, almost ten times the momentum, adds only 0.4
    // s.
    EXPECT_FLOAT_EQ(CombatRecords::DownSeconds(10.0f), 2.0f);
    EXPECT_FLOAT_EQ(CombatRecords::DownSeconds(51.0f), 3.0f);
    EXPECT_FLOAT_EQ(CombatRecords::DownSeconds(500.0f), 3.4f);
}

TEST(CombatRecordsTest, TheWoundNamesTheWeightiestOrganAndAClampedImpulse) {
    HitResult h = Blow(RegionType::Torso, ImpactType::Thrust);
    h.contact.bone = Bone::Chest;
    h.contact.point = {0, 1.3f, 0};
    h.contact.bladeVelocity = {0, 0, 6};
    h.bisected = true;
    OrganHit lung;
    lung.organ = OrganType::Lung;
    lung.damage = 40.0f;
    OrganHit heart;
    heart.organ = OrganType::Heart;
    heart.damage = 5.0f;
    heart.lethal = true;
    // The heart comes second and does 5 damage against the lung's 40, so neither taking the first
    // entry nor comparing damage alone would pick it.
    h.organs = std::vector<OrganHit>{lung, heart};

    const FatalWound w = CombatRecords::WoundOf(h, 42, ItemKind::Spear, WoundFlags::Thrown, 100.0f, 1.6f);
    EXPECT_EQ(w.cause, DeathCause::HealthDepleted);
    EXPECT_EQ(w.organ, static_cast<uint8_t>(OrganType::Heart)) << "a lethal organ outweighs any damage";
    EXPECT_EQ(w.region, static_cast<uint8_t>(RegionType::Torso));
    EXPECT_EQ(w.bone, static_cast<uint8_t>(Bone::Chest));
    EXPECT_EQ(w.weapon, static_cast<uint8_t>(ItemKind::Spear));
    // The two flags come from different places: Thrown is passed in by the caller, Bisected is
    // added from the hit itself.
    EXPECT_EQ(w.flags, WoundFlags::Thrown | WoundFlags::Bisected);
    EXPECT_EQ(w.killerObjectId, 42u);
    // Only the direction comes from the blade's velocity. The momentum of 100 is held to a
    // magnitude of 60, whatever the speed of 6.
    ExpectNear(w.impulse, {0, 0, 60.0f});

    // No blade speed: the impulse pushes against the surface normal, at the least magnitude.
    h.contact.bladeVelocity = {0, 0, 0};
    h.contact.normal = {1, 0, 0};
    // With no organs to weigh, the wound must carry the None marker rather than an organ left from
    // the first call.
    h.organs = std::vector<OrganHit>{};
    const FatalWound soft = CombatRecords::WoundOf(h, 0, ItemKind::Fist, WoundFlags::None, 0.5f, 1.6f);
    ExpectNear(soft.impulse, {-2.0f, 0, 0});
    EXPECT_EQ(soft.organ, FatalWound::None);
}

TEST(CombatRecordsTest, AReportCarriesTheCutOnlyWhenTheHitCounts) {
    HitResult h = Blow(RegionType::Arm, ImpactType::Slash);
    h.severed = true;
    h.hanging = true;
    h.severBone = Bone::ForearmL;
    h.grip = GripKind::HalfSword;
    h.contact.bladeFraction = -1.0f;
    h.contact.volumeIndex = 300;
    HitReport r = CombatRecords::ToReport(h, 1, 2, false);
    // The bone is sent as its value plus one, which keeps 0 free to mean that nothing was cut off.
    EXPECT_EQ(r.severedBoneCode, static_cast<uint8_t>(ToInt(Bone::ForearmL) + 1));
    // One grip sets two flags: a half-sword grip also counts as two-handed.
    EXPECT_EQ(r.flags, HitFlags::Hanging | HitFlags::TwoHanded | HitFlags::HalfSword);
    EXPECT_EQ(r.bladeFraction, 0) << "a pommel contact";
    // The index is capped to fit a byte. Plain truncation would turn 300 into 44 and name a
    // different volume.
    EXPECT_EQ(r.volume, 255);
    EXPECT_FALSE(r.blocked);

    // A hit voided by stun is reported as blocked although its own blocked field was not set. The
    // cut and the hanging flag go, while the grip flags stay because they describe the hold and
    // not the damage.
    h.voidedByStun = true;
    r = CombatRecords::ToReport(h, 1, 2, false);
    EXPECT_TRUE(r.blocked);
    EXPECT_EQ(r.severedBoneCode, 0);
    EXPECT_EQ(r.flags, HitFlags::TwoHanded | HitFlags::HalfSword);
}

TEST(CombatRecordsTest, PropBlowsScaleWithMomentumAndRegionUpToTheirCap) {
    HitVolumeDef head;
    head.bone = Bone::Head;
    head.region = RegionType::Head;
    HitVolumeDef shin;
    shin.bone = Bone::ShinL;
    shin.region = RegionType::Leg;
    const eng::Quat turned = eng::AngleAxis(90.0f, {0, 1, 0});
    const HitResult h =
        CombatRecords::PropHit(3, 4, 12.5, {0, 0.5f, 1}, {0, 0, -2}, 2.0f, 7, shin, {0, 0.4f, 1}, turned, 0.42f);
    // Momentum is 2.0 times the speed of 2, so 4, and the two factors bring the damage to 1.08.
    EXPECT_FLOAT_EQ(h.damage, 4.0f * 0.45f * 0.6f);
    EXPECT_EQ(h.impactType, ImpactType::Flat);
    EXPECT_EQ(h.contact.volumeIndex, 7);
    EXPECT_EQ(h.contact.bone, Bone::ShinL);
    // A prop has no surface normal to offer here, so the expected one points against its travel
    // along -z.
    ExpectNear(h.contact.normal, {0, 0, 1});
    // The local point is the offset from the bone's position, (0, 0.5, 1) less (0, 0.4, 1), taken
    // into the bone's frame; turning it back must restore that offset.
    ExpectNear(turned * h.contact.boneLocalPoint, {0, 0.1f, 0});
    // Half of 2.0 times the speed squared: 0.5 * 2.0 * 4 = 4.
    EXPECT_FLOAT_EQ(h.energy, 4.0f);
    EXPECT_TRUE(h.Counts());

    // Momentum here is 600, so the cap of 70 decides the damage and not the scaling.
    const HitResult heavy = CombatRecords::PropHit(3, 4, 0.0, {}, {0, 0, 30}, 20.0f, 0, head, {}, turned, 0.2f);
    EXPECT_FLOAT_EQ(heavy.damage, 70.0f);
    // A prop at rest has no direction to normalise, so straight down stands in and no NaN gets
    // into the hit.
    const HitResult still = CombatRecords::PropHit(3, 4, 0.0, {}, {}, 20.0f, 0, head, {}, turned, 0.2f);
    ExpectNear(still.penetrationDir, {0, -1, 0});
}

TEST(CombatRecordsTest, ExtractionBleedGrowsWithTimeLodged) {
    AnatomyConfig anatomy;
    // Both rates are set here so that the sums below do not depend on the configured defaults.
    anatomy.ripOutBleedRate = 3.0f;
    anatomy.drawOutBleedRate = 1.0f;
    // The first argument picks the rip-out rate. At time zero 0.6 of it applies, 3.0 * 0.6 = 1.8,
    // and after 1.5 s the share is 0.8.
    EXPECT_FLOAT_EQ(CombatRecords::ExtractionBleedRate(true, 0.0, anatomy), 1.8f);
    EXPECT_FLOAT_EQ(CombatRecords::ExtractionBleedRate(true, 1.5, anatomy), 2.4f);
    // A long lodging stops at the full rate, and a negative time counts as zero, giving the
    // starting share of 0.6.
    EXPECT_FLOAT_EQ(CombatRecords::ExtractionBleedRate(false, 50.0, anatomy), 1.0f);
    EXPECT_FLOAT_EQ(CombatRecords::ExtractionBleedRate(false, -4.0, anatomy), 0.6f);
}

}  // namespace
}  // namespace qm::test
