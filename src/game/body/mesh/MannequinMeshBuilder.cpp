/*
 * Collects vertices and three triangle lists, then copies them into an engine mesh with as many
 * submeshes as the lists call for.
 */
#include "engine/render/Mesh.h"
#include "game/body/mesh/MannequinMesh.h"

namespace qm {

namespace {
constexpr size_t k_VertexCapacity = 1024;
// Room for a segment with both poles, 14 * 20 * 6 + 2 * 60 = 1800 skin indices, and for a cap's
// 120 flesh and 60 bone indices.
constexpr size_t k_SkinCapacity = 2048, k_FleshCapacity = 256, k_BoneCapacity = 128;  // indices
constexpr size_t k_Max16BitVertices = 65000;
}  // namespace

MannequinMesh::Builder::Builder() {
    v.reserve(k_VertexCapacity);
    n.reserve(k_VertexCapacity);
    uv.reserve(k_VertexCapacity);
    tris[0].reserve(k_SkinCapacity);
    tris[1].reserve(k_FleshCapacity);
    tris[2].reserve(k_BoneCapacity);
}

uint32_t MannequinMesh::Builder::Add(eng::Vec3 p, eng::Vec3 normal, eng::Vec2 texcoord) {
    v.push_back(p);
    n.push_back(normal);
    uv.push_back(texcoord);
    return static_cast<uint32_t>(v.size() - 1);
}

// The vertices must already be added, since their positions decide the winding. A triangle without
// area keeps the given order.
void MannequinMesh::Builder::Tri(int sub, uint32_t a, uint32_t b, uint32_t c, eng::Vec3 outward) {
    auto& list = tris[static_cast<size_t>(sub < 0 ? 0 : sub > 2 ? 2 : sub)];
    if (eng::Dot(outward, eng::Cross(v[b] - v[a], v[c] - v[a])) >= 0.0f) {
        list.insert(list.end(), {a, b, c});
    } else {
        list.insert(list.end(), {a, c, b});
    }
}

std::shared_ptr<eng::Mesh> MannequinMesh::Builder::ToMesh(const std::string& name) const {
    auto mesh = eng::Mesh::Create(name);
    if (v.size() > k_Max16BitVertices) mesh->SetIndexFormat(eng::IndexFormat::UInt32);
    mesh->SetVertices(v);
    mesh->SetNormals(n);
    mesh->SetUVs(uv);
    // Counts up to the last list in use, so bone stays submesh 2 even if the flesh list is empty.
    const int count = !tris[2].empty() ? 3 : !tris[1].empty() ? 2 : 1;
    mesh->SetSubMeshCount(count);
    for (int s = 0; s < count; ++s) mesh->SetTriangles(tris[static_cast<size_t>(s)], s);
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace qm
