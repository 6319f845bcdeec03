#pragma once
// What hangs over a fighter (the health bar, the name) must stay readable across the arena: seen
// from farther than `from`, it grows with the distance, up to `most` times its made size, so that
// it keeps the size on screen it has at `from`. It grows about its parent's origin, the head, so a
// bar and a name over it keep their places relative to each other.

#include <algorithm>

#include "engine/math/Vector.h"
#include "engine/scene/Transform.h"

namespace qm {

struct DistanceGrowth {
    float from = 0.0f;  // m; 0 never grows
    float most = 1.0f;  // times the made size

    // The growth at `distance` m from the viewer.
    float At(float distance) const {
        if (!(from > 0.0f) || !(distance > from)) return 1.0f;
        return std::min(distance / from, std::max(most, 1.0f));
    }
    // Sets the transform's place and scale: the made ones, `made` and `madeScale`, times the growth.
    void Apply(eng::Transform& transform, eng::Vec3 made, eng::Vec3 madeScale, float distance) const {
        const float g = At(distance);
        transform.SetLocalPosition(made * g);
        transform.SetLocalScale(madeScale * g);
    }
};

}  // namespace qm
