#pragma once
// Helpers of the severed pieces and the bisected corpse: skinning a vertex in the pose of the
// moment, moving each half of a corpse onto its own side of the skeleton, and joining two builds.

#include <span>

#include "game/body/skin/SkinMeshData.h"

namespace qm {

struct SeveredMesh {
    // Pelvis and the leg bones: what the lower half of a bisected corpse hangs on.
    static bool IsLowerBone(Bone gameBone);
    // The bone-weighted skinning matrix of one vertex; influences past the end of `skin` are left out.
    static eng::Mat4 Blend(std::span<const eng::Mat4> skin, const eng::BoneWeight& w);
    // Moves every influence of the other half's bones onto the chest (upper) or the pelvis (lower).
    static void Reweight(const SkinBoneLayout& layout, SkinBuild& b, bool upperHalf);
    static SkinBuild Merge(const SkinBuild& a, const SkinBuild& c, int subs);
    // The seed of a bisected corpse's lower cap; the upper one adds 7.
    static int BisectSeed(const TorsoCut& cut);
};

}  // namespace qm
