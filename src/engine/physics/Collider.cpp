/*
 * Registers a collider with the physics world while it is enabled and marks its built shape stale
 * when a setter changes it. Setters build nothing: ShapeChanged only raises dirty flags, and the
 * rebuild clears them. Changing the trigger flag instead takes a registered collider out of the
 * world and adds it again.
 */
#include "engine/physics/Collider.h"

#include <cmath>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WorldState.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"

namespace eng {

Collider::Collider() : m_State(std::make_unique<ColliderState>()) {}

// The derived part is already destroyed here, so nothing called from this body may reach
// BuildShape or Volume.
Collider::~Collider() {
    // A scene that is forgotten without callbacks still takes its colliders out of the world.
    if (m_World) m_World->Remove(*this);
    Physics::ForgetCollider(*this);
}

void Collider::SetTrigger(bool trigger) {
    if (m_Trigger == trigger) return;
    // A trigger keeps a world object of its own, so the collider moves between the two homes.
    PhysicsWorld* world = m_World;
    // Remove still sees the old m_Trigger, and Add below sees the new one.
    if (world) world->Remove(*this);
    m_Trigger = trigger;
    if (world) world->Add(*this);
}

void Collider::SetCenter(Vec3 center) {
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) {
        LogWarning("Refused a collider centre that is not finite on '{}'", Object().Name());
        return;
    }
    m_Center = center;
    ShapeChanged();
}

// A trigger is not in the body's compound, so its change leaves the body clean.
void Collider::ShapeChanged() {
    m_State->dirty = true;
    if (m_Body && !m_Trigger && m_Body->State()) m_Body->State()->dirty = true;
}

Vec3 Collider::ClosestPoint(Vec3 point) const {
    const btCollisionShape* shape = nullptr;
    btTransform frame;
    if (!ShapeOf(*this, shape, frame) || !shape->isConvex()) return point;
    btSphereShape probe(0.0f);
    probe.setMargin(0.0f);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver depth;
    btGjkPairDetector detector(&probe, static_cast<const btConvexShape*>(shape), &simplex, &depth);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = btTransform(btQuaternion::getIdentity(), ToBt(point));
    input.m_transformB = frame;
    btPointCollector result;
    detector.getClosestPoints(input, result, nullptr);
    // A point inside or on the surface has no positive distance and comes back unchanged. With a
    // sphere of radius 0.5 at the origin, (2, 0, 0) is 1.5 away and gives (0.5, 0, 0).
    if (!result.m_hasResult || result.m_distance <= 0.0f) return point;
    return FromBt(result.m_pointInWorld);
}

void Collider::OnEnable() { PhysicsWorld::Require().Add(*this); }

void Collider::OnDisable() {
    if (m_World) m_World->Remove(*this);
}

}  // namespace eng
