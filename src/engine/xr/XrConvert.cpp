/*
 * Converts vectors, rotations and view angles between the two spaces; applying the mirror twice
 * restores the original.
 */
#include "engine/xr/XrConvert.h"

#include "engine/math/Scalar.h"

namespace eng::xr {

// Straight ahead, (0, 0, -1), becomes (0, 0, 1).
Vec3 FromRuntime(const XrVector3f& v) { return {v.x, v.y, -v.z}; }

Quat FromRuntime(const XrQuaternionf& q) { return Quat(-q.x, -q.y, q.z, q.w); }

XrVector3f ToRuntime(Vec3 v) { return {v.x, v.y, -v.z}; }

XrQuaternionf ToRuntime(const Quat& q) { return {-q.x, -q.y, q.z, q.w}; }

FovAngles FromRuntime(const XrFovf& fov) {
    FovAngles angles;
    angles.left = fov.angleLeft * k_RadToDeg;
    // Signs are kept: -0.785 rad becomes about -45 degrees.
    angles.right = fov.angleRight * k_RadToDeg;
    angles.up = fov.angleUp * k_RadToDeg;
    angles.down = fov.angleDown * k_RadToDeg;
    return angles;
}

}  // namespace eng::xr
