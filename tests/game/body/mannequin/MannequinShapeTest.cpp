// The fallback body is what others strike: its segments must be as thick and as long as the hit
// volumes on the same bones, for the standard build and a longer-limbed one.

#include <gtest/gtest.h>

#include <algorithm>

#include "game/body/mannequin/MannequinShape.h"
#include "game/config/AnatomyConfig.h"
#include "game/core/ShapeDef.h"
#include "game/server/rulings/CombatNames.h"

namespace qm {
namespace {

constexpr float k_Thickness = 0.01f;  // m between a segment's widest and its hit volume
constexpr float k_Reach = 0.025f;     // m between a limb's ends and its hit capsule's

struct Widest {
    float rx = 0.0f, rz = 0.0f;
};

Widest WidestOf(const SegmentProfile& p) {
    Widest w;
    for (const ProfileKey& k : p.keys) {
        w.rx = std::max(w.rx, k.rx);
        w.rz = std::max(w.rz, k.rz);
    }
    return w;
}

class MannequinShapeTest : public ::testing::TestWithParam<float> {};

TEST_P(MannequinShapeTest, SegmentsAgreeWithTheHitVolumesOfTheirBones) {
    AvatarConfig cfg;
    cfg.upperArmLength *= GetParam();
    cfg.forearmLength *= GetParam();
    cfg.thighLength *= GetParam();
    cfg.shinLength *= GetParam();
    cfg.neckLength *= GetParam();
    AnatomyConfig anatomy;
    anatomy.ResetToDefaults(cfg);
    int compared = 0;
    for (const HitVolumeDef& volume : anatomy.volumes) {
        const std::optional<SegmentProfile> profile = MannequinShape::ForBone(volume.bone, cfg);
        if (!profile) continue;
        ++compared;
        const Widest w = WidestOf(*profile);
        const ShapeDef& shape = volume.shape;
        SCOPED_TRACE(CombatNames::Of(volume.bone));
        if (shape.kind == ShapeKind::Capsule) {
            EXPECT_NEAR(std::max(w.rx, w.rz), shape.size.x, k_Thickness);
            // A capsule's length counts both caps; the segment runs the length of its bone.
            EXPECT_NEAR(profile->Y0(), shape.center.y - shape.size.y / 2, k_Reach);
            EXPECT_NEAR(profile->Y1(), shape.center.y + shape.size.y / 2, k_Reach);
        } else {
            ASSERT_EQ(shape.kind, ShapeKind::Box);
            EXPECT_NEAR(w.rx, shape.size.x / 2, k_Thickness);
            EXPECT_NEAR(w.rz, shape.size.z / 2, k_Thickness);
            // The trunk's segments reach at least as high as its boxes.
            EXPECT_GE(profile->Y1() + k_Reach, shape.center.y + shape.size.y / 2);
        }
    }
    EXPECT_EQ(compared, 11);  // pelvis, chest, neck and two of each limb segment
}

INSTANTIATE_TEST_SUITE_P(Builds, MannequinShapeTest, ::testing::Values(1.0f, 1.15f));

TEST(MannequinShapeKeysTest, MeshKeysAreTheSameTextEveryTime) {
    const AvatarConfig cfg;
    EXPECT_EQ(MannequinShape::SegmentKey("Neck", MannequinShape::Neck(cfg)), "segNeck0.135");
    EXPECT_EQ(MannequinShape::SphereKey(0.054f), "sphere0.054");
    EXPECT_EQ(MannequinShape::PalmKey(-1.0f), "palm-1");
    EXPECT_EQ(MannequinShape::PalmHeelKey(1.0f), "heel1");
    EXPECT_EQ(MannequinShape::PhalanxKey(0.04f, 0.0094f * 0.9f), "phal0.040_0.0085");
    // The neck spans from below its joint to past its top, whatever its length.
    AvatarConfig tall;
    tall.neckLength = 0.14f;
    EXPECT_FLOAT_EQ(MannequinShape::Neck(tall).Y0(), -0.03f);
    EXPECT_FLOAT_EQ(MannequinShape::Neck(tall).Y1(), 0.175f);
}

}  // namespace
}  // namespace qm
