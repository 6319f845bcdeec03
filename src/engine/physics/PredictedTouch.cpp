// The shape of a predicted touch: the points of a piece that bear on it, its normal settled on a
// box's face, its friction, and its points carried back to where the bodies stand as the step
// begins.

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/WorldState.h"

namespace eng {
namespace {

// A hull's corners this much farther (m) from a touch than the nearest one still bear on it.
constexpr btScalar k_CornerWindow = 0.01f;
constexpr int k_MostTouchPoints = PredictedTouch::k_MostPoints;
constexpr btScalar k_FaceNormalCosine = 0.9994f;  // within 2 degrees of a box's face normal
constexpr btScalar k_NarrowHalfSide = 0.006f;     // m; half a side this narrow bears along its middle

}  // namespace

// The points of a child that bear on a touch. A box bears with the four corners of its side that
// faces the other shape: a blade leaning on one edge is so held on both, where held on one point
// it would roll about it (a thin blade barely resists rolling) and pass with its other edge. A hull
// bears with its corners nearest the touch, any other shape with its closest point.
int TouchCorners(const PredictedPiece& child, const btTransform& frame, const btVector3& normal, const btVector3& onB,
                 btScalar distance, btVector3 (&corners)[PredictedTouch::k_MostPoints]) {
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

}  // namespace eng
