// The gore grabber on the rig as the game builds it: the grip's hysteresis, the piece whose
// surface is nearest the hand, rigid holds for light pieces and a spring for heavy ones, and the
// limit on a throw.

#include <gtest/gtest.h>

#include "RigFixture.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/player/GoreGrabber.h"

namespace qm::test {
namespace {

// Spawns small spheres on the gib layer beside the right controller, sets the grip value on the
// scripted device, steps the rig, and reads which transform is held and what kind of joint holds
// it. Pieces belong to the scene, so tests that run several cases destroy each one before placing
// the next. The grabber sees a new grip value when frames run, which is why checks of the hold
// follow a step.
class GoreGrabberTest : public RigTest {
protected:
    eng::Vec3 Hand() { return Rig().rightController->GetTransform().Position(); }

    eng::Rigidbody& Gib(eng::Vec3 at, float radius, float mass) {
        eng::GameObject& gib = eng::GameObject::Create("Gib");
        gib.SetLayer(Layers::Gib);
        gib.GetTransform().SetPosition(at);
        gib.AddComponent<eng::SphereCollider>().SetRadius(radius);
        auto& rb = gib.AddComponent<eng::Rigidbody>();
        rb.SetMass(mass);
        // Without gravity the piece stays where it was placed, so the distances a test sets still
        // hold when the grip closes.
        rb.SetUseGravity(false);
        return rb;
    }
    void Grip(float value) { Device().SetControl(eng::InputControl::RightGrip, value); }
    eng::Transform* Held() { return Rig().GoreHeld(qm::Hand::Right); }
};

TEST_F(GoreGrabberTest, TheGripTakesHoldAboveTwoThirdsAndLetsGoOnlyBelowAThird) {
    ASSERT_NE(Rig().Grabber(), nullptr);
    eng::Rigidbody& gib = Gib(Hand() + eng::Vec3(0.0f, 0.0f, 0.03f), 0.02f, 0.3f);
    struct Step_ {
        float grip;
        bool held;
    };
    // One sweep in order, not separate cases: 0.4 keeps the hold taken at 0.66, while 0.5 takes
    // none because 0.35 had let go. The same middle range gives different answers depending on
    // what came before.
    for (const Step_& s :
         {Step_{0.6f, false}, Step_{0.66f, true}, Step_{0.4f, true}, Step_{0.35f, false}, Step_{0.5f, false}}) {
        Grip(s.grip);
        Step(2);
        EXPECT_EQ(Held() != nullptr, s.held) << "grip " << s.grip;
    }
    // Letting go also clears the grip's record, and the full grip that follows can take the same
    // piece again.
    EXPECT_EQ(Rig().Grabber()->GripOf(qm::Hand::Right).hand, qm::Hand::None);
    Grip(0.9f);
    Step(2);
    EXPECT_EQ(Held(), &gib.GetTransform());
}

TEST_F(GoreGrabberTest, TheBodyWhoseSurfaceIsNearestTheHandIsTaken) {
    // The big one's centre is farther, but its surface is nearer.
    eng::Rigidbody& big = Gib(Hand() + eng::Vec3(0.09f, 0.0f, 0.0f), 0.08f, 0.5f);
    // From the hand, the big surface is 0.09 - 0.08 = 0.01 m away and the small one 0.06 - 0.02 =
    // 0.04 m. Judging by centres would pick the small one.
    Gib(Hand() + eng::Vec3(-0.06f, 0.0f, 0.0f), 0.02f, 0.5f);
    Grip(1.0f);
    Step(2);
    EXPECT_EQ(Held(), &big.GetTransform());
}

TEST_F(GoreGrabberTest, LightPiecesAreHeldFastAndHeavierOnesHangOnASpring) {
    struct Case {
        float mass;
        bool spring;
    };
    // The two masses sit on either side of the limit: 1.2 kg is still held fast, 1.21 kg hangs on
    // the spring.
    for (const Case& c : {Case{1.2f, false}, Case{1.21f, true}}) {
        eng::Rigidbody& gib = Gib(Hand() + eng::Vec3(0.0f, 0.0f, 0.03f), 0.02f, c.mass);
        Grip(1.0f);
        Step(2);
        ASSERT_EQ(Held(), &gib.GetTransform()) << c.mass;
        const eng::Joint* joint = Rig().Grabber()->GripOf(qm::Hand::Right).joint.Get();
        ASSERT_NE(joint, nullptr);
        // A free x motion marks the spring, since the joint then leaves the pull to its drive.
        // Projection goes with the rigid hold.
        EXPECT_EQ(joint->xMotion == eng::JointMotion::Free, c.spring) << c.mass;
        EXPECT_EQ(joint->projection, !c.spring) << c.mass;
        if (c.spring) {
            EXPECT_EQ(joint->breakForce, GoreGrabber::k_HeavyBreakForce);
        }
        Grip(0.0f);
        Step(2);
        EXPECT_EQ(Held(), nullptr);
        // Removes the piece and lets a frame pass, so the next case finds just its own piece at
        // the hand.
        eng::Scene::Destroy(gib.Object());
        Step();
    }
}

TEST_F(GoreGrabberTest, ALightLimbStillJointedToItsCorpseHangsOnTheSpring) {
    eng::GameObject& corpse = eng::GameObject::Create("Corpse");
    eng::Rigidbody& forearm = Gib(Hand() + eng::Vec3(0.0f, 0.0f, 0.03f), 0.02f, 0.5f);
    forearm.GetTransform().SetParent(&corpse.GetTransform(), true);
    eng::GameObject& upper = eng::GameObject::Create("UpperArm", &corpse.GetTransform());
    upper.GetTransform().SetPosition(Hand() + eng::Vec3(0.0f, 0.3f, 0.03f));
    upper.AddComponent<eng::Rigidbody>().SetUseGravity(false);
    // The joint sits on the upper arm and points at the forearm, which has none of its own.
    // HasJointTo therefore has to look beyond the piece in the hand. By mass alone, 0.5 kg would
    // be held fast.
    upper.AddComponent<eng::Joint>().connectedBody = &forearm;
    ASSERT_TRUE(GoreGrabber::HasJointTo(forearm));
    Grip(1.0f);
    Step(2);
    ASSERT_EQ(Held(), &forearm.GetTransform());
    const eng::Joint* joint = Rig().Grabber()->GripOf(qm::Hand::Right).joint.Get();
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->xMotion, eng::JointMotion::Free) << "dragged, not lifted";
    EXPECT_FALSE(joint->projection);
}

TEST_F(GoreGrabberTest, APieceAsleepWhenTakenAndHeldStillForSecondsStillFollowsTheHand) {
    // Held fast, then on the spring.
    for (const float mass : {0.3f, 2.0f}) {
        const eng::Vec3 start = Hand();
        eng::Rigidbody& gib = Gib(start + eng::Vec3(0.0f, 0.0f, 0.03f), 0.02f, mass);
        gib.Sleep();
        ASSERT_TRUE(gib.IsSleeping());
        Grip(1.0f);
        Step(2);
        ASSERT_EQ(Held(), &gib.GetTransform()) << mass;
        // Long enough for a piece at rest to fall asleep again.
        Step(static_cast<int>(3.0f / k_RigFrame));
        // The hand rises 0.3 m while the piece started 0.03 m from it, so one that stayed asleep
        // would be left far outside the 0.08 m allowed below.
        const eng::Vec3 moved = start + eng::Vec3(0.0f, 0.3f, 0.0f);
        Device().SetPose(eng::TrackedNode::RightHand, moved, eng::Quat::Identity());
        Step(45);
        EXPECT_LT(eng::Length(gib.GetTransform().Position() - Hand()), 0.08f) << mass << " kg followed the hand";
        Grip(0.0f);
        Device().SetPose(eng::TrackedNode::RightHand, start, eng::Quat::Identity());
        Step(2);
        eng::Scene::Destroy(gib.Object());
        Step(45);
    }
}

TEST_F(GoreGrabberTest, LettingGoMidSwingThrowsNoFasterThanFourteenMetresASecond) {
    // Heavy enough that the spring hardly holds back the swing it is given.
    eng::Rigidbody& gib = Gib(Hand() + eng::Vec3(0.0f, 0.0f, 0.03f), 0.02f, 50.0f);
    Grip(1.0f);
    Step(2);
    ASSERT_EQ(Held(), &gib.GetTransform());
    const eng::Vec3 swing = eng::Normalized(eng::Vec3(1.0f, 0.5f, -0.2f));
    // The speed is set in the same step as the release, so the limit meets 20 m/s before the
    // spring can slow the piece much.
    gib.SetVelocity(swing * 20.0f);
    Grip(0.0f);
    Step();
    ASSERT_EQ(Held(), nullptr);
    EXPECT_NEAR(eng::Length(gib.Velocity()), GoreGrabber::k_MaxThrowSpeed, 0.5f);
    // A cosine of 0.999 allows about 2.6 degrees: the limit must shorten the velocity as a whole,
    // not cut each axis separately.
    EXPECT_GT(eng::Dot(eng::Normalized(gib.Velocity()), swing), 0.999f) << "in the swing's direction";
}

}  // namespace
}  // namespace qm::test
