/*
 * Builds blade contacts by hand and checks what DamageModel makes of them: the kind of impact,
 * energy, depth, region and organ damage, bleeding, and whether a part is cut off. Most tests take
 * a contact from the fixture's Contact or ForearmCut, change a field or two, pass it to Evaluate
 * with a path depth and organ shapes, and compare the HitResult with figures worked out from the
 * default anatomy and combat settings. Classify, ProbeOrgans, SeverNormal, SeverT and Nullify are
 * also called directly. ProbeOrgans collects its finds in a shared scratch list, which has to be
 * cleared before a direct probe is judged.
 */
#include "game/combat/DamageModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/combat/HealthModel.h"
#include "game/config/AvatarConfig.h"
#include "game/core/Geometry.h"

namespace qm {
namespace {

// Used for alignments, angles' cosines and unit directions; energies, depths and damages are
// larger numbers and get 1e-3 instead.
constexpr float k_Tol = 1e-4f;

// The default anatomy with one bone posed at the origin, unturned; every other bone's organs lie
// far away, so only that bone's organs can be struck.
class DamageModelTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so a test may switch off hanging, bisection
    // or lethal decapitation in `anatomy` without affecting the others.
    DamageModelTest() { anatomy.ResetToDefaults(avatar); }

    // Returns one shape per organ definition, in the order of anatomy.organVolumes, so a shape's
    // position is also its organ's index. Organs of other bones are moved 50 m away rather than
    // left out, because dropping them would shift the indices that the heart test relies on.
    std::vector<WorldShape> OrgansOf(Bone bone) const {
        std::vector<WorldShape> shapes;
        for (const OrganVolumeDef& def : anatomy.organVolumes) {
            const eng::Vec3 at = def.bone == bone ? eng::k_Zero3 : eng::Vec3(50.0f, 0.0f, 0.0f);
            shapes.push_back(WorldShape::FromDef(def.shape, at, eng::Quat::Identity()));
        }
        return shapes;
    }

    // Gives the first volume on the bone, or -1 if it has none. Contact uses the result as an
    // index without checking it, so it must be called with a bone that has a volume in the default
    // anatomy.
    int VolumeOf(Bone bone) const {
        for (size_t i = 0; i < anatomy.volumes.size(); ++i) {
            if (anatomy.volumes[i].bone == bone) return static_cast<int>(i);
        }
        return -1;
    }

    // A blade moving along `velocity` meets `bone`'s volume at `point`, with the given outward
    // normal and blade axes; the item weighs 1 kg at the point.
    ContactInfo Contact(Bone bone, eng::Vec3 point, eng::Vec3 normal, eng::Vec3 velocity, eng::Vec3 axis,
                        eng::Vec3 edge, float fraction = 0.5f) const {
        const int v = VolumeOf(bone);
        const HitVolumeDef& def = anatomy.volumes[static_cast<size_t>(v)];
        ContactInfo c;
        // A value that binary floating point holds exactly, so the tests can compare the reported
        // time with EXPECT_EQ.
        c.time = 3.25;
        c.point = point;
        c.normal = normal;
        c.volumeIndex = v;
        c.region = def.region;
        c.damageScale = def.damageScale;
        c.bladeFraction = fraction;
        c.bladeAxis = axis;
        c.edgeDir = edge;
        // The flat's normal follows from the other two axes and is not recomputed if a test later
        // changes them. For ForearmCut, right cross forward gives (0, -1, 0), pointing down the
        // bone.
        c.flatNormal = eng::Cross(edge, axis);
        c.bladeVelocity = velocity;
        c.relativeVelocity = velocity;
        c.effectiveMass = 1.0f;
        c.volume = WorldShape::FromDef(def.shape, eng::k_Zero3, eng::Quat::Identity());
        c.bone = bone;
        // World point and bone-local point agree only because the bone sits at the origin,
        // unturned. A test that moves one along the bone has to move the other as well.
        c.boneLocalPoint = point;
        c.boneRotation = eng::Quat::Identity();
        c.boneLength = avatar.BoneLength(bone);
        return c;
    }

    // A cut across the left forearm from its outer side, the blade square to the bone.
    ContactInfo ForearmCut(float speed) const {
        // The point lies 0.1 m along a 0.25 m forearm, so a cut here comes off at 0.4 of the
        // bone's length.
        return Contact(Bone::ForearmL, {-0.04f, 0.1f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {speed, 0.0f, 0.0f}, eng::k_Forward,
                       eng::k_Right);
    }

    AvatarConfig avatar;
    AnatomyConfig anatomy;
    CombatConfig cfg;
};

// Checks the choice between thrust, slash and flat one condition at a time, with the blade axis up
// and the edge to the right. In the oblique cases the motion is (0.6, 0.8, 0): as a thrust it goes
// in along the axis, with 0.8 on the alignment ramp, while as a slash the part along the axis is
// dropped first, leaving a pure rightward cut with alignment 1 instead of 0.6.
TEST_F(DamageModelTest, ClassifiesSlashThrustAndFlat) {
    const eng::Vec3 up = eng::k_Up, right = eng::k_Right, fwd = eng::k_Forward;
    WeaponProfile backEdged = WeaponProfile::Sword();
    backEdged.singleEdge = true;
    // With edgeDir to the right, a sign of -1 puts the only sharp side on the left, so a rightward
    // stroke is a flat blow and a leftward one cuts.
    backEdged.edgeSign = -1.0f;
    WeaponProfile noThrust = WeaponProfile::Sword();
    noThrust.canThrust = false;
    WeaponProfile noSlash = WeaponProfile::Sword();
    noSlash.canSlash = false;
    const WeaponProfile sword = WeaponProfile::Sword();
    const float edge65 = 0.65f;  // halfway along the slash alignment ramp
    // The z part makes this a unit vector, so its product with the edge direction is exactly 0.65
    // whatever speed it is scaled by.
    const eng::Vec3 half(edge65, 0.0f, std::sqrt(1.0f - edge65 * edge65));

    struct Case {
        const char* name;
        eng::Vec3 velocity, normal;
        float fraction;
        const WeaponProfile* weapon;
        ImpactType type;
        float alignment;
        eng::Vec3 dir;
    };
    const Case cases[] = {
        {"pommel", right * 6.0f, -right, -1.0f, &sword, ImpactType::Flat, 1.0f, right},
        {"square thrust", up * 5.0f, -up, 0.9f, &sword, ImpactType::Thrust, 1.0f, up},
        // Motion 0.8 along the axis: enough for a thrust, alignment on the ramp from 0.6 to 0.92.
        {"oblique thrust", eng::Vec3(0.6f, 0.8f, 0.0f) * 5.0f, -up, 0.9f, &sword, ImpactType::Thrust,
         0.35f + 0.65f * Geometry::Smooth01(0.6f, 0.92f, 0.8f), up},
        {"thrust outside the tip zone", eng::Vec3(0.6f, 0.8f, 0.0f) * 5.0f, -up, 0.5f, &sword, ImpactType::Slash, 1.0f,
         right},
        {"thrust with an item that cannot", eng::Vec3(0.6f, 0.8f, 0.0f) * 5.0f, -up, 0.9f, &noThrust, ImpactType::Slash,
         1.0f, right},
        {"straight push without a point", up * 5.0f, -up, 0.9f, &noThrust, ImpactType::Flat, 1.0f, up},
        {"edge cut", right * 6.0f, -right, 0.5f, &sword, ImpactType::Slash, 1.0f, right},
        {"edge half aligned", half * 6.0f, -right, 0.5f, &sword, ImpactType::Slash, 0.3f + 0.7f * 0.5f, half},
        {"flat of the blade", fwd * 6.0f, -fwd, 0.5f, &sword, ImpactType::Flat, 1.0f, fwd},
        {"either edge of a double edge", -right * 6.0f, right, 0.5f, &sword, ImpactType::Slash, 1.0f, -right},
        {"single edge, wrong side", right * 6.0f, -right, 0.5f, &backEdged, ImpactType::Flat, 1.0f, right},
        {"single edge, right side", -right * 6.0f, right, 0.5f, &backEdged, ImpactType::Slash, 1.0f, -right},
        {"item that cannot cut", right * 6.0f, -right, 0.5f, &noSlash, ImpactType::Flat, 1.0f, right},
        {"no motion", eng::k_Zero3, -fwd, 0.5f, &sword, ImpactType::Flat, 1.0f, fwd},
    };
    for (const Case& k : cases) {
        // Only the motion, the normal, the blade fraction and the two blade axes are set; the rest
        // of the contact keeps its defaults. With no motion, the expected direction falls back to
        // the reverse of the normal.
        ContactInfo c;
        c.relativeVelocity = k.velocity;
        c.normal = k.normal;
        c.bladeFraction = k.fraction;
        c.bladeAxis = up;
        c.edgeDir = right;
        const ImpactClass got = DamageModel::Classify(c, cfg, *k.weapon);
        EXPECT_EQ(got.type, k.type) << k.name;
        EXPECT_NEAR(got.alignment, k.alignment, k_Tol) << k.name;
        EXPECT_NEAR(eng::Distance(got.penetrationDir, k.dir), 0.0f, k_Tol) << k.name;
    }
}

TEST_F(DamageModelTest, EnergyDepthAndCaps) {
    const eng::Vec3 right = eng::k_Right;
    WeaponProfile heavy = WeaponProfile::Sword();
    // Doubles only the held bonus, not the item's own mass: 1 + 0.8 * 2 = 2.6 kg. That is 83.2 J
    // at 8 m/s, halved to 41.6 J by the energy scale, and (41.6 - 3) / 5 * 0.5 = 3.86 cm deep.
    heavy.heldMassScale = 2.0f;
    heavy.energyScale = 0.5f;
    heavy.slashScale = 2.0f;
    heavy.penetrationScale = 0.5f;
    const WeaponProfile sword = WeaponProfile::Sword();

    struct Case {
        const char* name;
        float speed;       // m/s, squarely into the arm's outer side along the edge
        float pathDepthM;  // m the blade reached
        bool held;
        const WeaponProfile* weapon;
        float effectiveEnergy, baseDamage, energyDepthCm, depthCm, regionDamage;
        bool severs;  // 10 cm through a 9.6 cm arm takes it off
    };
    // Upper arm: slash multiplier 0.6, threshold 3 J, 5 J/cm, 10 cm deepest, 1 per cm, cap 35.
    const float e8Held = 0.5f * 1.8f * 64.0f;  // 1 kg plus the 0.8 kg held bonus at 8 m/s
    // Slow blows keep only part of their energy, on a ramp from 1.5 to 6 m/s. The 8 m/s cases are
    // past its end and need no factor; at 3 m/s what remains of 4.5 J is under the 3 J threshold,
    // so the depth is zero although base damage is not.
    const float ramp3 = Geometry::Smooth01(1.5f, 6.0f, 3.0f);
    const Case cases[] = {
        {"depth limited by the path", 8.0f, 0.05f, true, &sword, e8Held, e8Held * 0.9f * 0.6f, (e8Held - 3.0f) / 5.0f,
         5.0f, 35.0f, false},
        {"depth limited by the region", 8.0f, 0.5f, true, &sword, e8Held, e8Held * 0.9f * 0.6f, (e8Held - 3.0f) / 5.0f,
         10.0f, 35.0f, true},
        {"slow and unheld", 3.0f, 0.5f, false, &sword, 4.5f * ramp3, 4.5f * ramp3 * 0.9f * 0.6f, 0.0f, 0.0f,
         4.5f * ramp3 * 0.9f * 0.6f, false},
        {"weapon scales", 8.0f, 0.5f, true, &heavy, 0.5f * 2.6f * 64.0f * 0.5f,
         0.5f * 2.6f * 64.0f * 0.5f * 0.9f * 1.2f, (0.5f * 2.6f * 64.0f * 0.5f - 3.0f) / 5.0f * 0.5f,
         (0.5f * 2.6f * 64.0f * 0.5f - 3.0f) / 5.0f * 0.5f, 35.0f, false},
        {"a negative path is no depth", 8.0f, -0.1f, true, &sword, e8Held, e8Held * 0.9f * 0.6f, (e8Held - 3.0f) / 5.0f,
         0.0f, e8Held * 0.9f * 0.6f, false},
    };
    for (const Case& k : cases) {
        const ContactInfo c =
            Contact(Bone::UpperArmL, {-0.048f, 0.1f, 0.0f}, -right, right * k.speed, eng::k_Forward, right);
        const HitResult r = DamageModel::Evaluate(c, k.pathDepthM, {}, k.held, anatomy, cfg, *k.weapon);
        EXPECT_EQ(r.impactType, ImpactType::Slash) << k.name;
        EXPECT_NEAR(r.incidence, 1.0f, k_Tol) << k.name;
        EXPECT_NEAR(r.effectiveEnergy, k.effectiveEnergy, 1e-3f) << k.name;
        EXPECT_NEAR(r.baseDamage, k.baseDamage, 1e-3f) << k.name;
        EXPECT_NEAR(r.energyDepthCm, k.energyDepthCm, 1e-3f) << k.name;
        EXPECT_NEAR(r.depthCm, k.depthCm, 1e-3f) << k.name;
        // Penetration damage is 1 per centimetre on this region, so the expected depth serves for
        // both values.
        EXPECT_NEAR(r.penetrationDamage, k.depthCm, 1e-3f) << k.name;
        EXPECT_NEAR(r.regionDamage, k.regionDamage, 1e-3f) << k.name;
        EXPECT_EQ(r.severed, k.severs) << k.name;
        // The 20 for severing comes on top of the region's cap: the severing case totals 35 + 20 =
        // 55.
        EXPECT_FLOAT_EQ(r.damage, r.regionDamage + (k.severs ? 20.0f : 0.0f)) << k.name;
        EXPECT_EQ(r.time, 3.25) << k.name;
        EXPECT_EQ(r.OrganCount(), 0) << k.name;
        // No organ shapes were passed, yet the list exists and is empty. A missing list means
        // something else: the contact was too slow to be worked out at all, as the next test
        // shows.
        EXPECT_TRUE(r.organs.has_value()) << k.name;
        // Below half a centimetre a wound does not bleed.
        EXPECT_EQ(r.woundBleedRate > 0.0f, k.depthCm >= anatomy.minDepthForBleedCm) << k.name;
    }
}

TEST_F(DamageModelTest, MassIsCappedAndGlancingOrStillContactsDoNothing) {
    ContactInfo c = ForearmCut(8.0f);
    // With the 0.8 kg held bonus this would be 3.6 kg, above the 3 kg limit, so the energy at 8
    // m/s is 96 J and not 115.2 J.
    c.effectiveMass = 2.8f;
    const HitResult capped = DamageModel::Evaluate(c, 0.1f, {}, true, anatomy, cfg);
    EXPECT_EQ(capped.effectiveMass, cfg.maxEffectiveMass);
    EXPECT_FLOAT_EQ(capped.energy, 0.5f * 3.0f * 64.0f);

    // Sliding along the surface: no incidence, no energy, no damage.
    ContactInfo glancing = ForearmCut(8.0f);
    // The normal is now square to the motion, so the incidence is zero. The raw energy is still
    // reported; only the effective energy, and the damage that comes from it, vanish.
    glancing.normal = eng::k_Up;
    const HitResult slide = DamageModel::Evaluate(glancing, 0.1f, {}, true, anatomy, cfg);
    EXPECT_GT(slide.energy, 0.0f);
    EXPECT_EQ(slide.effectiveEnergy, 0.0f);
    EXPECT_EQ(slide.damage, 0.0f);

    // Organ shapes are passed on purpose: at this speed evaluation stops before probing them,
    // which leaves the organ list unset, while the time and contact speed are still filled in.
    const HitResult still =
        DamageModel::Evaluate(ForearmCut(5e-5f), 0.1f, OrgansOf(Bone::ForearmL), true, anatomy, cfg);
    EXPECT_FALSE(still.organs.has_value());
    EXPECT_EQ(still.OrganCount(), 0);
    EXPECT_EQ(still.damage, 0.0f);
    EXPECT_EQ(still.energy, 0.0f);
    EXPECT_EQ(still.time, 3.25);
    EXPECT_FLOAT_EQ(still.contactSpeed, 5e-5f);
}

// The head's region damage from a blunt blow is held to a fraction of its 90 points, and organ
// damage is added after that cap, so the total may pass it. Only the overall limit per hit bounds
// the sum.
TEST_F(DamageModelTest, FlatBlowsAreCappedButOrgansAddToThem) {
    // A pommel into the front of the head, below the energy that crushes a skull.
    ContactInfo c =
        Contact(Bone::Head, {0.0f, 0.02f, 0.105f}, eng::k_Forward, {0.0f, 0.0f, -9.0f}, eng::k_Up, eng::k_Right, -1.0f);
    c.effectiveMass = 1.0f;
    const std::vector<WorldShape> organs = OrgansOf(Bone::Head);
    const HitResult r = DamageModel::Evaluate(c, 0.0f, organs, true, anatomy, cfg);
    ASSERT_EQ(r.impactType, ImpactType::Flat);
    EXPECT_TRUE(r.pommel);
    EXPECT_LT(r.effectiveEnergy, cfg.skullCrushEnergyJ);
    EXPECT_EQ(r.depthCm, 0.0f);
    EXPECT_EQ(r.woundBleedRate, 0.0f);
    EXPECT_LE(r.regionDamage, 90.0f * cfg.bluntMaxDamageFraction);
    ASSERT_EQ(r.OrganCount(), 1);
    const OrganHit& brain = (*r.organs)[0];
    EXPECT_EQ(brain.organ, OrganType::Brain);
    EXPECT_GE(brain.penetrationCm, anatomy.Organ(OrganType::Brain).lethalPenetrationCm);
    EXPECT_FALSE(brain.lethal);  // deep enough to kill, but a blow this weak never does
    EXPECT_FALSE(r.instantKill);
    // Organ damage before the blunt scale is 60 plus 15 per centimetre, and reaches its 150
    // ceiling at 6 cm.
    EXPECT_NEAR(brain.damage, std::min(150.0f, 60.0f + brain.penetrationCm * 15.0f) * cfg.bluntOrganDamageScale, 1e-3f);
    EXPECT_NEAR(r.damage, std::min(cfg.globalMaxDamagePerHit, r.regionDamage + brain.damage), 1e-3f);
    EXPECT_GT(r.damage, 90.0f * cfg.bluntMaxDamageFraction);

    // Hard enough to crush the skull.
    c.relativeVelocity = {0.0f, 0.0f, -13.0f};
    // Only relativeVelocity was raised; bladeVelocity still holds the old 9 m/s, so the result has
    // to follow the relative motion. Energy grows with the square of speed, so 13 m/s carries a
    // little over twice as much as 9 m/s (169 against 81).
    const HitResult crush = DamageModel::Evaluate(c, 0.0f, organs, true, anatomy, cfg);
    EXPECT_GE(crush.effectiveEnergy, cfg.skullCrushEnergyJ);
    // Its energy alone is worth more than a blow may take from the head.
    EXPECT_GT(crush.baseDamage, 90.0f * cfg.bluntMaxDamageFraction);
    EXPECT_FLOAT_EQ(crush.regionDamage, 90.0f * cfg.bluntMaxDamageFraction);
    EXPECT_TRUE(crush.instantKill);
    EXPECT_EQ(crush.damage, cfg.globalMaxDamagePerHit);
    EXPECT_FALSE(crush.severed);

    // Below the blunt threshold no organ is reached.
    c.relativeVelocity = {0.0f, 0.0f, -4.0f};
    EXPECT_EQ(DamageModel::Evaluate(c, 0.0f, organs, true, anatomy, cfg).OrganCount(), 0);
}

// A heart wound does not kill on the spot: the victim outlives the hit and dies while HealthModel
// ticks the bleeding on.
TEST_F(DamageModelTest, ThrustToTheHeartKillsByBloodLoss) {
    // Straight into the chest over the heart.
    const ContactInfo c = Contact(Bone::Chest, {-0.025f, 0.03f, 0.11f}, eng::k_Forward, {0.0f, 0.0f, -5.0f},
                                  -eng::k_Forward, eng::k_Right, 0.95f);
    const HitResult r = DamageModel::Evaluate(c, 0.15f, OrgansOf(Bone::Chest), true, anatomy, cfg);
    ASSERT_EQ(r.impactType, ImpactType::Thrust);
    // The stab has 0.5 * 1.8 * 25 = 22.5 J, enough for 12.19 cm. That is less than the 15 cm path,
    // so here the energy sets the depth.
    EXPECT_NEAR(r.depthCm, (22.5f - 3.0f) / 1.6f, 1e-3f);
    const OrganHit* heart = nullptr;
    for (const OrganHit& o : *r.organs) {
        if (o.organ == OrganType::Heart) heart = &o;
    }
    ASSERT_NE(heart, nullptr);
    // This is the heart's position in anatomy.organVolumes, and holds only while OrgansOf keeps
    // that order.
    EXPECT_EQ(heart->organIndex, 5);
    EXPECT_EQ(heart->damage, 80.0f);  // the heart's cap
    EXPECT_FALSE(r.instantKill);
    EXPECT_FLOAT_EQ(r.woundBleedRate, 0.7f * r.depthCm * 0.2f);
    EXPECT_EQ(r.damage, cfg.globalMaxDamagePerHit);

    HealthModel victim(anatomy, 200.0f);
    EXPECT_FALSE(victim.ApplyHit(r));
    bool died = false;
    // Runs for at most 60 seconds of game time at 90 ticks a second, so a wound that stopped
    // bleeding too early fails the test instead of looping for ever.
    for (int frame = 0; frame < 90 * 60 && !died; ++frame) died = victim.Tick(1.0f / 90.0f);
    EXPECT_TRUE(died);
    EXPECT_EQ(victim.Cause(), DeathCause::BloodLoss);
}

TEST_F(DamageModelTest, AnOrganStruckByTwoProbesCountsOnceAtItsDeepest) {
    const std::vector<WorldShape> one{
        WorldShape::FromDef(ShapeDef::Sphere({0.0f, 0.0f, -0.05f}, 0.03f), eng::k_Zero3, eng::Quat::Identity())};
    const eng::Vec3 in = -eng::k_Forward;
    // The scratch list outlives a call, so finds left by an earlier evaluation would upset the
    // counts below.
    DamageModel::ClearScratch();
    // Probes 2 cm to the side of the organ's centre and so meets its curved surface later,
    // entering about 7.75 cm against 8.4 cm for the central probe that follows.
    DamageModel::ProbeOrgans({0.02f, 0.0f, 0.0f}, in, 0.1f, 0.004f, one, anatomy, 1.0f, false);
    ASSERT_EQ(DamageModel::Scratch().size(), 1u);
    const float offCentre = DamageModel::Scratch()[0].penetrationCm;
    DamageModel::ProbeOrgans({0.0f, 0.0f, 0.0f}, in, 0.1f, 0.004f, one, anatomy, 1.0f, false);
    ASSERT_EQ(DamageModel::Scratch().size(), 1u);
    const float centre = DamageModel::Scratch()[0].penetrationCm;
    // The probe is 10.5 cm long for a depth of 10 cm because it starts half a centimetre before
    // the point. The centre is then 5.5 cm away, and the 3 cm radius grown by the 0.4 cm probe
    // radius puts the surface at 5.5 - 3.4 = 2.1 cm.
    EXPECT_NEAR(centre, (0.105f - 0.021f) * 100.0f, 1e-3f);  // the inflated surface lies 2.1 cm along the probe
    EXPECT_GT(centre, offCentre);
    DamageModel::ProbeOrgans({0.02f, 0.0f, 0.0f}, in, 0.1f, 0.004f, one, anatomy, 1.0f, false);
    ASSERT_EQ(DamageModel::Scratch().size(), 1u);
    // The shallower probe, coming last, must leave the entry exactly as it was; the deepest find
    // wins whatever the order.
    EXPECT_EQ(DamageModel::Scratch()[0].penetrationCm, centre);

    // A probe that starts inside the organ reaches its whole length; one too short reaches nothing.
    DamageModel::ClearScratch();
    DamageModel::ProbeOrgans({0.0f, 0.0f, -0.05f}, in, 0.01f, 0.004f, one, anatomy, 1.0f, false);
    ASSERT_EQ(DamageModel::Scratch().size(), 1u);
    // The 1 cm depth plus the half centimetre before the point, all of it inside the organ.
    EXPECT_NEAR(DamageModel::Scratch()[0].penetrationCm, 1.5f, 1e-3f);
    DamageModel::ClearScratch();
    DamageModel::ProbeOrgans({0.0f, 0.0f, 0.0f}, in, 0.02f, 0.004f, one, anatomy, 1.0f, false);
    DamageModel::ProbeOrgans({0.0f, 0.0f, 0.0f}, in, 0.0f, 0.004f, one, anatomy, 1.0f, false);
    DamageModel::ProbeOrgans({0.0f, 0.0f, 0.0f}, eng::k_Zero3, 0.1f, 0.004f, one, anatomy, 1.0f, false);
    EXPECT_TRUE(DamageModel::Scratch().empty());

    // A wide slash probes along the blade and counts each organ once.
    const ContactInfo c =
        Contact(Bone::Chest, {-0.17f, 0.045f, 0.0f}, -eng::k_Right, {9.0f, 0.0f, 0.0f}, eng::k_Up, eng::k_Right);
    const HitResult r = DamageModel::Evaluate(c, 0.3f, OrgansOf(Bone::Chest), true, anatomy, cfg);
    ASSERT_EQ(r.impactType, ImpactType::Slash);
    ASSERT_GT(r.OrganCount(), 0);
    for (size_t i = 0; i < r.organs->size(); ++i) {
        for (size_t j = i + 1; j < r.organs->size(); ++j)
            EXPECT_NE((*r.organs)[i].organIndex, (*r.organs)[j].organIndex);
    }
}

// Speed alone moves the same cut through three outcomes. A hanging limb counts as severed too, so
// code that reads `severed` must also look at `hanging` to tell a limb that is still attached from
// one that is gone.
TEST_F(DamageModelTest, FasterForearmCutsWoundThenHangThenSever) {
    struct Case {
        float speed;
        bool severed, hanging;
    };
    const Case cases[] = {{4.0f, false, false}, {5.5f, true, true}, {7.0f, true, false}};
    const RegionProfile& arm = anatomy.Region(RegionType::Arm);
    for (const Case& k : cases) {
        const HitResult r = DamageModel::Evaluate(ForearmCut(k.speed), 0.1f, {}, true, anatomy, cfg);
        EXPECT_GT(r.depthCm, 0.0f) << k.speed;
        EXPECT_EQ(r.severed, k.severed) << k.speed;
        EXPECT_EQ(r.hanging, k.hanging) << k.speed;
        EXPECT_FALSE(r.decapitated);
        if (!r.severed) continue;
        EXPECT_EQ(r.severBone, Bone::ForearmL);
        EXPECT_FLOAT_EQ(r.severT, 0.1f / 0.25f);
        // The flat's normal points down the bone for this cut; the reported one is turned round to
        // point toward the bone's end.
        EXPECT_NEAR(eng::Distance(r.severNormal, eng::k_Up), 0.0f, k_Tol);
        const float share = k.hanging ? 0.7f : 1.0f;
        // Sever damage is added after the limit per hit is applied, so a severing hit may exceed
        // that limit. A hanging limb pays 70 percent of it.
        EXPECT_NEAR(r.damage, std::min(cfg.globalMaxDamagePerHit, r.regionDamage) + arm.severDamage * share, 1e-3f);
        EXPECT_FLOAT_EQ(r.woundBleedRate, arm.stumpBleedRate * (k.hanging ? anatomy.hangBleedScale : 1.0f));
        EXPECT_EQ(r.woundClotHalfLife, arm.stumpClotHalfLife);
    }

    // The pommel only bruises, however hard.
    ContactInfo pommel = ForearmCut(12.0f);
    pommel.bladeFraction = -1.0f;
    const HitResult blow = DamageModel::Evaluate(pommel, 0.1f, {}, true, anatomy, cfg);
    EXPECT_EQ(blow.impactType, ImpactType::Flat);
    EXPECT_FALSE(blow.severed || blow.hanging);
    EXPECT_EQ(blow.depthCm, 0.0f);

    // Without hanging limbs the middle cut only wounds.
    anatomy.allowHanging = false;
    // At 5.5 m/s the limb came off above only as a hanging one, so without hanging nothing is
    // severed. The setting stays off for the thrust below.
    EXPECT_FALSE(DamageModel::Evaluate(ForearmCut(5.5f), 0.1f, {}, true, anatomy, cfg).severed);
    // A thrust never severs, however hard.
    ContactInfo stab = ForearmCut(9.0f);
    // Turns the blade's axis along the motion; together with the fraction near the tip set below,
    // this makes the same movement a thrust.
    stab.bladeAxis = eng::k_Right;
    stab.edgeDir = eng::k_Up;
    stab.bladeFraction = 0.95f;
    const HitResult thrust = DamageModel::Evaluate(stab, 0.1f, {}, true, anatomy, cfg);
    EXPECT_EQ(thrust.impactType, ImpactType::Thrust);
    EXPECT_FALSE(thrust.severed);
}

// A cut through the hand is recorded against the forearm, at a fixed place and square to the bone.
// The 0.95 lies beyond the 0.92 that SeverT allows, and the slanted flat would otherwise lean the
// plane by 45 degrees, so neither value is taken from the contact.
TEST_F(DamageModelTest, HandsComeOffAtTheEndOfTheForearm) {
    ContactInfo c = Contact(Bone::HandR, {-0.055f, -0.0256f, 0.0483f}, -eng::k_Right, {9.0f, 0.0f, 0.0f},
                            eng::k_Forward, eng::k_Right);
    c.flatNormal = eng::Normalized(eng::Vec3(1.0f, 1.0f, 0.0f));  // a slanted blade makes no slanted cut here
    const HitResult r = DamageModel::Evaluate(c, 0.2f, {}, true, anatomy, cfg);
    ASSERT_TRUE(r.severed);
    EXPECT_EQ(r.severBone, Bone::ForearmR);
    EXPECT_EQ(r.severT, 0.95f);
    EXPECT_EQ(r.severNormal, eng::k_Up);
}

TEST_F(DamageModelTest, NeckCutsDecapitateAndNeverHang) {
    const auto neck = [&](float speed) {
        return Contact(Bone::Neck, {-0.055f, 0.05f, 0.005f}, -eng::k_Right, {speed, 0.0f, 0.0f}, eng::k_Forward,
                       eng::k_Right);
    };
    const HitResult clean = DamageModel::Evaluate(neck(8.0f), 0.2f, {}, true, anatomy, cfg);
    EXPECT_TRUE(clean.severed);
    EXPECT_TRUE(clean.decapitated);
    EXPECT_TRUE(clean.instantKill);
    EXPECT_FALSE(clean.hanging);
    EXPECT_EQ(clean.severBone, Bone::Neck);
    EXPECT_GE(clean.damage, anatomy.Region(RegionType::Neck).severDamage);

    // Strong enough to leave an arm hanging, not to take the head: only a wound.
    const HitResult partial = DamageModel::Evaluate(neck(6.0f), 0.2f, {}, true, anatomy, cfg);
    // The neck is 11 cm across here, as the contact point 5.5 cm from its middle shows. The depth
    // is past the share that would leave an arm hanging, so it is the neck itself that rules
    // hanging out.
    EXPECT_GT(partial.depthCm, 11.0f * anatomy.hangDepthFraction);
    EXPECT_FALSE(partial.severed);
    EXPECT_FALSE(partial.hanging);
    EXPECT_FALSE(partial.decapitated);

    // Switches off only the instant death; the head still comes off.
    anatomy.decapitationKills = false;
    const HitResult survivable = DamageModel::Evaluate(neck(8.0f), 0.2f, {}, true, anatomy, cfg);
    EXPECT_TRUE(survivable.decapitated);
    EXPECT_FALSE(survivable.instantKill);
}

// Bisection needs a cut that is deep enough and runs across the spine, judged in the body's own
// frame. The contact is 17 cm from the middle of the chest, so a 40 cm path can pass right through
// while a 20 cm one ends inside.
TEST_F(DamageModelTest, DeepAcrossCutsBisectTheTorsoButDownCutsDoNot) {
    const auto chest = [&](eng::Vec3 point, eng::Vec3 normal, eng::Vec3 velocity, eng::Vec3 edge) {
        ContactInfo c = Contact(Bone::Chest, point, normal, velocity, eng::k_Forward, edge);
        // Already at the mass limit, so at 13 m/s the blow has 0.5 * 3 * 169 = 253.5 J and the
        // path, not the energy, decides between the first two cuts.
        c.effectiveMass = 3.0f;
        return c;
    };
    const ContactInfo across = chest({-0.17f, 0.045f, 0.0f}, -eng::k_Right, {13.0f, 0.0f, 0.0f}, eng::k_Right);
    const HitResult r = DamageModel::Evaluate(across, 0.4f, {}, true, anatomy, cfg);
    EXPECT_TRUE(r.bisected);
    EXPECT_TRUE(r.instantKill);
    EXPECT_GE(r.damage, cfg.globalMaxDamagePerHit);
    EXPECT_FALSE(r.severed);  // the torso is not a limb

    // The same cut, only not deep enough.
    EXPECT_FALSE(DamageModel::Evaluate(across, 0.2f, {}, true, anatomy, cfg).bisected);
    // Straight down the body.
    const ContactInfo down = chest({0.0f, 0.205f, 0.0f}, eng::k_Up, {0.0f, -13.0f, 0.0f}, eng::k_Up);
    const HitResult d = DamageModel::Evaluate(down, 0.4f, {}, true, anatomy, cfg);
    EXPECT_EQ(d.impactType, ImpactType::Slash);
    EXPECT_FALSE(d.bisected);
    // A body turned on its side: the same world cut now runs along its spine.
    ContactInfo lying = across;
    // Only the bone's rotation changes; point, motion and volume stay as they were. The test fails
    // if the direction of the cut is judged in world space.
    lying.boneRotation = eng::AngleAxis(90.0f, eng::k_Forward);
    EXPECT_FALSE(DamageModel::Evaluate(lying, 0.4f, {}, true, anatomy, cfg).bisected);

    anatomy.allowBisection = false;
    EXPECT_FALSE(DamageModel::Evaluate(across, 0.4f, {}, true, anatomy, cfg).bisected);
}

// SeverNormal answers in the bone's own space, which is why its result is compared with plain up
// although the bone is turned by 40 degrees. A normal pointing down the bone is flipped first, so
// 150 degrees becomes 30, and the lean is then limited, so 80 becomes 50.
TEST_F(DamageModelTest, CutPlanesLeanTowardTheBoneEndAtMostFiftyDegrees) {
    struct Case {
        float tiltDeg;   // of the blade's flat from the bone's axis
        float expected;  // of the cut plane's normal
    };
    const Case cases[] = {{0.0f, 0.0f}, {30.0f, 30.0f}, {80.0f, 50.0f}, {150.0f, 30.0f}, {180.0f, 0.0f}};
    ContactInfo c;
    c.boneRotation = eng::AngleAxis(40.0f, eng::k_Right);
    for (const Case& k : cases) {
        // Tilts the flat in the bone's space, then turns it into world space, where a contact
        // carries it.
        c.flatNormal = c.boneRotation * (eng::AngleAxis(k.tiltDeg, eng::k_Forward) * eng::k_Up);
        const eng::Vec3 n = DamageModel::SeverNormal(c);
        EXPECT_NEAR(eng::Length(n), 1.0f, k_Tol) << k.tiltDeg;
        EXPECT_GE(n.y, 0.0f) << k.tiltDeg;
        EXPECT_NEAR(eng::AngleBetween(n, eng::k_Up), k.expected, 0.05f) << k.tiltDeg;
        EXPECT_NEAR(n.z, 0.0f, k_Tol) << k.tiltDeg;  // stays in the plane of the tilt
    }
    // With no usable blade plane, the cut falls back to square across the bone.
    c.flatNormal = eng::k_Zero3;
    EXPECT_EQ(DamageModel::SeverNormal(c), eng::k_Up);

    c.boneLength = 0.25f;
    c.boneLocalPoint = {0.0f, 0.125f, 0.0f};
    EXPECT_FLOAT_EQ(DamageModel::SeverT(c), 0.5f);
    c.boneLocalPoint.y = 0.3f;
    // 0.3 / 0.25 would be 1.2, past the end of the bone. The limits of 0.1 and 0.92 keep the cut
    // between the joints.
    EXPECT_FLOAT_EQ(DamageModel::SeverT(c), 0.92f);
    c.boneLocalPoint.y = -0.1f;
    EXPECT_FLOAT_EQ(DamageModel::SeverT(c), 0.1f);
}

// Nullify clears what would hurt the victim, including the severing flags, but keeps what was
// measured: energy, contact speed and the contact. The organ list stays present and is only
// emptied.
TEST_F(DamageModelTest, NullifyKeepsWhatCanBeShown) {
    ContactInfo c = ForearmCut(8.0f);
    c.point.z = c.boneLocalPoint.z = 0.012f;  // over the radial artery
    HitResult r = DamageModel::Evaluate(c, 0.1f, OrgansOf(Bone::ForearmL), true, anatomy, cfg);
    // The hit has to sever and reach an organ first; otherwise the checks after Nullify would pass
    // without it doing anything.
    ASSERT_TRUE(r.severed);
    ASSERT_GT(r.OrganCount(), 0);
    const float energy = r.energy;
    DamageModel::Nullify(r);
    EXPECT_EQ(r.damage, 0.0f);
    EXPECT_EQ(r.regionDamage + r.baseDamage + r.penetrationDamage + r.organDamage + r.depthCm, 0.0f);
    EXPECT_EQ(r.woundBleedRate, 0.0f);
    EXPECT_FALSE(r.severed || r.hanging || r.decapitated || r.bisected || r.instantKill);
    EXPECT_TRUE(r.organs.has_value());
    EXPECT_EQ(r.OrganCount(), 0);
    EXPECT_EQ(r.energy, energy);
    EXPECT_GT(r.contactSpeed, 0.0f);
    EXPECT_EQ(r.contact.bone, Bone::ForearmL);
}

}  // namespace
}  // namespace qm
