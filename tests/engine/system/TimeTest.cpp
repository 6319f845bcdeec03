#include "engine/system/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace eng {
namespace {

class TimeTest : public ::testing::Test {
protected:
    void SetUp() override { Time::Reset(); }
    void TearDown() override { Time::Reset(); }
};

TEST_F(TimeTest, AFrameIsCappedAndScaled) {
    Time::SetMaxFrameStep(0.1f);
    Time::BeginFrame(0.5);  // a hitch
    EXPECT_FLOAT_EQ(Time::Delta(), 0.1f);
    EXPECT_FLOAT_EQ(Time::UnscaledDelta(), 0.1f);
    Time::SetScale(0.5f);
    Time::BeginFrame(0.02);
    EXPECT_FLOAT_EQ(Time::Delta(), 0.01f);
    EXPECT_FLOAT_EQ(Time::UnscaledDelta(), 0.02f);
    EXPECT_NEAR(Time::Now(), 0.11, 1e-6);
    EXPECT_NEAR(Time::UnscaledNow(), 0.12, 1e-6);
    EXPECT_EQ(Time::FrameCount(), 2);
}

TEST_F(TimeTest, AFastForwardStaysWithinTheCap) {
    Time::SetFixedStep(0.01f);
    Time::SetScale(50.0f);
    Time::BeginFrame(0.05);
    EXPECT_FLOAT_EQ(Time::Delta(), 0.1f);
    EXPECT_EQ(Time::PhysicsStepsDue(), 10);
    // A scale that is no number is ignored rather than poisoning every later frame.
    for (const float bad : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
        Time::SetScale(bad);
        EXPECT_EQ(Time::Scale(), 50.0f);
    }
}

TEST_F(TimeTest, PhysicsStepsCatchUpWithFrameTime) {
    Time::SetFixedStep(1.0f / 90.0f);
    int steps = 0;
    for (int frame = 0; frame < 90; ++frame) {
        Time::BeginFrame(1.0 / 90.0);
        for (int due = Time::PhysicsStepsDue(); due > 0; --due) {
            Time::BeginPhysicsStep();
            EXPECT_TRUE(Time::InPhysicsStep());
            EXPECT_FLOAT_EQ(Time::Delta(), 1.0f / 90.0f);
            EXPECT_DOUBLE_EQ(Time::Now(), Time::FixedNow());
            Time::EndPhysicsStep();
            ++steps;
        }
    }
    EXPECT_EQ(steps, 90);
    EXPECT_LE(Time::FixedNow(), Time::Now() + 1e-6);
}

TEST_F(TimeTest, AnUnusableClockReadingAddsNothing) {
    Time::BeginFrame(0.05);
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -1.0}) {
        Time::BeginFrame(bad);
        EXPECT_EQ(Time::Delta(), 0.0f) << bad;
    }
    EXPECT_DOUBLE_EQ(Time::FrameRealNow(), 0.05);
    EXPECT_NEAR(Time::Now(), 0.05, 1e-6);
    EXPECT_EQ(Time::FrameCount(), 4);
    Time::BeginFrame(0.5);  // the real clock is not capped like game time
    EXPECT_DOUBLE_EQ(Time::FrameRealNow(), 0.55);
}

// A stepped real clock stands still between frames and moves by what each frame is handed, so that
// a slow frame cannot make the network's seconds run ahead of the game's; reset gives back the wall.
TEST_F(TimeTest, ASteppedRealClockMovesOnlyWithTheFrames) {
    Time::SetSteppedRealClock(true);
    Time::BeginFrame(0.25);
    EXPECT_DOUBLE_EQ(Time::RealNow(), 0.25);
    Time::BeginFrame(0.5);  // longer than the cap of game time: the real clock is not capped
    EXPECT_DOUBLE_EQ(Time::RealNow(), 0.75);
    Time::Reset();
    EXPECT_FALSE(Time::SteppedRealClock());
}

}  // namespace
}  // namespace eng
