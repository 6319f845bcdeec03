#include "game/net/tracking/HandTrackingFilter.h"

#include <algorithm>

#include "engine/math/Scalar.h"
#include "game/body/pose/BodyStateEstimator.h"
#include "game/core/Geometry.h"

namespace qm {

namespace {

constexpr float k_MinRegainBlend = 0.01f;  // s; a zero blend time would divide by zero

}  // namespace

void HandTrackingFilter::Reset() {
    m_HasLast = false;
    m_WasTracked = false;
    m_HasOutput = false;
    m_Trusted = false;
    m_LostTime = 0.0f;
    m_RegainT = 1.0f;
}

TrackedPose HandTrackingFilter::Step(float dt, bool tracked, eng::Vec3 trackedPos, const eng::Quat& trackedRot,
                                     eng::Vec3 headPos, const eng::Quat& headRot, eng::Vec3 restPos,
                                     const eng::Quat& restRot) {
    // Only the head's heading moves a held hand: nodding should not swing it up and down.
    const eng::Quat yawRot = eng::AngleAxis(BodyStateEstimator::YawOf(headRot), eng::k_Up);
    // A controller that says it is tracked but reports NaN is as good as lost.
    const bool valid = tracked && Geometry::IsFinite(trackedPos) && Geometry::IsFinite(trackedRot);
    const TrackedPose out = valid ? StepTracked(dt, trackedPos, trackedRot, headPos, yawRot)
                                  : StepLost(dt, headPos, yawRot, restPos, restRot);
    m_OutPos = out.position;
    m_OutRot = out.rotation;
    m_HasOutput = true;
    return out;
}

TrackedPose HandTrackingFilter::StepTracked(float dt, eng::Vec3 trackedPos, const eng::Quat& trackedRot,
                                            eng::Vec3 headPos, const eng::Quat& yawRot) {
    if (!m_WasTracked && m_HasOutput) {
        // Tracking is back: blend from where the hand was shown so it does not jump.
        m_RegainT = 0.0f;
        m_RegainFromPos = m_OutPos;
        m_RegainFromRot = m_OutRot;
    }
    TrackedPose out{trackedPos, trackedRot};
    if (m_RegainT < 1.0f) {
        m_RegainT = std::min(1.0f, m_RegainT + dt / std::max(k_MinRegainBlend, m_Cfg.regainBlendTime));
        const float k = Geometry::Smooth01(0.0f, 1.0f, m_RegainT);
        out.position = eng::Lerp(m_RegainFromPos, trackedPos, eng::Clamp01(k));
        out.rotation = eng::Slerp(m_RegainFromRot, trackedRot, k);
    }
    m_Trusted = m_RegainT >= 1.0f;

    const eng::Quat toYawFrame = eng::Inverse(yawRot);
    m_LastLocalPos = toYawFrame * (trackedPos - headPos);
    m_LastLocalRot = toYawFrame * trackedRot;
    m_LostTime = 0.0f;
    m_HasLast = true;
    m_WasTracked = true;
    return out;
}

TrackedPose HandTrackingFilter::StepLost(float dt, eng::Vec3 headPos, const eng::Quat& yawRot, eng::Vec3 restPos,
                                         const eng::Quat& restRot) {
    m_LostTime += dt;
    TrackedPose held{restPos, restRot};
    if (m_HasLast) {
        // The hand keeps its place relative to the head and turns with it.
        held.position = headPos + yawRot * m_LastLocalPos;
        held.rotation = yawRot * m_LastLocalRot;
    }
    const float k = Geometry::Smooth01(m_Cfg.lostHoldTime, m_Cfg.lostHoldTime + m_Cfg.lostBlendTime, m_LostTime);
    const TrackedPose out{eng::Lerp(held.position, restPos, eng::Clamp01(k)), eng::Slerp(held.rotation, restRot, k)};
    m_Trusted = false;
    m_WasTracked = false;
    m_RegainT = 0.0f;
    return out;
}

}  // namespace qm
