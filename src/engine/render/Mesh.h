#pragma once
// A mesh kept readable on the CPU: vertex arrays, submeshes of indices, bone weights and bind poses
// for skinning. The renderer uploads it when it changes; a mesh marked dynamic is rewritten in place
// so that meshes edited every frame stay cheap. Front faces wind so that (b - a) x (c - a) points out
// of them, which in this left-handed world is clockwise as seen from the front.
// Meshes are shared by std::shared_ptr: a mesh lives as long as something draws or keeps it.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/render/Bounds.h"
#include "engine/render/Color.h"

namespace eng {

namespace detail {
struct GpuMesh;
}

enum class IndexFormat : uint8_t { UInt16, UInt32 };
enum class MeshTopology : uint8_t { Triangles, Lines };

// Up to four bones move a vertex; weights should sum to 1 (the baker normalises them).
struct BoneWeight {
    int index[4] = {0, 0, 0, 0};
    float weight[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

struct SubMesh {
    std::vector<uint32_t> indices;
    MeshTopology topology = MeshTopology::Triangles;
    std::vector<uint32_t> coarse;  // fewer triangles over the same vertices (see CoarseMesh.h)
};

class Mesh {
public:
    explicit Mesh(std::string name = "Mesh");
    // A copy takes the data, never the uploaded buffers.
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;
    ~Mesh();
    static std::shared_ptr<Mesh> Create(std::string name = "Mesh") { return std::make_shared<Mesh>(std::move(name)); }

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }

    // Removes every vertex, index and weight; keeps the name, the dynamic mark and the index format.
    void Clear();

    int VertexCount() const { return static_cast<int>(m_Positions.size()); }
    // Setting positions sets the vertex count; the other arrays must then be empty or of that count
    // (a wrong length is refused with a warning and the array left as it was).
    void SetVertices(std::span<const Vec3> positions);
    bool SetNormals(std::span<const Vec3> normals);
    bool SetUVs(std::span<const Vec2> uvs);
    bool SetColors(std::span<const Color32> colors);
    // Gives every vertex of submesh s the colour `colors[s]` (white past the end of `colors`), so
    // that parts which differ only in colour can share one material and one draw. A vertex that
    // several submeshes share is copied, so that each keeps its own colour up to its edge.
    void PaintSubMeshes(std::span<const Color32> colors);
    bool SetBoneWeights(std::span<const BoneWeight> weights);
    void SetBindPoses(std::span<const Mat4> bindPoses);

    const std::vector<Vec3>& Vertices() const { return m_Positions; }
    const std::vector<Vec3>& Normals() const { return m_Normals; }
    const std::vector<Vec2>& UVs() const { return m_UVs; }
    const std::vector<Color32>& Colors() const { return m_Colors; }
    const std::vector<BoneWeight>& BoneWeights() const { return m_BoneWeights; }
    const std::vector<Mat4>& BindPoses() const { return m_BindPoses; }

    // 16-bit indices hold meshes of up to 65536 vertices; switching to 16 bits with a larger index
    // already present is refused.
    bool SetIndexFormat(IndexFormat format);
    IndexFormat GetIndexFormat() const { return m_IndexFormat; }

    int SubMeshCount() const { return static_cast<int>(m_SubMeshes.size()); }
    // Grows or shrinks the list of submeshes; new ones are empty triangle lists.
    void SetSubMeshCount(int count);
    // Indices of one submesh. Refused with a warning (and nothing changed) when the submesh is
    // negative, the count does not fit the topology, or an index is outside the vertices or the
    // index format. A submesh past the end grows the list.
    bool SetIndices(std::span<const uint32_t> indices, MeshTopology topology, int subMesh = 0);
    bool SetTriangles(std::span<const uint32_t> triangles, int subMesh = 0) {
        return SetIndices(triangles, MeshTopology::Triangles, subMesh);
    }
    const SubMesh& GetSubMesh(int subMesh) const;
    int TriangleCount() const;

    // Lower-detail triangle lists, one per submesh, made with cubes of `cell` metres; any change of
    // the vertex count or the indices drops them. Refused with a warning when the lists do not
    // match the submeshes, are not whole triangles, or name a vertex the mesh lacks.
    bool SetCoarse(float cell, std::vector<std::vector<uint32_t>> lists);
    // The cube size of the coarse lists, 0 when the mesh has none.
    float CoarseCell() const { return m_CoarseCell; }

    // Bounds in the mesh's own space.
    const Bounds& GetBounds() const { return m_Bounds; }
    void SetBounds(const Bounds& bounds) { m_Bounds = bounds; }
    void RecalculateBounds();
    // Smooth normals from the triangles of every submesh, each face weighted by its area.
    void RecalculateNormals();

    // The mesh will be rewritten often: its buffers are updated in place rather than remade.
    void MarkDynamic() { m_Dynamic = true; }
    bool IsDynamic() const { return m_Dynamic; }
    // Counts every change; the renderer uploads when it differs from what it sent last.
    uint64_t Version() const { return m_Version; }

    // The renderer's uploaded copy (engine internal).
    detail::GpuMesh* Gpu() const { return m_Gpu.get(); }
    void SetGpu(std::unique_ptr<detail::GpuMesh> gpu) const;

private:
    void Touch() { ++m_Version; }
    void DropCoarse();
    bool LengthFits(size_t length, const char* what) const;

    std::string m_Name;
    std::vector<Vec3> m_Positions;
    std::vector<Vec3> m_Normals;
    std::vector<Vec2> m_UVs;
    std::vector<Color32> m_Colors;
    std::vector<BoneWeight> m_BoneWeights;
    std::vector<Mat4> m_BindPoses;
    std::vector<SubMesh> m_SubMeshes;
    Bounds m_Bounds;
    IndexFormat m_IndexFormat = IndexFormat::UInt16;
    float m_CoarseCell = 0.0f;
    bool m_Dynamic = false;
    uint64_t m_Version = 1;
    mutable std::unique_ptr<detail::GpuMesh> m_Gpu;
};

}  // namespace eng
