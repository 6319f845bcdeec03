// Rewound bodies posed bit for bit: many seeded poses, ordinary and degenerate, are solved, tipped
// over when knocked down and built into hit and organ volumes, intact and cut, and every number of
// every bone and volume is folded into one digest. The expected value was taken from the
// straightforward solver and volume build; a faster one must give exactly the same bodies.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "engine/math/Random.h"
#include "engine/math/Rotation.h"
#include "game/body/pose/BodySolver.h"
#include "game/body/pose/Knockdown.h"
#include "game/combat/BodyVolumes.h"
#include "game/config/AnatomyConfig.h"
#include "game/config/AvatarConfig.h"
#include "game/core/DismemberState.h"
#include "support/CombatDigest.h"

namespace qm {
namespace {

using eng::Quat;
using eng::Vec3;

constexpr int k_Poses = 400;

Quat RandomRotation(eng::Random& r) {
    return eng::Normalized(Quat(r.Range(-1, 1), r.Range(-1, 1), r.Range(-1, 1), r.Range(-1, 1)));
}

// A player of about the standard build somewhere near the origin, limbs anywhere within reach and
// some beyond it, head turned anyhow.
PoseSnapshot RandomPose(eng::Random& r) {
    PoseSnapshot p;
    const Vec3 floor{r.Range(-3, 3), r.Range(-0.5f, 0.5f), r.Range(-3, 3)};
    p.time = 10.0 + r.Range(0, 5);
    p.torsoYaw = r.Range(-400, 400);
    p.headPos = floor + Vec3(r.Range(-0.3f, 0.3f), r.Range(0.9f, 1.9f), r.Range(-0.3f, 0.3f));
    p.headRot = RandomRotation(r);
    p.pelvisPos = floor + Vec3(r.Range(-0.2f, 0.2f), r.Range(0.5f, 1.1f), r.Range(-0.2f, 0.2f));
    p.leftPos = p.headPos + r.InsideUnitSphere() * 1.1f;
    p.rightPos = p.headPos + r.InsideUnitSphere() * 1.1f;
    p.leftRot = RandomRotation(r);
    p.rightRot = RandomRotation(r);
    p.leftFoot = floor + Vec3(r.Range(-0.4f, 0.4f), r.Range(0, 0.6f), r.Range(-0.4f, 0.4f));
    p.rightFoot = floor + Vec3(r.Range(-0.4f, 0.4f), r.Range(0, 0.6f), r.Range(-0.4f, 0.4f));
    return p;
}

// Poses on the solver's guards: a head on the pelvis, hands and feet on their joints, a foot on
// the hip, a straight-up neck, a hand at the shoulder's far reach.
void Degenerate(int which, const AvatarConfig& cfg, PoseSnapshot& p) {
    const Vec3 neckTop = p.headPos + p.headRot * cfg.eyeToNeckTop;
    switch (which % 6) {
        case 0:
            p.pelvisPos = BodySolver::NeckBase(neckTop, cfg);
            break;
        case 1:
            p.leftPos = p.headPos;
            p.rightPos = p.leftPos;
            p.rightRot = p.leftRot;
            break;
        case 2:
            p.leftFoot = p.pelvisPos;
            p.rightFoot = p.pelvisPos + Vec3(cfg.hipHalfWidth, -cfg.hipDrop, 0.0f);
            break;
        case 3:
            p.headRot = Quat::Identity();
            p.torsoYaw = 0.0f;
            p.pelvisPos = BodySolver::NeckBase(neckTop, cfg) - Vec3(0.0f, 0.5f, 0.0f);
            break;
        case 4:
            p.rightPos = p.headPos + Vec3(0.0f, 0.0f, 5.0f);
            p.leftFoot = p.pelvisPos - Vec3(0.0f, 5.0f, 0.0f);
            break;
        default:
            p.headRot = Quat(0.0f, 0.0f, 0.0f, -1.0f);
            p.leftRot = Quat(0.0f, 1.0f, 0.0f, 0.0f);
            break;
    }
}

struct Outcome {
    uint64_t digest = 0;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) { return os << "0x" << std::hex << o.digest << std::dec; }

void AddVolumes(test::CombatDigest& digest, const BodyVolumes& vols) {
    for (size_t i = 0; i < vols.regions.size(); ++i) {
        digest.Add(static_cast<bool>(vols.regionActive[i]));
        digest.Add(vols.regions[i]);
        digest.Add(vols.regions[i].a);
        digest.Add(vols.regions[i].b);
    }
    for (size_t i = 0; i < vols.organs.size(); ++i) {
        digest.Add(static_cast<bool>(vols.organActive[i]));
        digest.Add(vols.organs[i]);
        digest.Add(vols.organs[i].a);
        digest.Add(vols.organs[i].b);
    }
    digest.Add(vols.boundCenter);
    digest.Add(vols.boundRadius);
}

Outcome Replay() {
    const AvatarConfig avatar;
    const AnatomyConfig anatomy;
    const VolumeRotations rotations(anatomy);
    DismemberState intact;
    DismemberState cut;
    cut.ApplyCut(Bone::ForearmL, 0.4f, {1, 0, 0}, false);
    cut.ApplyCut(Bone::ThighR, 0.7f, {0, 0, 1}, true);
    cut.ApplyCut(Bone::Neck, 0.5f, {0, 1, 0}, false);

    eng::Random r(0x5eed0001ull);
    test::CombatDigest digest;
    Skeleton skel;
    BodyVolumes rewound(anatomy);
    BodyVolumes whole(anatomy);
    for (int i = 0; i < k_Poses; ++i) {
        PoseSnapshot pose = RandomPose(r);
        if (i % 5 == 0) Degenerate(i / 5, avatar, pose);
        BodySolver::Solve(pose, avatar, skel);
        for (const BonePose& b : skel.bones) {
            digest.Add(b.position);
            digest.Add(b.rotation);
        }
        // Every third body lies somewhere in its fall, its time on the ground or its rise.
        if (i % 3 == 0) {
            KnockState knock;
            knock.start = pose.time - static_cast<double>(r.Range(0.0f, 3.5f));
            knock.downFor = 2.0f;
            knock.yaw = r.Range(-180, 180);
            Knockdown::Apply(skel, knock, pose.time);
        }
        const DismemberState& state = i % 4 == 1 ? cut : intact;
        rewound.BuildHitVolumes(skel, anatomy, rotations, state, &avatar);
        if (i % 2 == 0) rewound.PoseOrgans(anatomy, rotations);
        whole.Build(skel, anatomy, state, &avatar);
        AddVolumes(digest, rewound);
        AddVolumes(digest, whole);
    }
    return {digest.Value()};
}

TEST(RewoundBodyDigestTest, SolvedAndBuiltBodiesStayBitForBit) { EXPECT_EQ(Replay(), Outcome{0x3610c9646858b902ull}); }

}  // namespace
}  // namespace qm
