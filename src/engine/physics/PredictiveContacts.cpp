// Predictive contacts for speculative bodies. A thin blade moves several times its thickness in one
// step, so the contacts that stop it must exist before it gets there. For each convex child of a
// speculative body and each child of every nearby collider, the pair is advanced conservatively
// over the step (both bodies moving and turning, the step's pending force and torque included);
// where they would first touch, a contact goes into the solve with the present gap as its
// distance, at each corner that bears on the touch. The solver then lets the pair close that gap and no more. A pair
// that never touches within the step gets nothing, so a near miss is not stopped.

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <cmath>
#include <tuple>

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
// A hull's corners this much farther (m) from a touch than the nearest one still bear on it.
constexpr btScalar k_CornerWindow = 0.01f;
constexpr int k_MostTouchPoints = PredictedTouch::k_MostPoints;
constexpr btScalar k_FaceNormalCosine = 0.9994f;  // within 2 degrees of a box's face normal
constexpr btScalar k_NarrowHalfSide = 0.006f;     // m; half a side this narrow bears along its middle

btTransform MotionAt(const PredictedMotion& motion, btScalar t) {
    btTransform out;
    btTransformUtil::integrateTransform(motion.start, motion.linear, motion.angular, t, out);
    return out;
}

// A body's motion over the step as the solver will start it: velocity plus the pending force.
void FindMotion(const btCollisionObject& object, btScalar dt, PredictedMotion& motion) {
    motion.start = object.getWorldTransform();
    motion.linear.setZero();
    motion.angular.setZero();
    btVector3 centre;
    object.getCollisionShape()->getBoundingSphere(centre, motion.radius);
    motion.radius += centre.length();
    if (object.getUserIndex() != k_KindBody) return;
    const auto& body = static_cast<const btRigidBody&>(object);
    const BodyState& state = *static_cast<const Rigidbody*>(body.getUserPointer())->State();
    motion.start = state.stepStart;
    motion.linear = body.getLinearVelocity();
    motion.angular = body.getAngularVelocity();
    if (!body.isStaticOrKinematicObject()) {
        motion.linear += body.getTotalForce() * body.getInvMass() * dt;
        motion.angular += body.getInvInertiaTensorWorld() * body.getTotalTorque() * dt;
    }
}

// The box that holds the object through the whole step.
void SweptBox(const btCollisionObject& object, PredictedMotion& motion, btScalar dt) {
    const btCollisionShape& shape = *object.getCollisionShape();
    btVector3 lo2;
    btVector3 hi2;
    shape.getAabb(motion.start, motion.lo, motion.hi);
    shape.getAabb(MotionAt(motion, dt), lo2, hi2);
    motion.lo.setMin(lo2);
    motion.hi.setMax(hi2);
    // Mid-turn the shape bulges past both end boxes by at most the chord's sag.
    const btScalar turn = std::min<btScalar>(motion.angular.length() * dt, SIMD_PI);
    const btScalar sag = motion.radius * (1 - std::cos(turn * 0.5f)) + k_SweepSlack;
    motion.lo -= btVector3(sag, sag, sag);
    motion.hi += btVector3(sag, sag, sag);
}

int ChildCount(const btCollisionObject& object) {
    const btCollisionShape* shape = object.getCollisionShape();
    return shape->isCompound() ? static_cast<const btCompoundShape*>(shape)->getNumChildShapes() : 1;
}

// The sphere about a piece and its box where the object stands as the step begins.
void Measure(PredictedPiece& piece, const btTransform& start) {
    btVector3 centre;
    btScalar radius;
    piece.shape->getBoundingSphere(centre, radius);
    piece.centre = piece.local * centre;
    piece.radius = radius;
    piece.reach = piece.centre.length() + radius;
    piece.shape->getAabb(start * piece.local, piece.lo, piece.hi);
}

bool ChildOf(const btCollisionObject& object, int i, const btTransform& start, PredictedPiece& view) {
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
    Measure(view, start);
    return true;
}

// How many lengths a long box is advanced in; any other shape is advanced whole.
int PiecesOf(const btConvexShape& shape) {
    if (shape.getShapeType() != BOX_SHAPE_PROXYTYPE) return 1;
    const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
    return std::clamp(static_cast<int>(std::ceil(2 * half[half.maxAxis()] / k_SegmentLength)), 1, k_MostSegments);
}

// The distance between two boxes; no two shapes inside them are nearer.
btScalar BoxGap(const btVector3& loA, const btVector3& hiA, const btVector3& loB, const btVector3& hiB) {
    btScalar squared = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const btScalar apart = std::max(loA[axis] - hiB[axis], loB[axis] - hiA[axis]);
        if (apart > 0) squared += apart * apart;
    }
    return std::sqrt(squared);
}

bool Closest(const PredictedPiece& a, const btTransform& frameA, const PredictedPiece& b, const btTransform& frameB,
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

// The points of a child that bear on a touch. A box bears with the four corners of its side that
// faces the other shape: a blade leaning on one edge is so held on both, where held on one point
// it would roll about it (a thin blade barely resists rolling) and pass with its other edge. A hull
// bears with its corners nearest the touch, any other shape with its closest point.
int TouchCorners(const PredictedPiece& child, const btTransform& frame, const btVector3& normal, const btVector3& onB,
                 btScalar distance, btVector3 (&corners)[k_MostTouchPoints]) {
    const btTransform toWorld = frame * child.local;
    if (child.shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const btVector3 half = static_cast<const btBoxShape*>(child.shape)->getHalfExtentsWithMargin();
        const btVector3 toward = -(toWorld.getBasis().transpose() * normal);  // toward the other, in the box
        const int axis = toward.absolute().maxAxis();
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        // A side narrower than a blade's edge bears along its middle line: corners a few
        // millimetres apart only make the solve turn the blade about its length.
        const int alongU = half[u] > k_NarrowHalfSide ? 2 : 1;
        const int alongV = half[v] > k_NarrowHalfSide ? 2 : 1;
        int count = 0;
        for (int i = 0; i < alongU; ++i) {
            for (int j = 0; j < alongV; ++j) {
                btVector3 corner;
                corner[axis] = toward[axis] < 0 ? -half[axis] : half[axis];
                corner[u] = alongU == 1 ? 0 : (i == 0 ? -half[u] : half[u]);
                corner[v] = alongV == 1 ? 0 : (j == 0 ? -half[v] : half[v]);
                corners[count++] = toWorld * corner;
            }
        }
        return count;
    }
    if (!child.shape->isPolyhedral()) {
        corners[0] = onB + normal * distance;
        return 1;
    }
    const auto& shape = *static_cast<const btPolyhedralConvexShape*>(child.shape);
    // A hull's corners lie its margin inside its surface.
    const btScalar inset = shape.getMargin();
    btScalar depth[k_MostTouchPoints];
    int count = 0;
    for (int i = 0; i < shape.getNumVertices(); ++i) {
        btVector3 vertex;
        shape.getVertex(i, vertex);
        const btVector3 world = toWorld * vertex - normal * inset;
        const btScalar d = (world - onB).dot(normal);
        // Kept nearest first; a farther one than the last kept is dropped when the list is full.
        int at = count;
        while (at > 0 && depth[at - 1] > d) --at;
        if (at >= k_MostTouchPoints) continue;
        for (int k = std::min(count, k_MostTouchPoints - 1); k > at; --k) {
            depth[k] = depth[k - 1];
            corners[k] = corners[k - 1];
        }
        depth[at] = d;
        corners[at] = world;
        count = std::min(count + 1, k_MostTouchPoints);
    }
    int kept = 0;
    while (kept < count && depth[kept] <= depth[0] + k_CornerWindow) ++kept;
    if (kept == 0) {
        corners[0] = onB + normal * distance;
        return 1;
    }
    return kept;
}

// GJK's normal between two faces meeting flat wanders by a few thousandths, and on a thin blade that
// wander alone turns a blow into a spin about its length (it barely resists one). A normal that
// close to a face normal of a box on either side is taken as that face's.
btVector3 SettledNormal(const btVector3& normal, const PredictedPiece& a, const btTransform& frameA,
                        const PredictedPiece& b, const btTransform& frameB) {
    for (const auto& [child, frame, sign] :
         {std::tuple<const PredictedPiece&, const btTransform&, btScalar>{b, frameB, 1},
          std::tuple<const PredictedPiece&, const btTransform&, btScalar>{a, frameA, -1}}) {
        if (child.shape->getShapeType() != BOX_SHAPE_PROXYTYPE) continue;
        const btMatrix3x3 basis = (frame * child.local).getBasis();
        const btVector3 local = basis.transpose() * (normal * sign);
        const int axis = local.absolute().maxAxis();
        if (std::abs(local[axis]) < k_FaceNormalCosine) continue;
        btVector3 face(0, 0, 0);
        face[axis] = local[axis] < 0 ? -1 : 1;
        return (basis * face) * sign;
    }
    return normal;
}

btScalar PairFriction(const btCollisionObject& a, const btCollisionObject& b, const PredictedPiece& childA,
                      const PredictedPiece& childB) {
    const Collider* ca = static_cast<const Collider*>(childA.shape->getUserPointer());
    const Collider* cb = static_cast<const Collider*>(childB.shape->getUserPointer());
    if (!ca || !cb) return a.getFriction() * b.getFriction();
    const PhysicsMaterial& ma = ca->Material();
    const PhysicsMaterial& mb = cb->Material();
    return CombineMaterial(ma.dynamicFriction, mb.dynamicFriction, ma.frictionCombine, mb.frictionCombine);
}

// The corners found at the touch (frames `atA`, `atB`) become points fixed in each body, placed
// where the bodies stand as the step begins.
void Carry(const btTransform& atA, const btTransform& atB, const btTransform& startA, const btTransform& startB,
           const btVector3& onB, PredictedTouch& touch) {
    for (int c = 0; c < touch.count; ++c) {
        const btVector3 onA = touch.corners[c];
        const btVector3 below = onA - touch.normal * (onA - onB).dot(touch.normal);
        touch.localA[c] = atA.invXform(onA);
        touch.localB[c] = atB.invXform(below);
        touch.corners[c] = startA * touch.localA[c];
        touch.below[c] = startB * touch.localB[c];
    }
}

}  // namespace

void PhysicsDynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    releasePredictiveContacts();
    ++m_PredictStep;
    m_Pieces.clear();
    if (m_Motions.size() < static_cast<size_t>(m_collisionObjects.size()))
        m_Motions.resize(static_cast<size_t>(m_collisionObjects.size()));
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->getUserIndex() != k_KindBody || body->isStaticOrKinematicObject() || !body->isActive()) continue;
        if (!static_cast<Rigidbody*>(body->getUserPointer())->Speculative()) continue;
        PredictBody(*body, timeStep);
    }
}

const PredictedMotion& PhysicsDynamicsWorld::MotionOf(const btCollisionObject& object, btScalar timeStep) {
    PredictedMotion& motion = m_Motions[static_cast<size_t>(object.getWorldArrayIndex())];
    if (motion.step == m_PredictStep) return motion;
    motion.step = m_PredictStep;
    FindMotion(object, timeStep, motion);
    if (object.isStaticObject()) {
        object.getCollisionShape()->getAabb(object.getWorldTransform(), motion.lo, motion.hi);
    } else {
        SweptBox(object, motion, timeStep);
    }
    motion.firstPiece = static_cast<int>(m_Pieces.size());
    for (int k = 0; k < ChildCount(object); ++k) {
        PredictedPiece piece;
        if (ChildOf(object, k, motion.start, piece)) m_Pieces.push_back(piece);
    }
    motion.pieceCount = static_cast<int>(m_Pieces.size()) - motion.firstPiece;
    return motion;
}

// The speculative body's pieces: a long box in lengths along its longest side, any other shape
// whole, so that a blade meeting a wall flat is held along its length.
void PhysicsDynamicsWorld::CutPieces(const PredictedMotion& motion) {
    m_BodyPieces.clear();
    m_Segments.clear();
    int lengths = 0;
    for (int i = 0; i < motion.pieceCount; ++i) {
        const int pieces = PiecesOf(*m_Pieces[static_cast<size_t>(motion.firstPiece + i)].shape);
        if (pieces > 1) lengths += pieces;
    }
    // Every length is in place before the pieces point at them.
    if (m_Segments.capacity() < static_cast<size_t>(lengths)) m_Segments.reserve(static_cast<size_t>(lengths));
    for (int i = 0; i < motion.pieceCount; ++i) {
        const PredictedPiece whole = m_Pieces[static_cast<size_t>(motion.firstPiece + i)];
        const int pieces = PiecesOf(*whole.shape);
        if (pieces == 1) {
            m_BodyPieces.push_back(whole);
            continue;
        }
        const btVector3 half = static_cast<const btBoxShape*>(whole.shape)->getHalfExtentsWithMargin();
        const int longest = half.maxAxis();
        btVector3 pieceHalf = half;
        pieceHalf[longest] = half[longest] / static_cast<btScalar>(pieces);
        for (int piece = 0; piece < pieces; ++piece) {
            btBoxShape& segment = m_Segments.emplace_back(pieceHalf - btVector3(1, 1, 1) * whole.shape->getMargin());
            segment.setMargin(whole.shape->getMargin());
            segment.setUserPointer(whole.shape->getUserPointer());
            btVector3 offset(0, 0, 0);
            offset[longest] = -half[longest] + pieceHalf[longest] * static_cast<btScalar>(2 * piece + 1);
            PredictedPiece length = whole;
            length.shape = &segment;
            length.local = whole.local * btTransform(btQuaternion::getIdentity(), offset);
            Measure(length, motion.start);
            m_BodyPieces.push_back(length);
        }
    }
}

void PhysicsDynamicsWorld::PredictBody(btRigidBody& body, btScalar timeStep) {
    const PredictedMotion& motion = MotionOf(body, timeStep);
    CutPieces(motion);
    // Few enough objects that a straight walk beats a tree query, and it allocates nothing.
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* other = m_collisionObjects[i];
        if (other == &body || IsTriggerObject(other) || !other->hasContactResponse()) continue;
        // Two speculative bodies are advanced once, by the first of them.
        if (other->getUserIndex() == k_KindBody && !other->isStaticOrKinematicObject() && other->isActive() &&
            static_cast<Rigidbody*>(other->getUserPointer())->Speculative() && other < &body)
            continue;
        if (!getDispatcher()->needsCollision(&body, other)) continue;
        const PredictedMotion& otherMotion = MotionOf(*other, timeStep);
        if (!Overlap(motion.lo, motion.hi, otherMotion.lo, otherMotion.hi)) continue;
        PredictPair(body, motion, *other, otherMotion, timeStep);
    }
}

void PhysicsDynamicsWorld::PredictPair(btRigidBody& body, const PredictedMotion& a, const btCollisionObject& other,
                                       const PredictedMotion& b, btScalar timeStep) {
    m_HeldPieces.clear();
    bool anyTouch = false;
    for (const PredictedPiece& childA : m_BodyPieces) {
        for (int k = b.firstPiece; k < b.firstPiece + b.pieceCount; ++k) {
            const PredictedPiece& childB = m_Pieces[static_cast<size_t>(k)];
            if (!ChildPairMeetsShapes(childA.shape, childB.shape)) continue;
            // Two that stay apart by more than the most the pair can close in the step neither touch
            // nor come near enough to be held. Spheres about them and their boxes each give a
            // distance no nearer than the true one.
            const btScalar travel = ((a.linear - b.linear).length() + a.angular.length() * childA.reach +
                                     b.angular.length() * childB.reach) *
                                    timeStep;
            if (BoxGap(childA.lo, childA.hi, childB.lo, childB.hi) > travel) continue;
            const btScalar apart =
                (a.start * childA.centre - b.start * childB.centre).length() - childA.radius - childB.radius;
            if (apart > travel) continue;

            btPointCollector now;
            if (!Closest(childA, a.start, childB, b.start, now)) continue;
            const btScalar gap = now.m_distance;
            // Already touching, it is held where it stands; the corners that bear on the touch
            // hold a driven blade flat against what it leans on.
            btScalar t = 0;
            btPointCollector at = now;
            bool touched = gap < k_TouchDistance;
            for (int iteration = 0; !touched && iteration < k_MaxAdvanceIterations; ++iteration) {
                const btVector3& n = at.m_normalOnBInWorld;  // from b toward a
                const btScalar closing = -(a.linear - b.linear).dot(n) + a.angular.length() * childA.reach +
                                         b.angular.length() * childB.reach;
                if (closing <= SIMD_EPSILON) break;
                t += at.m_distance / closing;
                if (t > timeStep) break;
                btPointCollector next;
                if (!Closest(childA, MotionAt(a, t), childB, MotionAt(b, t), next)) break;
                at = next;
                if (at.m_distance < k_TouchDistance) {
                    touched = true;
                    break;
                }
            }

            PredictedTouch touch;
            const btTransform frameA = touched ? MotionAt(a, t) : a.start;
            const btTransform frameB = touched ? MotionAt(b, t) : b.start;
            touch.normal =
                SettledNormal(touched ? at.m_normalOnBInWorld : now.m_normalOnBInWorld, childA, frameA, childB, frameB);
            touch.gap = gap;
            touch.index0 = childA.index;
            touch.index1 = childB.index;
            touch.friction = PairFriction(body, other, childA, childB);
            if (touched) {
                // The touch, carried back to where both stand now.
                anyTouch = true;
                const btVector3 onB = at.m_pointInWorld;
                touch.count = TouchCorners(childA, frameA, touch.normal, onB, at.m_distance, touch.corners);
                Carry(frameA, frameB, a.start, b.start, onB, touch);
                AddTouch(body, other, touch);
                continue;
            }
            // A piece that stays clear of the touch on the pre-solve motion may still be swung into
            // it by the solve, once another piece is held (a blade held at its tip turns about
            // it). It is held at its gap, but only if the pair touches at all, so that a near
            // miss goes on untouched.
            if (gap > travel || m_HeldPieces.size() == m_HeldPieces.capacity()) continue;
            const btVector3 onB = now.m_pointInWorld;
            touch.count = TouchCorners(childA, a.start, touch.normal, onB, gap, touch.corners);
            Carry(a.start, b.start, a.start, b.start, onB, touch);
            m_HeldPieces.push_back(touch);
        }
    }
    if (!anyTouch) return;
    for (const PredictedTouch& touch : m_HeldPieces) AddTouch(body, other, touch);
}

void PhysicsDynamicsWorld::AddTouch(btRigidBody& body, const btCollisionObject& other, const PredictedTouch& touch) {
    btPersistentManifold* manifold = m_dispatcher1->getNewManifold(&body, &other);
    for (int c = 0; c < touch.count; ++c) {
        // Every corner keeps the pair's present gap: none of them may close more than that.
        btManifoldPoint point(touch.localA[c], touch.localB[c], touch.normal, touch.gap);
        point.m_positionWorldOnA = touch.corners[c];
        point.m_positionWorldOnB = touch.below[c];
        point.m_index0 = touch.index0;
        point.m_index1 = touch.index1;
        point.m_combinedFriction = touch.friction;
        // A predicted touch never bounces: it only keeps the pair from passing.
        point.m_combinedRestitution = 0;
        manifold->addManifoldPoint(point, true);
    }
    m_predictiveManifolds.push_back(manifold);
}

}  // namespace eng
