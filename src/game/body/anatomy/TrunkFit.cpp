/*
 * Looks up a limb's centre and radius at a share of its length by blending linearly between the
 * two nearest measured slices.
 */
#include "game/body/anatomy/TrunkFit.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"

namespace qm {

eng::Vec3 TrunkFit::Limb(Bone bone, float t, float fallbackRadius) const {
    const auto b = static_cast<size_t>(bone);
    if (b >= limbs.size() || limbs[b].empty()) return {0.0f, 0.0f, fallbackRadius};
    const std::vector<eng::Vec3>& slices = limbs[b];
    const int n = static_cast<int>(slices.size()) - 1;
    const float s = eng::Clamp01(t) * static_cast<float>(n);
    // With 5 slices and t = 0.6, s is 2.4: slice 2 blended 0.4 towards slice 3.
    const int i = std::min(static_cast<int>(std::floor(s)), n);
    const float f = eng::Clamp01(s - static_cast<float>(i));
    const eng::Vec3 a = slices[static_cast<size_t>(i)];
    const eng::Vec3 c = slices[static_cast<size_t>(std::min(i + 1, n))];
    return a + (c - a) * f;
}

}  // namespace qm
