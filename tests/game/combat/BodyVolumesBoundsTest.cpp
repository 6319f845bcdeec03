// A body built with only its volume centres and bounding radii must agree bit for bit with the
// whole build: the centres, radii and bound straight away, and every volume once finished, in any
// order, in an instance reused from another pose; a body with cuts comes back whole.

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/math/Random.h"
#include "engine/math/Rotation.h"
#include "game/body/pose/BodySolver.h"
#include "game/combat/BodyVolumes.h"
#include "game/config/AnatomyConfig.h"
#include "game/config/AvatarConfig.h"
#include "game/config/GameConfig.h"
#include "game/core/DismemberState.h"
#include "support/CombatDigest.h"

namespace qm {
namespace {

using eng::Quat;
using eng::Vec3;

// Compares two ways of preparing a body's hit volumes over random poses. A seeded generator fills
// a pose snapshot, the solver turns it into a skeleton, and two BodyVolumes are built from that
// same skeleton: one in full, one with bounds first and volumes finished on demand. Bounds are
// compared directly and finished volumes through digests, so the smallest difference in a digested
// value counts. In the intact case, the bounds must be checked before any volume is finished, or
// they would not show what the first step alone provides.
Quat RandomRotation(eng::Random& r) {
    return eng::Normalized(Quat(r.Range(-1, 1), r.Range(-1, 1), r.Range(-1, 1), r.Range(-1, 1)));
}

// Head, pelvis and feet are offset from one shared floor point and the hands from the head, so the
// body stays together wherever it lands.
Skeleton RandomBody(eng::Random& r, const AvatarConfig& avatar) {
    PoseSnapshot p;
    const Vec3 floor{r.Range(-3, 3), 0.0f, r.Range(-3, 3)};
    p.torsoYaw = r.Range(-180, 180);
    p.headPos = floor + Vec3(r.Range(-0.2f, 0.2f), r.Range(1.2f, 1.8f), r.Range(-0.2f, 0.2f));
    p.headRot = RandomRotation(r);
    p.pelvisPos = floor + Vec3(r.Range(-0.1f, 0.1f), r.Range(0.7f, 1.0f), r.Range(-0.1f, 0.1f));
    p.leftPos = p.headPos + r.InsideUnitSphere() * 0.9f;
    p.rightPos = p.headPos + r.InsideUnitSphere() * 0.9f;
    p.leftRot = RandomRotation(r);
    p.rightRot = RandomRotation(r);
    p.leftFoot = floor + Vec3(-0.1f, 0.08f, r.Range(-0.3f, 0.3f));
    p.rightFoot = floor + Vec3(0.1f, 0.08f, r.Range(-0.3f, 0.3f));
    Skeleton skel;
    BodySolver::Solve(p, avatar, skel);
    return skel;
}

uint64_t Digest(const WorldShape& s) {
    test::CombatDigest d;
    d.Add(s);
    d.Add(s.a);
    d.Add(s.b);
    return d.Value();
}

class BodyVolumesBoundsTest : public ::testing::Test {
protected:
    // Members initialise in declaration order: config must come first, since the two references
    // and then the rotations are taken from it.
    const GameConfig config = GameConfig::CreateDefault();
    const AvatarConfig& avatar = config.avatar;
    const AnatomyConfig& anatomy = config.anatomy;
    const VolumeRotations rotations{anatomy};
};

TEST_F(BodyVolumesBoundsTest, FinishedVolumesMatchTheWholeBuild) {
    eng::Random r(0xb0d1e5ull);
    const DismemberState intact;
    BodyVolumes whole(anatomy);
    BodyVolumes lazy(anatomy);
    const size_t count = anatomy.volumes.size();
    // More than two volumes makes count / 2 at least 1, so the one-by-one loop below runs, and
    // keeps the modulo off zero.
    ASSERT_GT(count, 2u);
    for (int pose = 0; pose < 40; ++pose) {
        const Skeleton skel = RandomBody(r, avatar);
        whole.BuildHitVolumes(skel, anatomy, rotations, intact, &avatar);
        // The same instance carries the last pose's finished volumes into this build.
        lazy.BuildHitBounds(skel, anatomy, rotations, intact, &avatar);
        EXPECT_EQ(lazy.boundCenter, whole.boundCenter);
        EXPECT_EQ(lazy.boundRadius, whole.boundRadius);
        for (size_t i = 0; i < count; ++i) {
            // From the second pose on, this also shows that the build cleared the flags left by
            // the last one.
            EXPECT_EQ(lazy.regionPosed[i], uint8_t{0}) << "volume " << i;
            EXPECT_EQ(lazy.regionActive[i], whole.regionActive[i]);
            EXPECT_EQ(lazy.regions[i].center, whole.regions[i].center) << "volume " << i;
            EXPECT_EQ(lazy.regions[i].boundRadius, whole.regions[i].boundRadius) << "volume " << i;
        }
        // Finished one by one from a pose-dependent start, then the rest all at once.
        const size_t first = static_cast<size_t>(pose) % count;
        for (size_t k = 0; k < count / 2; ++k) {
            // With 10 volumes and pose 3 this visits 3, 0, 7, 4, 1. If count is a multiple of 7,
            // indexes repeat, and a volume finished twice must still match.
            const size_t i = (first + k * 7) % count;
            lazy.PoseRegion(i, anatomy, rotations);
            EXPECT_EQ(lazy.regionPosed[i], uint8_t{1});
            EXPECT_EQ(Digest(lazy.regions[i]), Digest(whole.regions[i])) << "volume " << i;
        }
        // Must complete the untouched volumes and leave those already finished unchanged, hence
        // the second look at all of them.
        lazy.PoseRegions(anatomy, rotations);
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(Digest(lazy.regions[i]), Digest(whole.regions[i])) << "pose " << pose << " volume " << i;
        }
    }
}

TEST_F(BodyVolumesBoundsTest, ABodyWithCutsIsPosedWhole) {
    eng::Random r(0xc07ull);
    DismemberState cut;
    cut.ApplyCut(Bone::ForearmR, 0.5f, {1, 0, 0}, false);
    const Skeleton skel = RandomBody(r, avatar);
    BodyVolumes whole(anatomy);
    BodyVolumes lazy(anatomy);
    whole.BuildHitVolumes(skel, anatomy, rotations, cut, &avatar);
    lazy.BuildHitBounds(skel, anatomy, rotations, cut, &avatar);
    // With no volumes the loop below would pass without checking anything.
    ASSERT_FALSE(anatomy.volumes.empty());
    EXPECT_EQ(lazy.boundCenter, whole.boundCenter);
    EXPECT_EQ(lazy.boundRadius, whole.boundRadius);
    for (size_t i = 0; i < anatomy.volumes.size(); ++i) {
        // Already set although nothing here calls PoseRegion or PoseRegions: with a cut, the
        // bounds build itself finishes each volume.
        EXPECT_EQ(lazy.regionPosed[i], uint8_t{1}) << "volume " << i;
        EXPECT_EQ(lazy.regionActive[i], whole.regionActive[i]);
        EXPECT_EQ(Digest(lazy.regions[i]), Digest(whole.regions[i])) << "volume " << i;
    }
}

}  // namespace
}  // namespace qm
