#include "support/PoseBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/body/pose/BodySolver.h"

namespace qm {
namespace {

using eng::Vec3;

TEST(PoseBuilderTest, LevelSwingCirclesTheShoulderBladeOutwardAtSteadySpeed) {
    test::PoseBuilder player;
    player.Standing({1.0f, 0.0f, 2.0f}, 90.0f);
    const test::SwingArc arc = test::LevelSwing(player, Hand::Right, 1.4f, -60.0f, 60.0f, 5.0, 0.3);
    const std::vector<BladeSample> samples = arc.Samples();
    ASSERT_EQ(samples.size(), 28u);  // 0.3 s at 90 Hz, both ends included
    EXPECT_EQ(samples.front().time, 5.0);
    EXPECT_EQ(samples.front().HoldingHand(), Hand::Right);
    for (size_t i = 0; i < samples.size(); ++i) {
        const BladeSample& s = samples[i];
        EXPECT_NEAR(eng::Distance(s.position, arc.pivot), arc.gripRadius, 1e-4f);
        EXPECT_NEAR(s.position.y, 1.4f, 1e-5f);
        const Vec3 out = eng::Normalized(s.position - arc.pivot);
        EXPECT_GT(eng::Dot(s.rotation * eng::k_Up, out), 0.9999f);  // the blade points away from the body
        if (i > 0) {
            const float step = eng::Distance(s.position, samples[i - 1].position);
            EXPECT_NEAR(step / static_cast<float>(s.time - samples[i - 1].time), arc.SpeedAt(arc.gripRadius), 0.02f);
            // The edge leads: the item's +x runs along the travel, the flat faces across it.
            const Vec3 travel = eng::Normalized(s.position - samples[i - 1].position);
            EXPECT_GT(eng::Dot(travel, s.rotation * eng::k_Right), 0.99f);
            EXPECT_LT(std::fabs(eng::Dot(travel, s.rotation * eng::k_Forward)), 0.1f);
        }
    }
    // Facing +x, a swing from 60 degrees left to 60 right runs from +z toward -z across the front.
    EXPECT_GT(samples.front().position.z, arc.pivot.z);
    EXPECT_LT(samples.back().position.z, arc.pivot.z);
    EXPECT_GT(samples[samples.size() / 2].position.x, arc.pivot.x + 0.9f * arc.gripRadius);

    const std::vector<BladeSampleBatch> batches = test::Batches(samples);
    ASSERT_EQ(batches.size(), 5u);
    EXPECT_EQ(batches.back().count, 4);
    EXPECT_EQ(batches[1].samples[0].time, samples[6].time);
}

TEST(PoseBuilderTest, HandHoldingTheSwingReachesIt) {
    test::PoseBuilder player;
    const test::SwingArc arc = test::LevelSwing(player, Hand::Right, 1.35f, -40.0f, 40.0f, 0.0, 0.25);
    const PoseSnapshot pose = player.HandHolding(Hand::Right, arc.SampleAt(0.1)).Time(0.1).Build();
    EXPECT_EQ(pose.rightPos, arc.SampleAt(0.1).position);
    EXPECT_NEAR(pose.torsoYaw, 0.0f, 1e-5f);
    Skeleton skel;
    BodySolver::Solve(pose, player.Config(), skel);
    const Vec3 end = skel[Bone::ForearmR].position + skel[Bone::ForearmR].rotation * eng::k_Up * 0.25f;
    EXPECT_LT(eng::Distance(end, skel[Bone::HandR].position), 1e-3f);  // within the arm's reach
}

}  // namespace
}  // namespace qm
