// The bare hands of the game's rig as bodies: they push props, stop at walls and bend the shown
// hand toward themselves, and a walk shoves loose bodies along.

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "PropScene.h"
#include "engine/interaction/CharacterCapsule.h"
#include "engine/math/Scalar.h"
#include "engine/render/Renderer.h"

namespace qm::test {
namespace {

using eng::Vec3;

class HandsTest : public PropScene {};

TEST_F(HandsTest, ABareHandPushesAPropAndIsStoppedByAWall) {
    Build(Vec3(-0.3f, 1.1f, -0.6f), Vec3(-0.4f, 0.15f, 0.55f));
    PhysProp& bucket = Prop("Bucket", Vec3(0.0f, 0.15f, 0.55f));
    Solid(Vec3(0.0f, 1.0f, 2.0f), Vec3(4.0f, 2.0f, 0.2f), PhysMat::Stone);  // its face at z = 1.9
    Step(10);
    ASSERT_TRUE(Hands().IsPhysical(Hand::Right));
    const float startX = bucket.Drive()->body->Position().x;
    // Sweep the hand sideways along the floor, through where the bucket stands.
    for (int i = 1; i <= 50; ++i) {
        SetHand(Hand::Right, Vec3(-0.4f + 0.02f * static_cast<float>(i), 0.15f, 0.55f));
        Step();
    }
    EXPECT_GT(bucket.Drive()->body->Position().x, startX + 0.4f) << "the hand pushed the bucket ahead of it";
    // Then forward and 30 cm into the wall.
    for (int i = 1; i <= 40; ++i) {
        SetHand(Hand::Right, Vec3(0.6f, 0.6f, 0.55f + 0.04f * static_cast<float>(i)));
        Step();
    }
    Step(20);
    ItemPose hand;
    ASSERT_TRUE(Hands().TryGetPose(Hand::Right, hand));
    // The box's front reaches 11.75 cm ahead of the body's origin.
    EXPECT_LT(hand.position.z, 1.9f - 0.11f) << "the hand stops at the wall's face";
    EXPECT_GT(hand.position.z, 1.9f - 0.14f);
    EXPECT_GT(Hands().Separation(Hand::Right), 0.3f);
    EXPECT_TRUE(Rig().rightGhost->Enabled()) << "the real controller shows as a ghost";
    EXPECT_FALSE(Rig().leftGhost->Enabled());

    // Pulled back out of the wall, the hand catches up and the ghost goes.
    SetHand(Hand::Right, Vec3(0.0f, 1.0f, 1.0f));
    Step(60);
    EXPECT_LT(Hands().Separation(Hand::Right), 0.02f);
    EXPECT_FALSE(Rig().rightGhost->Enabled());
}

TEST_F(HandsTest, AShownHandBendsTowardAHandHeldBackByARecentTouch) {
    Build(Vec3(-0.3f, 1.1f, -0.2f), Vec3(0.3f, 1.0f, 0.5f));
    // A wall whose face the right hand's box front rests on, 3 cm behind the controller.
    Solid(Vec3(0.3f, 1.0f, 0.8f), Vec3(1.0f, 1.0f, 0.2f), PhysMat::Stone);
    Step(30);
    // The box's front is 11.75 cm ahead of the controller: resting on the face at 0.7, the
    // controller stands 3 cm further in.
    const Vec3 shown(0.3f, 1.0f, 0.6125f);
    SetHand(Hand::Right, shown);
    Step(60);
    const float d = Hands().Separation(Hand::Right);
    ASSERT_GT(d, 0.015f);
    ASSERT_LT(d, 0.05f);
    ItemPose body;
    ASSERT_TRUE(Hands().TryGetPose(Hand::Right, body));
    Vec3 position = shown;
    eng::Quat rotation = eng::Quat::Identity();
    PhysHands::Obstructed(Hand::Right, position, rotation);
    const float w = eng::SmoothStep01((d - 0.012f) / 0.038f);
    EXPECT_NEAR(eng::Distance(position, eng::Lerp(shown, body.position, w)), 0.0f, 1e-4f);

    // The same lag with the last touch longer ago than a contact is remembered: no bend; a touch
    // 0.05 s ago still bends it.
    HandContact& contact = *Hands().HandBody(Hand::Right)->GetComponent<HandContact>();
    for (const double ago : {0.13, 0.05}) {
        contact.last = eng::Time::Now() - ago;
        position = shown;
        PhysHands::Obstructed(Hand::Right, position, rotation);
        EXPECT_EQ(position == shown, ago > 0.12) << ago << " s";
    }
    Vec3 left = Vec3(-0.3f, 1.1f, -0.2f);
    PhysHands::Obstructed(Hand::None, left, rotation);
    EXPECT_EQ(left, Vec3(-0.3f, 1.1f, -0.2f));
}

struct WalkCase {
    float mass;     // kg
    Vec3 velocity;  // m/s
    Vec3 move;      // the walk's direction
    std::optional<Vec3> impulse;
};

TEST(WalkPushTest, AWalkShovesLightBodiesToWalkingPaceAndHeavyOnesSlower) {
    const std::array<WalkCase, 6> cases = {{
        {36.0f, Vec3(0.0f), Vec3(0.0f, 0.0f, 1.0f), Vec3(0.0f, 0.0f, 0.5f * 36.0f * 0.7f)},
        {5.0f, Vec3(0.0f), Vec3(1.0f, 0.0f, 0.0f), Vec3(0.5f * 5.0f * 1.4f, 0.0f, 0.0f)},
        {5.0f, Vec3(0.0f, 0.0f, 2.0f), Vec3(0.0f, 0.0f, 1.0f), std::nullopt},
        // Sideways drift is taken out, the fall is left alone.
        {10.0f, Vec3(0.4f, -3.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f), Vec3(-2.0f, 0.0f, 7.0f)},
        {10.0f, Vec3(0.0f), eng::Normalized(Vec3(0.0f, -0.5f, 0.8f)), std::nullopt},
        {10.0f, Vec3(0.0f), Vec3(0.0f, 1.0f, 0.005f), std::nullopt},
    }};
    for (const WalkCase& c : cases) {
        const std::optional<Vec3> got = PhysHands::WalkPush(c.mass, c.velocity, c.move);
        ASSERT_EQ(got.has_value(), c.impulse.has_value()) << c.mass << " kg";
        if (got) {
            EXPECT_NEAR(eng::Distance(*got, *c.impulse), 0.0f, 1e-4f) << c.mass << " kg";
        }
    }
}

TEST_F(HandsTest, WalkingIntoACrateShovesItAlong) {
    Build(Vec3(-0.3f, 1.1f, -0.6f), Vec3(0.3f, 1.1f, -0.6f));
    PhysProp& crate = Prop("Crate", Vec3(0.0f, 0.3f, 0.5f));
    Step(10);
    eng::CharacterCapsule& capsule = *Rig().characterController.Get();
    for (int i = 0; i < 60; ++i) {
        capsule.Move(Vec3(0.0f, 0.0f, 0.02f));
        Step();
    }
    EXPECT_GT(crate.Drive()->body->Position().z, 0.7f);
}

}  // namespace
}  // namespace qm::test
