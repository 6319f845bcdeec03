// The bound of a body over a window of rewound time must hold every hit volume's sphere of every
// pose the window samples, as the simulation solves and poses it: seeded histories of players
// moving hard between poses (turning head, hands and torso, hands beyond reach, limbs folded), with
// windows before the oldest pose, across the stored ones and run on past the newest. It must still
// tell a near blade from a far one, and it must refuse poses it cannot bound.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "engine/math/Random.h"
#include "engine/math/Rotation.h"
#include "game/body/pose/BodySolver.h"
#include "game/combat/BodyReach.h"
#include "game/combat/BodyVolumes.h"
#include "game/config/GameConfig.h"
#include "game/core/DismemberState.h"
#include "support/PoseBuilder.h"

namespace qm {
namespace {

using eng::Quat;
using eng::Vec3;
using test::PoseBuilder;

constexpr float k_Extrapolation = 0.1f;  // s, as the simulation samples its bodies
constexpr double k_PoseStep = 1.0 / 60.0;

Quat RandomRotation(eng::Random& r) {
    return eng::Normalized(Quat(r.Range(-1, 1), r.Range(-1, 1), r.Range(-1, 1), r.Range(-1, 1)));
}

// A player anywhere near the origin: hands anywhere about the head, some beyond the arm's reach or
// folded onto the shoulder, feet anywhere under the pelvis.
PoseSnapshot FirstPose(eng::Random& r) {
    PoseSnapshot p;
    p.lifeId = 1;
    p.torsoYaw = r.Range(-180.0f, 180.0f);
    p.headPos = Vec3(r.Range(-3, 3), r.Range(1.2f, 1.9f), r.Range(-3, 3));
    p.headRot = RandomRotation(r);
    p.pelvisPos = p.headPos + Vec3(r.Range(-0.2f, 0.2f), -r.Range(0.45f, 0.9f), r.Range(-0.2f, 0.2f));
    p.leftPos = p.headPos + r.InsideUnitSphere() * 1.0f;
    p.rightPos = p.headPos + r.InsideUnitSphere() * 1.0f;
    p.leftRot = RandomRotation(r);
    p.rightRot = RandomRotation(r);
    const Vec3 floor(p.pelvisPos.x, 0.0f, p.pelvisPos.z);
    p.leftFoot = floor + Vec3(r.Range(-0.5f, 0.5f), r.Range(0.0f, 0.7f), r.Range(-0.5f, 0.5f));
    p.rightFoot = floor + Vec3(r.Range(-0.5f, 0.5f), r.Range(0.0f, 0.7f), r.Range(-0.5f, 0.5f));
    return p;
}

// The next pose of a player moving from `around`: at `jump` 1 it turns and moves hard, near 0 it
// hardly moves at all, but for its torso turning by up to `turn` degrees.
PoseSnapshot NextPose(eng::Random& r, const PoseSnapshot& around, double time, float jump, float turn) {
    PoseSnapshot p = around;
    p.time = time;
    const Vec3 step = r.InsideUnitSphere() * (0.2f * jump);
    p.torsoYaw = around.torsoYaw + r.Range(-turn, turn);
    p.headPos = around.headPos + step;
    p.headRot = eng::Slerp(around.headRot, RandomRotation(r), jump);
    p.pelvisPos = around.pelvisPos + step + r.InsideUnitSphere() * (0.15f * jump);
    p.leftPos = around.leftPos + step + r.InsideUnitSphere() * (0.6f * jump);
    p.rightPos = around.rightPos + step + r.InsideUnitSphere() * (0.6f * jump);
    p.leftRot = eng::Slerp(around.leftRot, RandomRotation(r), jump);
    p.rightRot = eng::Slerp(around.rightRot, RandomRotation(r), jump);
    p.leftFoot = around.leftFoot + r.InsideUnitSphere() * (0.3f * jump);
    p.rightFoot = around.rightFoot + r.InsideUnitSphere() * (0.3f * jump);
    return p;
}

float SegmentDistance(Vec3 p, Vec3 a, Vec3 b) {
    const Vec3 ab = b - a;
    const float lengthSq = glm::dot(ab, ab);
    const float along = lengthSq > 0.0f ? std::clamp(glm::dot(p - a, ab) / lengthSq, 0.0f, 1.0f) : 0.0f;
    return eng::Length(p - (a + ab * along));
}

class BodyReachTest : public ::testing::Test {
protected:
    const GameConfig config = GameConfig::CreateDefault();
    const VolumeRotations rotations{config.anatomy};
    const SolverConstants constants{config.avatar};
    const BodyReach reach{config.avatar, config.anatomy, rotations};

    // Every volume of the body sampled at t lies inside both of its capsules of the window.
    void ExpectHeld(const SnapshotBuffer<PoseSnapshot>& body, double t, const BodyReach::Window& w,
                    int& checked) const {
        PoseSnapshot pose;
        ASSERT_TRUE(body.Sample(t, k_Extrapolation, pose));
        Skeleton skeleton;
        BodySolver::Solve(pose, config.avatar, constants, skeleton);
        BodyVolumes vols(config.anatomy);
        vols.BuildHitVolumes(skeleton, config.anatomy, rotations, DismemberState{}, &config.avatar);
        ASSERT_EQ(w.count, vols.regions.size());
        for (size_t v = 0; v < vols.regions.size(); ++v) {
            const WorldShape& shape = vols.regions[v];
            for (size_t k = 2 * v; k <= 2 * v + 1; ++k) {
                const float out = SegmentDistance(shape.center, w.a[k], w.b[k]) + shape.boundRadius;
                ASSERT_LE(out, w.pad[k]) << "volume " << v << " capsule " << k - 2 * v << " at " << t << " in "
                                         << w.from << ".." << w.to;
            }
            const float whole = eng::Distance(shape.center, w.center) + shape.boundRadius;
            ASSERT_LE(whole, w.radius) << "volume " << v << " outside the whole body's sphere";
            ++checked;
        }
    }
};

TEST_F(BodyReachTest, HoldsEveryVolumeOfEveryPoseInTheWindow) {
    eng::Random r(0x5eed0001u);
    int checked = 0;
    int gentle = 0;
    int gentleBound = 0;
    int wildBound = 0;
    for (int history = 0; history < 120; ++history) {
        // Gentle histories bound tightly, wild ones loosely; both must hold. The torso may turn
        // fast while the rest hardly moves.
        const int kind = history % 3;
        const float jump = kind == 2 ? 1.0f : 0.02f;
        const float turn = kind == 0 ? 1.0f : kind == 1 ? 25.0f : 60.0f;
        SnapshotBuffer<PoseSnapshot> body;
        PoseSnapshot pose = FirstPose(r);
        const int count = 1 + history % 6;
        for (int i = 0; i < count; ++i) {
            pose = NextPose(r, pose, 10.0 + k_PoseStep * i, jump, turn);
            body.Add(pose);
        }
        const double oldest = body.Oldest().time;
        const double latest = body.Latest().time;
        for (int k = 0; k < 8; ++k) {
            // Windows of a frame or two, before the oldest, across the history and past the newest.
            const double t0 = r.Range(static_cast<float>(oldest - 0.05), static_cast<float>(latest + 0.15));
            const double t1 = t0 + r.Range(0.0f, 0.03f);
            BodyReach::Window w;
            const bool bound = reach.Bound(body, t0, t1, k_Extrapolation, w);
            if (kind == 0) ++gentle;
            if (!bound) continue;
            ++(kind == 0 ? gentleBound : wildBound);
            for (int s = 0; s <= 24; ++s) ExpectHeld(body, t0 + (t1 - t0) * (s / 24.0), w, checked);
            for (int i = 0; i < body.Count(); ++i) {
                const double at = body.Item(i).time;
                if (at >= t0 && at <= t1) ExpectHeld(body, at, w, checked);
            }
        }
    }
    // Every gentle window is bounded; of the others, those run on past the newest along a long turn
    // are refused.
    EXPECT_EQ(gentleBound, gentle);
    EXPECT_GT(wildBound, 300);
    EXPECT_GT(checked, 100000);
}

TEST_F(BodyReachTest, TellsANearBladeFromAFarOne) {
    // A player standing still facing +z, its sword hand forward.
    PoseBuilder player;
    player.Standing({0, 0, 0}, 0).HandLocal(Hand::Right, {0.25f, 1.2f, 0.4f});
    SnapshotBuffer<PoseSnapshot> body;
    for (int i = 0; i < 3; ++i) body.Add(player.Time(10.0 + k_PoseStep * i).Build());
    BodyReach::Window w;
    ASSERT_TRUE(reach.Bound(body, 10.01, 10.02, k_Extrapolation, w));

    struct Case {
        const char* what;
        Vec3 from;
        Vec3 to;
        bool clear;
    };
    const Case cases[] = {
        {"a blade across the chest", {-0.5f, 1.3f, 0.1f}, {0.5f, 1.3f, 0.1f}, false},
        {"a blade through the sword hand", {0.25f, 1.0f, 0.4f}, {0.25f, 1.5f, 0.4f}, false},
        {"a blade at the feet", {-0.5f, 0.05f, 0.1f}, {0.5f, 0.05f, 0.1f}, false},
        {"a blade a pace in front", {-0.5f, 1.3f, 1.6f}, {0.5f, 1.3f, 1.6f}, true},
        {"a blade overhead", {-0.5f, 2.6f, 0.0f}, {0.5f, 2.6f, 0.0f}, true},
        {"a blade off to the left", {-1.5f, 0.5f, 0.0f}, {-1.5f, 1.6f, 0.0f}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(w.Clear(c.from, c.to, 0.05f), c.clear) << c.what;
    // The reach of the sweep counts: far enough out, the blade in front is near again.
    EXPECT_FALSE(w.Clear(cases[3].from, cases[3].to, 1.5f));
    EXPECT_FALSE(w.Clear(cases[3].from, cases[3].to, std::numeric_limits<float>::quiet_NaN()));
}

TEST_F(BodyReachTest, KeepsAStretchedArmNearItsLine) {
    // A player standing still with the sword arm stretched out forward: its elbow cannot stand far
    // off the line from shoulder to wrist, as that of a bent arm could.
    PoseBuilder player;
    player.Standing({0, 0, 0}, 0).HandLocal(Hand::Right, {0.2f, 1.45f, 0.58f});
    SnapshotBuffer<PoseSnapshot> body;
    for (int i = 0; i < 3; ++i) body.Add(player.Time(10.0 + k_PoseStep * i).Build());
    BodyReach::Window w;
    ASSERT_TRUE(reach.Bound(body, 10.01, 10.02, k_Extrapolation, w));
    Skeleton skeleton;
    BodySolver::Solve(body.Latest(), config.avatar, constants, skeleton);
    const Vec3 shoulder = skeleton[Bone::UpperArmR].position;
    const Vec3 elbow = skeleton[Bone::ForearmR].position;
    const Vec3 wrist = skeleton[Bone::HandR].position;
    const float full = config.avatar.upperArmLength + config.avatar.forearmLength;
    ASSERT_GT(eng::Distance(shoulder, wrist), 0.95f * full) << "the arm is not stretched";
    // A blade upright beside the elbow, out from the body.
    const Vec3 along = eng::Normalized(wrist - shoulder);
    Vec3 out = eng::Normalized(eng::Cross(eng::k_Up, along));
    if (out.x < 0.0f) out = -out;
    // Touching the elbow it is near; a hand's breadth out it is clear, where a bent elbow could be.
    for (const auto& [gap, clear] : {std::pair{0.05f, false}, std::pair{0.22f, true}}) {
        const Vec3 at = elbow + out * gap;
        EXPECT_EQ(w.Clear(at - eng::k_Up * 0.3f, at + eng::k_Up * 0.3f, 0.02f), clear) << gap << " m from the elbow";
    }
}

TEST_F(BodyReachTest, RefusesPosesItCannotBound) {
    PoseBuilder player;
    player.Standing({0, 0, 0}, 0);
    struct Case {
        const char* what;
        void (*spoil)(PoseSnapshot&);
    };
    const Case cases[] = {
        {"a head rotation off unit length", [](PoseSnapshot& p) { p.headRot = Quat(0.0f, 0.0f, 0.0f, 1.2f); }},
        {"a hand rotation of zero", [](PoseSnapshot& p) { p.leftRot = Quat(0.0f, 0.0f, 0.0f, 0.0f); }},
        {"a hand that is not a number",
         [](PoseSnapshot& p) { p.rightPos.x = std::numeric_limits<float>::quiet_NaN(); }},
        {"a pelvis far out", [](PoseSnapshot& p) { p.pelvisPos.y = 1e6f; }},
        {"a heading that is not finite", [](PoseSnapshot& p) { p.torsoYaw = std::numeric_limits<float>::infinity(); }},
    };
    for (const Case& c : cases) {
        SnapshotBuffer<PoseSnapshot> body;
        body.Add(player.Time(10.0).Build());
        PoseSnapshot bad = player.Time(10.0 + k_PoseStep).Build();
        c.spoil(bad);
        body.Add(bad);
        BodyReach::Window w;
        EXPECT_FALSE(reach.Bound(body, 10.005, 10.03, k_Extrapolation, w)) << c.what;
        EXPECT_FALSE(w.Clear({5, 5, 5}, {6, 5, 5}, 0.0f)) << c.what;
        // Before the spoiled pose the window is bounded.
        EXPECT_TRUE(reach.Bound(body, 9.9, 10.0, k_Extrapolation, w)) << c.what;
    }
    SnapshotBuffer<PoseSnapshot> empty;
    BodyReach::Window w;
    EXPECT_FALSE(reach.Bound(empty, 10.0, 10.01, k_Extrapolation, w));
    SnapshotBuffer<PoseSnapshot> one;
    one.Add(player.Time(10.0).Build());
    EXPECT_FALSE(reach.Bound(one, 10.01, 10.0, k_Extrapolation, w)) << "a window that ends before it starts";
}

}  // namespace
}  // namespace qm
