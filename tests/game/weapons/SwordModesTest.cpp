// The follower's modes and the things that act on a held item besides its hand: the second hand,
// weakening and someone else's pull.

#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Scene.h"
#include "support/HeldItemScene.h"

namespace qm::test {
namespace {

using eng::Quat;
using eng::Vec3;

TEST(SwordModes, HolsterHoldReleaseAndALostHand) {
    HeldItemScene scene;
    SwordPhysicsFollower& f = *scene.follower;
    // On the holster the body is kinematic and goes where the holster goes, step by step.
    const ItemPose hip{Vec3(0.2f, 0.9f, 0.0f), eng::AngleAxis(30.0f, eng::k_Right)};
    f.Holster(hip);
    EXPECT_EQ(f.CurrentMode(), SwordPhysicsFollower::Mode::Holstered);
    EXPECT_EQ(f.HeldHand(), Hand::None);
    EXPECT_TRUE(scene.body->IsKinematic());
    EXPECT_TRUE(f.ConsumeTeleport());
    EXPECT_FALSE(f.ConsumeTeleport());
    f.SetHolsterPose(ItemPose{hip.position + Vec3(0.5f, 0, 0), hip.rotation});
    scene.Step();
    EXPECT_NEAR(scene.body->Position().x, 0.7f, 1e-4f);
    EXPECT_FALSE(f.ConsumeTeleport());
    // A rig jump carries the holstered item along.
    f.ApplyRigJump(Quat::Identity(), Vec3(0, 0, 1.0f));
    EXPECT_NEAR(scene.body->Position().z, 1.0f, 1e-4f);
    EXPECT_TRUE(f.ConsumeTeleport());

    // Drawn, it is dynamic again and comes to the hand.
    f.Hold(&scene.rightHand->GetTransform(), Hand::Right);
    EXPECT_FALSE(scene.body->IsKinematic());
    EXPECT_TRUE(scene.body->UseGravity());
    scene.Step(60);
    EXPECT_LT(scene.PositionError(), 0.01f);

    // A support hand equal to the holding hand is no support.
    f.SetSupport(&scene.rightHand->GetTransform(), Hand::Right, 0.3f);
    EXPECT_FALSE(f.TwoHanded());

    // Let go, it falls and a rig jump leaves it where it flies.
    f.Release();
    EXPECT_EQ(f.CurrentMode(), SwordPhysicsFollower::Mode::Free);
    scene.Step(10);
    EXPECT_LT(scene.body->Velocity().y, -0.5f);
    EXPECT_EQ(f.Separation(), 0.0f);
    const Vec3 flying = scene.body->Position();
    f.ApplyRigJump(eng::AngleAxis(90.0f, eng::k_Up), Vec3(3.0f, 0, 0));
    EXPECT_EQ(scene.body->Position(), flying);
    EXPECT_FALSE(f.ConsumeTeleport());
    // Releasing what is not held changes nothing, and a support needs a held item.
    f.Release();
    f.SetSupport(&scene.leftHand->GetTransform(), Hand::Left, 0.3f);
    EXPECT_EQ(f.SupportHand(), Hand::None);

    // Held by a hand that goes away, the item is let go.
    f.Hold(&scene.leftHand->GetTransform(), Hand::Left);
    eng::Scene::Destroy(*scene.leftHand);
    scene.Step(2);
    EXPECT_EQ(f.CurrentMode(), SwordPhysicsFollower::Mode::Free);
    EXPECT_EQ(f.HeldHand(), Hand::None);
}

struct SupportCase {
    const char* name;
    Vec3 offset;  // of the support hand from the main hand's point, in the item's frame
    float localY;
    bool turns;
};

class SupportHand : public ::testing::TestWithParam<SupportCase> {};

TEST_P(SupportHand, TurnsTheItemOnlyFromFarEnoughAlongItAndAlwaysAddsForce) {
    const SupportCase& c = GetParam();
    auto placeSupport = [&c](HeldItemScene& scene) {
        const ItemPose goal = scene.Goal();
        const Vec3 mainPoint = goal.position + goal.rotation * scene.follower->HandPointLocal();
        scene.leftHand->GetTransform().SetPosition(mainPoint + goal.rotation * c.offset);
        scene.follower->SetSupport(&scene.leftHand->GetTransform(), Hand::Left, c.localY);
        ASSERT_TRUE(scene.follower->TwoHanded());
    };
    {
        HeldItemScene scene;
        placeSupport(scene);
        const ItemPose goal = scene.Goal();
        const Vec3 mainPoint = goal.position + goal.rotation * scene.follower->HandPointLocal();
        scene.Step(45);
        const Vec3 axis = scene.body->Rotation() * eng::k_Up;
        const Vec3 towardSupport = scene.leftHand->GetTransform().Position() - mainPoint;
        if (c.turns) {
            // The item's axis runs from the main hand toward a support above it, away from one below.
            const float sign = c.localY < scene.follower->GripLocalY() ? -1.0f : 1.0f;
            EXPECT_LT(eng::AngleBetween(axis, sign * towardSupport), 2.0f);
            // It turned about the main hand, which still holds the same point of it.
            const Vec3 held = scene.body->Position() + scene.body->Rotation() * scene.follower->HandPointLocal();
            EXPECT_LT(eng::Distance(held, mainPoint), 5e-3f);
        } else {
            EXPECT_LT(scene.AngleError(), 0.5f);
        }
    }
    {
        // With a force limit below the weight the limit always binds, and grows with the support.
        SwordHandlingConfig cfg;
        cfg.maxForce = 8.0f;
        HeldItemScene scene(cfg);
        placeSupport(scene);
        scene.Step(20);  // past the support's blend time
        EXPECT_NEAR(eng::Length(scene.follower->LastForce()), 8.0f * (1.0f + cfg.supportForce), 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, SupportHand,
                         ::testing::Values(SupportCase{"FarUpAndAside", Vec3(0.15f, 0.3f, 0.0f), 0.33f, true},
                                           SupportCase{"FarBelowAndAside", Vec3(0.0f, -0.25f, 0.12f), -0.28f, true},
                                           SupportCase{"TooClose", Vec3(0.03f, 0.05f, 0.0f), 0.06f, false},
                                           SupportCase{"SameHeightAlongTheItem", Vec3(0.2f, 0.02f, 0.0f), 0.04f,
                                                       false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(SwordModes, WeakeningKeepsTheWeakerScaleAndTheLaterEnd) {
    HeldItemScene scene;
    SwordPhysicsFollower& f = *scene.follower;
    const double start = eng::Time::Now();
    f.Weaken(0.2f, 1.0f);
    f.Weaken(0.5f, 0.3f);
    scene.Step(45);
    EXPECT_FLOAT_EQ(f.StrengthScale(), 0.2f);
    // Weakened, the sword cannot bear more than a fifth of the force limit.
    scene.rightHand->GetTransform().SetLocalPosition(HeldItemScene::k_HandStart + Vec3(0.4f, 0, 0));
    scene.Step();
    EXPECT_NEAR(eng::Length(f.LastForce()), 0.2f * 450.0f, 1e-2f);
    while (eng::Time::Now() < start + 1.0 - 1e-6) {
        EXPECT_FLOAT_EQ(f.StrengthScale(), 0.2f);
        scene.Step();
    }
    scene.Step();
    EXPECT_FLOAT_EQ(f.StrengthScale(), 1.0f);
    // A weak arm counts for at least a tenth of its strength.
    f.SetArmStrength(0.0f);
    scene.rightHand->GetTransform().SetLocalPosition(HeldItemScene::k_HandStart);
    scene.Step();
    EXPECT_NEAR(eng::Length(f.LastForce()), 0.1f * 450.0f, 1e-2f);
}

struct PullCase {
    const char* name;
    float force;  // N
    bool pulls;
};

class OutsideHold : public ::testing::TestWithParam<PullCase> {};

TEST_P(OutsideHold, PullsThePointForAMomentWithinItsForce) {
    HeldItemScene scene;
    SwordPhysicsFollower& f = *scene.follower;
    scene.Step(10);
    const float tipY = 0.9f;
    const Vec3 tip = scene.body->Position() + scene.body->Rotation() * Vec3(0, tipY, 0);
    const Vec3 anchor = tip + Vec3(0.0f, 0.3f, 0.0f);
    f.HoldBy(anchor, tipY, GetParam().force);
    EXPECT_TRUE(f.HeldByOther());
    scene.Step(9);
    const Vec3 pulledTip = scene.body->Position() + scene.body->Rotation() * Vec3(0, tipY, 0);
    if (GetParam().pulls) {
        EXPECT_GT(pulledTip.y - tip.y, 0.02f);
    } else {
        EXPECT_LT(eng::Distance(pulledTip, tip), 1e-3f);
    }
    // The hold lapses after 0.2 s and the hand brings the sword back.
    scene.Step(20);
    EXPECT_FALSE(f.HeldByOther());
    scene.Step(30);
    EXPECT_LT(scene.PositionError(), 2e-3f);
}

INSTANTIATE_TEST_SUITE_P(Forces, OutsideHold,
                         ::testing::Values(PullCase{"Strong", 300.0f, true}, PullCase{"Negative", -50.0f, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(SwordModes, AGripShiftMovesTheHandAlongTheItem) {
    HeldItemScene scene;
    SwordPhysicsFollower& f = *scene.follower;
    const float baseY = f.GripLocalY();
    f.SetGripShift(0.2f);
    EXPECT_NEAR(f.GripLocalY(), baseY + 0.2f, 1e-5f);
    // The hand drawn on the item at its target sits where the hand is.
    const Vec3 hand = scene.rightHand->GetTransform().Position();
    const Quat handRot = scene.rightHand->GetTransform().Rotation();
    const ItemPose shown = SwordPhysicsFollower::HandPoseFor(f.SwordPoseFor(hand, handRot), f.GripOffset());
    EXPECT_LT(eng::Distance(shown.position, hand), 1e-5f);
    EXPECT_LT(eng::Angle(shown.rotation, handRot), 0.01f);
    scene.Step(60);
    const GripPose measured = f.GripFor(hand, handRot);
    EXPECT_LT(eng::Distance(measured.position, f.GripOffset().position), 2e-3f);
    f.ResetGripShift();
    EXPECT_NEAR(f.GripLocalY(), baseY, 1e-6f);
}

}  // namespace
}  // namespace qm::test
