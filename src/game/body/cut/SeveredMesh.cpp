/*
 * Builds the meshes for a piece that has come off a body and for a corpse cut in two at the torso.
 * A piece is sliced part by part, capped, and then baked in the pose of the moment into the space
 * of its root, so it needs no skeleton afterwards. A bisected corpse stays skinned: both halves
 * are sliced from the body's present state, tied to their own side of the skeleton, capped, and
 * merged back into one mesh per part. In both paths the cut segments of all parts are gathered
 * before the cap is made, and the cap goes into the first part's build.
 */
#include "game/body/cut/SeveredMesh.h"

#include <cmath>

#include "engine/math/Scalar.h"
#include "engine/system/Log.h"
#include "game/body/cut/SkinSlice.h"
#include "game/body/cut/StumpCap.h"

namespace qm {

namespace {

// Kept below 65536, the number of vertices a 16-bit index can tell apart.
constexpr size_t k_MaxShortIndexVertices = 65000;
constexpr int k_UpperSeedStep = 7;
constexpr int k_BisectSeedBase = 4001;

// Sets no bone weights or bind poses, because the positions and normals handed in are already
// posed.
std::shared_ptr<eng::Mesh> BakedMesh(const SkinBuild& b, const std::string& name, std::span<const eng::Color32> paint) {
    auto mesh = eng::Mesh::Create(name);
    mesh->SetIndexFormat(b.pos.size() > k_MaxShortIndexVertices ? eng::IndexFormat::UInt32 : eng::IndexFormat::UInt16);
    mesh->SetVertices(b.pos);
    mesh->SetNormals(b.nrm);
    mesh->SetUVs(b.uv);
    mesh->SetSubMeshCount(static_cast<int>(b.tris.size()));
    for (size_t s = 0; s < b.tris.size(); ++s) mesh->SetTriangles(b.tris[s], static_cast<int>(s));
    if (!paint.empty()) mesh->PaintSubMeshes(paint);
    mesh->RecalculateBounds();
    return mesh;
}

// Tells BuildBisected whether it must start from the current builds; without a cut or hole it
// slices the parts' own arrays.
bool HasCutOrHole(const SkinBodyView& body, const DismemberState& state) {
    if (!body.holes.empty()) return true;
    for (int c = 0; c < k_LimbChainCount; ++c)
        if (CanCut(body, state.Get(static_cast<LimbChain>(c)))) return true;
    return false;
}

}  // namespace

bool SeveredMesh::IsLowerBone(Bone gameBone) {
    const int b = static_cast<int>(gameBone);
    // Relies on the Bone enum listing the leg bones without a gap from ThighL to FootR; a bone
    // inserted between them would count as lower too.
    return gameBone == Bone::Pelvis || (b >= static_cast<int>(Bone::ThighL) && b <= static_cast<int>(Bone::FootR));
}

eng::Mat4 SeveredMesh::Blend(std::span<const eng::Mat4> skin, const eng::BoneWeight& w) {
    eng::Mat4 m(0.0f);
    for (int k = 0; k < 4; ++k) {
        if (k > 0 && !(w.weight[k] > 0.0f)) continue;
        // The weights are not scaled up again after a skipped influence. If all four are skipped,
        // the matrix stays zero and the vertex lands on the origin.
        if (w.index[k] < 0 || static_cast<size_t>(w.index[k]) >= skin.size()) continue;
        m += skin[static_cast<size_t>(w.index[k])] * w.weight[k];
    }
    return m;
}

void SeveredMesh::Reweight(const SkinBoneLayout& layout, SkinBuild& b, bool upperHalf) {
    for (eng::BoneWeight& w : b.bw) {
        for (int k = 0; k < 4; ++k) {
            // Slot 0 is handled even at weight zero, so the first index too ends up on its own
            // half's side.
            if (k > 0 && !(w.weight[k] > 0.0f)) continue;
            const bool lower = IsLowerBone(layout.GameBone(w.index[k]));
            // The Bone value is written as a skin bone index, so chest and pelvis must have the
            // same numbers in both lists. The weights stay as they are: several slots may then
            // name one bone, and their shares add up in skinning.
            if (lower && upperHalf) w.index[k] = static_cast<int>(Bone::Chest);
            if (!lower && !upperHalf) w.index[k] = static_cast<int>(Bone::Pelvis);
        }
    }
}

SkinBuild SeveredMesh::Merge(const SkinBuild& a, const SkinBuild& c, int subs) {
    SkinBuild out(subs);
    const size_t vertices = a.pos.size() + c.pos.size();
    out.pos.reserve(vertices);
    out.nrm.reserve(vertices);
    out.uv.reserve(vertices);
    out.bw.reserve(vertices);
    out.dom.reserve(vertices);
    for (size_t j = 0; j < out.tris.size() && j < a.tris.size() && j < c.tris.size(); ++j)
        out.tris[j].reserve(a.tris[j].size() + c.tris[j].size());
    for (const SkinBuild* part : {&a, &c}) {
        // Indices of a part count from its own first vertex, so they move up by the vertices
        // already joined. If a has 100 vertices, index 5 of c becomes 105. Nothing is welded
        // between the two.
        const auto base = static_cast<uint32_t>(out.pos.size());
        out.pos.insert(out.pos.end(), part->pos.begin(), part->pos.end());
        out.nrm.insert(out.nrm.end(), part->nrm.begin(), part->nrm.end());
        out.uv.insert(out.uv.end(), part->uv.begin(), part->uv.end());
        out.bw.insert(out.bw.end(), part->bw.begin(), part->bw.end());
        out.dom.insert(out.dom.end(), part->dom.begin(), part->dom.end());
        const size_t lists = std::min({out.tris.size(), a.tris.size(), c.tris.size()});
        for (size_t j = 0; j < lists; ++j) {
            std::vector<uint32_t>& list = out.tris[j];
            // Marks where this part's indices begin, so that those of the first part are not
            // shifted again.
            const size_t from = list.size();
            list.insert(list.end(), part->tris[j].begin(), part->tris[j].end());
            for (size_t k = from; k < list.size(); ++k) list[k] += base;
        }
    }
    return out;
}

int SeveredMesh::BisectSeed(const TorsoCut& cut) {
    // Derived from the height in whole millimetres, so the same cut gives the same seed: y = 0.05
    // gives 50 + 4001 = 4051 for the lower cap and 4058 for the upper.
    return eng::RoundHalfEvenToInt(1000.0 * static_cast<double>(cut.y)) + k_BisectSeedBase;
}

std::vector<std::shared_ptr<eng::Mesh>> SeveredPieceMeshes(const SkinBodyView& body, const LimbCut& cut,
                                                           std::span<const eng::Mat4> skin,
                                                           const eng::Mat4& rootFromWorld) {
    std::vector<std::shared_ptr<eng::Mesh>> meshes;
    // A bone code past the game bones is no cut, and a piece cannot be posed without the bones.
    if (!CanCut(body, cut) || body.parts.empty() || skin.size() < static_cast<size_t>(k_BoneCount)) return meshes;
    std::vector<SkinSegment> segments;
    std::vector<SkinBuild> builds;
    for (const SkinPart& p : body.parts) {
        builds.emplace_back(p.SubCount());
        SlicePart(body, p.Arrays(), cut, true, builds.back(), segments);
    }
    // The segments of all parts are pooled by now, so edges that meet across parts can weld into
    // one loop. The check for empty parts above guarantees that builds[0] exists.
    StumpCap::AddCap(body, builds[0], Loops(segments), cut, false, body.parts[0].SubCount());
    for (size_t i = 0; i < builds.size(); ++i) {
        SkinBuild& b = builds[i];
        if (b.TriangleCount() == 0) {
            // The null entry keeps meshes[i] in step with body.parts[i], which the caller relies
            // on for names and materials.
            meshes.push_back(nullptr);
            continue;
        }
        // Must come before the loop below, which overwrites the bind pose positions with posed
        // ones.
        Retwist(body, b);
        for (size_t v = 0; v < b.pos.size(); ++v) {
            const eng::Mat4 m = rootFromWorld * SeveredMesh::Blend(skin, b.bw[v]);
            b.pos[v] = eng::Vec3(m * eng::Vec4(b.pos[v], 1.0f));
            // With w = 0 the translation does not touch the normal; blended matrices can change
            // its length, hence the normalising.
            b.nrm[v] = eng::Normalized(eng::Vec3(m * eng::Vec4(b.nrm[v], 0.0f)));
        }
        meshes.push_back(BakedMesh(b, body.parts[i].name + "Piece", body.parts[i].paint));
    }
    return meshes;
}

BisectResult BuildBisected(const SkinBodyView& body, const DismemberState& state, const TorsoCut& cut) {
    BisectResult result;
    const auto bone = static_cast<size_t>(cut.bone);
    if (cut.bone != Bone::Pelvis && cut.bone != Bone::Chest) {
        result.error = "the torso is cut only across the pelvis or the chest";
        return result;
    }
    // A NaN or infinite height would spoil the side distances below and has no whole number for
    // the seed.
    if (!std::isfinite(cut.y)) {
        result.error = "the torso cut has no height";
        return result;
    }
    if (body.parts.empty() || body.layout == nullptr || bone >= body.bindWorld.size()) {
        result.error = "the body has no decoded mesh or bones";
        return result;
    }
    const eng::Mat4& m = body.bindWorld[bone];
    // The cut plane stands across the bone's own up axis in the bind pose, with cut.y metres
    // measured along the bone from its joint.
    const eng::Vec3 normal = eng::Normalized(eng::Vec3(m * eng::Vec4(eng::k_Up, 0.0f)));
    const eng::Vec3 point(m * eng::Vec4(0.0f, cut.y, 0.0f, 1.0f));
    const eng::Vec3 axisPoint(m * eng::Vec4(0.0f, 0.0f, 0.0f, 1.0f));

    // The halves keep every stump cap and opening of the living body.
    std::vector<SkinBuild> current;
    if (HasCutOrHole(body, state)) current = CurrentBuilds(body, state);
    std::vector<SkinSegment> lowerSegs;
    std::vector<SkinSegment> upperSegs;
    std::vector<SkinBuild> lower;
    std::vector<SkinBuild> upper;
    for (size_t i = 0; i < body.parts.size(); ++i) {
        const int subs = body.parts[i].SubCount();
        const SkinArrays in = current.empty() ? body.parts[i].Arrays() : current[i].Arrays();
        std::vector<float> side(in.pos.size());
        std::vector<uint8_t> distal(in.pos.size());
        for (size_t v = 0; v < in.pos.size(); ++v) {
            side[v] = eng::Dot(normal, in.pos[v] - point);
            // A vertex without a dominant bone counts as pelvis, so the plane decides its half.
            const Bone d = v < in.dom.size() ? in.dom[v] : Bone::Pelvis;
            // Only the trunk is divided by the plane. Other vertices go by their bone, so a hand
            // hanging 0.2 m below the cut still belongs to the upper half, and a raised foot to
            // the lower.
            if (d == Bone::Pelvis || d == Bone::Chest)
                distal[v] = side[v] > 0.0f ? 1 : 0;
            else
                distal[v] = SeveredMesh::IsLowerBone(d) ? 0 : 1;
        }
        lower.emplace_back(subs);
        upper.emplace_back(subs);
        SliceCore(in, side, distal, false, Bone::Pelvis, lower.back(), lowerSegs);
        SliceCore(in, side, distal, true, Bone::Chest, upper.back(), upperSegs);
        // Without this, vertices near the cut would keep influences from across it and be
        // stretched towards the other half when the two move apart.
        SeveredMesh::Reweight(*body.layout, lower.back(), false);
        SeveredMesh::Reweight(*body.layout, upper.back(), true);
    }
    const int subs0 = body.parts[0].SubCount();
    const int seed = SeveredMesh::BisectSeed(cut);
    // Both caps lie in the same plane with the same normal; the bone, the side flag and the seed
    // tell them apart. They wait until the loop has collected the segments of all parts.
    StumpCap::AddCapAt(body, lower[0], Loops(lowerSegs), point, normal, axisPoint, normal, Bone::Pelvis, cut.bone, true,
                       subs0, seed);
    StumpCap::AddCapAt(body, upper[0], Loops(upperSegs), point, normal, axisPoint, normal, Bone::Chest, cut.bone, false,
                       subs0, seed + k_UpperSeedStep);
    for (size_t i = 0; i < body.parts.size(); ++i) {
        const SkinPart& p = body.parts[i];
        const SkinBuild merged = SeveredMesh::Merge(lower[i], upper[i], p.SubCount());
        if (merged.TriangleCount() == 0) {
            result.meshes.push_back(nullptr);
            continue;
        }
        const eng::Mesh empty;
        // The intact mesh supplies the bind poses, since the merged halves are still driven by the
        // skeleton.
        result.meshes.push_back(ToMesh(merged, p.name + "Bisected", p.intact ? *p.intact : empty, p.paint));
    }
    return result;
}

// An empty list tells the caller to go on showing the whole body; the reason goes to the log.
std::vector<std::shared_ptr<eng::Mesh>> CorpseBisectedMeshes(const SkinBodyView& body, const DismemberState& state,
                                                             const TorsoCut& cut) {
    BisectResult r = BuildBisected(body, state, cut);
    if (r.Ok()) return std::move(r.meshes);
    eng::LogWarning("[Quillmarch] bisected corpse mesh failed, whole body shown: " + r.error);
    return {};
}

}  // namespace qm
