// How far apart two turned boxes are, found along the axes that can part them: each box's sides and
// the crossings of their edges. The answer is never nearer than the true distance of the boxes, and
// so of any shapes inside them; for two boxes side by side it is the true distance.

#include <algorithm>
#include <cmath>

#include "engine/physics/WorldState.h"

namespace eng {

TurnedBox PlaceBox(const PredictedPiece& piece, const btTransform& objectFrame) {
    const btTransform frame = objectFrame * piece.local;
    return TurnedBox{frame * piece.boxOffset, frame.getBasis(), piece.boxHalf};
}

btScalar BoxSeparation(const TurnedBox& a, const TurnedBox& b, btVector3* axis, btScalar enough) {
    // Everything in a's frame: b's axes as the columns of r, the line between the centres as t.
    const btMatrix3x3 r = a.axes.transposeTimes(b.axes);
    const btVector3 t = a.axes.transpose() * (b.centre - a.centre);
    btScalar absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) absR[i][j] = std::abs(r[i][j]);
    const btVector3& ha = a.half;
    const btVector3& hb = b.half;

    // Which axis parts them most: 0-2 a's sides, 3-5 b's, 6 on the crossing of a's `crossI` and
    // b's `crossJ`.
    btScalar best = -BT_LARGE_FLOAT;
    int bestKind = 0;
    int crossI = 0;
    int crossJ = 0;
    for (int i = 0; i < 3; ++i) {
        const btScalar gap = std::abs(t[i]) - (ha[i] + hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2]);
        if (gap > best) {
            best = gap;
            bestKind = i;
        }
    }
    if (!axis && best > enough) return best;
    for (int j = 0; j < 3; ++j) {
        const btScalar along = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        const btScalar gap = std::abs(along) - (ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j] + hb[j]);
        if (gap > best) {
            best = gap;
            bestKind = 3 + j;
        }
    }
    if (!axis && best > enough) return best;
    // Nearly parallel edges give no axis of their own; the sides' axes already stand for it.
    constexpr btScalar k_ShortestCross = 1e-3f;
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const btScalar reach =
                ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j] + hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
            const btScalar apart = std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) - reach;
            // An axis on which they overlap cannot part them more than one that already parts them,
            // so its length (a root) is not needed.
            if (best >= 0 && apart <= 0) continue;
            const btScalar length = std::sqrt(std::max(btScalar(0), 1 - r[i][j] * r[i][j]));
            if (length <= k_ShortestCross) continue;
            const btScalar gap = apart / length;
            if (gap > best) {
                best = gap;
                bestKind = 6;
                crossI = i;
                crossJ = j;
                if (!axis && best > enough) return best;
            }
        }
    }
    if (axis) {
        btVector3 out;
        if (bestKind < 3) {
            out = a.axes.getColumn(bestKind);
        } else if (bestKind < 6) {
            out = b.axes.getColumn(bestKind - 3);
        } else {
            out = a.axes.getColumn(crossI).cross(b.axes.getColumn(crossJ)).normalized();
        }
        // From b toward a, as the closest-point searches give their normals.
        *axis = out.dot(a.centre - b.centre) < 0 ? -out : out;
    }
    return std::max(best, btScalar(0));
}

}  // namespace eng
