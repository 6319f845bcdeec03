#pragma once
// Stump caps: every closed loop of a cut is covered by a lumpy disc of flesh, and the main loop gets
// the stubs of its bones, a few loose muscle strands and the stumps of its vessels and nerves. The
// caps come from the cut's bytes alone through seeded noise, so every peer draws the same stump.
// The stump left on the body (facing distal) and the face of the piece that falls off differ.

#include <span>
#include <vector>

#include "engine/math/Random.h"
#include "game/body/cut/StumpAnatomy.h"
#include "game/body/skin/SkinMeshData.h"

namespace qm {

using CapLoops = std::vector<std::vector<eng::Vec3>>;

struct StumpCap {
    // The seed of a cut's cap, from its stored bytes.
    static int Seed(const LimbCut& cut);

    // Caps the loops of one cut into lists subs (flesh), subs + 1 (bone), subs + 2 (tissue) of b.
    static void AddCap(const SkinBodyView& body, SkinBuild& b, const CapLoops& loops, const LimbCut& cut,
                       bool facingDistal, int subs);
    // The same from a plane and a bone axis given in bind space; `bone` carries the weights, and
    // `anatomy` gives the tables and the bone matrix.
    static void AddCapAt(const SkinBodyView& body, SkinBuild& b, const CapLoops& loops, eng::Vec3 point,
                         eng::Vec3 normal, eng::Vec3 axisPoint, eng::Vec3 axisDir, Bone bone, Bone anatomy,
                         bool facingDistal, int subs, int seed);

    static void FleshCap(SkinBuild& b, int sub, std::span<const eng::Vec3> loop, eng::Vec3 center, eng::Vec3 capN,
                         float rad, Bone bone, eng::Random& rng);
    static void BoneStub(SkinBuild& b, int sub, eng::Vec3 c, eng::Vec3 n, float r, float length, Bone bone,
                         eng::Random& rng, int section);
    static void Strands(SkinBuild& b, int sub, std::span<const eng::Vec3> loop, eng::Vec3 center, eng::Vec3 capN,
                        float rad, Bone bone, eng::Random& rng, int count);
    static void VesselStub(SkinBuild& b, int sub, eng::Vec3 c, eng::Vec3 n, float r, float length, StumpPart part,
                           Bone bone, eng::Random& rng);

    // Area of a closed loop seen along n.
    static float Area(std::span<const eng::Vec3> loop, eng::Vec3 n);
    // x moved along dir onto the plane (orthogonally when dir runs along it).
    static eng::Vec3 ProjectOnPlane(eng::Vec3 x, eng::Vec3 dir, eng::Vec3 point, eng::Vec3 normal);
    // Appends a triangle to list sub, wound so that its front faces `facing`.
    static void Tri(SkinBuild& b, int sub, int x, int y, int z, eng::Vec3 facing);
    // Smooth normals for the vertices from `first` on, from the triangles of list sub from
    // `triStart` on; a vertex in no triangle gets `fallback`.
    static void SmoothNormals(SkinBuild& b, int sub, int first, size_t triStart, eng::Vec3 fallback);
};

}  // namespace qm
