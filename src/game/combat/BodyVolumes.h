#pragma once
// One body's posed hit volumes and organ volumes for one pose, with a bounding sphere around the
// hit volumes that take part. Volumes of severed parts are switched off and the capsule on a cut
// bone ends at the stump. One instance is built again and again for many poses; it allocates only
// when it is made.

#include <cstdint>
#include <vector>

#include "engine/math/Vector.h"
#include "game/body/pose/Skeleton.h"
#include "game/core/WorldShape.h"

namespace qm {

struct AnatomyConfig;
struct AvatarConfig;
struct DismemberState;

// The authored rotation of every hit and organ volume on its bone, and the inverse of each hit
// volume's, worked out once for an anatomy rather than for each volume of every posed body.
struct VolumeRotations {
    VolumeRotations() = default;
    explicit VolumeRotations(const AnatomyConfig& anatomy);

    std::vector<eng::Quat> regions;         // Euler of each hit volume's shape, same order
    std::vector<eng::Quat> regionInverses;  // their inverses
    std::vector<eng::Quat> organs;          // Euler of each organ volume's shape
    // Each hit volume posed on a bone at the origin: the kind and sizes a posed body copies
    // rather than working them out from the authored shape again.
    std::vector<WorldShape> regionShapes;
    std::vector<WorldShape> organShapes;  // the same for each organ volume
};

class BodyVolumes {
public:
    BodyVolumes() = default;
    explicit BodyVolumes(const AnatomyConfig& anatomy);

    // An intact body.
    void Build(const Skeleton& skeleton, const AnatomyConfig& anatomy);
    // A body with cuts; `avatar` (may be null) gives the bone lengths that place a stump.
    void Build(const Skeleton& skeleton, const AnatomyConfig& anatomy, const DismemberState& dismember,
               const AvatarConfig* avatar);
    // Poses the hit volumes and the bound, and which organs take part, but leaves the organ
    // shapes until PoseOrgans: a rewound body is swept many times for each time an organ matters.
    void BuildHitVolumes(const Skeleton& skeleton, const AnatomyConfig& anatomy, const DismemberState& dismember,
                         const AvatarConfig* avatar);
    // The same with the anatomy's rotations worked out beforehand (made from the same anatomy).
    void BuildHitVolumes(const Skeleton& skeleton, const AnatomyConfig& anatomy, const VolumeRotations& rotations,
                         const DismemberState& dismember, const AvatarConfig* avatar);
    // Places only each hit volume's centre and bounding radius, and the bound, leaving the rest of a
    // volume until PoseRegion: most rewound volumes are only ever told apart from a blade by their
    // spheres. A body with cuts is posed whole. The finished volumes are the same as BuildHitVolumes
    // gives with the same rotations.
    void BuildHitBounds(const Skeleton& skeleton, const AnatomyConfig& anatomy, const VolumeRotations& rotations,
                        const DismemberState& dismember, const AvatarConfig* avatar);
    // Finishes one hit volume (or all) of the last build with the rotations it was made with.
    void PoseRegion(size_t index, const AnatomyConfig& anatomy, const VolumeRotations& rotations) {
        if (regionPosed[index] == 0) FinishRegion(index, anatomy, rotations);
    }
    void PoseRegions(const AnatomyConfig& anatomy, const VolumeRotations& rotations);
    // Poses the organ volumes on the skeleton of the last build, once per build.
    void PoseOrgans(const AnatomyConfig& anatomy);
    void PoseOrgans(const AnatomyConfig& anatomy, const VolumeRotations& rotations);
    // Copies every organ volume into dst from index 0; dst holds at least as many.
    void CopyOrgansTo(std::vector<WorldShape>& dst) const;

    // Same order as the anatomy's tables; an inactive volume keeps its posed shape.
    std::vector<WorldShape> regions;
    std::vector<WorldShape> organs;
    // Whether each volume takes part: 1 or 0, a byte each rather than packed bits, since the sweeps
    // read the flag for nearly every blade point and volume.
    std::vector<uint8_t> regionActive;
    std::vector<uint8_t> organActive;
    // Whether each hit volume is posed whole (1) or has only its centre and bounding radius (0).
    std::vector<uint8_t> regionPosed;
    eng::Vec3 boundCenter;     // m, world
    float boundRadius = 0.0f;  // m

private:
    void BuildImpl(const Skeleton& skeleton, const AnatomyConfig& anatomy, const DismemberState* dismember,
                   const AvatarConfig* avatar);
    // Without rotations given, each volume's is worked out from its Euler angles.
    void BuildRegions(const Skeleton& skeleton, const AnatomyConfig& anatomy, const VolumeRotations* rotations,
                      const DismemberState* dismember, const AvatarConfig* avatar, bool centresOnly = false);
    void FinishRegion(size_t index, const AnatomyConfig& anatomy, const VolumeRotations& rotations);
    void PoseOrganShapes(const AnatomyConfig& anatomy, const VolumeRotations* rotations);

    Skeleton m_Skeleton;  // the pose of the last build, for organs posed later
    bool m_OrgansPosed = false;
};

}  // namespace qm
