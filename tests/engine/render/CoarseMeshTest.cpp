// The far and shadow copy of a mesh: fewer triangles over the mesh's own vertices, never a folded
// one, and the shape kept to within a cube; a mesh already coarser than the cubes stays as it is.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/render/CoarseMesh.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderFixture.h"

namespace eng {
namespace {

// A square sheet of n x n quads of side `size`, in the xz plane, as two submeshes (left and right half).
std::shared_ptr<Mesh> Sheet(int n, float size) {
    auto mesh = Mesh::Create("Sheet");
    std::vector<Vec3> positions;
    for (int z = 0; z <= n; ++z) {
        for (int x = 0; x <= n; ++x) positions.emplace_back(size * x / n, 0.0f, size * z / n);
    }
    mesh->SetIndexFormat(IndexFormat::UInt32);
    mesh->SetVertices(positions);
    std::vector<uint32_t> halves[2];
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            const auto at = [n](int i, int j) { return static_cast<uint32_t>(j * (n + 1) + i); };
            halves[x < n / 2 ? 0 : 1].insert(
                halves[x < n / 2 ? 0 : 1].end(),
                {at(x, z), at(x, z + 1), at(x + 1, z + 1), at(x, z), at(x + 1, z + 1), at(x + 1, z)});
        }
    }
    mesh->SetTriangles(halves[0], 0);
    mesh->SetTriangles(halves[1], 1);
    mesh->RecalculateBounds();
    return mesh;
}

TEST(CoarseMeshTest, CubesTakeTrianglesAwayAndKeepTheShape) {
    struct Case {
        const char* name;
        int quads;
        float cell;  // m
        bool fewer;
    };
    const Case cases[] = {
        {"a fine sheet", 100, 0.04f, true},                    // 1 cm quads in 4 cm cubes
        {"a sheet coarser than its cubes", 10, 0.04f, false},  // 10 cm quads
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mesh = Sheet(c.quads, 1.0f);
        const std::vector<std::vector<uint32_t>> lists = CoarseTriangles(*mesh, c.cell);
        ASSERT_EQ(lists.size(), 2u);
        size_t kept = 0;
        Vec3 lo(1e9f), hi(-1e9f);
        for (const std::vector<uint32_t>& list : lists) {
            ASSERT_EQ(list.size() % 3, 0u);
            kept += list.size() / 3;
            for (size_t i = 0; i < list.size(); i += 3) {
                EXPECT_TRUE(list[i] != list[i + 1] && list[i + 1] != list[i + 2] && list[i] != list[i + 2]);
                for (size_t k = 0; k < 3; ++k) {
                    ASSERT_LT(list[i + k], static_cast<uint32_t>(mesh->VertexCount()));
                    lo = glm::min(lo, mesh->Vertices()[list[i + k]]);
                    hi = glm::max(hi, mesh->Vertices()[list[i + k]]);
                }
            }
        }
        const size_t all = static_cast<size_t>(mesh->TriangleCount());
        if (c.fewer) {
            EXPECT_LT(kept, all / 4);
        } else {
            EXPECT_EQ(kept, all);
        }
        // The sheet still reaches its edges, to within a cube.
        EXPECT_LE(lo.x, c.cell);
        EXPECT_LE(lo.z, c.cell);
        EXPECT_GE(hi.x, 1.0f - c.cell);
        EXPECT_GE(hi.z, 1.0f - c.cell);
    }
}

TEST(CoarseMeshTest, OnlyABigMeshGetsCoarseListsAndAnEditDropsThem) {
    EXPECT_FALSE(Coarsen(*Sheet(10, 1.0f)));  // 200 triangles: not worth a second list
    const auto mesh = Sheet(100, 1.0f);
    ASSERT_TRUE(Coarsen(*mesh));
    EXPECT_GT(mesh->CoarseCell(), 0.0f);
    EXPECT_FALSE(mesh->GetSubMesh(1).coarse.empty());
    const Mesh copy(*mesh);
    EXPECT_EQ(copy.CoarseCell(), mesh->CoarseCell());
    EXPECT_EQ(copy.GetSubMesh(0).coarse, mesh->GetSubMesh(0).coarse);

    const std::vector<uint32_t> one{0, 1, 2};
    mesh->SetTriangles(one, 0);
    EXPECT_EQ(mesh->CoarseCell(), 0.0f);
    EXPECT_TRUE(mesh->GetSubMesh(1).coarse.empty());
}

TEST(CoarseMeshTest, ListsThatDoNotFitTheMeshAreRefused) {
    const auto mesh = Sheet(4, 1.0f);
    const uint32_t past = static_cast<uint32_t>(mesh->VertexCount());
    struct Case {
        const char* name;
        float cell;
        std::vector<std::vector<uint32_t>> lists;
    };
    const Case cases[] = {
        {"one list for two submeshes", 0.1f, {{0, 1, 2}}},
        {"half a triangle", 0.1f, {{0, 1}, {}}},
        {"a vertex past the end", 0.1f, {{0, 1, past}, {}}},
        {"no cube size", 0.0f, {{0, 1, 2}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(mesh->SetCoarse(c.cell, c.lists));
        EXPECT_EQ(mesh->CoarseCell(), 0.0f);
    }
    EXPECT_TRUE(mesh->SetCoarse(0.1f, {{0, 1, 2}, {}}));
}

// Near by, the mesh draws its own triangles; once a cube of the coarse lists would cover less than
// about a pixel, the coarse ones, and a part that folded away entirely costs no call.
using CoarseDrawTest = test::RenderTest;

TEST_F(CoarseDrawTest, AFarMeshDrawsItsCoarseTriangles) {
    const std::shared_ptr<Mesh> cube = Cube(1.0f);
    const std::vector<uint32_t>& all = cube->GetSubMesh(0).indices;
    auto mesh = Mesh::Create("Parts");
    mesh->SetVertices(cube->Vertices());
    mesh->SetTriangles(std::span(all).first(18), 0);
    mesh->SetTriangles(std::span(all).subspan(18), 1);
    mesh->RecalculateBounds();
    // Two of the first part's six triangles stay; the second part folds away.
    ASSERT_TRUE(mesh->SetCoarse(1.0f, {std::vector<uint32_t>(all.begin(), all.begin() + 6), {}}));
    MeshRenderer& parts = MakeObject("Parts", mesh, Unlit(Color::White()));
    parts.SetMaterials({Unlit(Color::White()), Unlit(Color::Black())});
    struct Case {
        float distance;  // m
        int calls;
        int triangles;
    };
    // A 32 px picture with a 60 degree field holds about 28 px a radian: a 1 m cube looks 1.5 px
    // across from about 18 m.
    const Case cases[] = {{5.0f, 2, 12}, {40.0f, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        parts.GetTransform().SetPosition({0.0f, 0.0f, c.distance - 5.0f});
        Camera& camera = MakeCamera();
        Draw(camera);
        EXPECT_EQ(camera.LastStats().drawCalls, c.calls);
        EXPECT_EQ(camera.LastStats().triangles, c.triangles);
    }
}

}  // namespace
}  // namespace eng
