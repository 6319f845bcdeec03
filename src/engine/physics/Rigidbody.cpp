/*
 * Wraps a Bullet body whose frame sits at the centre of mass, while callers speak of the pose of
 * the object, so poses are converted through `comFrame` on the way in and out. A change of mass,
 * centre or inertia marks the state dirty, and `EnsureBuilt` brings it up to date before anything
 * that depends on it is read. Forces go to Bullet's own accumulators, whereas impulses and
 * kinematic moves are parked in `BodyState` for the step. Enabling the component adds it to the
 * physics world; disabling or destroying it takes it out.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WorldState.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"

namespace eng {
namespace {

// One NaN or infinite component fails the whole vector. NaN has to be caught here because it
// answers false to comparisons such as `x <= 0`.
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Bullet takes damping as the share of speed lost per second.
float ShareLost(float rate) { return 1.0f - std::exp(-rate); }

}  // namespace

Rigidbody::Rigidbody()
    : m_SolverIterations(Physics::DefaultSolverIterations()), m_State(std::make_unique<BodyState>()) {
    // The body is made around an empty compound and keeps a raw pointer to it, so the compound
    // must exist first and live as long as the body.
    m_State->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(m_Mass, nullptr, m_State->compound.get(), btVector3(1, 1, 1));
    m_State->body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *m_State->body;
    body.setUserPointer(this);
    body.setUserIndex(k_KindBody);
    // The gyroscopic term halves a sword's tumble within a second; the game's blades need it off.
    body.setFlags(BT_DISABLE_WORLD_GRAVITY);
    // Bullet calls the global contact-added callback only for pairs where one object carries this
    // flag.
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // The default angular rate of 0.05 becomes 1 - exp(-0.05), about 0.049; a rate of 0 gives
    // exactly 0.
    body.setDamping(ShareLost(m_LinearDamping), ShareLost(m_AngularDamping));
}

Rigidbody::~Rigidbody() {
    if (m_World) m_World->Remove(*this);
}

bool Rigidbody::SetMass(float mass) {
    if (!std::isfinite(mass) || mass <= 0) {
        LogWarning("Refused mass {} on '{}': it must be positive", mass, Object().Name());
        return false;
    }
    m_Mass = mass;
    MassChanged();
    return true;
}

// Marks first, then rebuilds at once, so the setters return with the new mass properties already
// in the Bullet body.
void Rigidbody::MassChanged() {
    m_State->dirty = true;
    EnsureBuilt();
}

Vec3 Rigidbody::CenterOfMass() const {
    EnsureBuilt();
    return FromBt(m_State->comFrame.getOrigin());
}

bool Rigidbody::SetCenterOfMass(Vec3 local) {
    if (!Finite(local)) {
        LogWarning("Refused a centre of mass that is not finite on '{}'", Object().Name());
        return false;
    }
    // Kept as an override that outlasts rebuilds until `ResetCenterOfMass` empties it.
    m_GivenCenterOfMass = local;
    MassChanged();
    return true;
}

void Rigidbody::ResetCenterOfMass() {
    m_GivenCenterOfMass.reset();
    MassChanged();
}

Vec3 Rigidbody::InertiaTensor() const {
    EnsureBuilt();
    return FromBt(m_State->inertia);
}

Quat Rigidbody::InertiaTensorRotation() const {
    EnsureBuilt();
    return FromBt(m_State->comFrame.getRotation());
}

bool Rigidbody::SetInertiaTensor(Vec3 inertia) {
    if (!Finite(inertia) || inertia.x <= 0 || inertia.y <= 0 || inertia.z <= 0) {
        LogWarning("Refused an inertia tensor that is not positive on '{}'", Object().Name());
        return false;
    }
    m_GivenInertia = inertia;
    MassChanged();
    return true;
}

void Rigidbody::ResetInertiaTensor() {
    m_GivenInertia.reset();
    MassChanged();
}

Vec3 Rigidbody::WorldCenterOfMass() const {
    EnsureBuilt();
    return FromBt(m_State->body->getWorldTransform().getOrigin());
}

bool Rigidbody::SetLinearDamping(float rate) {
    if (!std::isfinite(rate) || rate < 0) return false;
    m_LinearDamping = rate;
    // Bullet sets both dampings in one call, so the angular one is passed again unchanged.
    m_State->body->setDamping(ShareLost(m_LinearDamping), ShareLost(m_AngularDamping));
    return true;
}

bool Rigidbody::SetAngularDamping(float rate) {
    if (!std::isfinite(rate) || rate < 0) return false;
    m_AngularDamping = rate;
    m_State->body->setDamping(ShareLost(m_LinearDamping), ShareLost(m_AngularDamping));
    return true;
}

void Rigidbody::SetUseGravity(bool use) {
    m_UseGravity = use;
    // Bullet does not integrate a sleeping body, so without the wake it would hang where it is.
    // Turning gravity off leaves a sleeper asleep.
    if (use) WakeUp();
}

bool Rigidbody::SetMaxAngularVelocity(float radiansPerSecond) {
    if (std::isnan(radiansPerSecond) || radiansPerSecond < 0) return false;
    m_MaxAngularVelocity = radiansPerSecond;
    return true;
}

bool Rigidbody::SetMaxDepenetrationVelocity(float metresPerSecond) {
    // Tests for NaN and not for finiteness, because infinity is a legal value here: it is
    // `k_NoCap`, the default. Zero is accepted too.
    if (std::isnan(metresPerSecond) || metresPerSecond < 0) return false;
    m_MaxDepenetration = metresPerSecond;
    return true;
}

bool Rigidbody::SetSolverIterations(int iterations) {
    if (iterations < 1) return false;
    m_SolverIterations = iterations;
    return true;
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (m_Kinematic == kinematic) return;
    m_Kinematic = kinematic;
    btRigidBody& body = *m_State->body;
    int flags = body.getCollisionFlags();
    flags = kinematic ? (flags | btCollisionObject::CF_KINEMATIC_OBJECT)
                      : (flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setCollisionFlags(flags);
    // A kinematic body never sleeps, so that what it moves into always hears of it.
    body.forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    // Bullet derives a kinematic body's velocity from the gap between this transform and the
    // current one; making them equal leaves no stale motion to be read as speed.
    body.setInterpolationWorldTransform(body.getWorldTransform());
    // Pushes gathered under the old mode are dropped, both impulses here and forces below, so they
    // cannot fire after the switch.
    m_State->pendingImpulse.setZero();
    m_State->pendingAngularImpulse.setZero();
    body.clearForces();
    m_State->dirty = true;
    if (m_World) {
        ++m_World->State().moves;
        m_World->BodyChanged(*this);
    }
}

bool Rigidbody::IsSleeping() const { return m_State->body->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::Sleep() {
    // A kinematic body is held in `DISABLE_DEACTIVATION`, which `setActivationState` would not
    // override anyway.
    if (m_Kinematic) return;
    btRigidBody& body = *m_State->body;
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (!m_Kinematic) m_State->body->activate(true);
}

void Rigidbody::SetSleepThresholds(float linear, float angular) {
    if (!std::isfinite(linear) || !std::isfinite(angular) || linear < 0 || angular < 0) return;
    m_State->body->setSleepingThresholds(linear, angular);
}

Vec3 Rigidbody::Position() const {
    EnsureBuilt();
    // Undoes the centre-of-mass offset. With no rotation, a centre at local (0, 1, 0) and a body
    // frame at (0, 5, 0), the object is at (0, 4, 0).
    const btTransform pose = m_State->body->getWorldTransform() * m_State->comFrame.inverse();
    return FromBt(pose.getOrigin());
}

Quat Rigidbody::Rotation() const {
    EnsureBuilt();
    const btTransform pose = m_State->body->getWorldTransform() * m_State->comFrame.inverse();
    return FromBt(pose.getRotation());
}

void Rigidbody::SetPosition(Vec3 position) { SetPose(position, Rotation()); }

void Rigidbody::SetRotation(const Quat& rotation) { SetPose(Position(), rotation); }

void Rigidbody::SetPose(Vec3 position, const Quat& rotation) {
    if (!Finite(position) || !IsFinite(rotation)) {
        LogWarning("Refused a pose that is not finite on '{}'", Object().Name());
        return;
    }
    // Must come before `BodyFrameOf`, which places the body using the centre of mass; a stale one
    // would put the object in the wrong place.
    EnsureBuilt();
    btRigidBody& body = *m_State->body;
    const btTransform frame = BodyFrameOf(*m_State, position, Normalized(rotation));
    body.setWorldTransform(frame);
    // Moved, not travelled: a kinematic body gets no velocity from this.
    body.setInterpolationWorldTransform(frame);
    // A teleport cancels any move still waiting, which would otherwise pull the body away again at
    // the next step.
    m_State->hasMovePosition = false;
    m_State->hasMoveRotation = false;
    // Both ends of the interpolation get the new pose, so the object is not drawn sliding from the
    // old place.
    m_State->previousPosition = m_State->currentPosition = position;
    m_State->previousRotation = m_State->currentRotation = Normalized(rotation);
    if (m_World) ++m_World->State().moves;
    WakeUp();
}

void Rigidbody::MovePosition(Vec3 position) {
    if (!Finite(position)) {
        LogWarning("Refused a move that is not finite on '{}'", Object().Name());
        return;
    }
    // Only records the target, in the object's space and not the body frame; a second call before
    // the step replaces the first.
    m_State->hasMovePosition = true;
    m_State->movePosition = ToBt(position);
}

void Rigidbody::MoveRotation(const Quat& rotation) {
    if (!IsFinite(rotation)) {
        LogWarning("Refused a turn that is not finite on '{}'", Object().Name());
        return;
    }
    m_State->hasMoveRotation = true;
    m_State->moveRotation = ToBt(Normalized(rotation));
}

Vec3 Rigidbody::Velocity() const { return FromBt(m_State->body->getLinearVelocity()); }

Vec3 Rigidbody::AngularVelocity() const { return FromBt(m_State->body->getAngularVelocity()); }

void Rigidbody::SetVelocity(Vec3 velocity) {
    if (m_Kinematic || !Finite(velocity)) return;
    m_State->body->setLinearVelocity(ToBt(velocity));
    WakeUp();
}

void Rigidbody::SetAngularVelocity(Vec3 velocity) {
    if (m_Kinematic || !Finite(velocity)) return;
    m_State->body->setAngularVelocity(ToBt(velocity));
    WakeUp();
}

Vec3 Rigidbody::PointVelocity(Vec3 worldPoint) const {
    const btRigidBody& body = *m_State->body;
    // Bullet wants the arm from the centre of mass and returns v + ω × arm: at rest but spinning
    // at (0, 0, 2), a point at arm (3, 0, 0) moves at (0, 6, 0).
    return FromBt(body.getVelocityInLocalPoint(ToBt(worldPoint) - body.getWorldTransform().getOrigin()));
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (m_Kinematic) return;
    if (!Finite(force)) {
        LogWarning("Refused a force that is not finite on '{}'", Object().Name());
        return;
    }
    EnsureBuilt();
    btRigidBody& body = *m_State->body;
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            body.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            body.applyCentralForce(f * m_Mass);
            break;
        case ForceMode::Impulse:
            m_State->pendingImpulse += f;
            break;
        case ForceMode::VelocityChange:
            // Scaled by mass so the step's division cancels it: a change of 3 m/s on 2 kg is
            // stored as an impulse of 6. It is held here, not applied, so `Velocity` does not show
            // it yet.
            m_State->pendingImpulse += f * m_Mass;
            break;
    }
    WakeUp();
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    if (m_Kinematic) return;
    if (!Finite(force) || !Finite(worldPoint)) {
        LogWarning("Refused a force that is not finite on '{}'", Object().Name());
        return;
    }
    EnsureBuilt();
    btRigidBody& body = *m_State->body;
    // Taken after `EnsureBuilt`, since a rebuild can shift the centre of mass and with it the arm.
    const btVector3 arm = ToBt(worldPoint) - body.getWorldTransform().getOrigin();
    const btVector3 f =
        ToBt(force) * ((mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) ? m_Mass : 1.0f);
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        body.applyForce(f, arm);
    } else {
        m_State->pendingImpulse += f;
        // A push off the centre also turns the body: an impulse (0, 10, 0) at arm (2, 0, 0) adds
        // (0, 0, 20).
        m_State->pendingAngularImpulse += arm.cross(f);
    }
    WakeUp();
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (m_Kinematic) return;
    if (!Finite(torque)) {
        LogWarning("Refused a torque that is not finite on '{}'", Object().Name());
        return;
    }
    EnsureBuilt();
    btRigidBody& body = *m_State->body;
    btVector3 t = ToBt(torque);
    // An angular acceleration becomes a torque through the body's inertia in the world.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
        // The inertia is diagonal only in the body frame, so the vector is turned in, scaled per
        // axis and turned back. With axes aligned and inertia (1, 2, 4), an acceleration of (0, 0,
        // 3) becomes a torque of (0, 0, 12).
        const btMatrix3x3& basis = body.getWorldTransform().getBasis();
        const btVector3 local = t * basis;  // into the body frame
        t = basis * (local * m_State->inertia);
    }
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        body.applyTorque(t);
    } else {
        m_State->pendingAngularImpulse += t;
    }
    WakeUp();
}

// Reads Bullet's accumulator, so pushes given as `Impulse` or `VelocityChange` are not included.
Vec3 Rigidbody::PendingForce() const { return FromBt(m_State->body->getTotalForce()); }

Vec3 Rigidbody::PendingTorque() const { return FromBt(m_State->body->getTotalTorque()); }

void Rigidbody::OnEnable() { PhysicsWorld::Require().Add(*this); }

void Rigidbody::OnDisable() {
    if (m_World) m_World->Remove(*this);
}

}  // namespace eng
