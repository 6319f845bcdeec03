#include "game/body/pose/TwoBoneIK.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using eng::Vec3;

constexpr float k_Tol = 1e-5f;

TEST(TwoBoneIKTest, ReachableTargetKeepsBothLengthsAndBendsTowardThePole) {
    const Vec3 root{0.1f, 1.0f, -0.2f};
    const Vec3 target = root + Vec3(0.3f, -0.2f, 0.1f);
    const TwoBoneSolution s = TwoBoneIK::Solve(root, target, 0.3f, 0.25f, {0.0f, 0.0f, 1.0f});
    EXPECT_NEAR(eng::Distance(root, s.mid), 0.3f, k_Tol);
    EXPECT_NEAR(eng::Distance(s.mid, s.end), 0.25f, k_Tol);
    EXPECT_NEAR(eng::Distance(s.end, target), 0.0f, k_Tol);
    // The middle joint lies off the root-target line on the pole's side.
    const Vec3 dir = eng::Normalized(target - root);
    const Vec3 off = s.mid - root - dir * eng::Dot(s.mid - root, dir);
    EXPECT_GT(eng::Dot(off, Vec3(0.0f, 0.0f, 1.0f)), 0.05f);
}

TEST(TwoBoneIKTest, TargetOutOfReachOrAtTheRootIsClamped) {
    const Vec3 root{0.0f, 1.0f, 0.0f};
    const Vec3 pole{0.0f, 0.0f, 1.0f};
    const TwoBoneSolution far = TwoBoneIK::Solve(root, root + Vec3(2.0f, 0.0f, 0.0f), 0.3f, 0.25f, pole);
    EXPECT_NEAR(eng::Distance(root, far.end), 0.55f - 1e-4f, k_Tol);
    EXPECT_NEAR(far.end.y, root.y, k_Tol);
    EXPECT_NEAR(far.end.z, root.z, k_Tol);
    EXPECT_GT(far.mid.z, 0.0f);  // nearly straight, still on the pole side

    const TwoBoneSolution folded = TwoBoneIK::Solve(root, root, 0.3f, 0.25f, pole);
    EXPECT_NEAR(folded.end.x, root.x, k_Tol);
    EXPECT_NEAR(folded.end.y, root.y - (0.05f + 1e-4f), k_Tol);  // straight down
    EXPECT_NEAR(eng::Distance(root, folded.mid), 0.3f, k_Tol);
    EXPECT_GT(folded.mid.z, 0.0f);
}

TEST(TwoBoneIKTest, PoleAlongTheLimbFallsBackToForwardThenRight) {
    const Vec3 root{0.0f, 0.0f, 0.0f};
    // Limb straight down, pole straight down: the knee goes forward.
    const TwoBoneSolution down = TwoBoneIK::Solve(root, {0.0f, -0.5f, 0.0f}, 0.3f, 0.3f, {0.0f, -1.0f, 0.0f});
    EXPECT_GT(down.mid.z, 0.1f);
    EXPECT_NEAR(down.mid.x, 0.0f, k_Tol);
    // Limb along forward with a pole along it too: the joint goes right.
    const TwoBoneSolution ahead = TwoBoneIK::Solve(root, {0.0f, 0.0f, 0.5f}, 0.3f, 0.3f, {0.0f, 0.0f, 2.0f});
    EXPECT_GT(ahead.mid.x, 0.1f);
    EXPECT_NEAR(ahead.mid.y, 0.0f, k_Tol);
}

TEST(TwoBoneIKTest, ZeroFirstBoneStaysFinite) {
    const TwoBoneSolution s = TwoBoneIK::Solve({0.0f, 1.0f, 0.0f}, {0.0f, 0.5f, 0.0f}, 0.0f, 0.3f, {0, 0, 1});
    EXPECT_TRUE(eng::IsFinite(s.mid));
    EXPECT_TRUE(eng::IsFinite(s.end));
    EXPECT_NEAR(eng::Distance(s.mid, Vec3(0.0f, 1.0f, 0.0f)), 0.0f, k_Tol);
}

}  // namespace
}  // namespace qm
