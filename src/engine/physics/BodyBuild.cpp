// Building the Bullet side of bodies and colliders from the components: shapes at the current
// scale, the share of mass of each collider, the centre of mass and the principal inertia.

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WorldState.h"
#include "engine/scene/GameObject.h"

namespace eng {
namespace {

constexpr float k_LeastInertiaShare = 1e-6f;  // kg·m² per kg; an axis of no inertia would turn at any torque

// The pose of a collider's centre in an owner's object frame.
btTransform LocalFrame(const Collider& collider, Vec3 ownerPosition, const Quat& ownerRotation) {
    const Transform& t = collider.GetTransform();
    const Quat inverse = Inverse(ownerRotation);
    const Vec3 centre = t.TransformPoint(collider.Center());
    return ToBt(inverse * (centre - ownerPosition), Normalized(inverse * t.Rotation()));
}

}  // namespace

void Rigidbody::EnsureBuilt() const {
    BodyState& state = *m_State;
    if (!state.dirty) return;
    state.dirty = false;
    btRigidBody& body = *state.body;
    if (m_World && state.inWorld) m_World->State().world.removeRigidBody(&body);

    // The object pose stays where it is; only the body frame inside it moves.
    const btTransform objectPose = body.getWorldTransform() * state.comFrame.inverse();
    const Transform& transform = GetTransform();
    const Vec3 position = transform.Position();
    const Quat rotation = transform.Rotation();

    btCompoundShape staging(false);
    btAlignedObjectArray<btScalar> masses;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<float> volumes;
    for (Collider* collider : m_Colliders) {
        const Vec3 scale = collider->GetTransform().LossyScale();
        collider->State()->builtScale = scale;
        collider->State()->childIndex = -1;
        collider->State()->dirty = false;
        std::unique_ptr<btCollisionShape> shape = collider->BuildShape(scale);
        if (!shape) continue;
        shape->setUserPointer(collider);
        collider->State()->childIndex = static_cast<int>(shapes.size());
        collider->State()->layer = collider->Object().Layer();
        staging.addChildShape(LocalFrame(*collider, position, rotation), shape.get());
        volumes.push_back(std::max(collider->Volume(scale), 0.0f));
        shapes.push_back(std::move(shape));
    }
    state.builtScale = transform.LossyScale();

    btTransform principal = btTransform::getIdentity();
    btVector3 inertia(m_Mass, m_Mass, m_Mass);
    if (!shapes.empty()) {
        float total = 0;
        for (float volume : volumes) total += volume;
        for (float volume : volumes) {
            // Shapes of no volume (a flat box) share the mass evenly instead.
            masses.push_back(total > 0 ? m_Mass * volume / total : m_Mass / static_cast<float>(volumes.size()));
        }
        staging.calculatePrincipalAxisTransform(&masses[0], principal, inertia);
    }
    if (m_GivenCenterOfMass) principal.setOrigin(ToBt(*m_GivenCenterOfMass));
    if (m_GivenInertia) {
        principal.setRotation(btQuaternion::getIdentity());
        inertia = ToBt(*m_GivenInertia);
    }
    const btScalar least = m_Mass * k_LeastInertiaShare;
    inertia.setValue(std::max(inertia.x(), least), std::max(inertia.y(), least), std::max(inertia.z(), least));

    // The compound is built again with its children relative to the body frame.
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(shapes.size()));
    const btTransform toBody = principal.inverse();
    for (int i = 0; i < static_cast<int>(shapes.size()); ++i) {
        compound->addChildShape(toBody * staging.getChildTransform(i), shapes[i].get());
    }
    state.comFrame = principal;
    state.inertia = inertia;
    body.setCollisionShape(compound.get());
    state.compound = std::move(compound);
    state.shapes = std::move(shapes);

    if (m_Kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        // Bullet marks a body of no mass static; a kinematic one must stay among the moving bodies.
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    } else {
        body.setMassProps(m_Mass, inertia);
    }
    body.updateInertiaTensor();
    const btTransform frame = objectPose * principal;
    body.setWorldTransform(frame);
    body.setInterpolationWorldTransform(frame);

    state.layerBits = 0;
    state.collideMask = 0;
    for (Collider* collider : m_Colliders) {
        if (collider->State()->childIndex < 0) continue;
        state.layerBits |= 1u << collider->State()->layer;
        state.collideMask |= Physics::CollisionMask(collider->State()->layer);
    }
    if (m_World && state.inWorld) {
        ++m_World->State().moves;
        m_World->State().world.addRigidBody(&body, -1, -1);
        m_World->BodyChanged(*const_cast<Rigidbody*>(this));
    }
}

// A static collider or trigger: its own shape at its own scale, placed by its transform or by its
// body.
void BuildOwnObject(Collider& collider, WorldState& world) {
    ColliderState& state = *collider.State();
    if (state.object) world.world.removeCollisionObject(state.object.get());
    state.object.reset();
    state.shape.reset();
    state.dirty = false;
    const Vec3 scale = collider.GetTransform().LossyScale();
    state.builtScale = scale;
    state.layer = collider.Object().Layer();
    state.shape = collider.BuildShape(scale);
    if (!state.shape) return;
    state.shape->setUserPointer(&collider);
    state.object = std::make_unique<btCollisionObject>();
    btCollisionObject& object = *state.object;
    object.setCollisionShape(state.shape.get());
    object.setUserPointer(&collider);
    object.setUserIndex(k_KindCollider);
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (collider.IsTrigger()) {
        // A trigger is never static, so that it meets kinematic bodies and other triggers; it never
        // sleeps, so that a sleeping body inside it is still seen.
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT;
        object.setActivationState(DISABLE_DEACTIVATION);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    }
    object.setCollisionFlags(flags);
    PlaceOwnObject(collider, world);
    world.world.addCollisionObject(&object, -1, -1);
    // With the margin the steps give a box, which a static object's box is not given again.
    world.world.updateSingleAabb(&object);
}

void PlaceOwnObject(Collider& collider, const WorldState& world) {
    ColliderState& state = *collider.State();
    btCollisionObject& object = *state.object;
    state.placedStep = world.steps;
    const Transform& transform = collider.GetTransform();
    if (Rigidbody* body = collider.AttachedRigidbody()) {
        const Transform& owner = body->GetTransform();
        state.localInOwner = LocalFrame(collider, owner.Position(), owner.Rotation());
        object.setWorldTransform(ToBt(body->Position(), body->Rotation()) * state.localInOwner);
    } else {
        state.localInOwner = LocalFrame(collider, transform.Position(), transform.Rotation());
        object.setWorldTransform(ToBt(transform.Position(), transform.Rotation()) * state.localInOwner);
    }
    state.shownPosition = transform.Position();
    state.shownRotation = transform.Rotation();
}

}  // namespace eng
