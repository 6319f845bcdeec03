#include <gtest/gtest.h>

#include "engine/render/Mesh.h"
#include "game/config/ShieldDefinition.h"
#include "game/config/SwordDefinition.h"
#include "game/weapons/BladeShape.h"
#include "game/weapons/ShieldMesh.h"

namespace qm {
namespace {

using eng::Vec3;

TEST(BladeShapeTest, WidthTapersToARoundedPoint) {
    const SwordDefinition d;
    EXPECT_NEAR(BladeShape::PointY(d), d.TipY() + 0.0225f, 1e-6f);
    EXPECT_NEAR(BladeShape::Width(d, d.bladeStartY), d.bladeWidth, 1e-6f);
    EXPECT_NEAR(BladeShape::Width(d, d.TipY() - 0.1f), 0.84f * d.bladeWidth, 1e-6f);
    EXPECT_NEAR(BladeShape::Width(d, BladeShape::PointY(d)), 0.0f, 1e-6f);
    EXPECT_NEAR(BladeShape::Width(d, BladeShape::PointY(d) + 0.05f), 0.0f, 1e-6f);
    // Narrowing all the way from the guard to the point.
    float previous = BladeShape::Width(d, d.bladeStartY);
    for (float y = d.bladeStartY + 0.01f; y < BladeShape::PointY(d); y += 0.01f) {
        const float w = BladeShape::Width(d, y);
        EXPECT_LE(w, previous + 1e-7f) << y;
        previous = w;
    }
}

TEST(BladeShapeTest, ThicknessHasBevelledEdgesAndAFuller) {
    const SwordDefinition d;
    auto at = [&d](float share) { return d.bladeStartY + share * d.bladeLength; };
    for (float share : {0.01f, 0.3f, 0.7f}) {
        const float y = at(share);
        EXPECT_NEAR(BladeShape::HalfThickness(d, 1.0f, y), 0.12f * BladeShape::HalfThickness(d, 0.3f, y), 1e-7f)
            << share;
        EXPECT_NEAR(BladeShape::HalfThickness(d, -1.0f, y), BladeShape::HalfThickness(d, 1.0f, y), 1e-7f) << share;
    }
    // The groove runs at its full depth from 8 % to 52 % of the blade and is gone by 60 %.
    for (float share : {0.08f, 0.2f, 0.4f, 0.52f}) {
        const float y = at(share);
        EXPECT_NEAR(BladeShape::HalfThickness(d, 0.0f, y), 0.55f * BladeShape::HalfThickness(d, 0.3f, y), 1e-7f)
            << share;
    }
    for (float share : {0.0f, 0.65f}) {
        const float y = at(share);
        EXPECT_NEAR(BladeShape::HalfThickness(d, 0.0f, y), BladeShape::HalfThickness(d, 0.3f, y), 1e-7f) << share;
    }
    // Full thickness below the blade, thinned by 45 % at the point.
    EXPECT_NEAR(BladeShape::HalfThickness(d, 0.3f, 0.0f), 0.5f * d.bladeThickness, 1e-7f);
    EXPECT_NEAR(BladeShape::HalfThickness(d, 0.3f, BladeShape::PointY(d)), 0.5f * d.bladeThickness * 0.55f, 1e-7f);
}

TEST(ShieldMeshTest, ColliderIsAPrismOfTheRim) {
    const ShieldDefinition d;
    auto mesh = ShieldMesh::Collider(d, 3);
    EXPECT_EQ(mesh->Name(), "ShieldCollider");
    EXPECT_EQ(mesh->VertexCount(), 6);
    // Three side quads and one triangle on each face.
    EXPECT_EQ(mesh->TriangleCount(), 3 * 2 + 2);
    EXPECT_NEAR(mesh->GetBounds().Max().z, d.plateOffset + d.HalfThickness() + 0.006f, 1e-6f);
    EXPECT_NEAR(mesh->GetBounds().Min().z, d.plateOffset - d.HalfThickness(), 1e-6f);
    auto round = ShieldMesh::Collider(d, 24);
    EXPECT_EQ(round->VertexCount(), 48);
    EXPECT_EQ(round->TriangleCount(), 24 * 2 + 2 * 22);
    // Every face of the convex prism looks away from its middle.
    const Vec3 middle(0.0f, 0.0f, d.plateOffset);
    const auto& idx = round->GetSubMesh(0).indices;
    for (size_t t = 0; t < idx.size(); t += 3) {
        const Vec3 a = round->Vertices()[idx[t]], b = round->Vertices()[idx[t + 1]], c = round->Vertices()[idx[t + 2]];
        EXPECT_GT(eng::Dot(eng::Cross(b - a, c - a), (a + b + c) / 3.0f - middle), 0.0f) << t;
    }
}

TEST(ShieldMeshTest, VisualDomesTheFrontAndDrawsFittingsApart) {
    const ShieldDefinition d;
    EXPECT_NEAR(ShieldMesh::FrontZ(d, 0.0f), d.plateOffset + d.HalfThickness() + 0.012f, 1e-7f);
    EXPECT_NEAR(ShieldMesh::FrontZ(d, d.radius), d.plateOffset + d.HalfThickness(), 1e-7f);
    EXPECT_NEAR(ShieldMesh::FrontZ(d, 2.0f * d.radius), d.plateOffset + d.HalfThickness(), 1e-7f);

    auto mesh = ShieldMesh::Visual(d);
    EXPECT_EQ(mesh->Name(), "ShieldVisual");
    ASSERT_EQ(mesh->SubMeshCount(), 2);
    // Plate: six bands of 40 quads in front and a fan of 40 behind.
    EXPECT_EQ(mesh->GetSubMesh(0).indices.size() / 3, 6u * 40u * 2u + 40u);
    // Rim five bands, boss seven, and three boxes of the handle.
    EXPECT_EQ(mesh->GetSubMesh(1).indices.size() / 3, 5u * 80u + 7u * 80u + 3u * 12u);
    EXPECT_NEAR(mesh->GetBounds().Max().x, d.radius + 0.003f, 1e-4f);
    EXPECT_NEAR(mesh->GetBounds().Max().z, ShieldMesh::FrontZ(d, d.bossRadius) + d.bossHeight, 1e-5f);
    // The plate's front faces forward and its back behind; texture coordinates span the plate.
    const auto& plate = mesh->GetSubMesh(0).indices;
    for (size_t t = 0; t < plate.size(); t += 3) {
        const Vec3 a = mesh->Vertices()[plate[t]], b = mesh->Vertices()[plate[t + 1]],
                   c = mesh->Vertices()[plate[t + 2]];
        const float z = eng::Cross(b - a, c - a).z;
        if (a.z > d.plateOffset) {
            EXPECT_GT(z, 0.0f) << t;
        } else {
            EXPECT_LT(z, 0.0f) << t;
        }
    }
    for (const auto& uv : mesh->UVs()) {
        EXPECT_GE(uv.x, -0.01f);
        EXPECT_LE(uv.x, 1.01f);
    }
}

}  // namespace
}  // namespace qm
