/*
 * Checks the scene objects made for a severed piece: a root placed at the cut in the world, with
 * one child for each part that has a mesh beyond it. The fixture starts the engine afresh and
 * gives the body its materials; each test then sets up a live bone, makes a cut and inspects the
 * returned tree. Position and direction are judged against the live bone's transform, not against
 * the bind pose.
 */
#include "game/body/cut/SeveredPiece.h"

#include <gtest/gtest.h>

#include "engine/math/Rotation.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/ProcessState.h"
#include "game/core/Layers.h"
#include "support/SkinTestBody.h"

namespace qm {
namespace {

using test::SkinTestBody;

class SeveredPieceTest : public ::testing::Test {
protected:
    // The order matters: the reset clears what earlier tests left, and the engine must be started
    // before scene objects are made. Each skin submesh gets a material, so that a piece's renderer
    // can be checked for a full list.
    void SetUp() override {
        eng::ResetProcessState();
        eng::Application::StartUp();
        for (SkinPart& p : body.parts) p.mats.assign(static_cast<size_t>(p.SubCount()), eng::Material::Create("Lit"));
    }
    // Clears the objects the test made, so the next one does not find them.
    void TearDown() override { eng::ResetProcessState(); }

    SkinTestBody body = SkinTestBody::Make();
    // Three separate materials, one for each cap submesh, so that comparing pointers shows which
    // one was put where.
    SeveredPieceMaterials caps{eng::Material::Create("Lit"), eng::Material::Create("Lit"),
                               eng::Material::Create("Lit")};
};

TEST_F(SeveredPieceTest, ForearmPieceHangsFromARootAtTheCut) {
    // The live forearm bone stands where it was bound, turned a quarter about y and moved.
    eng::GameObject& bone = eng::GameObject::Create("ForearmL");
    const eng::Vec3 bindOrigin = body.OnBone(Bone::ForearmL, 0.0f);
    // A turn about y leaves the bone's up axis as it was, so the cut should be found half a
    // forearm above the bind origin and 0.5 along x.
    bone.GetTransform().SetPositionAndRotation(bindOrigin + eng::Vec3(0.5f, 0.0f, 0.0f), eng::Euler(0.0f, 90.0f, 0.0f));
    const LimbCut cut = LimbCut::Make(Bone::ForearmL, 0.5f, eng::k_Up, false);
    const SeveredPieceResult r = CreateSeveredPiece(body.View(), cut, &bone.GetTransform(), body.RestSkin(), caps);
    ASSERT_NE(r.root, nullptr);
    EXPECT_EQ(r.root->Name(), "Severed_ForearmL");
    EXPECT_EQ(r.root->Layer(), Layers::Gib);
    // The cut's 0.5 is a fraction of the bone's length, hence the product with forearmLength in
    // the bone's own space.
    const eng::Vec3 expected = bone.GetTransform().TransformPoint({0.0f, 0.5f * body.cfg.forearmLength, 0.0f});
    EXPECT_NEAR(eng::Length(r.cutPointWorld - expected), 0.0f, 1e-5f);
    EXPECT_NEAR(eng::Length(r.cutNormalWorld - bone.GetTransform().Up()), 0.0f, 1e-5f);
    // Nothing of the head lies beyond a forearm cut, and such a part gets no child at all.
    ASSERT_EQ(r.root->GetTransform().ChildCount(), 1);
    const eng::GameObject& child = r.root->GetTransform().Children()[0]->Object();
    EXPECT_EQ(child.Name(), "Body");
    EXPECT_EQ(child.Layer(), Layers::Gib);
    const eng::MeshRenderer* renderer = child.GetComponent<eng::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // One material for each submesh: the part's own, then the three of the cap, with tissue last.
    EXPECT_EQ(renderer->Materials().size(), static_cast<size_t>(body.parts[0].SubCount() + 3));
    EXPECT_EQ(renderer->Materials().back(), caps.tissue);
    EXPECT_EQ(child.GetComponent<eng::MeshFilter>()->GetMesh()->Name(), "BodyPiece");
}

TEST_F(SeveredPieceTest, HeadPieceHasBothPartsAndAMissingBoneGivesNone) {
    eng::GameObject& neck = eng::GameObject::Create("Neck");
    neck.GetTransform().SetPosition(body.OnBone(Bone::Neck, 0.0f));
    const LimbCut cut = LimbCut::Make(Bone::Neck, 0.3f, eng::k_Up, false);
    const SeveredPieceResult r = CreateSeveredPiece(body.View(), cut, &neck.GetTransform(), body.RestSkin(), caps);
    ASSERT_NE(r.root, nullptr);
    // Must hold before the second child is read. The children follow the order of the parts, body
    // first and head second.
    ASSERT_EQ(r.root->GetTransform().ChildCount(), 2);
    EXPECT_EQ(r.root->GetTransform().Children()[1]->Object().Name(), "Head");
    // Without the live bone there is nowhere to stand the piece, so the result has a null root,
    // which callers have to check.
    EXPECT_EQ(CreateSeveredPiece(body.View(), cut, nullptr, body.RestSkin(), caps).root, nullptr);
    // A copy of the cut that just worked, with only the bone code changed, so the null root can
    // come from nothing else.
    LimbCut bad = cut;
    bad.boneCode = 17;
    EXPECT_EQ(CreateSeveredPiece(body.View(), bad, &neck.GetTransform(), body.RestSkin(), caps).root, nullptr);
}

}  // namespace
}  // namespace qm
