/*
 * Keeps the per-vertex arrays of a mesh under construction in step and works out which bones its
 * vertices follow. Copy and Add grow those arrays together, so one index is valid in all of them.
 * SkinBoneLayout knows the order of the skin bones (game, finger, twist, face), and both
 * DominantBone and WeightAt rely on it: the first goes from skin bones back to game bones, the
 * second from a game bone out to its twists.
 */
#include "game/body/skin/SkinMeshData.h"

#include <algorithm>
#include <cmath>

namespace qm {

SkinBuild::SkinBuild(int subs) : tris(static_cast<size_t>(std::max(subs, 0) + k_CapLists)) {}

int SkinBuild::TriangleCount() const {
    size_t count = 0;
    for (const auto& list : tris) count += list.size() / 3;
    return static_cast<int>(count);
}

// The remap is keyed by i alone, so one build must take all its copies from one source; i must be
// a valid index into p.pos.
int SkinBuild::Copy(const SkinArrays& p, int i) {
    const auto at = static_cast<size_t>(i);
    if (remap.size() < p.pos.size()) remap.resize(p.pos.size(), -1);
    if (remap[at] >= 0) return remap[at];
    const int index = VertexCount();
    pos.push_back(p.pos[at]);
    nrm.push_back(at < p.nrm.size() ? p.nrm[at] : eng::Vec3(0.0f));
    uv.push_back(at < p.uv.size() ? p.uv[at] : eng::Vec2(0.0f));
    bw.push_back(at < p.bw.size() ? p.bw[at] : eng::BoneWeight{});
    dom.push_back(at < p.dom.size() ? p.dom[at] : Bone::Pelvis);
    remap[at] = index;
    return index;
}

int SkinBuild::Add(eng::Vec3 position, eng::Vec3 normal, eng::Vec2 texcoord, Bone bone) {
    eng::BoneWeight w;
    w.index[0] = static_cast<int>(bone);
    w.weight[0] = 1.0f;
    pos.push_back(position);
    nrm.push_back(normal);
    uv.push_back(texcoord);
    bw.push_back(w);
    dom.push_back(bone);
    return VertexCount() - 1;
}

int SkinBoneLayout::SkinBoneCount() const {
    return k_BoneCount + static_cast<int>(fingerHand.size() + twistBone.size()) + faceCount;
}

Bone SkinBoneLayout::GameBone(int skinIndex) const {
    if (skinIndex >= 0 && skinIndex < k_BoneCount) return static_cast<Bone>(skinIndex);
    int i = skinIndex - k_BoneCount;
    if (i >= 0 && i < static_cast<int>(fingerHand.size())) return fingerHand[static_cast<size_t>(i)];
    i -= static_cast<int>(fingerHand.size());
    if (i >= 0 && i < static_cast<int>(twistBone.size())) return twistBone[static_cast<size_t>(i)];
    return Bone::Head;
}

int SkinBoneLayout::TwistSkinIndex(Bone bone, int k) const {
    return k_BoneCount + static_cast<int>(fingerHand.size()) + twistFirst[static_cast<size_t>(bone)] + k;
}

// Influences on different skin bones of one game bone are added up first: 0.4 on the chest against
// 0.3 and 0.3 on two fingers of one hand gives 0.4, 0.6 and 0.6, and the hand wins.
Bone DominantBone(const eng::BoneWeight& w, const SkinBoneLayout& layout) {
    Bone g[4];
    float total[4];
    for (int k = 0; k < 4; ++k) g[k] = layout.GameBone(w.index[k]);
    for (int k = 0; k < 4; ++k) {
        total[k] = w.weight[k];
        for (int j = 0; j < 4; ++j)
            if (j != k && g[j] == g[k]) total[k] += w.weight[j];
    }
    if (total[3] > std::max({total[0], total[1], total[2]})) return g[3];
    if (total[2] > std::max(total[0], total[1])) return g[2];
    if (total[1] > total[0]) return g[1];
    return g[0];
}

eng::BoneWeight WeightAt(const SkinBodyView& body, Bone bone, eng::Vec3 bindPos) {
    eng::BoneWeight w;
    const auto b = static_cast<size_t>(bone);
    const int n = body.layout != nullptr && b < body.layout->twistCount.size() ? body.layout->twistCount[b] : 0;
    if (n <= 0 || b >= body.bind.size()) {
        w.index[0] = static_cast<int>(bone);
        w.weight[0] = 1.0f;
        return w;
    }
    if (n == 1) {  // a single twist bone carries the whole bone
        w.index[0] = body.layout->TwistSkinIndex(bone, 0);
        w.weight[0] = 1.0f;
        return w;
    }
    const float length = body.cfg != nullptr ? body.cfg->BoneLength(bone) : 0.0f;
    const float height = (body.bind[b] * eng::Vec4(bindPos, 1.0f)).y;
    const float along = length > 0.0f ? std::clamp(height / length, 0.0f, 1.0f) : 0.0f;
    const float y = along * static_cast<float>(n - 1);
    // With three twists and a point at 0.8 of the length, y is 1.6, so i is 1 and f is 0.6: the
    // third twist gets 0.6 and the second 0.4. At the far end y is 2, and the limit of n - 2 keeps
    // i + 1 a twist of this bone, with f = 1.
    const int i = std::min(static_cast<int>(std::floor(y)), n - 2);
    const float f = y - static_cast<float>(i);
    const int lo = body.layout->TwistSkinIndex(bone, i);
    const int hi = body.layout->TwistSkinIndex(bone, i + 1);
    if (f > 0.5f) {
        w.index[0] = hi;
        w.weight[0] = f;
        w.index[1] = lo;
        w.weight[1] = 1.0f - f;
    } else {
        w.index[0] = lo;
        w.weight[0] = 1.0f - f;
        w.index[1] = hi;
        w.weight[1] = f;
    }
    return w;
}

void Retwist(const SkinBodyView& body, SkinBuild& b) {
    if (body.layout == nullptr || body.layout->twistBone.empty()) return;
    for (size_t v = 0; v < b.bw.size(); ++v) {
        const eng::BoneWeight& w = b.bw[v];
        // Blended vertices and those already on finger, twist or face bones keep their weights;
        // only a full weight on a game bone, as Add writes it, is spread.
        if (w.index[0] < 0 || w.index[0] >= k_BoneCount || w.weight[0] < 0.999f) continue;
        const Bone bone = static_cast<Bone>(w.index[0]);
        if (body.layout->twistCount[static_cast<size_t>(bone)] <= 0) continue;
        b.bw[v] = WeightAt(body, bone, b.pos[v]);
    }
}

}  // namespace qm
