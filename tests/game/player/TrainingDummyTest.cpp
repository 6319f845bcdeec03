// The training dummy on a real physics floor: it stands unaided, blows at or above the threshold
// knock it down (less for the legs, never for the arms, more for a punch), it lies limp and gets
// up again, its face stays as it was given, and its status line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/characters/Characters.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/body/skin/FacePose.h"
#include "game/gore/Corpse.h"
#include "game/player/TrainingDummy.h"
#include "support/GoreScene.h"
#include "support/MannequinFixture.h"

namespace qm {
namespace {

using test::StandingAvatar;

// Gives each test a dummy built from a standing avatar. The fixture keeps that avatar alive, since
// the dummy refers to its view; a further call to Dummy() replaces it.
class TrainingDummyTest : public test::GoreTest {
protected:
    TrainingDummy& Dummy(float yaw = 0.0f, bool skinned = false) {
        MakeHub();
        m_Avatar = std::make_unique<StandingAvatar>();
        test::GiveMaterials(*m_Avatar->body);
        m_Avatar->body->leather = m_Avatar->body->skin;
        // Character meshes are added only on request, before Build; the face test needs them for
        // its face bones.
        if (skinned) m_Avatar->body->characters = {MakeCharacterMeshes(BodyType::Male)};
        m_Avatar->body->Build(AvatarConfig{});
        m_Avatar->view->mannequin = *m_Avatar->body;
        eng::GameObject& object = eng::GameObject::Create("Dummy");
        object.GetTransform().SetRotation(eng::Euler(0.0f, yaw, 0.0f));
        TrainingDummy& dummy = object.AddComponent<TrainingDummy>();
        dummy.avatar = *m_Avatar->view;
        // The dummy makes its body during this frame, not when the component is added, so Body()
        // is of use only after it.
        Step();
        return dummy;
    }
    float HeadHeight(const TrainingDummy& d) const { return d.Body()->BodyOf(Bone::Head)->Position().y; }
    // Finds the part by its Bone value and returns the transform, which is how a blow names what
    // it hit.
    eng::Transform& Part(const TrainingDummy& d, Bone b) const {
        return d.Body()->bones[static_cast<size_t>(b)]->GetTransform();
    }

    std::unique_ptr<StandingAvatar> m_Avatar;
};

// Follows one knock-down through its whole course: standing, limp, getting up and at full strength
// again. The times are counted from the first blow.
TEST_F(TrainingDummyTest, ItStandsUnaidedFallsWhenStruckAndGetsUp) {
    TrainingDummy& dummy = Dummy();
    ASSERT_NE(dummy.Body(), nullptr);
    EXPECT_TRUE(dummy.Body()->Kept());
    EXPECT_EQ(dummy.Body()->Object().Name(), "TrainingDummy");
    EXPECT_EQ(Corpse::Count(), 0) << "the dummy's ragdoll is outside the corpse pool";
    const float standing = HeadHeight(dummy);
    EXPECT_GT(standing, 1.4f);
    Step(static_cast<int>(3.0f / test::k_GoreStep));
    EXPECT_NEAR(HeadHeight(dummy), standing, 0.05f) << "three seconds later it still stands";

    // 38 is exactly the chest's threshold, so this is the shortest knock-down, 3.2 s.
    dummy.Impact(&Part(dummy, Bone::Chest), 38.0f);
    EXPECT_TRUE(dummy.Down());
    Step(static_cast<int>(2.5f / test::k_GoreStep));
    EXPECT_LT(HeadHeight(dummy), 0.6f) << "limp, it falls";
    EXPECT_EQ(dummy.Strength(), 0.0f);
    EXPECT_TRUE(dummy.Down());
    // If this blow counted, the dummy would stay down another 5.76 s and the check at 3.3 s would
    // fail.
    dummy.Impact(&Part(dummy, Bone::Chest), 500.0f);  // no knock-down while down
    Step(static_cast<int>(0.8f / test::k_GoreStep));
    EXPECT_FALSE(dummy.Down()) << "3.2 s after the blow it starts to get up";
    Step(static_cast<int>(4.0f / test::k_GoreStep));
    EXPECT_EQ(dummy.Strength(), 1.0f);
    EXPECT_GT(HeadHeight(dummy), 1.4f) << "and stands again";
    const std::string report = dummy.Report();
    // A search from the end that may only match at position 0 is a test for the prefix. The head
    // height after it is left open, as it varies with the physics.
    EXPECT_EQ(report.rfind("up, strength 1.00, head ", 0), 0u) << report;
}

TEST_F(TrainingDummyTest, ItsFaceStaysNeutralInsteadOfSlackeningLikeACorpses) {
    TrainingDummy& dummy = Dummy(0.0f, true);
    ASSERT_NE(dummy.Body(), nullptr);
    std::vector<eng::Transform*> face;
    std::vector<eng::Quat> neutral;
    // Asks for inactive children too, so no face is missed because its object is switched off.
    for (const CorpseFace* dying : dummy.Body()->Object().GetComponentsInChildren<CorpseFace>(true)) {
        for (const eng::Ref<eng::GameObject>& bone : dying->bones) {
            if (bone.Get() == nullptr) continue;
            face.push_back(&bone.Get()->GetTransform());
            // Local rotations are compared, so the sway of the head as the ragdoll balances does
            // not count as a change of face.
            neutral.push_back(face.back()->LocalRotation());
        }
    }
    ASSERT_FALSE(face.empty()) << "the character has face bones";
    // Long past the moment a corpse's jaw would have dropped and its lids half closed.
    Step(static_cast<int>(4.0f / test::k_GoreStep));
    for (size_t i = 0; i < face.size(); ++i) {
        EXPECT_LT(eng::Angle(face[i]->LocalRotation(), neutral[i]), 0.01f) << face[i]->Object().Name();
    }
}

TEST_F(TrainingDummyTest, ATurnedDummyStandsWithBothHandsAtItsSidesFacingItsYaw) {
    TrainingDummy& dummy = Dummy(126.0f);
    ASSERT_NE(dummy.Body(), nullptr);
    const eng::Quat turn = eng::Euler(0.0f, 126.0f, 0.0f);
    const eng::Vec3 right = turn * eng::k_Right;
    const eng::Vec3 pelvis = dummy.Body()->BodyOf(Bone::Pelvis)->Position();
    // Taken from the pelvis, so the checks depend on the stance and not on where the dummy stands.
    const eng::Vec3 left = dummy.Body()->BodyOf(Bone::HandL)->Position() - pelvis;
    const eng::Vec3 rightHand = dummy.Body()->BodyOf(Bone::HandR)->Position() - pelvis;
    // A dummy facing the opposite way would have its hands swapped along this axis and fail here.
    EXPECT_LT(eng::Dot(left, right), -0.1f) << "the left hand hangs on the body's left";
    EXPECT_GT(eng::Dot(rightHand, right), 0.1f) << "the right hand on its right";
    // Both hands must be equally far forward, to 5 cm: a body twisted away from its yaw would
    // bring one hand forward and the other back.
    EXPECT_NEAR(eng::Dot(left, turn * eng::k_Forward), eng::Dot(rightHand, turn * eng::k_Forward), 0.05f);
}

struct BlowCase {
    const char* name;
    Bone part;
    // When set, the blow arrives with a null part and the field above is ignored.
    bool noPart;
    float impulse;
    bool down;
};

class TrainingDummyBlowTest : public TrainingDummyTest, public ::testing::WithParamInterface<BlowCase> {};

TEST_P(TrainingDummyBlowTest, OnlyABlowAtTheThresholdOfThatPartKnocksItDown) {
    const BlowCase& c = GetParam();
    TrainingDummy& dummy = Dummy();
    ASSERT_NE(dummy.Body(), nullptr);
    dummy.Impact(c.noPart ? nullptr : &Part(dummy, c.part), c.impulse);
    EXPECT_EQ(dummy.Down(), c.down);
}

// Legs give way at 28.5, three quarters of the chest's 38, and the shin at 28.4 falls just short.
// Arms ignore even 500. A blow without a part is held against the full 38. The names become part
// of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Blows, TrainingDummyBlowTest,
                         ::testing::Values(BlowCase{"ChestBelow", Bone::Chest, false, 37.0f, false},
                                           BlowCase{"ChestAt", Bone::Chest, false, 38.0f, true},
                                           BlowCase{"ThighAtLegThreshold", Bone::ThighL, false, 28.5f, true},
                                           BlowCase{"ShinBelow", Bone::ShinR, false, 28.4f, false},
                                           BlowCase{"ForearmNever", Bone::ForearmL, false, 500.0f, false},
                                           BlowCase{"HandNever", Bone::HandR, false, 500.0f, false},
                                           BlowCase{"NoPart", Bone::Chest, true, 38.0f, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// Time down is 3.2 s times impulse over threshold, with the factor capped at 1.8. An impulse of 50
// gives about 4.21 s; 76 would double the time but is held at 5.76 s, the same as 500.
TEST_F(TrainingDummyTest, HardBlowsKeepItDownLongerUpToOnePointEightTimes) {
    struct Case {
        float impulse, downFor;
    };
    for (const Case& c : {Case{76.0f, 5.76f}, Case{500.0f, 5.76f}, Case{50.0f, 3.2f * 50.0f / 38.0f}}) {
        TrainingDummy& dummy = Dummy();
        dummy.Impact(&Part(dummy, Bone::Chest), c.impulse);
        // Looks 0.1 s before the expected end and then 0.1 s after it, so the time is pinned from
        // both sides.
        Step(static_cast<int>((c.downFor - 0.1f) / test::k_GoreStep));
        EXPECT_TRUE(dummy.Down()) << c.impulse;
        Step(static_cast<int>(0.2f / test::k_GoreStep));
        EXPECT_FALSE(dummy.Down()) << c.impulse;
        // Each case needs a fresh world. The loop ends on SetUp, so the framework's own TearDown
        // still finds a scene to take down.
        TearDown();
        SetUp();
    }
}

TEST_F(TrainingDummyTest, AWeaponHitCountsThreePointTwoPerMetrePerSecond) {
    TrainingDummy& dummy = Dummy();
    // The threshold of 38 corresponds to 11.875 m/s, so the two speeds lie just below and just
    // above it.
    dummy.OnStruck(Part(dummy, Bone::Chest), {}, 11.8f);  // 37.76
    EXPECT_FALSE(dummy.Down());
    dummy.OnStruck(Part(dummy, Bone::Chest), {}, 12.0f);  // 38.4
    EXPECT_TRUE(dummy.Down());
}

TEST_F(TrainingDummyTest, APunchCountsFourTimesWhatTheSameBlowOfAThrownPropDoes) {
    struct Case {
        int layer;
        bool down;
    };
    // Both passes throw the same ball in the same way; only the layer differs, and that alone must
    // decide whether it counts as a punch.
    for (const Case& c : {Case{Layers::Prop, false}, Case{Layers::Hand, true}}) {
        TrainingDummy& dummy = Dummy();
        ASSERT_NE(dummy.Body(), nullptr);
        const eng::Vec3 chest = dummy.Body()->BodyOf(Bone::Chest)->Position();
        eng::GameObject& fist = eng::GameObject::Create("Fist");
        fist.SetLayer(c.layer);
        fist.GetTransform().SetPosition(chest + eng::Vec3(0.0f, 0.0f, 0.6f));
        fist.AddComponent<eng::SphereCollider>().SetRadius(0.05f);
        auto& rb = fist.AddComponent<eng::Rigidbody>();
        rb.SetMass(1.0f);
        // Without gravity the ball flies level and meets the chest at the height it was aimed at.
        rb.SetUseGravity(false);
        rb.SetSpeculative(true);
        // 1 kg at 12 m/s carries a momentum of 12. Even a full rebound gives 24, below 38, while
        // counted four times an impulse of 9.5 is enough.
        rb.SetVelocity({0.0f, 0.0f, -12.0f});
        // Stops as soon as the dummy goes down; otherwise 30 steps are allowed for the ball to
        // cover the 0.6 m and strike.
        for (int i = 0; i < 30 && !dummy.Down(); ++i) Step();
        EXPECT_EQ(dummy.Down(), c.down) << "layer " << c.layer;
        TearDown();
        SetUp();
    }
}

TEST_F(TrainingDummyTest, ADummyWithoutABodySwitchesItselfOffAndReportsNotBuilt) {
    MakeHub();
    eng::GameObject& object = eng::GameObject::Create("Dummy");
    // No avatar is set, so there is nothing to build a body from. The dummy finds this out in its
    // first frame and must cope without crashing.
    TrainingDummy& dummy = object.AddComponent<TrainingDummy>();
    Step();
    EXPECT_FALSE(dummy.Enabled());
    EXPECT_EQ(dummy.Report(), "not built");
}

}  // namespace
}  // namespace qm
