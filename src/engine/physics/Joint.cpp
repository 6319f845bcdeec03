/*
 * Turns joint settings into Bullet six-axis constraints and looks after them around each
 * simulation step. Before the step, DriveJoints forms joints that are dirty or have no constraint,
 * then applies spring and damper forces to the bodies. After it, SettleJoints reads the solver's
 * force, collects the joints to break and projects the rest back toward their limits. Both share
 * JointState, whose two frames are fixed when the joint forms. UnformJoint undoes the forming and
 * leaves the joint dirty, so a joint that stays in the world's list is formed again.
 */
#include "engine/physics/Joint.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WorldState.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace eng {

// What the solver side of a joint needs between steps. The constraint holds a raw pointer to
// feedback, so this struct must keep its address while a constraint exists; the joint holds it
// through a unique_ptr. The body pointers are set by FormJoint and cleared by UnformJoint.
struct JointState {
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
    btJointFeedback feedback;
    Rigidbody* own = nullptr;
    Rigidbody* other = nullptr;
    btTransform frameA = btTransform::getIdentity();  // in own's body frame
    btTransform frameB = btTransform::getIdentity();  // in other's body frame, or the world
    float lastForce = 0;
    bool dirty = true;
};

namespace {

constexpr float k_SwingLimit = 89.0f;  // degrees; the middle angle of the solver's order must stay below 90

float Radians(float degrees) { return degrees * SIMD_PI / 180.0f; }

// The joint frame: x along the axis, y along the secondary axis made square to it.
btMatrix3x3 JointBasis(Vec3 axis, Vec3 secondary) {
    Vec3 x = Normalized(axis);
    // An axis of no length falls back to the right axis, so the basis still has a direction to
    // build on.
    if (LengthSquared(x) == 0) x = k_Right;
    Vec3 y = secondary - x * Dot(secondary, x);
    // A secondary axis parallel to the first leaves nothing after the projection, so another is
    // chosen. For x = (0, 1, 0), up is parallel as well, and forward is used instead.
    if (LengthSquared(y) < 1e-8f) y = std::fabs(x.y) < 0.9f ? k_Up - x * x.y : k_Forward - x * x.z;
    y = Normalized(y);
    const Vec3 z = Cross(x, y);
    // The constructor takes rows, so listing the components this way makes x, y and z the columns,
    // which maps joint coordinates to the parent frame.
    return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

// Axes 0 to 2 are linear and 3 to 5 angular, with angular limits in radians.
void SetMotion(btGeneric6DofSpring2Constraint& c, int axis, JointMotion motion, float lo, float hi) {
    switch (motion) {
        case JointMotion::Locked:
            c.setLimit(axis, 0, 0);
            break;
        case JointMotion::Limited:
            c.setLimit(axis, lo, hi);
            break;
        case JointMotion::Free:
            // Bullet reads a lower limit above the upper one as no limit at all.
            c.setLimit(axis, 1, -1);
            break;
    }
}

// Bullet places a body's origin at its centre of mass, so points given in object space go through
// the inverse of comFrame.
btTransform ObjectToBody(const Rigidbody& body) { return body.State()->comFrame.inverse(); }

// The implicit spring-damper force along one direction, capped: stable whatever the stiffness.
float DriveForce(const JointDrive& drive, float error, float velocityError, float mass, float dt) {
    if (drive.spring <= 0 && drive.damper <= 0) return 0;
    // Dividing by this accounts for how the force itself changes the error during the step. With
    // spring 100, no damper, mass 1, dt 0.1 and error 1, soften is 2 and the force 50 instead of
    // 100.
    const float soften = 1.0f + (drive.damper * dt + drive.spring * dt * dt) / std::max(mass, 1e-6f);
    const float force = (drive.spring * error + (drive.damper + drive.spring * dt) * velocityError) / soften;
    return std::clamp(force, -drive.maxForce, drive.maxForce);
}

btVector3 VelocityAt(const btRigidBody& body, const btVector3& point) {
    // Bullet wants the offset from the centre of mass in world axes, not a point in the body's
    // rotated frame.
    return body.getVelocityInLocalPoint(point - body.getWorldTransform().getOrigin());
}

}  // namespace

Joint::Joint() : m_State(std::make_unique<JointState>()) {}

Joint::~Joint() {
    if (m_World) m_World->Remove(*this);
}

// Takes the constraint out at once, but forming waits for the next DriveJoints. Without a world it
// just marks the joint dirty.
void Joint::Rebuild() {
    if (m_World) UnformJoint(*this, m_World->State());
    m_State->dirty = true;
}

float Joint::LastForce() const { return m_State->lastForce; }

bool Joint::Formed() const { return m_State->constraint != nullptr; }

void Joint::OnEnable() { PhysicsWorld::Require().Add(*this); }

void Joint::OnDisable() {
    if (m_World) m_World->Remove(*this);
}

// The world keeps a raw pointer to the constraint, so it is removed there before being freed.
// Calling this on an unformed joint does no harm, and lastForce is kept.
void UnformJoint(Joint& joint, WorldState& world) {
    JointState& state = *joint.State();
    if (state.constraint) world.world.removeConstraint(state.constraint.get());
    state.constraint.reset();
    state.own = nullptr;
    state.other = nullptr;
    state.dirty = true;
}

// Expects no constraint in place, because replacing one here would not take the old one out of the
// world. An early return leaves the joint dirty, so DriveJoints tries again at the next step.
void FormJoint(Joint& joint, WorldState& world) {
    JointState& state = *joint.State();
    Rigidbody* own = joint.Object().GetComponent<Rigidbody>();
    Rigidbody* other = joint.connectedBody.Get();
    // A joint waits until its bodies are in the world.
    if (!own || !own->State()->inWorld) return;
    // An empty reference means a joint to the world, while one that is set but has no body ready
    // means waiting.
    if (!joint.connectedBody.IsEmpty() && (!other || !other->State()->inWorld)) return;
    state.dirty = false;

    const btMatrix3x3 basis = JointBasis(joint.axis, joint.secondaryAxis);
    const Vec3 ownScale = own->GetTransform().LossyScale();
    // Body frames carry no scale, so it goes into the anchor: an anchor of 1 on an axis scaled by
    // 2 lies 2 units out.
    const btTransform inOwnObject(basis, ToBt(joint.anchor * ownScale));
    state.frameA = ObjectToBody(*own) * inOwnObject;
    const btTransform worldFrame = own->State()->body->getWorldTransform() * state.frameA;
    if (other) {
        const btTransform otherBody = other->State()->body->getWorldTransform();
        if (joint.autoConfigureConnectedAnchor) {
            // Expressing the same world frame in the other body makes both frames coincide, so the
            // joint starts with no error.
            state.frameB = otherBody.inverse() * worldFrame;
            const btTransform inOther = other->State()->comFrame * state.frameB;
            // Written back in the unscaled object space that the manual branch reads, the reverse
            // of its scaling. This happens each time the joint forms with auto-configuration on.
            joint.connectedAnchor = FromBt(inOther.getOrigin()) / other->GetTransform().LossyScale();
        } else {
            // The rotation is taken from the present poses, so the joint starts at rest.
            state.frameB = otherBody.inverse() * worldFrame;
            const btVector3 anchorInOther = ToBt(joint.connectedAnchor * other->GetTransform().LossyScale());
            state.frameB.setOrigin(ObjectToBody(*other) * anchorInOther);
        }
        state.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*own->State()->body, *other->State()->body,
                                                                            state.frameA, state.frameB);
    } else {
        state.frameB = worldFrame;
        if (joint.autoConfigureConnectedAnchor) {
            joint.connectedAnchor = FromBt(worldFrame.getOrigin());
        } else {
            state.frameB.setOrigin(ToBt(joint.connectedAnchor));
        }
        // A joint to the world has the world as its second body.
        state.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(
            btTypedConstraint::getFixedBody(), *own->State()->body, state.frameB, state.frameA);
    }
    btGeneric6DofSpring2Constraint& c = *state.constraint;
    // A negative limit counts as zero, which makes a limited axis behave as locked.
    const float l = std::max(joint.linearLimit, 0.0f);
    SetMotion(c, 0, joint.xMotion, -l, l);
    SetMotion(c, 1, joint.yMotion, -l, l);
    SetMotion(c, 2, joint.zMotion, -l, l);
    // Sorted because a low above the high would read as free. A low of 30 and a high of -30 give
    // -30 to 30 degrees.
    SetMotion(c, 3, joint.angularXMotion, Radians(std::min(joint.lowTwist, joint.highTwist)),
              Radians(std::max(joint.lowTwist, joint.highTwist)));
    // A swing of 120 becomes 89 degrees, and a swing of 0 on a limited axis holds it locked.
    const float swing1 = Radians(std::clamp(joint.swing1, 0.0f, k_SwingLimit));
    const float swing2 = Radians(std::clamp(joint.swing2, 0.0f, k_SwingLimit));
    SetMotion(c, 4, joint.angularYMotion, -swing1, swing1);
    SetMotion(c, 5, joint.angularZMotion, -swing2, swing2);
    state.feedback = btJointFeedback();
    c.setJointFeedback(&state.feedback);
    state.own = own;
    state.other = other;
    // Bullet's flag asks whether to disable collisions between the linked bodies, hence the
    // negation.
    world.world.addConstraint(&c, !joint.enableCollision);
}

// The drives, as forces gathered for the coming step.
void DriveJoints(WorldState& world, float dt) {
    for (Joint* joint : world.joints) {
        JointState& state = *joint->State();
        if (state.dirty || !state.constraint) FormJoint(*joint, world);
        if (!state.constraint) continue;
        // Cleared so that SettleJoints cannot take an earlier step's force for this one.
        state.feedback = btJointFeedback();
        const bool linear = joint->xDrive.spring > 0 || joint->xDrive.damper > 0 || joint->yDrive.spring > 0 ||
                            joint->yDrive.damper > 0 || joint->zDrive.spring > 0 || joint->zDrive.damper > 0;
        const bool angular = joint->angularDrive.spring > 0 || joint->angularDrive.damper > 0;
        // Leaving here also skips the activate calls, so a joint without drives does not keep its
        // bodies awake.
        if (!linear && !angular) continue;
        btRigidBody& a = *state.own->State()->body;
        btRigidBody* b = state.other ? state.other->State()->body.get() : nullptr;
        const btTransform frameA = a.getWorldTransform() * state.frameA;
        const btTransform frameB = b ? b->getWorldTransform() * state.frameB : state.frameB;
        const btMatrix3x3& axes = frameB.getBasis();
        const float invA = a.getInvMass();
        const float invB = b ? b->getInvMass() : 0.0f;
        // Bodies that forces cannot move have an inverse mass of zero; with none movable there is
        // nothing to drive, and the division below would fail.
        if (linear && invA + invB > 0) {
            // The mass the drive feels between the two bodies: 2 kg against 2 kg gives 1 kg, and 2
            // kg against the world gives 2 kg.
            const float mass = 1.0f / (invA + invB);
            // A vector times a matrix in Bullet multiplies by the transpose, which turns world
            // axes into joint axes; axes * force below turns back.
            const btVector3 offset = (frameA.getOrigin() - frameB.getOrigin()) * axes;  // in the joint frame
            const btVector3 velocity =
                (VelocityAt(a, frameA.getOrigin()) - (b ? VelocityAt(*b, frameB.getOrigin()) : btVector3(0, 0, 0))) *
                axes;
            const JointDrive* drives[3] = {&joint->xDrive, &joint->yDrive, &joint->zDrive};
            btVector3 force(0, 0, 0);
            for (int i = 0; i < 3; ++i) {
                force[i] = DriveForce(*drives[i], joint->targetPosition[i] - offset[i],
                                      joint->targetVelocity[i] - velocity[i], mass, dt);
            }
            const btVector3 pull = axes * force;
            // The offset is taken from the centre of mass, so a pull away from it also turns the
            // body. The other body gets the opposite force at its own anchor.
            a.applyForce(pull, frameA.getOrigin() - a.getWorldTransform().getOrigin());
            if (b) b->applyForce(-pull, frameB.getOrigin() - b->getWorldTransform().getOrigin());
            // Applying a force does not wake a sleeping body in Bullet, and the force would have
            // no effect on one.
            a.activate();
            if (b) b->activate();
        }
        if (angular) {
            // The turn that takes this frame to its target in the connected frame.
            const btQuaternion target = frameB.getRotation() * ToBt(Normalized(joint->targetRotation));
            btQuaternion error = target * frameA.getRotation().inverse();
            // A quaternion and its negative are the same rotation, and a positive w picks the
            // short way round: w = -0.5 reads as 240 degrees, its negative as 120.
            if (error.getW() < 0) error = -error;
            const btScalar angle = error.getAngle();
            btVector3 axis = angle > 1e-6f ? error.getAxis() : btVector3(1, 0, 0);
            const btVector3 relative = a.getAngularVelocity() - (b ? b->getAngularVelocity() : btVector3(0, 0, 0));
            // The target spin is given in the connected joint frame, while Bullet's angular
            // velocities are in world axes.
            const btVector3 wanted = axes * ToBt(joint->targetAngularVelocity);
            btVector3 rotationError = axis * angle;
            btVector3 velocityError = wanted - relative;
            // Along the error's own axis, or the velocity's when the frames agree.
            btVector3 along = rotationError.length2() > 1e-12f   ? rotationError.normalized()
                              : velocityError.length2() > 1e-12f ? velocityError.normalized()
                                                                 : btVector3(0, 0, 0);
            if (along.isZero()) continue;
            // The inverse inertia of both bodies about this one axis; its reciprocal plays the
            // part of the mass in DriveForce, whose cap then limits a torque.
            const float inverse = along.dot(a.getInvInertiaTensorWorld() * along) +
                                  (b ? along.dot(b->getInvInertiaTensorWorld() * along) : 0.0f);
            if (inverse <= 0) continue;
            const float torque =
                DriveForce(joint->angularDrive, rotationError.dot(along), velocityError.dot(along), 1.0f / inverse, dt);
            a.applyTorque(along * torque);
            if (b) b->applyTorque(-along * torque);
            a.activate();
            if (b) b->activate();
        }
    }
}

// After the step: joints that broke go, and joints that opened too far are put back.
void SettleJoints(WorldState& world, float dt) {
    (void)dt;
    world.breaking.clear();
    for (Joint* joint : world.joints) {
        JointState& state = *joint->State();
        if (!state.constraint) continue;
        const btJointFeedback& fb = state.feedback;
        // This comes from the constraint alone; drive forces were applied to the bodies directly
        // and are not part of it.
        state.lastForce = std::max(fb.m_appliedForceBodyA.length(), fb.m_appliedForceBodyB.length());
        // The comparison is strict, so the default infinite breakForce never breaks a joint.
        if (state.lastForce > joint->breakForce) {
            // Breaking is put off until after the loop, since disabling a joint may change the
            // list being walked.
            world.breaking.push_back(joint);
            continue;
        }
        if (!joint->projection) continue;
        btRigidBody& a = *state.own->State()->body;
        btRigidBody* b = state.other ? state.other->State()->body.get() : nullptr;
        const btTransform frameB = b ? b->getWorldTransform() * state.frameB : state.frameB;
        btTransform frameA = a.getWorldTransform() * state.frameA;
        // How far the anchor stands outside what the motions allow.
        const btVector3 offset = (frameA.getOrigin() - frameB.getOrigin()) * frameB.getBasis();
        const JointMotion motions[3] = {joint->xMotion, joint->yMotion, joint->zMotion};
        // Free axes keep the measured offset and so add nothing to the excess.
        btVector3 allowed = offset;
        for (int i = 0; i < 3; ++i) {
            if (motions[i] == JointMotion::Locked) allowed[i] = 0;
            if (motions[i] == JointMotion::Limited)
                allowed[i] = std::clamp<btScalar>(offset[i], -joint->linearLimit, joint->linearLimit);
        }
        const btVector3 excess = frameB.getBasis() * (offset - allowed);
        const btScalar distance = excess.length();
        btTransform pose = a.getWorldTransform();
        bool moved = false;
        if (distance > joint->projectionDistance && distance > 0) {
            // Moves this body alone, and just far enough to leave the tolerated distance: an
            // excess of 0.3 with projectionDistance 0.1 moves it by 0.2.
            pose.setOrigin(pose.getOrigin() - excess * ((distance - joint->projectionDistance) / distance));
            moved = true;
        }
        const bool anglesLocked = joint->angularXMotion == JointMotion::Locked &&
                                  joint->angularYMotion == JointMotion::Locked &&
                                  joint->angularZMotion == JointMotion::Locked;
        if (anglesLocked) {
            btQuaternion error = frameB.getRotation() * frameA.getRotation().inverse();
            if (error.getW() < 0) error = -error;
            const btScalar angle = error.getAngle();
            // With w made positive the error is at most 180 degrees, so the default
            // projectionAngle of 180 corrects nothing. An error of 30 with 10 allowed turns the
            // body back by 20.
            const btScalar most = Radians(std::max(joint->projectionAngle, 0.0f));
            if (angle > most && angle > 1e-6f) {
                // Turned back about the anchor until the error is the allowed angle.
                const btQuaternion back(error.getAxis(), angle - most);
                const btVector3 pivot = frameA.getOrigin();
                pose.setOrigin(pivot + quatRotate(back, pose.getOrigin() - pivot));
                pose.setRotation(back * pose.getRotation());
                moved = true;
            }
        }
        if (moved) {
            a.setWorldTransform(pose);
            // Bullet feeds motion states from the interpolation transform, so it must follow the
            // new pose too. Velocities are left as they were.
            a.setInterpolationWorldTransform(pose);
        }
    }
    for (Joint* joint : world.breaking) {
        const float force = joint->State()->lastForce;
        // Done before the event, so handlers find the joint no longer formed; the force was copied
        // first to pass along.
        UnformJoint(*joint, world);
        joint->broken.Raise(*joint, force);
        Scene::Destroy(*joint);
        // The joint is still used after Destroy, so this order needs Destroy not to free it on the
        // spot. UnformJoint left it dirty, and DriveJoints would form it again if it stayed
        // listed.
        joint->SetEnabled(false);
    }
}

}  // namespace eng
