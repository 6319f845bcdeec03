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

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WorldState.h"

namespace eng {
namespace {

constexpr btScalar k_TouchDistance = 0.0005f;  // m; closer than this the pair counts as touching
constexpr int k_MaxAdvanceIterations = 24;     // conservative advancement converges well before this
// Turned boxes nearer than this (m) hand the advance to the exact closest-point search: a blade's
// boxes are its shape, so the search then starts a step or two short of the touch.
constexpr btScalar k_ExactWithin = 0.002f;
constexpr btScalar k_SweepSlack = 0.01f;  // m added around swept boxes
// A long box is advanced in pieces of about this length (m), so that a blade meeting a wall flat is
// held along its length and not only where it first touches.
constexpr btScalar k_SegmentLength = 0.15f;
constexpr int k_MostSegments = 8;
// A pair whose points close on each other by less than this share of the thinner one's smallest
// extent in a step is left to the ordinary contact. The overlap found at the step's end then
// reaches at most a quarter into the thinner shape, well short of its middle, so the contact
// pushes the two apart on the side where they met; past the middle it would push them out through
// the far side, and that is how a thin fast shape passes.
constexpr btScalar k_SafeShare = 0.25f;

bool Moves(const PredictedMotion& motion) { return !motion.linear.isZero() || !motion.angular.isZero(); }

// Where the object stands `t` into the step. This is Bullet's own integration of a transform, step
// for step, but with the rotation the step starts from and the turn's rate found once a step: the
// advance asks for hundreds of frames a step, and taking the rotation out of a matrix each time
// cost more than the rest of the integration.
btTransform MotionAt(const PredictedMotion& motion, btScalar t) {
    if (!Moves(motion)) return motion.start;
    btTransform out;
    out.setOrigin(motion.start.getOrigin() + motion.linear * t);
    btScalar rate = motion.turnRate;
    if (rate * t > ANGULAR_MOTION_THRESHOLD) rate = ANGULAR_MOTION_THRESHOLD / t;
    btVector3 axis;
    if (rate < btScalar(0.001)) {
        axis = motion.angular * (btScalar(0.5) * t - (t * t * t) * (btScalar(0.020833333333)) * rate * rate);
    } else {
        axis = motion.angular * (btSin(btScalar(0.5) * rate * t) / rate);
    }
    const btQuaternion turn(axis.x(), axis.y(), axis.z(), btCos(rate * t * btScalar(0.5)));
    btQuaternion rotation = turn * motion.startRotation;
    rotation.safeNormalize();
    out.setRotation(rotation);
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

// How far a point mid-turn strays past the boxes at both ends of the step, per metre from the
// frame's origin: the chord's sag, or the whole circle for a turn past a half.
btScalar Bulge(const btVector3& angular, btScalar dt) {
    const btScalar turn = angular.length() * dt;
    return turn < SIMD_PI ? 1 - std::cos(turn * 0.5f) : 2;
}

// The box that holds the object through the whole step.
void SweptBox(const btCollisionObject& object, PredictedMotion& motion) {
    const btCollisionShape& shape = *object.getCollisionShape();
    btVector3 lo2;
    btVector3 hi2;
    shape.getAabb(motion.start, motion.lo, motion.hi);
    shape.getAabb(motion.end, lo2, hi2);
    motion.lo.setMin(lo2);
    motion.hi.setMax(hi2);
    const btScalar sag = motion.radius * motion.bulge + k_SweepSlack;
    motion.lo -= btVector3(sag, sag, sag);
    motion.hi += btVector3(sag, sag, sag);
}

const btCollisionShape* ChildShape(const btCollisionObject& object, int i) {
    const btCollisionShape* shape = object.getCollisionShape();
    return shape->isCompound() ? static_cast<const btCompoundShape*>(shape)->getChildShape(i) : shape;
}

int ChildCount(const btCollisionObject& object) {
    const btCollisionShape* shape = object.getCollisionShape();
    return shape->isCompound() ? static_cast<const btCompoundShape*>(shape)->getNumChildShapes() : 1;
}

// The smallest extent of a piece where its shape tells it cheaply. A hull's is not known (0), so a
// moving hull is always predicted.
btScalar Thickness(const btConvexShape& shape) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            return 2 * half[half.minAxis()];
        }
        case SPHERE_SHAPE_PROXYTYPE:
            return 2 * static_cast<const btSphereShape&>(shape).getRadius();
        case CAPSULE_SHAPE_PROXYTYPE:
            return 2 * static_cast<const btCapsuleShape&>(shape).getRadius();
        default:
            return 0;
    }
}

// The box along the world's axes about a box of half sides `half` at `centre` in `frame`.
void WorldBox(const btVector3& centre, const btVector3& half, const btTransform& frame, btVector3& lo, btVector3& hi) {
    const btVector3 at = frame * centre;
    const btMatrix3x3& basis = frame.getBasis();
    const btVector3 reach(basis[0].absolute().dot(half), basis[1].absolute().dot(half), basis[2].absolute().dot(half));
    lo = at - reach;
    hi = at + reach;
}

// The sphere about a piece, its boxes where the object stands as the step begins (along the world's
// axes and turned with the piece), and the box that holds it through the step. A box's own box is
// the shape itself, so it is turned here instead of asked of the shape again for every frame.
void Measure(PredictedPiece& piece, const PredictedMotion& motion) {
    btVector3 lo;
    btVector3 hi;
    piece.shape->getAabb(btTransform::getIdentity(), lo, hi);
    piece.boxOffset = (lo + hi) * 0.5f;
    piece.boxHalf = (hi - lo) * 0.5f;
    // The sphere about the shape's own box, as the shape itself would give it.
    piece.centre = piece.local * piece.boxOffset;
    piece.radius = piece.boxHalf.length();
    piece.reach = piece.centre.length() + piece.radius;
    const btTransform frame = motion.start * piece.local;
    const btTransform end = motion.end * piece.local;
    if (piece.shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        WorldBox(piece.boxOffset, piece.boxHalf, frame, piece.lo, piece.hi);
        WorldBox(piece.boxOffset, piece.boxHalf, end, lo, hi);
    } else {
        piece.shape->getAabb(frame, piece.lo, piece.hi);
        piece.shape->getAabb(end, lo, hi);
    }
    const btScalar sag = piece.reach * motion.bulge + k_SweepSlack;
    piece.sweptLo = piece.lo;
    piece.sweptHi = piece.hi;
    piece.sweptLo.setMin(lo);
    piece.sweptHi.setMax(hi);
    piece.sweptLo -= btVector3(sag, sag, sag);
    piece.sweptHi += btVector3(sag, sag, sag);
    piece.boxCentre = frame * piece.boxOffset;
    piece.boxAxes = frame.getBasis();
    piece.thickness = Thickness(*piece.shape);
}

bool ChildOf(const btCollisionObject& object, int i, const PredictedMotion& motion, PredictedPiece& view) {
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
    Measure(view, motion);
    return true;
}

// How many lengths a long box is advanced in; any other shape is advanced whole.
int LengthsOf(const btConvexShape& shape) {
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

// The closest points of two pieces. The search starts along `guess` (from b toward a) where it is
// given: the normal of the same pair a moment earlier in the step lies close to the new one.
bool Closest(const PredictedPiece& a, const btTransform& frameA, const PredictedPiece& b, const btTransform& frameB,
             btPointCollector& result, const btVector3* guess = nullptr) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver depth;
    btGjkPairDetector detector(a.shape, b.shape, &simplex, &depth);
    if (guess) detector.setCachedSeparatingAxis(*guess);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = frameA * a.local;
    input.m_transformB = frameB * b.local;
    detector.getClosestPoints(input, result, nullptr);
    return result.m_hasResult;
}

// The piece's turned box where its object stands as the step begins, as measured.
TurnedBox StartBox(const PredictedPiece& piece) { return TurnedBox{piece.boxCentre, piece.boxAxes, piece.boxHalf}; }

// The distance between two pieces' turned boxes where they stand as the step begins: no nearer
// than the true distance, and for the flat boxes of blades far tighter than boxes along the
// world's axes. Only whether they stand farther apart than `enough` is asked: past it the gap given
// may fall short of the boxes' own.
btScalar TurnedBoxGap(const PredictedPiece& a, const PredictedPiece& b, btScalar enough) {
    return BoxSeparation(StartBox(a), StartBox(b), nullptr, enough);
}

// How fast two pieces may close along `n` (from b toward a). A point r from the frame's origin
// turns at w × r, of which (w × r)·n = r·(n × w) lies along the normal: only the turn across the
// normal brings the pieces closer.
btScalar Closing(const PredictedMotion& a, const PredictedPiece& pieceA, const PredictedMotion& b,
                 const PredictedPiece& pieceB, const btVector3& n) {
    return -(a.linear - b.linear).dot(n) + n.cross(a.angular).length() * pieceA.reach +
           n.cross(b.angular).length() * pieceB.reach;
}

// Whether two objects may close on each other by the safe share of the thinner one in the step.
bool MayPass(const PredictedMotion& a, const PredictedMotion& b, btScalar timeStep) {
    const btScalar closing =
        ((a.linear - b.linear).length() + a.angular.length() * a.radius + b.angular.length() * b.radius) * timeStep;
    return closing > k_SafeShare * std::min(a.thinnest, b.thinnest);
}

bool Overlap(const btVector3& loA, const btVector3& hiA, const btVector3& loB, const btVector3& hiB) {
    return loA.x() <= hiB.x() && loB.x() <= hiA.x() && loA.y() <= hiB.y() && loB.y() <= hiA.y() && loA.z() <= hiB.z() &&
           loB.z() <= hiA.z();
}

}  // namespace

void PhysicsDynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    releasePredictiveContacts();
    ++m_PredictStep;
    m_Pieces.clear();
    if (m_Motions.size() < static_cast<size_t>(m_collisionObjects.size()))
        m_Motions.resize(static_cast<size_t>(m_collisionObjects.size()));
    // Every object's motion once, before any pair: the fastest mover and the thinnest shape say
    // which speculative bodies can pass through anything at all in this step.
    btScalar fastest = 0;
    btScalar thinnest = BT_LARGE_FLOAT;
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        const btCollisionObject* object = m_collisionObjects[i];
        if (IsTriggerObject(object) || !object->hasContactResponse()) continue;
        const PredictedMotion& motion = MotionOf(*object, timeStep);
        fastest = std::max(fastest, motion.sweep);
        thinnest = std::min(thinnest, motion.thinnest);
    }
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->getUserIndex() != k_KindBody || body->isStaticOrKinematicObject() || !body->isActive()) continue;
        if (!static_cast<Rigidbody*>(body->getUserPointer())->Speculative()) continue;
        const PredictedMotion& motion = MotionOf(*body, timeStep);
        if (motion.sweep + fastest <= k_SafeShare * std::min(motion.thinnest, thinnest)) continue;
        PredictBody(*body, timeStep);
    }
}

const PredictedMotion& PhysicsDynamicsWorld::MotionOf(const btCollisionObject& object, btScalar timeStep) {
    PredictedMotion& motion = m_Motions[static_cast<size_t>(object.getWorldArrayIndex())];
    if (motion.step == m_PredictStep) return motion;
    motion.step = m_PredictStep;
    FindMotion(object, timeStep, motion);
    motion.startRotation = motion.start.getRotation();
    const btScalar turn2 = motion.angular.length2();
    motion.turnRate = turn2 > SIMD_EPSILON ? btSqrt(turn2) : btScalar(0);
    motion.end = MotionAt(motion, timeStep);
    motion.bulge = Bulge(motion.angular, timeStep);
    if (object.isStaticObject()) {
        object.getCollisionShape()->getAabb(object.getWorldTransform(), motion.lo, motion.hi);
    } else {
        SweptBox(object, motion);
    }
    motion.sweep = (motion.linear.length() + motion.angular.length() * motion.radius) * timeStep;
    // A child that is not convex has no thickness we know.
    motion.thinnest = BT_LARGE_FLOAT;
    for (int k = 0; k < ChildCount(object); ++k) {
        const btCollisionShape* child = ChildShape(object, k);
        motion.thinnest =
            std::min(motion.thinnest, child->isConvex() ? Thickness(*static_cast<const btConvexShape*>(child)) : 0);
    }
    return motion;
}

// The object's convex children, measured once a step and only for objects that meet a
// speculative body's swept box.
const PredictedMotion& PhysicsDynamicsWorld::PiecesOf(const btCollisionObject& object, btScalar timeStep) {
    MotionOf(object, timeStep);
    PredictedMotion& motion = m_Motions[static_cast<size_t>(object.getWorldArrayIndex())];
    if (motion.piecesStep == m_PredictStep) return motion;
    motion.piecesStep = m_PredictStep;
    motion.firstPiece = static_cast<int>(m_Pieces.size());
    for (int k = 0; k < ChildCount(object); ++k) {
        PredictedPiece piece;
        if (ChildOf(object, k, motion, piece)) m_Pieces.push_back(piece);
    }
    motion.pieceCount = static_cast<int>(m_Pieces.size()) - motion.firstPiece;
    return motion;
}

// The speculative body's pieces: a long box is also advanced in lengths along its longest side,
// so that a blade meeting a wall flat is held along its length; any other shape whole. Where each
// whole's lengths will lie is settled here; the lengths are cut once a pair first needs them.
void PhysicsDynamicsWorld::CutPieces(const PredictedMotion& motion) {
    m_BodyWholes.clear();
    m_BodyPieces.clear();
    m_Segments.clear();
    m_LengthsCut = false;
    int lengths = 0;
    for (int i = 0; i < motion.pieceCount; ++i) {
        PredictedPiece whole = m_Pieces[static_cast<size_t>(motion.firstPiece + i)];
        const int pieces = LengthsOf(*whole.shape);
        whole.firstLength = lengths;
        whole.lengthCount = pieces > 1 ? pieces : 0;
        lengths += whole.lengthCount;
        m_BodyWholes.push_back(whole);
    }
    // Every length is in place before the pieces point at them.
    if (m_Segments.capacity() < static_cast<size_t>(lengths)) m_Segments.reserve(static_cast<size_t>(lengths));
}

void PhysicsDynamicsWorld::CutLengths(const PredictedMotion& motion) {
    m_LengthsCut = true;
    for (const PredictedPiece& whole : m_BodyWholes) {
        if (whole.lengthCount == 0) continue;
        const int pieces = whole.lengthCount;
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
            length.lengthCount = 0;
            Measure(length, motion);
            m_BodyPieces.push_back(length);
        }
    }
}

void PhysicsDynamicsWorld::PredictBody(btRigidBody& body, btScalar timeStep) {
    const PredictedMotion& motion = PiecesOf(body, timeStep);
    CutPieces(motion);
    // Few enough objects that a straight walk beats a tree query, and it allocates nothing.
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* other = m_collisionObjects[i];
        if (other == &body || IsTriggerObject(other) || !other->hasContactResponse()) continue;
        // Two speculative bodies are advanced once, by the first of them in the world's list (not
        // in memory, so that a step comes out the same wherever the bodies happen to lie).
        if (other->getUserIndex() == k_KindBody && !other->isStaticOrKinematicObject() && other->isActive() &&
            static_cast<Rigidbody*>(other->getUserPointer())->Speculative() &&
            other->getWorldArrayIndex() < body.getWorldArrayIndex())
            continue;
        // The boxes first: most objects lie far from the body, and the pair rules cost more.
        const PredictedMotion& otherMotion = MotionOf(*other, timeStep);
        if (!Overlap(motion.lo, motion.hi, otherMotion.lo, otherMotion.hi)) continue;
        if (!MayPass(motion, otherMotion, timeStep)) continue;
        if (!getDispatcher()->needsCollision(&body, other)) continue;
        PredictPair(body, motion, *other, PiecesOf(*other, timeStep), timeStep);
    }
}

namespace {

// The most two pieces can close in the step (m).
btScalar Travel(const PredictedMotion& a, const PredictedPiece& pieceA, const PredictedMotion& b,
                const PredictedPiece& pieceB, btScalar timeStep) {
    return ((a.linear - b.linear).length() + a.angular.length() * pieceA.reach + b.angular.length() * pieceB.reach) *
           timeStep;
}

// Two that stay apart by more than the most the pair can close in the step neither touch nor come
// near enough to be held. Their boxes and the spheres about them each give a distance no nearer
// than the true one.
bool OutOfReach(const PredictedMotion& a, const PredictedPiece& pieceA, const PredictedMotion& b,
                const PredictedPiece& pieceB, btScalar travel) {
    if (BoxGap(pieceA.lo, pieceA.hi, pieceB.lo, pieceB.hi) > travel) return true;
    const btScalar apart = (a.start * pieceA.centre - b.start * pieceB.centre).length() - pieceA.radius - pieceB.radius;
    return apart > travel || TurnedBoxGap(pieceA, pieceB, travel) > travel;
}

}  // namespace

void PhysicsDynamicsWorld::PredictPair(btRigidBody& body, const PredictedMotion& a, const btCollisionObject& other,
                                       const PredictedMotion& b, btScalar timeStep) {
    m_HeldPieces.clear();
    m_Candidates.clear();
    bool anyTouch = false;
    for (const PredictedPiece& whole : m_BodyWholes) {
        for (int k = b.firstPiece; k < b.firstPiece + b.pieceCount; ++k) {
            const PredictedPiece& otherPiece = m_Pieces[static_cast<size_t>(k)];
            // Lengths share their box's collider, so the whole answers for them.
            if (!ChildPairMeetsShapes(whole.shape, otherPiece.shape)) continue;
            const btScalar travel = Travel(a, whole, b, otherPiece, timeStep);
            if (OutOfReach(a, whole, b, otherPiece, travel)) continue;
            HeldCandidate candidate;
            if (whole.lengthCount == 0) {
                if (Advance(body, a, whole, other, b, otherPiece, travel, timeStep, true, candidate)) {
                    anyTouch = true;
                } else if (candidate.piece) {
                    m_Candidates.push_back(candidate);
                }
                continue;
            }
            // A long box is first advanced whole: where it never touches, none of its lengths do,
            // and where it stays out of reach, none of them is held.
            const bool touches = Advance(body, a, whole, other, b, otherPiece, travel, timeStep, false, candidate);
            if (!touches && candidate.found && candidate.distance > travel) continue;
            if (!m_LengthsCut) CutLengths(a);
            for (int i = whole.firstLength; i < whole.firstLength + whole.lengthCount; ++i) {
                const PredictedPiece& length = m_BodyPieces[static_cast<size_t>(i)];
                const btScalar lengthTravel = Travel(a, length, b, otherPiece, timeStep);
                if (OutOfReach(a, length, b, otherPiece, lengthTravel)) continue;
                HeldCandidate held;
                held.piece = &length;
                held.other = &otherPiece;
                held.travel = lengthTravel;
                if (touches && Advance(body, a, length, other, b, otherPiece, lengthTravel, timeStep, true, held)) {
                    anyTouch = true;
                    continue;
                }
                if (held.piece) m_Candidates.push_back(held);
            }
        }
    }
    if (!anyTouch) return;
    // A piece that stays clear of the touch on the pre-solve motion may still be swung into it by
    // the solve, once another piece is held (a blade held at its tip turns about it). It is held
    // at its gap, but only if the pair touches at all, so that a near miss goes on untouched.
    for (HeldCandidate& candidate : m_Candidates) {
        const PredictedPiece& piece = *candidate.piece;
        const PredictedPiece& otherPiece = *candidate.other;
        if (!candidate.measured) {
            btPointCollector now;
            candidate.measured = true;
            candidate.found = Closest(piece, a.start, otherPiece, b.start, now);
            candidate.normal = now.m_normalOnBInWorld;
            candidate.point = now.m_pointInWorld;
            candidate.distance = now.m_distance;
        }
        if (!candidate.found || candidate.distance > candidate.travel) continue;
        if (m_HeldPieces.size() == m_HeldPieces.capacity()) break;
        PredictedTouch touch;
        touch.normal = SettledNormal(candidate.normal, piece, a.start, otherPiece, b.start);
        touch.gap = candidate.distance;
        touch.index0 = piece.index;
        touch.index1 = otherPiece.index;
        touch.friction = PairFriction(body, other, piece, otherPiece);
        touch.count = TouchCorners(piece, a.start, touch.normal, candidate.point, candidate.distance, touch.corners);
        Carry(a.start, b.start, a.start, b.start, candidate.point, touch);
        m_HeldPieces.push_back(touch);
    }
    for (const PredictedTouch& touch : m_HeldPieces) AddTouch(body, other, touch);
}

// One piece against one piece of the other: advanced conservatively over the step. True when it
// touches within the step (or, not asked to add its touch, when the advance cannot rule a touch
// out); then, when asked, its touch goes into the solve. Otherwise `candidate`
// holds what may be held at its gap (its piece left empty when the closest-point search failed).
bool PhysicsDynamicsWorld::Advance(btRigidBody& body, const PredictedMotion& a, const PredictedPiece& piece,
                                   const btCollisionObject& other, const PredictedMotion& b,
                                   const PredictedPiece& otherPiece, btScalar travel, btScalar timeStep, bool addTouch,
                                   HeldCandidate& candidate) {
    candidate.piece = &piece;
    candidate.other = &otherPiece;
    candidate.travel = travel;
    // Pieces whose boxes through the step never meet cannot touch in it; their gap waits.
    if (!Overlap(piece.sweptLo, piece.sweptHi, otherPiece.sweptLo, otherPiece.sweptHi)) return false;
    // Advanced first on their turned boxes, which cost a fraction of a closest-point search and
    // are never nearer than the pieces: most pairs are cleared there, and the rest come near the
    // touch before the exact search takes over.
    // Both frames at `t` are kept as it moves on, so that each is integrated once. Where the step
    // begins, and all through it for an object that stands still, the boxes are the ones measured.
    btScalar t = 0;
    btTransform frameA = a.start;
    btTransform frameB = b.start;
    const bool otherMoves = Moves(b);
    const TurnedBox otherStart = StartBox(otherPiece);
    btVector3 axis;
    btScalar gap = BoxSeparation(StartBox(piece), otherStart, &axis);
    for (int iteration = 0; gap > k_ExactWithin && iteration < k_MaxAdvanceIterations; ++iteration) {
        const btScalar closing = Closing(a, piece, b, otherPiece, axis);
        if (closing <= SIMD_EPSILON) return false;
        t += gap / closing;
        if (t > timeStep) return false;
        frameA = MotionAt(a, t);
        frameB = MotionAt(b, t);
        gap = BoxSeparation(PlaceBox(piece, frameA), otherMoves ? PlaceBox(otherPiece, frameB) : otherStart, &axis);
    }
    // A whole long box that may touch leaves the touch to its lengths.
    if (!addTouch) return true;
    btPointCollector now;
    if (t == 0) {
        candidate.measured = true;
        candidate.found = Closest(piece, a.start, otherPiece, b.start, now, &axis);
        if (!candidate.found) {
            candidate.piece = nullptr;
            return false;
        }
        candidate.normal = now.m_normalOnBInWorld;
        candidate.point = now.m_pointInWorld;
        candidate.distance = now.m_distance;
    }
    btPointCollector at;
    if (t == 0) {
        at = now;
    } else if (!Closest(piece, frameA, otherPiece, frameB, at, &axis)) {
        return false;
    }
    // Already touching, it is held where it stands; the corners that bear on the touch hold a
    // driven blade flat against what it leans on.
    bool touched = at.m_distance < k_TouchDistance;
    for (int iteration = 0; !touched && iteration < k_MaxAdvanceIterations; ++iteration) {
        const btScalar closing = Closing(a, piece, b, otherPiece, at.m_normalOnBInWorld);
        if (closing <= SIMD_EPSILON) return false;
        t += at.m_distance / closing;
        if (t > timeStep) return false;
        frameA = MotionAt(a, t);
        frameB = MotionAt(b, t);
        btPointCollector next;
        const btVector3 n = at.m_normalOnBInWorld;
        if (!Closest(piece, frameA, otherPiece, frameB, next, &n)) return false;
        at = next;
        if (at.m_distance < k_TouchDistance) touched = true;
    }
    if (!touched) return false;
    // The present gap, where the advance did not start from it.
    if (!candidate.measured) {
        candidate.measured = true;
        candidate.found = Closest(piece, a.start, otherPiece, b.start, now, &at.m_normalOnBInWorld);
        if (!candidate.found) return false;
        candidate.normal = now.m_normalOnBInWorld;
        candidate.point = now.m_pointInWorld;
        candidate.distance = now.m_distance;
    }
    // A touch found where the pair stands is still taken through the integration, which settles the
    // rotations' length as it does after any advance.
    if (t == 0) {
        frameA = MotionAt(a, t);
        frameB = MotionAt(b, t);
    }
    // The touch, carried back to where both stand now.
    PredictedTouch touch;
    touch.normal = SettledNormal(at.m_normalOnBInWorld, piece, frameA, otherPiece, frameB);
    touch.gap = now.m_distance;
    touch.index0 = piece.index;
    touch.index1 = otherPiece.index;
    touch.friction = PairFriction(body, other, piece, otherPiece);
    const btVector3 onB = at.m_pointInWorld;
    touch.count = TouchCorners(piece, frameA, touch.normal, onB, at.m_distance, touch.corners);
    Carry(frameA, frameB, a.start, b.start, onB, touch);
    AddTouch(body, other, touch);
    return true;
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
