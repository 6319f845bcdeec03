// Closest points of rounded boxes. The margins only shift the answer: the distance of the grown
// shapes is that of their boxes less both margins, and so is their depth when the boxes themselves
// overlap. Two boxes apart are nearest at a corner of one, or at a point on an edge of each, and
// such a pair of edges lies across the line between the nearest points, on each box's side that
// faces the other; so the corners and one pair of edges for each pair of edge directions answer
// it. Overlapping boxes part least along one of the axes the separation test tries.

#include "engine/physics/RoundedBox.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/WorldState.h"

namespace eng {
namespace {

// Below this share of the axis's length the facing side along a direction is taken to be either
// one: with the sides square to the line between the boxes, both edges are tried.
constexpr btScalar k_SquareShare = 1e-5f;
// Edges this close to parallel (the sine of the angle between them) are answered by their corners.
constexpr btScalar k_ParallelSine = 1e-4f;
// Nearest points of the boxes closer than this (m) give no direction of their own.
constexpr btScalar k_NoDirection = 1e-6f;

struct Nearest {
    btScalar squared = BT_LARGE_FLOAT;
    btVector3 onA{0, 0, 0};
    btVector3 onB{0, 0, 0};
    void Offer(const btVector3& a, const btVector3& b) {
        const btScalar d = (a - b).length2();
        if (d >= squared) return;
        squared = d;
        onA = a;
        onB = b;
    }
};

// The point of the box nearest to `p`.
btVector3 Clamped(const RoundedBox& box, const btVector3& p) {
    btVector3 local = (p - box.centre) * box.axes;
    for (int k = 0; k < 3; ++k) local[k] = std::clamp(local[k], -box.half[k], box.half[k]);
    return box.centre + box.axes * local;
}

// Each corner of `corners` against the box `other`; a side of no length gives one corner, not two.
void CornersAgainst(const RoundedBox& corners, const RoundedBox& other, bool cornersAreA, Nearest& nearest) {
    const int nx = corners.half.x() > 0 ? 2 : 1;
    const int ny = corners.half.y() > 0 ? 2 : 1;
    const int nz = corners.half.z() > 0 ? 2 : 1;
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            for (int k = 0; k < nz; ++k) {
                const btVector3 local(i ? corners.half.x() : -corners.half.x(),
                                      j ? corners.half.y() : -corners.half.y(),
                                      k ? corners.half.z() : -corners.half.z());
                const btVector3 corner = corners.centre + corners.axes * local;
                const btVector3 onOther = Clamped(other, corner);
                if (cornersAreA) {
                    nearest.Offer(corner, onOther);
                } else {
                    nearest.Offer(onOther, corner);
                }
            }
        }
    }
}

// The nearest points of segments p1-q1 and p2-q2, neither of them of no length.
void SegmentsNearest(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2,
                     Nearest& nearest) {
    const btVector3 d1 = q1 - p1;
    const btVector3 d2 = q2 - p2;
    const btVector3 r = p1 - p2;
    const btScalar a = d1.length2();
    const btScalar e = d2.length2();
    const btScalar b = d1.dot(d2);
    const btScalar c = d1.dot(r);
    const btScalar f = d2.dot(r);
    const btScalar denominator = a * e - b * b;
    btScalar s = denominator > 0 ? std::clamp((b * f - c * e) / denominator, btScalar(0), btScalar(1)) : 0;
    btScalar t = (b * s + f) / e;
    if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, btScalar(0), btScalar(1));
    } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
    }
    nearest.Offer(p1 + d1 * s, p2 + d2 * t);
}

// The edges along `along` of the box's side that faces `toward`: one, or two where the side is
// square to it across one of the other directions. Each is its middle; how many.
int FacingEdges(const RoundedBox& box, int along, const btVector3& toward, btVector3 (&middles)[2]) {
    btVector3 local(0, 0, 0);
    int square = -1;
    const btScalar least = k_SquareShare * toward.length();
    for (int k = 0; k < 3; ++k) {
        if (k == along) continue;
        const btScalar side = box.axes.getColumn(k).dot(toward);
        if (std::abs(side) <= least && box.half[k] > 0) square = k;
        local[k] = side < 0 ? -box.half[k] : box.half[k];
    }
    middles[0] = box.centre + box.axes * local;
    if (square < 0) return 1;
    local[square] = -local[square];
    middles[1] = box.centre + box.axes * local;
    return 2;
}

void EdgesAgainst(const RoundedBox& a, const RoundedBox& b, Nearest& nearest) {
    const btVector3 between = b.centre - a.centre;
    for (int i = 0; i < 3; ++i) {
        if (a.half[i] <= 0) continue;
        const btVector3 alongA = a.axes.getColumn(i);
        for (int j = 0; j < 3; ++j) {
            if (b.half[j] <= 0) continue;
            const btVector3 alongB = b.axes.getColumn(j);
            btVector3 across = alongA.cross(alongB);
            if (across.length2() <= k_ParallelSine * k_ParallelSine) continue;
            // From a toward b, as the line between the nearest points runs.
            if (across.dot(between) < 0) across = -across;
            btVector3 edgesA[2];
            btVector3 edgesB[2];
            const int countA = FacingEdges(a, i, across, edgesA);
            const int countB = FacingEdges(b, j, -across, edgesB);
            for (int ea = 0; ea < countA; ++ea) {
                for (int eb = 0; eb < countB; ++eb) {
                    SegmentsNearest(edgesA[ea] - alongA * a.half[i], edgesA[ea] + alongA * a.half[i],
                                    edgesB[eb] - alongB * b.half[j], edgesB[eb] + alongB * b.half[j], nearest);
                }
            }
        }
    }
}

// The point of the box deepest along `direction`, the middle of a side or edge that lies square
// to it; how many of its sides' directions were square (one of no length never is).
int Deepest(const RoundedBox& box, const btVector3& direction, btVector3& point) {
    btVector3 local(0, 0, 0);
    int square = 0;
    for (int k = 0; k < 3; ++k) {
        if (box.half[k] <= 0) continue;
        const btScalar side = box.axes.getColumn(k).dot(direction);
        if (std::abs(side) <= k_SquareShare) {
            ++square;
            continue;
        }
        local[k] = side < 0 ? -box.half[k] : box.half[k];
    }
    point = box.centre + box.axes * local;
    return square;
}

}  // namespace

bool RoundedBoxOf(const btConvexShape& shape, const btTransform& frame, RoundedBox& out) {
    out.centre = frame.getOrigin();
    out.axes = frame.getBasis();
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            out.half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithoutMargin();
            out.margin = shape.getMargin();
            return true;
        case SPHERE_SHAPE_PROXYTYPE:
            out.half.setZero();
            out.margin = static_cast<const btSphereShape&>(shape).getRadius();
            return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            out.half.setZero();
            out.half[capsule.getUpAxis()] = capsule.getHalfHeight();
            out.margin = capsule.getRadius();
            return true;
        }
        default:
            return false;
    }
}

void ClosestRoundedBoxes(const RoundedBox& a, const RoundedBox& b, btPointCollector& out) {
    const btScalar margins = a.margin + b.margin;
    btVector3 axis;
    const btScalar gap =
        SignedBoxSeparation(TurnedBox{a.centre, a.axes, a.half}, TurnedBox{b.centre, b.axes, b.half}, &axis);
    out.m_hasResult = true;
    if (gap > 0) {
        Nearest nearest;
        CornersAgainst(a, b, true, nearest);
        CornersAgainst(b, a, false, nearest);
        EdgesAgainst(a, b, nearest);
        const btScalar apart = std::sqrt(nearest.squared);
        const btVector3 normal = apart > k_NoDirection ? (nearest.onA - nearest.onB) / apart : axis;
        out.m_normalOnBInWorld = normal;
        out.m_distance = apart - margins;
        out.m_pointInWorld = nearest.onB + normal * b.margin;
        return;
    }
    // Overlapping: they part least along `axis`. The point is taken on whichever box dips into the
    // other with the narrower feature (a corner before an edge before a side), so that it lies in
    // the overlap and not at the middle of a wide floor.
    out.m_normalOnBInWorld = axis;
    out.m_distance = gap - margins;
    btVector3 onA;
    btVector3 onB;
    const int squareA = Deepest(a, -axis, onA);
    const int squareB = Deepest(b, axis, onB);
    const bool fromA = squareA != squareB ? squareA < squareB : a.half.length2() <= b.half.length2();
    out.m_pointInWorld = fromA ? onA - axis * (a.margin + out.m_distance) : onB + axis * b.margin;
}

}  // namespace eng
