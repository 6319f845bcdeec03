// The scripted body's pose: head, shoulders and elbows, the left hand and the right hand's guard,
// shield and attack cycle.

#include <cmath>

#include "engine/math/Scalar.h"
#include "engine/scene/GameObject.h"
#include "game/config/AvatarConfig.h"
#include "game/core/Geometry.h"
#include "game/player/ScriptedPoseSource.h"

namespace qm {
namespace {

constexpr float k_HeadPitch = 8.0f;           // degrees down
constexpr float k_HeadBob = 0.01f;            // m
constexpr float k_HeadBobRate = 1.7f;         // rad/s
constexpr float k_ShoulderHeight = 1.42f;     // m above the feet
constexpr float k_ShoulderHalfWidth = 0.18f;  // m
constexpr float k_ArcRadius = 0.45f;          // m from the swing's centre to the hand
constexpr float k_ArcAngle = 75.0f;           // degrees either side of straight ahead
constexpr float k_ShortDirection = 1e-5f;     // shorter arc directions are no direction

constexpr eng::Vec3 k_RestHand{0.26f, 0.96f, 0.12f};  // m from the feet, the right hand at rest

}  // namespace

eng::Vec3 ScriptedPoseSource::Turn(eng::Vec3 offset) const { return eng::Euler(0.0f, m_Yaw, 0.0f) * offset; }

eng::Vec3 ScriptedPoseSource::Body(eng::Vec3 offset) const { return m_Feet + Turn(offset); }

eng::Vec3 ScriptedPoseSource::Shoulder(float side) const {
    return Body({k_ShoulderHalfWidth * side, k_ShoulderHeight, 0.0f});
}

eng::Vec3 ScriptedPoseSource::Elbow(float side) const { return Shoulder(side) + Turn({0.1f * side, -0.27f, -0.06f}); }

ScriptedPoseSource::HandPose ScriptedPoseSource::Grip(eng::Vec3 position, eng::Vec3 bodyBlade, float side) const {
    return {position, AvatarConfig::NaturalGrip(Turn(bodyBlade), Elbow(side) - position)};
}

ScriptedPoseSource::HandPose ScriptedPoseSource::Guard() const {
    return Grip(Shoulder(1.0f) + Turn({-0.12f, -0.22f, 0.36f}), {-0.25f, 1.0f, 0.3f}, 1.0f);
}

// The right hand on the circle of a horizontal swing: angle to the right of straight ahead, and a
// lift that raises the blade as it comes back.
ScriptedPoseSource::HandPose ScriptedPoseSource::Arc(float angleDegrees, float lift) const {
    const float a = angleDegrees * eng::k_DegToRad;
    const eng::Vec3 raw{std::sin(a), 1.6f * lift - 0.08f, std::cos(a)};
    const float length = eng::Length(raw);
    const eng::Vec3 direction = length > k_ShortDirection ? Turn(raw / length) : eng::Vec3(0.0f);
    HandPose pose;
    pose.position = Shoulder(1.0f) + Turn({-0.05f, -0.07f, 0.0f}) + direction * k_ArcRadius;
    eng::Vec3 side = Turn({-std::cos(a), 0.0f, std::sin(a)});
    if (length > k_ShortDirection) side = eng::Normalized(side - direction * eng::Dot(side, direction));
    pose.rotation = eng::LookRotation(direction, -side);
    return pose;
}

ScriptedPoseSource::HandPose ScriptedPoseSource::AttackCycle(float distance) const {
    const HandPose guard = Guard();
    // A cycle of no length has no place to be in; the hand waits in guard rather than go to NaN.
    if (!(attackPeriod > 0.0f) || !std::isfinite(attackPeriod)) return guard;
    const float s = swingDuration;
    const float t = std::fmod(m_Clock, attackPeriod);
    if (distance > attackReach || t > s + k_WindUp + k_FollowThrough + k_Recovery) return guard;
    if (t < k_WindUp) {
        const float k = Geometry::Smooth01(0.0f, 1.0f, 2.0f * t);
        const HandPose wound = Arc(k_ArcAngle, 0.0f);
        return {eng::Lerp(guard.position, wound.position, eng::Clamp01(k)),
                eng::Slerp(guard.rotation, wound.rotation, k)};
    }
    if (t < k_WindUp + s) {
        const float swept = s > 0.0f ? eng::Clamp01((t - k_WindUp) / s) : 1.0f;
        return Arc(k_ArcAngle - 2.0f * k_ArcAngle * swept, 0.0f);
    }
    if (t < k_WindUp + s + k_FollowThrough) return Arc(-k_ArcAngle, 0.0f);
    const float k = Geometry::Smooth01(0.0f, 1.0f, (t - k_WindUp - s - k_FollowThrough) / k_Recovery);
    const HandPose back = Arc(-k_ArcAngle + k_ArcAngle * eng::Clamp01(k), std::sin(k * eng::k_Pi));
    const float k2 = k * k;
    return {eng::Lerp(back.position, guard.position, std::min(k2, 1.0f)),
            eng::Slerp(back.rotation, guard.rotation, k2)};
}

ScriptedPoseSource::HandPose ScriptedPoseSource::LeftHandPose() const {
    if (holdShield) {
        return {Body({-0.2f, 1.2f, 0.34f}), eng::LookRotation(eng::k_Up, Turn(-eng::k_Forward))};
    }
    return Grip(Body({-0.25f, 0.9f, 0.04f}), {0.1f, -0.42f, 0.9f}, -1.0f);
}

ScriptedPoseSource::HandPose ScriptedPoseSource::RightHandPose(float distance) const {
    // At rest an empty hand hangs a little forward; one that holds an item lets it hang by the leg,
    // out of the way of whatever the body carries in front of it.
    if (!holdSword) return Grip(Body(k_RestHand), {0.0f, -0.45f, 1.0f}, 1.0f);
    if (mode == Mode::Idle) return Grip(Body(k_RestHand), {0.0f, -1.0f, 0.3f}, 1.0f);
    switch (mode) {
        case Mode::Guard:
            return Guard();
        case Mode::Shield:
            return Grip(Shoulder(1.0f) + Turn({0.08f, -0.08f, 0.24f}), {-0.05f, 1.0f, 0.2f}, 1.0f);
        case Mode::Attack:
            return AttackCycle(distance);
        case Mode::Idle:
            break;
    }
    return Guard();
}

void ScriptedPoseSource::Pose(float distance, std::optional<float> dt) {
    m_HeadPos = m_Feet + eng::k_Up * (k_EyeHeight + k_HeadBob * std::sin(k_HeadBobRate * m_Clock));
    m_HeadRot = eng::Euler(0.0f, m_Yaw, 0.0f) * eng::Euler(k_HeadPitch, 0.0f, 0.0f);
    const auto toward = [&dt](HandPose& hand, const HandPose& wanted) {
        if (!dt) {
            hand = wanted;
            return;
        }
        hand.position = eng::MoveTowards(hand.position, wanted.position, k_HandSpeedLimit * *dt);
        hand.rotation = eng::RotateTowards(hand.rotation, wanted.rotation, k_HandTurnLimit * *dt);
    };
    toward(m_Left, LeftHandPose());
    toward(m_Right, RightHandPose(distance));
    const HandPose& left = m_Left;
    const HandPose& right = m_Right;
    if (eng::GameObject* hand = m_LeftAttach.Get())
        hand->GetTransform().SetPositionAndRotation(left.position, left.rotation);
    if (eng::GameObject* hand = m_RightAttach.Get()) {
        hand->GetTransform().SetPositionAndRotation(right.position, right.rotation);
    }
}

}  // namespace qm
