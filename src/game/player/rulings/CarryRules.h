#pragma once
// Checks on the poses a carry or a drop brings from another peer, before they reach this peer's
// physics. A pose with a non-finite value or a rotation too short to normalise would poison the
// piece's body: such a carry is dropped and such a drop is not placed.
//
// Sources: CarryRules.cpp.

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"

namespace qm {

struct GoreCarry;

struct CarryRules {
    static constexpr float k_MinRotationLengthSq = 1e-6f;  // squared length of a usable rotation
    static constexpr float k_MaxDropSpeed = 14.0f;         // m/s
    static constexpr float k_MaxDropSpin = 30.0f;          // rad/s

    // Finite position and a finite rotation long enough to normalise.
    static bool PoseUsable(eng::Vec3 position, eng::Quat rotation);
    // A carry whose hand is Left or Right and whose pose is usable.
    static bool CarryUsable(const GoreCarry& carry);
    // A drop may be placed only with a usable pose and finite velocities.
    static bool DropPlaceable(eng::Vec3 position, eng::Quat rotation, eng::Vec3 velocity, eng::Vec3 spin);
    // The vector shortened to at most `limit`, direction kept.
    static eng::Vec3 ClampLength(eng::Vec3 v, float limit);
};

}  // namespace qm
