#include "engine/render/CoarseMesh.h"

#include <cmath>
#include <limits>
#include <unordered_map>

#include "engine/render/Mesh.h"

namespace eng {

namespace {

constexpr float k_Cell = 0.03f;           // m; about a texel of the sun's shadow map
constexpr int k_MinTriangles = 1000;      // below this a mesh costs too little to be worth a second list
constexpr double k_MinSaving = 0.25;      // share of the triangles the cubes must take away
constexpr int64_t k_CellRange = 1 << 20;  // cubes per axis on each side of the origin that a key holds

constexpr uint32_t k_Unset = std::numeric_limits<uint32_t>::max();

// The cube of a point as one number, or none for a point too far out or not finite.
bool CubeKey(Vec3 p, float cell, uint64_t& key) {
    uint64_t packed = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const float at = std::floor(p[axis] / cell);
        if (!(std::fabs(at) < static_cast<float>(k_CellRange))) return false;
        const auto index = static_cast<uint64_t>(static_cast<int64_t>(at) + k_CellRange);
        packed = (packed << 21) | (index & ((1u << 21) - 1));
    }
    key = packed;
    return true;
}

}  // namespace

std::vector<std::vector<uint32_t>> CoarseTriangles(const Mesh& mesh, float cell) {
    std::vector<std::vector<uint32_t>> lists(static_cast<size_t>(mesh.SubMeshCount()));
    if (!(cell > 0.0f) || !std::isfinite(cell)) return {};
    const std::vector<Vec3>& positions = mesh.Vertices();
    // Each vertex's stand-in, found on first use so that cubes are shared by every submesh.
    std::vector<uint32_t> standIn(positions.size(), k_Unset);
    std::unordered_map<uint64_t, uint32_t> firstInCube;
    const auto standInOf = [&](uint32_t v) {
        if (standIn[v] != k_Unset) return standIn[v];
        uint64_t key = 0;
        standIn[v] = CubeKey(positions[v], cell, key) ? firstInCube.try_emplace(key, v).first->second : v;
        return standIn[v];
    };
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
        const SubMesh& sub = mesh.GetSubMesh(s);
        if (sub.topology != MeshTopology::Triangles) continue;
        std::vector<uint32_t>& out = lists[static_cast<size_t>(s)];
        for (size_t i = 0; i + 2 < sub.indices.size(); i += 3) {
            const uint32_t a = standInOf(sub.indices[i]);
            const uint32_t b = standInOf(sub.indices[i + 1]);
            const uint32_t c = standInOf(sub.indices[i + 2]);
            if (a == b || b == c || a == c) continue;
            out.insert(out.end(), {a, b, c});
        }
    }
    return lists;
}

bool Coarsen(Mesh& mesh) {
    if (mesh.CoarseCell() > 0.0f) return true;
    const int triangles = mesh.TriangleCount();
    if (triangles < k_MinTriangles) return false;
    std::vector<std::vector<uint32_t>> lists = CoarseTriangles(mesh, k_Cell);
    size_t kept = 0;
    for (const std::vector<uint32_t>& list : lists) kept += list.size() / 3;
    if (static_cast<double>(kept) > (1.0 - k_MinSaving) * triangles) return false;
    return mesh.SetCoarse(k_Cell, std::move(lists));
}

}  // namespace eng
