/*
 * Computes the two unit meshes on first request and afterwards returns the cached pointer, so belt
 * kits share one copy of each. Both builders fill parallel lists of positions, normals and texture
 * coordinates, add triangles by index through Tri, and hand the lists to Finish. The three vertex
 * lists must grow together, because one index addresses all of them.
 */
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/render/Mesh.h"
#include "game/player/BeltKit.h"

namespace qm {

namespace {

constexpr int k_CylinderSides = 20;  // enough for pieces a few centimetres across

// Appends a triangle wound so that its face points along `outward`.
void Tri(std::vector<uint32_t>& list, const std::vector<eng::Vec3>& p, uint32_t a, uint32_t b, uint32_t c,
         eng::Vec3 outward) {
    // The cross product's sign tells the winding. For (0,0,0), (1,0,0), (0,1,0) it is (0,0,1): an
    // outward of +z keeps the order, and -z swaps b and c. Callers can therefore list corners
    // either way round.
    const eng::Vec3 face = eng::Cross(p[b] - p[a], p[c] - p[a]);
    if (eng::Dot(face, outward) >= 0.0f) {
        list.insert(list.end(), {a, b, c});
    } else {
        list.insert(list.end(), {a, c, b});
    }
}

std::shared_ptr<eng::Mesh> Finish(const char* name, const std::vector<eng::Vec3>& positions,
                                  const std::vector<eng::Vec3>& normals, const std::vector<eng::Vec2>& uvs,
                                  const std::vector<uint32_t>& triangles) {
    auto mesh = eng::Mesh::Create(name);
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetUVs(uvs);
    mesh->SetTriangles(triangles);
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace

std::shared_ptr<eng::Mesh> BeltKit::s_Cube;
std::shared_ptr<eng::Mesh> BeltKit::s_Cylinder;

std::shared_ptr<eng::Mesh> BeltKit::UnitCube() {
    if (s_Cube) return s_Cube;
    std::vector<eng::Vec3> positions;
    std::vector<eng::Vec3> normals;
    std::vector<eng::Vec2> uvs;
    std::vector<uint32_t> triangles;
    // Each face has its own four corners, so its normal stays flat.
    const std::array<eng::Vec3, 6> faces = {eng::Vec3(1, 0, 0),  eng::Vec3(-1, 0, 0), eng::Vec3(0, 1, 0),
                                            eng::Vec3(0, -1, 0), eng::Vec3(0, 0, 1),  eng::Vec3(0, 0, -1)};
    for (const eng::Vec3& n : faces) {
        // u must not be parallel to n, or the cross product below would be zero and the face would
        // collapse into a line. The top and bottom faces therefore take x instead of y.
        const eng::Vec3 u = std::abs(n.y) > 0.5f ? eng::Vec3(1, 0, 0) : eng::Vec3(0, 1, 0);
        const eng::Vec3 v = eng::Cross(n, u);
        const auto first = static_cast<uint32_t>(positions.size());
        for (int corner = 0; corner < 4; ++corner) {
            // Bit 0 picks the side along u and bit 1 the side along v, so corners 0 and 3 are
            // diagonal. The two triangles below, 0-1-3 and 0-3-2, share that diagonal.
            const float su = (corner & 1) != 0 ? 0.5f : -0.5f;
            const float sv = (corner & 2) != 0 ? 0.5f : -0.5f;
            // For n = (1,0,0), u is y and v is z, so corner 3 lands at (0.5, 0.5, 0.5). The six
            // faces give 24 vertices.
            positions.push_back(n * 0.5f + u * su + v * sv);
            normals.push_back(n);
            uvs.emplace_back(su + 0.5f, sv + 0.5f);
        }
        Tri(triangles, positions, first, first + 1, first + 3, n);
        Tri(triangles, positions, first, first + 3, first + 2, n);
    }
    s_Cube = Finish("Cube", positions, normals, uvs, triangles);
    return s_Cube;
}

std::shared_ptr<eng::Mesh> BeltKit::UnitCylinder() {
    if (s_Cylinder) return s_Cylinder;
    std::vector<eng::Vec3> positions;
    std::vector<eng::Vec3> normals;
    std::vector<eng::Vec2> uvs;
    std::vector<uint32_t> triangles;
    constexpr float radius = 0.5f;
    constexpr float half = 1.0f;  // the unit cylinder is two units tall
    // The side: one ring at each end, the seam doubled for its texture.
    for (int i = 0; i <= k_CylinderSides; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / k_CylinderSides;
        const eng::Vec3 n(std::cos(a), 0.0f, std::sin(a));
        // Runs from 0 to 1 inclusive. The last pair lies where the first does but has u = 1, so
        // the final panel does not run the texture backwards from 0.95 to 0.
        const float u = static_cast<float>(i) / k_CylinderSides;
        positions.push_back(n * radius - eng::Vec3(0, half, 0));
        normals.push_back(n);
        uvs.emplace_back(u, 0.0f);
        positions.push_back(n * radius + eng::Vec3(0, half, 0));
        normals.push_back(n);
        uvs.emplace_back(u, 1.0f);
    }
    for (int i = 0; i < k_CylinderSides; ++i) {
        // Vertices come in bottom and top pairs, so a and a + 1 are one edge of the panel and a +
        // 2 and a + 3 the next. At i = 19 the indices are 38 to 41, the last side vertices, so no
        // wrap is needed.
        const auto a = static_cast<uint32_t>(2 * i);
        // The sum points out through the middle of the panel. Tri uses only the sign, so it need
        // not be normalised.
        const eng::Vec3 out = normals[a] + normals[a + 2];
        Tri(triangles, positions, a, a + 1, a + 3, out);
        Tri(triangles, positions, a, a + 3, a + 2, out);
    }
    // The two caps, each a fan about its centre.
    for (const float side : {-1.0f, 1.0f}) {
        // The caps have their own vertices, as the side's normals point outward and sharing them
        // would blur the rim's shading. The centres fall at indices 42 and 63.
        const eng::Vec3 n(0.0f, side, 0.0f);
        const auto centre = static_cast<uint32_t>(positions.size());
        positions.push_back(n * half);
        normals.push_back(n);
        uvs.emplace_back(0.5f, 0.5f);
        for (int i = 0; i < k_CylinderSides; ++i) {
            const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / k_CylinderSides;
            positions.emplace_back(std::cos(a) * radius, side * half, std::sin(a) * radius);
            normals.push_back(n);
            uvs.emplace_back(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
        }
        for (int i = 0; i < k_CylinderSides; ++i) {
            const uint32_t a = centre + 1 + static_cast<uint32_t>(i);
            // The rim is not doubled, so the last triangle wraps: at i = 19, b is again the first
            // rim vertex.
            const uint32_t b = centre + 1 + static_cast<uint32_t>((i + 1) % k_CylinderSides);
            Tri(triangles, positions, centre, a, b, n);
        }
    }
    s_Cylinder = Finish("Cylinder", positions, normals, uvs, triangles);
    return s_Cylinder;
}

}  // namespace qm
