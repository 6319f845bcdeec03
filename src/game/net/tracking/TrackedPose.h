#pragma once
// A filtered position and rotation put out by a tracking filter.

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"

namespace qm {

struct TrackedPose {
    eng::Vec3 position{};
    eng::Quat rotation = eng::Quat::Identity();
};

}  // namespace qm
