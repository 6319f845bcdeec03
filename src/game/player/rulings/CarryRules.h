#pragma once
// Checks on the poses a carry or a drop brings from another peer, before they reach this peer's
// physics. A pose with a non-finite value or a rotation too short to normalise would poison the
// piece's body: such a carry is dropped and such a drop is not placed. So is a carry that holds
// its piece farther off than any piece is long: the hand's frame or the spring's pull would carry
// the number past what a float holds.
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
    // m of a light piece from the hand, or of a heavy piece's grab point from its own centre: a
    // whole leg is shorter.
    static constexpr float k_MaxCarryOffset = 1.5f;

    // Finite position and a finite rotation long enough to normalise.
    static bool PoseUsable(eng::Vec3 position, eng::Quat rotation);
    // A carry whose hand is Left or Right and whose pose is usable and within k_MaxCarryOffset.
    static bool CarryUsable(const GoreCarry& carry);
    // A drop may be placed only with a usable pose and finite velocities.
    static bool DropPlaceable(eng::Vec3 position, eng::Quat rotation, eng::Vec3 velocity, eng::Vec3 spin);
    // The vector shortened to at most `limit`, direction kept.
    static eng::Vec3 ClampLength(eng::Vec3 v, float limit);
};

}  // namespace qm
