#pragma once
// Inside the physics only: the closest points of two boxes, spheres or capsules, found in closed
// form. Each of them is a box grown all round by a margin (a capsule's box is its middle line, a
// sphere's its centre), which is how Bullet's own closest-point search sees them too, so the answer
// is the one that search gives, for a fraction of its cost.

#include "engine/physics/BulletBridge.h"

namespace eng {

struct TurnedBox;

// A box (its centre, axes as columns, half sides) and the margin it is grown by.
struct RoundedBox {
    btVector3 centre{0, 0, 0};
    btMatrix3x3 axes = btMatrix3x3::getIdentity();
    btVector3 half{0, 0, 0};
    btScalar margin = 0;
};

// The rounded box of a box, sphere or capsule placed at `frame`; false for any other shape.
bool RoundedBoxOf(const btConvexShape& shape, const btTransform& frame, RoundedBox& out);

// The closest points of two rounded boxes, given as Bullet's closest-point search gives them: the
// normal from b toward a, the point on b, and the distance, negative by how deep they overlap.
void ClosestRoundedBoxes(const RoundedBox& a, const RoundedBox& b, btPointCollector& out);

}  // namespace eng
