// The skinned body on the generated man: the bone array it builds from the asset, the mesh data it
// decodes, the arm twist over a full turn of the wrist, the face and the fingers. The body stands on
// 16 flat sibling bone objects, as an avatar's are.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "content/characters/Characters.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Colliders.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "game/body/skin/FacePose.h"
#include "game/body/skin/SkinnedBody.h"

namespace qm {
namespace {

// Checks the skinned body against the character model it is built from. The fixture stands up bone
// objects from the model's bind poses and creates the body over them; a test may alter the model
// before that. The tests then turn game bones, call the pose methods or apply a cut, and read back
// transforms, part data and renderers. Expected values are mostly taken from the model's own
// lists, so the tests share one rule of order: game bones come first in the bone array, followed
// by fingers, twist bones and face bones.
eng::Quat RotationOf(const eng::Mat4& m) { return eng::Normalized(eng::Quat(glm::quat_cast(eng::Mat3(m)))); }

// The roll of `now` against `rest` about `axis`, in degrees.
float Roll(const eng::Quat& rest, const eng::Quat& now, eng::Vec3 axis) {
    // Both rotations carry the same forward vector, and the part along `axis` is then removed, so
    // a tilt of the bone does not count as roll. `axis` must have unit length and must not run
    // along either forward, or nothing is left to normalize. The signed angle covers only half a
    // turn each way, so a caller that follows a larger roll has to unwrap it.
    const eng::Vec3 a = rest * eng::k_Forward;
    const eng::Vec3 b = now * eng::k_Forward;
    const eng::Vec3 pa = eng::Normalized(a - axis * eng::Dot(a, axis));
    const eng::Vec3 pb = eng::Normalized(b - axis * eng::Dot(b, axis));
    return eng::SignedAngle(pa, pb, axis);
}

class SkinnedBodyTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetProcessState(); }
    // gtest runs this before the fixture's destructor, so `m_Body` and `m_Model` are released
    // after the reset.
    void TearDown() override { eng::ResetProcessState(); }

    // The avatar's 16 bones, siblings under one root, standing in the asset's bind pose.
    SkinnedBody& Make(std::shared_ptr<CharacterModel> model) {
        // Kept in the fixture so that a test can compare the body with the lists it was built
        // from. Tests that need a different model change it before calling Make.
        m_Model = std::move(model);
        eng::GameObject& root = eng::GameObject::Create("Avatar");
        m_Root = &root.GetTransform();
        const std::vector<eng::Mat4>& bind = m_Model->body->BindPoses();
        for (int b = 0; b < k_BoneCount; ++b) {
            eng::GameObject& bone = eng::GameObject::Create("Bone", m_Root);
            // A bind pose takes mesh space to bone space, so its inverse is where the bone rests.
            // Column 3 of that matrix is the position, and the upper 3x3 part gives the rotation.
            const eng::Mat4 rest = glm::inverse(bind[static_cast<size_t>(b)]);
            bone.GetTransform().SetPositionAndRotation(eng::Vec3(rest[3]), RotationOf(rest));
            m_Bones[static_cast<size_t>(b)] = &bone;
        }
        // Comes after the loop because the body is handed the filled bone array.
        m_Body = std::make_unique<SkinnedBody>(m_Model, AvatarConfig(), m_Root, m_Bones, nullptr, nullptr, 0);
        return *m_Body;
    }
    // The method has the same name as the enum, so its parameter type is written `qm::Bone`.
    // `Bone::HandL` in the tests still means the enum, because a name in front of `::` is looked
    // up among types and namespaces only.
    eng::Transform& Bone(qm::Bone b) { return m_Bones[static_cast<size_t>(b)].Get()->GetTransform(); }

    std::shared_ptr<CharacterModel> m_Model;
    eng::Transform* m_Root = nullptr;
    SkinnedBody::GameBones m_Bones{};
    // Declared last and therefore destroyed first, while the model and the bone handles it was
    // built from still exist.
    std::unique_ptr<SkinnedBody> m_Body;
};

TEST_F(SkinnedBodyTest, BuildsTheBoneArrayAndDecodesBothParts) {
    SkinnedBody& body = Make(MakeCharacterMeshes(BodyType::Male));
    const CharacterModel& m = *m_Model;
    // These counts are the section sizes of the bone array. With 16 game bones, finger k is at 16
    // + k, twist bone k at 16 + f + k and face bone j at 16 + f + t + j.
    const size_t f = m.fingers.size(), t = m.twists.size(), c = m.face.size();
    ASSERT_EQ(body.Bones().size(), k_BoneCount + f + t + c);
    for (int b = 0; b < k_BoneCount; ++b)
        EXPECT_EQ(body.Bones()[static_cast<size_t>(b)], m_Bones[static_cast<size_t>(b)]);
    for (size_t k = 0; k < f; ++k) {
        const eng::Transform* parent = body.Bones()[k_BoneCount + k].Get()->GetTransform().Parent();
        const bool left = m.fingers[k].hand == Hand::Left;
        // A finger is a chain: segment 1 hangs on the hand, and a later segment hangs on the entry
        // just before it. This holds only while the model lists the segments of a finger one after
        // another, in order.
        const eng::Transform* expected = m.fingers[k].segment > 1
                                             ? &body.Bones()[k_BoneCount + k - 1].Get()->GetTransform()
                                             : &Bone(left ? Bone::HandL : Bone::HandR);
        EXPECT_EQ(parent, expected) << m.fingers[k].name;
        // An added bone answers with the game bone it finally hangs on, not with its direct
        // parent, so the third segment of a left finger still gives `HandL`.
        EXPECT_EQ(body.GameBone(k_BoneCount + static_cast<int>(k)), left ? Bone::HandL : Bone::HandR);
    }
    for (size_t k = 0; k < t; ++k) {
        EXPECT_EQ(body.Bones()[k_BoneCount + f + k].Get()->GetTransform().Parent(), &Bone(m.twists[k].bone));
        EXPECT_EQ(body.GameBone(k_BoneCount + static_cast<int>(f + k)), m.twists[k].bone);
    }
    for (size_t j = 0; j < c; ++j) {
        const eng::Transform& face = body.Bones()[k_BoneCount + f + t + j].Get()->GetTransform();
        EXPECT_EQ(face.Parent(), &Bone(Bone::Head));
        EXPECT_EQ(face.LocalPosition(), m.face[j].localPosition);
        EXPECT_EQ(body.GameBone(k_BoneCount + static_cast<int>(f + t + j)), Bone::Head);
    }
    ASSERT_EQ(body.Parts().size(), 2u);
    EXPECT_EQ(body.Parts()[0].name, "Body");
    EXPECT_EQ(body.Parts()[1].name, "Head");
    ASSERT_EQ(body.Renderers().size(), 2u);
    EXPECT_EQ(body.HeadRenderer(), body.Renderers()[1]);
    EXPECT_EQ(body.Renderers()[0]->RootBone(), &Bone(Bone::Pelvis));
    for (const SkinPart& part : body.Parts()) {
        // The decoded copy must match the intact mesh exactly: the same vertices, one triangle
        // list for each submesh, and one `dom` entry for each vertex.
        EXPECT_EQ(part.pos, part.intact->Vertices());
        ASSERT_EQ(part.tris.size(), static_cast<size_t>(part.intact->SubMeshCount()));
        for (size_t s = 0; s < part.tris.size(); ++s)
            EXPECT_EQ(part.tris[s], part.intact->GetSubMesh(static_cast<int>(s)).indices);
        ASSERT_EQ(part.dom.size(), part.pos.size());
    }
    // The bind pose of every bone in mesh space is its rest pose.
    for (size_t i = 0; i < body.BindWorld().size(); ++i) {
        // If `BindWorld` is the inverse of the bind pose, the product is the identity and its
        // translation column is zero. Only that column is compared, as the sum of its three
        // absolute values.
        const eng::Mat4 product = body.BindWorld()[i] * body.Bind()[i];
        EXPECT_LT(std::abs(product[3][0]) + std::abs(product[3][1]) + std::abs(product[3][2]), 1e-4f);
    }
}

TEST_F(SkinnedBodyTest, AFirstFingerEntryClaimingALaterSegmentHangsOnItsHand) {
    auto model = MakeCharacterMeshes(BodyType::Male);
    // With segment 3 in the first entry, the "previous entry" rule would reach index k_BoneCount -
    // 1, which is a game bone and no finger. The body has to fall back to the hand instead.
    model->fingers[0].segment = 3;
    const Hand hand = model->fingers[0].hand;
    SkinnedBody& body = Make(model);
    EXPECT_EQ(body.Bones()[k_BoneCount].Get()->GetTransform().Parent(),
              &Bone(hand == Hand::Left ? Bone::HandL : Bone::HandR));
}

TEST_F(SkinnedBodyTest, WithoutBoneListsOrHeadTheBodyIsOnePartOfGameBones) {
    auto model = MakeCharacterMeshes(BodyType::Female);
    model->fingers.clear();
    model->twists.clear();
    model->face.clear();
    model->head.reset();
    SkinnedBody& body = Make(model);
    EXPECT_EQ(body.Bones().size(), static_cast<size_t>(k_BoneCount));
    EXPECT_EQ(body.Parts().size(), 1u);
    EXPECT_EQ(body.HeadRenderer(), nullptr);
    EXPECT_FALSE(body.HasFace());
    EXPECT_TRUE(body.Arms().empty());
    // Must do nothing harmful when there are no arms to twist.
    body.UpdateTwist();
    // Started at one so that the zeros expected below prove the failing call cleared its outputs
    // instead of leaving them untouched.
    eng::Vec3 tip(1.0f), knuckle(1.0f), along(1.0f);
    EXPECT_FALSE(body.IndexFinger(Hand::Right, tip, knuckle, along));
    EXPECT_EQ(tip, eng::Vec3(0.0f));
    EXPECT_EQ(along, eng::Vec3(0.0f));
    EXPECT_EQ(body.TwistBoneAt(Bone::ForearmL, {0.0f, 0.1f, 0.0f}), nullptr);
}

TEST(SkinnedBodyUnwrapTest, TwistRunsUpTo215DegreesEitherWayBeforeItFlips) {
    struct Case {
        float target, from, previous, expected;
    };
    // The result is target minus from, taken on the turn that lies nearest to the previous value.
    // 200 after 180 therefore stays 200 and does not become -160. 230 is past the limit of 215, so
    // the same rotation is given as 230 - 360 = -130. The last row shows the subtraction: 100 - 90
    // = 10.
    const Case cases[] = {{200.0f, 0.0f, 180.0f, 200.0f},    {230.0f, 0.0f, 200.0f, -130.0f},
                          {10.0f, 0.0f, 0.0f, 10.0f},        {-170.0f, 0.0f, 0.0f, -170.0f},
                          {-200.0f, 0.0f, -180.0f, -200.0f}, {370.0f, 0.0f, 0.0f, 10.0f},
                          {100.0f, 90.0f, 0.0f, 10.0f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(SkinnedBody::Unwrap(c.target, c.from, c.previous), c.expected, 1e-3f)
            << c.target << " " << c.previous;
    }
}

TEST_F(SkinnedBodyTest, TwistBoneAtHalfTheBoneRoundsToTheEvenNeighbour) {
    auto model = MakeCharacterMeshes(BodyType::Male);
    // Two twist bones on the left forearm only.
    std::vector<TwistBone> two;
    // Leaves out the middle bone of the forearm and the twist bones of other limbs. The count
    // asserted below guards the assumption that exactly two remain.
    for (const TwistBone& t : model->twists)
        if (t.bone == Bone::ForearmL && t.t != 0.5f) two.push_back(t);
    ASSERT_EQ(two.size(), 2u);
    model->twists = two;
    SkinnedBody& body = Make(model);
    const float half = AvatarConfig().forearmLength * 0.5f;
    const auto twists = body.TwistTransforms();
    // Half the forearm is a tie between index 0 and index 1, and it goes to 0, the even one. A
    // tenth further on, at 0.55 of the length, the answer is 1. A point before the start of the
    // bone is held at index 0.
    EXPECT_EQ(body.TwistBoneAt(Bone::ForearmL, {0.0f, half, 0.0f}), twists[0]);
    EXPECT_EQ(body.TwistBoneAt(Bone::ForearmL, {0.0f, half * 1.1f, 0.0f}), twists[1]);
    EXPECT_EQ(body.TwistBoneAt(Bone::ForearmL, {0.0f, -1.0f, 0.0f}), twists[0]);
    // The replaced list has no entry for the upper arm, so there is no bone to return.
    EXPECT_EQ(body.TwistBoneAt(Bone::UpperArmL, {0.0f, half, 0.0f}), nullptr);
}

// The right hand rolls about its forearm, step by step, with the elbow straight.
TEST_F(SkinnedBodyTest, AWristRolledTwoHundredDegreesTurnsTheTwistBonesSmoothlyWithoutFlipping) {
    SkinnedBody& body = Make(MakeCharacterMeshes(BodyType::Male));
    const CharacterModel& m = *m_Model;
    const eng::Quat handRest = Bone(Bone::HandR).Rotation();
    const eng::Vec3 axis = Bone(Bone::ForearmR).Up();
    // Indices into the twist list, in list order. The shares checked at the end rely on that order
    // running down the arm, from shoulder to elbow and from elbow to wrist.
    std::vector<size_t> fore, upper;
    for (size_t k = 0; k < m.twists.size(); ++k) {
        if (m.twists[k].bone == Bone::ForearmR) fore.push_back(k);
        if (m.twists[k].bone == Bone::UpperArmR) upper.push_back(k);
    }
    ASSERT_EQ(fore.size(), 3u);
    ASSERT_EQ(upper.size(), 3u);
    const auto twists = body.TwistTransforms();
    const eng::Quat foreRest = Bone(Bone::ForearmR).Rotation();
    const eng::Quat upperRest = Bone(Bone::UpperArmR).Rotation();
    std::vector<float> last(3, 0.0f), total(3, 0.0f);
    for (int step = 1; step <= 40; ++step) {
        // Forty steps of 5 degrees reach 200. The roll has to grow gradually, because a single
        // turn to 200 is the same rotation as one to -160 and could not show which way the arm
        // went.
        const float roll = 5.0f * static_cast<float>(step);
        // Each step starts again from the rest rotation, so rounding errors do not build up.
        Bone(Bone::HandR).SetRotation(eng::AngleAxis(roll, axis) * handRest);
        body.UpdateTwist();
        for (size_t i = 0; i < 3; ++i) {
            const float now = Roll(foreRest, twists[fore[i]]->Rotation(), axis);
            float delta = now - last[i];
            // Brings the step back to the short way round when the measured roll wraps. From 178
            // to -177 the raw difference is -355; adding 360 gives the true step of 5.
            delta -= 360.0f * std::round(delta / 360.0f);
            // The twist bone at the wrist takes the whole roll, 5 degrees a step, which leaves
            // half a degree of slack. A flip would show as a far larger step.
            EXPECT_LT(std::abs(delta), 5.5f) << "step " << step << " twist " << i;
            total[i] += delta;
            last[i] = now;
        }
    }
    // From the elbow to the wrist the forearm takes 40 %, 70 % and all of the roll; the upper arm
    // 0, 20 % and 40 % of it.
    EXPECT_NEAR(total[0], 80.0f, 1.5f);
    EXPECT_NEAR(total[1], 140.0f, 1.5f);
    EXPECT_NEAR(total[2], 200.0f, 1.5f);
    // The last share gives 200 * 0.4 = 80 degrees, the same as the first forearm twist bone, so
    // the two sides agree across the elbow.
    const float upperShares[3] = {0.0f, 0.2f, 0.4f};
    for (size_t i = 0; i < 3; ++i) {
        float u = Roll(upperRest, twists[upper[i]]->Rotation(), Bone(Bone::UpperArmR).Up());
        u += u < -100.0f ? 360.0f : 0.0f;
        EXPECT_NEAR(u, 200.0f * upperShares[i], 1.5f) << i;
    }
}

TEST_F(SkinnedBodyTest, SetFaceLimitsTheWeightsAndTurnsTheFaceBones) {
    SkinnedBody& body = Make(MakeCharacterMeshes(BodyType::Female));
    ASSERT_TRUE(body.HasFace());
    // The weights are jaw, lids, brows and mouth, in that order. Three are out of range on
    // purpose: the jaw is held at 1, the lids at -1 and the brows at 0, while the mouth passes
    // unchanged.
    body.SetFace(2.0f, -3.0f, -1.0f, 0.5f);
    EXPECT_EQ(body.Jaw(), 1.0f);
    EXPECT_EQ(body.Lids(), -1.0f);
    EXPECT_EQ(body.Brows(), 0.0f);
    EXPECT_EQ(body.Mouth(), 0.5f);
    const CharacterModel& m = *m_Model;
    const size_t first = k_BoneCount + m.fingers.size() + m.twists.size();
    for (size_t j = 0; j < m.face.size(); ++j) {
        const eng::Quat local = body.Bones()[first + j].Get()->GetTransform().LocalRotation();
        // Worked out from the limited weights, so bones turned by the raw input would fail. The
        // measured angle has no sign, hence the absolute value.
        const float expected = FacePose::Angle(m.face[j], 1.0f, -1.0f, 0.0f, 0.5f);
        EXPECT_NEAR(eng::Angle(local, eng::Quat::Identity()), std::abs(expected), 0.05f) << m.face[j].name;
    }
}

TEST_F(SkinnedBodyTest, FingersCloseOnAHeldHandleWithoutSinkingIn) {
    SkinnedBody& body = Make(MakeCharacterMeshes(BodyType::Male));
    // A round handle through the right hand's grip point, along the hand's forward.
    eng::GameObject& item = eng::GameObject::Create("Handle");
    const eng::Transform& hand = Bone(Bone::HandR);
    eng::Vec3 offset = AvatarConfig().wristOffset;
    // `wristOffset` leads from the grip point to the wrist in the hand's own space, so subtracting
    // the turned offset from the hand's position gives the grip point.
    item.GetTransform().SetPositionAndRotation(hand.Position() - hand.Rotation() * offset, hand.Rotation());
    auto& capsule = item.AddComponent<eng::CapsuleCollider>();
    (void)capsule.SetDirection(2);
    (void)capsule.SetRadius(0.016f);
    (void)capsule.SetHeight(0.2f);
    const std::shared_ptr<const GripShapes> grip = GripShapes::For(&item.GetTransform());
    ASSERT_TRUE(grip);
    // PoseHand gets a bare pointer; the local `grip` keeps the shapes alive through the sixty
    // calls.
    for (int call = 0; call < 60; ++call) body.PoseHand(Hand::Right, 0.8f, 0.7f, 0.74f, true, grip.get(), 0.2f, true);
    for (int slot = 1; slot < 5; ++slot) {
        const SkinnedBody::FingerRig* r = body.Rig(Hand::Right, slot);
        ASSERT_NE(r, nullptr);
        EXPECT_GT(r->curl, 0.3f) << slot;
        const eng::Transform* last = body.FingerTransforms()[static_cast<size_t>(r->joints.back())];
        // The fingertip is known in the space of its last joint, so it goes to world space and
        // then into the grip's space before measuring. A positive distance is outside the handle,
        // and the upper bound shows that the finger really closed on it.
        const float clearance = grip->Distance(grip->ToLocal(last->TransformPoint(r->tip)));
        EXPECT_GT(clearance, 0.0f) << slot;
        EXPECT_LT(clearance, 0.03f) << slot;
    }
    // Holding something else starts every finger over.
    eng::GameObject& other = eng::GameObject::Create("Other");
    other.AddComponent<eng::SphereCollider>();
    const auto otherGrip = GripShapes::For(&other.GetTransform());
    // The first `grip` is still alive here, so the two pointers are certain to differ and the
    // change of item can be noticed.
    body.PoseHand(Hand::Right, 0.8f, 0.7f, 0.74f, true, otherGrip.get(), 0.0f, false);
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(body.Rig(Hand::Right, slot)->held, -1.0f);
}

TEST_F(SkinnedBodyTest, ACutShowsAStumpMeshUntilTheBodyIsWholeAgain) {
    SkinnedBody& body = Make(MakeCharacterMeshes(BodyType::Male));
    DismemberState state;
    state.Set(LimbChain::LeftArm, LimbCut::Make(Bone::ForearmL, 0.5f, eng::k_Up, false));
    body.ApplyState(state);
    const SkinPart& part = body.Parts()[0];
    ASSERT_TRUE(part.generated);
    EXPECT_EQ(part.generated->Name(), "BodyStump");
    eng::SkinnedMeshRenderer* smr = body.Renderers()[0];
    EXPECT_EQ(smr->SharedMesh(), part.generated);
    // While the stump shows, the renderer carries `k_CapLists` materials on top of the part's own.
    // They must be gone again once the body is whole.
    EXPECT_EQ(smr->Materials().size(), part.mats.size() + SkinBuild::k_CapLists);
    EXPECT_LT(part.generated->VertexCount(), part.intact->VertexCount());
    const SeveredPieceResult piece = body.CreateSeveredPiece(state.Get(LimbChain::LeftArm));
    ASSERT_NE(piece.root, nullptr);
    EXPECT_EQ(piece.root->Name(), "Severed_ForearmL");
    body.ApplyState(DismemberState());
    EXPECT_FALSE(body.Parts()[0].generated);
    EXPECT_EQ(smr->SharedMesh(), body.Parts()[0].intact);
    EXPECT_EQ(smr->Materials().size(), body.Parts()[0].mats.size());
}

TEST_F(SkinnedBodyTest, SetCurlPosesEveryFingerOfAHandAtOnce) {
    SkinnedBody& body = Make(MakeCharacterMeshes(BodyType::Male));
    body.SetCurl(Hand::Left, 0.2f, 0.5f, 1.0f);
    // The first value goes to slot 0, the second to slot 1 and the third to the remaining three
    // slots.
    const float expected[5] = {0.2f, 0.5f, 1.0f, 1.0f, 1.0f};
    for (int slot = 0; slot < 5; ++slot) {
        const SkinnedBody::FingerRig* r = body.Rig(Hand::Left, slot);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->curl, expected[slot]);
        const FingerBone& d = m_Model->fingers[static_cast<size_t>(r->joints[0])];
        // The curl is multiplied on the right, so it turns about the joint's own right axis after
        // the rest rotation. Slot 1, at 0.5, bends by half of its `maxCurl`.
        const eng::Quat want = d.localRotation * eng::AngleAxis(d.maxCurl * expected[slot], eng::k_Right);
        EXPECT_LT(eng::Angle(body.FingerTransforms()[static_cast<size_t>(r->joints[0])]->LocalRotation(), want), 0.05f);
    }
    eng::Vec3 tip, knuckle, along;
    ASSERT_TRUE(body.IndexFinger(Hand::Left, tip, knuckle, along));
    // The pointing direction is that of the straight finger, whatever the curl.
    const eng::Transform* first = body.FingerTransforms()[static_cast<size_t>(body.Rig(Hand::Left, 1)->joints[0])];
    // Built from the rest rotation under the hand's present one, which leaves out the curl of 0.5
    // that slot 1 has at this point.
    const eng::Vec3 straight =
        first->Parent()->Rotation() *
        (m_Model->fingers[static_cast<size_t>(body.Rig(Hand::Left, 1)->joints[0])].localRotation * eng::k_Up);
    // A dot product of 0.99 allows about 8 degrees between the two directions.
    EXPECT_GT(eng::Dot(along, straight), 0.99f);
    EXPECT_EQ(knuckle, first->Position());
}

}  // namespace
}  // namespace qm
