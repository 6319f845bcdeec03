// The scripted body: placing, facing and walking, and the pose interface.

#include "game/player/ScriptedPoseSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/Scalar.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Time.h"
#include "game/core/Layers.h"

namespace qm {
namespace {

constexpr float k_WallGap = 0.02f;    // m kept between the probe and a wall it stopped at
constexpr float k_ShortStep = 1e-4f;  // m; shorter steps and flatter normals are none

// Hand poses of a source that was never placed: where the hand objects stand, untracked.
TrackedPoint PointOf(const eng::GameObject* hand, bool tracked) {
    TrackedPoint point;
    if (hand) {
        point.position = hand->GetTransform().Position();
        point.rotation = hand->GetTransform().Rotation();
    }
    point.tracked = tracked;
    return point;
}

}  // namespace

void ScriptedPoseSource::SetMode(Mode m) {
    mode = m;
    holdShield = m == Mode::Shield;
}

void ScriptedPoseSource::EnsureHands() {
    if (!m_LeftAttach.Get()) m_LeftAttach = eng::GameObject::Create(k_LeftHandName, &GetTransform());
    if (!m_RightAttach.Get()) m_RightAttach = eng::GameObject::Create(k_RightHandName, &GetTransform());
}

void ScriptedPoseSource::Place(eng::Vec3 feet, float yaw) {
    EnsureHands();
    m_Feet = feet;
    m_Yaw = yaw;
    m_Clock = 0.0f;
    m_Initialized = true;
    Pose(0.0f, std::nullopt);
}

void ScriptedPoseSource::OnFrame() { Tick(eng::Time::Delta()); }

void ScriptedPoseSource::Tick(float dt) {
    if (!m_Initialized) return;
    m_Clock += dt;
    float distance = std::numeric_limits<float>::max();
    const std::optional<eng::Vec3> target = targetProvider ? targetProvider() : std::nullopt;
    // A target that is not a number is no target: the body stands and does not attack.
    if (target && eng::IsFinite(*target)) {
        const float dx = target->x - m_Feet.x;
        const float dz = target->z - m_Feet.z;
        distance = std::sqrt(dx * dx + dz * dz);
        if (distance > k_FacingRange) {
            const float want = std::atan2(dx, dz) * eng::k_RadToDeg;
            const float step = k_TurnRate * dt;
            const float left = eng::DeltaAngle(m_Yaw, want);
            m_Yaw = std::fabs(left) <= step ? want : m_Yaw + std::copysign(step, left);
            if (approachTarget && distance > approachDistance) {
                const float walk = std::min(dt * walkSpeed, distance - approachDistance);
                m_Feet += Unblocked(eng::Vec3{dx, 0.0f, dz} * (walk / distance));
            }
        }
    }
    Pose(distance, dt);
}

eng::Vec3 ScriptedPoseSource::Unblocked(eng::Vec3 step) const {
    const float length = eng::Length(step);
    if (!(length > 0.0f)) return step;
    const eng::Vec3 probe = m_Feet + eng::k_Up * k_ProbeHeight;
    const int world = Layers::Mask(Layers::Default);
    const std::optional<eng::RaycastHit> hit =
        eng::Physics::SphereCast(probe, k_ProbeRadius, step / length, length, world, eng::QueryTriggers::Ignore);
    if (!hit) return step;
    // Up to the wall, then the rest of the step along it, if that way is open.
    const float before = std::max(0.0f, hit->distance - k_WallGap);
    const eng::Vec3 reached = step * (before / length);
    eng::Vec3 normal{hit->normal.x, 0.0f, hit->normal.z};
    const float flat = eng::Length(normal);
    if (!(flat > k_ShortStep)) return reached;
    normal = normal / flat;
    eng::Vec3 along = step * ((length - before) / length);
    along -= normal * eng::Dot(along, normal);
    const float alongLength = eng::Length(along);
    if (!(alongLength > k_ShortStep)) return reached;
    if (eng::Physics::SphereCast(probe + reached, k_ProbeRadius, along / alongLength, alongLength + k_WallGap, world,
                                 eng::QueryTriggers::Ignore)) {
        return reached;
    }
    return reached + along;
}

TrackedPoint ScriptedPoseSource::GetHead() const { return {m_HeadPos, m_HeadRot, m_Initialized}; }

TrackedPoint ScriptedPoseSource::GetHand(Hand hand) const {
    return PointOf(hand == Hand::Left ? m_LeftAttach.Get() : m_RightAttach.Get(), m_Initialized);
}

eng::Transform* ScriptedPoseSource::GetHandAttach(Hand hand) {
    EnsureHands();
    eng::GameObject* attach = hand == Hand::Left ? m_LeftAttach.Get() : m_RightAttach.Get();
    return attach ? &attach->GetTransform() : nullptr;
}

FingerInput ScriptedPoseSource::GetFingerInput(Hand hand) const {
    const bool holds = hand == Hand::Right ? holdSword : holdShield;
    // An empty hand still curls a little, as a relaxed hand does.
    return holds ? FingerInput{1.0f, 1.0f} : FingerInput{0.25f, 0.15f};
}

}  // namespace qm
