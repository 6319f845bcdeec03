// Walking into walls, sliding along them, stepping over low things; snap turns about the head.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "InteractionFixture.h"

namespace eng::test {
namespace {

// Moves a capsule through box walls, either by calling Move directly or by pushing the sticks and
// stepping frames, and checks where the capsule or head ends up. Walls are given by centre and
// full size, so the face that is met lies half a thickness before the centre. A direct Move acts
// and reports its contacts before it returns, while poses and sticks need a frame. Most tests step
// once first, so that the head has its tracked pose.
constexpr float k_Tolerance = 0.03f;  // m, the skin and a little rounding

class LocomotionTest : public InteractionTest {
protected:
    // The capsule goes on the play space's own object, so what it moves carries the head and hands
    // along.
    CharacterCapsule& Capsule(Rig& rig) {
        auto& capsule = rig.space->Object().AddComponent<CharacterCapsule>();
        capsule.SetHead(rig.head);
        return capsule;
    }
};

TEST_F(LocomotionTest, AWallStopsTheCapsuleAndIsReported) {
    Rig rig = MakeRig();
    CharacterCapsule& capsule = Capsule(rig);
    GameObject& wall = Wall("wall", {0.0f, 1.0f, 2.0f}, {4.0f, 2.0f, 0.2f});  // face at z = 1.9
    Step();
    std::vector<CapsuleContact> contacts;
    // The handler runs inside Move, so the list can be read as soon as the call returns.
    Subscription token = capsule.hit.Subscribe([&](const CapsuleContact& c) { contacts.push_back(c); });

    const CapsuleMove straight = capsule.Move({0.0f, 0.0f, 3.0f});
    EXPECT_NEAR(capsule.Bottom().z, 1.9f - CharacterCapsule::k_DefaultRadius, k_Tolerance);
    // The check above allows a gap of up to 3 cm on either side. This one is strict about the wall
    // side and allows 1 mm of rounding.
    EXPECT_LE(capsule.Bottom().z, 1.9f - CharacterCapsule::k_DefaultRadius + 1e-3f) << "never inside the wall";
    ASSERT_EQ(straight.contacts, 1);
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0].collider, wall.GetComponent<BoxCollider>());
    // The normal points out of the wall toward the capsule, which is -z for a wall met while
    // moving along +z.
    EXPECT_LT(contacts[0].normal.z, -0.9f);
    // The length reported is the one asked for, not the distance of about 1.7 m covered before the
    // wall.
    EXPECT_FLOAT_EQ(contacts[0].moveLength, 3.0f);

    // Pressing on against the wall goes nowhere and still reports it.
    const float before = capsule.Bottom().z;
    const CapsuleMove again = capsule.Move({0.0f, 0.0f, 0.5f});
    EXPECT_NEAR(capsule.Bottom().z, before, 1e-3f);
    EXPECT_EQ(again.contacts, 1);
}

TEST_F(LocomotionTest, AMoveAtAnAngleSlidesAlongTheWall) {
    Rig rig = MakeRig();
    CharacterCapsule& capsule = Capsule(rig);
    Wall("wall", {0.0f, 1.0f, 2.0f}, {8.0f, 2.0f, 0.2f});
    Step();
    capsule.Move({1.0f, 0.0f, 3.0f});
    // 1.79 m along the move reaches the wall at x 0.57; the 1.37 m left runs 0.43 m along it.
    EXPECT_NEAR(capsule.Bottom().z, 1.7f, k_Tolerance);
    EXPECT_LE(capsule.Bottom().z, 1.7f + 1e-3f) << "a slanting move keeps its skin off the wall too";
    // Only the part of the move that points into the wall is lost, so the sideways metre is kept
    // whole.
    EXPECT_NEAR(capsule.Bottom().x, 1.0f, 0.05f);
}

TEST_F(LocomotionTest, FrameAfterFrameOfPressingAlongAWallNeverSinksIn) {
    // The start is 0.1 m short of the resting place at z = 1.7, which is the face at 1.9 less 0.2
    // for the radius.
    Rig rig = MakeRig({-5.0f, 0.0f, 1.6f});
    CharacterCapsule& capsule = Capsule(rig);
    Wall("wall", {0.0f, 1.0f, 2.0f}, {20.0f, 2.0f, 0.2f});
    Step();
    // At 1.6 m/s a frame covers about 0.0178 m, or 0.0126 m on each axis. The wall is reached
    // after about 8 of the 400 frames, which leaves room for the 390 reports asked for below.
    const Vec3 frame = Normalized(Vec3{1.0f, 0.0f, 1.0f}) * (1.6f * k_Frame);
    int reported = 0;
    float deepest = 0.0f;
    for (int i = 0; i < 400; ++i) {
        reported += capsule.Move(frame).contacts > 0 ? 1 : 0;
        // The deepest point of the whole run is kept, so sinking in and being pushed out again
        // would still be seen.
        deepest = std::max(deepest, capsule.Bottom().z);
    }
    EXPECT_LE(deepest, 1.7f + 1e-3f);
    EXPECT_GE(reported, 390) << "once against the wall, every frame meets it";
    // The full way along x is about 5 m. At least nine tenths of it must remain, so pressing on
    // the wall may hardly slow the slide.
    EXPECT_GT(capsule.Bottom().x, -5.0f + 0.9f * 400 * frame.x);
}

TEST_F(LocomotionTest, LowThingsTriggersAndTheFloorDoNotStopIt) {
    Rig rig = MakeRig();
    CharacterCapsule& capsule = Capsule(rig);
    Wall("floor", {0.0f, -0.5f, 0.0f}, {20.0f, 1.0f, 20.0f});
    // The curb is 0.2 m high and lies across the path, as does the trigger zone behind it. The
    // floor's top is at y = 0, right under the capsule.
    Wall("curb", {0.0f, 0.1f, 1.0f}, {4.0f, 0.2f, 0.3f});
    GameObject& zone = Wall("zone", {0.0f, 1.0f, 2.0f}, {4.0f, 2.0f, 0.3f});
    zone.GetComponent<BoxCollider>()->SetTrigger(true);
    Step();
    const CapsuleMove move = capsule.Move({0.0f, 0.0f, 3.0f});
    EXPECT_NEAR(capsule.Bottom().z, 3.0f, 1e-4f);
    EXPECT_NEAR(capsule.Bottom().y, 0.0f, 1e-6f) << "the capsule keeps its floor";
    EXPECT_EQ(move.contacts, 0);
}

TEST_F(LocomotionTest, TheStickWalksWhereTheHeadLooksAndAWallStopsIt) {
    Rig rig = MakeRig();
    Capsule(rig);
    auto& move = rig.space->Object().AddComponent<ContinuousMove>();
    Wall("wall", {2.0f, 1.0f, 0.0f}, {0.2f, 2.0f, 4.0f});  // face at x = 1.9
    // Looking right: forward on the stick walks along +x.
    Device().SetPose(TrackedNode::Head, {0.0f, 1.7f, 0.0f}, Euler(0.0f, 90.0f, 0.0f));
    Device().SetStick(Handedness::Left, {0.0f, 1.0f});
    Step(45);
    const Vec3 halfway = rig.head->GetTransform().Position();
    // 45 frames are half a second, so the head should have gone half the move speed in metres,
    // still short of the wall.
    EXPECT_NEAR(halfway.x, move.MoveSpeed() * 45 * k_Frame, 0.01f);
    EXPECT_NEAR(halfway.z, 0.0f, 1e-4f);
    Step(180);
    EXPECT_NEAR(rig.head->GetTransform().Position().x, 1.7f, k_Tolerance);

    // Switched off (as during a teleport) the capsule moves nothing, and nothing walks around it.
    rig.space->GetComponent<CharacterCapsule>()->SetEnabled(false);
    // The stick now points back, away from the wall, so only the disabled capsule can be what
    // keeps the head in place.
    Device().SetStick(Handedness::Left, {0.0f, -1.0f});
    const Vec3 stopped = rig.head->GetTransform().Position();
    Step(10);
    EXPECT_NEAR(Distance(rig.head->GetTransform().Position(), stopped), 0.0f, 1e-5f);
}

TEST_F(LocomotionTest, ASnapTurnPivotsAboutTheHeadOncePerPush) {
    Rig rig = MakeRig();
    auto& snap = rig.space->Object().AddComponent<SnapTurn>();
    snap.SetTurnAmount(45.0f);
    // The head is 0.5 m from the play space's origin. A 45 degree turn about that origin would
    // shift it by about 0.38 m, far beyond the tolerance.
    Device().SetPose(TrackedNode::Head, {0.4f, 1.7f, -0.3f}, Quat::Identity());
    Step();
    const Vec3 head = rig.head->GetTransform().Position();
    struct Push {
        float x;
        float yaw;  // degrees of the head after the push
    };
    // The turns add up from push to push: 45, 90, then back to 45. The stick returns to the centre
    // after each one, which readies the next turn.
    for (const Push push : {Push{1.0f, 45.0f}, Push{0.9f, 90.0f}, Push{-1.0f, 45.0f}}) {
        Device().SetStick(Handedness::Right, {push.x, 0.0f});
        Step(10);  // held out: one turn only
        Device().SetStick(Handedness::Right, {0.0f, 0.0f});
        Step();
        const Vec3 forward = rig.head->GetTransform().Forward();
        EXPECT_NEAR(SignedAngle(k_Forward, forward, k_Up), push.yaw, 0.01f);
        EXPECT_NEAR(Distance(rig.head->GetTransform().Position(), head), 0.0f, 1e-4f) << "turned about the head";
    }
    // A push that stops short of the press point does nothing.
    Device().SetStick(Handedness::Right, {0.4f, 0.0f});
    Step(5);
    EXPECT_NEAR(SignedAngle(k_Forward, rig.head->GetTransform().Forward(), k_Up), 45.0f, 0.01f);
}

TEST_F(LocomotionTest, ThePlaySpaceFacesAndPlacesTheHead) {
    Rig rig = MakeRig({3.0f, 0.0f, -2.0f});
    Device().SetPose(TrackedNode::Head, {0.5f, 1.6f, 0.3f}, Euler(10.0f, 30.0f, 0.0f));
    Step();
    rig.space->MatchHeadForward(k_Right);
    const Vec3 forward = rig.head->GetTransform().Forward();
    // The head is pitched by 10 degrees, so its forward is flattened before the yaw is measured.
    EXPECT_NEAR(SignedAngle(k_Forward, Vec3(forward.x, 0.0f, forward.z), k_Up), 90.0f, 0.01f);
    rig.space->MoveHeadTo({-1.0f, 1.6f, 5.0f});
    EXPECT_NEAR(Distance(rig.head->GetTransform().Position(), Vec3(-1.0f, 1.6f, 5.0f)), 0.0f, 1e-4f);
    // The height asked for equals the tracked 1.6 m, so the play space itself must stay on the
    // floor.
    EXPECT_NEAR(rig.space->GetTransform().Position().y, 0.0f, 1e-5f);
}

}  // namespace
}  // namespace eng::test
