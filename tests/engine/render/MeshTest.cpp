// Mesh data checks that keep bad input out of the draw: wrong lengths, indices outside the vertices
// or the index format, and half primitives are refused and leave the mesh as it was.

#include <gtest/gtest.h>

#include <array>

#include "engine/render/Mesh.h"
#include "engine/system/Log.h"

namespace eng::test {
namespace {

std::vector<Vec3> Points(size_t n) {
    std::vector<Vec3> points(n);
    for (size_t i = 0; i < n; ++i) points[i] = Vec3(static_cast<float>(i), 0.0f, static_cast<float>(i % 7));
    return points;
}

TEST(MeshTest, BadIndicesAreRefusedAndChangeNothing) {
    LogCapture log;
    Mesh mesh("Bad");
    mesh.SetVertices(Points(4));
    const std::array<uint32_t, 3> good = {0, 1, 2};
    ASSERT_TRUE(mesh.SetTriangles(good));
    const uint64_t version = mesh.Version();

    const std::array<uint32_t, 3> outside = {0, 1, 4};
    const std::array<uint32_t, 4> partial = {0, 1, 2, 3};
    const std::array<uint32_t, 3> lineless = {0, 1, 2};
    EXPECT_FALSE(mesh.SetTriangles(outside));
    EXPECT_FALSE(mesh.SetTriangles(partial));
    EXPECT_FALSE(mesh.SetIndices(lineless, MeshTopology::Lines));
    EXPECT_FALSE(mesh.SetTriangles(good, -1));
    EXPECT_EQ(mesh.Version(), version);
    EXPECT_EQ(mesh.GetSubMesh(0).indices, std::vector<uint32_t>(good.begin(), good.end()));
    EXPECT_EQ(log.Count("refused"), 4);
}

TEST(MeshTest, SixteenBitIndicesStopAt65535) {
    LogCapture log;
    Mesh mesh("Big");
    mesh.SetVertices(Points(70000));
    const std::array<uint32_t, 3> high = {0, 1, 69999};
    EXPECT_FALSE(mesh.SetTriangles(high));
    ASSERT_TRUE(mesh.SetIndexFormat(IndexFormat::UInt32));
    ASSERT_TRUE(mesh.SetTriangles(high));
    EXPECT_FALSE(mesh.SetIndexFormat(IndexFormat::UInt16));  // would cut the index short
    EXPECT_EQ(mesh.GetIndexFormat(), IndexFormat::UInt32);
}

TEST(MeshTest, ArraysOfTheWrongLengthAreRefused) {
    LogCapture log;
    Mesh mesh("Arrays");
    mesh.SetVertices(Points(3));
    EXPECT_FALSE(mesh.SetNormals(Points(2)));
    EXPECT_FALSE(mesh.SetColors(std::vector<Color32>(4)));
    EXPECT_FALSE(mesh.SetBoneWeights(std::vector<BoneWeight>(1)));
    EXPECT_TRUE(mesh.SetUVs(std::vector<Vec2>(3)));
    EXPECT_TRUE(mesh.Normals().empty());
}

TEST(MeshTest, NormalsPointOutOfFrontFacesAndBoundsHoldEveryVertex) {
    Mesh mesh("Face");
    // Clockwise seen from -z: (b - a) x (c - a) points to -z.
    const std::array<Vec3, 3> positions = {Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(1, 0, 0)};
    mesh.SetVertices(positions);
    const std::array<uint32_t, 3> triangle = {0, 1, 2};
    mesh.SetTriangles(triangle);
    mesh.RecalculateNormals();
    mesh.RecalculateBounds();
    for (const Vec3& n : mesh.Normals()) EXPECT_LT(Distance(n, Vec3(0, 0, -1)), 1e-6f);
    EXPECT_EQ(mesh.GetBounds().Min(), Vec3(0, 0, 0));
    EXPECT_EQ(mesh.GetBounds().Max(), Vec3(1, 1, 0));
}

TEST(MeshTest, ACopyTakesTheDataAndChangesApart) {
    Mesh mesh("Original");
    mesh.SetVertices(Points(3));
    const std::array<uint32_t, 3> triangle = {0, 1, 2};
    mesh.SetTriangles(triangle);
    Mesh copy(mesh);
    copy.SetVertices(Points(5));
    EXPECT_EQ(mesh.VertexCount(), 3);
    EXPECT_EQ(copy.GetSubMesh(0).indices.size(), 3u);
}

TEST(MeshTest, PaintingGivesEachSubmeshItsOwnColourUpToItsEdge) {
    // Two triangles sharing an edge (vertices 1 and 2), each its own submesh, and a third submesh
    // past the colours given that reuses vertex 0.
    Mesh mesh;
    mesh.SetVertices(Points(4));
    mesh.SetNormals(std::vector<Vec3>(4, Vec3(0, 1, 0)));
    mesh.SetSubMeshCount(3);
    const std::array<uint32_t, 3> a = {0, 1, 2};
    const std::array<uint32_t, 3> b = {1, 3, 2};
    const std::array<uint32_t, 3> c = {0, 3, 1};
    ASSERT_TRUE(mesh.SetTriangles(a, 0));
    ASSERT_TRUE(mesh.SetTriangles(b, 1));
    ASSERT_TRUE(mesh.SetTriangles(c, 2));
    const std::array<Color32, 2> paint = {Color32{200, 10, 10, 30}, Color32{10, 200, 10, 90}};
    mesh.PaintSubMeshes(paint);
    const std::array<Color32, 3> want = {paint[0], paint[1], Color32{255, 255, 255, 255}};
    const std::array<const std::array<uint32_t, 3>*, 3> before = {&a, &b, &c};
    ASSERT_EQ(mesh.Colors().size(), static_cast<size_t>(mesh.VertexCount()));
    ASSERT_EQ(mesh.Normals().size(), static_cast<size_t>(mesh.VertexCount()));
    for (int s = 0; s < 3; ++s) {
        const std::vector<uint32_t>& indices = mesh.GetSubMesh(s).indices;
        ASSERT_EQ(indices.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(mesh.Colors()[indices[k]], want[static_cast<size_t>(s)]) << "submesh " << s;
            // The same place as before, wherever the vertex now is.
            EXPECT_EQ(mesh.Vertices()[indices[k]], Points(4)[(*before[static_cast<size_t>(s)])[k]]);
        }
    }
    // 1 and 2 copied for the second; 0, 3 and 1 for the third.
    EXPECT_EQ(mesh.VertexCount(), 4 + 2 + 3);
}

}  // namespace
}  // namespace eng::test
