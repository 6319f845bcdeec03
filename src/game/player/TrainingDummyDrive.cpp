// The dummy's stand drive: each physics step every part is pulled toward its standing pose by a
// spring and a damper, with the share of gravity it carries, at a strength that fades when the
// dummy is knocked down and ramps back in as it gets up.

#include <algorithm>
#include <cmath>

#include "engine/math/Rotation.h"
#include "engine/math/Scalar.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/system/Time.h"
#include "game/gore/Corpse.h"
#include "game/player/TrainingDummy.h"

namespace qm {

namespace {

constexpr float k_FallRate = 9.0f;      // strength lost per second once down
constexpr float k_LimpBelow = 0.001f;   // strength under which nothing is driven
constexpr float k_MaxForce = 60.0f;     // m/s² of the position drive
constexpr float k_TurnSpring = 110.0f;  // 1/s² per radian
constexpr float k_TurnDamping = 14.0f;  // 1/s
constexpr float k_MaxTorque = 220.0f;   // rad/s²
constexpr float k_MinAngle = 0.01f;     // degrees
constexpr float k_AxisMinSq = 1e-6f;

eng::Vec3 Limited(eng::Vec3 v, float limit) {
    const float length = eng::Length(v);
    return length > limit ? v * (limit / length) : v;
}

}  // namespace

void TrainingDummy::OnPhysicsStep() {
    if (m_Body.Get() == nullptr) return;
    const float dt = eng::Time::FixedStep();
    if (m_Down) {
        m_Strength = std::max(0.0f, m_Strength - k_FallRate * dt);
        if (eng::Time::Now() >= m_DownUntil) m_Down = false;
    } else {
        m_Strength = std::min(1.0f, m_Strength + dt / std::max(riseTime, k_MinRiseTime));
    }
    const float s = m_Strength;
    if (s <= k_LimpBelow) return;
    const float s2 = s * s;
    const eng::Vec3 g = eng::Physics::Gravity();
    for (size_t i = 0; i < m_Rbs.size(); ++i) {
        eng::Rigidbody* rb = m_Rbs[i].Get();
        if (rb == nullptr || rb->IsKinematic()) continue;
        const float w = PartWeight(static_cast<Bone>(i));
        const float sw = std::sqrt(w);
        const BonePose& stand = m_Stand[i];
        const eng::Vec3 f =
            Limited((stand.position - rb->Position()) * (w * stiffness) - rb->Velocity() * (sw * damping), k_MaxForce);
        rb->AddForce((f - g * w) * s2, eng::ForceMode::Acceleration);

        float angle = 0.0f;
        eng::Vec3 axis(0.0f);
        eng::ToAngleAxis(stand.rotation * eng::Inverse(rb->Rotation()), angle, axis);
        angle = std::remainder(angle, 360.0f);
        if (std::abs(angle) <= k_MinAngle || !(eng::LengthSquared(axis) > k_AxisMinSq)) continue;
        const eng::Vec3 tau = Limited(eng::Normalized(axis) * (w * angle * eng::k_DegToRad * k_TurnSpring) -
                                          rb->AngularVelocity() * (sw * k_TurnDamping),
                                      k_MaxTorque);
        rb->AddTorque(tau * s2, eng::ForceMode::Acceleration);
    }
}

}  // namespace qm
