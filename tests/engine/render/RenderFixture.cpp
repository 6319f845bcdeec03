#include "engine/render/RenderFixture.h"

#include <array>

namespace eng::test {

std::shared_ptr<Mesh> RenderTest::Quad(float size, bool flipped) {
    const float h = size * 0.5f;
    auto mesh = Mesh::Create("Quad");
    const std::array<Vec3, 4> positions = {Vec3(-h, -h, 0), Vec3(-h, h, 0), Vec3(h, h, 0), Vec3(h, -h, 0)};
    const std::array<Vec3, 4> normals = {Vec3(0, 0, -1), Vec3(0, 0, -1), Vec3(0, 0, -1), Vec3(0, 0, -1)};
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    // Clockwise seen from -z: (b - a) x (c - a) points to -z, towards the viewer.
    const std::array<uint32_t, 6> front = {0, 1, 2, 0, 2, 3};
    const std::array<uint32_t, 6> back = {0, 2, 1, 0, 3, 2};
    mesh->SetTriangles(flipped ? std::span<const uint32_t>(back) : std::span<const uint32_t>(front));
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<Mesh> RenderTest::Cube(float size) {
    const float h = size * 0.5f;
    auto mesh = Mesh::Create("Cube");
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<uint32_t> indices;
    // Each face: the normal n and two axes u, v with u x v = n, so corners wind clockwise from outside.
    const Vec3 axes[6][3] = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                             {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                             {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    for (const auto& face : axes) {
        const Vec3 n = face[0];
        const Vec3 u = face[1];
        const Vec3 v = face[2];
        const auto base = static_cast<uint32_t>(positions.size());
        for (const Vec2& c : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)}) {
            positions.push_back((n + u * c.x + v * c.y) * h);
            normals.push_back(n);
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
    }
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetTriangles(indices);
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace eng::test
