// The procedural mannequin: its parts and their shared meshes, the hands, cuts shown as capped
// stumps, replicated cuts that name no bone, severed pieces, wounds beyond a cut and the corpse.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/ProcessState.h"
#include "game/body/mannequin/MannequinShape.h"
#include "game/body/mesh/MannequinMesh.h"
#include "game/body/wounds/WoundDecal.h"
#include "game/core/Layers.h"
#include "support/MannequinFixture.h"

namespace qm {
namespace {

using test::StandingAvatar;

class MannequinTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetProcessState(); }
    void TearDown() override { eng::ResetProcessState(); }

    static StandingAvatar Built(Bone missing = Bone::Count) {
        StandingAvatar a(AvatarConfig{}, missing);
        test::GiveMaterials(*a.body);
        a.body->Build(AvatarConfig{});
        return a;
    }
    static std::vector<const Mannequin::Part*> PartsNamed(const Mannequin& body, const std::string& name, Bone bone) {
        std::vector<const Mannequin::Part*> found;
        for (const Mannequin::Part& part : body.Parts()) {
            if (part.bone == bone && part.renderer && part.renderer->Object().Name() == name) found.push_back(&part);
        }
        return found;
    }
    static const Mannequin::Part& Only(const Mannequin& body, const std::string& name, Bone bone) {
        auto found = PartsNamed(body, name, bone);
        EXPECT_EQ(found.size(), 1u) << name;
        return *found.front();
    }
};

TEST_F(MannequinTest, BuildsSixtySixPartsOnTheBonesAndSharesTheirMeshes) {
    StandingAvatar a = Built();
    StandingAvatar b = Built();
    ASSERT_EQ(a.body->Parts().size(), 66u);
    EXPECT_FALSE(a.body->IsSkinned());
    // The neck and the head's five pieces are hidden from the owner's own camera.
    EXPECT_EQ(a.body->OwnerHiddenRenderers().size(), 6u);
    EXPECT_EQ(a.body->SkinRenderers().size(), 66u);

    for (size_t i = 0; i < a.body->Parts().size(); ++i) {
        const Mannequin::Part& pa = a.body->Parts()[i];
        const Mannequin::Part& pb = b.body->Parts()[i];
        ASSERT_TRUE(pa.renderer);
        // Each part hangs under the bone it belongs to (fingers through their joints).
        EXPECT_TRUE(pa.renderer->GetTransform().IsUnder(*a.BoneOf(pa.bone))) << pa.renderer->Object().Name();
        const std::string& name = pa.renderer->Object().Name();
        const bool perBody = name == "Head" || name == "Jaw" || name == "Nose" || name == "EarL" || name == "EarR" ||
                             name == "Foot" || name == "Heel";
        // Segments, spheres, palms and phalanges are one mesh for every body; head and feet are not.
        EXPECT_EQ(pa.intact == pb.intact, !perBody) << name;
    }
    // Spheres of one radius share one mesh whatever the part: the wrist and nothing else has 25 mm.
    EXPECT_EQ(Only(*a.body, "Hip", Bone::ThighL).intact, Only(*a.body, "Hip", Bone::ThighR).intact);
    EXPECT_NE(Only(*a.body, "Hip", Bone::ThighL).intact, Only(*a.body, "Knee", Bone::ShinL).intact);
}

TEST_F(MannequinTest, AMeshGoneFromTheCacheIsMadeAgainOnTheNextBuild) {
    StandingAvatar a = Built();
    const std::string key = MannequinShape::SegmentKey("Thigh", MannequinShape::Thigh(AvatarConfig{}));
    const std::shared_ptr<eng::Mesh> first = Mannequin::CachedMesh(key);
    ASSERT_TRUE(first);
    EXPECT_EQ(Only(*a.body, "Thigh", Bone::ThighL).intact, first);
    Mannequin::ForgetCachedMesh(key);
    StandingAvatar b = Built();
    const std::shared_ptr<eng::Mesh> second = Mannequin::CachedMesh(key);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(Only(*b.body, "Thigh", Bone::ThighR).intact, second);
}

TEST_F(MannequinTest, TheHandsMirrorEachOther) {
    StandingAvatar a = Built();
    const HandRig& left = *a.body->HandOf(0);
    const HandRig& right = *a.body->HandOf(1);
    EXPECT_EQ(left.side, -1.0f);
    EXPECT_EQ(right.side, 1.0f);
    ASSERT_EQ(left.fingers.size(), 5u);
    ASSERT_EQ(right.fingers.size(), 5u);
    EXPECT_TRUE(left.fingers[4].thumb);
    for (size_t f = 0; f < 5; ++f) {
        ASSERT_EQ(left.fingers[f].joints.size(), 3u);
        const eng::Transform& l = left.fingers[f].joints[0]->GetTransform();
        const eng::Transform& r = right.fingers[f].joints[0]->GetTransform();
        const eng::Vec3 lp = l.LocalPosition(), rp = r.LocalPosition();
        EXPECT_NEAR(lp.x, -rp.x, 1e-6f);
        EXPECT_NEAR(lp.y, rp.y, 1e-6f);
        EXPECT_NEAR(lp.z, rp.z, 1e-6f);
        // The open direction (+y of the first joint) mirrors in x.
        const eng::Vec3 lo = l.LocalRotation() * eng::k_Up, ro = r.LocalRotation() * eng::k_Up;
        EXPECT_NEAR(lo.x, -ro.x, 1e-5f);
        EXPECT_NEAR(lo.y, ro.y, 1e-5f);
        EXPECT_NEAR(lo.z, ro.z, 1e-5f);
        for (size_t j = 1; j < 3; ++j) {
            EXPECT_EQ(left.fingers[f].joints[j]->GetTransform().LocalPosition(),
                      right.fingers[f].joints[j]->GetTransform().LocalPosition());
        }
    }
}

TEST_F(MannequinTest, AHandPoseForNoHandCurlsTheRightHand) {
    StandingAvatar a = Built();
    a.body->SetHandPose(Hand::None, 1.0f, 1.0f, false, 1.0f, nullptr);
    const HandRig& left = *a.body->HandOf(0);
    const HandRig& right = *a.body->HandOf(1);
    EXPECT_EQ(left.curlRest, 0.0f);
    // One second at 18 per second is all the way: 1 x 0.85 + 0.08.
    EXPECT_NEAR(right.curlRest, 0.93f, 1e-4f);
    EXPECT_NEAR(right.curlThumb, 0.7f, 1e-4f);
    // The second joint of the middle finger bends by 100 degrees x 0.93 about its forward axis.
    float degrees = 0.0f;
    eng::Vec3 axis;
    eng::ToAngleAxis(right.fingers[1].joints[1]->GetTransform().LocalRotation(), degrees, axis);
    EXPECT_NEAR(degrees, 93.0f, 0.05f);
    EXPECT_NEAR(std::fabs(axis.z), 1.0f, 1e-4f);
    // The first joint keeps its rest rotation under the curl.
    const eng::Quat rest = eng::LookRotation(eng::Vec3(0, 0, 1), eng::Normalized(eng::Vec3(-0.15f, -1.0f, 0.0f)));
    const eng::Quat first = right.fingers[1].joints[0]->GetTransform().LocalRotation();
    const eng::Quat expected = rest * eng::AngleAxis(-80.0f * 0.93f, eng::Vec3(0, 0, 1));
    EXPECT_NEAR(std::fabs(eng::Dot(first, expected)), 1.0f, 1e-5f);
}

// A fingertip: the far end of the last phalanx, in world space.
eng::Vec3 Tip(const Finger& finger, float lastLength) {
    return finger.joints.back()->GetTransform().TransformPoint({0.0f, lastLength, 0.0f});
}

TEST_F(MannequinTest, HoldingClosesBothHandsTowardTheirPalms) {
    StandingAvatar a = Built();
    for (int h = 0; h < 2; ++h) {
        const Hand hand = h == 0 ? Hand::Left : Hand::Right;
        const eng::Transform& handBone = *a.BoneOf(h == 0 ? Bone::HandL : Bone::HandR);
        const HandRig& rig = *a.body->HandOf(h);
        // The palm faces the thumb's side of the hand: toward -x of the right hand, +x of the left.
        const auto inward = [&](eng::Vec3 world) { return -rig.side * handBone.InverseTransformPoint(world).x; };
        const float root = inward(rig.fingers[1].joints[0]->GetTransform().Position());
        a.body->SetHandPose(hand, 0.0f, 0.0f, false, 1.0f, nullptr);
        const float open = inward(Tip(rig.fingers[1], 0.022f));
        a.body->SetHandPose(hand, 1.0f, 1.0f, true, 1.0f, nullptr);
        const float fist = inward(Tip(rig.fingers[1], 0.022f));
        // Open, the fingers run down from the knuckles, leaning in a little; closed they fold over
        // into the palm.
        EXPECT_LT(open, root + 0.04f) << h;
        EXPECT_GT(fist, open + 0.015f) << h;
    }
}

TEST_F(MannequinTest, AForearmCutShowsACappedStumpHidesTheHandAndKeepsTheElbow) {
    StandingAvatar a = Built();
    DismemberState state;
    ASSERT_TRUE(state.ApplyCut(Bone::ForearmL, 0.5f, {0.2f, 1.0f, 0.0f}, false));
    a.body->ApplyState(state);

    const Mannequin::Part& forearm = Only(*a.body, "Forearm", Bone::ForearmL);
    ASSERT_TRUE(forearm.generated);
    EXPECT_EQ(forearm.filter->GetMesh(), forearm.generated);
    EXPECT_EQ(forearm.generated->SubMeshCount(), 3);  // skin, flesh ring, bone disc
    EXPECT_EQ(forearm.renderer->Materials().size(), 3u);
    // Nothing of the stump reaches past the cut plane.
    const CutPlane plane = a.body->PlaneFor(Bone::ForearmL, state.leftArm);
    for (const eng::Vec3& p : forearm.generated->Vertices()) EXPECT_LE(plane.Side(p), 0.004f);

    EXPECT_TRUE(Only(*a.body, "Elbow", Bone::ForearmL).renderer->Enabled());
    for (const Mannequin::Part& part : a.body->Parts()) {
        if (part.bone == Bone::HandL) {
            EXPECT_FALSE(part.renderer->Enabled()) << part.renderer->Object().Name();
        }
        if (part.bone == Bone::HandR) {
            EXPECT_TRUE(part.renderer->Enabled());
        }
    }
    // The same cut again makes a new stump in place of the old one.
    const std::weak_ptr<eng::Mesh> former = forearm.generated;
    a.body->ApplyState(state);
    EXPECT_TRUE(former.expired());
    ASSERT_TRUE(forearm.generated);

    a.body->Restore();
    EXPECT_FALSE(forearm.generated);
    EXPECT_EQ(forearm.filter->GetMesh(), forearm.intact);
    EXPECT_EQ(forearm.renderer->Materials().size(), forearm.intact->SubMeshCount() < 3 ? 1u : 3u);
    for (const Mannequin::Part& part : a.body->Parts()) EXPECT_TRUE(part.renderer->Enabled());
}

TEST_F(MannequinTest, ACutOnTheHandHidesAllOfThatHand) {
    StandingAvatar a = Built();
    DismemberState state;
    ASSERT_TRUE(state.ApplyCut(Bone::HandR, 0.3f, eng::k_Up, false));
    a.body->ApplyState(state);
    int hidden = 0;
    for (const Mannequin::Part& part : a.body->Parts()) {
        if (part.bone != Bone::HandR) continue;
        EXPECT_FALSE(part.renderer->Enabled()) << part.renderer->Object().Name();
        ++hidden;
    }
    EXPECT_EQ(hidden, 18);  // wrist, palm, palm heel and fifteen phalanges
}

// A replicated cut code past the sixteen bones would index past them, and with no place in its
// chain every bone of the chain would look removed.
TEST_F(MannequinTest, ACutCodePastTheBonesIsNoCut) {
    StandingAvatar a = Built();
    for (uint8_t code : {uint8_t{17}, uint8_t{40}, uint8_t{255}}) {
        DismemberState state;
        state.leftArm = LimbCut::Make(Bone::ForearmL, 0.5f, eng::k_Up, false);
        state.leftArm.boneCode = code;
        state.neck = state.leftArm;
        a.body->ApplyState(state);
        for (const Mannequin::Part& part : a.body->Parts()) {
            EXPECT_TRUE(part.renderer->Enabled()) << int(code) << " " << part.renderer->Object().Name();
            EXPECT_FALSE(part.generated);
        }
        eng::Vec3 at, normal;
        EXPECT_EQ(a.body->CreateSeveredPiece(state.leftArm, at, normal), nullptr) << int(code);
    }
}

TEST_F(MannequinTest, ASeveredForearmTakesTheHandAndTheWoundsBeyondTheCut) {
    StandingAvatar a = Built();
    DismemberState state;
    ASSERT_TRUE(state.ApplyCut(Bone::ForearmL, 0.5f, eng::k_Up, false));
    const float cutY = 0.5f * AvatarConfig{}.forearmLength;

    auto wound = [&](Bone b, eng::Vec3 local) -> WoundDecal& {
        WoundDecal& d = WoundDecal::Create(*a.BoneOf(b), eng::Mesh::Create("Patch"), nullptr, WoundKind::Gash,
                                           eng::Vec4(0.2f), 0.2f);
        d.bone = b;
        d.localCenter = local;
        a.body->AdoptWound(d);
        return d;
    };
    WoundDecal& kept = wound(Bone::ForearmL, {0.0f, cutY - 0.03f, 0.03f});
    WoundDecal& beyond = wound(Bone::ForearmL, {0.0f, cutY + 0.03f, 0.03f});
    WoundDecal& onHand = wound(Bone::HandL, {0.0f, 0.02f, 0.02f});
    a.body->ApplyState(state);
    EXPECT_TRUE(kept.Object().ActiveSelf());
    EXPECT_FALSE(beyond.Object().ActiveSelf());
    EXPECT_FALSE(onHand.Object().ActiveSelf());
    // A wound laid beyond the cut after it is made is inactive from the start.
    WoundDecal& late = wound(Bone::ForearmL, {0.0f, cutY + 0.05f, -0.03f});
    EXPECT_FALSE(late.Object().ActiveSelf());

    eng::Vec3 at, normal;
    eng::GameObject* piece = a.body->CreateSeveredPiece(state.leftArm, at, normal);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->Name(), "Severed_ForearmL");
    EXPECT_EQ(piece->Layer(), Layers::Gib);
    const eng::Transform& fore = *a.BoneOf(Bone::ForearmL);
    EXPECT_LT(eng::Length(at - fore.TransformPoint({0.0f, cutY, 0.0f})), 1e-4f);
    EXPECT_LT(eng::Length(normal - fore.Up()), 1e-4f);

    // The forearm's far half, capped, and all eighteen hand parts; nothing of the upper arm.
    int parts = 0;
    bool farForearm = false;
    for (const eng::Transform* child : piece->GetTransform().Children()) {
        if (child->Object().GetComponent<WoundDecal>() || !child->Object().GetComponent<eng::MeshRenderer>()) continue;
        ++parts;
        EXPECT_EQ(child->Object().Layer(), Layers::Gib);
        if (child->Object().Name() == "Forearm") {
            farForearm = true;
            const auto& mesh = child->Object().GetComponent<eng::MeshFilter>()->GetMesh();
            EXPECT_EQ(mesh->SubMeshCount(), 3);
            for (const eng::Vec3& p : mesh->Vertices()) EXPECT_GE(p.y, cutY - 0.004f);
        }
        EXPECT_NE(child->Object().Name(), "UpperArm");
        EXPECT_NE(child->Object().Name(), "Elbow");
    }
    EXPECT_TRUE(farForearm);
    EXPECT_EQ(parts, 1 + 18);

    // The wounds beyond the plane and on the hand went along, active; the one before it stayed.
    EXPECT_TRUE(beyond.GetTransform().IsUnder(piece->GetTransform()));
    EXPECT_TRUE(onHand.GetTransform().IsUnder(piece->GetTransform()));
    EXPECT_TRUE(beyond.Object().ActiveSelf());
    EXPECT_FALSE(kept.GetTransform().IsUnder(piece->GetTransform()));
    EXPECT_EQ(a.body->Wounds().size(), 1u);
}

TEST_F(MannequinTest, ACutBoneWithoutATransformGivesNoPiece) {
    StandingAvatar a = Built(Bone::ForearmL);
    DismemberState state;
    ASSERT_TRUE(state.ApplyCut(Bone::ForearmL, 0.5f, eng::k_Up, false));
    a.body->ApplyState(state);
    eng::Vec3 at{1.0f}, normal{1.0f};
    EXPECT_EQ(a.body->CreateSeveredPiece(state.leftArm, at, normal), nullptr);
    EXPECT_EQ(at, eng::Vec3(0.0f));
    // The other chains still give their pieces.
    ASSERT_TRUE(state.ApplyCut(Bone::ShinR, 0.5f, eng::k_Up, false));
    a.body->ApplyState(state);
    EXPECT_NE(a.body->CreateSeveredPiece(state.rightLeg, at, normal), nullptr);
}

TEST_F(MannequinTest, AnUnbuiltBodysCorpseHasOnlyItsPosedBones) {
    StandingAvatar a(AvatarConfig{}, Bone::HandR);
    std::array<eng::Transform*, k_BoneCount> bones{};
    eng::GameObject& corpse = a.body->CreateCorpse(bones, nullptr);
    EXPECT_EQ(corpse.Name(), "Corpse");
    EXPECT_EQ(corpse.GetTransform().ChildCount(), 16);
    EXPECT_TRUE(corpse.GetComponentsInChildren<eng::MeshRenderer>(true).empty());
    for (int i = 0; i < k_BoneCount; ++i) {
        const auto b = static_cast<Bone>(i);
        ASSERT_NE(bones[static_cast<size_t>(i)], nullptr);
        EXPECT_EQ(bones[static_cast<size_t>(i)]->Object().Name(), CombatNames::Of(b));
        EXPECT_EQ(bones[static_cast<size_t>(i)]->Object().Layer(), Layers::Gib);
        const eng::Vec3 expected = b == Bone::HandR ? eng::Vec3(0.0f) : a.skeleton[b].position;
        EXPECT_LT(eng::Length(bones[static_cast<size_t>(i)]->Position() - expected), 1e-5f) << CombatNames::Of(b);
    }
}

TEST_F(MannequinTest, ACorpseCopiesTheShownPartsAndOwnsCopiesOfTheStumps) {
    StandingAvatar a = Built();
    DismemberState state;
    ASSERT_TRUE(state.ApplyCut(Bone::ThighL, 0.4f, eng::k_Up, false));
    a.body->ApplyState(state);
    std::array<eng::Transform*, k_BoneCount> bones{};
    std::vector<std::shared_ptr<eng::Mesh>> owned;
    eng::GameObject& corpse = a.body->CreateCorpse(bones, &owned);
    // Shin, knee, ankle, foot and heel of the left leg are gone; the thigh is a stump copy.
    EXPECT_EQ(corpse.GetComponentsInChildren<eng::MeshRenderer>(true).size(), 66u - 5u);
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_NE(owned[0], Only(*a.body, "Thigh", Bone::ThighL).generated);
    EXPECT_EQ(owned[0]->Vertices(), Only(*a.body, "Thigh", Bone::ThighL).generated->Vertices());
}

TEST_F(MannequinTest, ANewBodyTypeRebuildsWithTheSameCutsAndTheSameTypeDoesNothing) {
    StandingAvatar a = Built();
    DismemberState state;
    ASSERT_TRUE(state.ApplyCut(Bone::UpperArmR, 0.6f, eng::k_Up, false));
    a.body->ApplyState(state);
    const eng::MeshRenderer* before = Only(*a.body, "UpperArm", Bone::UpperArmR).renderer.Get();
    a.body->SetBodyType(BodyType::Male);
    EXPECT_EQ(Only(*a.body, "UpperArm", Bone::UpperArmR).renderer.Get(), before);

    a.body->SetBodyType(BodyType::Female);
    EXPECT_EQ(a.body->bodyType, BodyType::Female);
    ASSERT_EQ(a.body->Parts().size(), 66u);
    const Mannequin::Part& arm = Only(*a.body, "UpperArm", Bone::UpperArmR);
    EXPECT_NE(arm.renderer.Get(), before);
    EXPECT_TRUE(arm.generated);
    EXPECT_EQ(a.body->State(), state);
    EXPECT_FALSE(Only(*a.body, "Elbow", Bone::ForearmR).renderer->Enabled());
}

TEST_F(MannequinTest, EachBodyTypeFindsItsCharacterOrTheFirst) {
    StandingAvatar a;
    const auto man = std::make_shared<CharacterModel>();
    const auto woman = std::make_shared<CharacterModel>();
    woman->type = BodyType::Female;
    EXPECT_EQ(a.body->ModelFor(BodyType::Male), nullptr);
    const struct {
        std::vector<std::shared_ptr<CharacterModel>> list;
        BodyType type;
        const CharacterModel* expected;
    } cases[] = {
        {{man, woman}, BodyType::Male, man.get()},
        {{man, woman}, BodyType::Female, woman.get()},
        {{man}, BodyType::Female, man.get()},                 // past the list: the last
        {{man, nullptr}, BodyType::Female, man.get()},        // missing: the first
        {{nullptr, woman}, BodyType::Male, nullptr},          // the first itself missing
        {{woman, man}, static_cast<BodyType>(7), man.get()},  // any other value: the last
    };
    for (const auto& c : cases) {
        a.body->characters = c.list;
        EXPECT_EQ(a.body->ModelFor(c.type), c.expected) << int(c.type) << " of " << c.list.size();
    }
}

TEST_F(MannequinTest, TheProceduralBodyRefusesWhatOnlySkinCanDo) {
    StandingAvatar a = Built();
    eng::Vec3 tip{1.0f}, knuckle{1.0f}, along{1.0f};
    EXPECT_FALSE(a.body->IndexFinger(Hand::Right, tip, knuckle, along));
    EXPECT_EQ(tip, eng::Vec3(0.0f));
    EXPECT_FALSE(a.body->OpenSkin(Bone::Chest, a.BoneOf(Bone::Chest)->Position(), eng::k_Up, 0.1f, 0.02f));
    EXPECT_FALSE(a.body->Opened());
    EXPECT_EQ(a.body->SkinBone(Bone::ForearmL, eng::Vec3(0.0f)), a.BoneOf(Bone::ForearmL));
}

TEST_F(MannequinTest, WoundsLieOnTheSurfaceOfTheirPartAndNotOnCutAwayBones) {
    StandingAvatar a = Built();
    const auto material = eng::Material::Create(eng::Shader::FromSource("Plain", ""), "Wound");
    const eng::Transform& fore = *a.BoneOf(Bone::ForearmR);
    const SegmentProfile profile = MannequinShape::Forearm(AvatarConfig{});
    // On the segment: every vertex of its patch lies a hair off the lathed surface.
    WoundDecal* gash =
        a.body->AddWound(Bone::ForearmR, fore.TransformPoint(profile.Point(0.12f, 1.2f)), fore.Up(), 0.08f, 0.02f,
                         material, WoundKind::Gash, eng::Vec4(0.2f), 0.2f, 0.0f, eng::Vec4(0.0f));
    ASSERT_NE(gash, nullptr);
    EXPECT_EQ(gash->bone, Bone::ForearmR);
    EXPECT_EQ(gash->GetTransform().Parent(), &fore);
    for (const eng::Vec3& p : gash->PatchMesh()->Vertices()) {
        float rx = 0.0f, rz = 0.0f;
        profile.Sample(p.y, rx, rz);
        const float e = std::sqrt((p.x / rx) * (p.x / rx) + (p.z / rz) * (p.z / rz));
        EXPECT_NEAR(e, 1.0f, 0.08f);
    }
    // On the head: on its ellipsoid.
    const eng::Transform& head = *a.BoneOf(Bone::Head);
    const eng::Vec3 brow = Mannequin::s_HeadCenter + eng::Vec3(0.0f, 0.04f, 0.092f);
    WoundDecal* bruise = a.body->AddWound(Bone::Head, head.TransformPoint(brow), head.Right(), 0.05f, 0.04f, material,
                                          WoundKind::Bruise, eng::Vec4(0.0f), 1.2f, 0.0f, eng::Vec4(0.0f));
    ASSERT_NE(bruise, nullptr);
    for (const eng::Vec3& p : bruise->PatchMesh()->Vertices()) {
        const eng::Vec3 q = (p - Mannequin::s_HeadCenter) / Mannequin::s_HeadRadii;
        EXPECT_NEAR(eng::Length(q), 1.0f, 0.05f);
    }
    // On the hand: flat, facing away from the wrist.
    const eng::Transform& hand = *a.BoneOf(Bone::HandL);
    WoundDecal* nick = a.body->AddWound(Bone::HandL, hand.TransformPoint({0.0f, 0.05f, 0.02f}), hand.Up(), 0.03f, 0.01f,
                                        material, WoundKind::Gash, eng::Vec4(0.2f), 0.2f, 0.0f, eng::Vec4(0.0f));
    ASSERT_NE(nick, nullptr);
    for (const eng::Vec3& n : nick->PatchMesh()->Normals()) {
        EXPECT_NEAR(eng::Dot(n, eng::Normalized(eng::Vec3(0.0f, 0.05f, 0.02f))), 1.0f, 1e-4f);
    }
    EXPECT_EQ(a.body->Wounds().size(), 3u);

    // Nothing without a material; nothing on a bone cut away; hidden at once beyond a cut.
    EXPECT_EQ(a.body->AddWound(Bone::ForearmR, fore.Position(), fore.Up(), 0.05f, 0.02f, nullptr, WoundKind::Gash,
                               eng::Vec4(0.2f), 0.2f, 0.0f, eng::Vec4(0.0f)),
              nullptr);
    DismemberState state;
    ASSERT_TRUE(state.ApplyCut(Bone::ForearmR, 0.4f, eng::k_Up, false));
    a.body->ApplyState(state);
    EXPECT_FALSE(gash->Object().ActiveSelf());  // it lay at 0.12 m, beyond the cut at 0.1 m
    EXPECT_EQ(a.body->AddWound(Bone::HandR, a.BoneOf(Bone::HandR)->Position(), eng::k_Up, 0.03f, 0.01f, material,
                               WoundKind::Gash, eng::Vec4(0.2f), 0.2f, 0.0f, eng::Vec4(0.0f)),
              nullptr);
    WoundDecal* beyond =
        a.body->AddWound(Bone::ForearmR, fore.TransformPoint(profile.Point(0.2f, 0.5f)), fore.Up(), 0.05f, 0.02f,
                         material, WoundKind::Gash, eng::Vec4(0.2f), 0.2f, 0.0f, eng::Vec4(0.0f));
    ASSERT_NE(beyond, nullptr);
    EXPECT_FALSE(beyond->Object().ActiveSelf());
    WoundDecal* before =
        a.body->AddWound(Bone::ForearmR, fore.TransformPoint(profile.Point(0.05f, 0.5f)), fore.Up(), 0.05f, 0.02f,
                         material, WoundKind::Gash, eng::Vec4(0.2f), 0.2f, 0.0f, eng::Vec4(0.0f));
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(before->Object().ActiveSelf());
}

}  // namespace
}  // namespace qm
