/*
 * Pins the exact English that WoundText::Describe returns for a FatalWound and the sentence
 * DeathLine builds around it. Each table test makes its records with Wound(), pairs them with the
 * wanted phrases and runs them through Describe. The tables move from causes and flags to
 * missiles, then to organs, and last to wounds with no organ, where severing, throwing, weapon,
 * impact and region decide.
 */
#include "game/combat/WoundText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace qm {
namespace {

constexpr uint8_t k_None = FatalWound::None;

// The codes are taken as int and narrowed here, so a row can pass raw codes such as region 9 or
// organ 20. Only 0 to 255 survive the cast unchanged; 256 would become 0. A row that names a
// weapon must give its flags first, even if they are None.
FatalWound Wound(DeathCause cause, int region = k_None, int organ = k_None, int impact = k_None,
                 WoundFlags flags = WoundFlags::None, int weapon = k_None) {
    FatalWound w;
    w.cause = cause;
    w.region = static_cast<uint8_t>(region);
    w.organ = static_cast<uint8_t>(organ);
    w.impactType = static_cast<uint8_t>(impact);
    w.weapon = static_cast<uint8_t>(weapon);
    w.flags = flags;
    // No record carries a bone, so no phrase tested here may depend on one.
    w.bone = k_None;
    return w;
}

// The casts let enumerators sit in the same int columns as k_None and raw codes.
constexpr int R(RegionType r) { return static_cast<int>(r); }
constexpr int O(OrganType o) { return static_cast<int>(o); }
constexpr int I(ImpactType t) { return static_cast<int>(t); }

struct Case {
    FatalWound wound;
    const char* text;
};

// The rows give Describe clues that disagree, and the text shows which one wins: Self beats the
// Bisected cause, a Decapitated cause beats the Bisected flag, that flag beats a hit liver, and
// BloodLoss beats both an artery and Projectile.
TEST(WoundText, CausesAndFlagsComeBeforeTheWound) {
    const DeathCause hd = DeathCause::HealthDepleted;
    const Case cases[] = {
        // Debug and self-inflicted deaths win over everything else the record holds.
        {Wound(DeathCause::Debug, R(RegionType::Neck), O(OrganType::Heart), I(ImpactType::Slash),
               WoundFlags::Bisected | WoundFlags::Projectile),
         "your own hand"},
        {Wound(DeathCause::Bisected, k_None, k_None, k_None, WoundFlags::Self), "your own hand"},
        {Wound(DeathCause::Bisected, R(RegionType::Torso), O(OrganType::Heart)), "being cut in two"},
        {Wound(DeathCause::Decapitated, R(RegionType::Neck), O(OrganType::NeckArtery), k_None, WoundFlags::Bisected),
         "decapitation"},
        {Wound(hd, R(RegionType::Torso), O(OrganType::Liver), k_None, WoundFlags::Bisected), "being cut in two"},
        {Wound(DeathCause::BloodLoss, R(RegionType::Leg), O(OrganType::Artery), k_None, WoundFlags::Projectile),
         "blood loss"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row.
    for (const Case& c : cases) EXPECT_EQ(WoundText::Describe(c.wound), c.text) << c.text;
}

// Projectile switches to missile wording, so a hit heart is no longer "a punctured heart". The
// organ then picks the phrase. Vein and SmallArtery have no missile phrase and fall back to the
// region: a bolt in an arm's SmallArtery gives "a crossbow bolt to the arm". With no usable region
// either, the chest is named.
TEST(WoundText, Missiles) {
    const DeathCause hd = DeathCause::HealthDepleted;
    const WoundFlags arrow = WoundFlags::Projectile;
    // Bolt changes only the noun; here it is combined with Projectile.
    const WoundFlags bolt = WoundFlags::Projectile | WoundFlags::Bolt;
    const Case cases[] = {
        {Wound(hd, R(RegionType::Torso), O(OrganType::Heart), k_None, arrow), "an arrow through the heart"},
        {Wound(hd, R(RegionType::Head), O(OrganType::Brain), k_None, bolt), "a crossbow bolt to the head"},
        {Wound(hd, R(RegionType::Neck), O(OrganType::NeckArtery), k_None, arrow), "an arrow through the throat"},
        {Wound(hd, R(RegionType::Torso), O(OrganType::Lung), k_None, arrow), "an arrow through the lung"},
        {Wound(hd, R(RegionType::Torso), O(OrganType::Spine), k_None, arrow), "an arrow in the spine"},
        {Wound(hd, R(RegionType::Leg), O(OrganType::Artery), k_None, arrow), "an arrow through an artery"},
        {Wound(hd, R(RegionType::Neck), O(OrganType::Trachea), k_None, arrow), "an arrow through the windpipe"},
        {Wound(hd, R(RegionType::Torso), O(OrganType::Kidney), k_None, bolt), "a crossbow bolt in the gut"},
        {Wound(hd, R(RegionType::Torso), O(OrganType::Liver), k_None, arrow), "an arrow in the gut"},
        {Wound(hd, R(RegionType::Torso), O(OrganType::Stomach), k_None, arrow), "an arrow in the gut"},
        {Wound(hd, R(RegionType::Torso), O(OrganType::Intestines), k_None, arrow), "an arrow in the gut"},
        {Wound(hd, R(RegionType::Torso), O(OrganType::Spleen), k_None, arrow), "an arrow in the gut"},
        {Wound(hd, R(RegionType::Neck), O(OrganType::Vein), k_None, arrow), "an arrow to the neck"},
        {Wound(hd, R(RegionType::Arm), O(OrganType::SmallArtery), k_None, bolt), "a crossbow bolt to the arm"},
        {Wound(hd, R(RegionType::Leg), k_None, k_None, arrow), "an arrow to the leg"},
        {Wound(hd, R(RegionType::Head), k_None, k_None, arrow), "an arrow to the head"},
        {Wound(hd, k_None, k_None, k_None, arrow), "an arrow to the chest"},
        {Wound(hd, 9, k_None, k_None, arrow), "an arrow to the chest"},  // a region out of range
    };
    for (const Case& c : cases) EXPECT_EQ(WoundText::Describe(c.wound), c.text) << c.text;
}

// The name hd holds InstantKill here, not HealthDepleted as in the other tables. Neither cause
// settles the text by itself, so the organ does, and no row carries flags.
TEST(WoundText, Organs) {
    const DeathCause hd = DeathCause::InstantKill;
    const int flat = I(ImpactType::Flat);
    const int slash = I(ImpactType::Slash);
    const int thrust = I(ImpactType::Thrust);
    const int head = R(RegionType::Head), neck = R(RegionType::Neck), torso = R(RegionType::Torso);
    const int arm = R(RegionType::Arm), leg = R(RegionType::Leg);
    // For the brain, liver, intestines, kidney, spine and trachea the impact chooses between a
    // blunt and a cutting phrase. A missing impact counts as not blunt, so a trachea with k_None
    // is cut. Vessels read the region instead: an Artery is femoral in the leg, but becomes the
    // aorta in the torso or when no region is recorded. The heart is "punctured" even by a Flat
    // blow.
    const Case cases[] = {
        {Wound(hd, head, O(OrganType::Brain), flat), "a crushed skull"},
        {Wound(hd, head, O(OrganType::Brain), thrust), "a head wound"},
        {Wound(hd, torso, O(OrganType::Heart), flat), "a punctured heart"},
        {Wound(hd, torso, O(OrganType::Lung), slash), "a punctured lung"},
        {Wound(hd, torso, O(OrganType::Liver), flat), "a ruptured liver"},
        {Wound(hd, torso, O(OrganType::Liver), slash), "a pierced liver"},
        {Wound(hd, neck, O(OrganType::NeckArtery), slash), "a slashed throat"},
        {Wound(hd, torso, O(OrganType::Stomach), flat), "a pierced stomach"},
        {Wound(hd, torso, O(OrganType::Intestines), flat), "a ruptured gut"},
        {Wound(hd, torso, O(OrganType::Intestines), slash), "a disembowelling wound"},
        {Wound(hd, torso, O(OrganType::Kidney), flat), "a ruptured kidney"},
        {Wound(hd, torso, O(OrganType::Kidney), thrust), "a stab to the kidney"},
        {Wound(hd, torso, O(OrganType::Spleen), thrust), "a ruptured spleen"},
        {Wound(hd, torso, O(OrganType::Spine), flat), "a broken spine"},
        {Wound(hd, neck, O(OrganType::Spine), slash), "a severed spine"},
        {Wound(hd, leg, O(OrganType::Artery), slash), "a severed femoral artery"},
        {Wound(hd, arm, O(OrganType::Artery), slash), "a severed artery in the arm"},
        {Wound(hd, torso, O(OrganType::Artery), slash), "a severed aorta"},
        {Wound(hd, k_None, O(OrganType::Artery), slash), "a severed aorta"},
        {Wound(hd, neck, O(OrganType::Trachea), flat), "a crushed windpipe"},
        {Wound(hd, neck, O(OrganType::Trachea), k_None), "a cut windpipe"},
        {Wound(hd, neck, O(OrganType::Vein), slash), "a cut jugular vein"},
        {Wound(hd, leg, O(OrganType::Vein), slash), "a severed femoral vein"},
        {Wound(hd, arm, O(OrganType::Vein), slash), "a severed vein"},
        {Wound(hd, leg, O(OrganType::SmallArtery), slash), "a cut artery in the leg"},
        {Wound(hd, arm, O(OrganType::SmallArtery), slash), "a cut artery in the forearm"},
        // An organ code beyond the table names no organ: the general rule speaks.
        {Wound(hd, leg, 20, flat), "a shattered leg"},
    };
    for (const Case& c : cases) EXPECT_EQ(WoundText::Describe(c.wound), c.text) << c.text;
}

// With no organ recorded, a severed neck, arm or leg is named first, even when Ripped is also set.
// A Prop in the weapon field beats Unarmed, and so does Thrown. Impact and region decide once none
// of these clues applies.
TEST(WoundText, GeneralWounds) {
    const DeathCause hd = DeathCause::HealthDepleted;
    const int flat = I(ImpactType::Flat);
    const int slash = I(ImpactType::Slash);
    const int thrust = I(ImpactType::Thrust);
    const int head = R(RegionType::Head), neck = R(RegionType::Neck), torso = R(RegionType::Torso);
    const int arm = R(RegionType::Arm), leg = R(RegionType::Leg);
    const int prop = static_cast<int>(ItemKind::Prop);
    const int axe = static_cast<int>(ItemKind::Axe);
    const WoundFlags severed = WoundFlags::Severed;
    // Thrown with no weapon recorded still reads "a thrown axe". Unarmed names the head when it is
    // hit, but a torso hit or a missing region gives "bare fists". A torso wound is "to the chest"
    // for Thrust and Flat, yet "to the torso" for a cut or no impact. Region code 7 is treated
    // like no region and gives "grievous wounds".
    const Case cases[] = {
        {Wound(hd, neck, k_None, slash, severed), "decapitation"},
        {Wound(hd, leg, k_None, slash, severed), "a severed leg"},
        {Wound(hd, arm, k_None, slash, severed | WoundFlags::Ripped), "a severed arm"},
        // A severing wound anywhere else is not named as severed.
        {Wound(hd, torso, k_None, slash, severed), "a deep cut to the torso"},
        {Wound(hd, head, k_None, slash, severed | WoundFlags::Ripped), "a blade ripped out of a wound"},
        {Wound(hd, leg, k_None, flat, WoundFlags::Thrown, prop), "something heavy thrown at the leg"},
        {Wound(hd, k_None, k_None, flat, WoundFlags::Thrown, prop), "something heavy thrown at the chest"},
        {Wound(hd, head, k_None, flat, WoundFlags::None, prop), "a blow to the head with whatever came to hand"},
        {Wound(hd, k_None, k_None, flat, WoundFlags::Unarmed, prop), "a beating with whatever came to hand"},
        {Wound(hd, torso, k_None, slash, WoundFlags::Thrown, axe), "a thrown axe to the chest"},
        {Wound(hd, head, k_None, slash, WoundFlags::Thrown | WoundFlags::Unarmed), "a thrown axe to the head"},
        {Wound(hd, head, k_None, flat, WoundFlags::Unarmed), "a fist to the head"},
        {Wound(hd, torso, k_None, flat, WoundFlags::Unarmed), "bare fists"},
        {Wound(hd, k_None, k_None, flat, WoundFlags::Unarmed), "bare fists"},
        {Wound(hd, head, k_None, flat), "a crushing blow to the head"},
        {Wound(hd, head, k_None, thrust), "a head wound"},
        {Wound(hd, neck, k_None, flat), "a neck wound"},
        {Wound(hd, torso, k_None, thrust), "a stab wound to the chest"},
        {Wound(hd, torso, k_None, flat), "a crushing blow to the chest"},
        {Wound(hd, torso, k_None, k_None), "a deep cut to the torso"},
        {Wound(hd, arm, k_None, flat), "a shattered arm"},
        {Wound(hd, arm, k_None, thrust), "a deep wound to the arm"},
        {Wound(hd, leg, k_None, flat), "a shattered leg"},
        {Wound(hd, leg, k_None, slash), "a deep wound to the leg"},
        {Wound(hd, k_None, k_None, flat), "grievous wounds"},
        {Wound(hd, 7, k_None, flat), "grievous wounds"},
    };
    for (const Case& c : cases) EXPECT_EQ(WoundText::Describe(c.wound), c.text) << c.text;
}

// DeathLine puts its fixed opening in front of the phrase that Describe gives for the same record.
// The opening is compared letter by letter, so a change to its spelling fails here.
TEST(WoundText, DeathLineKeepsItsSpelling) {
    EXPECT_EQ(WoundText::DeathLine(Wound(DeathCause::BloodLoss)), "Your dead, killed by blood loss");
    EXPECT_EQ(WoundText::DeathLine(Wound(DeathCause::InstantKill, R(RegionType::Torso), O(OrganType::Heart))),
              "Your dead, killed by a punctured heart");
}

}  // namespace
}  // namespace qm
