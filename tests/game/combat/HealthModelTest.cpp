/*
 * Drives HealthModel through hits, time steps and first aid, and checks the health, injuries,
 * bleeds, impairments and cause of death that come out. Two small builders make a hit and an organ
 * wound. The tests set further fields on these and feed them to ApplyHit, or skip the wound with
 * AddBleed and ApplyDamage. Tick then moves bleeding, clotting and pressing forward in time, and
 * Press, Bandage and Tourniquet act on the bleeds that are open at that moment. Most expected
 * numbers come from the same AnatomyConfig the model is built with, so the order of calls within a
 * test matters more than the tuning.
 */
#include "game/combat/HealthModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qm {
namespace {

// Builds a hit that opens no bleed by itself: the wound's bleed rate is left at its default, and
// tests that want bleeding set it afterwards.
HitResult Hit(Bone bone, RegionType region, eng::Vec3 local, float damage, float depthCm,
              ImpactType type = ImpactType::Slash) {
    HitResult h;
    h.time = 12.5;
    h.contact.bone = bone;
    h.contact.region = region;
    h.contact.boneLocalPoint = local;
    // Only severed hits need the length here: the stump's place is this times severT, so a cut at
    // 0.4 lies 0.1 along the bone.
    h.contact.boneLength = 0.25f;
    h.impactType = type;
    h.damage = damage;
    h.depthCm = depthCm;
    // Makes the organ list exist, though empty, so that tests can push into it through
    // hit.organs-> straight away.
    h.organs.emplace();
    return h;
}

// A bleedRate of 0 marks the organ as hit without opening a bleed, and a clotHalfLife of 0 gives a
// flow that never clots.
OrganHit Organ(OrganType organ, float bleedRate, float clotHalfLife) {
    OrganHit o;
    o.organ = organ;
    o.bleedRate = bleedRate;
    o.clotHalfLife = clotHalfLife;
    o.damage = 5.0f;
    return o;
}

// GoogleTest builds a new fixture for each test, so a test may change cfg without affecting the
// others.
class HealthModelTest : public ::testing::Test {
protected:
    AnatomyConfig cfg;
    const eng::Vec3 forearmSite{0.0f, 0.12f, 0.03f};

    // A bleeding cut on the left forearm.
    HitResult ArmCut(float bleedRate, float halfLife) {
        // Ten damage and 2 cm of depth are the figures behind the expected health of 90 and the
        // impairment of 2 * armImpairPerCm in later tests.
        HitResult h = Hit(Bone::ForearmL, RegionType::Arm, forearmSite, 10.0f, 2.0f);
        h.woundBleedRate = bleedRate;
        h.woundClotHalfLife = halfLife;
        return h;
    }
};

// A starting health of 0 means the configured maximum, while a positive one replaces it. A
// negative bandage count is held at 0.
TEST_F(HealthModelTest, StartsResetWithTheConfiguredSupplies) {
    HealthModel h(cfg, 0.0f);
    EXPECT_EQ(h.MaxHealth(), cfg.maxHealth);
    EXPECT_EQ(HealthModel(cfg, 200.0f).Health(), 200.0f);
    cfg.bandagesPerLife = -3;
    HealthModel none(cfg, -1.0f);
    EXPECT_EQ(none.Bandages(), 0);
    EXPECT_EQ(none.Tourniquets(), cfg.tourniquetsPerLife);
    // Limbs are numbered 0 left arm, 1 right arm, 2 left leg, 3 right leg. An index outside that
    // range reads as unhurt instead of reaching past the array.
    EXPECT_EQ(none.Impairment(7), 0.0f);
    EXPECT_EQ(none.Impairment(-1), 0.0f);
    EXPECT_EQ(none.ArmStrength(Hand::None), 1.0f);
    EXPECT_EQ(none.Cause(), DeathCause::None);
}

TEST_F(HealthModelTest, BlockedOrStunnedHitsChangeNothing) {
    HealthModel h(cfg, 0.0f);
    // One model serves both passes, which works only because the first hit leaves no trace. The
    // hit is built anew so that just one of the two flags is set each time.
    for (int which = 0; which < 2; ++which) {
        HitResult hit = ArmCut(3.0f, 8.0f);
        // A deadly hit shows that the blocked and stunned checks come before the death checks.
        hit.instantKill = true;
        (which == 0 ? hit.blocked : hit.voidedByStun) = true;
        EXPECT_FALSE(h.ApplyHit(hit));
        EXPECT_EQ(h.Health(), cfg.maxHealth);
        EXPECT_TRUE(h.Injuries().empty());
        EXPECT_TRUE(h.Bleeds().empty());
        EXPECT_EQ(h.Impairment(0), 0.0f);
        EXPECT_FALSE(h.Dead());
    }
}

TEST_F(HealthModelTest, HitRecordsTheInjuryAndItsBleeds) {
    HealthModel h(cfg, 0.0f);
    HitResult hit = ArmCut(2.0f, 8.0f);
    hit.organs->push_back(Organ(OrganType::SmallArtery, 3.0f, 16.0f));
    hit.organs->push_back(Organ(OrganType::Vein, 0.0f, 0.0f));  // opens no bleed
    EXPECT_FALSE(h.ApplyHit(hit));
    // Only the hit's own damage is taken, 100 - 10. The 5 damage carried by each organ is not
    // subtracted again.
    EXPECT_FLOAT_EQ(h.Health(), 90.0f);
    ASSERT_EQ(h.Injuries().size(), 1u);
    const Injury& injury = h.Injuries()[0];
    EXPECT_EQ(injury.time, 12.5);
    EXPECT_EQ(injury.region, RegionType::Arm);
    // One bit for each organ type that was struck. The vein sets its bit although it opens no
    // bleed.
    EXPECT_EQ(injury.organMask, (1 << 13) | (1 << 12));
    ASSERT_EQ(h.Bleeds().size(), 2u);
    // The wound's own bleed goes in first and the organs' bleeds follow, an order that the index
    // checks in other tests rely on too.
    EXPECT_FALSE(h.Bleeds()[0].organ);
    EXPECT_EQ(h.Bleeds()[0].rate, 2.0f);
    EXPECT_TRUE(h.Bleeds()[1].organ);
    EXPECT_EQ(h.Bleeds()[1].organType, OrganType::SmallArtery);
    EXPECT_EQ(h.Bleeds()[1].local, forearmSite);
    // 2 cm into the arm plus a cut vessel.
    EXPECT_FLOAT_EQ(h.Impairment(0), 2.0f * cfg.armImpairPerCm + cfg.vesselImpairment);
    // Strength runs in a straight line from 1 for an unhurt arm to woundedArmStrength at
    // impairment 1.
    EXPECT_FLOAT_EQ(h.ArmStrength(Hand::Left), 1.0f + (cfg.woundedArmStrength - 1.0f) * h.Impairment(0));
    EXPECT_EQ(h.ArmStrength(Hand::Right), 1.0f);
}

// Injury and impairment need damage, but bleeding and instant death do not, so a hit with 0 damage
// can still open an artery or kill.
TEST_F(HealthModelTest, HarmlessHitRecordsNothingYetBleedsAndCanKill) {
    HealthModel h(cfg, 0.0f);
    HitResult hit = Hit(Bone::ThighL, RegionType::Leg, {}, 0.0f, 0.0f);
    hit.organs->push_back(Organ(OrganType::Artery, 7.0f, 0.0f));
    EXPECT_FALSE(h.ApplyHit(hit));
    EXPECT_TRUE(h.Injuries().empty());
    EXPECT_EQ(h.Impairment(2), 0.0f);  // a vessel in the mask, but no damage
    EXPECT_EQ(h.Bleeds().size(), 1u);

    hit.instantKill = true;
    EXPECT_TRUE(h.ApplyHit(hit));
    EXPECT_EQ(h.Cause(), DeathCause::InstantKill);
    EXPECT_EQ(h.Health(), 0.0f);
    // Death empties the list, including what this same hit would have opened through its artery.
    EXPECT_TRUE(h.Bleeds().empty());
}

TEST_F(HealthModelTest, DeathCauses) {
    struct Case {
        bool bisected, instant, decapitated;
        float damage;
        bool kills;
        DeathCause cause;
    };
    // When several flags are set the cause is picked in the order bisected, decapitated, instant
    // kill, and lost health comes last. From 100 health, 100 damage kills by reaching exactly 0,
    // while 99 leaves 1 and no cause.
    const Case cases[] = {
        {true, false, false, 1.0f, true, DeathCause::Bisected},
        {true, true, true, 1.0f, true, DeathCause::Bisected},
        {false, true, true, 1.0f, true, DeathCause::Decapitated},
        {false, true, false, 1.0f, true, DeathCause::InstantKill},
        {false, false, false, 100.0f, true, DeathCause::HealthDepleted},
        {false, false, false, 99.0f, false, DeathCause::None},
    };
    for (const Case& c : cases) {
        HealthModel h(cfg, 0.0f);
        HitResult hit = Hit(Bone::Chest, RegionType::Torso, {}, c.damage, 1.0f);
        hit.bisected = c.bisected;
        hit.instantKill = c.instant;
        hit.decapitated = c.decapitated;
        EXPECT_EQ(h.ApplyHit(hit), c.kills);
        EXPECT_EQ(h.Dead(), c.kills);
        EXPECT_EQ(h.Cause(), c.cause);
    }
}

// The calls that can kill return true only when that very call caused the death. Afterwards they
// return false and the first cause stands.
TEST_F(HealthModelTest, KillHappensOnceAndOnlyResetRevives) {
    HealthModel h(cfg, 0.0f);
    h.ApplyHit(ArmCut(2.0f, 8.0f));
    EXPECT_TRUE(h.Kill(DeathCause::Debug));
    EXPECT_FALSE(h.Kill(DeathCause::BloodLoss));
    EXPECT_EQ(h.Cause(), DeathCause::Debug);
    EXPECT_EQ(h.Injuries().size(), 1u);  // kept for the record until the next life
    EXPECT_GT(h.Impairment(0), 0.0f);
    EXPECT_FALSE(h.Tick(1.0f));
    EXPECT_FALSE(h.ApplyDamage(5.0f, DeathCause::HealthDepleted));
    EXPECT_FALSE(h.ApplyHit(ArmCut(2.0f, 8.0f)));
    // Without a check for death inside AddBleed this would refill the list that dying had emptied.
    h.AddBleed(1.0f, 0.0f, RegionType::Torso);
    EXPECT_TRUE(h.Bleeds().empty());
    EXPECT_EQ(h.Press(Bone::ForearmL, forearmSite, 0.1f), 0.0f);

    h.Reset();
    EXPECT_FALSE(h.Dead());
    EXPECT_EQ(h.Health(), cfg.maxHealth);
    EXPECT_TRUE(h.Injuries().empty());
    EXPECT_EQ(h.Impairment(0), 0.0f);
}

// Negative damage must not heal: 50 stays 50, then 20 leaves 30. The last blow of 31 overshoots
// and health is held at 0. The cause passed in counts only for the call that kills, so the earlier
// InstantKill leaves no mark.
TEST_F(HealthModelTest, DamageWithoutAWound) {
    HealthModel h(cfg, 50.0f);
    EXPECT_FALSE(h.ApplyDamage(-5.0f, DeathCause::InstantKill));
    EXPECT_FALSE(h.ApplyDamage(20.0f, DeathCause::InstantKill));
    EXPECT_EQ(h.Health(), 30.0f);
    EXPECT_TRUE(h.ApplyDamage(31.0f, DeathCause::Debug));
    EXPECT_EQ(h.Health(), 0.0f);
    EXPECT_EQ(h.Cause(), DeathCause::Debug);
    EXPECT_TRUE(h.Injuries().empty());
}

TEST_F(HealthModelTest, BleedingClotsAndKills) {
    HealthModel h(cfg, 0.0f);
    h.ApplyHit(ArmCut(4.0f, 2.0f));
    const float before = h.Health();
    EXPECT_FALSE(h.Tick(1.0f));
    // The step loses blood at the rate from before it clotted, then the rate halves every 2 s.
    EXPECT_FLOAT_EQ(h.Health(), before - 4.0f);
    // 4 * 2^(-1/2) is about 2.83 per second after one second of a 2 s half-life.
    EXPECT_FLOAT_EQ(h.Bleeds()[0].rate, 4.0f * std::exp2(-0.5f));
    // Steps of zero or less change neither health nor rate. A negative one would otherwise give
    // blood back.
    EXPECT_FALSE(h.Tick(0.0f));
    EXPECT_FALSE(h.Tick(-1.0f));
    EXPECT_FLOAT_EQ(h.Health(), before - 4.0f);

    // Long enough and the wound has stopped.
    for (int i = 0; i < 40 && !h.Bleeds().empty(); ++i) h.Tick(1.0f);
    EXPECT_TRUE(h.Bleeds().empty());
    // In 1 s steps the total loss tends to 4 / (1 - 2^(-1/2)), about 13.7, far less than the 90
    // health left, so the wound closes long before it could kill.
    EXPECT_FALSE(h.Dead());

    // A flow that never clots still ends once it is below the least rate.
    h.AddBleed(cfg.minBleedRate * 0.9f, 0.0f, RegionType::Torso);
    // AddBleed takes the weak flow as it is, so this one sits at index 1. The next Tick drops the
    // weak one and this one moves to index 0, its rate unchanged because it has no half-life.
    h.AddBleed(3.0f, 0.0f, RegionType::Torso);
    EXPECT_EQ(h.Bleeds()[1].bone, Bone::Chest);
    h.Tick(0.5f);
    ASSERT_EQ(h.Bleeds().size(), 1u);
    EXPECT_EQ(h.Bleeds()[0].rate, 3.0f);

    // Bleeding out.
    HealthModel dying(cfg, 10.0f);
    dying.AddBleed(4.0f, 0.0f, RegionType::Neck);
    // Two seconds at 4 per second take 8 of the 10 health. The next second asks for 4 with only 2
    // left and kills.
    EXPECT_FALSE(dying.Tick(2.0f));
    EXPECT_TRUE(dying.Tick(1.0f));
    EXPECT_EQ(dying.Cause(), DeathCause::BloodLoss);
}

TEST_F(HealthModelTest, TotalBleedingIsCapped) {
    HealthModel h(cfg, 0.0f);
    for (int i = 0; i < 4; ++i) h.AddBleed(9.0f, 0.0f, RegionType::Torso);
    // The four flows sum to 36 per second. The cap holds for the rate reported and equally for the
    // health Tick takes.
    EXPECT_EQ(h.BleedRate(), cfg.maxTotalBleedRate);
    h.Tick(1.0f);
    EXPECT_FLOAT_EQ(h.Health(), cfg.maxHealth - cfg.maxTotalBleedRate);
}

TEST_F(HealthModelTest, ExtraBleedingTakesTheLastSite) {
    HealthModel h(cfg, 0.0f);
    h.AddBleed(0.0f, 5.0f, RegionType::Torso);
    EXPECT_TRUE(h.Bleeds().empty());
    h.AddBleed(1.0f, 5.0f, RegionType::Torso);
    EXPECT_EQ(h.Bleeds()[0].bone, Bone::Chest);
    // With no wound recorded yet, a torso bleed falls back to a fixed point on the chest.
    EXPECT_EQ(h.Bleeds()[0].local, eng::Vec3(0.0f, 0.05f, 0.1f));
    h.ApplyHit(ArmCut(2.0f, 8.0f));
    // Now there is a wound to attach to, so the extra bleed takes the bone and local point of the
    // forearm cut.
    h.AddBleed(1.2f, 20.0f, RegionType::Arm);
    EXPECT_EQ(h.Bleeds().back().bone, Bone::ForearmL);
    EXPECT_EQ(h.Bleeds().back().local, forearmSite);
    EXPECT_FALSE(h.Bleeds().back().stump);
}

TEST_F(HealthModelTest, PressBandageAndTourniquetSlowTheBleedingByTheirFactors) {
    HealthModel h(cfg, 0.0f);
    h.ApplyHit(ArmCut(2.0f, 30.0f));
    EXPECT_FLOAT_EQ(h.BleedRate(), 2.0f);

    // Press returns the seconds of pressing gathered so far, or 0 if no wound is in reach. A hand
    // 5 cm from the site still counts, one 7 cm away does not.
    EXPECT_FLOAT_EQ(h.Press(Bone::ForearmL, forearmSite + eng::Vec3(0.05f, 0.0f, 0.0f), 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(h.BleedRate(), 2.0f * cfg.pressureBleedFactor);
    EXPECT_EQ(h.Press(Bone::ForearmL, forearmSite + eng::Vec3(0.07f, 0.0f, 0.0f), 0.25f), 0.0f);  // off the site
    EXPECT_EQ(h.Press(Bone::ForearmR, forearmSite, 0.25f), 0.0f);                                 // other bone
    // The press lapses 0.6 s after the last touch.
    h.Tick(0.7f);
    // Pressure lowers only the reported BleedRate. The stored rate went on clotting at its normal
    // pace, so nothing has to be restored when the press ends.
    EXPECT_FLOAT_EQ(h.BleedRate(), h.Bleeds()[0].rate);

    EXPECT_TRUE(h.Bandage(Bone::ForearmL, forearmSite));
    EXPECT_EQ(h.Bandages(), cfg.bandagesPerLife - 1);
    // This refers to an entry in the model's own list, so it is used only before the next hit adds
    // to that list.
    const BleedSource& s = h.Bleeds()[0];
    EXPECT_TRUE(s.bandaged);
    // The factor applies to the rate as clotted so far: 2 * 2^(-0.7/30) is about 1.97. The
    // multiplication changes the stored rate for good, unlike pressing.
    EXPECT_FLOAT_EQ(s.rate, 2.0f * std::exp2(-0.7f / 30.0f) * cfg.bandageBleedFactor);
    EXPECT_EQ(s.halfLife, cfg.bandageClotHalfLife);
    // A bandaged wound is not pressed any more, and a second bandage finds nothing to cover.
    EXPECT_EQ(h.Press(Bone::ForearmL, forearmSite, 0.1f), 0.0f);
    EXPECT_FALSE(h.Bandage(Bone::ForearmL, forearmSite));
    EXPECT_EQ(h.Bandages(), cfg.bandagesPerLife - 1);

    // The tourniquet binds every wound of the limb, bandaged or not.
    HitResult lower = ArmCut(1.5f, 4.0f);
    // A hand wound, a forearm wound and a tourniquet on the upper arm all belong to the left arm.
    // Binding goes by limb, not by distance to a site.
    lower.contact.bone = Bone::HandL;
    h.ApplyHit(lower);
    // Copied first, because the tourniquet multiplies the stored rate in place.
    const float bandagedRate = h.Bleeds()[0].rate;
    // The chest is no limb, so the call fails and no tourniquet is spent.
    EXPECT_FALSE(h.Tourniquet(Bone::Chest));
    EXPECT_TRUE(h.Tourniquet(Bone::UpperArmL));
    EXPECT_EQ(h.Tourniquets(), cfg.tourniquetsPerLife - 1);
    EXPECT_FLOAT_EQ(h.Bleeds()[0].rate, bandagedRate * cfg.tourniquetBleedFactor);
    EXPECT_FLOAT_EQ(h.Bleeds()[1].rate, 1.5f * cfg.tourniquetBleedFactor);
    EXPECT_EQ(h.Bleeds()[0].halfLife, cfg.bandageClotHalfLife);  // already below twice the bandage's
    EXPECT_EQ(h.Bleeds()[1].halfLife, 4.0f);
    // Binding also marks a wound as bandaged, so Press and Bandage pass over it from then on.
    EXPECT_TRUE(h.Bleeds()[1].bound && h.Bleeds()[1].bandaged);
    // At least, not equal, since the two cuts have already impaired this arm.
    EXPECT_GE(h.Impairment(0), cfg.tourniquetImpairment);
    EXPECT_FALSE(h.Tourniquet(Bone::ForearmL));  // all bound already: nothing used
    EXPECT_EQ(h.Tourniquets(), cfg.tourniquetsPerLife - 1);
}

TEST_F(HealthModelTest, BandagesTreatStumpsAndOrgansTheirOwnWay) {
    HealthModel h(cfg, 0.0f);
    HitResult cut = Hit(Bone::ForearmR, RegionType::Arm, {}, 20.0f, 8.0f);
    cut.severed = true;
    cut.severBone = Bone::ForearmR;
    cut.severT = 0.4f;
    cut.woundBleedRate = 3.5f;
    cut.woundClotHalfLife = 0.0f;  // a stump that would never clot
    cut.organs->push_back(Organ(OrganType::SmallArtery, 3.0f, 40.0f));
    h.ApplyHit(cut);
    const eng::Vec3 stumpSite(0.0f, 0.4f * 0.25f, 0.0f);
    // The bleed sits at the cut end, severT * boneLength along y, and not at the contact point,
    // which is zero here.
    EXPECT_EQ(h.Bleeds()[0].local, stumpSite);
    EXPECT_TRUE(h.IsStump(Bone::ForearmR, stumpSite));
    EXPECT_FALSE(h.IsStump(Bone::ForearmL, stumpSite));

    h.ApplyHit(ArmCut(1.0f, 10.0f));
    // Read after the last hit and before the bandage, so that only the bandage's relief separates
    // it from the later value.
    const float impaired = h.Impairment(1);
    EXPECT_TRUE(h.Bandage(Bone::ForearmR, stumpSite));
    // One bandage treats both bleeds of the severed arm, each with its own factor: the stump's
    // flow of 3.5 and the artery's of 3.
    EXPECT_FLOAT_EQ(h.Bleeds()[0].rate, 3.5f * cfg.bandageStumpFactor);
    // A half-life of 0 means never, not very fast, so the bandage has to replace it for the stump
    // to clot at all.
    EXPECT_EQ(h.Bleeds()[0].halfLife, cfg.bandageOrganClotHalfLife);
    EXPECT_FLOAT_EQ(h.Bleeds()[1].rate, 3.0f * cfg.bandageOrganFactor);
    EXPECT_EQ(h.Bleeds()[1].halfLife, cfg.bandageOrganClotHalfLife);
    EXPECT_FALSE(h.Bleeds()[2].bandaged);  // the other arm's wound
    // IsStump reports only stumps still in need of a dressing, so it turns false once the bandage
    // is on.
    EXPECT_FALSE(h.IsStump(Bone::ForearmR, stumpSite));
    EXPECT_FLOAT_EQ(h.Impairment(1), impaired * (1.0f - cfg.bandageImpairRelief));

    // A cut made on another bone than the one struck bleeds at a stand-in length.
    HealthModel other(cfg, 0.0f);
    // The hit's boneLength now describes the hand, not the severed forearm. The model therefore
    // uses 0.3, which puts the stump at 0.12 instead of 0.1.
    cut.contact.bone = Bone::HandR;
    other.ApplyHit(cut);
    EXPECT_EQ(other.Bleeds()[0].local, eng::Vec3(0.0f, 0.4f * 0.3f, 0.0f));
}

TEST_F(HealthModelTest, PressingCountsAcrossShortGaps) {
    HealthModel h(cfg, 0.0f);
    // Neither wound clots, so both stay open through the long steps below and only the pressing
    // counts change.
    h.ApplyHit(ArmCut(2.0f, 0.0f));
    HitResult second = ArmCut(1.0f, 0.0f);
    second.contact.boneLocalPoint = forearmSite + eng::Vec3(0.0f, 0.03f, 0.0f);
    h.ApplyHit(second);

    // The hand is 7 cm from the first wound and 4 cm from the second, so only the second gathers
    // time.
    EXPECT_FLOAT_EQ(h.Press(Bone::ForearmL, forearmSite + eng::Vec3(0.0f, 0.07f, 0.0f), 0.2f), 0.2f);  // second only
    EXPECT_FLOAT_EQ(h.Press(Bone::ForearmL, forearmSite, 0.3f), 0.5f);  // both; the larger count
    // Each wound keeps its own count: the first has 0.3, the second 0.2 + 0.3.
    EXPECT_FLOAT_EQ(h.Bleeds()[0].pressed, 0.3f);
    // The window ends 0.6 s after the last press; a press within 0.5 s after that resumes the count.
    h.Tick(1.05f);
    // 1.05 s is inside the 0.6 + 0.5 s allowed, so the second wound goes from 0.5 to 0.6. The 1.2
    // s step below is past it and the count starts again from nothing.
    EXPECT_FLOAT_EQ(h.Press(Bone::ForearmL, forearmSite, 0.1f), 0.6f);
    h.Tick(1.2f);
    EXPECT_FLOAT_EQ(h.Press(Bone::ForearmL, forearmSite, 0.1f), 0.1f);
    // A negative time adds nothing and leaves the count as it was.
    EXPECT_EQ(h.Press(Bone::ForearmL, forearmSite, -1.0f), 0.1f);
}

TEST_F(HealthModelTest, OpenBellySpillsUntilPushedBackAndDressed) {
    HealthModel h(cfg, 500.0f);
    const eng::Vec3 belly(0.02f, 0.05f, 0.1f);
    // A depth of exactly eviscerateDepthCm is already enough. The large health pool keeps the long
    // bleeding below from ending the test in death.
    HitResult gash = Hit(Bone::Pelvis, RegionType::Torso, belly, 20.0f, cfg.eviscerateDepthCm);
    gash.woundBleedRate = 1.0f;
    gash.woundClotHalfLife = 0.0f;
    // The bowel has to be hit but adds no bleed of its own, so the total rate below is just the
    // wound's 1 plus the share from the guts.
    gash.organs->push_back(Organ(OrganType::Intestines, 0.0f, 0.0f));

    // Too shallow, a thrust, or no bowel hit: the belly stays closed.
    HitResult shallow = gash;
    shallow.depthCm = cfg.eviscerateDepthCm - 0.1f;
    HitResult stab = gash;
    stab.impactType = ImpactType::Thrust;
    HitResult flesh = gash;
    flesh.organs->clear();
    for (const HitResult& miss : {shallow, stab, flesh}) {
        HealthModel closed(cfg, 500.0f);
        closed.ApplyHit(miss);
        EXPECT_FALSE(closed.BellyOpen());
    }

    h.ApplyHit(gash);
    ASSERT_TRUE(h.BellyOpen());
    EXPECT_FLOAT_EQ(h.GutsOut(), 0.15f);
    h.Tick(-1.0f);  // a step back in time pushes nothing back in
    EXPECT_FLOAT_EQ(h.GutsOut(), 0.15f);
    h.Tick(0.7f);  // 0.1 more over the 7 s spill
    EXPECT_FLOAT_EQ(h.GutsOut(), 0.25f);
    EXPECT_FLOAT_EQ(h.BleedRate(), 1.0f + 0.25f * cfg.gutsBleed);
    for (int i = 0; i < 20; ++i) h.Tick(0.5f);
    // Ten more seconds would add 10/7 to the 0.25, so the amount is held at 1.
    EXPECT_EQ(h.GutsOut(), 1.0f);

    // Pushing them back; while pressed they do not spill.
    h.Press(Bone::Pelvis, belly, (1.0f - 0.07f) * cfg.gutsPushTime);
    EXPECT_NEAR(h.GutsOut(), 0.07f, 1e-5f);
    h.Tick(0.3f);
    EXPECT_NEAR(h.GutsOut(), 0.07f, 1e-5f);
    // With 0.07 still out the wound cannot be dressed, and the failed try costs no bandage.
    EXPECT_FALSE(h.Bandage(Bone::Pelvis, belly));
    EXPECT_EQ(h.Bandages(), cfg.bandagesPerLife);
    const eng::Vec3 nearBelly = belly + eng::Vec3(0.1f, 0.0f, 0.0f);  // within the belly, off the wound's site
    EXPECT_EQ(h.Press(Bone::Pelvis, nearBelly, 0.1f), 0.0f);
    EXPECT_NEAR(h.GutsOut(), 0.07f, 1e-5f);
    // Another 0.02 leaves 0.05, little enough to dress. The bandage then puts the rest back and
    // closes the belly, so later steps spill nothing.
    h.Press(Bone::Pelvis, belly, 0.02f * cfg.gutsPushTime);
    EXPECT_LE(h.GutsOut(), 0.06f);
    EXPECT_TRUE(h.Bandage(Bone::Pelvis, belly));
    EXPECT_EQ(h.GutsOut(), 0.0f);
    EXPECT_FALSE(h.BellyOpen());
    h.Tick(5.0f);
    EXPECT_EQ(h.GutsOut(), 0.0f);

    // A new gash opens it again.
    h.ApplyHit(gash);
    EXPECT_TRUE(h.BellyOpen());
}

TEST_F(HealthModelTest, BreathEyesAndLimbs) {
    HealthModel h(cfg, 1000.0f);
    HitResult chest = Hit(Bone::Chest, RegionType::Torso, {}, 10.0f, 3.0f, ImpactType::Thrust);
    chest.organs->push_back(Organ(OrganType::Lung, 2.0f, 25.0f));
    chest.organs->push_back(Organ(OrganType::Trachea, 1.5f, 30.0f));
    h.ApplyHit(chest);
    EXPECT_FLOAT_EQ(h.BreathLoss(), cfg.lungBreathLoss + cfg.tracheaBreathLoss);
    h.ApplyHit(chest);
    // The same hit again adds its losses a second time, and the sum is held at 1.
    EXPECT_EQ(h.BreathLoss(), 1.0f);
    for (int limb = 0; limb < 4; ++limb) EXPECT_EQ(h.Impairment(limb), 0.0f);

    struct EyeCase {
        eng::Vec3 local;
        ImpactType type;
        float damage, depth;
        // A bit mask: 1 for the eye on the negative x side of the head, 2 for the other. A blade
        // needs at least 0.3 cm of depth, while a flat blow needs 10 damage whatever its depth.
        // The point must also lie at eye height on the front of the head.
        uint8_t eyes;
    };
    const EyeCase eyes[] = {
        {{-0.03f, 0.02f, 0.08f}, ImpactType::Thrust, 5.0f, 0.3f, 1},
        {{0.03f, 0.02f, 0.08f}, ImpactType::Slash, 5.0f, 1.0f, 2},
        {{0.03f, 0.02f, 0.08f}, ImpactType::Slash, 5.0f, 0.29f, 0},  // too shallow
        {{-0.03f, 0.02f, 0.08f}, ImpactType::Flat, 10.0f, 0.0f, 1},
        {{-0.03f, 0.02f, 0.08f}, ImpactType::Flat, 9.9f, 5.0f, 0},
        {{-0.03f, -0.02f, 0.08f}, ImpactType::Thrust, 5.0f, 2.0f, 0},  // below the eyes
        {{-0.03f, 0.02f, -0.04f}, ImpactType::Thrust, 5.0f, 2.0f, 0},  // the back of the head
    };
    for (const EyeCase& e : eyes) {
        HealthModel head(cfg, 1000.0f);
        head.ApplyHit(Hit(Bone::Head, RegionType::Head, e.local, e.damage, e.depth, e.type));
        EXPECT_EQ(head.Eyes(), e.eyes) << e.local.x << " " << e.local.y << " " << e.local.z;
    }
    HealthModel blind(cfg, 1000.0f);
    HitResult eyeCut = Hit(Bone::Head, RegionType::Head, {0.03f, 0.02f, 0.08f}, 5.0f, 1.0f);
    // Without a bleed there would be nothing for the bandage to cover. Dressing the wound gives
    // the eye back.
    eyeCut.woundBleedRate = 1.0f;
    blind.ApplyHit(eyeCut);
    EXPECT_TRUE(blind.Bandage(Bone::Head, eyeCut.contact.boneLocalPoint));
    EXPECT_EQ(blind.Eyes(), 0);

    struct LimbCase {
        Bone bone;
        ImpactType type;
        int limb;
        float impairment;
    };
    // The bone decides the limb: each hit below is given the region Leg, yet the hand still
    // impairs arm 1 at the arm's rate. Blades impair by depth, flat blows by damage, so the 2 cm
    // is ignored for the foot.
    const LimbCase limbs[] = {
        {Bone::HandR, ImpactType::Slash, 1, 2.0f * cfg.armImpairPerCm},
        {Bone::ShinL, ImpactType::Thrust, 2, 2.0f * cfg.legImpairPerCm},
        {Bone::FootR, ImpactType::Flat, 3, 30.0f * cfg.bluntImpairPerDamage},
    };
    for (const LimbCase& l : limbs) {
        HealthModel body(cfg, 1000.0f);
        body.ApplyHit(Hit(l.bone, RegionType::Leg, {}, 30.0f, 2.0f, l.type));
        EXPECT_FLOAT_EQ(body.Impairment(l.limb), l.impairment);
        // Twenty more hits bring the damage to 630 of 1000, so the body lives and the impairment
        // is seen to stop at 1.
        for (int i = 0; i < 20; ++i) body.ApplyHit(Hit(l.bone, RegionType::Leg, {}, 30.0f, 2.0f, l.type));
        EXPECT_EQ(body.Impairment(l.limb), 1.0f);
    }
}

TEST_F(HealthModelTest, FindsTheNearestWoundUnderAHand) {
    HealthModel h(cfg, 1000.0f);
    // World positions are the bone-local points moved by the bone's index along x.
    const HealthModel::ToWorld toWorld = [](Bone bone, eng::Vec3 local) {
        return local + eng::Vec3(static_cast<float>(ToInt(bone)), 0.0f, 0.0f);
    };
    HitResult chest = Hit(Bone::Chest, RegionType::Torso, {0.0f, 0.1f, 0.0f}, 5.0f, 1.0f);
    chest.woundBleedRate = 1.0f;
    h.ApplyHit(chest);
    // Set to values the search would not leave behind, so the checks below prove that a failed
    // search overwrites both outputs.
    Bone bone = Bone::Head;
    eng::Vec3 local(1.0f);
    EXPECT_FALSE(h.NearestOpenWound(toWorld, {1.0f, 0.3f, 0.0f}, 0.15f, bone, local));
    EXPECT_EQ(bone, Bone::Pelvis);
    EXPECT_EQ(local, eng::k_Zero3);
    // The wound is at (1, 0.1, 0) in the world: 0.1 from this hand and within reach of 0.11, but
    // 0.2 from the earlier one, whose reach was 0.15.
    EXPECT_TRUE(h.NearestOpenWound(toWorld, {1.0f, 0.2f, 0.0f}, 0.11f, bone, local));
    EXPECT_EQ(bone, Bone::Chest);
    EXPECT_FALSE(h.NearestLimbWound(toWorld, {1.0f, 0.2f, 0.0f}, 0.11f, bone, local));  // no limb

    // Two arm wounds equally far from the hand: the later one is found.
    HitResult a = ArmCut(1.0f, 0.0f);
    a.contact.boneLocalPoint = {0.0f, 0.0f, 0.1f};
    HitResult b = ArmCut(1.0f, 0.0f);
    b.contact.boneLocalPoint = {0.0f, 0.0f, -0.1f};
    h.ApplyHit(a);
    h.ApplyHit(b);
    // The forearm's index moves its wounds to x = 5, so a and b lie 0.1 to either side of this
    // point and the chest wound is far out of reach.
    const eng::Vec3 between(5.0f, 0.0f, 0.0f);
    EXPECT_TRUE(h.NearestLimbWound(toWorld, between, 0.5f, bone, local));
    EXPECT_EQ(bone, Bone::ForearmL);
    EXPECT_EQ(local, b.contact.boneLocalPoint);
    // The two wounds are 0.2 apart, so a bandage at b leaves a open.
    EXPECT_TRUE(h.Bandage(Bone::ForearmL, b.contact.boneLocalPoint));
    EXPECT_TRUE(h.NearestOpenWound(toWorld, between, 0.5f, bone, local));
    EXPECT_EQ(local, a.contact.boneLocalPoint);  // the bandaged one is no longer open
    EXPECT_TRUE(h.NearestLimbWound(toWorld, between, 0.5f, bone, local));
    EXPECT_EQ(local, b.contact.boneLocalPoint);  // but it is not bound
    EXPECT_TRUE(h.Tourniquet(Bone::ForearmL));
    // One tourniquet binds both arm wounds. This search skips bound wounds, while NearestOpenWound
    // skips bandaged ones.
    EXPECT_FALSE(h.NearestLimbWound(toWorld, between, 0.5f, bone, local));
}

}  // namespace
}  // namespace qm
