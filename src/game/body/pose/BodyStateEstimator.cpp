#include "game/body/pose/BodyStateEstimator.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "game/body/pose/BodySolver.h"

namespace qm {

namespace {

constexpr float k_MaxFrameTime = 0.1f;       // s; a longer hitch is taken as this
constexpr float k_MinFrameTime = 1e-5f;      // s; below this no velocity is measured
constexpr float k_FlatForward = 0.04f;       // squared horizontal length of a usable forward
constexpr float k_FlatUp = 1e-6f;            // squared horizontal length of a usable up
constexpr float k_HandPullReach = 0.01f;     // m², hands nearer the neck base than 0.1 m do not pull
constexpr float k_HandPullMaxAngle = 70.0f;  // degrees; hands further off the head's heading do not pull
constexpr float k_StandingSlack = 0.005f;    // m below full standing height, so the knees never lock
constexpr float k_PelvisBehindNeck = 0.03f;  // m
constexpr float k_VelocitySmoothing = 0.3f;  // share of the new measurement taken each update
constexpr float k_FootForward = 0.02f;       // m, feet stand a little ahead of the pelvis
constexpr float k_StepLead = 0.8f;           // share of a step's duration the target leads by
constexpr float k_MinStepDuration = 0.05f;   // s
constexpr float k_RestHandPitch = 20.0f;     // degrees below the grip tilt

float WrapYaw(float yaw) {
    float w = std::fmod(yaw + 180.0f, 360.0f);
    if (w < 0.0f) w += 360.0f;
    return w - 180.0f;
}

float Heading(float x, float z) { return std::atan2(x, z) * eng::k_RadToDeg; }

}  // namespace

float BodyStateEstimator::YawOf(const eng::Quat& rot) {
    const eng::Vec3 f = rot * eng::k_Forward;
    if (f.x * f.x + f.z * f.z >= k_FlatForward) return Heading(f.x, f.z);
    // Looking nearly straight down the top of the head points the way the body faces; straight up,
    // the back of it does.
    const eng::Vec3 u = rot * eng::k_Up;
    const eng::Vec3 v = f.y > 0.0f ? -u : u;
    if (v.x * v.x + v.z * v.z < k_FlatUp) return 0.0f;
    return Heading(v.x, v.z);
}

float BodyStateEstimator::FlatDistance(const eng::Vec3& a, const eng::Vec3& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

void BodyStateEstimator::PlantFoot(Foot& f, const eng::Vec3& at) {
    f.planted = at;
    f.current = at;
    f.stepping = false;
    f.progress = 1.0f;
}

void BodyStateEstimator::BeginStep(Foot& f, const eng::Vec3& to) {
    f.from = f.planted;
    f.to = to;
    f.progress = 0.0f;
    f.stepping = true;
}

void BodyStateEstimator::AdvanceStep(Foot& f, float dt, float ankleY) const {
    if (!f.stepping) return;
    f.progress += dt / std::max(m_Cfg.stepDuration, k_MinStepDuration);
    const float p = eng::Clamp01(f.progress);
    const float s = eng::SmoothStep01(p);
    f.current.x = f.from.x + (f.to.x - f.from.x) * s;
    f.current.z = f.from.z + (f.to.z - f.from.z) * s;
    // The foot lifts in an arc and lands at ankle height.
    f.current.y = m_Cfg.stepHeight * std::sin(p * eng::k_Pi) + ankleY;
    if (p >= 1.0f) {
        f.stepping = false;
        f.planted = f.to;
        f.current = f.to;
    }
}

float BodyStateEstimator::TargetYaw(const eng::Quat& headRot, const eng::Vec3& neckBase, const eng::Vec3& leftHand,
                                    bool leftValid, const eng::Vec3& rightHand, bool rightValid) const {
    float target = YawOf(headRot);
    if (!leftValid && !rightValid) return target;
    // The hands, where they are held out in front, pull the torso a little toward them.
    float x = 0.0f;
    float z = 0.0f;
    int n = 0;
    if (leftValid) {
        x += leftHand.x;
        z += leftHand.z;
        ++n;
    }
    if (rightValid) {
        x += rightHand.x;
        z += rightHand.z;
        ++n;
    }
    const float hx = x / static_cast<float>(n) - neckBase.x;
    const float hz = z / static_cast<float>(n) - neckBase.z;
    if (hx * hx + hz * hz > k_HandPullReach) {
        const float d = eng::DeltaAngle(target, Heading(hx, hz));
        if (std::abs(d) < k_HandPullMaxAngle) target += d * m_Cfg.handYawInfluence;
    }
    return target;
}

float BodyStateEstimator::FollowYaw(float target, float dt) const {
    if (!m_Initialized) return target;
    // The torso is dragged so that the head stays within the dead zone, then eases the rest of the way.
    float yaw = m_TorsoYaw;
    const float e = eng::DeltaAngle(yaw, target);
    const float deadZone = m_Cfg.torsoYawDeadZone;
    if (e > deadZone) {
        yaw += e - deadZone;
    } else if (e < -deadZone) {
        yaw += e + deadZone;
    }
    return yaw + eng::ExpBlend(m_Cfg.torsoYawFollowRate, dt) * eng::DeltaAngle(yaw, target);
}

eng::Vec3 BodyStateEstimator::PelvisTarget(const eng::Vec3& neckBase, const eng::Vec3& fwd, float floorY) const {
    float y = neckBase.y - m_Cfg.spineLength;
    y = eng::Clamp(y, floorY + m_Cfg.minPelvisHeight, floorY + m_Cfg.StandingPelvisHeight() - k_StandingSlack);
    // The spine stretches only so far before the pelvis follows a low head down.
    y = std::max(y, neckBase.y - m_Cfg.spineLength * (1.0f + m_Cfg.spineMaxStretch));
    return {neckBase.x - k_PelvisBehindNeck * fwd.x, y, neckBase.z - k_PelvisBehindNeck * fwd.z};
}

void BodyStateEstimator::FollowPelvis(const eng::Vec3& target, float dt) {
    if (m_Initialized) {
        const float k = eng::Clamp01(eng::ExpBlend(m_Cfg.pelvisFollowRate, dt));
        m_Pelvis.x += (target.x - m_Pelvis.x) * k;
        m_Pelvis.z += (target.z - m_Pelvis.z) * k;
        m_Pelvis.y = target.y;
    } else {
        m_Pelvis = target;
        m_LastPelvis = target;
    }
    if (dt > k_MinFrameTime) {
        m_PelvisVelocity += ((m_Pelvis - m_LastPelvis) / dt - m_PelvisVelocity) * k_VelocitySmoothing;
    }
    m_LastPelvis = m_Pelvis;
}

void BodyStateEstimator::Estimate(float dt, const eng::Vec3& headPos, const eng::Quat& headRot,
                                  const eng::Vec3& leftHand, bool leftValid, const eng::Vec3& rightHand,
                                  bool rightValid, float floorY) {
    dt = std::clamp(dt, 0.0f, k_MaxFrameTime);
    const eng::Vec3 neckBase = BodySolver::NeckBaseFromHead(headPos, headRot, m_Cfg);
    const float target = TargetYaw(headRot, neckBase, leftHand, leftValid, rightHand, rightValid);
    m_TorsoYaw = WrapYaw(FollowYaw(target, dt));

    const eng::Quat yawRot = eng::Euler(0.0f, m_TorsoYaw, 0.0f);
    const eng::Vec3 fwd = yawRot * eng::k_Forward;
    const eng::Vec3 right = yawRot * eng::k_Right;
    FollowPelvis(PelvisTarget(neckBase, fwd, floorY), dt);

    const float ankleY = floorY + m_Cfg.ankleHeight;
    const eng::Vec3 centre(m_Pelvis.x, ankleY, m_Pelvis.z);
    const eng::Vec3 leftHome = centre - right * m_Cfg.footSpread + fwd * k_FootForward;
    const eng::Vec3 rightHome = centre + right * m_Cfg.footSpread + fwd * k_FootForward;
    if (!m_Initialized) {
        PlantFoot(m_Left, leftHome);
        PlantFoot(m_Right, rightHome);
        m_Initialized = true;
        return;
    }
    StepFeet(dt, leftHome, rightHome, ankleY);
}

void BodyStateEstimator::StepFeet(float dt, const eng::Vec3& leftHome, const eng::Vec3& rightHome, float ankleY) {
    AdvanceStep(m_Left, dt, ankleY);
    AdvanceStep(m_Right, dt, ankleY);

    // Measured before any snap, so a foot that jumps home may still be found far and step next.
    const float dL = FlatDistance(m_Left.planted, leftHome);
    const float dR = FlatDistance(m_Right.planted, rightHome);
    if (dL > m_Cfg.footSnapDistance) PlantFoot(m_Left, leftHome);
    if (dR > m_Cfg.footSnapDistance) PlantFoot(m_Right, rightHome);

    if (m_Left.stepping || m_Right.stepping) {
        // One foot at a time: the other waits where it stands.
        m_Left.planted.y = ankleY;
        m_Right.planted.y = ankleY;
        Foot& standing = m_Left.stepping ? m_Right : m_Left;
        if (!standing.stepping) standing.current = standing.planted;
        return;
    }

    // The farther foot steps first, a tie to the left, aiming where the body will be when it lands.
    const float lead = m_Cfg.stepDuration * k_StepLead;
    const eng::Vec3 ahead(m_PelvisVelocity.x * lead, 0.0f, m_PelvisVelocity.z * lead);
    if (dL > m_Cfg.stepThreshold && dL >= dR) {
        BeginStep(m_Left, leftHome + ahead);
    } else if (dR > m_Cfg.stepThreshold) {
        BeginStep(m_Right, rightHome + ahead);
    }
    m_Left.planted.y = ankleY;
    m_Right.planted.y = ankleY;
    if (!m_Left.stepping) m_Left.current = m_Left.planted;
    if (!m_Right.stepping) m_Right.current = m_Right.planted;
}

void BodyStateEstimator::WriteTo(PoseSnapshot& s) const {
    s.torsoYaw = m_TorsoYaw;
    s.pelvisPos = m_Pelvis;
    s.leftFoot = m_Left.current;
    s.rightFoot = m_Right.current;
}

eng::Vec3 BodyStateEstimator::RestHandPosition(bool left, const eng::Vec3& headPos, const eng::Quat& headRot) const {
    eng::Vec3 o = m_Cfg.restHandOffset;
    if (left) o.x = -o.x;
    return BodySolver::NeckBaseFromHead(headPos, headRot, m_Cfg) + eng::Euler(0.0f, m_TorsoYaw, 0.0f) * o;
}

eng::Quat BodyStateEstimator::RestHandRotation() const {
    return eng::Euler(0.0f, m_TorsoYaw, 0.0f) * eng::Euler(m_Cfg.handGripTilt + k_RestHandPitch, 0.0f, 0.0f);
}

}  // namespace qm
