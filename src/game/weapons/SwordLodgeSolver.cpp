// The lodge's impulse solver: one rigid body, one physics step. It starts from the velocity the
// body will have once this step's drive and gravity have acted, gathers the impulses the wound and
// the blunt contacts ask for, and hands their sum to the body once.

#include <algorithm>
#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "game/weapons/SwordLodge.h"

namespace qm {

using eng::Vec3;

namespace {

constexpr float k_MinMass = 0.001f;          // kg; a massless body would make every push infinite
constexpr float k_MinInertia = 1e-6f;        // kg·m² per axis, for the same reason
constexpr float k_MinAngularInvEff = 1e-6f;  // a turn about an axis the body cannot turn about
constexpr float k_CommitThreshold = 1e-12f;  // squared N·s below which nothing is handed over

}  // namespace

void SwordLodge::Solver::Init(const eng::Rigidbody& rb, Vec3 force, Vec3 torque, float dt) {
    com = rb.WorldCenterOfMass();
    m_InvMass = 1.0f / std::max(rb.Mass(), k_MinMass);
    m_Frame = eng::Normalized(rb.Rotation() * rb.InertiaTensorRotation());
    const Vec3 inertia = rb.InertiaTensor();
    m_InvI = Vec3(1.0f / std::max(inertia.x, k_MinInertia), 1.0f / std::max(inertia.y, k_MinInertia),
                  1.0f / std::max(inertia.z, k_MinInertia));
    const Vec3 g = rb.UseGravity() ? eng::Physics::Gravity() : Vec3(0.0f);
    v = rb.Velocity() + (force * m_InvMass + g) * dt;
    w = rb.AngularVelocity() + InvI(torque) * dt;
    m_DP = Vec3(0.0f);
    m_DL = Vec3(0.0f);
}

Vec3 SwordLodge::Solver::InvI(Vec3 x) const { return m_Frame * (m_InvI * (eng::Inverse(m_Frame) * x)); }

Vec3 SwordLodge::Solver::PointVel(Vec3 p) const { return v + eng::Cross(w, p - com); }

float SwordLodge::Solver::InvEff(Vec3 p, Vec3 n) const {
    const Vec3 rn = eng::Cross(p - com, n);
    return m_InvMass + eng::Dot(rn, InvI(rn));
}

void SwordLodge::Solver::Impulse(Vec3 p, Vec3 j) {
    v += j * m_InvMass;
    const Vec3 l = eng::Cross(p - com, j);
    w += InvI(l);
    m_DP += j;
    m_DL += l;
}

void SwordLodge::Solver::AngularImpulse(Vec3 l) {
    w += InvI(l);
    m_DL += l;
}

bool SwordLodge::Solver::Eq(Vec3 p, Vec3 n, float target, float maxImpulse) {
    const float lambda = (target - eng::Dot(n, PointVel(p))) / InvEff(p, n);
    Impulse(p, n * std::clamp(lambda, -maxImpulse, maxImpulse));
    return std::abs(lambda) > maxImpulse;
}

bool SwordLodge::Solver::AngEq(Vec3 a, float target, float maxImpulse) {
    const float lambda = (target - eng::Dot(a, w)) / std::max(eng::Dot(a, InvI(a)), k_MinAngularInvEff);
    AngularImpulse(a * std::clamp(lambda, -maxImpulse, maxImpulse));
    return std::abs(lambda) > maxImpulse;
}

void SwordLodge::Solver::Friction(Vec3 p, Vec3 n, float maxImpulse) { Eq(p, n, 0.0f, maxImpulse); }

void SwordLodge::Solver::Commit(eng::Rigidbody& rb) const {
    if (eng::LengthSquared(m_DP) > k_CommitThreshold) rb.AddForce(m_DP, eng::ForceMode::Impulse);
    if (eng::LengthSquared(m_DL) > k_CommitThreshold) rb.AddTorque(m_DL, eng::ForceMode::Impulse);
}

}  // namespace qm
