#pragma once
// Slicing a skinned mesh by a cut plane: the side beyond the cut (or before it) is dropped, the
// triangles the plane crosses are clipped exactly onto it, and the open edges left along the plane,
// and beside it where a triangle went whole to one side, are collected as segments and welded into
// loops for the stump caps.

#include <span>
#include <vector>

#include "game/body/skin/SkinMeshData.h"

namespace qm {

// A cut plane in bind space and the axis of the bone that was cut.
struct CutFrame {
    eng::Vec3 point{0.0f};
    eng::Vec3 normal{0.0f};  // unit, or zero
    eng::Vec3 axisPoint{0.0f};
    eng::Vec3 axisDir{0.0f};  // unit, or zero
};

// A cut the body can make: a made cut with its bone's bind matrix present.
bool CanCut(const SkinBodyView& body, const LimbCut& cut);
// The plane of a cut that `CanCut`; a zero frame otherwise.
CutFrame PlaneOf(const SkinBodyView& body, const LimbCut& cut);
// True when `bone` lies further out than `cutBone` on the same limb chain; trunk bones never do.
bool IsDistalBone(Bone bone, Bone cutBone);

// Classifies every vertex against the cut and slices, keeping the side beyond the cut when
// `keepDistal`. The new cut vertices hang on the cut bone.
void SlicePart(const SkinBodyView& body, const SkinArrays& in, const LimbCut& cut, bool keepDistal, SkinBuild& b,
               std::vector<SkinSegment>& segments);
// Keeps, drops or clips each triangle of every list of `in` from the signed distances `side` and the
// distal flags; a triangle whose bones disagree with the plane goes whole to its majority, and the
// skin edges that leaves open off the plane join the segments.
void SliceCore(const SkinArrays& in, std::span<const float> side, std::span<const uint8_t> distal, bool keepDistal,
               Bone capBone, SkinBuild& b, std::vector<SkinSegment>& segments);
// Clips one triangle of list `sub` against the plane, keeping the positive side when `keepPositive`.
void ClipTriangle(const SkinArrays& in, int i0, int i1, int i2, std::span<const float> side, bool keepPositive,
                  Bone bone, int sub, SkinBuild& b, std::vector<SkinSegment>& segments);
// Welds segments into loops of points (a closed loop does not repeat its first point). Points closer
// than a quarter millimetre are one point; two pieces of open skin beside the plane over the same
// points cancel, as the skin on both sides of that edge went the same way.
std::vector<std::vector<eng::Vec3>> Loops(std::span<const SkinSegment> segments);

// The segments of each chain's cut, gathered over all parts.
struct ChainSegments {
    std::vector<SkinSegment> lists[k_LimbChainCount];
    bool present[k_LimbChainCount] = {false, false, false, false, false};
};

// Slices one part by every cut of the state in chain order, the next cut slicing the result of the
// one before; without any cut, a plain copy.
SkinBuild CutWithSegments(const SkinBodyView& body, const SkinPart& p, const DismemberState& state,
                          ChainSegments& segsPerCut);
// Every part sliced by every cut, the stump caps added to the body and the twist weights restored.
std::vector<SkinBuild> StumpBuilds(const SkinBodyView& body, const DismemberState& state);

}  // namespace qm
