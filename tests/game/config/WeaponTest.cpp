/*
 * Checks what item definitions derive from their fields: launch speeds, damage profiles, grip
 * poses, and catalog lookups with the loadout rule. Each test builds a definition from its
 * defaults, changes a few fields and compares the derived answer, so many expected numbers depend
 * on those defaults and change with them. Rotations are checked by turning an axis and comparing
 * the resulting direction, which holds for either sign of a quaternion.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/Rotation.h"
#include "game/config/ShieldDefinition.h"
#include "game/config/SwordDefinition.h"
#include "game/config/SwordHandlingConfig.h"
#include "game/config/WeaponCatalog.h"

namespace qm {
namespace {

void ExpectNear(eng::Vec3 actual, eng::Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(SwordDefinitionTest, LaunchSpeedOfBowAndCrossbow) {
    SwordDefinition bow;
    bow.kind = ItemKind::Bow;
    // Half k d² of a spring reaching 230 N at 0.62 m, 78% passed on: about 55.6 J into 45 g.
    EXPECT_NEAR(bow.LaunchSpeed(0.62f), std::sqrt(2.0f * 0.5f * 230.0f * 0.62f * 0.78f / 0.045f), 1e-3f);
    EXPECT_NEAR(bow.LaunchSpeed(0.62f), 49.7f, 0.05f);
    // Draws are clamped to the full 0.62 m, so 5 m shoots no faster. At the other end 0.04 m
    // already gives nothing: there is a least draw above zero, not merely a cut at zero.
    EXPECT_FLOAT_EQ(bow.LaunchSpeed(5.0f), bow.LaunchSpeed(0.62f));
    EXPECT_FLOAT_EQ(bow.LaunchSpeed(0.04f), 0.0f);
    EXPECT_FLOAT_EQ(bow.LaunchSpeed(-1.0f), 0.0f);
    // Spring energy grows with the square of the draw and speed with the root of the energy, so
    // half the draw gives half the speed, about 24.9 instead of 49.7 m/s.
    EXPECT_NEAR(bow.LaunchSpeed(0.31f), bow.LaunchSpeed(0.62f) / 2.0f, 1e-3f);  // speed grows with the draw
    // A draw that is not a number shoots nothing.
    EXPECT_FLOAT_EQ(bow.LaunchSpeed(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_FLOAT_EQ(bow.LaunchSpeed(std::numeric_limits<float>::infinity()), bow.LaunchSpeed(0.62f));
    EXPECT_FLOAT_EQ(bow.LaunchSpeed(-std::numeric_limits<float>::infinity()), 0.0f);

    SwordDefinition crossbow;
    crossbow.kind = ItemKind::Crossbow;
    // A crossbow takes its energy from a fixed 95 J and ignores the draw, which is why a draw of 0
    // shoots at full speed and NaN, which stops a bow, changes nothing below.
    EXPECT_NEAR(crossbow.LaunchSpeed(0.0f), std::sqrt(2.0f * 95.0f / 0.045f), 1e-3f);  // about 65 m/s
    EXPECT_FLOAT_EQ(crossbow.LaunchSpeed(std::numeric_limits<float>::quiet_NaN()), crossbow.LaunchSpeed(0.3f));
}

TEST(SwordDefinitionTest, ProfilesCarryTheDamageAbilities) {
    SwordDefinition axe;
    axe.kind = ItemKind::Axe;
    axe.canThrust = false;
    axe.singleEdge = true;
    // Only the sign of this field reaches the profile: -0.3 must come out as -1, and the default
    // definition gives +1.
    axe.edgeSign = -0.3f;
    axe.slashScale = 1.4f;
    axe.bluntScale = 0.7f;
    axe.penetrationScale = 0.8f;
    const WeaponProfile profile = axe.Profile();
    EXPECT_TRUE(profile.canSlash);
    EXPECT_FALSE(profile.canThrust);
    EXPECT_TRUE(profile.singleEdge);
    EXPECT_FLOAT_EQ(profile.edgeSign, -1.0f);
    EXPECT_FLOAT_EQ(profile.Scale(ImpactType::Slash), 1.4f);
    EXPECT_FLOAT_EQ(profile.Scale(ImpactType::Flat), 0.7f);
    EXPECT_FLOAT_EQ(profile.penetrationScale, 0.8f);
    // The axe sets neither scale, so both read as the neutral 1.
    EXPECT_FLOAT_EQ(profile.HeldMassScale(), 1.0f);
    EXPECT_FLOAT_EQ(profile.EnergyScale(), 1.0f);
    EXPECT_FLOAT_EQ(SwordDefinition{}.Profile().edgeSign, 1.0f);

    // The projectile's abilities and scales are its own and not those of the launching item. This
    // axe slashes at 1.4 and cannot thrust, yet its projectile thrusts at 0.4, has no slash at all
    // and penetrates at 1.3 instead of 0.8.
    const WeaponProfile arrow = axe.ProjectileProfile();
    EXPECT_FALSE(arrow.canSlash);
    EXPECT_TRUE(arrow.canThrust);
    EXPECT_FALSE(arrow.singleEdge);
    EXPECT_FLOAT_EQ(arrow.Scale(ImpactType::Thrust), 0.4f);
    EXPECT_FLOAT_EQ(arrow.Scale(ImpactType::Flat), 0.2f);
    EXPECT_FLOAT_EQ(arrow.Scale(ImpactType::Slash), 0.0f);
    EXPECT_FLOAT_EQ(arrow.penetrationScale, 1.3f);

    WeaponProfile heavy = WeaponProfile::Sword();
    EXPECT_FLOAT_EQ(heavy.Scale(ImpactType::Thrust), 1.0f);
    heavy.heldMassScale = 1.6f;
    // A negative scale is not passed on, which would turn damage negative; it reads as 1, while
    // the positive 1.6 above goes through as it is.
    heavy.energyScale = -2.0f;
    EXPECT_FLOAT_EQ(heavy.HeldMassScale(), 1.6f);
    EXPECT_FLOAT_EQ(heavy.EnergyScale(), 1.0f);
}

TEST(SwordDefinitionTest, GeometryAndGrip) {
    SwordDefinition sword;
    EXPECT_FLOAT_EQ(sword.TipY(), 0.95f);
    EXPECT_FLOAT_EQ(sword.BladeHalfWidth(), 0.0225f);
    // With the contact radius left at its default the caller's fallback of 0.012 is used; once the
    // field is set to 0.02 it wins over the argument.
    EXPECT_FLOAT_EQ(sword.ContactRadius(0.012f), 0.012f);
    sword.contactRadius = 0.02f;
    EXPECT_FLOAT_EQ(sword.ContactRadius(0.012f), 0.02f);
    EXPECT_FALSE(sword.IsRanged());
    EXPECT_FALSE(sword.IsShield());

    GripPose pose;
    sword.gripOffset = eng::Vec3(0.0f, 0.05f, 0.0f);
    sword.gripEuler = eng::Vec3(0.0f, 90.0f, 0.0f);
    EXPECT_FALSE(sword.TryGetGrip(pose));  // filled even when the item keeps the hand's grip
    ExpectNear(pose.position, sword.gripOffset);
    // A yaw of 90 degrees turns forward into right, which also fixes that the Euler angles are in
    // degrees.
    ExpectNear(pose.rotation * eng::k_Forward, eng::k_Right);
    sword.overrideGrip = true;
    EXPECT_TRUE(sword.TryGetGrip(pose));
}

TEST(ItemRotationTest, ShieldAndBladeSitInTheHand) {
    ShieldDefinition shield;
    // By default the shield's forward axis points down in the hand and its up axis points forward.
    // Two axes are checked because one alone would leave the roll about it open.
    ExpectNear(shield.GripRotation() * eng::k_Forward, eng::Vec3(0.0f, -1.0f, 0.0f));
    ExpectNear(shield.GripRotation() * eng::k_Up, eng::k_Forward);
    ExpectNear(shield.PlateCenterLocal(), eng::Vec3(0.0f, 0.0f, 0.03f));
    shield.faceTilt = 90.0f;
    // A quarter turn about the right axis turns the face from down to back.
    ExpectNear(shield.GripRotation() * eng::k_Forward, -eng::k_Forward);

    SwordHandlingConfig handling;
    ExpectNear(handling.GripRotation() * eng::k_Up, eng::k_Forward);
    handling.bladeRoll = 90.0f;  // rolls about the blade, which stays put
    ExpectNear(handling.GripRotation() * eng::k_Up, eng::k_Forward);
    // The roll of 90 is still set here, so this also shows that yaw swings the blade from forward
    // to right whatever the roll.
    handling.bladeYaw = 90.0f;
    ExpectNear(handling.GripRotation() * eng::k_Up, eng::k_Right);
}

TEST(WeaponCatalogTest, LookupsAndNames) {
    WeaponCatalog catalog;
    CatalogEntry found;
    // The leftover id shows that a failed lookup clears the output, so a caller who ignores the
    // result cannot go on with the previous entry.
    found.id = "stale";
    EXPECT_FALSE(catalog.TryGet("sword", found));
    EXPECT_TRUE(found.id.empty());
    EXPECT_FALSE(found.definition.has_value());
    EXPECT_EQ(catalog.NameOf("unknown"), "unknown");

    CatalogEntry axe;
    axe.id = "axe";
    axe.displayName = "Bearded Axe";
    axe.kind = ItemKind::Axe;
    CatalogEntry second = axe;
    second.displayName = "Second Axe";
    // Two entries share one id. Lookup and name must both settle on the first, so the order of
    // entries decides between duplicates.
    catalog.entries = {axe, second};
    EXPECT_TRUE(catalog.TryGet("axe", found));
    EXPECT_EQ(found.displayName, "Bearded Axe");
    // Ids are compared with their case, unlike command line flags.
    EXPECT_FALSE(catalog.TryGet("Axe", found));
    EXPECT_EQ(catalog.NameOf("axe"), "Bearded Axe");
    // The starter ids keep their defaults even though the entries now hold only axes; replacing
    // the entries does not adjust them.
    EXPECT_EQ(catalog.starterPrimary, "sword");
    EXPECT_EQ(catalog.starterSecondary, "shield");
}

TEST(WeaponCatalogTest, LoadoutRule) {
    struct Case {
        const char* primary;
        ItemKind primaryKind;
        const char* secondary;
        ItemKind secondaryKind;
        bool hasSecondary;
        bool allowed;
    };
    // The refused rows are a sword beside a sword, a shield as primary and an empty primary id.
    // The last row names a spear but passes the kind Shield and is allowed: the kind handed in
    // decides, and the rule looks nothing up in a catalog.
    const Case cases[] = {
        {"sword", ItemKind::Sword, "sword", ItemKind::Sword, true, false},
        {"shield", ItemKind::Shield, "", ItemKind::Sword, false, false},
        {"axe", ItemKind::Axe, "shield", ItemKind::Shield, true, true},
        {"", ItemKind::Sword, "shield", ItemKind::Shield, true, false},
        {"bow", ItemKind::Bow, "bow", ItemKind::Shield, false, true},  // no secondary: its id is not compared
        {"mace", ItemKind::Mace, "spear", ItemKind::Shield, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WeaponCatalog::LoadoutAllowed(c.primary, c.primaryKind, c.secondary, c.secondaryKind, c.hasSecondary),
                  c.allowed)
            << c.primary << " + " << c.secondary;
    }
}

}  // namespace
}  // namespace qm
