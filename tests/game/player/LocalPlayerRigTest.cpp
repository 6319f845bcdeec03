// The rig built from its template with a scripted device: input events, tracking, jumps, teleports,
// haptics, settings, hands and walking.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "RigFixture.h"
#include "engine/interaction/GrabInteractable.h"
#include "engine/physics/Physics.h"
#include "engine/render/Keyboard.h"
#include "engine/render/Renderer.h"

namespace qm::test {
namespace {

using eng::InputControl;

// Counts the firings of one event for as long as it lives. The handler captures `this`, so a
// Counter must stay at its address while subscribed. `count` is declared before `token`, so it is
// set before the subscription exists and outlives it on destruction.
struct Counter {
    int count = 0;
    eng::Subscription token;
    explicit Counter(eng::Event<>& evt) : token(evt.Subscribe([this] { ++count; })) {}
};

TEST_F(RigTest, ADebugHoldFiresOncePerHoldOfASecond) {
    Counter debug(Rig().DebugToggled);
    Device().Press(InputControl::LeftSecondary);
    // Thirty steps of 0.1 s make a 3 s hold. A hold that restarted its timer after firing would
    // count about three here, not one.
    Step(30, 0.1f);
    EXPECT_EQ(debug.count, 1) << "three seconds of one hold";
    Device().Release(InputControl::LeftSecondary);
    // The rig needs a frame with the button up, or the next press would run on from the old hold.
    Step();
    Device().Press(InputControl::RightSecondary);
    Step(10, 0.1f);
    EXPECT_EQ(debug.count, 2);
    Device().Release(InputControl::RightSecondary);
    Step();
    Device().Press(InputControl::LeftSecondary);
    // 9 × 0.1 s + 0.09 s = 0.99 s, just under the limit, so the count stays at the 2 reached by
    // the left and right holds before.
    Step(9, 0.1f);
    Step(1, 0.09f);
    EXPECT_EQ(debug.count, 2) << "0.99 s is short of the hold";
}

TEST_F(RigTest, WithControlsOffOnlyRecallIsSilenced) {
    std::vector<Hand> recalls;
    eng::Subscription recall = Rig().RecallPressed.Subscribe([&](Hand hand) { recalls.push_back(hand); });
    Counter menu(Rig().MenuPressed);
    Counter debug(Rig().DebugToggled);
    Counter suicide(Rig().SuicideRequested);
    const auto pressAll = [&](bool withKeys) {
        for (InputControl c : {InputControl::LeftPrimary, InputControl::RightPrimary, InputControl::Menu,
                               InputControl::LeftStickClick}) {
            Device().Press(c);
        }
        eng::KeySet keys;
        if (withKeys) keys.set(static_cast<size_t>(eng::Key::K));
        eng::Keyboard::Update(keys);
        // All inputs are down together for a single frame. The second step below shows them
        // released, so that the next call of pressAll makes new presses and not one long hold.
        Step();
        for (InputControl c : {InputControl::LeftPrimary, InputControl::RightPrimary, InputControl::Menu,
                               InputControl::LeftStickClick}) {
            Device().Release(c);
        }
        eng::Keyboard::Update({});
        Step();
    };
    pressAll(true);
    // Both hands recall in the same frame; the vector also fixes the order, left before right.
    EXPECT_EQ(recalls, (std::vector<Hand>{Hand::Left, Hand::Right}));
    Rig().SetControlsEnabled(false);
    pressAll(true);
    EXPECT_EQ(recalls.size(), 2u) << "no recall while controls are off";
    // The counts run over both passes: one firing with controls on and one with them off. A
    // silenced event would still stand at 1.
    EXPECT_EQ(menu.count, 2);
    EXPECT_EQ(debug.count, 2);
    EXPECT_EQ(suicide.count, 2);
}

TEST_F(RigTest, TrackingNeedsEveryOfferedActionToAgree) {
    // Triggers stand in for a flag and a state action, so the values can be anything.
    struct Case {
        // The table brackets the threshold: 0.4 does not count as set, 0.5 does.
        float flag;
        bool flagActive;
        // Read as a bit mask, not as an amount: 1 and 2 each suffice alone, while 4 is larger but
        // holds neither bit and fails.
        float state;
        // An inactive action is left out of the vote, it does not vote no: state 0.0 inactive
        // beside flag 1.0 is tracked. With both inactive, nobody vouches for the pose and the
        // result is false, whatever values they carry.
        bool stateActive;
        bool tracked;
    };
    const Case cases[] = {
        {0.4f, true, 1.0f, true, false},                                   // a weak flag vetoes a good state
        {0.5f, true, 1.0f, true, true},  {1.0f, true, 4.0f, true, false},  // neither pose bit
        {0.0f, false, 2.0f, true, true},                                   // only a state action, with the rotation bit
        {1.0f, true, 0.0f, false, true}, {1.0f, false, 3.0f, false, false},  // nothing offered
    };
    ActionRef flag(InputControl::LeftTrigger);
    ActionRef state(InputControl::RightTrigger);
    flag->Enable();
    state->Enable();
    for (const Case& c : cases) {
        Device().SetControl(InputControl::LeftTrigger, c.flag, c.flagActive);
        Device().SetControl(InputControl::RightTrigger, c.state, c.stateActive);
        Step();
        EXPECT_EQ(LocalPlayerRig::IsTracked(flag, state), c.tracked) << c.flag << " " << c.state;
    }
    // Absent actions end like inactive ones: no evidence means not tracked.
    EXPECT_FALSE(LocalPlayerRig::IsTracked(std::nullopt, std::nullopt));
}

TEST_F(RigTest, TurnsAndShiftsOfThePlaySpaceAreJumpsPastTheirLimits) {
    struct Case {
        float yaw;
        eng::Vec3 shift;
        bool jump;
    };
    // The turn limit lies between 9 and 15 degrees and the shift limit between 0.2 and 0.26 m. The
    // second case comes near both at once and is still no jump, so the two are judged separately
    // and not summed.
    const Case cases[] = {
        {15.0f, {0.0f, 0.0f, 0.0f}, true},
        {9.0f, {0.2f, 0.0f, 0.0f}, false},
        {0.0f, {0.26f, 0.0f, 0.0f}, true},
        {0.0f, {0.0f, 0.0f, 0.02f}, false},  // a frame of walking
    };
    std::vector<std::pair<eng::Quat, eng::Vec3>> jumps;
    eng::Subscription token = Rig().RigJumped.Subscribe([&](eng::Quat r, eng::Vec3 t) { jumps.emplace_back(r, t); });
    for (const Case& c : cases) {
        jumps.clear();
        // The rig is not put back between cases, so each one moves it relative to where the last
        // one left it.
        const eng::Vec3 p0 = RigTransform().Position();
        const eng::Quat q0 = RigTransform().Rotation();
        // A point fixed to the play space, as a held item in a hand is.
        const eng::Vec3 local{0.3f, 1.1f, 0.4f};
        const eng::Vec3 before = RigTransform().TransformPoint(local);
        RigTransform().SetPositionAndRotation(p0 + c.shift, eng::Euler(0.0f, c.yaw, 0.0f) * q0);
        Step();
        // ASSERT and not EXPECT, because jumps[0] is read below and must exist.
        ASSERT_EQ(jumps.size(), c.jump ? 1u : 0u) << c.yaw;
        if (!c.jump) continue;
        // The event carries a map from old world space to new: new = r * old + t, with r turning
        // about the world origin and not about the rig. For the pure 0.26 m shift, r is the
        // identity and t is the shift; for a turn, t is p0 - r * p0.
        const eng::Vec3 mapped = jumps[0].first * before + jumps[0].second;
        EXPECT_NEAR(eng::Distance(mapped, RigTransform().TransformPoint(local)), 0.0f, 1e-4f);
    }
}

TEST_F(RigTest, ATeleportPlacesTheHeadAndIsReportedOnce) {
    // The head stands off the play space's centre and looks 50 degrees aside, so a teleport that
    // placed the rig's origin, or set the rig's own yaw to the target, would fail the checks
    // below.
    Device().SetPose(eng::TrackedNode::Head, {0.4f, 1.6f, -0.2f}, eng::Euler(0.0f, 50.0f, 0.0f));
    Step();
    int jumps = 0;
    eng::Subscription token = Rig().RigJumped.Subscribe([&](eng::Quat, eng::Vec3) { ++jumps; });
    Rig().TeleportTo({5.0f, 0.5f, -3.0f}, -90.0f);
    // Checked before any Step: the jump is reported from within the call.
    EXPECT_EQ(jumps, 1);
    const TrackedPoint head = Rig().GetHead();
    EXPECT_NEAR(head.position.x, 5.0f, 1e-4f);
    EXPECT_NEAR(head.position.z, -3.0f, 1e-4f);
    // The target's y is the floor, not the eyes: the tracked height of 1.6 m comes on top, giving
    // 2.1.
    EXPECT_NEAR(head.position.y, 0.5f + 1.6f, 1e-4f);
    EXPECT_NEAR(Rig().FloorY(), 0.5f, 1e-6f);
    const eng::Vec3 forward = head.rotation * eng::k_Forward;
    // The heading is measured on the ground plane, as the signed angle about up. With the head
    // turned 50 degrees in the play space, the rig itself has to end at -140 to give -90.
    EXPECT_NEAR(eng::SignedAngle(eng::k_Forward, {forward.x, 0.0f, forward.z}, eng::k_Up), -90.0f, 0.01f);
    EXPECT_TRUE(Rig().characterController->Enabled()) << "the capsule is back on after the move";
    // A move of about 5 m is far past the limit of the per-frame jump check, so these frames show
    // that the teleport is not picked up there a second time.
    Step(3);
    EXPECT_EQ(jumps, 1) << "the next frames do not report the move again";
}

TEST_F(RigTest, TrackingRealignsWhenTheHeadComesBackOrTheOriginMoves) {
    Counter realigned(Rig().TrackingRealigned);
    Step(3);
    EXPECT_EQ(realigned.count, 0) << "the first frame already counted the head";
    Device().SetPose(eng::TrackedNode::Head, {0.0f, 1.7f, 0.0f}, eng::Quat::Identity(), false);
    Step(2);
    Device().SetPose(eng::TrackedNode::Head, {0.0f, 1.7f, 0.0f}, eng::Quat::Identity(), true);
    Step(2);
    // Losing and regaining the head adds one realignment in total, not one for each change.
    EXPECT_EQ(realigned.count, 1);
    Device().MoveOrigin();
    Step(2);
    EXPECT_EQ(realigned.count, 2);
    // A new device is watched from its first frame.
    auto replacement = std::make_unique<eng::ScriptedDevice>();
    // The reference is taken before the move below, which leaves `replacement` empty. The tracking
    // system owns the device from then on.
    eng::ScriptedDevice& fresh = *replacement;
    eng::TrackingSystem::Install(std::move(replacement));
    fresh.SetPose(eng::TrackedNode::Head, {0.0f, 1.7f, 0.0f}, eng::Quat::Identity());
    Step();
    fresh.MoveOrigin();
    Step();
    // Only one more than before: installing the device adds no realignment of its own, and its
    // origin move after a single frame is already noticed.
    EXPECT_EQ(realigned.count, 3);
}

TEST_F(RigTest, HapticsAreClampedAndEmptyPulsesDropped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float amplitude;
        float duration;
        float sent;  // negative: nothing sent
    };
    // Amplitudes above 1 are cut to 1, while zero or negative ones are dropped and not raised. The
    // NaN rows matter because NaN fails every ordered comparison: a guard written as `amplitude <=
    // 0` would let it through.
    const Case cases[] = {{1.7f, 0.1f, 1.0f},   {0.4f, 0.1f, 0.4f}, {0.5f, 0.0f, -1.0f}, {0.0f, 0.1f, -1.0f},
                          {-0.3f, 0.1f, -1.0f}, {nan, 0.1f, -1.0f}, {0.5f, nan, -1.0f}};
    for (const Case& c : cases) {
        Device().ClearPulses();
        Rig().SendHaptic(Hand::Right, c.amplitude, c.duration);
        if (c.sent < 0.0f) {
            EXPECT_TRUE(Device().Pulses().empty()) << c.amplitude << " " << c.duration;
            continue;
        }
        ASSERT_EQ(Device().Pulses().size(), 1u);
        EXPECT_FLOAT_EQ(Device().Pulses()[0].amplitude, c.sent);
        EXPECT_EQ(Device().Pulses()[0].hand, eng::Handedness::Right);
    }
    // Without the hand's player the pulse goes to the device's hand itself, once.
    Device().ClearPulses();
    Rig().leftHaptics->SetEnabled(false);
    Rig().SendHaptic(Hand::Left, 0.5f, 0.05f);
    ASSERT_EQ(Device().Pulses().size(), 1u);
    EXPECT_EQ(Device().Pulses()[0].hand, eng::Handedness::Left);
}

TEST_F(RigTest, TurnAngleAndSpeedScaleAreClampedAndTheBaseSpeedKept) {
    // The order of the locomotion list is part of the setup: turning in slot 0, moving in slot 1.
    // In another order the casts give null and the test stops at the ASSERT.
    auto* snap = dynamic_cast<eng::SnapTurn*>(Rig().locomotion[0].Get());
    auto* move = dynamic_cast<eng::ContinuousMove*>(Rig().locomotion[1].Get());
    ASSERT_TRUE(snap && move);
    Rig().SetTurnAngle(5.0f);
    EXPECT_FLOAT_EQ(snap->TurnAmount(), 15.0f);
    Rig().SetTurnAngle(200.0f);
    EXPECT_FLOAT_EQ(snap->TurnAmount(), 180.0f);
    const float base = move->MoveSpeed();
    // Zero does not stop the player: the scale is held between 0.05 and 1, so 3.0 further down
    // gives the base speed again.
    Rig().SetMoveSpeedScale(0.0f);
    EXPECT_FLOAT_EQ(move->MoveSpeed(), 0.05f * base);
    // Follows the 0.05 scale on purpose: multiplying the current speed would give 0.025 of the
    // base, not 0.5.
    Rig().SetMoveSpeedScale(0.5f);
    EXPECT_FLOAT_EQ(move->MoveSpeed(), 0.5f * base) << "scales do not compound";
    Rig().SetMoveSpeedScale(3.0f);
    EXPECT_FLOAT_EQ(move->MoveSpeed(), base);
}

TEST_F(RigTest, AnUnusableHandLetsGoAndCannotTakeUntilUsableAgain) {
    const eng::Vec3 hand = Rig().GetHand(Hand::Left).position;
    eng::GameObject& sword = eng::GameObject::Create("sword");
    // Placed right at the hand, so that the next step finds it in reach and the hand hovers before
    // any grip.
    sword.GetTransform().SetPosition(hand);
    sword.AddComponent<eng::BoxCollider>().SetSize(eng::Vec3(0.05f));
    sword.AddComponent<eng::GrabInteractable>();
    Step();
    EXPECT_TRUE(Rig().HandBusy(Hand::Left)) << "hovering";
    EXPECT_FALSE(Rig().HandHolding(Hand::Left));
    Device().Press(InputControl::LeftGrip);
    Step();
    ASSERT_TRUE(Rig().HandHolding(Hand::Left));
    EXPECT_EQ(Rig().HandOf(Rig().leftInteractor.Get()), Hand::Left);
    EXPECT_FLOAT_EQ(Rig().GetFingerInput(Hand::Left).grip, 1.0f);

    Rig().SetHandUsable(Hand::Left, false);
    // No Step in between: the hand lets go within the call.
    EXPECT_FALSE(Rig().HandHolding(Hand::Left));
    EXPECT_FALSE(Rig().HandUsable(Hand::Left));
    // The grip is let go and pressed afresh, so the refusal comes from the unusable hand and not
    // from a button that was down all along.
    Device().Release(InputControl::LeftGrip);
    Step();
    Device().Press(InputControl::LeftGrip);
    Step();
    EXPECT_FALSE(Rig().HandBusy(Hand::Left)) << "neither hovering nor taking";
    Rig().SetHandUsable(Hand::Left, true);
    Device().Release(InputControl::LeftGrip);
    Step();
    Device().Press(InputControl::LeftGrip);
    Step();
    EXPECT_TRUE(Rig().HandHolding(Hand::Left));
    // Controls off takes the hand away too; on again with the hand usable gives it back.
    Rig().SetControlsEnabled(false);
    EXPECT_FALSE(Rig().HandHolding(Hand::Left));
    EXPECT_FALSE(Rig().locomotion[1]->Enabled());
}

TEST_F(RigTest, ThePlayerWalksTurnsAndIsStoppedByAWall) {
    // Centre 3.0 less half the depth of 0.2 puts the face at 2.9. The width of 6 m reaches x = 3,
    // which leaves room for the walk along it.
    Wall({0.0f, 1.0f, 3.0f}, {6.0f, 2.0f, 0.2f});  // its face at z = 2.9
    Device().SetStick(eng::Handedness::Left, {0.0f, 1.0f});
    Step(90);
    const float walked = Rig().GetHead().position.z;
    EXPECT_GT(walked, 1.0f);
    Step(180);
    // The capsule's surface meets the wall, so its centre, and the head with it, stops one radius
    // short.
    EXPECT_NEAR(Rig().GetHead().position.z, 2.9f - eng::CharacterCapsule::k_DefaultRadius, 0.03f);

    // A snap turn to the right, then walking on runs along the wall.
    Device().SetStick(eng::Handedness::Left, {0.0f, 0.0f});
    Device().SetStick(eng::Handedness::Right, {1.0f, 0.0f});
    Step();
    Device().SetStick(eng::Handedness::Right, {0.0f, 0.0f});
    Device().SetStick(eng::Handedness::Left, {0.0f, 1.0f});
    // Taken after the turn's own frame, so only the walk is measured. An unchanged z then means
    // that the capsule slides along the face, neither pushed back nor into it.
    const eng::Vec3 before = Rig().GetHead().position;
    Step(45);
    const eng::Vec3 after = Rig().GetHead().position;
    EXPECT_GT(after.x - before.x, 0.3f) << "turned right, forward is along +x now";
    EXPECT_NEAR(after.z, before.z, 0.01f);
}

TEST_F(RigTest, ThePoseSourceReadsTheTrackedParts) {
    EXPECT_TRUE(Rig().IsValid());
    // Looked at before the rig jumps: a jump leaves a physical hand behind for a frame, which shows
    // its ghost.
    EXPECT_TRUE(Rig().leftGhost && !Rig().leftGhost->Enabled()) << "ghosts start hidden";
    RigTransform().SetPosition({1.0f, 0.25f, 0.0f});
    Step();
    EXPECT_NEAR(Rig().FloorY(), 0.25f, 1e-6f);
    const TrackedPoint head = Rig().GetHead();
    EXPECT_TRUE(head.tracked);
    // The rig's offset plus the head's place in the play space: 0.25 + 1.7 = 1.95 high.
    EXPECT_NEAR(eng::Distance(head.position, eng::Vec3(1.0f, 1.95f, 0.0f)), 0.0f, 1e-5f);
    const TrackedPoint right = Rig().GetHand(Hand::Right);
    EXPECT_NEAR(eng::Distance(right.position, eng::Vec3(1.25f, 1.35f, 0.3f)), 0.0f, 1e-5f);
    // The same pose with only the tracked flag off, so the change below can come from nothing
    // else.
    Device().SetPose(eng::TrackedNode::RightHand, {0.25f, 1.1f, 0.3f}, eng::Quat::Identity(), false);
    Step();
    EXPECT_FALSE(Rig().GetHand(Hand::Right).tracked);
    EXPECT_EQ(Rig().GetHandAttach(Hand::Right), &Rig().rightInteractor->AttachTransform());
    Rig().SetGhost(Hand::Left, true);
    EXPECT_TRUE(Rig().leftGhost->Enabled());
    EXPECT_EQ(LocalPlayerRig::Instance(), &Rig());
    Rig().SetEnabled(false);
    EXPECT_FALSE(Rig().IsValid());
}

TEST_F(RigTest, TheHandsReachPushesNothing) {
    EXPECT_EQ(eng::Physics::CollisionMask(Rig().leftInteractor->Object().Layer()), 0u);
    // Ties the empty mask above to the intended layer; a hand on another layer that also collides
    // with nothing would pass the first check alone.
    EXPECT_EQ(Rig().leftInteractor->Object().Layer(), Layers::Interactor);
}

}  // namespace
}  // namespace qm::test
