// Bullet's world as we run it: which pairs meet, the materials of compound children, the
// pre-solve velocities the contact events report, and the caps on turning and depenetration.

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WorldState.h"
#include "engine/scene/GameObject.h"

namespace eng {
namespace {

Collider* ColliderOfShape(const btCollisionShape* shape) {
    return shape ? static_cast<Collider*>(shape->getUserPointer()) : nullptr;
}

bool LayersMeet(int a, int b) { return (Physics::CollisionMask(a) & (1u << b)) != 0; }

// Each contact takes the surfaces of the two colliders that touch, compound children included.
bool CombineSurfaces(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                     const btCollisionObjectWrapper* b, int, int) {
    const Collider* ca = ColliderOfShape(a->getCollisionShape());
    const Collider* cb = ColliderOfShape(b->getCollisionShape());
    if (!ca || !cb) return false;
    const PhysicsMaterial& ma = ca->Material();
    const PhysicsMaterial& mb = cb->Material();
    point.m_combinedFriction =
        CombineMaterial(ma.dynamicFriction, mb.dynamicFriction, ma.frictionCombine, mb.frictionCombine);
    point.m_combinedRestitution = CombineMaterial(ma.bounciness, mb.bounciness, ma.bounceCombine, mb.bounceCombine);
    return false;
}

const bool k_CallbacksInstalled = [] {
    gCompoundChildShapePairCallback = &ChildPairMeetsShapes;
    gCompoundCompoundChildShapePairCallback = &ChildPairMeetsShapes;
    gContactAddedCallback = &CombineSurfaces;
    return true;
}();

bool IsDynamic(const btCollisionObject* object) {
    return object->getUserIndex() == k_KindBody && !object->isStaticOrKinematicObject();
}

uint32_t LayerBits(const btCollisionObject* object) {
    if (object->getUserIndex() == k_KindBody)
        return static_cast<const Rigidbody*>(object->getUserPointer())->State()->layerBits;
    if (object->getUserIndex() == k_KindCollider)
        return 1u << static_cast<const Collider*>(object->getUserPointer())->State()->layer;
    return ~0u;
}

uint32_t CollideMask(const btCollisionObject* object) {
    if (object->getUserIndex() == k_KindBody)
        return static_cast<const Rigidbody*>(object->getUserPointer())->State()->collideMask;
    if (object->getUserIndex() == k_KindCollider)
        return Physics::CollisionMask(static_cast<const Collider*>(object->getUserPointer())->State()->layer);
    return ~0u;
}

}  // namespace

bool ChildPairMeetsShapes(const btCollisionShape* a, const btCollisionShape* b) {
    const Collider* ca = ColliderOfShape(a);
    const Collider* cb = ColliderOfShape(b);
    if (!ca || !cb) return true;  // a shape that is not ours (a query's probe)
    if (!LayersMeet(ca->State()->layer, cb->State()->layer)) return false;
    return !Physics::IsIgnoringCollision(*ca, *cb);
}

Collider* ColliderOf(const btCollisionObject* object, int childIndex) {
    if (!object) return nullptr;
    if (object->getUserIndex() == k_KindCollider) return static_cast<Collider*>(object->getUserPointer());
    if (object->getUserIndex() != k_KindBody) return nullptr;
    const auto* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
    return ColliderOfShape(compound->getChildShape(childIndex));
}

Rigidbody* OwnerOf(const btCollisionObject* object) {
    if (!object) return nullptr;
    if (object->getUserIndex() == k_KindBody) return static_cast<Rigidbody*>(object->getUserPointer());
    if (object->getUserIndex() == k_KindCollider)
        return static_cast<Collider*>(object->getUserPointer())->AttachedRigidbody();
    return nullptr;
}

bool IsTriggerObject(const btCollisionObject* object) {
    return object->getUserIndex() == k_KindCollider &&
           static_cast<const Collider*>(object->getUserPointer())->IsTrigger();
}

bool PhysicsDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    if (!a->checkCollideWith(b) || !b->checkCollideWith(a)) return false;  // jointed bodies
    if (!a->isActive() && !b->isActive()) return false;
    const Rigidbody* ownerA = OwnerOf(a);
    const Rigidbody* ownerB = OwnerOf(b);
    if (ownerA && ownerA == ownerB) return false;
    // Solid contacts need a moving body; a trigger meets anything that belongs to a body.
    if (!IsDynamic(a) && !IsDynamic(b)) {
        const bool trigger = IsTriggerObject(a) || IsTriggerObject(b);
        if (!trigger || (!ownerA && !ownerB)) return false;
    }
    if ((CollideMask(a) & LayerBits(b)) == 0) return false;
    // Plain objects are decided here; compound children are decided child by child.
    const Collider* ca =
        a->getUserIndex() == k_KindCollider ? static_cast<const Collider*>(a->getUserPointer()) : nullptr;
    const Collider* cb =
        b->getUserIndex() == k_KindCollider ? static_cast<const Collider*>(b->getUserPointer()) : nullptr;
    if (ca && cb) return ChildPairMeetsShapes(ca->State()->shape.get(), cb->State()->shape.get());
    return true;
}

namespace {

// Whether an object has stood still since the last step: a sleeping body, or a static collider
// that was neither built nor moved since then. A trigger is always awake.
bool StoodStill(const btCollisionObject& object, int64_t step) {
    if (object.getUserIndex() == k_KindBody) return !object.isActive();
    if (object.getUserIndex() != k_KindCollider) return false;
    const Collider& collider = *static_cast<const Collider*>(object.getUserPointer());
    return !collider.IsTrigger() && collider.State()->placedStep < step;
}

// A static collider counts as awake to Bullet, so a body asleep on the floor would have its contacts
// with it found again every step. Neither has moved since they were last found, so the pair keeps the
// points it has, which are the ones the search would give. A pair met for the first time is searched.
void KeepStillPairs(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const int64_t step = static_cast<const PhysicsDispatcher&>(dispatcher).World().StepCount();
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (pair.m_algorithm && StoodStill(*a, step) && StoodStill(*b, step)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace

PhysicsDispatcher::PhysicsDispatcher(btCollisionConfiguration* config, const PhysicsWorld& world)
    : btCollisionDispatcher(config), m_World(&world) {
    setNearCallback(&KeepStillPairs);
}

bool PhysicsPairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    const Rigidbody* ownerA = OwnerOf(oa);
    const Rigidbody* ownerB = OwnerOf(ob);
    if (ownerA && ownerA == ownerB) return false;
    // Two static colliders stay static for the life of their world objects.
    const bool staticA = oa->getUserIndex() == k_KindCollider && !ownerA && !IsTriggerObject(oa);
    const bool staticB = ob->getUserIndex() == k_KindCollider && !ownerB && !IsTriggerObject(ob);
    return !(staticA && staticB);
}

WorldState::WorldState(const PhysicsWorld& owner)
    : dispatcher(&config, owner), world(&dispatcher, &broadphase, &solver, &config, owner) {
    (void)k_CallbacksInstalled;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(btVector3(0, 0, 0));  // each body takes the engine's gravity as the step begins
    world.getSolverInfo().m_numIterations = Physics::DefaultSolverIterations();
    bodies.reserve(64);
    objects.reserve(64);
    points.reserve(256);
    touching.reserve(128);
    previous.reserve(128);
    sideA.reserve(64);
    sideB.reserve(64);
    carried.reserve(64);
    carriedNext.reserve(64);
}

void PhysicsDynamicsWorld::updateAabbs() {
    // A static collider's box is brought up to date wherever it is built, resized or moved, so
    // the arena's many pieces are not measured again every step.
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* object = m_collisionObjects[i];
        if (object->getUserIndex() == k_KindCollider && object->isStaticObject()) continue;
        if (m_forceUpdateAllAabbs || object->isActive()) updateSingleAabb(object);
    }
}

void PhysicsDynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
    // What the contacts report as the approach: the velocity each body brings into the solve, with
    // the step's forces already in it.
    const btScalar dt = stepDt;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->getUserIndex() != k_KindBody) continue;
        BodyState& state = *static_cast<Rigidbody*>(body->getUserPointer())->State();
        state.preVelocity = body->getLinearVelocity();
        state.preAngular = body->getAngularVelocity();
        if (!body->isStaticOrKinematicObject()) {
            state.preVelocity += body->getTotalForce() * body->getInvMass() * dt;
            state.preAngular += body->getInvInertiaTensorWorld() * body->getTotalTorque() * dt;
        }
    }
    CapDepenetration(dt);
    btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

void PhysicsDynamicsWorld::CapDepenetration(btScalar timeStep) {
    // The solver pushes out of an overlap at up to depth × erp / step; a shallower depth keeps a
    // body with a cap below it.
    const btContactSolverInfo& info = getSolverInfo();
    const btScalar erp = std::max(info.m_erp, info.m_erp2);
    btDispatcher* dispatcher = getDispatcher();
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        float cap = Rigidbody::k_NoCap;
        for (const btCollisionObject* object : {manifold->getBody0(), manifold->getBody1()}) {
            if (object->getUserIndex() == k_KindBody)
                cap =
                    std::min(cap, static_cast<const Rigidbody*>(object->getUserPointer())->MaxDepenetrationVelocity());
        }
        if (cap == Rigidbody::k_NoCap) continue;
        const btScalar deepest = -cap * timeStep / erp;
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            btManifoldPoint& point = manifold->getContactPoint(p);
            point.m_distance1 = std::max(point.m_distance1, deepest);
        }
    }
}

void PhysicsDynamicsWorld::integrateTransforms(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->getUserIndex() != k_KindBody || body->isStaticOrKinematicObject()) continue;
        const float cap = static_cast<Rigidbody*>(body->getUserPointer())->MaxAngularVelocity();
        const btVector3 w = body->getAngularVelocity();
        const btScalar speed = w.length();
        if (speed > cap && speed > 0) body->setAngularVelocity(w * (cap / speed));
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
}

}  // namespace eng
