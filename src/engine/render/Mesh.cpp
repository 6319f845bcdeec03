/*
 * Keeps the arrays of a mesh consistent while they are edited on the CPU. The positions fix the
 * count that per-vertex arrays and indices are checked against, so they go in first; a setter that
 * refuses its input logs a warning and changes nothing. Edits to the arrays raise the version
 * through Touch, which is how the renderer notices them. A new vertex count or new index lists
 * also drop the coarse lists, which were built for the old geometry.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

#include "engine/render/GpuMesh.h"
#include "engine/system/Log.h"

namespace eng {

namespace {
constexpr uint32_t k_MaxIndex16 = 65535;
// Lives as long as the program, so GetSubMesh can return a reference to it for a submesh that does
// not exist.
const SubMesh k_EmptySubMesh{};
}  // namespace

Mesh::Mesh(std::string name) : m_Name(std::move(name)) {}

// m_Gpu and m_Version are left out on purpose: the copy starts with no uploaded buffers and at
// version 1. A new data member has to be added to this list by hand or copies will lose it.
Mesh::Mesh(const Mesh& other)
    : m_Name(other.m_Name),
      m_Positions(other.m_Positions),
      m_Normals(other.m_Normals),
      m_UVs(other.m_UVs),
      m_Colors(other.m_Colors),
      m_BoneWeights(other.m_BoneWeights),
      m_BindPoses(other.m_BindPoses),
      m_SubMeshes(other.m_SubMeshes),
      m_Bounds(other.m_Bounds),
      m_IndexFormat(other.m_IndexFormat),
      m_CoarseCell(other.m_CoarseCell),
      m_Dynamic(other.m_Dynamic) {}

// Defined here because the header only forward declares GpuMesh, and unique_ptr needs the full
// type to delete it.
Mesh::~Mesh() = default;

// Const because m_Gpu is mutable: uploading does not change the mesh's data or its version. The
// buffers held before are destroyed.
void Mesh::SetGpu(std::unique_ptr<detail::GpuMesh> gpu) const { m_Gpu = std::move(gpu); }

void Mesh::Clear() {
    m_Positions.clear();
    m_Normals.clear();
    m_UVs.clear();
    m_Colors.clear();
    m_BoneWeights.clear();
    m_BindPoses.clear();
    m_SubMeshes.clear();
    m_Bounds = {};
    m_CoarseCell = 0.0f;
    Touch();
}

bool Mesh::LengthFits(size_t length, const char* what) const {
    // Length 0 passes so that a caller can remove an optional array by setting an empty one.
    if (length == 0 || length == m_Positions.size()) return true;
    LogWarning("Mesh '{}': {} {} given for {} vertices, refused", m_Name, length, what, m_Positions.size());
    return false;
}

void Mesh::SetVertices(std::span<const Vec3> positions) {
    // With the same count the coarse indices still name existing vertices, so a mesh that only
    // moves its vertices keeps them.
    if (positions.size() != m_Positions.size()) DropCoarse();
    m_Positions.assign(positions.begin(), positions.end());
    Touch();
}

bool Mesh::SetNormals(std::span<const Vec3> normals) {
    if (!LengthFits(normals.size(), "normals")) return false;
    m_Normals.assign(normals.begin(), normals.end());
    Touch();
    return true;
}

bool Mesh::SetUVs(std::span<const Vec2> uvs) {
    if (!LengthFits(uvs.size(), "texture coordinates")) return false;
    m_UVs.assign(uvs.begin(), uvs.end());
    Touch();
    return true;
}

bool Mesh::SetColors(std::span<const Color32> colors) {
    if (!LengthFits(colors.size(), "colours")) return false;
    m_Colors.assign(colors.begin(), colors.end());
    Touch();
    return true;
}

// The first submesh to use a vertex keeps it; a later one gets a copy and has its index rewritten.
// If submeshes 0 and 1 share vertex 3 of 8, submesh 0 keeps 3 and submesh 1 is pointed at the new
// vertex 8. The indices must lie within the current vertices.
void Mesh::PaintSubMeshes(std::span<const Color32> colors) {
    constexpr uint32_t k_Unclaimed = 0xFFFFFFFFu;
    constexpr size_t k_MaxShortIndexVertices = 65536;
    const Color32 white{255, 255, 255, 255};
    m_Colors.assign(m_Positions.size(), white);
    // The submesh each vertex was first met in; a vertex met again in another submesh is copied.
    std::vector<uint32_t> owner(m_Positions.size(), k_Unclaimed);
    // Holds only the newest copy of each vertex. That is enough because submeshes are visited in
    // order: once a later one has made its own copy, the earlier ones are finished.
    std::vector<uint32_t> copyOf(m_Positions.size(), k_Unclaimed);
    bool split = false;
    for (size_t s = 0; s < m_SubMeshes.size(); ++s) {
        const Color32 color = s < colors.size() ? colors[s] : white;
        const auto self = static_cast<uint32_t>(s);
        for (uint32_t& index : m_SubMeshes[s].indices) {
            if (owner[index] == k_Unclaimed) owner[index] = self;
            if (owner[index] != self) {
                // Reuses the copy this submesh already made; one that belongs to an earlier
                // submesh does not count, and a further copy is made.
                if (copyOf[index] == k_Unclaimed || owner[copyOf[index]] != self) {
                    const auto made = static_cast<uint32_t>(m_Positions.size());
                    m_Positions.push_back(m_Positions[index]);
                    // Optional arrays grow only if they are in use, so each stays either empty or
                    // as long as the positions.
                    if (!m_Normals.empty()) m_Normals.push_back(m_Normals[index]);
                    if (!m_UVs.empty()) m_UVs.push_back(m_UVs[index]);
                    if (!m_BoneWeights.empty()) m_BoneWeights.push_back(m_BoneWeights[index]);
                    m_Colors.push_back(color);
                    owner.push_back(self);
                    copyOf.push_back(k_Unclaimed);
                    copyOf[index] = made;
                }
                index = copyOf[index];
                split = true;
                continue;
            }
            m_Colors[index] = color;
        }
    }
    if (split) {
        DropCoarse();
        // 65536 vertices still fit, as the last index is then 65535; one more needs the wider
        // format.
        if (m_Positions.size() > k_MaxShortIndexVertices) m_IndexFormat = IndexFormat::UInt32;
    }
    Touch();
}

bool Mesh::SetBoneWeights(std::span<const BoneWeight> weights) {
    if (!LengthFits(weights.size(), "bone weights")) return false;
    m_BoneWeights.assign(weights.begin(), weights.end());
    Touch();
    return true;
}

void Mesh::SetBindPoses(std::span<const Mat4> bindPoses) {
    m_BindPoses.assign(bindPoses.begin(), bindPoses.end());
    Touch();
}

bool Mesh::SetIndexFormat(IndexFormat format) {
    if (format == IndexFormat::UInt16) {
        for (const SubMesh& sub : m_SubMeshes) {
            // The empty test comes first because max_element of an empty range gives an end
            // iterator, which must not be read.
            if (!sub.indices.empty() && *std::max_element(sub.indices.begin(), sub.indices.end()) > k_MaxIndex16) {
                LogWarning("Mesh '{}': holds indices above 65535, stays at 32 bits", m_Name);
                return false;
            }
        }
    }
    m_IndexFormat = format;
    Touch();
    return true;
}

void Mesh::SetSubMeshCount(int count) {
    DropCoarse();
    m_SubMeshes.resize(static_cast<size_t>(std::max(count, 0)));
    Touch();
}

bool Mesh::SetIndices(std::span<const uint32_t> indices, MeshTopology topology, int subMesh) {
    const size_t perPrimitive = topology == MeshTopology::Triangles ? 3 : 2;
    if (subMesh < 0) {
        LogWarning("Mesh '{}': submesh {} refused", m_Name, subMesh);
        return false;
    }
    if (indices.size() % perPrimitive != 0) {
        LogWarning("Mesh '{}': {} indices do not make whole primitives, refused", m_Name, indices.size());
        return false;
    }
    // Everything is checked before the mesh is touched, so a refused list leaves even the submesh
    // count as it was. An empty list passes and empties the submesh.
    const uint32_t limit = static_cast<uint32_t>(m_Positions.size());
    for (uint32_t index : indices) {
        if (index >= limit) {
            LogWarning("Mesh '{}': index {} outside {} vertices, refused", m_Name, index, limit);
            return false;
        }
        if (m_IndexFormat == IndexFormat::UInt16 && index > k_MaxIndex16) {
            LogWarning("Mesh '{}': index {} needs 32-bit indices, refused", m_Name, index);
            return false;
        }
    }
    if (static_cast<size_t>(subMesh) >= m_SubMeshes.size()) m_SubMeshes.resize(static_cast<size_t>(subMesh) + 1);
    DropCoarse();
    SubMesh& sub = m_SubMeshes[static_cast<size_t>(subMesh)];
    sub.indices.assign(indices.begin(), indices.end());
    sub.topology = topology;
    Touch();
    return true;
}

const SubMesh& Mesh::GetSubMesh(int subMesh) const {
    if (subMesh < 0 || static_cast<size_t>(subMesh) >= m_SubMeshes.size()) return k_EmptySubMesh;
    return m_SubMeshes[static_cast<size_t>(subMesh)];
}

void Mesh::DropCoarse() {
    // A cell of 0 means that no submesh holds a coarse list, so there is nothing to clear.
    if (m_CoarseCell == 0.0f) return;
    for (SubMesh& sub : m_SubMeshes) sub.coarse.clear();
    m_CoarseCell = 0.0f;
}

bool Mesh::SetCoarse(float cell, std::vector<std::vector<uint32_t>> lists) {
    // Written as a negated comparison so that a cell that is not a number is refused too.
    if (!(cell > 0.0f) || lists.size() != m_SubMeshes.size()) {
        LogWarning("Mesh '{}': {} coarse lists of {} m for {} submeshes, refused", m_Name, lists.size(), cell,
                   m_SubMeshes.size());
        return false;
    }
    const auto limit = static_cast<uint32_t>(m_Positions.size());
    for (size_t s = 0; s < lists.size(); ++s) {
        const std::vector<uint32_t>& list = lists[s];
        // An empty list is accepted for any topology, which lets a submesh of lines go without a
        // coarse version.
        const bool shape = list.size() % 3 == 0 && (list.empty() || m_SubMeshes[s].topology == MeshTopology::Triangles);
        const bool inside = std::all_of(list.begin(), list.end(), [limit](uint32_t i) { return i < limit; });
        if (!shape || !inside) {
            LogWarning("Mesh '{}': coarse list of submesh {} refused", m_Name, s);
            return false;
        }
    }
    // Moved only after every list has passed, so a refusal never leaves some submeshes with new
    // lists and others with old ones.
    for (size_t s = 0; s < lists.size(); ++s) m_SubMeshes[s].coarse = std::move(lists[s]);
    m_CoarseCell = cell;
    Touch();
    return true;
}

int Mesh::TriangleCount() const {
    size_t count = 0;
    for (const SubMesh& sub : m_SubMeshes) {
        if (sub.topology == MeshTopology::Triangles) count += sub.indices.size() / 3;
    }
    return static_cast<int>(count);
}

void Mesh::RecalculateBounds() {
    if (m_Positions.empty()) {
        m_Bounds = {};
        return;
    }
    // Starts from a real vertex, not from zero, so that a mesh far from its origin does not get a
    // box stretched back to it.
    Vec3 lo = m_Positions.front();
    Vec3 hi = lo;
    for (const Vec3& p : m_Positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    m_Bounds = Bounds::FromMinMax(lo, hi);
}

// Vertices are joined by index, not by position. Copies made by PaintSubMeshes gather faces from
// their own submesh alone, so calling this after painting leaves a shading seam between submeshes;
// calling it before keeps them smooth.
void Mesh::RecalculateNormals() {
    std::vector<Vec3> normals(m_Positions.size(), Vec3(0.0f));
    for (const SubMesh& sub : m_SubMeshes) {
        if (sub.topology != MeshTopology::Triangles) continue;
        for (size_t i = 0; i + 2 < sub.indices.size(); i += 3) {
            const uint32_t a = sub.indices[i];
            const uint32_t b = sub.indices[i + 1];
            const uint32_t c = sub.indices[i + 2];
            // The cross product's length is twice the area, which is the weight we want.
            const Vec3 face = glm::cross(m_Positions[b] - m_Positions[a], m_Positions[c] - m_Positions[a]);
            normals[a] += face;
            normals[b] += face;
            normals[c] += face;
        }
    }
    for (Vec3& n : normals) n = Normalized(n);
    m_Normals = std::move(normals);
    Touch();
}

}  // namespace eng
