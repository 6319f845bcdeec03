#pragma once
// Turns a sampled pose (tracked head and hands, estimated pelvis, torso heading and feet) into the
// sixteen bones of a skeleton, the same way on the server and on every client. Deterministic and
// allocation-free: it writes into a skeleton the caller owns and reuses.

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/body/pose/Skeleton.h"
#include "game/config/AvatarConfig.h"
#include "game/core/Enums.h"
#include "game/net/records/PoseSnapshot.h"

namespace qm {

// What the solver works out from the avatar alone: made once for a configuration by whoever solves
// many bodies with it, rather than again for every body.
struct SolverConstants {
    SolverConstants() = default;
    explicit SolverConstants(const AvatarConfig& cfg);

    eng::Quat gripRest = eng::Quat::Identity();  // the avatar's GripRest
};

struct BodySolver {
    // The hand frame's forward kept, its up turned over: the forearm hangs below the grip.
    static const eng::Quat s_HandToForearm;

    static void Solve(const PoseSnapshot& s, const AvatarConfig& cfg, Skeleton& outSkel);
    // The same with the constants made beforehand from the same configuration.
    static void Solve(const PoseSnapshot& s, const AvatarConfig& cfg, const SolverConstants& constants,
                      Skeleton& outSkel);

    static eng::Vec3 NeckBase(const eng::Vec3& neckTop, const AvatarConfig& cfg);
    // From the tracked eye point and head rotation; the body estimate starts here too.
    static eng::Vec3 NeckBaseFromHead(const eng::Vec3& eye, const eng::Quat& headRot, const AvatarConfig& cfg);
    static eng::Vec3 WristFromController(Hand hand, const eng::Vec3& pos, const eng::Quat& rot,
                                         const AvatarConfig& cfg);

    // One limb each; Left selects the left bones, any other value the right ones.
    static void SolveArm(Hand hand, const eng::Vec3& ctrlPos, const eng::Quat& ctrlRot, const eng::Vec3& neckBase,
                         const eng::Quat& chestRot, const AvatarConfig& cfg, const SolverConstants& constants,
                         Skeleton& skel);
    static void SolveLeg(Hand side, const eng::Vec3& ankle, const eng::Vec3& pelvis, const eng::Quat& pelvisRot,
                         const eng::Quat& yawRot, const eng::Vec3& fwd, const AvatarConfig& cfg, Skeleton& skel);

    // A rotation whose +y is yAxis and whose +z is zHint made perpendicular to it.
    static eng::Quat AxisRotation(const eng::Vec3& yAxis, const eng::Vec3& zHint);
};

}  // namespace qm
