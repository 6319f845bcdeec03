/*
 * Checks the skeleton that BodySolver::Solve writes into a caller's Skeleton from a PoseSnapshot
 * and an AvatarConfig. Snapshots come from PoseBuilder or are filled in by hand, and several tests
 * overwrite fields after Build to isolate one limb or the spine. The checks then compare joint
 * distances, bone axes and rotations with the config, or one solution with another that is moved
 * or mirrored. NeckBaseFromHead and WristFromController supply the reference points for spine and
 * wrist, so the head pose has to be final before a pelvis is derived from it.
 */
#include "game/body/pose/BodySolver.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/math/Scalar.h"
#include "game/support/AllocationCounter.h"
#include "support/PoseBuilder.h"

namespace qm {
namespace {

using eng::Quat;
using eng::Vec3;

// Allowed position error, in the same length unit as the config's bone lengths.
constexpr float k_Tol = 1e-4f;

// The bone's own +y direction in world space, which is the axis the solver lays along the bone.
Vec3 AxisY(const BonePose& b) { return b.rotation * eng::k_Up; }

float AlignedWith(const Vec3& a, const Vec3& b) { return eng::Dot(eng::Normalized(a), eng::Normalized(b)); }

// One two-bone chain: the positions of upper, lower and end are its three joints, l1 is the
// expected distance between the first two and l2 between the last two.
struct Limb {
    Bone upper, lower, end;
    float l1, l2;
};

// Solves three placements that differ in floor height and heading, so that a result tied to world
// axes or to a floor at zero shows up.
TEST(BodySolverTest, HeadAndHandsGiveTheConfiguredBodyWithKneesForward) {
    const AvatarConfig cfg;
    const Limb limbs[] = {
        {Bone::UpperArmL, Bone::ForearmL, Bone::HandL, cfg.upperArmLength, cfg.forearmLength},
        {Bone::UpperArmR, Bone::ForearmR, Bone::HandR, cfg.upperArmLength, cfg.forearmLength},
        {Bone::ThighL, Bone::ShinL, Bone::FootL, cfg.thighLength, cfg.shinLength},
        {Bone::ThighR, Bone::ShinR, Bone::FootR, cfg.thighLength, cfg.shinLength},
    };
    struct Case {
        Vec3 floor;
        float yaw;
    };
    for (const Case& c :
         {Case{{0, 0, 0}, 0.0f}, Case{{3.0f, 0.5f, -2.0f}, 90.0f}, Case{{-1.0f, 0.0f, 4.0f}, -135.0f}}) {
        test::PoseBuilder player(cfg);
        player.Standing(c.floor, c.yaw)
            .HandLocal(Hand::Left, {-0.25f, 1.2f, 0.35f}, {-30.0f, 0.0f, 0.0f})
            .HandLocal(Hand::Right, {0.3f, 1.3f, 0.4f}, {-60.0f, 10.0f, 0.0f});
        const PoseSnapshot pose = player.Build();
        Skeleton skel;
        BodySolver::Solve(pose, cfg, skel);
        const Vec3 fwd = player.Facing() * eng::k_Forward;

        for (const BonePose& b : skel.bones) {
            ASSERT_TRUE(eng::IsFinite(b.position) && eng::IsFinite(b.rotation));
            // A quaternion's dot product with itself is its squared length, so this holds each
            // rotation to unit length.
            EXPECT_NEAR(eng::Dot(b.rotation, b.rotation), 1.0f, 1e-4f);
        }
        for (const Limb& l : limbs) {
            const BonePose& upper = skel[l.upper];
            const BonePose& lower = skel[l.lower];
            EXPECT_NEAR(eng::Distance(upper.position, lower.position), l.l1, k_Tol);
            // Each bone's +y runs toward the next joint.
            EXPECT_GT(AlignedWith(AxisY(upper), lower.position - upper.position), 0.9999f);
            const float reach = eng::Distance(lower.position, skel[l.end].position);
            // Only the legs are held to l2 here, because a hand bone sits at the controller's
            // wrist even when the arm cannot reach it.
            if (l.end == Bone::FootL || l.end == Bone::FootR) {
                EXPECT_NEAR(reach, l.l2, k_Tol);
                EXPECT_GT(AlignedWith(AxisY(lower), skel[l.end].position - lower.position), 0.9999f);
                // The knee stands in front of the line from hip to ankle.
                const Vec3 middle = (upper.position + skel[l.end].position) * 0.5f;
                // Measuring along the player's own forward keeps the check valid at each yaw; a
                // knee bent backward would give a negative value.
                EXPECT_GT(eng::Dot(lower.position - middle, fwd), 0.02f) << "yaw " << c.yaw;
            }
        }
        // The neck runs its length up to the point below the eyes, and the head sits on it.
        const Vec3 neckTop = pose.headPos + pose.headRot * cfg.eyeToNeckTop;
        EXPECT_LT(eng::Distance(skel[Bone::Neck].position + AxisY(skel[Bone::Neck]) * cfg.neckLength, neckTop), k_Tol);
        EXPECT_LT(eng::Distance(skel[Bone::Head].position, pose.headPos + pose.headRot * cfg.eyeToHeadCenter), k_Tol);
        EXPECT_TRUE(eng::Equal(skel[Bone::Head].rotation, pose.headRot));
        EXPECT_NEAR(skel[Bone::FootL].position.y, c.floor.y + cfg.ankleHeight, k_Tol);
        EXPECT_LT(eng::Angle(skel[Bone::FootL].rotation, player.Facing()), 0.01f);
    }
}

// Solves the same pose at the origin and again after a turn and a shift, then expects each bone to
// have made just that move. A home point (0, 0, 1) turned by 70 degrees becomes about (0.94, 0,
// 0.34), and with the floor added (2.94, 0.3, -0.66).
TEST(BodySolverTest, SolutionMovesRigidlyWithThePlayer) {
    const AvatarConfig cfg;
    auto solve = [&cfg](const Vec3& floor, float yaw) {
        test::PoseBuilder player(cfg);
        player.Standing(floor, yaw).Look(20.0f, 30.0f).HandLocal(Hand::Right, {0.35f, 1.5f, 0.45f}, {-80, 0, 20});
        Skeleton skel;
        BodySolver::Solve(player.Build(), cfg, skel);
        return skel;
    };
    const Skeleton home = solve({0, 0, 0}, 0.0f);
    const Vec3 floor{2.0f, 0.3f, -1.0f};
    const float yaw = 70.0f;
    const Skeleton moved = solve(floor, yaw);
    const Quat turn = eng::Euler(0.0f, yaw, 0.0f);
    for (int b = 0; b < k_BoneCount; ++b) {
        const BonePose& h = home.bones[static_cast<size_t>(b)];
        const BonePose& m = moved.bones[static_cast<size_t>(b)];
        EXPECT_LT(eng::Distance(m.position, floor + turn * h.position), 2e-4f) << "bone " << b;
        EXPECT_LT(eng::Angle(m.rotation, turn * h.rotation), 0.05f) << "bone " << b;
    }
}

TEST(BodySolverTest, UprightSpineGivesLevelChestAndPelvis) {
    // Fractions outside 0 to 1 are clamped: 1.5 puts the chest at the neck base and -0.3 puts it
    // at the pelvis.
    for (float chestFraction : {0.6f, 1.5f, -0.3f}) {
        AvatarConfig cfg;
        cfg.chestFraction = chestFraction;
        PoseSnapshot s;
        s.torsoYaw = 40.0f;
        s.headRot = eng::Euler(0.0f, 40.0f, 0.0f);
        s.headPos = {0.5f, 1.7f, 0.2f};
        s.leftRot = s.rightRot = Quat::Identity();
        const Vec3 neckBase = BodySolver::NeckBaseFromHead(s.headPos, s.headRot, cfg);
        // The pelvis goes exactly one spine length straight below the neck base, so the spine has
        // no lean and only the torso yaw is left in the rotations.
        s.pelvisPos = neckBase - Vec3(0.0f, cfg.spineLength, 0.0f);
        Skeleton skel;
        BodySolver::Solve(s, cfg, skel);
        const Quat level = eng::Euler(0.0f, 40.0f, 0.0f);
        EXPECT_LT(eng::Angle(skel[Bone::Chest].rotation, level), 0.01f);
        EXPECT_LT(eng::Angle(skel[Bone::Pelvis].rotation, level), 0.01f);
        const float share = eng::Clamp01(chestFraction);
        EXPECT_NEAR(skel[Bone::Chest].position.y, s.pelvisPos.y + cfg.spineLength * share, k_Tol);
        EXPECT_EQ(skel[Bone::Pelvis].position, s.pelvisPos);
    }
}

TEST(BodySolverTest, LeaningSpineTipsThePelvisHalfAsFar) {
    const AvatarConfig cfg;
    PoseSnapshot s = test::PoseBuilder(cfg).Build();
    const Vec3 neckBase = BodySolver::NeckBaseFromHead(s.headPos, s.headRot, cfg);
    // Swings the pelvis about the neck base instead of moving the head. The spine keeps its length
    // and its axis leans 30 degrees, which the chest takes in full and the pelvis by half, 15.
    s.pelvisPos = neckBase - eng::AngleAxis(30.0f, eng::k_Right) * Vec3(0.0f, cfg.spineLength, 0.0f);
    Skeleton skel;
    BodySolver::Solve(s, cfg, skel);
    EXPECT_NEAR(eng::AngleBetween(AxisY(skel[Bone::Chest]), eng::k_Up), 30.0f, 0.01f);
    EXPECT_NEAR(eng::AngleBetween(AxisY(skel[Bone::Pelvis]), eng::k_Up), 15.0f, 0.01f);
}

// With a zero neck length there is no direction from neck base to neck top, so the axis has to
// come from elsewhere.
TEST(BodySolverTest, NeckWithoutLengthTakesTheSpinesAxis) {
    AvatarConfig cfg;
    cfg.neckLength = 0.0f;
    PoseSnapshot s = test::PoseBuilder(cfg).Look(30.0f, 0.0f).Build();
    s.pelvisPos.x += 0.2f;  // lean the spine so its axis is not simply up
    Skeleton skel;
    BodySolver::Solve(s, cfg, skel);
    EXPECT_GT(AlignedWith(AxisY(skel[Bone::Neck]), AxisY(skel[Bone::Chest])), 0.99999f);
    // It still turns with the head's facing.
    const Vec3 face = skel[Bone::Neck].rotation * eng::k_Forward;
    // The bound is loose, about 26 degrees, because the neck's forward must stay perpendicular to
    // its leaning axis and so need not match the head's.
    EXPECT_GT(eng::Dot(face, s.headRot * eng::k_Forward), 0.9f);
}

// Reflection through the body's middle plane (x = 0): positions negate x, rotations negate y and z.
Quat Mirror(const Quat& q) { return Quat(q.x, -q.y, -q.z, q.w); }
Vec3 Mirror(const Vec3& v) { return {-v.x, v.y, v.z}; }

TEST(BodySolverTest, ArmsAndLegsMirror) {
    const AvatarConfig cfg;
    PoseSnapshot s = test::PoseBuilder(cfg).Build();
    s.rightPos = {0.35f, 1.25f, 0.3f};
    s.rightRot = eng::Euler(-40.0f, 25.0f, 10.0f);
    s.leftPos = Mirror(s.rightPos);
    s.leftRot = Mirror(s.rightRot);
    s.rightFoot = {0.15f, 0.1f, 0.1f};
    s.leftFoot = Mirror(s.rightFoot);
    Skeleton skel;
    BodySolver::Solve(s, cfg, skel);
    const std::pair<Bone, Bone> pairs[] = {{Bone::UpperArmL, Bone::UpperArmR}, {Bone::ForearmL, Bone::ForearmR},
                                           {Bone::HandL, Bone::HandR},         {Bone::ThighL, Bone::ThighR},
                                           {Bone::ShinL, Bone::ShinR},         {Bone::FootL, Bone::FootR}};
    for (const auto& [l, r] : pairs) {
        EXPECT_LT(eng::Distance(skel[l].position, Mirror(skel[r].position)), 1e-5f) << ToInt(l);
        EXPECT_LT(eng::Angle(skel[l].rotation, Mirror(skel[r].rotation)), 0.05f) << ToInt(l);
    }
}

TEST(BodySolverTest, HandBoneTakesTheControllerEvenOutOfReach) {
    const AvatarConfig cfg;
    test::PoseBuilder player(cfg);
    player.HandLocal(Hand::Right, {1.5f, 1.4f, 1.0f}, {10.0f, 20.0f, 30.0f});
    const PoseSnapshot s = player.Build();
    Skeleton skel;
    BodySolver::Solve(s, cfg, skel);
    EXPECT_TRUE(eng::Equal(skel[Bone::HandR].rotation, s.rightRot));
    // Compared exactly, since the wrist is not pulled back to what the arm can reach.
    EXPECT_EQ(skel[Bone::HandR].position, BodySolver::WristFromController(Hand::Right, s.rightPos, s.rightRot, cfg));
    // The arm stretches as far as it goes along the line to the wrist.
    const float reach =
        eng::Distance(skel[Bone::UpperArmR].position, skel[Bone::ForearmR].position) + cfg.forearmLength;
    // The forearm length stands on both sides, so what this measures is that the upper arm keeps
    // its length while stretched.
    EXPECT_NEAR(reach, cfg.upperArmLength + cfg.forearmLength, k_Tol);
    const Vec3 forearmEnd = skel[Bone::ForearmR].position + AxisY(skel[Bone::ForearmR]) * cfg.forearmLength;
    // The expected span is 1e-4 short of a fully straight arm, and the tolerance of 2e-4 accepts a
    // straight one as well.
    EXPECT_NEAR(eng::Distance(skel[Bone::UpperArmR].position, forearmEnd),
                cfg.upperArmLength + cfg.forearmLength - 1e-4f, 2e-4f);
}

TEST(BodySolverTest, WristOffsetMirrorsForTheLeftHand) {
    const AvatarConfig cfg;
    // A turned controller shows that the offset is mirrored in the controller's own frame and not
    // along world x.
    const Quat rot = eng::Euler(0.0f, 90.0f, 0.0f);
    const Vec3 pos{1.0f, 1.0f, 1.0f};
    const Vec3 right = BodySolver::WristFromController(Hand::Right, pos, rot, cfg) - pos;
    const Vec3 none = BodySolver::WristFromController(Hand::None, pos, rot, cfg) - pos;
    const Vec3 left = BodySolver::WristFromController(Hand::Left, pos, rot, cfg) - pos;
    // Hand::None uses the same unmirrored offset as the right hand.
    EXPECT_EQ(right, none);
    // Undoing the controller's rotation brings the offset back to local axes, where only x changes
    // sign.
    const Vec3 localLeft = eng::Inverse(rot) * left;
    EXPECT_NEAR(localLeft.x, -cfg.wristOffset.x, 1e-6f);
    EXPECT_NEAR(localLeft.y, cfg.wristOffset.y, 1e-6f);
    EXPECT_NEAR(localLeft.z, cfg.wristOffset.z, 1e-6f);
}

// The y axis wins over the hint. In the first case the hint (0, 0.5, 3) loses its 0.5 along y and
// becomes (0, 0, 1); a hint parallel to the axis leaves nothing, so forward is tried and then
// right.
TEST(BodySolverTest, AxisRotationFallsBackForDegenerateInputs) {
    struct Case {
        Vec3 yAxis, zHint, expectY, expectZ;
    };
    const Case cases[] = {
        {{0, 2, 0}, {0, 0.5f, 3}, {0, 1, 0}, {0, 0, 1}},  // hint made perpendicular
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}},     // no axis: up
        {{1, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 0, 1}},     // hint along the axis: forward
        {{0, 0, 1}, {0, 0, -1}, {0, 0, 1}, {1, 0, 0}},    // and along forward too: right
    };
    for (const Case& c : cases) {
        const Quat r = BodySolver::AxisRotation(c.yAxis, c.zHint);
        EXPECT_LT(eng::Distance(r * eng::k_Up, c.expectY), 1e-5f);
        EXPECT_LT(eng::Distance(r * eng::k_Forward, c.expectZ), 1e-5f);
    }
}

TEST(BodySolverTest, SolvingAllocatesNothing) {
    const AvatarConfig cfg;
    const PoseSnapshot s = test::PoseBuilder(cfg).Standing({1, 0, 1}, 30.0f).Look(10, 20).Build();
    Skeleton skel;
    {
        // Without this control a zero below could also mean that the counter was not working. Its
        // block ends before the measured scope starts.
        const test::AllocationScope control;  // the counter does see an allocation
        auto boxed = std::make_unique<Skeleton>();
        ASSERT_EQ(control.Count(), 1u);
    }
    // Opened after the snapshot and skeleton exist, so only the Solve calls are counted, the first
    // one included.
    const test::AllocationScope scope;
    for (int i = 0; i < 10; ++i) BodySolver::Solve(s, cfg, skel);
    EXPECT_EQ(scope.Count(), 0u);
}

}  // namespace
}  // namespace qm
