/*
 * Keeps the lists of registered bodies, colliders and joints and carries poses between the scene's
 * transforms and Bullet. Registration decides whether a collider becomes part of a body's shape or
 * gets a collision object of its own, and mostly just raises dirty flags. SyncTransforms later
 * turns those flags and moved transforms into rebuilt shapes and new poses. Step syncs first, then
 * simulates, then writes poses back. The shown pose stored beside each body or standalone collider
 * ties this together: a transform that differs from it was moved by something other than this
 * world.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WorldState.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Time.h"

namespace eng {
namespace {

// Not an owner: it points at the world constructed last, and that world's destructor clears it.
PhysicsWorld* s_Current = nullptr;

// The nearest registered body at or above a transform.
Rigidbody* NearestBody(const Transform& from, const PhysicsWorld& world) {
    // The walk starts at the transform itself, so a body on the collider's own object wins over
    // one higher up.
    for (const Transform* at = &from; at; at = at->Parent()) {
        for (const auto& component : at->Object().Components()) {
            auto* body = dynamic_cast<Rigidbody*>(component.get());
            if (!body) continue;
            // A Rigidbody that is not registered is passed over and the walk goes on upward. With
            // a body on a crate and an unregistered one on its lid, a collider on the lid goes to
            // the crate. The const_cast only reaches State(); the list is just read.
            const auto& bodies = const_cast<PhysicsWorld&>(world).State().bodies;
            if (std::find(bodies.begin(), bodies.end(), body) != bodies.end()) return body;
        }
    }
    return nullptr;
}

template <class T>
void EraseOne(std::vector<T*>& list, T* item) {
    // Keeps the order of the rest, and does nothing when the item is absent. Remove(Collider&)
    // relies on that, since it tries both lists although a collider sits in only one.
    const auto at = std::find(list.begin(), list.end(), item);
    if (at != list.end()) list.erase(at);
}

// Compares exactly, without a tolerance, so even a tiny move by a script counts. This works
// because the shown poses are read back from the transform itself.
bool SamePose(Vec3 a, const Quat& ra, Vec3 b, const Quat& rb) { return a == b && ra == rb; }

}  // namespace

PhysicsWorld::PhysicsWorld() : m_State(std::make_unique<WorldState>(*this)) { s_Current = this; }

PhysicsWorld::~PhysicsWorld() {
    WorldState& state = *m_State;
    // Whatever is still registered lets go of this world, so that it can die after it.
    for (Joint* joint : std::vector<Joint*>(state.joints)) Remove(*joint);
    // Walks a copy, because Remove erases from the list. Only colliders with their own object are
    // here; those built into a body are let go below.
    for (Collider* collider : std::vector<Collider*>(state.objects)) Remove(*collider);
    // Not done through Remove(Rigidbody&), which would add the freed colliders back to the world
    // that is going away.
    for (Rigidbody* body : std::vector<Rigidbody*>(state.bodies)) {
        for (Collider* collider : std::vector<Collider*>(body->m_Colliders)) {
            collider->m_Body = nullptr;
            collider->m_World = nullptr;
        }
        body->m_Colliders.clear();
        if (body->m_State->inWorld) state.world.removeRigidBody(body->m_State->body.get());
        body->m_State->inWorld = false;
        body->m_World = nullptr;
    }
    // A world made later may already have taken the place, and it must keep it.
    if (s_Current == this) s_Current = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() { return s_Current; }

PhysicsWorld& PhysicsWorld::Require() {
    if (s_Current) return *s_Current;
    // The application takes ownership; the constructor has set s_Current by then, so the next call
    // returns at the first line.
    return static_cast<PhysicsWorld&>(Application::AddSystem(std::make_unique<PhysicsWorld>()));
}

int64_t PhysicsWorld::StepCount() const { return m_State->steps; }

void PhysicsWorld::Add(Rigidbody& body) {
    WorldState& state = *m_State;
    if (body.m_World == this) return;
    body.m_World = this;
    // Must come before the loop below: NearestBody finds registered bodies only, so otherwise no
    // collider would choose this one.
    state.bodies.push_back(&body);
    BodyState& bs = *body.m_State;
    bs.dirty = true;
    // Colliders below that stood alone, or that belonged to a body farther up, now move with this one.
    for (Collider* collider : body.Object().GetComponentsInChildren<Collider>()) {
        if (collider->m_World != this || collider->m_Body == &body) continue;
        // A collider with another registered body between it and this one stays with that nearer
        // body.
        if (NearestBody(collider->GetTransform(), *this) != &body) continue;
        // Remove clears m_World, without which Add would return at once. It also takes the
        // collider out of its old body or frees its own object.
        Remove(*collider);
        Add(*collider);
    }
    body.EnsureBuilt();
    const Transform& t = body.GetTransform();
    body.SetPose(t.Position(), t.Rotation());
    // A body enters at rest, so one that is registered again does not carry on with its old
    // velocity.
    bs.body->setLinearVelocity(btVector3(0, 0, 0));
    bs.body->setAngularVelocity(btVector3(0, 0, 0));
    // Recording the pose now keeps the next SyncTransforms from taking it for a move.
    bs.shownPosition = t.Position();
    bs.shownRotation = t.Rotation();
    bs.shown = true;
    // Group and mask of -1 have all bits set, so Bullet's own group test turns no pair away.
    state.world.addRigidBody(bs.body.get(), -1, -1);
    bs.inWorld = true;
    ++state.moves;
    if (body.m_Kinematic) bs.body->forceActivationState(DISABLE_DEACTIVATION);
    BodyChanged(body);
}

void PhysicsWorld::Remove(Rigidbody& body) {
    WorldState& state = *m_State;
    if (body.m_World != this) return;
    for (Joint* joint : state.joints) {
        Rigidbody* own = joint->Object().GetComponent<Rigidbody>();
        // The id is compared as well as the pointer, so a match does not depend on the handle
        // still resolving to the body. The joint is unformed but stays registered.
        if (own == &body || joint->connectedBody.Get() == &body || joint->connectedBody.Id() == body.HandleId())
            UnformJoint(*joint, state);
    }
    BodyState& bs = *body.m_State;
    if (bs.inWorld) state.world.removeRigidBody(bs.body.get());
    bs.inWorld = false;
    ++state.moves;
    // The body leaves the list before its colliders are added again, or NearestBody would hand
    // them straight back to it.
    body.m_World = nullptr;
    EraseOne(state.bodies, &body);
    // Its colliders find their next home: a body farther up, or the world itself.
    const std::vector<Collider*> colliders = body.m_Colliders;
    for (Collider* collider : colliders) {
        Remove(*collider);
        // A disabled or dying collider is left unregistered instead of finding a new home.
        if (collider->IsActiveAndEnabled() && !collider->IsDestroying()) Add(*collider);
    }
    body.m_Colliders.clear();
    bs.dirty = true;
}

void PhysicsWorld::Add(Collider& collider) {
    WorldState& state = *m_State;
    if (collider.m_World == this) return;
    collider.m_World = this;
    collider.m_Body = NearestBody(collider.GetTransform(), *this);
    // A solid collider becomes part of the body's shape, and the rebuild waits for the next
    // EnsureBuilt. A trigger gets its own object even on a body, but keeps m_Body so that
    // SyncTransforms can make it follow.
    if (collider.m_Body && !collider.IsTrigger()) {
        collider.m_Body->m_Colliders.push_back(&collider);
        collider.m_Body->m_State->dirty = true;
        return;
    }
    state.objects.push_back(&collider);
    BuildOwnObject(collider, state);
}

void PhysicsWorld::Remove(Collider& collider) {
    WorldState& state = *m_State;
    if (collider.m_World != this) return;
    ColliderState& cs = *collider.m_State;
    if (cs.object) {
        // Bullet holds plain pointers, so the object leaves the world before it is freed, and the
        // shape it points to goes last.
        state.world.removeCollisionObject(cs.object.get());
        cs.object.reset();
        cs.shape.reset();
    }
    EraseOne(state.objects, &collider);
    if (Rigidbody* body = collider.m_Body) {
        EraseOne(body->m_Colliders, &collider);
        body->m_State->dirty = true;
    }
    // A negative index means the collider is not part of a built body shape; SyncTransforms and
    // PrepareBodies skip its layer then.
    cs.childIndex = -1;
    cs.dirty = true;
    collider.m_Body = nullptr;
    collider.m_World = nullptr;
}

void PhysicsWorld::Add(Joint& joint) {
    if (joint.m_World == this) return;
    joint.m_World = this;
    m_State->joints.push_back(&joint);
}

void PhysicsWorld::Remove(Joint& joint) {
    if (joint.m_World != this) return;
    UnformJoint(joint, *m_State);
    EraseOne(m_State->joints, &joint);
    joint.m_World = nullptr;
}

void PhysicsWorld::BodyChanged(Rigidbody& body) {
    WorldState& state = *m_State;
    // The proxy exists only while the body is in Bullet's world. Cleaning its pairs drops contacts
    // cached for the old shape or kind, so they are found afresh.
    btBroadphaseProxy* proxy = body.m_State->body->getBroadphaseHandle();
    if (proxy) state.broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &state.dispatcher);
    for (Joint* joint : state.joints) {
        Rigidbody* own = joint->Object().GetComponent<Rigidbody>();
        if (own == &body || joint->connectedBody.Get() == &body) UnformJoint(*joint, state);
    }
}

// Records nothing about the ignored pair; it only drops what Bullet has already cached for it.
void PhysicsWorld::SetIgnored(const Collider& a, const Collider& b, bool ignore) {
    if (!ignore) return;
    // A pair that already touches keeps its contacts until its cached pair is cleaned.
    const auto objectOf = [](const Collider& c) -> btCollisionObject* {
        // The own object is tried first, because a trigger on a body has both. For a collider
        // built into a body the whole body's object stands in, so contacts of its other colliders
        // with the same partner are dropped and found again too.
        if (c.m_State->object) return c.m_State->object.get();
        if (c.m_Body) return c.m_Body->m_State->body.get();
        return nullptr;
    };
    btCollisionObject* oa = objectOf(a);
    btCollisionObject* ob = objectOf(b);
    if (!oa || !ob || !oa->getBroadphaseHandle() || !ob->getBroadphaseHandle()) return;
    btOverlappingPairCache* cache = m_State->broadphase.getOverlappingPairCache();
    if (btBroadphasePair* pair = cache->findPair(oa->getBroadphaseHandle(), ob->getBroadphaseHandle()))
        cache->cleanOverlappingPair(*pair, &m_State->dispatcher);
}

void PhysicsWorld::SyncTransforms() {
    WorldState& state = *m_State;
    // Cached pairs were made under the old layer matrix, so a new version cleans them all once.
    if (state.matrixVersion != Physics::MatrixVersion()) {
        state.matrixVersion = Physics::MatrixVersion();
        btBroadphasePairArray& pairs = state.broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i)
            state.broadphase.getOverlappingPairCache()->cleanOverlappingPair(pairs[i], &state.dispatcher);
    }
    for (Rigidbody* body : state.bodies) {
        BodyState& bs = *body->m_State;
        // Most bodies in a room lie still or were last written by the world itself: their stamps
        // tell that nothing placed or sized them since, and only their colliders' flags are read.
        uint64_t stamp = body->GetTransform().Changed();
        bool touched = false;
        for (Collider* collider : body->m_Colliders) {
            const ColliderState& cs = *collider->m_State;
            // The newest stamp stands for the body and its colliders together. With the body at 40
            // and colliders at 38 and 57 the result is 57, which differs from a stored 40 and lets
            // the body through to the checks below.
            stamp = std::max(stamp, collider->GetTransform().Changed());
            touched = touched || cs.dirty || (cs.childIndex >= 0 && cs.layer != collider->Object().Layer());
        }
        if (!touched && !bs.dirty && stamp == bs.syncedStamp) continue;
        bs.syncedStamp = stamp;
        // A collider's scale or layer changed: the body is built again.
        bool stale = touched || bs.builtScale != body->GetTransform().LossyScale();
        // A stamp also changes on a plain move, so scales are compared to rebuild only when a size
        // really changed.
        for (Collider* collider : body->m_Colliders)
            stale = stale || collider->m_State->builtScale != collider->GetTransform().LossyScale();
        if (stale) bs.dirty = true;
        body->EnsureBuilt();
        const Transform& t = body->GetTransform();
        const Vec3 position = t.Position();
        const Quat rotation = t.Rotation();
        // WriteBack and OnLateFrame change the stamp too, but they record what they wrote, so
        // their poses match here. Without this test an interpolated body would be set back each
        // step to the lagging pose it is shown at.
        if (!SamePose(position, rotation, bs.shownPosition, bs.shownRotation)) {
            body->SetPose(position, rotation);
            bs.shownPosition = position;
            bs.shownRotation = rotation;
        }
    }
    for (Collider* collider : state.objects) {
        ColliderState& cs = *collider->m_State;
        const uint64_t stamp = collider->GetTransform().Changed();
        const bool sameLayer = cs.layer == collider->Object().Layer();
        // A static collider that nothing moved, sized or changed since it was placed stays put.
        if (!cs.dirty && sameLayer && !collider->m_Body && stamp == cs.syncedStamp) continue;
        cs.syncedStamp = stamp;
        const Vec3 scale = collider->GetTransform().LossyScale();
        if (cs.dirty && cs.object && sameLayer && ResizeOwnShape(*collider, *cs.shape, scale)) {
            // A size or a centre changed: the shape takes it where it stands.
            cs.dirty = false;
            cs.builtScale = scale;
            PlaceOwnObject(*collider, state);
            state.world.updateSingleAabb(cs.object.get());
            continue;
        }
        if (cs.dirty || cs.builtScale != scale || !sameLayer) {
            BuildOwnObject(*collider, state);
            continue;
        }
        if (!cs.object) continue;
        // Follows the simulated body and not its transform, which may be showing an interpolated
        // pose.
        if (Rigidbody* body = collider->m_Body) {
            const btTransform frame = ToBt(body->Position(), body->Rotation()) * cs.localInOwner;
            // A trigger on a body that has not moved keeps its box.
            if (frame == cs.object->getWorldTransform()) continue;
            cs.object->setWorldTransform(frame);
            state.world.updateSingleAabb(cs.object.get());
            continue;
        }
        const Transform& t = collider->GetTransform();
        const Vec3 position = t.Position();
        const Quat rotation = t.Rotation();
        if (SamePose(position, rotation, cs.shownPosition, cs.shownRotation)) continue;
        cs.shownPosition = position;
        cs.shownRotation = rotation;
        cs.placedStep = state.steps;
        cs.object->setWorldTransform(ToBt(position, rotation) * cs.localInOwner);
        state.world.updateSingleAabb(cs.object.get());
    }
}

namespace {

// Kinematic moves, pending impulses, gravity and the pose each body starts the step from.
void PrepareBodies(WorldState& state) {
    const btVector3 gravity = ToBt(Physics::Gravity());
    int iterations = Physics::DefaultSolverIterations();
    for (Rigidbody* body : state.bodies) {
        BodyState& bs = *body->State();
        btRigidBody& rb = *bs.body;
        // Bullet's transform sits at the centre of mass, so the object's pose is that transform
        // times the inverse of comFrame. Unrotated, with the centre 1 m above the origin and
        // Bullet at height 3, the object stands at 2.
        const btTransform pose = rb.getWorldTransform() * bs.comFrame.inverse();
        if (bs.hasMovePosition || bs.hasMoveRotation) {
            // A move that gives only a position keeps the current rotation, and the other way
            // round.
            const btVector3 position = bs.hasMovePosition ? bs.movePosition : pose.getOrigin();
            const btQuaternion rotation = bs.hasMoveRotation ? bs.moveRotation : pose.getRotation();
            const btTransform target = btTransform(rotation, position) * bs.comFrame;
            if (body->IsKinematic()) {
                // Bullet takes the velocity of the move from the last pose to this one.
                rb.setWorldTransform(target);
            } else {
                rb.setWorldTransform(target);
                // Setting both poses makes this a jump, so Bullet does not see the distance as
                // motion; a sleeping body is woken to react to its new place.
                rb.setInterpolationWorldTransform(target);
                rb.activate(true);
            }
            bs.hasMovePosition = bs.hasMoveRotation = false;
        }
        // A kinematic body's world transform is already the target, so its start is the
        // interpolation pose, where it last stood.
        bs.stepStart = body->IsKinematic() ? rb.getInterpolationWorldTransform() : rb.getWorldTransform();
        if (!body->IsKinematic()) {
            if (!bs.pendingImpulse.isZero()) rb.applyCentralImpulse(bs.pendingImpulse);
            if (!bs.pendingAngularImpulse.isZero()) rb.applyTorqueImpulse(bs.pendingAngularImpulse);
            rb.setGravity(body->UseGravity() ? gravity : btVector3(0, 0, 0));
            // The solver has one iteration count for the whole world, so the most demanding awake
            // body sets it: a default of 6 with awake bodies asking 4 and 10 gives 10.
            if (rb.isActive()) iterations = std::max(iterations, body->SolverIterations());
        }
        // Cleared for kinematic bodies as well, so pushes gathered meanwhile do not burst out once
        // the body turns dynamic.
        bs.pendingImpulse.setZero();
        bs.pendingAngularImpulse.setZero();
        // The layers of its colliders may have changed since the last step.
        uint32_t bits = 0;
        uint32_t mask = 0;
        for (Collider* collider : body->AttachedColliders()) {
            if (collider->State()->childIndex < 0) continue;
            // One bit per layer in use: colliders on layers 0 and 3 give 1 | 8 = 9. The mask is
            // the union of what those layers collide with.
            bits |= 1u << collider->State()->layer;
            mask |= Physics::CollisionMask(collider->State()->layer);
        }
        bs.layerBits = bits;
        bs.collideMask = mask;
    }
    state.world.getSolverInfo().m_numIterations = iterations;
}

// The body's new pose reaches its object, unless it is shown interpolated.
void WriteBack(WorldState& state) {
    for (Rigidbody* body : state.bodies) {
        BodyState& bs = *body->State();
        const btRigidBody& rb = *bs.body;
        const btTransform pose = rb.getWorldTransform() * bs.comFrame.inverse();
        // The last two poses are kept for all bodies, ahead of the early exits below, because
        // OnLateFrame blends between them.
        bs.previousPosition = bs.currentPosition;
        bs.previousRotation = bs.currentRotation;
        bs.currentPosition = FromBt(pose.getOrigin());
        bs.currentRotation = FromBt(pose.getRotation());
        if (body->Interpolate()) continue;
        // A resting body's transform is left alone, so its stamp stays put and SyncTransforms can
        // skip it.
        if (SamePose(bs.currentPosition, bs.currentRotation, bs.shownPosition, bs.shownRotation)) continue;
        Transform& t = body->GetTransform();
        t.SetPositionAndRotation(bs.currentPosition, bs.currentRotation);
        // Read back instead of copied, since a transform under a parent may return a slightly
        // rounded value, which would then look like a move.
        bs.shownPosition = t.Position();
        bs.shownRotation = t.Rotation();
    }
}

}  // namespace

void PhysicsWorld::Step(float dt) {
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    WorldState& state = *m_State;
    SyncTransforms();
    PrepareBodies(state);
    DriveJoints(state, dt);
    state.world.stepDt = dt;
    // With zero substeps allowed, Bullet advances by exactly dt in one go and keeps no leftover
    // time of its own.
    state.world.stepSimulation(dt, 0, dt);
    ++state.steps;
    ++state.moves;
    SettleJoints(state, dt);
    WriteBack(state);
    // Comes after WriteBack, so handlers see the new poses.
    ReportContacts(state);
}

void PhysicsWorld::OnPhysicsStep() { Step(Time::FixedStep()); }

void PhysicsWorld::OnLateFrame() {
    // Interpolated bodies are shown between their last two steps, one step behind.
    const float step = Time::FixedStep();
    // With a step of 0.02 s, Now at 1.013 and FixedNow at 1.0, alpha is 0.65, so a body going from
    // 2 to 4 is shown at 3.3. The clamp keeps a late frame from running past the last pose.
    const float alpha = std::clamp(static_cast<float>((Time::Now() - Time::FixedNow()) / step), 0.0f, 1.0f);
    for (Rigidbody* body : m_State->bodies) {
        if (!body->Interpolate()) continue;
        BodyState& bs = *body->State();
        const Vec3 position = bs.previousPosition + (bs.currentPosition - bs.previousPosition) * alpha;
        const Quat rotation = Slerp(bs.previousRotation, bs.currentRotation, alpha);
        Transform& t = body->GetTransform();
        t.SetPositionAndRotation(position, rotation);
        // Marks the blended pose as the world's own, so the next sync does not push it into the
        // simulation.
        bs.shownPosition = t.Position();
        bs.shownRotation = t.Rotation();
    }
}

}  // namespace eng
