#include "game/body/pose/BodyStateEstimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/math/Scalar.h"
#include "game/body/pose/BodySolver.h"
#include "support/PoseBuilder.h"

namespace qm {
namespace {

using eng::Quat;
using eng::Vec3;

constexpr float k_Frame = 1.0f / 72.0f;  // s, a headset frame
const Vec3 k_Head{0.0f, test::k_DefaultEyeHeight, 0.0f};

Quat Facing(float yaw) { return eng::Euler(0.0f, yaw, 0.0f); }

// One update with both hands untracked.
void Look(BodyStateEstimator& e, float dt, const Vec3& head, float yaw, float floorY = 0.0f) {
    e.Estimate(dt, head, Facing(yaw), {}, false, {}, false, floorY);
}

TEST(BodyStateEstimatorTest, YawOfFollowsTheFaceAndFallsBackToTheCrown) {
    struct Case {
        Quat rot;
        float expected;
    };
    const Case cases[] = {
        {Facing(40.0f), 40.0f},
        {Facing(-120.0f) * eng::Euler(30.0f, 0.0f, 0.0f), -120.0f},  // pitch does not change the heading
        {Facing(90.0f) * eng::Euler(90.0f, 0.0f, 0.0f), 90.0f},      // straight down: the crown points ahead
        {Facing(90.0f) * eng::Euler(-90.0f, 0.0f, 0.0f), 90.0f},     // straight up: the back of the head does
        {Quat(), 0.0f},                                              // no rotation at all
    };
    for (const Case& c : cases) EXPECT_NEAR(BodyStateEstimator::YawOf(c.rot), c.expected, 1e-3f);
}

TEST(BodyStateEstimatorTest, FirstEstimatePlacesTheBodyUnderTheHead) {
    const AvatarConfig cfg;
    BodyStateEstimator e(cfg);
    const Vec3 head{2.0f, 0.5f + test::k_DefaultEyeHeight, -1.0f};
    Look(e, k_Frame, head, 90.0f, 0.5f);
    EXPECT_NEAR(e.TorsoYaw(), 90.0f, 1e-4f);
    const Vec3 neckBase = BodySolver::NeckBaseFromHead(head, Facing(90.0f), cfg);
    // 3 cm behind the neck base and a spine's length below it.
    EXPECT_NEAR(e.Pelvis().x, neckBase.x - 0.03f, 1e-5f);
    EXPECT_NEAR(e.Pelvis().z, neckBase.z, 1e-5f);
    EXPECT_NEAR(e.Pelvis().y, neckBase.y - cfg.spineLength, 1e-5f);
    // Feet either side of the pelvis on the floor, a little ahead.
    for (const Vec3& foot : {e.LeftFoot(), e.RightFoot()}) {
        EXPECT_NEAR(foot.y, 0.5f + cfg.ankleHeight, 1e-5f);
        EXPECT_NEAR(foot.x, e.Pelvis().x + 0.02f, 1e-5f);
    }
    EXPECT_NEAR(e.LeftFoot().z, e.Pelvis().z + cfg.footSpread, 1e-5f);  // facing +x, left is +z
    EXPECT_NEAR(e.RightFoot().z, e.Pelvis().z - cfg.footSpread, 1e-5f);

    PoseSnapshot s;
    s.headPos = {9, 9, 9};
    e.WriteTo(s);
    EXPECT_EQ(s.pelvisPos, e.Pelvis());
    EXPECT_EQ(s.leftFoot, e.LeftFoot());
    EXPECT_EQ(s.rightFoot, e.RightFoot());
    EXPECT_EQ(s.torsoYaw, e.TorsoYaw());
    EXPECT_EQ(s.headPos, Vec3(9, 9, 9));
}

TEST(BodyStateEstimatorTest, TorsoIsDraggedPastTheDeadZoneThenEases) {
    AvatarConfig cfg;
    cfg.torsoYawDeadZone = 20.0f;
    BodyStateEstimator e(cfg);
    Look(e, k_Frame, k_Head, 0.0f);
    const float dt = 0.05f;
    Look(e, dt, k_Head, 30.0f);
    // 10 degrees at once, then the exponential share of the remaining 20.
    EXPECT_NEAR(e.TorsoYaw(), 10.0f + 20.0f * (1.0f - std::exp(-cfg.torsoYawFollowRate * dt)), 1e-4f);

    // Across the back of the circle the torso takes the short way and stays within -180..180.
    BodyStateEstimator back(cfg);
    Look(back, k_Frame, k_Head, 170.0f);
    for (int i = 0; i < 200; ++i) Look(back, 0.1f, k_Head, -170.0f);
    EXPECT_NEAR(std::abs(back.TorsoYaw()), 170.0f, 0.01f);
    EXPECT_LT(back.TorsoYaw(), 0.0f);
}

TEST(BodyStateEstimatorTest, HandsPullTheTorsoOnlyWhenHeldOutNearTheHeading) {
    const AvatarConfig cfg;
    const Vec3 neckBase = BodySolver::NeckBaseFromHead(k_Head, Quat::Identity(), cfg);
    auto firstYaw = [&](const Vec3& left, bool leftValid, const Vec3& right, bool rightValid) {
        BodyStateEstimator e(cfg);
        e.Estimate(k_Frame, k_Head, Quat::Identity(), left, leftValid, right, rightValid, 0.0f);
        return e.TorsoYaw();
    };
    auto atHeading = [&](float deg, float dist) { return neckBase + Facing(deg) * Vec3(0.0f, -0.3f, dist); };
    struct Case {
        const char* name;
        Vec3 left;
        bool leftValid;
        Vec3 right;
        bool rightValid;
        float expected;
    };
    const Case cases[] = {
        {"both hands 30 degrees right", atHeading(30, 0.4f), true, atHeading(30, 0.4f), true,
         30.0f * cfg.handYawInfluence},
        {"one valid hand", atHeading(-40, 0.4f), true, atHeading(80, 0.4f), false, -40.0f * cfg.handYawInfluence},
        {"too close to the neck", atHeading(30, 0.05f), true, atHeading(30, 0.05f), true, 0.0f},
        {"too far off the heading", atHeading(90, 0.4f), true, atHeading(90, 0.4f), true, 0.0f},
        {"no valid hand", atHeading(30, 0.4f), false, atHeading(30, 0.4f), false, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(firstYaw(c.left, c.leftValid, c.right, c.rightValid), c.expected, 1e-3f) << c.name;
    }
}

TEST(BodyStateEstimatorTest, PelvisHeightKeepsWithinTheBodysReach) {
    const AvatarConfig cfg;
    const float floorY = 0.2f;
    auto pelvisY = [&](float eyeHeight) {
        BodyStateEstimator e(cfg);
        Look(e, k_Frame, {0.0f, floorY + eyeHeight, 0.0f}, 0.0f, floorY);
        return e.Pelvis().y;
    };
    auto neckY = [&](float eyeHeight) {
        return BodySolver::NeckBaseFromHead({0.0f, floorY + eyeHeight, 0.0f}, Quat::Identity(), cfg).y;
    };
    const float standing = floorY + cfg.StandingPelvisHeight() - 0.005f;
    EXPECT_NEAR(pelvisY(1.7f), neckY(1.7f) - cfg.spineLength, 1e-5f);  // hangs its spine's length below
    EXPECT_NEAR(pelvisY(1.78f), standing, 1e-5f);                      // on tiptoe: the legs are straight
    EXPECT_NEAR(pelvisY(0.9f), floorY + cfg.minPelvisHeight, 1e-5f);   // crouched to the lowest
    EXPECT_NEAR(pelvisY(0.3f), floorY + cfg.minPelvisHeight, 1e-5f);
    // Far above: the spine stretches by its limit and then the pelvis is lifted with the head.
    EXPECT_NEAR(pelvisY(2.2f), neckY(2.2f) - cfg.spineLength * (1.0f + cfg.spineMaxStretch), 1e-5f);
    EXPECT_GT(pelvisY(2.2f), standing);
}

TEST(BodyStateEstimatorTest, LongFrameCountsAsATenthOfASecondAndZeroMovesNothing) {
    const AvatarConfig cfg;
    BodyStateEstimator slow(cfg);
    BodyStateEstimator capped(cfg);
    Look(slow, k_Frame, k_Head, 0.0f);
    Look(capped, k_Frame, k_Head, 0.0f);
    const Vec3 moved = k_Head + Vec3(0.15f, 0.0f, 0.05f);
    Look(slow, 0.5f, moved, 50.0f);
    Look(capped, 0.1f, moved, 50.0f);
    EXPECT_EQ(slow.TorsoYaw(), capped.TorsoYaw());
    EXPECT_EQ(slow.Pelvis(), capped.Pelvis());

    BodyStateEstimator still(cfg);
    Look(still, k_Frame, k_Head, 0.0f);
    const Vec3 pelvis = still.Pelvis();
    Look(still, 0.0f, moved, 10.0f);  // inside the dead zone
    EXPECT_EQ(still.TorsoYaw(), 0.0f);
    EXPECT_EQ(still.Pelvis().x, pelvis.x);
    EXPECT_EQ(still.Pelvis().z, pelvis.z);
}

TEST(BodyStateEstimatorTest, WalkingHeadMakesTheFeetStepInTurn) {
    const AvatarConfig cfg;
    BodyStateEstimator e(cfg);
    const float speed = 1.0f;  // m/s straight ahead
    const float ankleY = cfg.ankleHeight;
    std::vector<char> steps;  // 'L' or 'R' each time a foot leaves the ground
    bool leftUp = false;
    bool rightUp = false;
    for (int i = 0; i < 72 * 4; ++i) {
        const Vec3 head = k_Head + Vec3(0.0f, 0.0f, speed * k_Frame * static_cast<float>(i));
        Look(e, k_Frame, head, 0.0f);
        const bool l = e.LeftFoot().y > ankleY + 1e-4f;
        const bool r = e.RightFoot().y > ankleY + 1e-4f;
        ASSERT_FALSE(l && r) << "both feet off the ground at frame " << i;
        if (l && !leftUp) steps.push_back('L');
        if (r && !rightUp) steps.push_back('R');
        leftUp = l;
        rightUp = r;
        EXPECT_LE(e.LeftFoot().y, ankleY + cfg.stepHeight + 1e-4f);
    }
    ASSERT_GE(steps.size(), 6u);
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_NE(steps[i], steps[i - 1]) << "step " << i;
    // The feet keep up with the body.
    const float behind = e.Pelvis().z - (e.LeftFoot().z + e.RightFoot().z) * 0.5f;
    EXPECT_LT(std::abs(behind), 0.35f);
}

TEST(BodyStateEstimatorTest, JumpBeyondTheSnapDistancePlantsBothFeetThenStepsTheLeft) {
    AvatarConfig cfg;
    cfg.pelvisFollowRate = 1e4f;  // the pelvis keeps up with the head at once
    BodyStateEstimator e(cfg);
    Look(e, k_Frame, k_Head, 0.0f);
    const Vec3 jumped = k_Head + Vec3(1.5f, 0.0f, 0.0f);
    Look(e, 0.1f, jumped, 0.0f);
    // Both feet stand at their new homes, level.
    EXPECT_NEAR(e.LeftFoot().x, e.Pelvis().x - cfg.footSpread, 1e-4f);
    EXPECT_NEAR(e.RightFoot().x, e.Pelvis().x + cfg.footSpread, 1e-4f);
    EXPECT_NEAR(e.LeftFoot().y, cfg.ankleHeight, 1e-6f);
    // The distances measured before the snap were both far: the left foot, as the tie goes, steps.
    Look(e, k_Frame, jumped, 0.0f);
    EXPECT_GT(e.LeftFoot().y, cfg.ankleHeight + 1e-3f);
    EXPECT_NEAR(e.RightFoot().y, cfg.ankleHeight, 1e-6f);
}

TEST(BodyStateEstimatorTest, StepArcsAndLandsExactlyOnItsTarget) {
    const AvatarConfig cfg;
    const BodyStateEstimator e(cfg);
    BodyStateEstimator::Foot f;
    BodyStateEstimator::PlantFoot(f, {0.0f, 0.075f, 0.0f});
    EXPECT_EQ(f.progress, 1.0f);
    const Vec3 to{0.3f, 0.075f, 0.1f};
    BodyStateEstimator::BeginStep(f, to);
    EXPECT_TRUE(f.stepping);
    EXPECT_EQ(f.from, Vec3(0.0f, 0.075f, 0.0f));
    e.AdvanceStep(f, cfg.stepDuration * 0.5f, 0.075f);
    EXPECT_NEAR(f.current.y, 0.075f + cfg.stepHeight, 1e-5f);  // top of the arc half-way
    EXPECT_NEAR(f.current.x, 0.15f, 1e-5f);
    e.AdvanceStep(f, cfg.stepDuration * 0.7f, 0.075f);  // overshoots the end
    EXPECT_FALSE(f.stepping);
    EXPECT_EQ(f.current, to);
    EXPECT_EQ(f.planted, to);
    const Vec3 before = f.current;
    e.AdvanceStep(f, 1.0f, 0.075f);  // a planted foot stays
    EXPECT_EQ(f.current, before);
}

TEST(BodyStateEstimatorTest, RestingHandsMirrorAcrossTheHeading) {
    const AvatarConfig cfg;
    BodyStateEstimator e(cfg);
    const Quat head = Facing(60.0f);
    Look(e, k_Frame, k_Head, 60.0f);
    const Vec3 neckBase = BodySolver::NeckBaseFromHead(k_Head, head, cfg);
    const Vec3 left = eng::Inverse(Facing(60.0f)) * (e.RestHandPosition(true, k_Head, head) - neckBase);
    const Vec3 right = eng::Inverse(Facing(60.0f)) * (e.RestHandPosition(false, k_Head, head) - neckBase);
    EXPECT_NEAR(left.x, -cfg.restHandOffset.x, 1e-5f);
    EXPECT_NEAR(right.x, cfg.restHandOffset.x, 1e-5f);
    EXPECT_NEAR(left.y, right.y, 1e-6f);
    EXPECT_NEAR(left.z, right.z, 1e-5f);
    // The resting grip faces the heading, pitched down by the grip tilt and 20 degrees more.
    const Vec3 fwd = e.RestHandRotation() * eng::k_Forward;
    EXPECT_NEAR(BodyStateEstimator::YawOf(e.RestHandRotation()), 60.0f, 1e-3f);
    EXPECT_NEAR(std::asin(-fwd.y) * eng::k_RadToDeg, cfg.handGripTilt + 20.0f, 1e-3f);
}

TEST(BodyStateEstimatorTest, ResetPlacesEverythingAfresh) {
    const AvatarConfig cfg;
    BodyStateEstimator e(cfg);
    Look(e, k_Frame, k_Head, 0.0f);
    e.Reset();
    const Vec3 far{5.0f, test::k_DefaultEyeHeight, 5.0f};
    Look(e, k_Frame, far, 120.0f);
    EXPECT_NEAR(e.TorsoYaw(), 120.0f, 1e-4f);
    EXPECT_NEAR(eng::Distance(e.LeftFoot(), e.Pelvis()), eng::Distance(e.RightFoot(), e.Pelvis()), 1e-5f);
    EXPECT_LT(std::abs(e.Pelvis().x - far.x), 0.2f);
}

}  // namespace
}  // namespace qm
