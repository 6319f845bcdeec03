#pragma once
// Measuring a skinned body's decoded rest-pose mesh for its interior: trunk and head sizes, the face, a
// skull shell just inside the head's skin and cross-sections along the limbs. Plain functions on
// the decoded mesh data, run once when a body first needs its interior.

#include <cstdint>
#include <vector>

#include "engine/math/Vector.h"
#include "game/body/anatomy/TrunkFit.h"
#include "game/body/skin/SkinMeshData.h"
#include "game/core/Enums.h"

namespace qm {

struct BodyFit {
    static constexpr int k_LimbSlices = 7;
    static constexpr float k_MidX = 0.04f;          // m either side of the mid-plane for depths
    static constexpr float k_MidZ = 0.035f;         // m either side of the side plane for widths
    static constexpr float k_TopX = 0.03f;          // m, the column that finds the crown
    static constexpr float k_TopZ = 0.04f;          // m
    static constexpr float k_MinHalfWidth = 0.04f;  // m; narrower measures keep the defaults
    static constexpr float k_MinDepth = 0.03f;      // m
    static constexpr float k_MinHeadTop = 0.06f;    // m
    static constexpr float k_SkullInset = 0.011f;   // m inside the skin
    static constexpr float k_SkullFloor = -0.012f;  // m, head rest y below which the skull stops
    static constexpr float k_SkullEarGap = 0.004f;  // m inside the head's half-width
    static constexpr float k_SkullEarTop = 0.035f;  // m, head rest y the ears reach up to
    static constexpr size_t k_MinSkullIndices = 30;
    static constexpr float k_SliceReach = 0.6f;      // of a slice either side that a vertex widens
    static constexpr float k_MinLimbLength = 0.05f;  // m

    // Starts from the defaults and replaces what the skin measures convincingly.
    static TrunkFit MeasureFit(const SkinBodyView& body);

    // Sizes of the skin dominated by `bone` between heights y0 and y1 of its rest space. The
    // values are replaced only when all three are convincing; `top` is the highest point of the
    // centre column.
    static void Measure(const SkinBodyView& body, Bone bone, float y0, float y1, float& halfWidth, float& front,
                        float& back, float& top);
    static void Skull(const SkinBodyView& body, TrunkFit& fit);
    // Slices along the bone, or none (empty) when no vertex belongs to it.
    static std::vector<eng::Vec3> MeasureLimb(const SkinBodyView& body, Bone bone, int slices);
};

}  // namespace qm
