/*
 * Checks the body tables that AnatomyConfig::ResetToDefaults builds from an AvatarConfig, and the
 * lookups that read them. Most tests start from DefaultAnatomy() and pick rows by position, so the
 * order of the rows is part of what is pinned. Sizes are compared with literal figures, which
 * means a change to the default proportions must be carried over to these tables.
 */
#include "game/config/AnatomyConfig.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

AnatomyConfig DefaultAnatomy(const AvatarConfig& avatar = AvatarConfig{}) {
    AnatomyConfig anatomy;
    anatomy.ResetToDefaults(avatar);
    return anatomy;
}

TEST(AnatomyConfigTest, DefaultTablesHaveEveryRowInOrder) {
    const AnatomyConfig anatomy = DefaultAnatomy();
    // The sizes are asserted first because the loops and the front and back calls below would read
    // outside a shorter table.
    ASSERT_EQ(anatomy.regions.size(), 5u);
    ASSERT_EQ(anatomy.organs.size(), 14u);
    ASSERT_EQ(anatomy.volumes.size(), 16u);
    ASSERT_EQ(anatomy.organVolumes.size(), 42u);
    // A row's position equals the value of its enumerator.
    for (int i = 0; i < k_RegionCount; ++i) EXPECT_EQ(static_cast<int>(anatomy.regions[i].region), i);
    for (int i = 0; i < k_OrganCount; ++i) EXPECT_EQ(static_cast<int>(anatomy.organs[i].organ), i);
    EXPECT_EQ(anatomy.volumes.front().name, "Head");
    EXPECT_EQ(anatomy.volumes.back().name, "FootR");
    EXPECT_EQ(anatomy.organVolumes.front().name, "Brain");
    EXPECT_EQ(anatomy.organVolumes.back().name, "UlnarR");
    EXPECT_FLOAT_EQ(anatomy.Region(RegionType::Neck).severDamage, 200.0f);
    EXPECT_FLOAT_EQ(anatomy.Region(RegionType::Leg).stumpClotHalfLife, 25.0f);
    EXPECT_EQ(anatomy.Organ(OrganType::Brain).consequence, OrganConsequence::InstantKill);
    EXPECT_FLOAT_EQ(anatomy.Organ(OrganType::SmallArtery).maxDamage, 14.0f);
}

// The figures in brackets of the default body: each limb volume follows its bone.
TEST(AnatomyConfigTest, LimbVolumesAreSizedFromTheDefaultAvatar) {
    const AnatomyConfig anatomy = DefaultAnatomy();
    struct Row {
        int index;
        float centerY, radius, length;
    };
    // Row 10 is ThighL. Its figures fit a bone of 0.418: the centre is half of that, 0.209, and
    // the length is the bone plus 0.04, 0.458.
    const Row hitRows[] = {{1, 0.05f, 0.055f, 0.14f},
                           {4, 0.134f, 0.048f, 0.288f},
                           {5, 0.125f, 0.04f, 0.27f},
                           {10, 0.209f, 0.075f, 0.458f},
                           {11, 0.206f, 0.055f, 0.432f}};
    for (const Row& row : hitRows) {
        const ShapeDef& shape = anatomy.volumes[row.index].shape;
        SCOPED_TRACE(anatomy.volumes[row.index].name);
        EXPECT_EQ(shape.kind, ShapeKind::Capsule);
        EXPECT_NEAR(shape.center.y, row.centerY, 1e-6f);
        EXPECT_NEAR(shape.size.x, row.radius, 1e-6f);
        EXPECT_NEAR(shape.size.y, row.length, 1e-6f);
    }
    // Vessels cover only part of their bone. The figures of row 20 fit the same 0.418 bone: the
    // centre 0.1463 is 0.35 of it and the length 0.2508 is 0.6 of it.
    const Row organRows[] = {{18, 0.134f, 0.009f, 0.201f},    {20, 0.1463f, 0.011f, 0.2508f},
                             {32, 0.3762f, 0.009f, 0.07524f}, {34, 0.206f, 0.007f, 0.2884f},
                             {36, 0.134f, 0.008f, 0.1876f},   {38, 0.15f, 0.006f, 0.15f}};
    for (const Row& row : organRows) {
        const ShapeDef& shape = anatomy.organVolumes[row.index].shape;
        SCOPED_TRACE(anatomy.organVolumes[row.index].name);
        EXPECT_NEAR(shape.center.y, row.centerY, 1e-6f);
        EXPECT_NEAR(shape.size.x, row.radius, 1e-6f);
        EXPECT_NEAR(shape.size.y, row.length, 1e-6f);
    }
    // The hand boxes mirror each other about the wrist's offset.
    const ShapeDef& left = anatomy.volumes[6].shape;
    const ShapeDef& right = anatomy.volumes[9].shape;
    EXPECT_NEAR(left.center.x, 0.02f, 1e-6f);
    EXPECT_NEAR(left.center.y, -0.0256f, 1e-6f);
    EXPECT_NEAR(left.center.z, 0.0483f, 1e-6f);
    EXPECT_NEAR(right.center.x, -0.02f, 1e-6f);
    EXPECT_EQ(right.kind, ShapeKind::Box);
    // Turned vessels keep their authored angles.
    EXPECT_FLOAT_EQ(anatomy.organVolumes[24].shape.euler.z, 90.0f);
    EXPECT_FLOAT_EQ(anatomy.organVolumes[28].shape.euler.z, -32.0f);
    EXPECT_FLOAT_EQ(anatomy.organVolumes[29].shape.euler.z, 32.0f);
}

TEST(AnatomyConfigTest, ResetSizesFromTheGivenAvatarAndKeepsExtractionTuning) {
    AvatarConfig longLegs;
    longLegs.thighLength = 0.5f;
    AnatomyConfig anatomy;
    // These three values are set before the reset to show which survive it: the two extraction
    // values stay, while maxHealth goes from 1 back to 100.
    anatomy.drawOutBleedRate = 2.0f;
    anatomy.ripOutDamage = 9.0f;
    anatomy.maxHealth = 1.0f;
    anatomy.ResetToDefaults(longLegs);
    // The second reset would double the volumes to 32 if the rows were added to those already
    // there.
    anatomy.ResetToDefaults(longLegs);

    EXPECT_FLOAT_EQ(anatomy.drawOutBleedRate, 2.0f);
    EXPECT_FLOAT_EQ(anatomy.ripOutDamage, 9.0f);
    EXPECT_FLOAT_EQ(anatomy.maxHealth, 100.0f);
    EXPECT_EQ(anatomy.volumes.size(), 16u);  // replaced, not appended
    const HitVolumeDef& thigh = anatomy.volumes[10];
    // The name is checked first, so the sizes below cannot be compared with another row. A thigh
    // of 0.5 gives a length of 0.5 + 0.04 = 0.54 and a centre of 0.25.
    ASSERT_EQ(thigh.name, "ThighL");
    EXPECT_NEAR(thigh.shape.size.y, 0.54f, 1e-6f);
    EXPECT_NEAR(thigh.shape.center.y, 0.25f, 1e-6f);
}

// The two lookups miss in different ways. Region falls back to the first row, or to a zeroed
// profile when the table is empty; Organ gives a zeroed profile even when the table has rows.
TEST(AnatomyConfigTest, LookupsFallBackWithoutFailing) {
    AnatomyConfig anatomy;
    EXPECT_FLOAT_EQ(anatomy.Region(RegionType::Arm).maxDamagePerHit, 0.0f);
    EXPECT_FLOAT_EQ(anatomy.Organ(OrganType::Heart).bleedRate, 0.0f);

    RegionProfile torso;
    torso.region = RegionType::Torso;
    torso.severDamage = 7.0f;
    RegionProfile leg;
    leg.region = RegionType::Leg;
    anatomy.regions = {torso, leg};
    EXPECT_FLOAT_EQ(anatomy.Region(RegionType::Neck).severDamage, 7.0f);  // the table's first row
    EXPECT_EQ(anatomy.Region(RegionType::Leg).region, RegionType::Leg);

    OrganProfile heart;
    heart.organ = OrganType::Heart;
    heart.bleedRate = 9.0f;
    anatomy.organs = {heart};
    // Lung has no row, and its rate must be 0 rather than the 9 of the heart, the only row
    // present.
    EXPECT_FLOAT_EQ(anatomy.Organ(OrganType::Lung).bleedRate, 0.0f);
}

TEST(AnatomyConfigTest, RegionMultiplierFollowsTheImpact) {
    const AnatomyConfig anatomy = DefaultAnatomy();
    const RegionProfile& neck = anatomy.Region(RegionType::Neck);
    EXPECT_FLOAT_EQ(neck.Multiplier(ImpactType::Slash), 1.6f);
    EXPECT_FLOAT_EQ(neck.Multiplier(ImpactType::Thrust), 1.3f);
    EXPECT_FLOAT_EQ(neck.Multiplier(ImpactType::Flat), 1.0f);
    // An impact code with no case of its own takes the slash multiplier, 1.6.
    EXPECT_FLOAT_EQ(neck.Multiplier(static_cast<ImpactType>(7)), 1.6f);
}

}  // namespace
}  // namespace qm
