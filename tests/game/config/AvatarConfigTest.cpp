/*
 * Checks the lengths that AvatarConfig derives from its proportions and the hand rotations it
 * computes, including a degenerate input.
 */
#include "game/config/AvatarConfig.h"

#include <gtest/gtest.h>

#include "engine/math/Rotation.h"

namespace qm {
namespace {

TEST(AvatarConfigTest, DerivedLengthsFollowTheProportions) {
    const AvatarConfig cfg;
    EXPECT_FLOAT_EQ(cfg.LegReach(), 0.83f);
    EXPECT_FLOAT_EQ(cfg.StandingPelvisHeight(), 0.975f);
    EXPECT_FLOAT_EQ(cfg.BoneLength(Bone::Pelvis), 0.2f);
    EXPECT_FLOAT_EQ(cfg.BoneLength(Bone::HandR), 0.1f);
    EXPECT_FLOAT_EQ(cfg.BoneLength(Bone::ShinL), cfg.shinLength);
}

TEST(AvatarConfigTest, GripsTiltAboutTheRightAxis) {
    const AvatarConfig cfg;
    // A resting grip tips the hand's forward axis up by the tilt.
    const eng::Vec3 forward = cfg.GripRest() * eng::k_Forward;
    EXPECT_GT(forward.y, 0.4f);
    // The resting and hanging grips lie two tilts apart.
    EXPECT_NEAR(eng::Angle(cfg.GripRest(), cfg.HangingGrip()), 2 * cfg.handGripTilt, 1e-3f);
}

// Two equal directions span no plane, so a plain cross product would be zero and normalising it
// would give NaN. The grip must still be a unit rotation that points forward along the wanted
// direction.
TEST(AvatarConfigTest, NaturalGripStaysFiniteForParallelDirections) {
    const eng::Quat grip = AvatarConfig::NaturalGrip(eng::k_Up, eng::k_Up);
    EXPECT_TRUE(eng::IsFinite(grip));
    EXPECT_NEAR(glm::length(glm::vec4(grip.x, grip.y, grip.z, grip.w)), 1.0f, 1e-4f);
    const eng::Vec3 along = grip * eng::k_Forward;
    EXPECT_NEAR(along.y, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace qm
