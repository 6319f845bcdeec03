#pragma once
// The plain records the physics hands to its callers: force modes, what a contact reports and what
// a query finds.

#include <cstdint>
#include <span>

#include "engine/math/Vector.h"
#include "engine/scene/LayerMask.h"

namespace eng {

class Collider;
class Rigidbody;

// How a push is read. Force and Acceleration act over the next step (N, m/s²); Impulse and
// VelocityChange act at once on the next step's velocities (N·s, m/s). For torques the same four
// read as N·m, rad/s², N·m·s and rad/s.
enum class ForceMode : uint8_t { Force, Impulse, Acceleration, VelocityChange };

// Whether a query sees trigger colliders.
enum class QueryTriggers : uint8_t { Ignore, Collide };

struct ContactPoint {
    Vec3 point{0.0f};      // world position on this side's surface
    Vec3 normal{0.0f};     // pushes this side away from the other
    float separation = 0;  // m; negative while the two overlap
    float impulse = 0;     // N·s along the normal that the solver applied here this step
};

// One pair of colliders in touch, seen from one side. The points live only for the callback.
struct Collision {
    Collider* collider = nullptr;       // this side
    Collider* otherCollider = nullptr;  // the other side
    Rigidbody* body = nullptr;          // this side's body, or none for a static collider
    Rigidbody* otherBody = nullptr;
    Vec3 normal{0.0f};            // the mean normal, pushing this side away from the other
    Vec3 impulse{0.0f};           // N·s this side received from the other in this step, friction included
    Vec3 relativeVelocity{0.0f};  // m/s of this side's contact point minus the other's, before the solve
    std::span<const ContactPoint> points;
};

// An object's box in the world, as the queries see it: no part of the object reaches outside it.
struct QueryBox {
    Vec3 lo{0.0f};
    Vec3 hi{0.0f};
};

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* body = nullptr;  // the collider's body, or none
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0;  // m along the ray (for a sphere cast: the travel of the sphere's centre)
};

}  // namespace eng
