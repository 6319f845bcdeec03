// The avatar's own state: blood pressure and pallor from health, the tint its skin renderers get,
// the body blocker, bone velocities, the owner's hidden head, the displayed bone, the belt kit it
// builds on the first supplies, and pain from a flinch and the face it moves.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/characters/Characters.h"
#include "engine/physics/Colliders.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "game/body/mannequin/Mannequin.h"
#include "game/body/skin/SkinnedBody.h"
#include "game/config/GameConfig.h"
#include "game/core/Layers.h"
#include "support/MannequinFixture.h"

namespace qm {
namespace {

using test::StandingAvatar;

constexpr float k_Tol = 1e-5f;

void ExpectColor(eng::Color got, eng::Color want, const char* what) {
    EXPECT_NEAR(got.r, want.r, k_Tol) << what;
    EXPECT_NEAR(got.g, want.g, k_Tol) << what;
    EXPECT_NEAR(got.b, want.b, k_Tol) << what;
    EXPECT_NEAR(got.a, want.a, k_Tol) << what;
}

class AvatarViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        eng::Application::StartUp();
    }
    void TearDown() override {
        eng::Application::ShutDown();
        eng::ResetProcessState();
    }

    // A procedural body, built, with a blocker capsule under the avatar.
    static StandingAvatar Built() {
        StandingAvatar a;
        test::GiveMaterials(*a.body);
        a.body->leather = a.body->skin;
        a.body->Build(AvatarConfig{});
        a.view->mannequin = *a.body;
        eng::GameObject& blocker = eng::GameObject::Create("BodyBlocker", &a.root->GetTransform());
        auto& capsule = blocker.AddComponent<eng::CapsuleCollider>();
        (void)capsule.SetRadius(0.2f);
        a.view->bodyBlocker = capsule;
        return a;
    }

    // A body built from the one character asset.
    static StandingAvatar Skinned(std::shared_ptr<CharacterModel> character) {
        StandingAvatar a;
        test::GiveMaterials(*a.body);
        a.body->characters = {std::move(character)};
        a.body->Build(AvatarConfig{});
        a.view->mannequin = *a.body;
        return a;
    }

    // The colour the tint gave the first slot of every skin renderer; all must agree.
    static eng::Color SkinBlockColor(const Mannequin& body) {
        eng::Color first{};
        bool any = false;
        for (const eng::Ref<eng::Renderer>& ref : body.SkinRenderers()) {
            const eng::PropertySet* block = ref.Get() ? ref.Get()->SlotBlock(0) : nullptr;
            EXPECT_NE(block, nullptr);
            if (block == nullptr) continue;
            const eng::Color c = block->GetColor("_BaseColor");
            if (any) {
                EXPECT_EQ(c, first);
            } else {
                first = c;
                any = true;
            }
        }
        EXPECT_TRUE(any);
        return first;
    }
};

struct VitalsCase {
    float health;
    float pressure;
    float pallor;
};

TEST_F(AvatarViewTest, HealthSetsBloodPressureAndPallorOnTheirCurves) {
    // Pressure follows a smoothstep from 5 % to 70 % health; pallor rises from 65 % down to 15 %.
    const VitalsCase cases[] = {
        {1.0f, 1.0f, 0.0f},       {0.7f, 1.0f, 0.0f},  {0.65f, 0.986527f, 0.0f}, {0.4f, 0.646063f, 0.5f},
        {0.15f, 0.250979f, 1.0f}, {0.05f, 0.2f, 1.0f}, {-2.0f, 0.2f, 1.0f},
    };
    for (const VitalsCase& c : cases) {
        StandingAvatar a = Built();
        a.view->SetVitals(c.health, 1.0f);
        EXPECT_NEAR(a.view->BloodPressure(), c.pressure, 1e-4f) << c.health;
        EXPECT_NEAR(a.view->Pallor(), c.pallor, 1e-5f) << c.health;
    }
    StandingAvatar dead = Built();
    dead.view->SetDead(true);
    dead.view->SetVitals(1.0f, 0.0f);
    EXPECT_EQ(dead.view->BloodPressure(), 0.0f);
}

TEST_F(AvatarViewTest, PallorRetintsOnlyOnAClearChangeOrWhenItStartsOrEnds) {
    StandingAvatar a = Built();
    const eng::Vec4 pale = GameConfig::Instance().gore.pallor;
    const eng::Color alive = a.view->aliveColor;
    a.view->SetOwnerView(false, false);  // the owner view tints once
    a.view->SetVitals(1.0f, 0.0f);
    ExpectColor(SkinBlockColor(*a.body), alive, "healthy");

    a.view->SetVitals(0.64f, 0.0f);  // pallor 0.02: it starts, so it is shown however small
    EXPECT_NEAR(a.view->Pallor(), 0.02f, 1e-5f);
    a.view->SetVitals(0.63f, 0.0f);  // 0.04 is within 0.03 of what is shown: kept
    EXPECT_NEAR(a.view->Pallor(), 0.02f, 1e-5f);
    a.view->SetVitals(0.62f, 0.0f);  // 0.06
    EXPECT_NEAR(a.view->Pallor(), 0.06f, 1e-5f);

    a.view->SetVitals(0.1f, 0.0f);
    const eng::Color full{alive.r * pale.x, alive.g * pale.y, alive.b * pale.z, alive.a * pale.w};
    ExpectColor(SkinBlockColor(*a.body), full, "full pallor");
    ExpectColor(a.view->BodyTint(), full, "tint");

    a.view->SetVitals(0.9f, 0.0f);  // back to none: the end of pallor always retints
    EXPECT_EQ(a.view->Pallor(), 0.0f);
    ExpectColor(SkinBlockColor(*a.body), alive, "recovered");
}

TEST_F(AvatarViewTest, AProceduralBodyIsTintedByLifeAndBotAndTheDeadHavePallorNoMore) {
    StandingAvatar a = Built();
    a.view->SetOwnerView(false, true);
    ExpectColor(SkinBlockColor(*a.body), a.view->botColor, "bot");
    ExpectColor(a.view->SkinColor(), a.view->botColor, "bot skin");
    a.view->SetVitals(0.1f, 0.0f);
    a.view->SetDead(true);
    ExpectColor(SkinBlockColor(*a.body), a.view->deadColor, "dead");
    ExpectColor(a.view->SkinColor(), a.view->deadColor, "dead skin");
    for (const eng::Ref<eng::Renderer>& ref : a.body->SkinRenderers()) EXPECT_TRUE(ref->ForceRenderingOff());
    a.view->SetDead(false);
    for (const eng::Ref<eng::Renderer>& ref : a.body->SkinRenderers()) EXPECT_FALSE(ref->ForceRenderingOff());
    EXPECT_NEAR(a.view->BloodPressure(), 0.2f, k_Tol);  // a revived body has at least some pressure
}

TEST_F(AvatarViewTest, ASkinnedBodyKeepsItsClothesColoursUnderTheTint) {
    const std::shared_ptr<CharacterModel> model = MakeCharacter(BodyType::Male);
    StandingAvatar a = Skinned(model);
    ASSERT_TRUE(a.body->IsSkinned());
    a.view->SetDead(true);
    const eng::Color tone = a.body->SkinTone();
    ExpectColor(a.view->SkinColor(), {tone.r * 0.8f, tone.g * 0.8f, tone.b * 0.8f, tone.a * 0.8f}, "dead tone");
    ExpectColor(a.view->BodyTint(), AvatarView::k_SkinnedDeadTint, "dead tint");
    // Every slot shows the character's own colour for it times the tint: the slot's colour times
    // the colour painted on its vertices, where the part is painted.
    constexpr float k_PaintTol = 0.5f / 255.0f + k_Tol;  // a painted colour is kept in bytes
    const SkinnedBody& skinned = *a.body->Skinned();
    const std::vector<std::shared_ptr<eng::Material>>* own[] = {&model->bodyMaterials, &model->headMaterials};
    int slots = 0;
    for (size_t p = 0; p < skinned.Parts().size(); ++p) {
        const SkinPart& part = skinned.Parts()[p];
        const eng::Renderer& renderer = *skinned.Renderers()[p];
        for (size_t i = 0; i < own[p]->size(); ++i) {
            const eng::Color want = (*own[p])[i]->GetColor("_BaseColor");
            const eng::Color shown = renderer.SlotBlock(static_cast<int>(i))->GetColor("_BaseColor");
            const eng::Color32 paint = i < part.paint.size() ? part.paint[i] : eng::Color32{255, 255, 255, 255};
            const eng::Color t = AvatarView::k_SkinnedDeadTint;
            const std::string what = part.name + " slot " + std::to_string(i);
            EXPECT_NEAR(shown.r * static_cast<float>(paint.r) / 255.0f, want.r * t.r, k_PaintTol) << what;
            EXPECT_NEAR(shown.g * static_cast<float>(paint.g) / 255.0f, want.g * t.g, k_PaintTol) << what;
            EXPECT_NEAR(shown.b * static_cast<float>(paint.b) / 255.0f, want.b * t.b, k_PaintTol) << what;
            EXPECT_NEAR(shown.a, want.a * t.a, k_Tol) << what;
            ++slots;
        }
    }
    EXPECT_GT(slots, 3);  // skin, shirt, trousers, belt at least
}

TEST_F(AvatarViewTest, TheBlockerFitsThePoseButNeverShrinksBelowItsLeastAndIsOffForOwnerAndDead) {
    StandingAvatar a = Built();
    a.view->SetOwnerView(false, false);
    eng::CapsuleCollider& blocker = *a.view->bodyBlocker.Get();
    ASSERT_TRUE(blocker.Enabled());
    a.view->Apply(a.skeleton);
    const float feetY = 0.5f * (a.skeleton[Bone::FootL].position.y + a.skeleton[Bone::FootR].position.y);
    EXPECT_NEAR(blocker.Height(), a.skeleton[Bone::Head].position.y - feetY + 0.12f, 1e-4f);
    EXPECT_NEAR(blocker.GetTransform().Position().y, feetY - 0.07f, 1e-4f);

    Skeleton low = a.skeleton;  // a body crushed flat to the floor
    for (BonePose& bone : low.bones) bone.position.y = 0.1f;
    a.view->Apply(low);
    EXPECT_FLOAT_EQ(blocker.Height(), AvatarView::k_BlockerMinHeight);

    a.view->SetOwnerView(true, false);
    EXPECT_FALSE(blocker.Enabled());
    a.view->SetOwnerView(false, false);
    a.view->SetDead(true);
    EXPECT_FALSE(blocker.Enabled());
    a.view->SetDead(false);
    EXPECT_TRUE(blocker.Enabled());
}

TEST_F(AvatarViewTest, BoneVelocityIsZeroUntilAPoseWasAppliedThenTheMoveOverTheFrame) {
    eng::GameObject& root = eng::GameObject::Create("Fresh");
    auto& view = root.AddComponent<AvatarView>();
    for (size_t i = 0; i < AvatarView::k_BoneCount; ++i)
        view.bones[i] = &eng::GameObject::Create("B", &root.GetTransform());
    EXPECT_EQ(view.BoneVelocity(Bone::HandR), eng::Vec3(0.0f));

    StandingAvatar a;
    eng::Application::StepFrame(0.02f);
    Skeleton moved = a.skeleton;
    moved[Bone::HandR].position += eng::Vec3(0.1f, 0.0f, -0.04f);
    a.view->Apply(moved);
    const eng::Vec3 v = a.view->BoneVelocity(Bone::HandR);
    EXPECT_NEAR(v.x, 5.0f, 1e-3f);
    EXPECT_NEAR(v.z, -2.0f, 1e-3f);
    EXPECT_NEAR(eng::Length(a.view->BoneVelocity(Bone::HandL)), 0.0f, 1e-4f);
}

TEST_F(AvatarViewTest, TheOwnersHeadGoesToTheHiddenLayerAndBack) {
    StandingAvatar a = Built();
    a.root->SetLayer(Layers::RemoteBody);
    ASSERT_FALSE(a.body->OwnerHiddenRenderers().empty());
    a.view->SetOwnerView(true, false);
    EXPECT_TRUE(a.body->ownHead);
    for (const eng::Ref<eng::Renderer>& ref : a.body->OwnerHiddenRenderers()) {
        EXPECT_EQ(ref->Object().Layer(), Layers::LocalHidden);
    }
    a.view->SetOwnerView(false, false);
    EXPECT_FALSE(a.body->ownHead);
    for (const eng::Ref<eng::Renderer>& ref : a.body->OwnerHiddenRenderers()) {
        EXPECT_EQ(ref->Object().Layer(), Layers::RemoteBody);
    }
}

TEST_F(AvatarViewTest, DisplayBoneAnswersOnlyForTheSixteenBones) {
    StandingAvatar a = Built();
    EXPECT_EQ(a.view->DisplayBone(-1), nullptr);
    EXPECT_EQ(a.view->DisplayBone(16), nullptr);
    EXPECT_EQ(a.view->DisplayBone(3), a.view->BoneTransform(Bone::Head));
    a.view->SetDead(true);  // dead without a corpse: the live bone still shows it
    EXPECT_EQ(a.view->DisplayBone(3), a.view->BoneTransform(Bone::Head));
}

TEST_F(AvatarViewTest, TheFirstSuppliesBuildTheBeltWhichHidesWithTheDead) {
    StandingAvatar unbuilt;
    unbuilt.view->mannequin = *unbuilt.body;
    unbuilt.view->SetSupplies(2, 1, Supply::None, Supply::None);
    EXPECT_EQ(unbuilt.view->Belt(), nullptr);

    StandingAvatar a = Built();
    a.view->SetSupplies(3, 1, Supply::Bandage, Supply::None);
    ASSERT_NE(a.view->Belt(), nullptr);
    const BeltKit& belt = *a.view->Belt();
    EXPECT_EQ(belt.Root()->GetTransform().Parent(), a.view->BoneTransform(Bone::Pelvis));
    EXPECT_TRUE(belt.RollShown(2));
    EXPECT_FALSE(belt.RollShown(3));
    EXPECT_TRUE(belt.HandRollShown(Hand::Left));
    a.view->SetDead(true);
    EXPECT_FALSE(belt.Root()->ActiveSelf());
    EXPECT_FALSE(belt.HandRollShown(Hand::Left));
    a.view->SetDead(false);
    EXPECT_TRUE(belt.RollShown(0));
}

TEST_F(AvatarViewTest, AFlinchRaisesPainToItsAmountAndNeverLowersIt) {
    StandingAvatar a = Built();
    a.view->Flinch(0.0f);
    a.view->Flinch(-3.0f);
    EXPECT_EQ(a.view->Pain(), 0.0f);
    a.view->Flinch(0.6f);
    a.view->Flinch(0.3f);
    EXPECT_FLOAT_EQ(a.view->Pain(), 0.6f);
    a.view->Flinch(4.0f);
    EXPECT_FLOAT_EQ(a.view->Pain(), 1.0f);
}

// The face of a living skinned body answers pain: a hard blow shuts the eyes tight and opens the
// jaw, a light one makes them wince for a moment, and once the pain has faded the face rests.
TEST_F(AvatarViewTest, PainMovesTheFaceAndFadesBackToRest) {
    struct Row {
        const char* what;
        float flinch;
        float jaw, lids, brows, mouth;  // the face 0.17 s after the blow, while a light one still winces
    };
    for (const Row& r : {Row{"a hard blow", 0.8f, 0.3f + 0.7f * 0.8f, -1.0f, 0.8f, 0.8f},
                         Row{"a light blow", 0.3f, 0.3f + 0.7f * 0.3f, 0.92f, 0.3f, 0.55f}}) {
        StandingAvatar a = Skinned(MakeCharacterMeshes(BodyType::Male));
        ASSERT_TRUE(a.body->HasFace());
        const SkinnedBody& face = *a.body->Skinned();
        a.view->Flinch(r.flinch);
        for (int i = 0; i < 17; ++i) eng::Application::StepFrame(0.01);
        EXPECT_NEAR(face.Jaw(), r.jaw, 1e-4f) << r.what;
        EXPECT_NEAR(face.Lids(), r.lids, 1e-4f) << r.what;
        EXPECT_NEAR(face.Brows(), r.brows, 1e-4f) << r.what;
        EXPECT_NEAR(face.Mouth(), r.mouth, 1e-4f) << r.what;
        // Pain holds for 0.3 s and 1.5 s more per unit, then fades by 0.8 a second.
        for (int i = 0; i < 300; ++i) eng::Application::StepFrame(0.01);
        EXPECT_EQ(a.view->Pain(), 0.0f) << r.what;
        EXPECT_NEAR(face.Jaw(), 0.0f, 1e-4f) << r.what;
        EXPECT_NEAR(face.Brows(), 0.0f, 1e-4f) << r.what;
        EXPECT_NEAR(face.Mouth(), 0.0f, 1e-4f) << r.what;
        eng::Scene::Destroy(*a.root);
    }
}

}  // namespace
}  // namespace qm
