#include "game/combat/FleshModel.h"

#include <gtest/gtest.h>

#include "game/config/AvatarConfig.h"
#include "game/core/Geometry.h"

namespace qm {
namespace {

class FleshModelTest : public ::testing::Test {
protected:
    FleshModelTest() {
        anatomy.ResetToDefaults(AvatarConfig{});
        arm = anatomy.Region(RegionType::Arm);
    }
    AnatomyConfig anatomy;
    RegionProfile arm;
    CombatConfig cfg;
};

TEST_F(FleshModelTest, ClassifiesAndWeighsWithoutTheArmBehindTheBlade) {
    const eng::Vec3 right = eng::k_Right, up = eng::k_Up, fwd = eng::k_Forward;
    struct Case {
        const char* name;
        eng::Vec3 velocity, normal;
        float fraction, mass;
        ImpactType type;
        float energy, threshold;
        bool cuts;
    };
    const Case cases[] = {
        {"slash", right * 8.0f, -right, 0.5f, 1.0f, ImpactType::Slash, 32.0f, arm.slashThresholdJ, true},
        {"slash, mass capped", right * 8.0f, -right, 0.5f, 5.0f, ImpactType::Slash, 96.0f, arm.slashThresholdJ, true},
        {"slash too weak", right * 2.0f, -right, 0.5f, 1.0f, ImpactType::Slash,
         2.0f * Geometry::Smooth01(1.5f, 6.0f, 2.0f), arm.slashThresholdJ, false},
        {"thrust", fwd * 5.0f, -fwd, 0.95f, 1.0f, ImpactType::Thrust, 12.5f, arm.thrustThresholdJ, true},
        {"flat never cuts", up * 9.0f, -up, 0.5f, 1.0f, ImpactType::Flat, 40.5f * Geometry::Smooth01(2.0f, 8.0f, 9.0f),
         arm.slashThresholdJ, false},
    };
    for (const Case& k : cases) {
        const BladeImpact b = FleshModel::Evaluate(k.velocity, k.normal, fwd, right, k.fraction, k.mass, arm, cfg);
        EXPECT_EQ(b.type, k.type) << k.name;
        EXPECT_FLOAT_EQ(b.incidence, 1.0f) << k.name;
        EXPECT_NEAR(b.effectiveEnergy, k.energy, 1e-3f) << k.name;
        EXPECT_EQ(b.threshold, k.threshold) << k.name;
        EXPECT_EQ(b.cuts, k.cuts) << k.name;
        EXPECT_FLOAT_EQ(b.speed, eng::Length(k.velocity)) << k.name;
    }

    // A weapon's energy scale is no part of what the flesh feels; its abilities are.
    WeaponProfile weak = WeaponProfile::Sword();
    weak.energyScale = 0.1f;
    weak.canSlash = false;
    const BladeImpact blunt = FleshModel::Evaluate(right * 8.0f, -right, fwd, right, 0.5f, 1.0f, arm, cfg, weak);
    EXPECT_EQ(blunt.type, ImpactType::Flat);
    EXPECT_FLOAT_EQ(blunt.effectiveEnergy, 32.0f * Geometry::Smooth01(2.0f, 8.0f, 8.0f));

    const BladeImpact still = FleshModel::Evaluate(fwd * 5e-5f, -fwd, fwd, right, 0.95f, 1.0f, arm, cfg);
    EXPECT_EQ(still.type, ImpactType::Thrust);
    EXPECT_EQ(still.penetrationDir, fwd);
    EXPECT_EQ(still.effectiveEnergy + still.incidence + still.threshold, 0.0f);
    EXPECT_FALSE(still.cuts);
}

TEST_F(FleshModelTest, ResistanceStiffensWithDepth) {
    // 5 J per cm of slash, 1.5 J per cm of thrust; 10 cm deepest.
    EXPECT_FLOAT_EQ(FleshModel::ResistanceN(arm, ImpactType::Slash, 0.0f, 1.0f, 3.0f), 500.0f);
    EXPECT_FLOAT_EQ(FleshModel::ResistanceN(arm, ImpactType::Flat, 0.05f, 2.0f, 3.0f), 2000.0f);
    EXPECT_FLOAT_EQ(FleshModel::ResistanceN(arm, ImpactType::Slash, 0.5f, 1.0f, 3.0f), 1500.0f);
    EXPECT_FLOAT_EQ(FleshModel::ResistanceN(arm, ImpactType::Thrust, 0.05f, 1.0f, 0.2f), 150.0f);
    RegionProfile soft = arm;
    soft.thrustResistanceJPerCm = 0.2f;  // at least 1 J per cm
    EXPECT_FLOAT_EQ(FleshModel::ResistanceN(soft, ImpactType::Thrust, 0.0f, 1.0f, 1.0f), 100.0f);
}

TEST_F(FleshModelTest, StopDepth) {
    EXPECT_EQ(FleshModel::StopDepth(arm, ImpactType::Slash, arm.slashThresholdJ, 1.0f, 1.0f), 0.0f);
    EXPECT_EQ(FleshModel::StopDepth(arm, ImpactType::Slash, 1e6f, 1.0f, 2.0f), 0.1f);
    // 2.5 J past the threshold at 0.5 J a millimetre.
    EXPECT_NEAR(FleshModel::StopDepth(arm, ImpactType::Slash, arm.slashThresholdJ + 2.5f, 1.0f, 1.0f), 0.005f, 1.1e-3f);
    // The thrust's own threshold and resistance: 1.5 J past it at 0.15 J a millimetre.
    EXPECT_NEAR(FleshModel::StopDepth(arm, ImpactType::Thrust, arm.thrustThresholdJ + 1.5f, 1.0f, 1.0f), 0.01f,
                1.1e-3f);
    // Stiffening flesh stops the blade sooner: the work over depth d is 500 (d + d^2 / 0.1) J with 3 times
    // the stiffness at 10 cm; 30 J give d = 0.0422 m.
    EXPECT_NEAR(FleshModel::StopDepth(arm, ImpactType::Slash, arm.slashThresholdJ + 30.0f, 1.0f, 3.0f), 0.0422f,
                1.1e-3f);
    RegionProfile shallow = arm;
    shallow.maxDepthCm = 0.0f;
    EXPECT_EQ(FleshModel::StopDepth(shallow, ImpactType::Slash, 100.0f, 1.0f, 1.0f), 0.0f);
}

}  // namespace
}  // namespace qm
