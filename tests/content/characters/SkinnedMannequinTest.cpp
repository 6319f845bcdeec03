// A mannequin given the characters builds the skinned body and drives it: cuts, skin openings onto
// the interior, wounds on the skin and the severed piece.

#include <gtest/gtest.h>

#include "content/characters/Characters.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "game/body/anatomy/Anatomy.h"
#include "game/body/skin/SkinnedBody.h"
#include "game/body/wounds/WoundDecal.h"
#include "game/config/GameConfig.h"
#include "support/MannequinFixture.h"

namespace qm {
namespace {

class SkinnedMannequinTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        GameConfig::SetInstance(GameConfig::CreateDefault());
    }
    void TearDown() override { eng::ResetProcessState(); }

    static test::StandingAvatar Built() {
        test::StandingAvatar a;
        test::GiveMaterials(*a.body);
        a.body->characters = {MakeCharacterMeshes(BodyType::Male), MakeCharacterMeshes(BodyType::Female)};
        a.body->Build(AvatarConfig{});
        return a;
    }
};

TEST_F(SkinnedMannequinTest, TheCharacterGivesASkinnedBodyWithItsHeadHiddenFromItsOwner) {
    test::StandingAvatar a = Built();
    ASSERT_TRUE(a.body->IsSkinned());
    EXPECT_TRUE(a.body->Parts().empty());
    EXPECT_EQ(a.body->SkinRenderers().size(), 2u);
    ASSERT_EQ(a.body->OwnerHiddenRenderers().size(), 1u);
    EXPECT_EQ(a.body->OwnerHiddenRenderers()[0].Get(), a.body->Skinned()->HeadRenderer());
    EXPECT_EQ(a.body->SkinTone().r, a.body->Skinned()->Model().skinTone.r);
    // A hand has a fingertip to point with.
    eng::Vec3 tip, knuckle, along;
    EXPECT_TRUE(a.body->IndexFinger(Hand::Right, tip, knuckle, along));
    EXPECT_GT(eng::Length(along), 0.5f);
}

TEST_F(SkinnedMannequinTest, OpeningTheSkinBuildsTheInteriorOnceAndNeverOnHandsOrLostBones) {
    test::StandingAvatar a = Built();
    const eng::Transform& hand = *a.BoneOf(Bone::HandL);
    EXPECT_FALSE(a.body->OpenSkin(Bone::HandL, hand.Position(), hand.Up(), 0.05f, 0.01f));
    EXPECT_EQ(a.body->Inside(), nullptr);

    const eng::Transform& chest = *a.BoneOf(Bone::Chest);
    ASSERT_TRUE(
        a.body->OpenSkin(Bone::Chest, chest.TransformPoint({0.03f, 0.05f, 0.12f}), chest.Right(), 0.12f, 0.03f));
    ASSERT_NE(a.body->Inside(), nullptr);
    const Anatomy* inside = a.body->Inside();
    EXPECT_TRUE(a.body->Opened());
    // A corpse made now carries the shown interior.
    std::array<eng::Transform*, k_BoneCount> corpseBones{};
    eng::GameObject& corpse = a.body->CreateCorpse(corpseBones, nullptr);
    EXPECT_GT(corpse.GetComponentsInChildren<eng::MeshRenderer>(true).size(), 0u);
    a.body->HideInside();
    EXPECT_FALSE(a.body->Opened());
    ASSERT_TRUE(a.body->OpenSkin(Bone::Chest, chest.TransformPoint({-0.04f, 0.0f, 0.12f}), chest.Up(), 0.1f, 0.03f));
    EXPECT_EQ(a.body->Inside(), inside);
    a.body->CloseSkin();
    EXPECT_FALSE(a.body->Opened());
    EXPECT_TRUE(a.body->Skinned()->Holes().empty());

    DismemberState state;
    ASSERT_TRUE(state.ApplyCut(Bone::UpperArmR, 0.5f, eng::k_Up, false));
    a.body->ApplyState(state);
    EXPECT_EQ(a.body->Skinned()->State(), state);
    const eng::Transform& fore = *a.BoneOf(Bone::ForearmR);
    EXPECT_FALSE(a.body->OpenSkin(Bone::ForearmR, fore.Position(), fore.Up(), 0.05f, 0.02f));
}

TEST_F(SkinnedMannequinTest, WoundsLieOnTheSkinAndTheSeveredPieceTakesThoseBeyondTheCut) {
    test::StandingAvatar a = Built();
    const auto material = eng::Material::Create(eng::Shader::FromSource("Plain", ""), "Wound");
    const eng::Transform& thigh = *a.BoneOf(Bone::ThighL);
    WoundDecal* low = a.body->AddWound(Bone::ThighL, thigh.TransformPoint({0.0f, 0.3f, 0.07f}), thigh.Up(), 0.08f,
                                       0.03f, material, WoundKind::Gash, eng::Vec4(0.2f), 0.2f, 0.0f, eng::Vec4(0.0f));
    ASSERT_NE(low, nullptr);
    EXPECT_GT(low->PatchMesh()->VertexCount(), 15);  // a patch that hugs the skin, not the flat one
    WoundDecal* high = a.body->AddWound(Bone::ThighL, thigh.TransformPoint({0.0f, 0.08f, 0.08f}), thigh.Up(), 0.06f,
                                        0.03f, material, WoundKind::Gash, eng::Vec4(0.2f), 0.2f, 0.0f, eng::Vec4(0.0f));
    ASSERT_NE(high, nullptr);

    DismemberState state;
    ASSERT_TRUE(state.ApplyCut(Bone::ThighL, 0.5f, eng::k_Up, false));
    a.body->ApplyState(state);
    EXPECT_FALSE(low->Object().ActiveSelf());
    EXPECT_TRUE(high->Object().ActiveSelf());
    eng::Vec3 at, normal;
    eng::GameObject* piece = a.body->CreateSeveredPiece(state.leftLeg, at, normal);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->Name(), "Severed_ThighL");
    EXPECT_TRUE(low->GetTransform().IsUnder(piece->GetTransform()));
    EXPECT_TRUE(low->Object().ActiveSelf());
    EXPECT_FALSE(high->GetTransform().IsUnder(piece->GetTransform()));
    EXPECT_LT(eng::Length(at - thigh.TransformPoint({0.0f, 0.5f * AvatarConfig{}.thighLength, 0.0f})), 1e-3f);
}

TEST_F(SkinnedMannequinTest, ANewBodyTypeIsANewSkinnedBodyWithTheSameCuts) {
    test::StandingAvatar a = Built();
    DismemberState state;
    ASSERT_TRUE(state.ApplyCut(Bone::ShinR, 0.4f, eng::k_Up, false));
    a.body->ApplyState(state);
    a.body->SetBodyType(BodyType::Female);
    ASSERT_TRUE(a.body->IsSkinned());
    EXPECT_EQ(a.body->Skinned()->Model().type, BodyType::Female);
    EXPECT_EQ(a.body->Skinned()->State(), state);
}

}  // namespace
}  // namespace qm
