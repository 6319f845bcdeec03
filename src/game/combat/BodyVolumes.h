#pragma once
// One body's posed hit volumes and organ volumes for one pose, with a bounding sphere around the
// hit volumes that take part. Volumes of severed parts are switched off and the capsule on a cut
// bone ends at the stump. One instance is built again and again for many poses; it allocates only
// when it is made.

#include <vector>

#include "engine/math/Vector.h"
#include "game/core/WorldShape.h"

namespace qm {

struct AnatomyConfig;
struct AvatarConfig;
struct DismemberState;
struct Skeleton;

class BodyVolumes {
public:
    BodyVolumes() = default;
    explicit BodyVolumes(const AnatomyConfig& anatomy);

    // An intact body.
    void Build(const Skeleton& skeleton, const AnatomyConfig& anatomy);
    // A body with cuts; `avatar` (may be null) gives the bone lengths that place a stump.
    void Build(const Skeleton& skeleton, const AnatomyConfig& anatomy, const DismemberState& dismember,
               const AvatarConfig* avatar);
    // Copies every organ volume into dst from index 0; dst holds at least as many.
    void CopyOrgansTo(std::vector<WorldShape>& dst) const;

    // Same order as the anatomy's tables; an inactive volume keeps its posed shape.
    std::vector<WorldShape> regions;
    std::vector<WorldShape> organs;
    std::vector<bool> regionActive;
    std::vector<bool> organActive;
    eng::Vec3 boundCenter;     // m, world
    float boundRadius = 0.0f;  // m

private:
    void BuildImpl(const Skeleton& skeleton, const AnatomyConfig& anatomy, const DismemberState* dismember,
                   const AvatarConfig* avatar);
};

}  // namespace qm
