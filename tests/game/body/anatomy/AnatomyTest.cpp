/*
 * Checks the interior of a body at two levels: the meshes built for each bone from avatar sizes,
 * organ volumes and a trunk fit, and the Anatomy object that hangs those meshes on bone
 * transforms. The mesh tests need no scene and compare bounds with the fit they were built from.
 * The AnatomyTest fixture starts the application and makes one transform per bone, then follows
 * the pieces from hidden, through Show with a dismemberment state, to copies on a corpse. Pieces
 * start hidden, so Show has to come before CopyTo for anything to be copied.
 */
#include "game/body/anatomy/Anatomy.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/ProcessState.h"

namespace qm {
namespace {

// The defaults are worked out for the given avatar, so the same one must go to BuildMeshes.
AnatomyConfig DefaultAnatomy(const AvatarConfig& av) {
    AnatomyConfig an;
    an.ResetToDefaults(av);
    return an;
}

// The box around one submesh only, found through its indices because all submeshes share one
// vertex list. The corners start inside out so that the first vertex sets both; a submesh without
// indices would leave them that way.
eng::Bounds SubBounds(const eng::Mesh& m, int sub) {
    eng::Vec3 lo(1e9f), hi(-1e9f);
    for (const uint32_t i : m.GetSubMesh(sub).indices) {
        lo = glm::min(lo, m.Vertices()[i]);
        hi = glm::max(hi, m.Vertices()[i]);
    }
    return eng::Bounds::FromMinMax(lo, hi);
}

TEST(TrunkFit, LimbSlicesInterpolateAndFallBack) {
    TrunkFit fit;
    // With no slices stored, the limb is centred on its bone and the last argument is returned as
    // the radius in z.
    EXPECT_EQ(fit.Limb(Bone::ShinL, 0.4f, 0.05f), eng::Vec3(0.0f, 0.0f, 0.05f));
    fit.limbs[static_cast<size_t>(Bone::ShinL)] = {{0.0f, 0.0f, 0.06f}, {0.01f, 0.0f, 0.05f}, {0.02f, 0.01f, 0.04f}};
    // Three slices lie at 0, 0.5 and 1 along the bone, so 0.25 is halfway between the first two: x
    // is (0 + 0.01) / 2 = 0.005 and the radius (0.06 + 0.05) / 2 = 0.055. Positions outside 0 to
    // 1, as below, take the end slice.
    const eng::Vec3 quarter = fit.Limb(Bone::ShinL, 0.25f, 0.05f);
    EXPECT_FLOAT_EQ(quarter.x, 0.005f);
    EXPECT_FLOAT_EQ(quarter.z, 0.055f);
    EXPECT_EQ(fit.Limb(Bone::ShinL, 3.0f, 0.05f), eng::Vec3(0.02f, 0.01f, 0.04f));
    EXPECT_EQ(fit.Limb(Bone::ShinL, -1.0f, 0.05f), eng::Vec3(0.0f, 0.0f, 0.06f));
}

TEST(AnatomyMeshes, InteriorFitsInsideTheTrunkAndLimbs) {
    const AvatarConfig av;
    const AnatomyConfig an = DefaultAnatomy(av);
    const TrunkFit fit = TrunkFit::Default();
    const auto meshes = AnatomyMeshes::BuildMeshes(av, an, fit);
    // The default organ volumes lie on no hand or foot: those get no interior.
    for (const Bone b : {Bone::HandL, Bone::HandR, Bone::FootL, Bone::FootR})
        EXPECT_FALSE(meshes[static_cast<size_t>(b)]) << static_cast<int>(b);
    for (const Bone b : {Bone::Pelvis, Bone::Chest, Bone::Neck, Bone::Head, Bone::UpperArmL, Bone::ShinR}) {
        ASSERT_TRUE(meshes[static_cast<size_t>(b)]) << static_cast<int>(b);
        EXPECT_EQ(meshes[static_cast<size_t>(b)]->SubMeshCount(), 3);
    }
    EXPECT_EQ(meshes[static_cast<size_t>(Bone::Chest)]->Name(), "Inside_Chest");
    // The sides are checked one by one because the fit has separate depths for front and back;
    // anything beyond them would poke through the skin.
    const eng::Bounds chest = meshes[static_cast<size_t>(Bone::Chest)]->GetBounds();
    EXPECT_LE(chest.Max().x, fit.chestHalfWidth);
    EXPECT_GE(chest.Min().x, -fit.chestHalfWidth);
    EXPECT_LE(chest.Max().z, fit.chestFront);
    EXPECT_GE(chest.Min().z, -fit.chestBack);
    // Measured apart from the pelvis's other submeshes, so a failure points at the gut itself.
    const eng::Bounds gut = SubBounds(*meshes[static_cast<size_t>(Bone::Pelvis)], AnatomyMeshes::SubGut);
    EXPECT_LE(gut.Max().x, fit.bellyHalfWidth);
    EXPECT_LE(gut.Max().z, fit.bellyFront);
    // The limb bones stay Cover inside a limb of the fallback radius, their vessels inside too.
    const eng::Bounds arm = meshes[static_cast<size_t>(Bone::UpperArmL)]->GetBounds();
    EXPECT_LE(std::max(arm.Max().x, -arm.Min().x), 0.05f);
    EXPECT_LE(std::max(arm.Max().z, -arm.Min().z), 0.05f);
    // Along the bone the interior may overrun its length by a centimetre; across it, the radius is
    // a hard limit.
    EXPECT_LE(arm.Max().y, av.upperArmLength + 0.01f);
}

TEST(AnatomyMeshes, BrainSitsInsideTheCraniumAndSpineVolumesMakeNothing) {
    const AvatarConfig av;
    AnatomyConfig an = DefaultAnatomy(av);
    eng::Vec3 centre, radii;
    TrunkFit fit;
    AnatomyMeshes::Cranium(fit, centre, radii);
    // Half the size of the brain along each axis, taken from the tissue submesh of the head.
    // Meshes are built afresh on each call, with only the fit differing.
    auto brainHalf = [&](const TrunkFit& f) {
        const auto meshes = AnatomyMeshes::BuildMeshes(av, an, f);
        return SubBounds(*meshes[static_cast<size_t>(Bone::Head)], AnatomyMeshes::SubTissue).extents;
    };
    const eng::Vec3 plain = brainHalf(fit);
    TrunkFit withSkull;
    // One tiny triangle is enough to make the fit count as having a skull mesh; its shape plays no
    // part in this check.
    withSkull.skullPos = {{0.0f, 0.0f, 0.0f}, {0.01f, 0.0f, 0.0f}, {0.0f, 0.01f, 0.0f}};
    withSkull.skullTris = {0, 1, 2};
    const eng::Vec3 shelled = brainHalf(withSkull);
    // Lumps move the surface by up to a tenth of the radius each way.
    EXPECT_NEAR(plain.x, radii.x - 0.009f, 0.1f * radii.x);
    // A skull mesh makes the brain 0.018 narrower on each side. The organ list is the same for
    // both, so the lumps nearly cancel in the difference, which allows a much tighter tolerance
    // than the check above.
    EXPECT_NEAR(plain.x - shelled.x, 0.018f, 0.004f);
    const auto before = AnatomyMeshes::BuildMeshes(av, an, fit);
    // If spine volumes made geometry, taking them out would lose a mesh or some vertices in the
    // comparison below.
    std::erase_if(an.organVolumes, [](const OrganVolumeDef& d) { return d.organ == OrganType::Spine; });
    const auto after = AnatomyMeshes::BuildMeshes(av, an, fit);
    for (size_t b = 0; b < before.size(); ++b) {
        ASSERT_EQ(static_cast<bool>(before[b]), static_cast<bool>(after[b]));
        if (before[b]) {
            // The organs after a removed volume take other seeds, so only the amount of geometry compares.
            EXPECT_EQ(before[b]->VertexCount(), after[b]->VertexCount());
        }
    }
}

class AnatomyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before StartUp and the bones after it, so each test's objects belong to
        // a fresh application.
        eng::ResetProcessState();
        eng::Application::StartUp();
        for (int i = 0; i < k_BoneCount; ++i)
            bones[static_cast<size_t>(i)] = &eng::GameObject::Create("Bone").GetTransform();
        an = DefaultAnatomy(av);
    }
    void TearDown() override { eng::ResetProcessState(); }

    // The key decides which meshes are shared between bodies, and the closing 3 and 4 are the
    // layers for the trunk and for the head, which the tests read back from the pieces.
    Anatomy Make(const std::string& key, const TrunkFit& fit = TrunkFit::Default()) {
        return Anatomy(bones, av, an, fit, key, eng::Material::Create("Lit"), nullptr, nullptr, 3, 4);
    }

    AvatarConfig av;
    AnatomyConfig an;
    std::array<eng::Transform*, k_BoneCount> bones{};
};

TEST_F(AnatomyTest, ShowsPiecesOnlyThroughOpeningsNeverAtACut) {
    Anatomy inside = Make("ShowTest");
    ASSERT_NE(inside.Piece(Bone::Chest), nullptr);
    EXPECT_FALSE(inside.Piece(Bone::Chest)->ActiveSelf()) << "hidden until the skin opens";
    EXPECT_EQ(inside.Piece(Bone::HandL), nullptr);
    EXPECT_EQ(inside.Piece(Bone::Head)->Layer(), 4);
    EXPECT_EQ(inside.Piece(Bone::Chest)->Layer(), 3);
    DismemberState state;
    // The cut is halfway along the upper arm. That bone's piece is hidden whole, although half of
    // the arm remains, and so is the forearm below it; the other arm is untouched.
    ASSERT_TRUE(state.ApplyCut(Bone::UpperArmL, 0.5f, eng::k_Up, false));
    inside.Show(true, state);
    EXPECT_TRUE(inside.Piece(Bone::Chest)->ActiveSelf());
    EXPECT_FALSE(inside.Piece(Bone::UpperArmL)->ActiveSelf()) << "the cut bone";
    EXPECT_FALSE(inside.Piece(Bone::ForearmL)->ActiveSelf()) << "beyond the cut";
    EXPECT_TRUE(inside.Piece(Bone::UpperArmR)->ActiveSelf());
    // A bone code past the game bones is no cut: the whole arm shows.
    DismemberState bad;
    bad.leftArm.boneCode = 40;
    inside.Show(true, bad);
    EXPECT_TRUE(inside.Piece(Bone::ForearmL)->ActiveSelf());
}

TEST_F(AnatomyTest, CopiesOntoACorpseOnlyWhileShownAndSharesMeshesPerBodyType) {
    Anatomy first = Make("CorpseTest");
    std::array<eng::Transform*, k_BoneCount> corpse{};
    for (int i = 0; i < k_BoneCount; ++i)
        corpse[static_cast<size_t>(i)] = &eng::GameObject::Create("CorpseBone").GetTransform();
    // Nothing has been shown yet, so the corpse must stay bare. The same call after Show adds one
    // child to the chest bone, on the layer given here.
    first.CopyTo(corpse, DismemberState{}, 12);
    EXPECT_TRUE(corpse[static_cast<size_t>(Bone::Chest)]->Children().empty());
    first.Show(true, DismemberState{});
    first.CopyTo(corpse, DismemberState{}, 12);
    ASSERT_EQ(corpse[static_cast<size_t>(Bone::Chest)]->Children().size(), 1u);
    EXPECT_EQ(corpse[static_cast<size_t>(Bone::Chest)]->Children()[0]->Object().Layer(), 12);
    TrunkFit slim;
    slim.chestHalfWidth = 0.12f;
    Anatomy second = Make("CorpseTest", slim);
    // The second body has a narrower chest but the same key, so it gets the first one's mesh and
    // its own fit is not used. Bodies whose interiors must differ therefore need different keys.
    EXPECT_EQ(second.Meshes()[static_cast<size_t>(Bone::Chest)], first.Meshes()[static_cast<size_t>(Bone::Chest)]);
    first.Destroy();
    EXPECT_EQ(first.Piece(Bone::Chest), nullptr);
}

}  // namespace
}  // namespace qm
