#pragma once
// Inside the physics only: Bullet's world as we run it. The dispatcher decides which pairs meet,
// the dynamics world adds our predictive contacts and caps, and the scratch lists of the contact
// report are kept here so that a steady step allocates nothing.

#include <cstdint>
#include <vector>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/PhysicsTypes.h"

namespace eng {

class Joint;
class PhysicsWorld;

// The collider behind a world object and a compound child index (-1 for a plain object).
Collider* ColliderOf(const btCollisionObject* object, int childIndex);
// Whether two colliders' shapes meet by their layers and the ignored pairs.
bool ChildPairMeetsShapes(const btCollisionShape* a, const btCollisionShape* b);
// The body that owns a world object (its own, or the body of a trigger), or none.
Rigidbody* OwnerOf(const btCollisionObject* object);
bool IsTriggerObject(const btCollisionObject* object);

class PhysicsDispatcher final : public btCollisionDispatcher {
public:
    PhysicsDispatcher(btCollisionConfiguration* config, const PhysicsWorld& world);
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
    const PhysicsWorld& World() const { return *m_World; }

private:
    const PhysicsWorld* m_World;
};

// Pairs that can never meet are kept out of the broadphase: the parts of one body, and two static
// colliders. Every rule that can change (kinds, layers, ignoring) is applied by the dispatcher.
class PhysicsPairFilter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

// A predicted touch of one piece of a speculative body: the points that bear on it, in each body
// and in the world as the step begins, with the present gap between the two.
struct PredictedTouch {
    static constexpr int k_MostPoints = 4;  // what one manifold holds
    btVector3 corners[k_MostPoints];        // on the speculative body
    btVector3 below[k_MostPoints];          // on the other
    btVector3 localA[k_MostPoints];
    btVector3 localB[k_MostPoints];
    int count = 0;
    btVector3 normal{0, 0, 0};  // from the other toward the speculative body
    btScalar gap = 0;
    int index0 = -1;
    int index1 = -1;
    btScalar friction = 0;
};

// An object's motion over the step as the prediction sees it, and the box that holds it through
// the step. Found once per step for each object a speculative body meets.
struct PredictedMotion {
    btTransform start = btTransform::getIdentity();
    btQuaternion startRotation = btQuaternion::getIdentity();  // of `start`
    btVector3 linear{0, 0, 0};
    btVector3 angular{0, 0, 0};
    btScalar turnRate = 0;  // rad/s, the length of `angular` (0 below Bullet's least turn)
    btScalar radius = 0;    // the farthest its shape reaches from its frame's origin
    btTransform end = btTransform::getIdentity();
    btScalar bulge = 0;  // how far a point mid-turn strays past both ends, per metre from the frame's origin
    btVector3 lo{0, 0, 0};
    btVector3 hi{0, 0, 0};
    int firstPiece = 0;  // its convex children in the piece list
    int pieceCount = 0;
    btScalar sweep = 0;       // the farthest any of its points moves in the step (m)
    btScalar thinnest = 0;    // the smallest extent of its pieces (m); none known, 0
    int64_t step = -1;        // the prediction step the record belongs to
    int64_t piecesStep = -1;  // the prediction step its pieces were measured in
};

// One convex piece of an object: a compound child, or a length of a speculative body's long box.
struct PredictedPiece {
    const btConvexShape* shape = nullptr;
    btTransform local = btTransform::getIdentity();
    btScalar reach = 0;         // how far the piece reaches from the body frame's origin
    btVector3 centre{0, 0, 0};  // of a sphere about the piece, in the body frame
    btScalar radius = 0;
    btVector3 lo{0, 0, 0};  // its box where the object stands as the step begins
    btVector3 hi{0, 0, 0};
    btVector3 sweptLo{0, 0, 0};  // the box that holds it through the step
    btVector3 sweptHi{0, 0, 0};
    // The box about the piece turned with it: its centre in the piece's frame, its half sides, and
    // where it stands as the step begins.
    btVector3 boxOffset{0, 0, 0};
    btVector3 boxHalf{0, 0, 0};
    btVector3 boxCentre{0, 0, 0};
    btMatrix3x3 boxAxes = btMatrix3x3::getIdentity();
    btScalar thickness = 0;  // its smallest extent (m); 0 where a shape's is not known
    int index = -1;          // the compound child it belongs to
    int firstLength = 0;     // a speculative body's long box: its lengths in the body's piece list
    int lengthCount = 0;     // none: it is advanced whole
};

// A box turned with its piece: its centre and axes in the world, and its half sides.
struct TurnedBox {
    btVector3 centre;
    btMatrix3x3 axes;
    btVector3 half;
};

// The piece's turned box with its object at `objectFrame`.
TurnedBox PlaceBox(const PredictedPiece& piece, const btTransform& objectFrame);
// How far apart two turned boxes are at least (0 where they meet), and along which axis, from b
// toward a. Asked only whether they stand farther apart than `enough` (and for no axis), the search
// stops at the first axis that parts them by more, and gives that axis's gap.
btScalar BoxSeparation(const TurnedBox& a, const TurnedBox& b, btVector3* axis = nullptr,
                       btScalar enough = BT_LARGE_FLOAT);

// A piece of the speculative body near a piece of the other that may be held at its gap, should
// the pair touch anywhere. Its gap is measured only then, unless the advance already did.
struct HeldCandidate {
    const PredictedPiece* piece = nullptr;
    const PredictedPiece* other = nullptr;
    btScalar travel = 0;  // the most the two can close in the step (m)
    bool measured = false;
    bool found = false;  // the closest-point search gave a result
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
    btScalar distance = 0;
};

// The points of a piece (in frame `frame`) that bear on a touch at `onB` along `normal`; how many.
int TouchCorners(const PredictedPiece& child, const btTransform& frame, const btVector3& normal, const btVector3& onB,
                 btScalar distance, btVector3 (&corners)[PredictedTouch::k_MostPoints]);
// The touch's normal, taken as a box's face normal where it lies that close to one.
btVector3 SettledNormal(const btVector3& normal, const PredictedPiece& a, const btTransform& frameA,
                        const PredictedPiece& b, const btTransform& frameB);
btScalar PairFriction(const btCollisionObject& a, const btCollisionObject& b, const PredictedPiece& childA,
                      const PredictedPiece& childB);
// The touch's corners, found with the bodies at `atA` and `atB`, fixed in each body and placed where
// they stand at `startA` and `startB`.
void Carry(const btTransform& atA, const btTransform& atB, const btTransform& startA, const btTransform& startB,
           const btVector3& onB, PredictedTouch& touch);

class PhysicsDynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    PhysicsDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                         btCollisionConfiguration* config, const PhysicsWorld& world)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), m_Owner(&world) {
        m_HeldPieces.reserve(k_MostHeldPieces);
        m_Motions.reserve(k_ExpectedObjects);
        m_Pieces.reserve(k_ExpectedPieces);
        m_BodyPieces.reserve(k_ExpectedPieces);
        m_BodyWholes.reserve(k_ExpectedPieces);
        m_Candidates.reserve(k_ExpectedPieces);
        m_Segments.reserve(k_ExpectedPieces);
    }

    float stepDt = 0;

    // The boxes of everything that may have moved, as the broadphase and the queries need them.
    void updateAabbs() override;

protected:
    void createPredictiveContacts(btScalar timeStep) override;
    void solveConstraints(btContactSolverInfo& solverInfo) override;
    void integrateTransforms(btScalar timeStep) override;

private:
    const PredictedMotion& MotionOf(const btCollisionObject& object, btScalar timeStep);
    const PredictedMotion& PiecesOf(const btCollisionObject& object, btScalar timeStep);
    void CutPieces(const PredictedMotion& motion);
    void CutLengths(const PredictedMotion& motion);
    void PredictBody(btRigidBody& body, btScalar timeStep);
    void PredictPair(btRigidBody& body, const PredictedMotion& a, const btCollisionObject& other,
                     const PredictedMotion& b, btScalar timeStep);
    bool Advance(btRigidBody& body, const PredictedMotion& a, const PredictedPiece& piece,
                 const btCollisionObject& other, const PredictedMotion& b, const PredictedPiece& otherPiece,
                 btScalar travel, btScalar timeStep, bool addTouch, HeldCandidate& candidate);
    void AddTouch(btRigidBody& body, const btCollisionObject& other, const PredictedTouch& touch);
    void CapDepenetration(btScalar timeStep);

    static constexpr size_t k_MostHeldPieces = 64;  // per pair; a step of ours allocates nothing
    // Room kept from the start, so that a room of the usual size never grows these lists mid-play.
    static constexpr size_t k_ExpectedObjects = 256;
    static constexpr size_t k_ExpectedPieces = 1024;

    const PhysicsWorld* m_Owner;
    std::vector<PredictedTouch> m_HeldPieces;  // the pieces of the pair in hand that did not touch
    int64_t m_PredictStep = 0;
    std::vector<PredictedMotion> m_Motions;    // by the objects' places in the world's list
    std::vector<PredictedPiece> m_Pieces;      // the children of the objects met this step
    std::vector<PredictedPiece> m_BodyWholes;  // the speculative body in hand, child by child
    std::vector<PredictedPiece> m_BodyPieces;  // the lengths its long boxes are cut into
    std::vector<btBoxShape> m_Segments;        // the shapes of those lengths
    bool m_LengthsCut = false;                 // whether the body in hand has its lengths yet
    std::vector<HeldCandidate> m_Candidates;   // of the pair in hand
};

// One pair of colliders in touch during a step.
struct TouchPair {
    uint64_t a = 0;  // collider ids, a < b
    uint64_t b = 0;
    bool trigger = false;
    bool operator<(const TouchPair& other) const { return a != other.a ? a < other.a : b < other.b; }
    bool operator==(const TouchPair& other) const { return a == other.a && b == other.b; }
};

// A touching point found in a manifold, kept until the events go out.
struct TouchPoint {
    TouchPair pair;
    ContactPoint onA;  // seen from collider a
    Vec3 pointOnB{0.0f};
    Vec3 relativeVelocity{0.0f};  // a's point minus b's, before the solve
    Vec3 impulseOnA{0.0f};
    bool ahead = false;  // a contact that pushed before the two touch: its impulse waits for the touch
};

// The impulse that contacts ahead of a touch spent on a pair, carried to the step it touches, with
// the speed the pair closed at before the first of them slowed it.
struct CarriedImpulse {
    TouchPair pair;
    Vec3 impulseOnA{0.0f};
    Vec3 relativeVelocity{0.0f};  // a's point minus b's, before the solve of the first step ahead
    bool operator<(const CarriedImpulse& other) const { return pair < other.pair; }
};

struct WorldState {
    explicit WorldState(const PhysicsWorld& owner);

    btDefaultCollisionConfiguration config;
    PhysicsDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    PhysicsPairFilter filter;
    PhysicsDynamicsWorld world;

    std::vector<Rigidbody*> bodies;  // in the order they joined
    std::vector<Collider*> objects;  // static colliders and triggers
    std::vector<Joint*> joints;
    uint64_t matrixVersion = 0;
    int64_t steps = 0;
    // Counts every write that can move a body's box in the broadphase (a pose, a kind, a shape, a
    // step); the boxes were last brought up to date at `boxedMoves`, and a query between two writes
    // finds them current.
    uint64_t moves = 0;
    uint64_t boxedMoves = ~uint64_t{0};

    std::vector<TouchPoint> points;           // this step's touching points, sorted by pair
    std::vector<TouchPair> touching;          // this step's pairs
    std::vector<TouchPair> previous;          // the last step's pairs
    std::vector<CarriedImpulse> carried;      // from the last step, by pair
    std::vector<CarriedImpulse> carriedNext;  // gathered in this step
    std::vector<ContactPoint> sideA;          // the points of one pair from each side, for the events
    std::vector<ContactPoint> sideB;
    std::vector<Joint*> breaking;
};

}  // namespace eng

namespace eng {

// The built shape of a collider and its world frame; false when the collider is in no world.
bool ShapeOf(const Collider& collider, const btCollisionShape*& shape, btTransform& frame);

}  // namespace eng

namespace eng {

void BuildOwnObject(Collider& collider, WorldState& world);
// Places a built static collider or trigger where its transform (or its body) puts it, its
// centre included, and notes that it moved before the world's next step.
void PlaceOwnObject(Collider& collider, const WorldState& world);
// Brings a built static shape up to its collider's present size at this scale where it stands (a
// capsule); false when it cannot, and the shape is built again.
bool ResizeOwnShape(const Collider& collider, btCollisionShape& shape, Vec3 scale);
// The contact and trigger events of the step just taken.
void ReportContacts(WorldState& world);
// Joint drives before the step; breaking and projection after it.
void DriveJoints(WorldState& world, float dt);
void SettleJoints(WorldState& world, float dt);
void FormJoint(Joint& joint, WorldState& world);
void UnformJoint(Joint& joint, WorldState& world);

}  // namespace eng
