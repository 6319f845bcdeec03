// The stump meshes of a skinned body: every part sliced by every cut of the state in chain order,
// capped, retwisted, then opened where the skin is open.

#include <algorithm>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/body/cut/SkinOpening.h"
#include "game/body/cut/SkinSlice.h"
#include "game/body/cut/StumpCap.h"

namespace qm {

namespace {

constexpr size_t k_MaxShortIndexVertices = 65000;  // more vertices than this take 32-bit indices

// The arrays of a build as the input of the next cut: only its source submeshes.
SkinArrays SourceArrays(const SkinBuild& b, int subs) {
    SkinArrays a = b.Arrays();
    // A negative count would turn into a huge size_t. The build must hold at least subs lists for
    // first to be valid.
    a.tris = a.tris.first(static_cast<size_t>(std::max(subs, 0)));
    return a;
}

bool AnyCut(const SkinBodyView& body, const DismemberState& state) {
    for (int c = 0; c < k_LimbChainCount; ++c)
        if (CanCut(body, state.Get(static_cast<LimbChain>(c)))) return true;
    return false;
}

}  // namespace

// Slices one part by the cuts in chain order, each cut working on what the one before left over.
// The segments of chain c are appended to lists[c], which the parts share, so the caller can cap a
// cut once for the whole body.
SkinBuild CutWithSegments(const SkinBodyView& body, const SkinPart& p, const DismemberState& state,
                          ChainSegments& segsPerCut) {
    const int subs = p.SubCount();
    SkinBuild current(subs);
    bool cutOnce = false;
    for (int c = 0; c < k_LimbChainCount; ++c) {
        const LimbCut cut = state.Get(static_cast<LimbChain>(c));
        if (!CanCut(body, cut)) continue;
        // A fresh build for each cut, since the input may be a view into current; current is
        // replaced only when the slice is finished.
        SkinBuild b(subs);
        // Set as soon as the cut is valid, even if this part has nothing at the plane and adds no
        // segments.
        segsPerCut.present[c] = true;
        SlicePart(body, cutOnce ? SourceArrays(current, subs) : p.Arrays(), cut, false, b, segsPerCut.lists[c]);
        current = std::move(b);
        cutOnce = true;
    }
    if (cutOnce) return current;
    const SkinArrays in = p.Arrays();
    // A part without a cut is copied triangle by triangle through Copy, so vertices that no
    // triangle uses are left behind.
    for (size_t s = 0; s < p.tris.size(); ++s)
        for (const uint32_t i : p.tris[s])
            current.tris[s].push_back(static_cast<uint32_t>(current.Copy(in, static_cast<int>(i))));
    return current;
}

std::vector<SkinBuild> StumpBuilds(const SkinBodyView& body, const DismemberState& state) {
    ChainSegments segsPerCut;
    std::vector<SkinBuild> builds;
    builds.reserve(body.parts.size());
    // All parts must be sliced before the first cap is made, because a loop may need edges from
    // more than one of them.
    for (const SkinPart& p : body.parts) builds.push_back(CutWithSegments(body, p, state, segsPerCut));
    if (builds.empty()) return builds;
    // Every cap goes into the body, those of a neck cut too: the neck's edges of both parts weld
    // into the same loops.
    for (int c = 0; c < k_LimbChainCount; ++c) {
        if (!segsPerCut.present[c]) continue;
        StumpCap::AddCap(body, builds[0], Loops(segsPerCut.lists[c]), state.Get(static_cast<LimbChain>(c)), true,
                         body.parts[0].SubCount());
    }
    // Comes after the capping, so the cap vertices in builds[0] are covered as well.
    for (SkinBuild& b : builds) Retwist(body, b);
    return builds;
}

// The body as it is now: stumps first, then the holes cut into them. BuildBisected also starts
// from this, which is how a bisected corpse keeps its earlier wounds.
std::vector<SkinBuild> CurrentBuilds(const SkinBodyView& body, const DismemberState& state) {
    std::vector<SkinBuild> builds = StumpBuilds(body, state);
    if (body.holes.empty() || builds.empty()) return builds;
    // Each hole is cut into the result of the one before, so overlapping holes add up.
    for (size_t i = 0; i < builds.size(); ++i)
        for (const SkinHole& h : body.holes) builds[i] = SkinOpening::CutHole(builds[i], h, body.parts[i].SubCount());
    // Only the body is lined: the head's openings show the rim alone.
    SkinOpening::AddLining(builds[0], body.parts[0].SubCount());
    return builds;
}

// An empty list means there is no cut and no hole, so nothing was rebuilt. Otherwise there is one
// mesh for each part, in the order of body.parts.
std::vector<std::shared_ptr<eng::Mesh>> RebuildMeshes(const SkinBodyView& body, const DismemberState& state) {
    std::vector<std::shared_ptr<eng::Mesh>> meshes;
    if (!AnyCut(body, state) && body.holes.empty()) return meshes;
    std::vector<SkinBuild> builds = CurrentBuilds(body, state);
    for (size_t i = 0; i < builds.size(); ++i) {
        const SkinPart& p = body.parts[i];
        // Stands in as the template for a part without an intact mesh, so that ToMesh has
        // something to read bind poses from.
        const eng::Mesh empty;
        meshes.push_back(ToMesh(builds[i], p.name + "Stump", p.intact ? *p.intact : empty, p.paint));
    }
    return meshes;
}

std::shared_ptr<eng::Mesh> ToMesh(const SkinBuild& b, const std::string& name, const eng::Mesh& templ,
                                  std::span<const eng::Color32> paint) {
    auto mesh = eng::Mesh::Create(name);
    mesh->SetIndexFormat(b.pos.size() > k_MaxShortIndexVertices ? eng::IndexFormat::UInt32 : eng::IndexFormat::UInt16);
    mesh->SetVertices(b.pos);
    mesh->SetNormals(b.nrm);
    mesh->SetUVs(b.uv);
    mesh->SetBoneWeights(b.bw);
    // The bone weights hold indices into these poses, so the template must use the same bone order
    // as the build.
    mesh->SetBindPoses(templ.BindPoses());
    mesh->SetSubMeshCount(static_cast<int>(b.tris.size()));
    for (size_t s = 0; s < b.tris.size(); ++s) mesh->SetTriangles(b.tris[s], static_cast<int>(s));
    if (!paint.empty()) mesh->PaintSubMeshes(paint);
    mesh->RecalculateBounds();
    return mesh;
}

// The order must match the submeshes: the part's own first, then the caps. A part with 2 materials
// gets flesh at 2, bone at 3 and tissue at 4.
std::vector<std::shared_ptr<eng::Material>> WithCapMaterials(std::span<const std::shared_ptr<eng::Material>> mats,
                                                             std::shared_ptr<eng::Material> flesh,
                                                             std::shared_ptr<eng::Material> bone,
                                                             std::shared_ptr<eng::Material> tissue) {
    std::vector<std::shared_ptr<eng::Material>> out(mats.begin(), mats.end());
    out.push_back(std::move(flesh));
    out.push_back(std::move(bone));
    out.push_back(std::move(tissue));
    return out;
}

}  // namespace qm
