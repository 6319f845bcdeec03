// Measuring a body's skin for its interior: the standard trunk measures as the standard sizes,
// weak measures keep the defaults, limbs fill unmeasured slices from their neighbours, and the
// skull is a shell just inside the head's skin.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/render/Mesh.h"
#include "game/body/fit/BodyFit.h"
#include "game/body/mannequin/Mannequin.h"
#include "game/body/mannequin/MannequinShape.h"
#include "game/body/mesh/MannequinMesh.h"
#include "support/SkinTestBody.h"

namespace qm {
namespace {

using eng::Vec3;

// Decoded parts whose every bone rests at the bind origin, so that a part's positions are in its
// bone's rest space.
struct FitFixture {
    std::vector<SkinPart> parts;
    std::vector<eng::Mat4> identity = std::vector<eng::Mat4>(k_BoneCount, eng::Mat4(1.0f));
    AvatarConfig cfg;

    void Add(const eng::Mesh& m, Bone bone, Vec3 offset = Vec3(0.0f)) {
        SkinPart part;
        for (const Vec3& p : m.Vertices()) part.pos.push_back(p + offset);
        part.nrm = m.Normals();
        part.dom.assign(part.pos.size(), bone);
        for (int s = 0; s < m.SubMeshCount(); ++s) part.tris.push_back(m.GetSubMesh(s).indices);
        parts.push_back(std::move(part));
    }
    // A flat quad of two triangles in submesh `sub` (0 is the skin).
    void Quad(Bone bone, Vec3 a, Vec3 b, Vec3 c, Vec3 d, int sub = 0) {
        SkinPart part;
        part.pos = {a, b, c, d};
        part.nrm.assign(4, eng::k_Forward);
        part.dom.assign(4, bone);
        part.tris.resize(static_cast<size_t>(sub + 1));
        part.tris[static_cast<size_t>(sub)] = {0, 1, 2, 0, 2, 3};
        parts.push_back(std::move(part));
    }
    SkinBodyView Mesh() const {
        SkinBodyView view;
        view.parts = parts;
        view.bind = identity;
        view.bindWorld = identity;
        view.cfg = &cfg;
        return view;
    }
};

TEST(BodyFitTest, TheStandardTrunkMeasuresAsTheStandardSizes) {
    FitFixture f;
    const auto pelvis = MannequinMesh::Segment("Pelvis", MannequinShape::Pelvis(), std::nullopt, false, 0.32f);
    const auto chest = MannequinMesh::Segment("Chest", MannequinShape::Chest(), std::nullopt, false, 0.32f);
    const auto head = MannequinMesh::Ellipsoid("Head", Mannequin::s_HeadCenter, Mannequin::s_HeadRadii, 12, 20);
    f.Add(*pelvis, Bone::Pelvis);
    f.Add(*chest, Bone::Chest);
    f.Add(*head, Bone::Head);
    const TrunkFit fit = BodyFit::MeasureFit(f.Mesh());
    const TrunkFit standard = TrunkFit::Default();
    constexpr float k_Agree = 0.015f;  // m between the fallback body and the standard sizes
    EXPECT_NEAR(fit.chestHalfWidth, standard.chestHalfWidth, k_Agree);
    EXPECT_NEAR(fit.chestFront, standard.chestFront, k_Agree);
    EXPECT_NEAR(fit.chestBack, standard.chestBack, k_Agree);
    EXPECT_NEAR(fit.bellyHalfWidth, standard.bellyHalfWidth, k_Agree);
    EXPECT_NEAR(fit.bellyFront, standard.bellyFront, k_Agree);
    EXPECT_NEAR(fit.bellyBack, standard.bellyBack, k_Agree);
    EXPECT_NEAR(fit.headHalfWidth, standard.headHalfWidth, k_Agree);
    EXPECT_NEAR(fit.headFront, standard.headFront, k_Agree);
    EXPECT_NEAR(fit.headBack, standard.headBack, k_Agree);
    EXPECT_NEAR(fit.headTop, standard.headTop, k_Agree);
    // The fallback chest stays deep up to the collarbones, where a person's flattens: its high front
    // is deeper than the standard one, though never beyond the chest's own depth.
    EXPECT_GT(fit.chestFrontHigh, standard.chestFrontHigh);
    EXPECT_LE(fit.chestFrontHigh, fit.chestFront);
    // Measured, not merely left at the defaults.
    EXPECT_NE(fit.chestHalfWidth, standard.chestHalfWidth);
    EXPECT_NE(fit.headTop, standard.headTop);
}

TEST(BodyFitTest, AChestSkinThatNeverReachesTheSidePlaneKeepsTheDefaultsUnlessItsClothDoes) {
    // Strips down the middle in front and behind, 10 cm out: no point near the side plane.
    FitFixture f;
    f.Quad(Bone::Chest, {-0.02f, -0.05f, 0.1f}, {-0.02f, 0.09f, 0.1f}, {0.02f, 0.09f, 0.1f}, {0.02f, -0.05f, 0.1f});
    f.Quad(Bone::Chest, {-0.02f, -0.05f, -0.1f}, {0.02f, -0.05f, -0.1f}, {0.02f, 0.09f, -0.1f}, {-0.02f, 0.09f, -0.1f});
    TrunkFit fit = BodyFit::MeasureFit(f.Mesh());
    EXPECT_EQ(fit.chestHalfWidth, TrunkFit::Default().chestHalfWidth);
    EXPECT_EQ(fit.chestFront, TrunkFit::Default().chestFront);

    // A strip of cloth (submesh 1) round the side gives the width, the skin the depths.
    f.Quad(Bone::Chest, {0.19f, -0.05f, -0.02f}, {0.19f, 0.09f, -0.02f}, {0.19f, 0.09f, 0.02f}, {0.19f, -0.05f, 0.02f},
           1);
    fit = BodyFit::MeasureFit(f.Mesh());
    EXPECT_FLOAT_EQ(fit.chestHalfWidth, 0.19f);
    EXPECT_FLOAT_EQ(fit.chestFront, 0.1f);
    EXPECT_FLOAT_EQ(fit.chestBack, 0.1f);
}

TEST(BodyFitTest, ALimbMeasuredOnlyNearItsRootFillsTheFarSlicesFromTheLastOne) {
    FitFixture f;
    // A ring 4 cm across a little off the axis, only in the first 5 cm of the upper arm.
    const SegmentProfile stub(false, false, {{0.0f, 0.04f, 0.03f}, {0.05f, 0.04f, 0.03f}});
    const auto mesh = MannequinMesh::Segment("Stub", stub, std::nullopt, false, 0.32f);
    f.Add(*mesh, Bone::UpperArmL, {0.01f, 0.0f, -0.005f});
    const TrunkFit fit = BodyFit::MeasureFit(f.Mesh());
    const std::vector<Vec3>& slices = fit.limbs[static_cast<size_t>(Bone::UpperArmL)];
    ASSERT_EQ(slices.size(), 7u);
    EXPECT_NEAR(slices[0].x, 0.01f, 1e-3f);
    EXPECT_NEAR(slices[0].y, -0.005f, 1e-3f);
    EXPECT_NEAR(slices[0].z, 0.03f, 1e-3f);  // the smaller half-range
    // The 0.268 m arm in 6 steps: 5 cm reaches slice 1 and widens slice 2; slices 3 to 6 copy 2.
    for (size_t i = 3; i < 7; ++i) EXPECT_EQ(slices[i], slices[2]) << i;
    EXPECT_TRUE(fit.limbs[static_cast<size_t>(Bone::ForearmL)].empty());
    EXPECT_TRUE(fit.limbs[static_cast<size_t>(Bone::Chest)].empty());
    // Between slices the limb is interpolated; where nothing was measured the fallback stands.
    const Vec3 mid = fit.Limb(Bone::UpperArmL, 0.5f / 6.0f, 0.0f);
    EXPECT_NEAR(mid.z, 0.5f * (slices[0].z + slices[1].z), 1e-6f);
    EXPECT_EQ(fit.Limb(Bone::ShinR, 0.5f, 0.04f), Vec3(0.0f, 0.0f, 0.04f));
}

TEST(BodyFitTest, TheSkullLiesJustInsideTheHeadAndNeedsEnoughOfIt) {
    FitFixture few;
    few.Quad(Bone::Head, {-0.03f, 0.05f, 0.09f}, {-0.03f, 0.1f, 0.09f}, {0.03f, 0.1f, 0.09f}, {0.03f, 0.05f, 0.09f});
    EXPECT_FALSE(BodyFit::MeasureFit(few.Mesh()).HasSkull());

    FitFixture f;
    const auto head = MannequinMesh::Ellipsoid("Head", Mannequin::s_HeadCenter, Mannequin::s_HeadRadii, 12, 20);
    f.Add(*head, Bone::Head);
    const TrunkFit fit = BodyFit::MeasureFit(f.Mesh());
    ASSERT_TRUE(fit.HasSkull());
    ASSERT_GE(fit.skullTris.size(), 30u);
    ASSERT_EQ(fit.skullNrm.size(), fit.skullPos.size());
    for (uint32_t i : fit.skullTris) ASSERT_LT(i, fit.skullPos.size());
    const Vec3 c = Mannequin::s_HeadCenter, r = Mannequin::s_HeadRadii;
    for (const Vec3& p : fit.skullPos) {
        const Vec3 q = (p - c);
        const float e = std::sqrt((q.x / r.x) * (q.x / r.x) + (q.y / r.y) * (q.y / r.y) + (q.z / r.z) * (q.z / r.z));
        EXPECT_LT(e, 0.97f);  // inside the skin by about 11 mm
        EXPECT_GT(e, 0.8f);
        EXPECT_GT(p.y, BodyFit::k_SkullFloor - BodyFit::k_SkullInset);
    }
}

// The small skinned body's arms hang in an A-pose, so only a measurement in each bone's own rest
// frame finds them round and on their axis.
TEST(BodyFitTest, ASkinnedBodysLimbsMeasureOnTheirOwnAxes) {
    const test::SkinTestBody body = test::SkinTestBody::Make();
    const TrunkFit fit = BodyFit::MeasureFit(body.View());
    for (Bone b : {Bone::UpperArmL, Bone::UpperArmR, Bone::ForearmL, Bone::ThighR, Bone::ShinL}) {
        const std::vector<Vec3>& slices = fit.limbs[static_cast<size_t>(b)];
        ASSERT_EQ(slices.size(), 7u) << int(b);
        for (size_t i = 1; i + 1 < slices.size(); ++i) {
            EXPECT_NEAR(slices[i].x, 0.0f, 0.004f) << int(b) << " slice " << i;
            EXPECT_NEAR(slices[i].y, 0.0f, 0.004f) << int(b) << " slice " << i;
            EXPECT_GT(slices[i].z, 0.018f) << int(b) << " slice " << i;
            EXPECT_LT(slices[i].z, 0.08f) << int(b) << " slice " << i;
        }
    }
    // The upper arm tapers from 46 mm to 36 mm: its middle slice lies in between.
    const Vec3 mid = fit.limbs[static_cast<size_t>(Bone::UpperArmL)][3];
    EXPECT_GT(mid.z, 0.036f);
    EXPECT_LT(mid.z, 0.046f);
    // The trunk tube is 0.16 m wide and 0.11 m deep at the chest.
    EXPECT_NEAR(fit.chestHalfWidth, 0.16f, 0.01f);
    EXPECT_NEAR(fit.chestFront, 0.11f, 0.01f);
    EXPECT_NEAR(fit.chestBack, 0.11f, 0.01f);
}

}  // namespace
}  // namespace qm
