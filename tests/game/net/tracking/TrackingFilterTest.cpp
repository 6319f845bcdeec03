#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/Rotation.h"
#include "engine/math/Scalar.h"
#include "game/net/tracking/HandTrackingFilter.h"
#include "game/net/tracking/HeadTrackingFilter.h"

namespace qm {
namespace {

constexpr float k_Nan = std::numeric_limits<float>::quiet_NaN();

void ExpectNear(eng::Vec3 a, eng::Vec3 b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Same rotation, either sign.
void ExpectSameRotation(const eng::Quat& a, const eng::Quat& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(std::fabs(eng::Dot(a, b)), 1.0f, tolerance);
}

class HandFilterTest : public ::testing::Test {
protected:
    AvatarConfig m_Cfg;
    const eng::Vec3 m_Head{1.0f, 1.7f, 2.0f};
    const eng::Vec3 m_Local{0.3f, -0.4f, 0.4f};  // the hand from the head, in the head's yaw frame
    const eng::Quat m_HandRot = eng::Euler(-30.0f, 10.0f, 0.0f);
    const eng::Vec3 m_Rest{1.2f, 1.0f, 2.0f};
    const eng::Quat m_RestRot = eng::Euler(45.0f, 0.0f, 0.0f);

    TrackedPose Tracked(HandTrackingFilter& f, float dt, eng::Vec3 hand, const eng::Quat& headRot) {
        return f.Step(dt, true, hand, m_HandRot, m_Head, headRot, m_Rest, m_RestRot);
    }
    TrackedPose Lost(HandTrackingFilter& f, float dt, eng::Vec3 head, const eng::Quat& headRot) {
        return f.Step(dt, false, eng::Vec3(), eng::Quat(), head, headRot, m_Rest, m_RestRot);
    }
};

TEST_F(HandFilterTest, LostHandHoldsThenFadesToRest) {
    HandTrackingFilter filter(m_Cfg);
    const TrackedPose first = Tracked(filter, 0.011f, m_Head + m_Local, eng::Quat::Identity());
    // The first valid step passes straight through and is trusted at once.
    EXPECT_EQ(first.position, m_Head + m_Local);
    EXPECT_TRUE(filter.Trusted());
    EXPECT_TRUE(filter.Tracked());

    // Lost while the player walks 0.5 m: for 0.5 s the hand keeps its place relative to the head.
    const eng::Vec3 walked = m_Head + eng::Vec3(0.0f, 0.0f, 0.5f);
    for (int i = 0; i < 4; ++i) {
        const TrackedPose held = Lost(filter, 0.125f, walked, eng::Quat::Identity());
        ExpectNear(held.position, walked + m_Local);
        ExpectSameRotation(held.rotation, m_HandRot);
        EXPECT_FALSE(filter.Trusted());
        EXPECT_FALSE(filter.Tracked());
    }
    // Then it moves toward rest, smoothly...
    const TrackedPose fading = Lost(filter, 0.25f, walked, eng::Quat::Identity());
    const float t = 0.25f / 0.6f;  // 0.25 s into the 0.6 s fade
    const float k = t * t * (3.0f - 2.0f * t);
    ExpectNear(fading.position, eng::Lerp(walked + m_Local, m_Rest, k));
    // ...and after 1.1 s it is at rest.
    const TrackedPose rested = Lost(filter, 0.375f, walked, eng::Quat::Identity());
    ExpectNear(rested.position, m_Rest);
    ExpectSameRotation(rested.rotation, m_RestRot);
}

TEST_F(HandFilterTest, NotANumberCountsAsLostEvenWhenReportedTracked) {
    HandTrackingFilter filter(m_Cfg);
    Tracked(filter, 0.011f, m_Head + m_Local, eng::Quat::Identity());
    const TrackedPose nanPos = Tracked(filter, 0.011f, eng::Vec3(k_Nan, 1.0f, 1.0f), eng::Quat::Identity());
    EXPECT_FALSE(filter.Tracked());
    EXPECT_FALSE(filter.Trusted());
    ExpectNear(nanPos.position, m_Head + m_Local);
    const TrackedPose nanRot =
        filter.Step(0.011f, true, m_Head, eng::Quat(0, k_Nan, 0, 1), m_Head, eng::Quat::Identity(), m_Rest, m_RestRot);
    EXPECT_FALSE(filter.Tracked());
    ExpectNear(nanRot.position, m_Head + m_Local);
    ExpectSameRotation(nanRot.rotation, m_HandRot);

    // A hand never tracked at all rests.
    HandTrackingFilter fresh(m_Cfg);
    const TrackedPose never = Lost(fresh, 0.011f, m_Head, eng::Quat::Identity());
    ExpectNear(never.position, m_Rest);
}

TEST_F(HandFilterTest, RegainBlendsFromTheShownPoseAndTrustsOnlyWhenComplete) {
    HandTrackingFilter filter(m_Cfg);
    Tracked(filter, 0.011f, m_Head + m_Local, eng::Quat::Identity());
    const TrackedPose shown = Lost(filter, 0.8f, m_Head, eng::Quat::Identity());  // part way to rest

    const eng::Vec3 back = m_Head + eng::Vec3(-0.2f, -0.3f, 0.5f);
    float blended = 0.0f;
    for (int step = 1; step <= 7; ++step) {
        const TrackedPose out = Tracked(filter, 0.03f, back, eng::Quat::Identity());
        blended += 0.03f;
        EXPECT_TRUE(filter.Tracked());
        if (step < 7) {
            // 0.2 s of blending by default: still between the shown and the tracked pose.
            EXPECT_FALSE(filter.Trusted()) << step;
            const float t = blended / 0.2f;
            ExpectNear(out.position, eng::Lerp(shown.position, back, t * t * (3.0f - 2.0f * t)), 1e-4f);
        } else {
            EXPECT_TRUE(filter.Trusted());
            ExpectNear(out.position, back);
        }
    }
    // Once trusted the tracked pose passes straight through.
    const eng::Vec3 next = back + eng::Vec3(0.01f, 0.0f, 0.0f);
    EXPECT_EQ(Tracked(filter, 0.011f, next, eng::Quat::Identity()).position, next);
    EXPECT_TRUE(filter.Trusted());

    // After a reset the next valid pose is trusted at once, with nothing to blend from.
    Lost(filter, 0.1f, m_Head, eng::Quat::Identity());
    filter.Reset();
    EXPECT_FALSE(filter.Trusted());
    EXPECT_EQ(Tracked(filter, 0.011f, back, eng::Quat::Identity()).position, back);
    EXPECT_TRUE(filter.Trusted());
}

TEST_F(HandFilterTest, ZeroRegainTimeStillBlendsOverOneHundredthOfASecond) {
    m_Cfg.regainBlendTime = 0.0f;
    HandTrackingFilter filter(m_Cfg);
    Tracked(filter, 0.011f, m_Head + m_Local, eng::Quat::Identity());
    Lost(filter, 0.011f, m_Head, eng::Quat::Identity());
    Tracked(filter, 0.005f, m_Head, eng::Quat::Identity());
    EXPECT_FALSE(filter.Trusted());
    Tracked(filter, 0.005f, m_Head, eng::Quat::Identity());
    EXPECT_TRUE(filter.Trusted());
}

TEST_F(HandFilterTest, LostHandTurnsWithTheHeadsHeadingOnly) {
    HandTrackingFilter filter(m_Cfg);
    Tracked(filter, 0.011f, m_Head + m_Local, eng::Quat::Identity());
    const float radius = std::sqrt(m_Local.x * m_Local.x + m_Local.z * m_Local.z);
    const float startAngle = std::atan2(m_Local.x, m_Local.z);
    // Turning the head by 90° within the hold time carries the hand along a quarter circle.
    for (float yaw : {22.5f, 45.0f, 67.5f, 90.0f}) {
        const TrackedPose held = Lost(filter, 0.05f, m_Head, eng::AngleAxis(yaw, eng::k_Up));
        const eng::Vec3 offset = held.position - m_Head;
        EXPECT_NEAR(std::sqrt(offset.x * offset.x + offset.z * offset.z), radius, 1e-5f);
        EXPECT_NEAR(offset.y, m_Local.y, 1e-5f);
        EXPECT_NEAR(std::atan2(offset.x, offset.z), startAngle + yaw * eng::k_DegToRad, 1e-5f);
        ExpectSameRotation(held.rotation, eng::AngleAxis(yaw, eng::k_Up) * m_HandRot);
    }
    ExpectNear(filter.Step(0.05f, false, {}, {}, m_Head, eng::AngleAxis(90.0f, eng::k_Up), m_Rest, m_RestRot).position,
               m_Head + eng::Vec3(m_Local.z, m_Local.y, -m_Local.x));
    // Nodding does not swing the hand.
    const TrackedPose nod = Lost(filter, 0.05f, m_Head, eng::AngleAxis(90.0f, eng::k_Up) * eng::Euler(35.0f, 0, 0));
    ExpectNear(nod.position, m_Head + eng::Vec3(m_Local.z, m_Local.y, -m_Local.x));
}

TEST(HeadFilterTest, FreezesWhileLostAndJumpsBack) {
    HeadTrackingFilter filter;
    // Never tracked: the first pose given passes through, untracked, and is held from then on.
    const eng::Vec3 a(0.0f, 1.6f, 0.0f);
    EXPECT_EQ(filter.Step(false, a, eng::Quat::Identity()).position, a);
    EXPECT_FALSE(filter.Tracked());
    const eng::Vec3 b(0.5f, 1.6f, 0.0f);
    EXPECT_EQ(filter.Step(false, b, eng::Quat::Identity()).position, a);

    const eng::Vec3 c(1.0f, 1.7f, 0.0f);
    const eng::Quat turned = eng::AngleAxis(30.0f, eng::k_Up);
    EXPECT_EQ(filter.Step(true, c, turned).position, c);
    EXPECT_TRUE(filter.Tracked());
    // Lost, or tracked with broken numbers: frozen at the last tracked pose.
    TrackedPose frozen = filter.Step(false, b, eng::Quat::Identity());
    EXPECT_EQ(frozen.position, c);
    EXPECT_TRUE(eng::Equal(frozen.rotation, turned));
    frozen = filter.Step(true, eng::Vec3(k_Nan, 0, 0), eng::Quat::Identity());
    EXPECT_FALSE(filter.Tracked());
    EXPECT_EQ(frozen.position, c);
    // Back: no blend.
    EXPECT_EQ(filter.Step(true, a, eng::Quat::Identity()).position, a);
    // A reset forgets the held pose.
    filter.Reset();
    EXPECT_EQ(filter.Step(false, b, eng::Quat::Identity()).position, b);
}

}  // namespace
}  // namespace qm
