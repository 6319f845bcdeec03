// Hover by the hand's own mask, the nearest taken on the grip's press, holding at any distance,
// letting go, both hands on one thing, toggling, cancelling, and carrying.

#include <gtest/gtest.h>

#include <vector>

#include "InteractionFixture.h"

namespace eng::test {
namespace {

// Puts boxes within reach of a scripted right hand, squeezes and releases grips, and checks what
// each hand hovers and holds. Input is written to the device and takes effect when a frame is
// stepped, so Grip does both, while a cancel works at once between frames. Tally counts the select
// events of one target, which shows repeated or lost events that the final state alone would hide.
constexpr Vec3 k_RightHand{0.3f, 1.2f, 0.3f};  // where the fixture's device holds the right hand

// Counts how often a target is selected and let go. The handlers capture this object's address, so
// it must stay in place, neither copied nor moved, once Watch has been called.
struct Tally {
    int entered = 0;
    int exited = 0;
    std::vector<Subscription> tokens;

    void Watch(GrabInteractable& target) {
        tokens.push_back(target.selectEntered.Subscribe([this](GrabInteractor&) { ++entered; }));
        tokens.push_back(target.selectExited.Subscribe([this](GrabInteractor&) { ++exited; }));
    }
};

class GrabTest : public InteractionTest {
protected:
    // Sets the grip fully down or fully up and steps one frame, so each call makes one change that
    // the interactor can see.
    void Grip(InputControl grip, bool down) {
        Device().SetControl(grip, down ? 1.0f : 0.0f);
        Step();
    }
};

TEST_F(GrabTest, ThePressTakesTheNearestAndHoldsItAtAnyDistance) {
    Rig rig = MakeRig();
    // The farther box is made first, so being first in the hover list must come from distance and
    // not from the order of creation. The boxes are 0.06 wide, which puts their near faces 0.06
    // and 0.02 from the hand.
    GrabInteractable& far = Grabbable("far", k_RightHand + Vec3(0.0f, 0.0f, 0.09f));
    GrabInteractable& near = Grabbable("near", k_RightHand + Vec3(0.0f, 0.0f, 0.05f));
    Tally nearTally;
    nearTally.Watch(near);
    Step();
    ASSERT_EQ(rig.rightGrab->Hovered().size(), 2u);
    EXPECT_EQ(rig.rightGrab->Hovered()[0], &near);
    EXPECT_TRUE(far.IsHovered());
    EXPECT_FALSE(rig.rightGrab->HasSelection()) << "hovering selects nothing";

    Grip(InputControl::RightGrip, true);
    EXPECT_EQ(rig.rightGrab->Selected(), &near);
    EXPECT_EQ(nearTally.entered, 1);
    EXPECT_FALSE(far.IsSelected());
    // The selected thing does not move with the hand by default, and stays selected far away.
    Device().SetPose(TrackedNode::RightHand, {5.0f, 1.2f, 5.0f}, Quat::Identity());
    // The grip stays down through these frames. Hover follows the hand and ends, while the
    // selection depends on the grip and lasts.
    Step(3);
    EXPECT_TRUE(near.IsSelectedBy(*rig.rightGrab));
    EXPECT_FALSE(rig.rightGrab->HasHover());
    EXPECT_NEAR(Distance(near.GetTransform().Position(), k_RightHand + Vec3(0.0f, 0.0f, 0.05f)), 0.0f, 1e-6f);

    Grip(InputControl::RightGrip, false);
    EXPECT_FALSE(near.IsSelected());
    EXPECT_EQ(nearTally.exited, 1);
}

TEST_F(GrabTest, HoverIsAQueryByTheInteractorsOwnMask) {
    Rig rig = MakeRig();
    GrabInteractable& target = Grabbable("target", k_RightHand);
    target.Object().SetLayer(3);
    // The mask has one bit for each layer: this one takes in every layer except 3, and the later
    // one layer 3 alone.
    rig.rightGrab->SetInteractionMask(~(1 << 3));
    Step();
    EXPECT_FALSE(rig.rightGrab->HasHover());
    Grip(InputControl::RightGrip, true);
    EXPECT_FALSE(target.IsSelected());
    // The grip is still down from the press that found nothing, so only hover is checked after
    // this change.
    rig.rightGrab->SetInteractionMask(1 << 3);
    Step();
    EXPECT_TRUE(rig.rightGrab->HasHover());
}

TEST_F(GrabTest, ACancelLetsGoAtOnceAndAStillSqueezedGripDoesNotTakeAgain) {
    Rig rig = MakeRig();
    GrabInteractable& target = Grabbable("target", k_RightHand);
    Tally tally;
    tally.Watch(target);
    // One frame is enough to go from a new rig to a held target: the hand takes its pose, finds
    // the target and acts on the press within the same step.
    Grip(InputControl::RightGrip, true);
    ASSERT_TRUE(target.IsSelected());
    rig.rightGrab->CancelSelection();
    EXPECT_EQ(tally.exited, 1) << "the deselect comes before the cancel returns";
    EXPECT_FALSE(target.IsSelected());
    Step(5);
    EXPECT_FALSE(target.IsSelected()) << "the same squeeze never selects twice";
    // Only a new press selects, so the grip has to come up for a frame before it can take again.
    // That makes the second entry in the tally.
    Grip(InputControl::RightGrip, false);
    Grip(InputControl::RightGrip, true);
    EXPECT_TRUE(target.IsSelected());
    EXPECT_EQ(tally.entered, 2);
}

TEST_F(GrabTest, AHandlerMayCancelFromInsideTheSelectEvent) {
    Rig rig = MakeRig();
    GrabInteractable& target = Grabbable("target", k_RightHand);
    Tally tally;
    tally.Watch(target);
    // The tally subscribed first and this handler cancels while the select event is still being
    // raised. The single exit counted below shows that the second cancel raises nothing.
    Subscription refuse = target.selectEntered.Subscribe([](GrabInteractor& by) {
        by.CancelSelection();
        by.CancelSelection();  // twice is harmless
    });
    Grip(InputControl::RightGrip, true);
    EXPECT_EQ(tally.entered, 1);
    EXPECT_EQ(tally.exited, 1);
    EXPECT_FALSE(rig.rightGrab->HasSelection());
    EXPECT_FALSE(target.IsSelected());
}

TEST_F(GrabTest, TwoHandsShareOnlyWhatAllowsIt) {
    struct Case {
        SelectMode mode;
        bool leftKeeps;
    };
    for (const Case c : {Case{SelectMode::Multiple, true}, Case{SelectMode::Single, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Each case needs a new application and device. The rig, target and tally of the previous
        // case are locals of the loop body, so they are gone before this shuts their application
        // down.
        TearDown();
        SetUp();
        Device().SetPose(TrackedNode::LeftHand, k_RightHand - Vec3(0.08f, 0.0f, 0.0f), Quat::Identity());
        Rig rig = MakeRig();
        // The hands are at x 0.22 and 0.30 and the target at 0.26, so it is 0.04 from both and
        // either can reach it.
        GrabInteractable& target = Grabbable("target", k_RightHand - Vec3(0.04f, 0.0f, 0.0f));
        target.SetSelectMode(c.mode);
        Tally tally;
        tally.Watch(target);
        Grip(InputControl::LeftGrip, true);
        // The left hand already holds the target. In Single mode this press takes it away, which
        // is the one exit counted, and in Multiple mode both keep it.
        Grip(InputControl::RightGrip, true);
        EXPECT_TRUE(target.IsSelectedBy(*rig.rightGrab));
        EXPECT_EQ(target.IsSelectedBy(*rig.leftGrab), c.leftKeeps);
        EXPECT_EQ(rig.leftGrab->HasSelection(), c.leftKeeps);
        EXPECT_EQ(tally.exited, c.leftKeeps ? 0 : 1);
    }
}

TEST_F(GrabTest, InToggleModeTheNextPressLetsGo) {
    Rig rig = MakeRig();
    GrabInteractable& target = Grabbable("target", k_RightHand);
    rig.rightGrab->SetGripMode(GripMode::Toggle);
    Grip(InputControl::RightGrip, true);
    Grip(InputControl::RightGrip, false);
    EXPECT_TRUE(target.IsSelected()) << "releasing the grip keeps hold";
    Grip(InputControl::RightGrip, true);
    EXPECT_FALSE(target.IsSelected());
    Step(3);
    EXPECT_FALSE(target.IsSelected()) << "the press that let go does not take again";
}

TEST_F(GrabTest, ACarriedThingKeepsItsPlaceInTheHandThroughASnapTurn) {
    Rig rig = MakeRig();
    auto& snap = rig.space->Object().AddComponent<SnapTurn>();
    snap.SetTurnAmount(90.0f);
    // The box sits off the hand's centre on all three axes, so an error in following the hand's
    // rotation also shows as an error in position.
    GrabInteractable& target = Grabbable("tablet", k_RightHand + Vec3(0.02f, 0.03f, 0.04f), 0.06f, true);
    target.SetCarryMode(CarryMode::FollowHand);
    auto* body = target.GetComponent<Rigidbody>();
    Grip(InputControl::RightGrip, true);
    ASSERT_TRUE(target.IsSelected());
    EXPECT_TRUE(body->IsKinematic()) << "held things do not fall out of the hand";
    const Transform& hand = rig.right->GetTransform();
    // The place in the hand is measured after the grab, in the hand's own space, so it can be
    // compared however the hand or the play space moves.
    const Vec3 inHand = hand.InverseTransformPoint(target.GetTransform().Position());

    Device().SetPose(TrackedNode::RightHand, {0.1f, 1.4f, 0.5f}, Euler(0.0f, 0.0f, 40.0f));
    Step();
    Device().SetStick(Handedness::Right, {1.0f, 0.0f});
    // The checks follow the very frame that turns. A thing placed before the turn in that frame
    // would be left behind by 90 degrees.
    Step();
    EXPECT_NEAR(SignedAngle(k_Forward, rig.space->GetTransform().Forward(), k_Up), 90.0f, 0.01f);
    EXPECT_NEAR(Distance(hand.InverseTransformPoint(target.GetTransform().Position()), inHand), 0.0f, 1e-4f);
    // Hand and box both had no rotation at the grab, so their relative rotation must still be the
    // identity.
    EXPECT_NEAR(Angle(Inverse(hand.Rotation()) * target.GetTransform().Rotation(), Quat::Identity()), 0.0f, 0.05f);

    Grip(InputControl::RightGrip, false);
    EXPECT_FALSE(body->IsKinematic()) << "the body's own kind comes back on release";
}

}  // namespace
}  // namespace eng::test
