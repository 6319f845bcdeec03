#include "game/body/pose/BodySolver.h"

#include <algorithm>

#include "engine/math/Scalar.h"
#include "game/body/pose/PoseMath.h"
#include "game/body/pose/TwoBoneIK.h"

namespace qm {

namespace {

constexpr float k_NoAxis = 1e-10f;                      // m², a bone direction this short has none
constexpr float k_NoSpine = 1e-6f;                      // m², a head on top of the pelvis gives the spine no direction
constexpr float k_NoNeck = 1e-8f;                       // m², a neck this short takes the spine's direction
constexpr eng::Vec3 k_KneePoleDrop{0.0f, -0.1f, 0.0f};  // knees bend forward and a little down

// The upper arm's rest frame in the chest frame, for side -1 (left) or +1 (right): +y points out
// and forward along the rest direction, so swinging it to the elbow keeps the arm's roll natural.
eng::Vec3 UpperArmRestAxis(float side) { return {0.6f * side, 0.0f, 0.8f}; }
eng::Quat MakeUpperArmRest(float side) {
    return eng::LookRotation({-0.48f * side, 0.8f, 0.36f}, UpperArmRestAxis(side));
}
// Made once: the solver runs for every shown body every frame. The rest axes are the directions the
// swing to the elbow starts from, normalised here rather than for every arm.
const eng::Quat k_UpperArmRestL = MakeUpperArmRest(-1.0f);
const eng::Quat k_UpperArmRestR = MakeUpperArmRest(1.0f);
const eng::Vec3 k_UpperArmRestAxisL = eng::Normalized(UpperArmRestAxis(-1.0f));
const eng::Vec3 k_UpperArmRestAxisR = eng::Normalized(UpperArmRestAxis(1.0f));

// A turn about +y alone, the same rotation as Euler(0, yaw, 0) without the two empty turns.
eng::Quat YawRotation(float yawDeg) { return pose::AngleAxisUnit(yawDeg, eng::k_Up); }

float SideSign(Hand hand) { return hand == Hand::Left ? -1.0f : 1.0f; }

}  // namespace

SolverConstants::SolverConstants(const AvatarConfig& cfg) : gripRest(cfg.GripRest()) {}

const eng::Quat BodySolver::s_HandToForearm = eng::LookRotation(eng::k_Forward, -eng::k_Up);

eng::Quat BodySolver::AxisRotation(const eng::Vec3& yAxis, const eng::Vec3& zHint) {
    const eng::Vec3 axis = pose::Normalized(pose::LengthSquared(yAxis) < k_NoAxis ? eng::k_Up : yAxis);
    const eng::Vec3 z = PerpendicularTo(axis, zHint);
    return pose::LookRotation(z, axis);
}

eng::Vec3 BodySolver::NeckBase(const eng::Vec3& neckTop, const AvatarConfig& cfg) {
    return neckTop - eng::k_Up * cfg.neckLength;
}

eng::Vec3 BodySolver::NeckBaseFromHead(const eng::Vec3& eye, const eng::Quat& headRot, const AvatarConfig& cfg) {
    return NeckBase(eye + headRot * cfg.eyeToNeckTop, cfg);
}

eng::Vec3 BodySolver::WristFromController(Hand hand, const eng::Vec3& pos, const eng::Quat& rot,
                                          const AvatarConfig& cfg) {
    eng::Vec3 w = cfg.wristOffset;
    if (hand == Hand::Left) w.x = -w.x;
    return pos + rot * w;
}

void BodySolver::Solve(const PoseSnapshot& s, const AvatarConfig& cfg, Skeleton& skel) {
    Solve(s, cfg, SolverConstants(cfg), skel);
}

void BodySolver::Solve(const PoseSnapshot& s, const AvatarConfig& cfg, const SolverConstants& constants,
                       Skeleton& skel) {
    const eng::Quat yawRot = YawRotation(s.torsoYaw);
    const eng::Vec3 fwd = yawRot * eng::k_Forward;

    const eng::Vec3 neckTop = s.headPos + s.headRot * cfg.eyeToNeckTop;
    const eng::Vec3 neckBase = NeckBase(neckTop, cfg);
    const eng::Vec3 spine = neckBase - s.pelvisPos;
    const eng::Vec3 spineAxis = pose::Normalized(pose::LengthSquared(spine) < k_NoSpine ? eng::k_Up : spine);

    const eng::Quat chestRot = AxisRotation(spineAxis, fwd);
    // The pelvis leans half as far as the spine.
    const eng::Quat pelvisRot = AxisRotation(eng::Slerp(eng::k_Up, spineAxis, 0.5f), fwd);

    skel[Bone::Pelvis] = BonePose(s.pelvisPos, pelvisRot);
    skel[Bone::Chest] = BonePose(s.pelvisPos + spine * eng::Clamp01(cfg.chestFraction), chestRot);

    const eng::Vec3 neck = neckTop - neckBase;
    const eng::Vec3 neckAxis = pose::LengthSquared(neck) > k_NoNeck ? pose::Normalized(neck) : spineAxis;
    skel[Bone::Neck] = BonePose(neckBase, AxisRotation(neckAxis, s.headRot * eng::k_Forward));
    skel[Bone::Head] = BonePose(s.headPos + s.headRot * cfg.eyeToHeadCenter, s.headRot);

    SolveArm(Hand::Left, s.leftPos, s.leftRot, neckBase, chestRot, cfg, constants, skel);
    SolveArm(Hand::Right, s.rightPos, s.rightRot, neckBase, chestRot, cfg, constants, skel);
    SolveLeg(Hand::Left, s.leftFoot, s.pelvisPos, pelvisRot, yawRot, fwd, cfg, skel);
    SolveLeg(Hand::Right, s.rightFoot, s.pelvisPos, pelvisRot, yawRot, fwd, cfg, skel);
}

void BodySolver::SolveArm(Hand hand, const eng::Vec3& ctrlPos, const eng::Quat& ctrlRot, const eng::Vec3& neckBase,
                          const eng::Quat& chestRot, const AvatarConfig& cfg, const SolverConstants& constants,
                          Skeleton& skel) {
    const bool left = hand == Hand::Left;
    const float side = SideSign(hand);
    const eng::Vec3 shoulder = neckBase + chestRot * eng::Vec3(side * cfg.shoulderHalfWidth, -cfg.shoulderDrop, 0.0f);
    const eng::Vec3 wrist = WristFromController(hand, ctrlPos, ctrlRot, cfg);
    const eng::Vec3 pole = chestRot * eng::Vec3(side * cfg.elbowHint.x, cfg.elbowHint.y, cfg.elbowHint.z);
    const TwoBoneSolution arm = TwoBoneIK::Solve(shoulder, wrist, cfg.upperArmLength, cfg.forearmLength, pole);

    // The rest pose is swung in the chest frame until its +y points at the elbow.
    eng::Vec3 toElbow = pose::Inverse(chestRot) * (arm.mid - shoulder);
    toElbow = pose::Normalized(pose::LengthSquared(toElbow) < k_NoAxis ? -eng::k_Up : toElbow);
    const eng::Quat upper = chestRot *
                            pose::FromToRotationUnit(left ? k_UpperArmRestAxisL : k_UpperArmRestAxisR, toElbow) *
                            (left ? k_UpperArmRestL : k_UpperArmRestR);

    // The forearm keeps the hand's twist and is swung to run from the elbow to the chain's end.
    const eng::Quat w = ctrlRot * constants.gripRest * s_HandToForearm;
    const eng::Vec3 wUp = w * eng::k_Up;
    eng::Vec3 along = arm.end - arm.mid;
    along = pose::Normalized(pose::LengthSquared(along) < k_NoAxis ? wUp : along);
    const eng::Quat fore = pose::FromToRotation(wUp, along) * w;

    skel[left ? Bone::UpperArmL : Bone::UpperArmR] = BonePose(shoulder, upper);
    skel[left ? Bone::ForearmL : Bone::ForearmR] = BonePose(arm.mid, fore);
    // The hand is where the controller says, even beyond the arm's reach.
    skel[left ? Bone::HandL : Bone::HandR] = BonePose(wrist, ctrlRot);
}

void BodySolver::SolveLeg(Hand side, const eng::Vec3& ankle, const eng::Vec3& pelvis, const eng::Quat& pelvisRot,
                          const eng::Quat& yawRot, const eng::Vec3& fwd, const AvatarConfig& cfg, Skeleton& skel) {
    const bool left = side == Hand::Left;
    const float sign = SideSign(side);
    const eng::Vec3 hip = pelvis + pelvisRot * eng::Vec3(sign * cfg.hipHalfWidth, -cfg.hipDrop, 0.0f);
    const TwoBoneSolution leg = TwoBoneIK::Solve(hip, ankle, cfg.thighLength, cfg.shinLength, fwd + k_KneePoleDrop);

    skel[left ? Bone::ThighL : Bone::ThighR] = BonePose(hip, AxisRotation(leg.mid - hip, fwd));
    skel[left ? Bone::ShinL : Bone::ShinR] = BonePose(leg.mid, AxisRotation(leg.end - leg.mid, fwd));
    // Feet face the torso's heading and stay level.
    skel[left ? Bone::FootL : Bone::FootR] = BonePose(leg.end, yawRot);
}

}  // namespace qm
