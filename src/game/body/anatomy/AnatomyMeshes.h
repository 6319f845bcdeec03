#pragma once
// The interior of a body as 16 meshes, one per game bone (none for a bone with nothing inside):
// the skeleton, the organs where the combat simulation's organ volumes are, and the bowel, fitted
// into the measured shape of the body. Each mesh has three submeshes: bone, tissue and gut.

#include <array>
#include <memory>

#include "game/body/anatomy/AnatomyBuf.h"
#include "game/body/anatomy/TrunkFit.h"
#include "game/config/AnatomyConfig.h"
#include "game/config/AvatarConfig.h"

namespace qm {

struct AnatomyMeshes {
    static constexpr int SubBone = 0;
    static constexpr int SubTissue = 1;
    static constexpr int SubGut = 2;
    static constexpr float Cover = 0.012f;  // m of flesh kept between a limb bone and the skin

    using Meshes = std::array<std::shared_ptr<eng::Mesh>, k_BoneCount>;
    using Bufs = std::array<AnatomyBuf, k_BoneCount>;

    // The meshes named "Inside_" and the bone's name.
    static Meshes BuildMeshes(const AvatarConfig& av, const AnatomyConfig& an, const TrunkFit& fit);

    static void Skeleton(Bufs& bufs, const AvatarConfig& av, const TrunkFit& fit);
    static void Organs(Bufs& bufs, const AvatarConfig& av, const AnatomyConfig& an, const TrunkFit& fit);
    static void LongBone(AnatomyBuf& b, const TrunkFit& fit, Bone bone, float length, float radius, eng::Vec2 offset,
                         float headScale, float footScale);
    static void Spine(AnatomyBuf& b, eng::Vec3 from, eng::Vec3 to, int count, float radius);
    static void Cranium(const TrunkFit& fit, eng::Vec3& centre, eng::Vec3& radii);
    static void Bowel(AnatomyBuf& b, eng::Vec3 centre, eng::Vec3 radii);

    static eng::Vec2 BoneUV(float u, float along) { return {2.0f * u + 3.0f * along, 0.96f}; }
    static eng::Vec2 GutUV(float u, float along) { return {u, 11.0f * along}; }
};

}  // namespace qm
