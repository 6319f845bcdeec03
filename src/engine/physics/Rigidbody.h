#pragma once
// A moving body. Its colliders are those on its object and below it (down to the next body). The
// body's pose is where the physics holds it; its object's transform shows that pose, interpolated
// between steps when asked. Setting the pose moves the body at once and keeps its velocity; a
// kinematic move takes the next step and gives the body the velocity of that move, which contacts
// and joints feel. A write to the transform reaches the body before the next step or query.
// Forces, torques and impulses gather until the next step: a velocity read before it leaves them out.

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"

namespace eng {

class PhysicsWorld;
struct BodyState;

class Rigidbody final : public Component {
public:
    static constexpr float k_DefaultMaxAngularVelocity = 50.0f;  // rad/s
    static constexpr float k_NoCap = std::numeric_limits<float>::infinity();

    Rigidbody();
    ~Rigidbody() override;

    // Mass (kg, refused unless positive and finite).
    float Mass() const { return m_Mass; }
    bool SetMass(float mass);
    // Centre of mass in the object's space, and the diagonal inertia (kg·m²) about it in the frame
    // turned by InertiaTensorRotation. Both are worked out from the colliders unless given, and are
    // current as soon as they are read.
    Vec3 CenterOfMass() const;
    bool SetCenterOfMass(Vec3 local);
    void ResetCenterOfMass();
    Vec3 InertiaTensor() const;
    Quat InertiaTensorRotation() const;
    bool SetInertiaTensor(Vec3 inertia);  // the rotation becomes identity
    void ResetInertiaTensor();
    Vec3 WorldCenterOfMass() const;

    // Damping as a rate per second: a rate k keeps exp(-k) of the speed after one second.
    float LinearDamping() const { return m_LinearDamping; }
    float AngularDamping() const { return m_AngularDamping; }
    bool SetLinearDamping(float rate);
    bool SetAngularDamping(float rate);
    bool UseGravity() const { return m_UseGravity; }
    void SetUseGravity(bool use);
    float MaxAngularVelocity() const { return m_MaxAngularVelocity; }  // rad/s
    bool SetMaxAngularVelocity(float radiansPerSecond);
    // The fastest the solver pushes this body out of an overlap (m/s); no cap by default.
    float MaxDepenetrationVelocity() const { return m_MaxDepenetration; }
    bool SetMaxDepenetrationVelocity(float metresPerSecond);
    // The world solves with the most iterations that any awake body asks for.
    int SolverIterations() const { return m_SolverIterations; }
    bool SetSolverIterations(int iterations);

    bool IsKinematic() const { return m_Kinematic; }
    void SetKinematic(bool kinematic);
    bool Interpolate() const { return m_Interpolate; }
    void SetInterpolate(bool interpolate) { m_Interpolate = interpolate; }
    // Predictive contacts, so that thin fast shapes do not pass through others between steps.
    bool Speculative() const { return m_Speculative; }
    void SetSpeculative(bool speculative) { m_Speculative = speculative; }

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();
    // Below both speeds (m/s, rad/s) for a while, the body falls asleep.
    void SetSleepThresholds(float linear, float angular);

    Vec3 Position() const;
    Quat Rotation() const;
    void SetPosition(Vec3 position);
    void SetRotation(const Quat& rotation);
    void SetPose(Vec3 position, const Quat& rotation);
    // Kinematic: reaches the pose at the end of the next step with the velocity of the move.
    // Dynamic: the pose is set as the next step begins.
    void MovePosition(Vec3 position);
    void MoveRotation(const Quat& rotation);

    Vec3 Velocity() const;
    Vec3 AngularVelocity() const;
    void SetVelocity(Vec3 velocity);
    void SetAngularVelocity(Vec3 velocity);
    // The velocity of the body's material at a world point.
    Vec3 PointVelocity(Vec3 worldPoint) const;

    // Pushes that gather until the next step; a kinematic body ignores them. Values that are not
    // finite are refused with a warning, so one bad number cannot poison the world.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // The force and torque (N, N·m at the centre of mass) gathered for the next step.
    Vec3 PendingForce() const;
    Vec3 PendingTorque() const;

    ContactEvents& Contacts() { return m_Events; }
    // The colliders that move with this body, in the order they joined it.
    const std::vector<Collider*>& AttachedColliders() const { return m_Colliders; }

    BodyState* State() const { return m_State.get(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;

    // Builds the shape and mass again when a collider or the scale changed.
    void EnsureBuilt() const;
    void MassChanged();

    float m_Mass = 1.0f;
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.05f;
    bool m_UseGravity = true;
    float m_MaxAngularVelocity = k_DefaultMaxAngularVelocity;
    float m_MaxDepenetration = k_NoCap;
    int m_SolverIterations;
    bool m_Kinematic = false;
    bool m_Interpolate = false;
    bool m_Speculative = false;
    std::optional<Vec3> m_GivenCenterOfMass;
    std::optional<Vec3> m_GivenInertia;

    std::vector<Collider*> m_Colliders;  // set by the world
    PhysicsWorld* m_World = nullptr;
    std::unique_ptr<BodyState> m_State;
    ContactEvents m_Events;
};

}  // namespace eng
