#include "content/GhostHandMesh.h"

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/render/Mesh.h"

namespace qm {
namespace {

struct Part {
    eng::Vec3 centre;  // m, right hand; the left mirrors x
    eng::Vec3 size;    // m
};

// A right hand about 19 cm from wrist to fingertip.
constexpr std::array<Part, 6> k_Parts = {{
    {{0.0f, 0.0f, 0.045f}, {0.085f, 0.028f, 0.09f}},     // palm
    {{-0.03f, 0.0f, 0.125f}, {0.018f, 0.018f, 0.07f}},   // index
    {{-0.01f, 0.0f, 0.13f}, {0.018f, 0.018f, 0.08f}},    // middle
    {{0.01f, 0.0f, 0.125f}, {0.018f, 0.018f, 0.07f}},    // ring
    {{0.03f, 0.0f, 0.115f}, {0.016f, 0.016f, 0.055f}},   // little
    {{-0.055f, -0.005f, 0.05f}, {0.02f, 0.02f, 0.06f}},  // thumb
}};

// Only the box's place mirrors for the left hand; a box is its own mirror image.
void AddBox(const Part& part, float mirror, std::vector<eng::Vec3>& positions, std::vector<eng::Vec3>& normals,
            std::vector<uint32_t>& triangles) {
    const eng::Vec3 c{part.centre.x * mirror, part.centre.y, part.centre.z};
    const eng::Vec3 h = part.size * 0.5f;
    // Each face: its outward normal and two edges whose cross product is that normal.
    const std::array<std::array<eng::Vec3, 3>, 6> faces = {{
        {eng::k_Right, eng::k_Up, eng::k_Forward},
        {-eng::k_Right, eng::k_Forward, eng::k_Up},
        {eng::k_Up, eng::k_Forward, eng::k_Right},
        {-eng::k_Up, eng::k_Right, eng::k_Forward},
        {eng::k_Forward, eng::k_Right, eng::k_Up},
        {-eng::k_Forward, eng::k_Up, eng::k_Right},
    }};
    for (const auto& face : faces) {
        const eng::Vec3 n = face[0];
        const eng::Vec3 u = face[1];
        const eng::Vec3 v = face[2];
        const auto base = static_cast<uint32_t>(positions.size());
        const eng::Vec3 centre = c + n * h;
        const eng::Vec3 du = u * h;
        const eng::Vec3 dv = v * h;
        positions.push_back(centre - du - dv);
        positions.push_back(centre + du - dv);
        positions.push_back(centre + du + dv);
        positions.push_back(centre - du + dv);
        for (int i = 0; i < 4; ++i) normals.push_back(n);
        // Each face's edges cross along its normal, which the renderer takes as the front.
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

std::shared_ptr<eng::Mesh> Build(bool left) {
    std::vector<eng::Vec3> positions;
    std::vector<eng::Vec3> normals;
    std::vector<uint32_t> triangles;
    const float mirror = left ? -1.0f : 1.0f;
    for (const Part& part : k_Parts) AddBox(part, mirror, positions, normals, triangles);
    auto mesh = eng::Mesh::Create(left ? "GhostHandLeft" : "GhostHandRight");
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetTriangles(triangles);
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace

std::shared_ptr<eng::Mesh> GhostHandMesh(bool left) {
    static const std::shared_ptr<eng::Mesh> k_Left = Build(true);
    static const std::shared_ptr<eng::Mesh> k_Right = Build(false);
    return left ? k_Left : k_Right;
}

}  // namespace qm
