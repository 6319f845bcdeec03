// Predictive contacts for speculative bodies. A thin blade moves several times its thickness in one
// step, so the contacts that stop it must exist before it gets there. For each convex child of a
// speculative body and each child of every nearby collider, the pair is advanced conservatively
// over the step (both bodies moving and turning, the step's pending force and torque included);
// where they would first touch, one contact goes into the solve with the present gap as its
// distance. The solver then lets the pair close that gap and no more. A pair that never touches
// within the step gets nothing, so a near miss is not stopped.

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WorldState.h"

namespace eng {
namespace {

constexpr btScalar k_TouchDistance = 0.0005f;  // m; closer than this the pair counts as touching
constexpr int k_MaxAdvanceIterations = 24;     // conservative advancement converges well before this
constexpr btScalar k_SweepSlack = 0.01f;       // m added around swept boxes
// A long box is advanced in pieces of about this length (m), so that a blade meeting a wall flat is
// held along its length and not only where it first touches.
constexpr btScalar k_SegmentLength = 0.15f;
constexpr int k_MostSegments = 8;

struct Motion {
    btTransform start;
    btVector3 linear{0, 0, 0};
    btVector3 angular{0, 0, 0};
    btScalar radius = 0;  // the farthest its shape reaches from its frame's origin

    btTransform At(btScalar t) const {
        btTransform out;
        btTransformUtil::integrateTransform(start, linear, angular, t, out);
        return out;
    }
};

// A body's motion over the step as the solver will start it: velocity plus the pending force.
Motion MotionOf(const btCollisionObject& object, btScalar dt) {
    Motion motion;
    motion.start = object.getWorldTransform();
    btVector3 centre;
    object.getCollisionShape()->getBoundingSphere(centre, motion.radius);
    motion.radius += centre.length();
    if (object.getUserIndex() != k_KindBody) return motion;
    const auto& body = static_cast<const btRigidBody&>(object);
    const BodyState& state = *static_cast<const Rigidbody*>(body.getUserPointer())->State();
    motion.start = state.stepStart;
    motion.linear = body.getLinearVelocity();
    motion.angular = body.getAngularVelocity();
    if (!body.isStaticOrKinematicObject()) {
        motion.linear += body.getTotalForce() * body.getInvMass() * dt;
        motion.angular += body.getInvInertiaTensorWorld() * body.getTotalTorque() * dt;
    }
    return motion;
}

// The box that holds the object through the whole step.
void SweptBox(const btCollisionObject& object, const Motion& motion, btScalar dt, btVector3& lo, btVector3& hi) {
    const btCollisionShape& shape = *object.getCollisionShape();
    btVector3 lo2;
    btVector3 hi2;
    shape.getAabb(motion.start, lo, hi);
    shape.getAabb(motion.At(dt), lo2, hi2);
    lo.setMin(lo2);
    hi.setMax(hi2);
    // Mid-turn the shape bulges past both end boxes by at most the chord's sag.
    const btScalar turn = std::min<btScalar>(motion.angular.length() * dt, SIMD_PI);
    const btScalar sag = motion.radius * (1 - std::cos(turn * 0.5f)) + k_SweepSlack;
    lo -= btVector3(sag, sag, sag);
    hi += btVector3(sag, sag, sag);
}

struct ChildView {
    const btConvexShape* shape = nullptr;
    btTransform local = btTransform::getIdentity();
    btScalar reach = 0;  // how far the child reaches from the body frame's origin
    int index = -1;
};

int ChildCount(const btCollisionObject& object) {
    const btCollisionShape* shape = object.getCollisionShape();
    return shape->isCompound() ? static_cast<const btCompoundShape*>(shape)->getNumChildShapes() : 1;
}

bool ChildOf(const btCollisionObject& object, int i, ChildView& view) {
    const btCollisionShape* shape = object.getCollisionShape();
    const btCollisionShape* child = shape;
    view.local = btTransform::getIdentity();
    view.index = -1;
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        child = compound->getChildShape(i);
        view.local = compound->getChildTransform(i);
        view.index = i;
    }
    if (!child->isConvex()) return false;
    view.shape = static_cast<const btConvexShape*>(child);
    btVector3 centre;
    btScalar radius;
    child->getBoundingSphere(centre, radius);
    view.reach = (view.local * centre).length() + radius;
    return true;
}

bool Closest(const ChildView& a, const btTransform& frameA, const ChildView& b, const btTransform& frameB,
             btPointCollector& result) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver depth;
    btGjkPairDetector detector(a.shape, b.shape, &simplex, &depth);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = frameA * a.local;
    input.m_transformB = frameB * b.local;
    detector.getClosestPoints(input, result, nullptr);
    return result.m_hasResult;
}

bool Overlap(const btVector3& loA, const btVector3& hiA, const btVector3& loB, const btVector3& hiB) {
    return loA.x() <= hiB.x() && loB.x() <= hiA.x() && loA.y() <= hiB.y() && loB.y() <= hiA.y() && loA.z() <= hiB.z() &&
           loB.z() <= hiA.z();
}

}  // namespace

void PhysicsDynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->getUserIndex() != k_KindBody || body->isStaticOrKinematicObject() || !body->isActive()) continue;
        if (!static_cast<Rigidbody*>(body->getUserPointer())->Speculative()) continue;
        PredictBody(*body, timeStep);
    }
}

void PhysicsDynamicsWorld::PredictBody(btRigidBody& body, btScalar timeStep) {
    const Motion motion = MotionOf(body, timeStep);
    btVector3 lo;
    btVector3 hi;
    SweptBox(body, motion, timeStep, lo, hi);
    // Few enough objects that a straight walk beats a tree query, and it allocates nothing.
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* other = m_collisionObjects[i];
        if (other == &body || IsTriggerObject(other) || !other->hasContactResponse()) continue;
        // Two speculative bodies are advanced once, by the first of them.
        if (other->getUserIndex() == k_KindBody && !other->isStaticOrKinematicObject() && other->isActive() &&
            static_cast<Rigidbody*>(other->getUserPointer())->Speculative() && other < &body)
            continue;
        if (!getDispatcher()->needsCollision(&body, other)) continue;
        const Motion otherMotion = MotionOf(*other, timeStep);
        btVector3 otherLo;
        btVector3 otherHi;
        if (other->isStaticObject()) {
            other->getCollisionShape()->getAabb(other->getWorldTransform(), otherLo, otherHi);
        } else {
            SweptBox(*other, otherMotion, timeStep, otherLo, otherHi);
        }
        if (!Overlap(lo, hi, otherLo, otherHi)) continue;
        PredictPair(body, *other, timeStep);
    }
}

void PhysicsDynamicsWorld::PredictPair(btRigidBody& body, const btCollisionObject& other, btScalar timeStep) {
    const Motion a = MotionOf(body, timeStep);
    const Motion b = MotionOf(other, timeStep);
    for (int i = 0; i < ChildCount(body); ++i) {
        ChildView whole;
        if (!ChildOf(body, i, whole)) continue;
        // A long box in pieces along its longest side; any other shape whole.
        int pieces = 1;
        int longest = 0;
        btVector3 half(0, 0, 0);
        if (whole.shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            half = static_cast<const btBoxShape*>(whole.shape)->getHalfExtentsWithMargin();
            longest = half.maxAxis();
            pieces = std::clamp(static_cast<int>(std::ceil(2 * half[longest] / k_SegmentLength)), 1, k_MostSegments);
        }
        for (int piece = 0; piece < pieces; ++piece) {
            ChildView childA = whole;
            btVector3 pieceHalf = half;
            pieceHalf[longest] = half[longest] / static_cast<btScalar>(pieces);
            btBoxShape segment(pieceHalf - btVector3(1, 1, 1) * whole.shape->getMargin());
            if (pieces > 1) {
                segment.setMargin(whole.shape->getMargin());
                segment.setUserPointer(whole.shape->getUserPointer());
                btVector3 offset(0, 0, 0);
                offset[longest] = -half[longest] + pieceHalf[longest] * static_cast<btScalar>(2 * piece + 1);
                childA.shape = &segment;
                childA.local = whole.local * btTransform(btQuaternion::getIdentity(), offset);
                btVector3 centre;
                btScalar radius;
                segment.getBoundingSphere(centre, radius);
                childA.reach = childA.local.getOrigin().length() + radius;
            }
            for (int k = 0; k < ChildCount(other); ++k) {
                ChildView childB;
                if (!ChildOf(other, k, childB)) continue;
                if (!ChildPairMeetsShapes(childA.shape, childB.shape)) continue;

                btPointCollector now;
                if (!Closest(childA, a.start, childB, b.start, now)) continue;
                const btScalar gap = now.m_distance;
                if (gap <= k_TouchDistance) continue;  // already touching: the ordinary contacts have it

                btScalar t = 0;
                btPointCollector at = now;
                bool touched = false;
                for (int iteration = 0; iteration < k_MaxAdvanceIterations; ++iteration) {
                    const btVector3& n = at.m_normalOnBInWorld;  // from b toward a
                    const btScalar closing = -(a.linear - b.linear).dot(n) + a.angular.length() * childA.reach +
                                             b.angular.length() * childB.reach;
                    if (closing <= SIMD_EPSILON) break;
                    t += at.m_distance / closing;
                    if (t > timeStep) break;
                    btPointCollector next;
                    if (!Closest(childA, a.At(t), childB, b.At(t), next)) break;
                    at = next;
                    if (at.m_distance < k_TouchDistance) {
                        touched = true;
                        break;
                    }
                }
                if (!touched) continue;

                // The touch, carried back to where both stand now.
                const btTransform frameA = a.At(t);
                const btTransform frameB = b.At(t);
                const btVector3 normal = at.m_normalOnBInWorld;
                const btVector3 onB = at.m_pointInWorld;
                const btVector3 onA = onB + normal * at.m_distance;
                const btVector3 localA = frameA.invXform(onA);
                const btVector3 localB = frameB.invXform(onB);
                btPersistentManifold* manifold = m_dispatcher1->getNewManifold(&body, &other);
                btManifoldPoint point(localA, localB, normal, gap);
                point.m_positionWorldOnA = a.start * localA;
                point.m_positionWorldOnB = b.start * localB;
                point.m_index0 = childA.index;
                point.m_index1 = childB.index;
                const Collider* ca = static_cast<const Collider*>(childA.shape->getUserPointer());
                const Collider* cb = static_cast<const Collider*>(childB.shape->getUserPointer());
                if (ca && cb) {
                    const PhysicsMaterial& ma = ca->Material();
                    const PhysicsMaterial& mb = cb->Material();
                    point.m_combinedFriction =
                        CombineMaterial(ma.dynamicFriction, mb.dynamicFriction, ma.frictionCombine, mb.frictionCombine);
                } else {
                    point.m_combinedFriction = body.getFriction() * other.getFriction();
                }
                // A predicted touch never bounces: it only keeps the pair from passing.
                point.m_combinedRestitution = 0;
                manifold->addManifoldPoint(point, true);
                m_predictiveManifolds.push_back(manifold);
            }
        }
    }
}

}  // namespace eng
