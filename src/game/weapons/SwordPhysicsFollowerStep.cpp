// The held-item follower's work each frame and each physics step: sampling the hand, the second
// hand's steering, the break-away snap, and the force, torque and outside pull of the step.

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Time.h"
#include "game/core/Geometry.h"
#include "game/weapons/SwordPhysicsFollower.h"

namespace qm {

using eng::Quat;
using eng::Vec3;

Vec3 SwordPhysicsFollower::StablePD(Vec3 error, Vec3 velError, float frequency, float damping, float dt) {
    const float omega = 2.0f * eng::k_Pi * std::max(frequency, k_MinFrequency);
    const float kp = omega * omega;
    const float kd = 2.0f * damping * omega;
    // Taking the spring at the end of the step rather than its start keeps a stiff spring stable
    // however long the step.
    const float g = 1.0f / (1.0f + kd * dt + kp * dt * dt);
    return kp * g * error + (kd + kp * dt) * g * velError;
}

void SwordPhysicsFollower::TrackTarget() {
    const eng::Transform* target = Target();
    if (!target) return;
    const Vec3 position = target->Position();
    const Quat rotation = target->Rotation();
    const double now = eng::Time::Now();
    if (m_HasPrevTarget) {
        const double elapsed = now - m_PrevTargetTime;
        if (elapsed > k_MinTrackInterval) {
            const float dt = static_cast<float>(elapsed);
            // The share of the new reading grows with the time it covers: a long frame counts for as
            // much as the several short ones that would have filled it.
            const float blend = 1.0f - std::exp(-dt / k_TargetVelocityTime);
            m_TargetVel += ((position - m_PrevTargetPos) / dt - m_TargetVel) * blend;
            m_TargetAngVel += (Geometry::AngularVelocity(m_PrevTargetRot, rotation, dt) - m_TargetAngVel) * blend;
        }
    } else {
        m_TargetVel = eng::k_Zero3;
        m_TargetAngVel = eng::k_Zero3;
    }
    m_PrevTargetPos = position;
    m_PrevTargetRot = rotation;
    m_PrevTargetTime = now;
    m_HasPrevTarget = true;
}

void SwordPhysicsFollower::Step(float dt) {
    m_LastForce = eng::k_Zero3;
    m_LastTorque = eng::k_Zero3;
    if (eng::Time::Now() >= m_StrengthUntil) m_StrengthScale = 1.0f;

    eng::Rigidbody* rb = Body();
    if (m_CurrentMode == Mode::Free || !rb) {
        m_Separation = 0.0f;
        return;
    }
    if (m_CurrentMode == Mode::Holstered) {
        if (!rb->IsKinematic()) rb->SetKinematic(true);
        rb->MovePosition(m_Holster.position);
        rb->MoveRotation(m_Holster.rotation);
        m_Separation = 0.0f;
        return;
    }
    const eng::Transform* target = Target();
    if (!target) {
        Release();
        return;
    }

    // The hand is read a little ahead, by the time since it was last sampled.
    const float lead = eng::Clamp(static_cast<float>(eng::Time::FixedNow() - m_PrevTargetTime), 0.0f, k_MaxLead);
    ItemPose tp = SwordPoseFor(target->Position() + lead * m_TargetVel, target->Rotation());
    m_Separation = eng::Distance(rb->Position(), tp.position);
    Vec3 targetVel = m_TargetVel;
    Vec3 targetAngVel = m_TargetAngVel;

    const SupportResult support = ApplySupport(tp, targetVel, targetAngVel, dt);

    // Kept away from the hand too long (stuck behind a wall, trapped under a body): back to the hand.
    if (m_Separation > m_Cfg.breakDistance) {
        m_BreakTimer += dt;
        if (m_BreakTimer >= m_Cfg.breakTime) {
            Teleport(tp);
            m_BreakTimer = 0.0f;
            return;
        }
    } else {
        m_BreakTimer = 0.0f;
    }

    const float strength = m_StrengthScale * eng::Clamp(m_ArmStrength, k_MinArmStrength, 1.0f);
    ApplyFollowForce(tp, targetVel, targetAngVel, support.forceGain * strength, dt);
    ApplyFollowTorque(tp, targetAngVel, (m_Cfg.maxTorque * m_TorqueScale + support.lever) * strength, dt);
    ApplyOutsideHold();
}

SwordPhysicsFollower::SupportResult SwordPhysicsFollower::ApplySupport(ItemPose& tp, Vec3& targetVel,
                                                                       Vec3& targetAngVel, float dt) {
    SupportResult result;
    const eng::Transform* support = SupportAttach();
    const eng::Rigidbody* rb = Body();
    if (!support || !rb) return result;

    m_SupportBlend =
        eng::MoveTowards(m_SupportBlend, 1.0f, dt / std::max(m_Cfg.supportBlendTime, k_MinSupportBlendTime));
    const Vec3 h = HandPointLocal();
    const Vec3 mainPoint = tp.position + tp.rotation * h;
    const Vec3 supportPos = support->Position();
    m_SupportSeparation = eng::Distance(supportPos, rb->Position() + rb->Rotation() * Vec3(0.0f, m_SupportY, 0.0f));

    // The item turns about the main hand's point until its axis runs toward the second hand, so long
    // as the hands are far enough apart, along the item as well as in space, to give a direction.
    const Vec3 d = supportPos - mainPoint;
    const float distance = eng::Length(d);
    const float heightGap = m_SupportY - h.y;
    if (distance > m_Cfg.supportMinSeparation &&
        std::abs(heightGap) > k_SupportHeightShare * m_Cfg.supportMinSeparation) {
        const float sign = heightGap < 0.0f ? -1.0f : 1.0f;
        const Vec3 dir = sign * d / distance;
        const Vec3 up = tp.rotation * eng::k_Up;
        const Quat full = eng::FromToRotation(up, dir) * tp.rotation;
        const Quat rot = eng::Slerp(tp.rotation, full, m_SupportBlend);
        tp = ItemPose{mainPoint - rot * h, rot};
        result.lever =
            std::min(distance, std::abs(heightGap) + k_SupportLeverExtra) * m_Cfg.supportLeverForce * m_SupportBlend;
    }
    result.forceGain = 1.0f + m_Cfg.supportForce * m_SupportBlend;

    // The two-handed pose moves with both hands, so its own velocity is blended in.
    if (m_HasPrevTgt) {
        m_TgtVel += ((tp.position - m_PrevTgt.position) / dt - m_TgtVel) * k_TwoHandVelocityBlend;
        m_TgtAngVel +=
            (Geometry::AngularVelocity(m_PrevTgt.rotation, tp.rotation, dt) - m_TgtAngVel) * k_TwoHandVelocityBlend;
        const float b = eng::Clamp01(m_SupportBlend);
        targetVel = m_TargetVel + (m_TgtVel - m_TargetVel) * b;
        targetAngVel = m_TargetAngVel + (m_TgtAngVel - m_TargetAngVel) * b;
    } else {
        m_TgtVel = m_TargetVel;
        m_TgtAngVel = m_TargetAngVel;
    }
    m_PrevTgt = tp;
    m_HasPrevTgt = true;
    return result;
}

void SwordPhysicsFollower::ApplyFollowForce(const ItemPose& tp, Vec3 targetVel, Vec3 targetAngVel, float limitScale,
                                            float dt) {
    eng::Rigidbody& rb = *Body();
    const Vec3 r = tp.rotation * m_Com;
    const Vec3 targetCom = tp.position + r;
    const Vec3 targetComVel = targetVel + eng::Cross(targetAngVel, r);
    const Vec3 a = StablePD(targetCom - rb.WorldCenterOfMass(), targetComVel - rb.Velocity(), m_Cfg.positionFrequency,
                            m_Cfg.positionDamping, dt);
    Vec3 force = a * rb.Mass();
    // The hand carries the item's weight, so the spring need not sag to hold it up.
    if (m_Cfg.gravityCompensation && rb.UseGravity()) force -= eng::Physics::Gravity() * rb.Mass();
    force = eng::ClampLength(force, m_Cfg.maxForce * m_ForceScale * limitScale);
    rb.AddForce(force, eng::ForceMode::Force);
    m_LastForce = force;
}

void SwordPhysicsFollower::ApplyFollowTorque(const ItemPose& tp, Vec3 targetAngVel, float limit, float dt) {
    eng::Rigidbody& rb = *Body();
    const Quat bodyRotation = rb.Rotation();
    Quat q = tp.rotation * eng::Inverse(bodyRotation);
    if (q.w < 0.0f) q = Quat(-q.x, -q.y, -q.z, -q.w);
    float degrees = 0.0f;
    Vec3 axis{0.0f};
    eng::ToAngleAxis(q, degrees, axis);
    Vec3 error{0.0f};
    if (eng::IsFinite(axis) && std::isfinite(degrees) && degrees >= k_MinErrorAngle) {
        const float axisLength = eng::Length(axis);
        error = axisLength > k_MinAxisLength ? axis / axisLength * (degrees * eng::k_DegToRad) : eng::k_Zero3;
    }
    const Vec3 alpha =
        StablePD(error, targetAngVel - rb.AngularVelocity(), m_Cfg.rotationFrequency, m_Cfg.rotationDamping, dt);
    // The acceleration becomes a torque through the inertia in its own frame.
    const Quat inertiaFrame = bodyRotation * rb.InertiaTensorRotation();
    Vec3 torque = inertiaFrame * (rb.InertiaTensor() * (eng::Inverse(inertiaFrame) * alpha));
    torque = eng::ClampLength(torque, limit);
    rb.AddTorque(torque, eng::ForceMode::Force);
    m_LastTorque = torque;
}

void SwordPhysicsFollower::ApplyOutsideHold() {
    if (eng::Time::Now() >= m_HoldUntil || m_HoldForce <= 0.0f) return;
    eng::Rigidbody& rb = *Body();
    const Vec3 local = m_HoldAtGrip ? HandPointLocal() : Vec3(0.0f, m_HoldLocalY, 0.0f);
    const Vec3 p = rb.Position() + rb.Rotation() * local;
    Vec3 force = (m_HoldAnchor - p) * k_HoldStiffness - rb.PointVelocity(p) * k_HoldDamping;
    force = eng::ClampLength(force, m_HoldForce);
    rb.AddForceAtPosition(force, p, eng::ForceMode::Force);
}

}  // namespace qm
