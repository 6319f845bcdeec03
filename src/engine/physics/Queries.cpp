// The world queries: rays, sphere casts and overlaps, filtered by layer mask and triggers collider
// by collider (the children of a body are judged one by one).

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WorldState.h"
#include "engine/scene/GameObject.h"

namespace eng {

// The depth counts nested batches, so only the end of the outermost one clears the synced flag. An
// inner batch that closes early leaves the outer batch's sync in force, and the next outermost
// batch syncs afresh.
Physics::QueryBatch::~QueryBatch() {
    if (--s_BatchDepth == 0) s_BatchSynced = false;
}

// This both answers and records: inside a batch the first call returns true and sets the flag, and
// later calls return false until the outermost batch ends. Ask it only when the sync will really
// follow, since a true answer that is dropped leaves the rest of the batch unsynced.
bool Physics::NeedsSync() {
    if (s_BatchDepth == 0) return true;
    if (s_BatchSynced) return false;
    s_BatchSynced = true;
    return true;
}

namespace {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Passes(const Collider* collider, int layerMask, QueryTriggers triggers) {
    if (!collider) return false;
    if (collider->IsTrigger() && triggers == QueryTriggers::Ignore) return false;
    // The mask holds one bit per layer: layer 3 gives 1u << 3 = 8, so a mask of 12 (8 + 4) passes
    // it and a mask of 4 does not. The layer must stay within 0 to 31, or the shift is undefined.
    return (static_cast<uint32_t>(layerMask) & (1u << collider->State()->layer)) != 0;
}

// Whether an object can give a result at all. A body none of whose colliders lies on the asked
// layers, or a collider that the result would refuse, is passed over before any shape is tested.
bool MayPass(const btBroadphaseProxy* proxy, int layerMask, QueryTriggers triggers) {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // The user index tells which type the user pointer holds, so it must be checked before either
    // cast.
    if (object->getUserIndex() == k_KindBody) {
        // This is a coarse test on the body's combined layers. It passes the body if one layer
        // matches and does not look at triggers, so the ray, sweep and overlap callbacks run
        // Passes again on the collider that was hit.
        const uint32_t layers = static_cast<const Rigidbody*>(object->getUserPointer())->State()->layerBits;
        return (layers & static_cast<uint32_t>(layerMask)) != 0;
    }
    if (object->getUserIndex() == k_KindCollider)
        return Passes(static_cast<const Collider*>(object->getUserPointer()), layerMask, triggers);
    return true;
}

// A world ready to be asked: the scene's writes have reached it and its boxes are current.
PhysicsWorld* Ready() {
    PhysicsWorld* world = PhysicsWorld::Current();
    if (!world) return nullptr;
    if (Physics::NeedsSync()) {
        world->SyncTransforms();
        WorldState& state = world->State();
        // Bullet finds candidates by their boxes, so a stale box could hide an object from a
        // query. The counters are compared after the sync, so that moves it counts are included,
        // and the box update is skipped when nothing has moved since the last one.
        if (state.boxedMoves != state.moves) {
            state.world.updateAabbs();
            state.boxedMoves = state.moves;
        }
    }
    return world;
}

// Keeps the nearest accepted hit. Each accepted hit shortens the ray through m_closestHitFraction,
// so a later one replaces it only by being nearer.
struct RayCallback final : btCollisionWorld::RayResultCallback {
    RayCallback(int mask, QueryTriggers triggers) : m_Mask(mask), m_Triggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return RayResultCallback::needsCollision(proxy) && MayPass(proxy, m_Mask, m_Triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorld) override {
        // For a compound, Bullet reports the child's index in m_triangleIndex; without shape info
        // the index is -1. ColliderOf turns the object and index into the collider.
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        Collider* collider = ColliderOf(result.m_collisionObject, child);
        // Returning the unchanged fraction keeps the ray at its present length, so a refused
        // collider does not hide what lies behind it. With a refused hit at 0.3 and an accepted
        // one at 0.6, the result is 0.6.
        if (!Passes(collider, m_Mask, m_Triggers)) return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        hit = collider;
        // A normal given in the object's space is only rotated into the world; the object's
        // position must not be added to a direction.
        normal = normalInWorld ? result.m_hitNormalLocal
                               : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        return result.m_hitFraction;
    }
    Collider* hit = nullptr;
    btVector3 normal{0, 0, 0};

private:
    int m_Mask;
    QueryTriggers m_Triggers;
};

// The sweep's counterpart of RayCallback, with the same rule of nearest accepted hit. It also
// stores the contact point, which cannot be rebuilt from the centre's path alone.
struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    SweepCallback(int mask, QueryTriggers triggers) : m_Mask(mask), m_Triggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ConvexResultCallback::needsCollision(proxy) && MayPass(proxy, m_Mask, m_Triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorld) override {
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        Collider* collider = ColliderOf(result.m_hitCollisionObject, child);
        if (!Passes(collider, m_Mask, m_Triggers)) return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        hit = collider;
        // Despite the field's name, Bullet gives a sweep's hit point in world space, so it is not
        // transformed.
        point = result.m_hitPointLocal;
        normal = normalInWorld ? result.m_hitNormalLocal
                               : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        return result.m_hitFraction;
    }
    Collider* hit = nullptr;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};

private:
    int m_Mask;
    QueryTriggers m_Triggers;
};

// Collects distinct colliders into the caller's span in the order Bullet reports them, which is
// not sorted by distance. The probe must be set before the test, because it decides which side of
// a contact is the collider.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    OverlapCallback(std::span<Collider*> results, int mask, QueryTriggers triggers)
        : m_Results(results), m_Mask(mask), m_Triggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ContactResultCallback::needsCollision(proxy) && MayPass(proxy, m_Mask, m_Triggers);
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // A positive distance is a gap between the shapes, so only touching (0) or penetrating
        // (negative) points count.
        if (point.getDistance() > 0) return 0;
        // The probe is one side; the collider is the other (a compound child's own shape).
        const btCollisionObjectWrapper* other = a->getCollisionObject() == probe ? b : a;
        Collider* collider = static_cast<Collider*>(other->getCollisionShape()->getUserPointer());
        if (!Passes(collider, m_Mask, m_Triggers)) return 0;
        const auto found = m_Results.begin() + count;
        // One collider can yield several contact points, so the entries already written are
        // searched to list it once.
        if (std::find(m_Results.begin(), found, collider) != found) return 0;
        // Once the span is full, further colliders are dropped, and count never exceeds its size.
        // A count equal to the size may therefore mean that more were overlapping.
        if (count < static_cast<int>(m_Results.size())) m_Results[static_cast<size_t>(count++)] = collider;
        return 0;
    }
    const btCollisionObject* probe = nullptr;
    int count = 0;

private:
    std::span<Collider*> m_Results;
    int m_Mask;
    QueryTriggers m_Triggers;
};

// Shared by the sphere and capsule overlaps. The probe is never added to the world; it and the
// shape need to live only until contactTest returns.
int Overlap(btConvexShape& shape, const btTransform& frame, std::span<Collider*> results, int mask,
            QueryTriggers triggers) {
    PhysicsWorld* world = Ready();
    if (!world || results.empty()) return 0;
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(frame);
    OverlapCallback callback(results, mask, triggers);
    callback.probe = &probe;
    world->State().world.contactTest(&probe, callback);
    return callback.count;
}

}  // namespace

std::optional<RaycastHit> Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                                           QueryTriggers triggers) {
    // Writing !(maxDistance >= 0) also refuses NaN, which would slip past maxDistance < 0. Zero
    // and infinity are accepted. The squared limit of 1e-12 means a direction shorter than 1e-6 is
    // refused before it is normalized.
    if (!Finite(origin) || !Finite(direction) || LengthSquared(direction) < 1e-12f || !(maxDistance >= 0)) {
        CountRefusedQuery();
        return std::nullopt;
    }
    PhysicsWorld* world = Ready();
    if (!world) return std::nullopt;
    const Vec3 dir = Normalized(direction);
    // An infinite distance would make the ray's end point non-finite, so a large finite reach
    // stands in for it.
    const float reach = std::isfinite(maxDistance) ? maxDistance : 1e6f;  // m; farther than any arena
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * reach);
    RayCallback callback(layerMask, triggers);
    world->State().world.rayTest(from, to, callback);
    if (!callback.hit) return std::nullopt;
    RaycastHit hit;
    hit.collider = callback.hit;
    hit.body = callback.hit->AttachedRigidbody();
    // The hit fraction runs from 0 to 1 along the whole reach: 0.25 of a 50 m ray is 12.5 m. It
    // must be scaled by reach, not by maxDistance, which may be infinite.
    hit.distance = callback.m_closestHitFraction * reach;
    hit.point = origin + dir * hit.distance;
    hit.normal = Normalized(FromBt(callback.normal));
    return hit;
}

std::optional<RaycastHit> Physics::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                              int layerMask, QueryTriggers triggers) {
    if (!Finite(origin) || !Finite(direction) || LengthSquared(direction) < 1e-12f || !(maxDistance >= 0) ||
        !(radius >= 0) || !std::isfinite(radius)) {
        CountRefusedQuery();
        return std::nullopt;
    }
    PhysicsWorld* world = Ready();
    if (!world) return std::nullopt;
    const Vec3 dir = Normalized(direction);
    const float reach = std::isfinite(maxDistance) ? maxDistance : 1e6f;
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * reach));
    SweepCallback callback(layerMask, triggers);
    world->State().world.convexSweepTest(&sphere, from, to, callback);
    if (!callback.hit) return std::nullopt;
    RaycastHit hit;
    hit.collider = callback.hit;
    hit.body = callback.hit->AttachedRigidbody();
    // This is how far the sphere's centre travels, not the distance to the contact point. A sphere
    // of radius 0.5 sent straight at a wall 10 m away gives about 9.5, while the point lies on the
    // wall.
    hit.distance = callback.m_closestHitFraction * reach;
    hit.point = FromBt(callback.point);
    hit.normal = Normalized(FromBt(callback.normal));
    return hit;
}

int Physics::OverlapSphere(Vec3 center, float radius, std::span<Collider*> results, int layerMask,
                           QueryTriggers triggers) {
    if (!Finite(center) || !(radius >= 0) || !std::isfinite(radius)) {
        CountRefusedQuery();
        return 0;
    }
    btSphereShape sphere(radius);
    return Overlap(sphere, btTransform(btQuaternion::getIdentity(), ToBt(center)), results, layerMask, triggers);
}

int Physics::OverlapCapsule(Vec3 a, Vec3 b, float radius, std::span<Collider*> results, int layerMask,
                            QueryTriggers triggers) {
    if (!Finite(a) || !Finite(b) || !(radius >= 0) || !std::isfinite(radius)) {
        CountRefusedQuery();
        return 0;
    }
    const Vec3 axis = b - a;
    const float length = Length(axis);
    // Bullet's capsule height is the distance between the cap centres, without the caps. Ends 2 m
    // apart with radius 0.5 give height 2 and a full length of 3. Coinciding ends give height 0,
    // in effect a sphere, and need no turn.
    btCapsuleShape capsule(radius, length);
    // Bullet's capsule runs along y; it is turned onto the segment.
    const Quat turn = length > 1e-6f ? FromToRotation(k_Up, axis / length) : Quat::Identity();
    // The capsule is centred on its own origin, so it is placed at the midpoint of the segment.
    return Overlap(capsule, ToBt((a + b) * 0.5f, turn), results, layerMask, triggers);
}

// Answers from the broadphase alone: the results are bounding boxes and no shape is tested. A body
// yields one box around all its colliders, judged by its combined layers, so the trigger setting
// does not filter bodies here. The list is cleared first, so a refused query leaves it empty.
int Physics::BoxesWithin(Vec3 lo, Vec3 hi, std::vector<QueryBox>& boxes, int layerMask, QueryTriggers triggers) {
    boxes.clear();
    if (!Finite(lo) || !Finite(hi)) {
        CountRefusedQuery();
        return 0;
    }
    PhysicsWorld* world = Ready();
    if (!world) return 0;
    struct Gather final : btBroadphaseAabbCallback {
        Gather(std::vector<QueryBox>& out, int mask, QueryTriggers seen) : found(out), layers(mask), triggers(seen) {}
        bool process(const btBroadphaseProxy* proxy) override {
            if (MayPass(proxy, layers, triggers)) found.push_back({FromBt(proxy->m_aabbMin), FromBt(proxy->m_aabbMax)});
            return true;
        }
        std::vector<QueryBox>& found;
        int layers;
        QueryTriggers triggers;
    } gather(boxes, layerMask, triggers);
    // Taking the minimum and maximum per axis lets the caller pass any two opposite corners:
    // (5,0,0) and (1,2,3) become (1,0,0) and (5,2,3).
    world->State().broadphase.aabbTest(ToBt(glm::min(lo, hi)), ToBt(glm::max(lo, hi)), gather);
    return static_cast<int>(boxes.size());
}

// Finds a collider's shape and world frame in either of its two forms: with a collision object of
// its own, or as a child of its body's compound. The shape is only borrowed from that state. Use
// the outputs only when the result is true.
bool ShapeOf(const Collider& collider, const btCollisionShape*& shape, btTransform& frame) {
    const ColliderState& state = *collider.State();
    if (state.object) {
        shape = state.shape.get();
        frame = state.object->getWorldTransform();
        return shape != nullptr;
    }
    const Rigidbody* body = collider.AttachedRigidbody();
    // A negative index marks a collider that has no place in a compound, so there is no shape to
    // give.
    if (!body || state.childIndex < 0) return false;
    const BodyState& bs = *body->State();
    if (state.childIndex >= bs.compound->getNumChildShapes()) return false;
    shape = bs.compound->getChildShape(state.childIndex);
    // The child's frame is relative to the body, so the body's transform goes on the left. An
    // unturned body at (10,0,0) with a child at (0,1,0) gives (10,1,0).
    frame = bs.body->getWorldTransform() * bs.compound->getChildTransform(state.childIndex);
    return true;
}

}  // namespace eng
