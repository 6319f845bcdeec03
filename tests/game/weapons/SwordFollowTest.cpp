// A held longsword in the real physics world: it hangs still in the hand, comes into the hand when
// grabbed off it, settles after the hand jumps, stays in the hand through a snap turn and snaps back
// when it has been kept from the hand too long.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/math/Scalar.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"
#include "support/HeldItemScene.h"

namespace qm::test {
namespace {

using eng::Quat;
using eng::Vec3;

constexpr float k_Weight = 1.3f * 9.81f;  // N of the standard longsword

TEST(SwordFollow, StablePDIsStableAtAnyStepAndFlooredInFrequency) {
    // A zero or negative frequency is the slowest spring, not a dead or inverted one.
    const Vec3 e(0.2f, -0.1f, 0.05f);
    const Vec3 v(1.0f, 0.0f, -2.0f);
    const Vec3 floor = SwordPhysicsFollower::StablePD(e, v, 0.1f, 1.0f, k_HeldStep);
    for (float frequency : {0.0f, -3.0f, 0.05f}) {
        const Vec3 got = SwordPhysicsFollower::StablePD(e, v, frequency, 1.0f, k_HeldStep);
        EXPECT_FLOAT_EQ(got.x, floor.x) << frequency;
        EXPECT_FLOAT_EQ(got.z, floor.z) << frequency;
    }
    // A point mass driven by it comes to rest on the goal without passing it, at the game's step
    // and at a step ten times too long for an explicit spring of 14 Hz.
    for (float dt : {k_HeldStep, 0.1f}) {
        float x = 0.3f;
        float vel = 0.0f;
        float nearest = x;
        for (int i = 0; i < 400; ++i) {
            vel += SwordPhysicsFollower::StablePD(Vec3(-x, 0, 0), Vec3(-vel, 0, 0), 14.0f, 1.0f, dt).x * dt;
            x += vel * dt;
            nearest = std::min(nearest, x);
        }
        EXPECT_GT(nearest, -1e-4f) << dt;
        EXPECT_NEAR(x, 0.0f, 1e-4f) << dt;
    }
}

struct HangCase {
    const char* name;
    float maxForce;       // N
    float expectedForce;  // N straight up
};

class HangsInTheHand : public ::testing::TestWithParam<HangCase> {};

TEST_P(HangsInTheHand, HoldingStillCostsOnlyTheWeightWithinTheLimit) {
    SwordHandlingConfig cfg;
    cfg.maxForce = GetParam().maxForce;
    HeldItemScene scene(cfg);
    scene.Step();
    // On the goal, the spring has nothing to do: the force is the weight, or the limit below it.
    EXPECT_NEAR(scene.follower->LastForce().x, 0.0f, 1e-3f);
    EXPECT_NEAR(scene.follower->LastForce().y, GetParam().expectedForce, 0.02f);
    EXPECT_NEAR(scene.follower->LastForce().z, 0.0f, 1e-3f);
    if (GetParam().maxForce < k_Weight) return;
    scene.Step(90);
    EXPECT_LT(scene.PositionError(), 1e-3f);
    EXPECT_LT(scene.AngleError(), 0.1f);
    EXPECT_LT(eng::Length(scene.body->Velocity()), 0.01f);
    EXPECT_LT(eng::Length(scene.follower->LastTorque()), 0.01f);
    EXPECT_FALSE(scene.follower->TwoHanded());
}

INSTANTIATE_TEST_SUITE_P(Limits, HangsInTheHand,
                         ::testing::Values(HangCase{"Default", 450.0f, k_Weight}, HangCase{"Weak", 5.0f, 5.0f}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(SwordFollow, AnItemGrabbedOffTheHandComesInWithoutOvershoot) {
    HeldItemScene scene;
    scene.Step(10);
    // The hand takes hold 0.3 m to the side of the sword, as when picking it up.
    scene.rightHand->GetTransform().SetLocalPosition(HeldItemScene::k_HandStart + Vec3(0.3f, 0, 0));
    scene.follower->Hold(&scene.rightHand->GetTransform(), Hand::Right);
    int within = -1;
    float farthest = 0.0f;
    for (int i = 1; i <= 30; ++i) {
        scene.Step();
        farthest = std::max(farthest, scene.body->Position().x);
        if (within < 0 && scene.PositionError() < 0.01f) within = i;
    }
    EXPECT_GT(within, 0);
    EXPECT_LE(within, 8);
    EXPECT_LT(farthest, 0.3f + 1e-3f);
    EXPECT_LT(scene.PositionError(), 1e-3f);
}

TEST(SwordFollow, AHandJumpWhileHeldSettlesWithoutRinging) {
    HeldItemScene scene;
    scene.Step(10);
    scene.rightHand->GetTransform().SetLocalPosition(HeldItemScene::k_HandStart + Vec3(0.3f, 0, 0));
    // The hand's sampled velocity takes the jump for a fast move, so the sword runs past the hand
    // once; it must then come back in and stay, not swing to and fro.
    int within = -1;
    float farthest = 0.0f;
    float worstAfter = 0.0f;
    for (int i = 1; i <= 40; ++i) {
        scene.Step();
        farthest = std::max(farthest, scene.body->Position().x);
        if (within < 0 && scene.PositionError() < 0.01f) within = i;
        if (within > 0) worstAfter = std::max(worstAfter, scene.PositionError());
    }
    EXPECT_GT(within, 0);
    EXPECT_LE(within, 12);
    EXPECT_LT(farthest, 0.3f + 0.1f);
    EXPECT_LT(worstAfter, 0.01f);
}

class SnapTurn : public ::testing::TestWithParam<bool> {};

TEST_P(SnapTurn, TheSwordKeepsItsPlaceInTheHand) {
    const bool twoHanded = GetParam();
    HeldItemScene scene;
    scene.rig->GetTransform().SetPosition(Vec3(1.0f, 0.0f, 2.0f));
    scene.follower->Teleport(scene.Goal());
    constexpr float k_SupportY = 0.35f;  // m up the blade
    if (twoHanded) {
        const ItemPose goal = scene.Goal();
        scene.leftHand->GetTransform().SetPosition(goal.position + goal.rotation * Vec3(0, k_SupportY, 0));
        scene.follower->SetSupport(&scene.leftHand->GetTransform(), Hand::Left, k_SupportY);
        ASSERT_TRUE(scene.follower->TwoHanded());
    }
    scene.Step(30);
    ASSERT_LT(scene.PositionError(), 2e-3f);
    scene.follower->ConsumeTeleport();

    // Turn the rig 45 degrees about its own origin, as a snap turn does.
    const Vec3 pivot = scene.rig->GetTransform().Position();
    const Quat r = eng::AngleAxis(45.0f, eng::k_Up);
    const Vec3 handBefore = scene.rightHand->GetTransform().Position();
    scene.rig->GetTransform().SetRotation(r);
    ASSERT_GT(eng::Distance(scene.rightHand->GetTransform().Position(), handBefore), 0.2f);
    scene.follower->ApplyRigJump(r, pivot - r * pivot);
    EXPECT_TRUE(scene.follower->ConsumeTeleport());
    EXPECT_LT(scene.PositionError(), 2e-3f);

    float worst = 0.0f;
    float worstAngle = 0.0f;
    for (int i = 0; i < 30; ++i) {
        scene.Step();
        worst = std::max(worst, scene.PositionError());
        worstAngle = std::max(worstAngle, scene.AngleError());
    }
    EXPECT_LT(worst, 5e-3f);
    EXPECT_LT(worstAngle, 1.0f);
    EXPECT_EQ(scene.follower->TwoHanded(), twoHanded);
}

INSTANTIATE_TEST_SUITE_P(Grips, SnapTurn, ::testing::Bool(),
                         [](const auto& param) { return std::string(param.param ? "TwoHanded" : "OneHanded"); });

// A thick wall beside the sword; the hand passes through it and the sword cannot.
struct TrappedScene : HeldItemScene {
    TrappedScene() {
        eng::GameObject& wall = eng::GameObject::Create("wall");
        wall.GetTransform().SetPosition(Vec3(0.45f, 1.2f, 0.8f));
        wall.AddComponent<eng::BoxCollider>().SetSize(Vec3(0.3f, 2.0f, 2.0f));
    }
    void HandBehindWall() { rightHand->GetTransform().SetLocalPosition(k_HandStart + Vec3(1.0f, 0, 0)); }
    void HandBack() { rightHand->GetTransform().SetLocalPosition(k_HandStart); }
};

TEST(SwordFollow, ASwordKeptFromTheHandTooLongSnapsBack) {
    TrappedScene scene;
    scene.Step(10);
    scene.follower->ConsumeTeleport();
    scene.HandBehindWall();
    int firstFar = -1;
    int snapped = -1;
    for (int i = 1; i <= 60 && snapped < 0; ++i) {
        scene.Step();
        if (firstFar < 0 && scene.follower->Separation() > 0.6f) firstFar = i;
        if (scene.follower->ConsumeTeleport()) snapped = i;
        if (snapped < 0) {
            ASSERT_LT(scene.body->Position().x, 0.3f) << "the wall let the sword through at " << i;
        }
    }
    ASSERT_GT(firstFar, 0);
    ASSERT_GT(snapped, 0);
    // 0.4 s of steps beyond 0.6 m, counting the step that found it so.
    EXPECT_NEAR((snapped - firstFar + 1) * k_HeldStep, 0.4f, 1.5f * k_HeldStep);
    EXPECT_LT(scene.PositionError(), 0.01f);
    EXPECT_EQ(scene.follower->LastForce(), Vec3(0.0f));
}

TEST(SwordFollow, ComingBackInsideStartsTheBreakTimeAfresh) {
    TrappedScene scene;
    scene.Step(10);
    scene.follower->ConsumeTeleport();
    // Two spells of 0.3 s away make more than the break time, but not in one.
    for (int spell = 0; spell < 2; ++spell) {
        scene.HandBehindWall();
        for (int i = 0; i < 27; ++i) {
            scene.Step();
            ASSERT_FALSE(scene.follower->ConsumeTeleport()) << spell << " " << i;
        }
        EXPECT_GT(scene.follower->Separation(), 0.6f);
        scene.HandBack();
        scene.Step(30);
        EXPECT_LT(scene.PositionError(), 0.01f);
    }
    EXPECT_FALSE(scene.follower->ConsumeTeleport());
}

// A hand that starts to move and turn at a steady rate: after the same stretch of game time the
// smoothed velocities are the same share of the true ones whatever the frame rate, so a display
// that runs slower (or a long frame) does not leave the blade slower.
TEST(SwordFollow, TheHandVelocityEstimateDoesNotDependOnTheFrameRate) {
    constexpr float k_Window = 1.0f / 30.0f;  // s the hand moves before the estimate is read
    const Vec3 velocity{1.5f, -0.4f, 0.8f};   // m/s
    constexpr float k_Spin = 3.0f;            // rad/s about the vertical
    const float share = 1.0f - std::exp(-k_Window / SwordPhysicsFollower::k_TargetVelocityTime);
    for (const int rate : {30, 60, 90, 180}) {
        SCOPED_TRACE(rate);
        HeldItemScene scene;
        scene.Step(10);
        eng::Transform& hand = scene.rightHand->GetTransform();
        const double start = eng::Time::Now();
        const double frame = 1.0 / rate;
        const int frames = static_cast<int>(std::lround(k_Window * rate));
        for (int i = 1; i <= frames; ++i) {
            // The hand stands where it is at the end of the frame about to run.
            const float t = static_cast<float>(eng::Time::Now() + frame - start);
            hand.SetLocalPosition(HeldItemScene::k_HandStart + velocity * t);
            hand.SetLocalRotation(eng::Euler(0.0f, eng::k_RadToDeg * k_Spin * t, 0.0f));
            eng::Application::StepFrame(frame);
        }
        ASSERT_NEAR(eng::Time::Now() - start, k_Window, 1e-5);
        const Vec3 v = scene.follower->TargetVelocity();
        const Vec3 w = scene.follower->TargetAngularVelocity();
        EXPECT_NEAR(v.x, share * velocity.x, 2e-3f);
        EXPECT_NEAR(v.y, share * velocity.y, 2e-3f);
        EXPECT_NEAR(v.z, share * velocity.z, 2e-3f);
        EXPECT_NEAR(w.x, 0.0f, 2e-3f);
        EXPECT_NEAR(w.y, share * k_Spin, 4e-3f);
        EXPECT_NEAR(w.z, 0.0f, 2e-3f);
    }
}

}  // namespace
}  // namespace qm::test
