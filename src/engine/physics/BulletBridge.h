#pragma once
// Inside the physics only: the Bullet objects behind the components, and the conversions between
// the engine's maths and Bullet's. Nothing outside src/engine/physics includes this.

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"

namespace eng {

class Collider;
class Rigidbody;

inline btVector3 ToBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform ToBt(Vec3 position, const Quat& rotation) { return btTransform(ToBt(rotation), ToBt(position)); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.x(), q.y(), q.z(), q.w()); }

// What a Bullet object's user index says its user pointer is.
enum ObjectKind : int { k_KindNone = 0, k_KindBody = 1, k_KindCollider = 2 };

struct BodyState {
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;  // the compound's children
    btTransform comFrame = btTransform::getIdentity();      // the body frame in the object's frame
    btVector3 inertia{1, 1, 1};                             // diagonal, in the body frame
    Vec3 builtScale{0.0f};
    bool dirty = true;  // shape and mass are built again before use
    bool inWorld = false;
    uint32_t layerBits = 0;    // the layers of its colliders
    uint32_t collideMask = 0;  // the layers those collide with

    btVector3 pendingImpulse{0, 0, 0};
    btVector3 pendingAngularImpulse{0, 0, 0};
    bool hasMovePosition = false;
    bool hasMoveRotation = false;
    btVector3 movePosition{0, 0, 0};  // object origin
    btQuaternion moveRotation{0, 0, 0, 1};

    btTransform stepStart = btTransform::getIdentity();  // body frame as the step began
    btVector3 preVelocity{0, 0, 0};                      // before the solve, pending forces included
    btVector3 preAngular{0, 0, 0};

    // The object pose last written to (or read from) the transform; anything else there is a write
    // by the game.
    Vec3 shownPosition{0.0f};
    Quat shownRotation = Quat::Identity();
    bool shown = false;
    // Object poses of the last two steps, for interpolation.
    Vec3 previousPosition{0.0f};
    Quat previousRotation = Quat::Identity();
    Vec3 currentPosition{0.0f};
    Quat currentRotation = Quat::Identity();
    // The latest transform stamp of the object and its colliders when the world last brought the
    // body up to them; while it holds, nothing there has moved and the body needs no look.
    uint64_t syncedStamp = 0;
};

struct ColliderState {
    // A static collider or trigger owns its world object; a solid collider of a body is a child of
    // the body's compound shape.
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    btTransform localInOwner = btTransform::getIdentity();  // the shape's frame in the owner's object frame
    Vec3 builtScale{0.0f};
    bool dirty = true;
    int childIndex = -1;  // in the body's compound
    int layer = 0;
    Vec3 shownPosition{0.0f};  // the static object's transform when it was placed
    Quat shownRotation = Quat::Identity();
    uint64_t syncedStamp = 0;  // its transform's stamp when the world last looked at it
    int64_t placedStep = -1;   // the world step before which the static object was last built or moved
};

// The body frame of an object pose, and back.
inline btTransform BodyFrameOf(const BodyState& state, Vec3 position, const Quat& rotation) {
    return ToBt(position, rotation) * state.comFrame;
}

}  // namespace eng
