#pragma once
// The plate of a shield: a flat disc facing the item's forward axis, with a thickness. The
// clash tests, the projectile tests and the held-item code take their plate geometry from here.
// Pure functions of the definition and the pose.

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"

namespace qm {

struct ShieldDefinition;

// Where a moving blade first passed through a moving plate.
struct PlateCrossing {
    bool crossed = false;
    float tCross = 2.0f;   // share of the step at which it crossed; 2 when it did not
    eng::Vec3 point;       // the crossing sample's point at that moment
    eng::Vec3 sideNormal;  // the plate normal turned toward the side the sample came from
};

// Closest points of a segment and a plate.
struct PlateDistance {
    float distance = 0.0f;
    eng::Vec3 onSegment;
    eng::Vec3 onPlate;
};

struct ShieldModel {
    static eng::Vec3 Center(eng::Vec3 pos, const eng::Quat& rot, const ShieldDefinition& d);
    static eng::Vec3 Normal(const eng::Quat& rot);
    static eng::Vec3 Com(eng::Vec3 pos, const eng::Quat& rot, const ShieldDefinition& d);

    // Distance from p to the solid plate (0 inside it), with the plate's closest point.
    static float PointDistance(eng::Vec3 p, eng::Vec3 c, eng::Vec3 n, float radius, float halfThickness,
                               eng::Vec3& closest);
    static PlateDistance SegmentDistance(eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 n, float radius,
                                         float halfThickness);
    // Whether one of `samples` points along a segment (a0-b0 at the step's start, a1-b1 at its end)
    // passed through the disc of a plate that moved from (c0, n0) to (c1, n1). Fewer than two
    // samples test the two ends.
    static PlateCrossing SegmentCrossed(eng::Vec3 a0, eng::Vec3 b0, eng::Vec3 a1, eng::Vec3 b1, eng::Vec3 c0,
                                        eng::Vec3 n0, eng::Vec3 c1, eng::Vec3 n1, float radius, int samples);
};

}  // namespace qm
