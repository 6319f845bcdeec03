#pragma once
// The contact of one blade point with one body volume, as the sweep of a segment finds it. The
// strike trackers gather these, the damage model turns one into a wound, and the held-weapon code
// reads the same record when a blade bites into a body.

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/core/Enums.h"
#include "game/core/WorldShape.h"

namespace qm {

struct ContactInfo {
    double time = 0.0;    // s, server time of the entry
    eng::Vec3 point;      // m, world: entry point on the volume's surface
    eng::Vec3 normal;     // the volume's outward surface normal at the entry
    int volumeIndex = 0;  // index of the hit volume in the anatomy's table
    RegionType region = RegionType::Head;
    float damageScale = 0.0f;    // the volume's authored damage scale
    float bladeFraction = 0.0f;  // 0 at the blade's start, 1 at the tip; -1 for the pommel
    eng::Vec3 bladeAxis;         // item up axis (handle to tip) at the end of the sub-step
    eng::Vec3 edgeDir;           // item right axis: the direction of the edge
    eng::Vec3 flatNormal;        // item forward axis: the normal of the blade's flat
    eng::Vec3 bladeVelocity;     // m/s, of the blade at the point
    eng::Vec3 relativeVelocity;  // m/s, blade velocity minus the flesh's at the point
    float effectiveMass = 0.0f;  // kg, the item's mass felt at the point along the relative motion
    WorldShape volume;           // the posed volume at the end of the sub-step
    Bone bone = Bone::Pelvis;    // bone that carries the volume
    eng::Vec3 boneLocalPoint;    // the point in the bone's frame
    eng::Quat boneRotation;      // the bone's world rotation
    float boneLength = 0.0f;     // m
};

}  // namespace qm
