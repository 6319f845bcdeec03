#pragma once
// How big a character's body is inside its skin, measured once from the skin so that the interior
// (ribs, organs, skull, limb bones) fits whoever wears it. Metres, each in the rest space of the
// bone measured: x across the body, y along the bone, z front (+) to back (-). A fresh record holds
// the sizes of the standard body.

#include <array>
#include <cstdint>
#include <optional>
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
    float chestFrontHigh = 0.085f;  // near the collarbones
    float faceHalfWidth = 0.062f;
    float faceFront = 0.11f;
    // Per bone, slices along it as (centre x, centre z, radius); none where not measured.
    std::array<std::optional<std::vector<eng::Vec3>>, k_BoneCount> limbs{};
    // A shell just inside the head's skin, head rest space; none until measured.
    std::optional<std::vector<eng::Vec3>> skullPos;
    std::optional<std::vector<eng::Vec3>> skullNrm;
    std::optional<std::vector<uint32_t>> skullTris;

    static TrunkFit Default() { return TrunkFit{}; }
    // The cross-section at t (0..1) along the bone, between the two nearest slices; the bone's
    // axis with the fallback radius where nothing was measured.
    eng::Vec3 Limb(Bone bone, float t, float fallbackRadius) const;
};

}  // namespace qm
