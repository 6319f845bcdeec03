#include "game/body/mesh/MannequinMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/Mesh.h"

namespace qm {
namespace {

using eng::Vec3;

constexpr int k_Columns = MannequinMesh::Sides + 1;
constexpr int k_GridVertices = (MannequinMesh::Rings + 1) * k_Columns;  // 315

// A straight round limb from y = 0 to 1 of radius 0.1.
SegmentProfile Limb(bool closeStart, bool closeEnd) {
    return SegmentProfile(closeStart, closeEnd, {{0.0f, 0.1f, 0.1f}, {1.0f, 0.1f, 0.1f}});
}

// The grid vertex of ring i and column j, as the segment lays them out first.
Vec3 GridPoint(const eng::Mesh& mesh, int i, int j) { return mesh.Vertices()[static_cast<size_t>(i * k_Columns + j)]; }

Vec3 FaceNormal(const eng::Mesh& mesh, int sub, size_t t) {
    const auto& idx = mesh.GetSubMesh(sub).indices;
    const Vec3 a = mesh.Vertices()[idx[t * 3]], b = mesh.Vertices()[idx[t * 3 + 1]],
               c = mesh.Vertices()[idx[t * 3 + 2]];
    return eng::Cross(b - a, c - a);
}

TEST(SegmentProfileTest, SamplesHoldAtTheEndsAndEaseBetweenKeys) {
    const SegmentProfile p(false, false, {{0.0f, 0.1f, 0.2f}, {1.0f, 0.3f, 0.4f}, {2.0f, 0.3f, 0.1f}});
    struct Case {
        float y, rx, rz;
    };
    // Eased: a quarter of the way gives 0.156 of the change, half of it half.
    const Case cases[] = {{-1.0f, 0.1f, 0.2f}, {0.0f, 0.1f, 0.2f},  {0.25f, 0.13125f, 0.23125f}, {0.5f, 0.2f, 0.3f},
                          {1.0f, 0.3f, 0.4f},  {1.5f, 0.3f, 0.25f}, {2.0f, 0.3f, 0.1f},          {5.0f, 0.3f, 0.1f}};
    for (const Case& c : cases) {
        float rx = 0.0f, rz = 0.0f;
        p.Sample(c.y, rx, rz);
        EXPECT_NEAR(rx, c.rx, 1e-5f) << "y " << c.y;
        EXPECT_NEAR(rz, c.rz, 1e-5f) << "y " << c.y;
    }
    float rx = 1.0f, rz = 1.0f;
    SegmentProfile().Sample(0.5f, rx, rz);
    EXPECT_EQ(rx, 0.0f);
    EXPECT_EQ(rz, 0.0f);
}

TEST(CutPlaneTest, NormalIsUnitOrZeroWhenTooShort) {
    EXPECT_NEAR(eng::Length(CutPlane(Vec3(0.0f), Vec3(0.0f, 3.0f, 4.0f)).normal), 1.0f, 1e-6f);
    EXPECT_EQ(CutPlane(Vec3(0.0f), Vec3(1e-6f, 0.0f, 0.0f)).normal, Vec3(0.0f));
    const CutPlane plane(Vec3(0.0f, 0.5f, 0.0f), Vec3(0.0f, 2.0f, 0.0f));
    EXPECT_NEAR(plane.Side(Vec3(3.0f, 0.75f, -1.0f)), 0.25f, 1e-6f);
}

// The plane x = 0.05 leaves the column at theta 0 (x = 0.1) wholly on its positive side and the
// column at theta pi (x = -0.1) wholly on its negative side.
TEST(MannequinMeshTest, WholeColumnsKeepOrCollapseBySide) {
    const CutPlane plane(Vec3(0.05f, 0.0f, 0.0f), Vec3(1.0f, 0.0f, 0.0f));
    const int positive = 0, negative = MannequinMesh::Sides / 2;
    struct Case {
        bool keepDistal;
        int column;
        float bottom, top;
    };
    const Case cases[] = {
        {false, negative, 0.0f, 1.0f},  // stump, negative side: full length
        {false, positive, 0.0f, 0.0f},  // stump, positive side: collapsed to its bottom
        {true, negative, 1.0f, 1.0f},   // piece, negative side: collapsed to its top
        {true, positive, 0.0f, 1.0f},   // piece, positive side: full length
    };
    for (const Case& c : cases) {
        auto mesh = MannequinMesh::Segment("Limb", Limb(false, false), plane, c.keepDistal, 0.32f);
        EXPECT_NEAR(GridPoint(*mesh, 0, c.column).y, c.bottom, 1e-5f) << c.keepDistal << " " << c.column;
        EXPECT_NEAR(GridPoint(*mesh, MannequinMesh::Rings, c.column).y, c.top, 1e-5f)
            << c.keepDistal << " " << c.column;
    }
}

TEST(MannequinMeshTest, ObliqueCutEndsOnThePlane) {
    const CutPlane plane(Vec3(0.0f, 0.5f, 0.0f), Vec3(0.3f, 1.0f, -0.2f));
    for (bool keepDistal : {false, true}) {
        auto mesh = MannequinMesh::Segment("Limb", Limb(true, true), plane, keepDistal, 0.32f);
        const int ring = keepDistal ? 0 : MannequinMesh::Rings;
        for (int j = 0; j < k_Columns; ++j) EXPECT_NEAR(plane.Side(GridPoint(*mesh, ring, j)), 0.0f, 1e-5f) << j;
        // Every kept vertex of the surface lies on the kept side.
        for (int i = 0; i < k_GridVertices; ++i) {
            const float side = plane.Side(mesh->Vertices()[static_cast<size_t>(i)]);
            if (keepDistal) {
                EXPECT_GE(side, -1e-5f);
            } else {
                EXPECT_LE(side, 1e-5f);
            }
        }
    }
}

TEST(MannequinMeshTest, CutsReplacePolesWithCaps) {
    struct Case {
        bool closeStart, closeEnd, cut, keepDistal;
        int vertices, skinTriangles, subMeshes;
    };
    constexpr int k_Cap = 3 * 21 + 1, k_Pole = 1;
    const Case cases[] = {
        {false, true, false, false, k_GridVertices + k_Pole, 580, 1},        // whole: top pole
        {false, true, true, false, k_GridVertices + k_Cap, 560, 3},          // stump: the cap, no top pole
        {true, true, true, false, k_GridVertices + k_Pole + k_Cap, 580, 3},  // stump keeps its bottom
        {true, false, true, true, k_GridVertices + k_Cap, 560, 3},           // piece: no bottom pole
        {true, true, true, true, k_GridVertices + k_Pole + k_Cap, 580, 3},   // piece keeps its top
    };
    const CutPlane plane(Vec3(0.0f, 0.4f, 0.0f), Vec3(0.2f, 1.0f, 0.0f));
    for (const Case& c : cases) {
        std::optional<CutPlane> cut;
        if (c.cut) cut = plane;
        auto mesh = MannequinMesh::Segment("Limb", Limb(c.closeStart, c.closeEnd), cut, c.keepDistal, 0.32f);
        SCOPED_TRACE(testing::Message() << c.closeStart << c.closeEnd << c.cut << c.keepDistal);
        EXPECT_EQ(mesh->VertexCount(), c.vertices);
        ASSERT_EQ(mesh->SubMeshCount(), c.subMeshes);
        EXPECT_EQ(mesh->GetSubMesh(0).indices.size() / 3, static_cast<size_t>(c.skinTriangles));
        if (c.subMeshes == 3) {
            EXPECT_EQ(mesh->GetSubMesh(1).indices.size() / 3, 40u);
            EXPECT_EQ(mesh->GetSubMesh(2).indices.size() / 3, 20u);
        }
    }
}

TEST(MannequinMeshTest, CapFacesTheCutAndHoldsBoneWithinItsFraction) {
    const CutPlane plane(Vec3(0.0f, 0.5f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
    for (bool keepDistal : {false, true}) {
        auto mesh = MannequinMesh::Segment("Limb", Limb(false, false), plane, keepDistal, 0.32f);
        const Vec3 facing = keepDistal ? -plane.normal : plane.normal;
        for (int sub : {1, 2}) {
            const size_t count = mesh->GetSubMesh(sub).indices.size() / 3;
            for (size_t t = 0; t < count; ++t) EXPECT_GT(eng::Dot(FaceNormal(*mesh, sub, t), facing), 0.0f);
        }
        // The bone disc reaches 0.32 of the radius and is lifted above the flesh.
        for (uint32_t index : mesh->GetSubMesh(2).indices) {
            const Vec3 v = mesh->Vertices()[index];
            EXPECT_LE(std::hypot(v.x, v.z), 0.1f * 0.32f + 1e-5f);
            EXPECT_GT(eng::Dot(v - plane.point, facing), 0.0f);
        }
    }
}

TEST(MannequinMeshTest, SkinFacesOutward) {
    const SegmentProfile p(true, true, {{-0.1f, 0.05f, 0.04f}, {0.2f, 0.09f, 0.07f}, {0.5f, 0.04f, 0.05f}});
    auto mesh = MannequinMesh::Segment("Thigh", p, std::nullopt, false, 0.32f);
    const size_t count = mesh->GetSubMesh(0).indices.size() / 3;
    for (size_t t = 0; t < count; ++t) {
        const auto& idx = mesh->GetSubMesh(0).indices;
        const Vec3 centre =
            (mesh->Vertices()[idx[t * 3]] + mesh->Vertices()[idx[t * 3 + 1]] + mesh->Vertices()[idx[t * 3 + 2]]) / 3.0f;
        // Out from the axis, and out of the ends for the poles.
        const Vec3 away = centre - Vec3(0.0f, std::clamp(centre.y, -0.05f, 0.45f), 0.0f);
        EXPECT_GT(eng::Dot(FaceNormal(*mesh, 0, t), away), 0.0f) << t;
    }
    // The analytic normals agree with the surface: on a circle of the profile they point out.
    const Vec3 n = MannequinMesh::SurfaceNormal(p, 0.2f, 0.0f);
    EXPECT_NEAR(n.x, 1.0f, 1e-3f);
}

TEST(MannequinMeshTest, CapsuleEndsAreDomedBeyondItsLength) {
    auto mesh = MannequinMesh::Capsule("Finger", 0.04f, 0.01f, 0.008f);
    EXPECT_EQ(mesh->SubMeshCount(), 1);
    EXPECT_EQ(mesh->VertexCount(), k_GridVertices + 2);
    EXPECT_NEAR(mesh->GetBounds().Min().y, -0.009f, 1e-6f);
    EXPECT_NEAR(mesh->GetBounds().Max().y, 0.04f + 0.0076f, 1e-6f);
    EXPECT_NEAR(mesh->GetBounds().Max().x, 0.01f, 3e-4f);
}

TEST(MannequinMeshTest, EllipsoidSkipsThePolarSlivers) {
    const Vec3 centre(0.0f, 0.015f, -0.005f);
    auto mesh = MannequinMesh::Ellipsoid("Head", centre, Vec3(0.085f, 0.112f, 0.1f), 12, 20);
    EXPECT_EQ(mesh->VertexCount(), 13 * 21);
    ASSERT_EQ(mesh->SubMeshCount(), 1);
    const size_t count = mesh->GetSubMesh(0).indices.size() / 3;
    EXPECT_EQ(count, static_cast<size_t>(2 * 12 * 20 - 2 * 20));
    for (size_t t = 0; t < count; ++t) {
        const Vec3 normal = FaceNormal(*mesh, 0, t);
        EXPECT_GT(eng::Length(normal), 0.0f) << t;
        const auto& idx = mesh->GetSubMesh(0).indices;
        EXPECT_GT(eng::Dot(normal, mesh->Vertices()[idx[t * 3]] - centre), 0.0f) << t;
    }
}

}  // namespace
}  // namespace qm
