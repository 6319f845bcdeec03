#pragma once
// The measurements of the procedural mannequin: the lathed profiles of the trunk, neck and limbs,
// the ellipsoids of the head, feet and palm, the joint spheres, and the keys its meshes are shared
// under. All in metres in the space of the bone a part hangs on (+y along the bone, +z forward,
// -x the body's left). Limb profiles stretch with the avatar's proportions.

#include <array>
#include <optional>
#include <string>

#include "engine/math/Vector.h"
#include "game/body/mesh/SegmentProfile.h"
#include "game/config/AvatarConfig.h"

namespace qm {

struct MannequinShape {
    static constexpr float k_ShoulderRadius = 0.054f;  // m, on the upper arm
    static constexpr float k_ElbowRadius = 0.038f;     // on the forearm
    static constexpr float k_WristRadius = 0.025f;     // on the hand
    static constexpr float k_HipRadius = 0.078f;       // on the thigh
    static constexpr float k_KneeRadius = 0.052f;      // on the shin
    static constexpr float k_AnkleRadius = 0.034f;     // on the foot
    static constexpr eng::Vec3 k_PalmRadii{0.019f, 0.044f, 0.047f};
    static constexpr eng::Vec3 k_PalmHeelRadii{0.02f, 0.025f, 0.035f};

    static SegmentProfile Pelvis();
    static SegmentProfile Chest();
    static SegmentProfile Neck(const AvatarConfig& cfg);
    static SegmentProfile UpperArm(const AvatarConfig& cfg);
    static SegmentProfile Forearm(const AvatarConfig& cfg);
    static SegmentProfile Thigh(const AvatarConfig& cfg);
    static SegmentProfile Shin(const AvatarConfig& cfg);
    // The profile of the segment on a bone; none for the head, hands and feet.
    static std::optional<SegmentProfile> ForBone(Bone bone, const AvatarConfig& cfg);

    // An ellipsoid part: its object's name, its mesh's name, centre, radii and tessellation.
    struct Blob {
        const char* part;
        const char* mesh;
        eng::Vec3 centre;
        eng::Vec3 radii;
        int bands;
        int sectors;
    };
    // Head, jaw, nose and both ears, on the head bone.
    static const std::array<Blob, 5>& HeadBlobs();
    // Foot and heel, on a foot bone.
    static const std::array<Blob, 2>& FootBlobs();

    // The hand's offset from the tracked point, mirrored for the left hand (sx -1).
    static eng::Vec3 HandOffset(const AvatarConfig& cfg, float sx);
    // A hand point given for the right hand, mirrored by sx and moved by the offset w.
    static eng::Vec3 HandPoint(eng::Vec3 p, eng::Vec3 w, float sx) { return {sx * p.x - w.x, p.y - w.y, p.z - w.z}; }

    // Keys of the shared mesh cache.
    static std::string SegmentKey(const std::string& name, const SegmentProfile& profile);
    static std::string SphereKey(float radius);
    static std::string PalmKey(float sx);
    static std::string PalmHeelKey(float sx);
    static std::string PhalanxKey(float length, float radius);
};

}  // namespace qm
