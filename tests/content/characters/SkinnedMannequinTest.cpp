// A mannequin given the characters builds the skinned body and drives it: cuts, skin openings onto
// the interior, wounds on the skin and the severed piece.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/characters/Characters.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"
#include "game/body/anatomy/Anatomy.h"
#include "game/body/cut/SeveredMesh.h"
#include "game/body/skin/FacePose.h"
#include "game/body/skin/SkinnedBody.h"
#include "game/body/wounds/WoundDecal.h"
#include "game/config/GameConfig.h"
#include "game/core/Layers.h"
#include "game/gore/GoreFX.h"
#include "support/GoreScene.h"
#include "support/MannequinFixture.h"

namespace qm {
namespace {

eng::SkinnedMeshRenderer* PartOf(eng::GameObject& corpse, const std::string& name) {
    for (eng::SkinnedMeshRenderer* r : corpse.GetComponentsInChildren<eng::SkinnedMeshRenderer>(true))
        if (r->Object().Name() == name) return r;
    return nullptr;
}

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

// A body that was given no gut material of its own draws its bowel with the gore hub's.
TEST_F(SkinnedMannequinTest, AnInteriorWithoutItsOwnGutMaterialTakesTheGoreHubs) {
    GoreFX& hub = test::AddGoreHub(false);
    hub.gutMaterial = eng::Material::Create(eng::Shader::FromSource("Plain", ""), "HubGut");
    test::StandingAvatar a = Built();
    ASSERT_EQ(a.body->gut, nullptr);
    const eng::Transform& chest = *a.BoneOf(Bone::Chest);
    ASSERT_TRUE(
        a.body->OpenSkin(Bone::Chest, chest.TransformPoint({0.03f, 0.05f, 0.12f}), chest.Right(), 0.12f, 0.03f));
    const eng::GameObject* pelvis = a.body->Inside()->Piece(Bone::Pelvis);
    ASSERT_NE(pelvis, nullptr);
    const auto& materials = pelvis->GetComponent<eng::MeshRenderer>()->Materials();
    ASSERT_EQ(materials.size(), 3u);
    EXPECT_EQ(materials[2], hub.gutMaterial);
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

// A torso cut in two at death: each half of every part hangs wholly on its own side of the corpse
// skeleton (so nothing of the skin stretches between them when they fall apart), the body mesh is
// capped on both sides of the cut, and the corpse has the full skin bone array with its face.
TEST_F(SkinnedMannequinTest, ABisectedCorpseHasTwoCappedHalvesOnItsOwnSkeleton) {
    test::StandingAvatar a = Built();
    a.body->SetFace(0.5f, 0.2f, 0.3f, -0.1f);
    DismemberState state;
    ASSERT_TRUE(state.ApplyCut(Bone::ShinL, 0.5f, eng::k_Up, false));
    a.body->ApplyState(state);
    const SkinnedBody& live = *a.body->Skinned();

    std::array<eng::Transform*, k_BoneCount> corpseBones{};
    std::vector<std::shared_ptr<eng::Mesh>> owned;
    eng::GameObject& corpse = a.body->CreateCorpse(corpseBones, &owned, TorsoCut{Bone::Chest, 0.1f});
    eng::SkinnedMeshRenderer* body = PartOf(corpse, "Body");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(PartOf(corpse, "Head"), nullptr);
    const eng::Mesh& mesh = *body->SharedMesh();
    EXPECT_EQ(mesh.Name(), "BodyBisected");
    EXPECT_NE(std::find(owned.begin(), owned.end(), body->SharedMesh()), owned.end());
    EXPECT_EQ(body->Object().Layer(), Layers::Gib);
    EXPECT_EQ(body->GetTransform().Parent(), &corpse.GetTransform());
    EXPECT_EQ(body->RootBone(), corpseBones[static_cast<size_t>(Bone::Pelvis)]);
    EXPECT_TRUE(body->UpdateWhenOffscreen());

    // The skin bones: the 16 corpse bones, then fingers on the corpse's hands, twists and face.
    const std::vector<eng::Transform*> bones = body->Bones();
    ASSERT_EQ(bones.size(), live.Bones().size());
    for (int b = 0; b < k_BoneCount; ++b) EXPECT_EQ(bones[static_cast<size_t>(b)], corpseBones[static_cast<size_t>(b)]);
    for (size_t i = k_BoneCount; i < bones.size(); ++i) {
        ASSERT_NE(bones[i], nullptr) << i;
        const Bone game = live.GameBone(static_cast<int>(i));
        EXPECT_TRUE(bones[i]->IsUnder(*corpseBones[static_cast<size_t>(game)])) << i;
        EXPECT_EQ(bones[i]->Object().Name(), live.Bones()[i].Get()->Name()) << i;
    }
    const CorpseFace* face = corpseBones[static_cast<size_t>(Bone::Head)]->Object().GetComponent<CorpseFace>();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->bones.size(), live.Model().face.size());
    EXPECT_FLOAT_EQ(face->jaw, 0.5f);
    EXPECT_FLOAT_EQ(face->mouth, -0.1f);

    // Every triangle of every list hangs on one side only; the flesh caps close both halves.
    const std::vector<eng::BoneWeight>& weights = mesh.BoneWeights();
    auto lower = [&](uint32_t v, bool& mixed) {
        const eng::BoneWeight& w = weights[v];
        const bool first = SeveredMesh::IsLowerBone(live.GameBone(w.index[0]));
        for (int k = 1; k < 4; ++k)
            if (w.weight[k] > 0.0f && SeveredMesh::IsLowerBone(live.GameBone(w.index[k])) != first) mixed = true;
        return first;
    };
    const int subs = live.Parts()[0].SubCount();
    ASSERT_EQ(mesh.SubMeshCount(), subs + SkinBuild::k_CapLists);
    EXPECT_EQ(body->Materials().size(), live.Parts()[0].mats.size() + SkinBuild::k_CapLists);
    std::array<int, 2> capTris{};  // upper, lower
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
        const std::vector<uint32_t>& idx = mesh.GetSubMesh(s).indices;
        for (size_t k = 0; k + 2 < idx.size(); k += 3) {
            bool mixed = false;
            const bool l0 = lower(idx[k], mixed);
            const bool across = lower(idx[k + 1], mixed) != l0 || lower(idx[k + 2], mixed) != l0;
            ASSERT_FALSE(mixed || across) << "list " << s << " triangle " << k / 3 << " spans the cut";
            if (s == subs) ++capTris[l0 ? 1 : 0];
        }
    }
    EXPECT_GT(capTris[0], 20) << "the upper half's cap";
    EXPECT_GT(capTris[1], 20) << "the lower half's cap and the leg stump";
}

// Without a bisection the corpse copies the living meshes; a stump is copied, never shared. A
// bisection that cannot be made warns and leaves the corpse whole.
TEST_F(SkinnedMannequinTest, ACorpseCopiesTheStumpAndAFailedBisectionShowsTheWholeBody) {
    test::StandingAvatar a = Built();
    DismemberState state;
    ASSERT_TRUE(state.ApplyCut(Bone::ForearmR, 0.5f, eng::k_Up, false));
    a.body->ApplyState(state);
    const std::shared_ptr<eng::Mesh> stump = a.body->Skinned()->Parts()[0].generated;
    ASSERT_NE(stump, nullptr);

    eng::LogCapture log;
    std::array<eng::Transform*, k_BoneCount> corpseBones{};
    std::vector<std::shared_ptr<eng::Mesh>> owned;
    eng::GameObject& corpse = a.body->CreateCorpse(corpseBones, &owned, TorsoCut{Bone::Neck, 0.1f});
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text.rfind("[Quillmarch] bisected corpse mesh failed, whole body shown: ", 0), 0u);
    eng::SkinnedMeshRenderer* body = PartOf(corpse, "Body");
    ASSERT_NE(body, nullptr);
    EXPECT_NE(body->SharedMesh(), stump);
    EXPECT_EQ(body->SharedMesh()->VertexCount(), stump->VertexCount());
    eng::SkinnedMeshRenderer* head = PartOf(corpse, "Head");
    ASSERT_NE(head, nullptr);
    EXPECT_NE(head->SharedMesh(), a.body->Skinned()->Parts()[1].generated);
    EXPECT_EQ(owned, (std::vector<std::shared_ptr<eng::Mesh>>{body->SharedMesh(), head->SharedMesh()}));
    // The living body made whole drops its stump; the corpse keeps its own.
    a.body->Restore();
    EXPECT_EQ(body->SharedMesh()->VertexCount(), stump->VertexCount());
}

// On a rolled forearm the skin turns with the twist bones, not with the forearm: a wound laid at a
// point of the posed skin must be found there in bind space through the twist bone, and ride it.
TEST_F(SkinnedMannequinTest, AWoundOnARolledForearmLiesWhereTheSkinIsAndRidesItsTwistBone) {
    test::StandingAvatar a = Built();
    eng::Transform& fore = *a.BoneOf(Bone::ForearmR);
    eng::Transform& hand = *a.BoneOf(Bone::HandR);
    hand.SetRotation(eng::AngleAxis(100.0f, fore.Up()) * hand.Rotation());
    a.body->PoseChanged();
    const SkinnedBody& live = *a.body->Skinned();

    // A skin vertex two thirds down the forearm, where the posed skin has it now.
    const SkinPart& part = live.Parts()[0];
    const eng::Mat4& toBone = live.Bind()[static_cast<size_t>(Bone::ForearmR)];
    const float length = AvatarConfig{}.BoneLength(Bone::ForearmR);
    size_t pick = part.pos.size();
    for (size_t v = 0; v < part.pos.size() && pick == part.pos.size(); ++v) {
        const eng::Vec3 local(toBone * eng::Vec4(part.pos[v], 1.0f));
        if (part.dom[v] == Bone::ForearmR && std::fabs(local.y - 0.67f * length) < 0.01f) pick = v;
    }
    ASSERT_LT(pick, part.pos.size());
    eng::SkinnedMeshRenderer& renderer = *live.Renderers()[0];
    eng::Mesh posed;
    renderer.BakeMesh(posed);
    const eng::Vec3 at = renderer.GetTransform().TransformPoint(posed.Vertices()[pick]);

    const auto material = eng::Material::Create(eng::Shader::FromSource("Plain", ""), "Wound");
    WoundDecal* wound = a.body->AddWound(Bone::ForearmR, at, fore.Up(), 0.03f, 0.015f, material, WoundKind::Gash,
                                         eng::Vec4(0.2f), 0.2f, 0.0f, eng::Vec4(0.0f));
    ASSERT_NE(wound, nullptr);
    const std::vector<eng::Transform*> twists = live.TwistTransforms();
    EXPECT_NE(std::find(twists.begin(), twists.end(), wound->GetTransform().Parent()), twists.end());
    const std::vector<eng::Vec3>& patch = wound->PatchMesh()->Vertices();
    ASSERT_FALSE(patch.empty());
    // The patch is laid around the skin vertex nearest the wound: its middle is the wound.
    eng::Vec3 middle(0.0f);
    for (const eng::Vec3& p : patch) middle += wound->GetTransform().TransformPoint(p);
    middle /= static_cast<float>(patch.size());
    EXPECT_LT(eng::Length(middle - at), 0.0065f) << "the patch lies on the skin at the wound";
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
