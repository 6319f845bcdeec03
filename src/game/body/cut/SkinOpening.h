#pragma once
// Openings in the skin of a skinned body: a 12-sided hole inscribed in the opening's ellipse is cut
// out of the skin submeshes, its edge gets a rim of flesh, and the whole skin gets an inner lining a
// little under the surface, so that a look into the hole meets a wall of flesh. The wound patches
// that lie on the skin under wound decals come from the same decoded mesh.

#include <span>

#include "game/body/skin/SkinMeshData.h"

namespace qm {

struct SkinOpening {
    static constexpr int k_MaxHoles = 6;     // openings a body holds
    static constexpr float k_Wall = 0.011f;  // m: depth of the lining and of the rim under the skin
    static constexpr int k_OutlineCorners = 12;
    static constexpr float k_MaxSkinDistance = 0.2f;  // m: a wound farther from the skin opens nothing

    // A new build holding src with the opening cut out of its first `subs` submeshes and rimmed.
    static SkinBuild CutHole(const SkinBuild& src, const SkinHole& h, int subs);
    // One quad of the rim under the outline edge from v0 to v1.
    static void Rim(SkinBuild& b, int sub, int v0, int v1, const SkinHole& h);
    // The inner lining of the skin lists, in list `subs` (flesh), facing inward.
    static void AddLining(SkinBuild& b, int subs);
    static int Mix(SkinBuild& b, int i, int j, float t);
    static int AddLike(SkinBuild& b, int src, eng::Vec3 pos, eng::Vec3 nrm, eng::Vec2 uv);
    static void Fan(std::vector<uint32_t>& tris, std::span<const int> poly);
};

}  // namespace qm
