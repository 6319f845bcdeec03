// The scripted body: turning and walking toward its target, its hand poses and attack cycle, and
// what it reports before it is placed.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "game/config/AvatarConfig.h"
#include "game/core/Layers.h"
#include "game/player/ScriptedPoseSource.h"

namespace qm::test {
namespace {

using Mode = ScriptedPoseSource::Mode;
constexpr float k_Frame = 1.0f / 90.0f;

class ScriptedPoseSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        eng::Application::StartUp();
        m_Source = &eng::GameObject::Create("Bot").AddComponent<ScriptedPoseSource>();
        eng::Application::StepFrame(k_Frame);
    }
    void TearDown() override {
        eng::Application::ShutDown();
        eng::ResetProcessState();
    }
    ScriptedPoseSource& Source() { return *m_Source; }
    // The lambda copies the position, so the provider stays valid after this call returns and
    // keeps giving the same point until it is replaced.
    void Target(eng::Vec3 at) {
        Source().targetProvider = [at]() -> std::optional<eng::Vec3> { return at; };
    }
    // Ticks the source directly instead of stepping the whole engine. The frame count is rounded,
    // because a quotient such as 44.9999 cut down to 44 would lose a frame.
    void Run(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds / k_Frame));
        for (int i = 0; i < frames; ++i) Source().Tick(k_Frame);
    }

private:
    ScriptedPoseSource* m_Source = nullptr;
};

// At 180 degrees a second the first 0.5 s gives 90 degrees. The next 0.6 s would allow 108 with
// only 90 left to turn, so the second check catches a turn that overshoots.
TEST_F(ScriptedPoseSourceTest, ATargetBehindTurnsTheBodyAtHalfATurnASecond) {
    Source().Place({0.0f, 0.0f, 0.0f}, 0.0f);
    Target({0.0f, 1.7f, -4.0f});
    Run(0.5f);
    EXPECT_NEAR(Source().Yaw(), 90.0f, 0.01f);
    Run(0.6f);
    // The absolute value is compared because 180 and -180 are the same heading, and a target
    // straight behind may be reached from either side.
    EXPECT_NEAR(std::fabs(Source().Yaw()), 180.0f, 1e-4f) << "ends exactly on the target's heading";
    EXPECT_EQ(Source().Feet(), eng::Vec3(0.0f)) << "not approaching: no walking";
}

TEST_F(ScriptedPoseSourceTest, WalkingStopsAtTheApproachDistance) {
    struct Case {
        float start;  // m to the target
        float moved;  // m walked in one second
    };
    // The body stops 0.9 m short and walks 1.2 m/s: from 3.0 m the speed is the limit, from 1.5 m
    // the remaining 0.6 m is, and at 0.9 m there is nothing to walk.
    for (const Case& c : {Case{0.9f, 0.0f}, Case{3.0f, 1.2f}, Case{1.5f, 0.6f}}) {
        Source().approachTarget = true;
        Source().Place({2.0f, 0.5f, 1.0f}, 0.0f);
        Target({2.0f + c.start, 1.7f, 1.0f});
        // One tick of a whole second, so the stop must hold within a single long step and not just
        // over many small ones.
        Source().Tick(1.0f);
        EXPECT_NEAR(Source().Feet().x - 2.0f, c.moved, 1e-5f) << c.start;
        EXPECT_FLOAT_EQ(Source().Feet().y, 0.5f);
        EXPECT_FLOAT_EQ(Source().FloorY(), 0.5f);
    }
}

TEST_F(ScriptedPoseSourceTest, TheAttackRunsOnlyWithinReachAndSweepsStraightAheadMidSwing) {
    Source().SetMode(Mode::Attack);
    const eng::Vec3 shoulder{0.18f, 1.42f, 0.0f};
    // Comes to (0.06, 1.20, 0.36): in front of the chest, a little right of the middle.
    const eng::Vec3 guard = shoulder + eng::Vec3(-0.12f, -0.22f, 0.36f);
    // The sweep turns about a point slightly below and inside the shoulder, with the hand 0.45 m
    // out and tilted a little down, which gives about (0.13, 1.31, 0.45).
    const eng::Vec3 ahead = shoulder + eng::Vec3(-0.05f, -0.07f, 0.0f) + 0.45f * eng::Normalized({0.0f, -0.08f, 1.0f});
    struct Case {
        float distance;
        eng::Vec3 hand;
    };
    // The two distances bracket the reach: 1.6 m must still start the swing and 1.7 m must not.
    for (const Case& c : {Case{1.7f, guard}, Case{1.6f, ahead}}) {
        Source().Place(eng::Vec3(0.0f), 0.0f);
        Target({0.0f, 1.7f, c.distance});
        Source().Tick(0.62f);  // 0.12 s into the 0.24 s swing: half way, at 0 degrees
        const TrackedPoint right = Source().GetHand(Hand::Right);
        EXPECT_NEAR(eng::Distance(right.position, c.hand), 0.0f, 1e-4f) << c.distance;
    }
    // Mid-swing the blade looks along the sweep's direction, straight ahead.
    const eng::Vec3 blade = Source().GetHand(Hand::Right).rotation * eng::k_Forward;
    EXPECT_GT(blade.z, 0.99f);
}

// The target is about 1.12 m away, within reach, and lies some 3 degrees off the starting yaw, so
// the body also turns a little while the hand moves.
TEST_F(ScriptedPoseSourceTest, AWholeCycleMovesTheHandWithoutJumps) {
    Source().SetMode(Mode::Attack);
    Source().Place({1.0f, 0.0f, -2.0f}, 30.0f);
    Target({1.5f, 1.7f, -1.0f});
    // Rounds to a single frame, which gives the hand a first pose to measure from.
    Run(0.01f);
    eng::Vec3 last = Source().GetHand(Hand::Right).position;
    float largest = 0.0f;
    float farthestAhead = 0.0f;
    // Runs for about 4.8 s, so a 2.4 s cycle is also followed across the seam where it starts
    // again.
    for (int i = 0; i < static_cast<int>(2.4f / k_Frame) * 2; ++i) {
        Source().Tick(k_Frame);
        const TrackedPoint hand = Source().GetHand(Hand::Right);
        ASSERT_TRUE(eng::IsFinite(hand.position) && eng::IsFinite(hand.rotation));
        largest = std::max(largest, eng::Distance(hand.position, last));
        // Measured from the head and not along an axis, so it holds whatever way the body faces.
        farthestAhead = std::max(farthestAhead, eng::Distance(hand.position, Source().GetHead().position));
        last = hand.position;
    }
    // The swing covers 1.2 m of arc in 0.24 s, about 5 cm a frame; a seam between phases is more.
    EXPECT_LT(largest, 0.08f);
    EXPECT_GT(farthestAhead, 0.45f) << "the hand did swing out";
}

TEST_F(ScriptedPoseSourceTest, AHandSentToANewPoseTravelsThereNoFasterThanAHand) {
    // The wanted pose jumps twice: an opponent steps into reach in the middle of the swing, then
    // the attack is dropped for the resting pose.
    Source().SetMode(Mode::Attack);
    Source().Place(eng::Vec3(0.0f), 0.0f);
    // At 3 m the target is out of reach, so the hand is still in guard when the clock enters the
    // swing at 0.5 s.
    Target({0.0f, 1.7f, 3.0f});
    Run(0.6f);
    // The farthest the hand may travel in one frame, in metres.
    const float allowance = ScriptedPoseSource::k_HandSpeedLimit * k_Frame;
    for (const bool rest : {false, true}) {
        if (rest) {
            Source().SetMode(Mode::Idle);
        } else {
            // Now in reach with the clock at 0.6 s, so the wanted pose changes at once from guard
            // to a point about 0.1 s into the swing.
            Target({0.0f, 1.7f, 1.0f});
        }
        eng::Vec3 last = Source().GetHand(Hand::Right).position;
        float first = 0.0f;
        float largest = 0.0f;
        for (int i = 0; i < 30; ++i) {
            Source().Tick(k_Frame);
            const eng::Vec3 hand = Source().GetHand(Hand::Right).position;
            if (i == 0) first = eng::Distance(hand, last);
            largest = std::max(largest, eng::Distance(hand, last));
            last = hand;
        }
        // The first step must equal the allowance, not merely stay under it: the wanted pose is
        // farther off than one frame's travel, so a hand that lagged more than the limit demands
        // would fail too.
        EXPECT_NEAR(first, allowance, 1e-4f) << (rest ? "to rest" : "into the swing") << ": held back, not jumped";
        EXPECT_LE(largest, allowance + 1e-4f);
    }
    // Left alone, the hand arrives at the resting pose.
    EXPECT_NEAR(eng::Distance(Source().GetHand(Hand::Right).position, eng::Vec3(0.26f, 0.96f, 0.12f)), 0.0f, 1e-4f);
}

TEST_F(ScriptedPoseSourceTest, TheBodyWalksAroundCoverInsteadOfThroughIt) {
    // A low wall turned across the way to the target; the body slides along it and round its end.
    eng::GameObject& wall = eng::GameObject::Create("Wall");
    wall.SetLayer(Layers::Default);
    // The wall stands on the floor, 1.1 m high, and its centre lies on the straight line from the
    // start to the target.
    wall.GetTransform().SetPositionAndRotation({0.0f, 0.55f, 2.0f}, eng::Euler(0.0f, 45.0f, 0.0f));
    wall.AddComponent<eng::BoxCollider>().SetSize({3.2f, 1.1f, 0.6f});
    // A frame is run after the collider is added and before the walk begins, so the queries below
    // have a wall to find.
    eng::Application::StepFrame(k_Frame);
    Source().approachTarget = true;
    Source().walkSpeed = 2.5f;
    Source().Place(eng::Vec3(0.0f), 0.0f);
    const eng::Vec3 target{0.0f, 1.7f, 4.5f};
    Target(target);
    std::array<eng::Collider*, 4> touched{};
    int inside = 0;
    // The straight way is 3.6 m, under 1.5 s at this speed; 6 s leaves ample time for the detour.
    for (int i = 0; i < static_cast<int>(6.0f / k_Frame); ++i) {
        Source().Tick(k_Frame);
        const eng::Vec3 probe = Source().Feet() + eng::k_Up * ScriptedPoseSource::k_ProbeHeight;
        // The test sphere is a tenth smaller than the body's own probe, so sliding along the wall
        // does not count as standing in it.
        inside += eng::Physics::OverlapSphere(probe, ScriptedPoseSource::k_ProbeRadius * 0.9f, touched);
    }
    EXPECT_EQ(inside, 0) << "frames the body stood in the wall";
    const eng::Vec3 feet = Source().Feet();
    EXPECT_NEAR(std::hypot(target.x - feet.x, target.z - feet.z), Source().approachDistance, 1e-3f);
}

TEST_F(ScriptedPoseSourceTest, TheShieldModeRaisesTheLeftHandAndGuardLowersIt) {
    // At yaw 90 a body offset (x, z) lands at world (z, -x), so offsets with their axes mixed up
    // would not pass.
    Source().Place(eng::Vec3(0.0f), 90.0f);
    Source().SetMode(Mode::Shield);
    Run(0.2f);
    const TrackedPoint raised = Source().GetHand(Hand::Left);
    // Facing +x: the body's (x, z) offsets (-0.2, 0.34) land at world (0.34, 0.2).
    EXPECT_NEAR(eng::Distance(raised.position, eng::Vec3(0.34f, 1.2f, 0.2f)), 0.0f, 1e-4f);
    EXPECT_GT((raised.rotation * eng::k_Forward).y, 0.99f) << "the shield's face looks up the arm";
    EXPECT_EQ(Source().GetFingerInput(Hand::Left).grip, 1.0f);
    Source().SetMode(Mode::Guard);
    Run(0.2f);
    // In body terms this is 0.25 m to the left and 0.04 m forward at 0.9 m height: the arm hangs
    // at the side once the shield is gone.
    EXPECT_NEAR(eng::Distance(Source().GetHand(Hand::Left).position, eng::Vec3(0.04f, 0.9f, 0.25f)), 0.0f, 1e-4f);
    EXPECT_FALSE(Source().holdShield);
}

// The body is not placed here, so finger input must not depend on a valid pose. The sword closes
// the right hand alone; the left keeps its loose 0.25.
TEST_F(ScriptedPoseSourceTest, FingersCurlOnlyAroundWhatIsHeld) {
    Source().holdSword = false;
    const FingerInput empty = Source().GetFingerInput(Hand::Right);
    EXPECT_FLOAT_EQ(empty.grip, 0.25f);
    EXPECT_FLOAT_EQ(empty.trigger, 0.15f);
    Source().holdSword = true;
    EXPECT_FLOAT_EQ(Source().GetFingerInput(Hand::Right).trigger, 1.0f);
    EXPECT_FLOAT_EQ(Source().GetFingerInput(Hand::Left).grip, 0.25f);
}

TEST_F(ScriptedPoseSourceTest, BeforePlacingNothingIsValidAndABadCycleStaysInGuard) {
    EXPECT_FALSE(Source().IsValid());
    EXPECT_FALSE(Source().GetHead().tracked);
    EXPECT_FALSE(Source().GetHand(Hand::Left).tracked);
    Source().Tick(1.0f);
    EXPECT_FLOAT_EQ(Source().Clock(), 0.0f) << "an unplaced body does not run";
    // The attach point must exist even while the poses are still reported as untracked.
    eng::Transform* attach = Source().GetHandAttach(Hand::Right);
    ASSERT_NE(attach, nullptr);
    EXPECT_EQ(attach->Object().Name(), ScriptedPoseSource::k_RightHandName);

    // A cycle of no length would divide by zero; the hand waits in guard instead.
    Source().SetMode(Mode::Attack);
    Source().attackPeriod = 0.0f;
    Source().Place(eng::Vec3(0.0f), 0.0f);
    Target({0.0f, 1.7f, 1.0f});
    Source().Tick(0.3f);
    const eng::Vec3 guard = eng::Vec3(0.18f, 1.42f, 0.0f) + eng::Vec3(-0.12f, -0.22f, 0.36f);
    EXPECT_NEAR(eng::Distance(Source().GetHand(Hand::Right).position, guard), 0.0f, 1e-4f);
    // Without a target the body stands and never attacks.
    Source().attackPeriod = 2.4f;
    // With the period restored, the next tick brings the clock to 0.6 s, inside the swing. Only
    // the missing target can hold the hand in guard now.
    Source().targetProvider = nullptr;
    Source().Tick(0.3f);
    EXPECT_NEAR(eng::Distance(Source().GetHand(Hand::Right).position, guard), 0.0f, 1e-4f);
    const TrackedPoint head = Source().GetHead();
    EXPECT_TRUE(head.tracked);
    // The head bobs by up to 1 cm as the clock runs. After two ticks of 0.3 s it is 0.01 *
    // sin(1.02), about 8.5 mm above eye height, which also shows that the clock ran on with the
    // zero period.
    EXPECT_NEAR(head.position.y, ScriptedPoseSource::k_EyeHeight + 0.01f * std::sin(1.7f * 0.6f), 1e-5f);
}

}  // namespace
}  // namespace qm::test
