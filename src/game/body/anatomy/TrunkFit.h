#pragma once
// The measured shape of a body that its interior is fitted into: half widths and depths of the
// chest, belly, head and face, the slices of each limb along its bone, and a skull shell. Metres,
// in each bone's rest space: x across the body, y along the bone, z front (+) to back (-).

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math/Vector.h"
#include "game/core/Enums.h"

namespace qm {

struct TrunkFit {
    float chestHalfWidth = 0.165f;
    float chestFront = 0.108f;  // in front of the chest bone
    float chestBack = 0.108f;   // behind it
    float bellyHalfWidth = 0.15f;
    float bellyFront = 0.1f;
    float bellyBack = 0.1f;
    float headHalfWidth = 0.078f;
    float headTop = 0.115f;  // crown above the head joint
    float headFront = 0.095f;
    float headBack = 0.1f;
    float chestFrontHigh = 0.085f;  // chest depth in front near the collarbones
    float faceHalfWidth = 0.062f;
    float faceFront = 0.11f;
    // Per bone, slices (centre x, centre z, radius) from the joint to the bone's end; empty when
    // not measured.
    std::array<std::vector<eng::Vec3>, k_BoneCount> limbs;
    // A skull shell in the head's rest space, or empty.
    std::vector<eng::Vec3> skullPos;
    std::vector<eng::Vec3> skullNrm;
    std::vector<uint32_t> skullTris;

    static TrunkFit Default() { return TrunkFit{}; }
    bool HasSkull() const { return !skullPos.empty() && !skullTris.empty(); }
    // The limb's slice at share t of its length, or (0, 0, fallbackRadius) without measured slices.
    eng::Vec3 Limb(Bone bone, float t, float fallbackRadius) const;
};

}  // namespace qm
