#pragma once
// The one crossing between the runtime's space and ours. The runtime's is right-handed with -z ahead;
// ours is left-handed with +z ahead, x right and y up in both. Mirroring z maps one to the other: a
// position's z changes sign, and so do a rotation's x and y parts (its axis mirrors, and a mirror
// turns the sense of a rotation). Field-of-view angles are about x and y and stay as they are.

#include <openxr/openxr.h>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/render/Camera.h"

namespace eng::xr {

Vec3 FromRuntime(const XrVector3f& v);
Quat FromRuntime(const XrQuaternionf& q);
XrVector3f ToRuntime(Vec3 v);
XrQuaternionf ToRuntime(const Quat& q);
FovAngles FromRuntime(const XrFovf& fov);

}  // namespace eng::xr
