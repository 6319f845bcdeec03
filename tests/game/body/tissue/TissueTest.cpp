// The tissue atlas's cells and the blob meshes of each kind.

#include <gtest/gtest.h>

#include "engine/render/Mesh.h"
#include "game/body/tissue/Tissue.h"

namespace qm {
namespace {

// Checks how a tissue cell's local coordinates map into the shared atlas, plain and mirrored, and
// that blob meshes are cached and keep their texture coordinates inside their own cell. The plain
// mapping is tested against fixed numbers first; the other two tests then use it as their
// reference.
struct UvCase {
    TissueCell cell;
    float u, v;
    eng::Vec2 expected;
};

TEST(TissueTest, CellsLieInTheGridWithTheirMargins) {
    // A cell is 0.25 wide with a margin of 0.01 on each side. The nerve's centre is 0.5 + 0.125 =
    // 0.625 across, and the artery's cell starts at 0 + 0.01 across and 0.75 + 0.01 up.
    const UvCase cases[] = {
        {TissueCell::Artery, 0.0f, 0.0f, {0.01f, 0.76f}},  {TissueCell::SpinalCord, 1.0f, 1.0f, {0.99f, 0.24f}},
        {TissueCell::Nerve, 0.5f, 0.5f, {0.625f, 0.875f}}, {TissueCell::Liver, 0.0f, 1.0f, {0.76f, 0.74f}},
        {TissueCell::Brain, -3.0f, 7.0f, {0.26f, 0.24f}},  // held at the cell's edges
    };
    for (const UvCase& c : cases) {
        const eng::Vec2 uv = Tissue::UV(c.cell, c.u, c.v);
        EXPECT_NEAR(uv.x, c.expected.x, 1e-6f) << Tissue::Name(c.cell);
        EXPECT_NEAR(uv.y, c.expected.y, 1e-6f) << Tissue::Name(c.cell);
    }
}

TEST(TissueTest, MirroredCoordinatesFoldBackAndForth) {
    const struct {
        float u, folded;
    } cases[] = {{1.5f, 0.5f}, {2.0f, 0.0f}, {-0.25f, 0.25f}, {3.25f, 0.75f}, {0.4f, 0.4f}, {-1.0f, 1.0f}};
    for (const auto& c : cases) {
        const eng::Vec2 mirrored = Tissue::UVMirrored(TissueCell::Heart, c.u, 0.0f);
        const eng::Vec2 plain = Tissue::UV(TissueCell::Heart, c.folded, 0.0f);
        EXPECT_NEAR(mirrored.x, plain.x, 1e-6f) << c.u;
        EXPECT_NEAR(mirrored.y, plain.y, 1e-6f) << c.u;
    }
}

TEST(TissueTest, BlobsAreBuiltOncePerKindAndVariantAndStayInTheirCell) {
    const auto liver = Tissue::Blob(TissueCell::Liver, 2);
    EXPECT_EQ(Tissue::Blob(TissueCell::Liver, 2), liver);
    EXPECT_EQ(Tissue::Blob(TissueCell::Liver, 10), liver);  // variants wrap at eight
    EXPECT_NE(Tissue::Blob(TissueCell::Liver, 3), liver);
    EXPECT_NE(Tissue::Blob(TissueCell::Lung, 2), liver);
    EXPECT_EQ(liver->Name(), "Tissue_Liver_2");
    // A grid of 9 by 12 quads needs 10 * 13 = 130 vertices and gives 216 triangles.
    ASSERT_EQ(liver->VertexCount(), 130);
    EXPECT_EQ(liver->TriangleCount(), 9 * 12 * 2);
    // A unit-sized lump: never wider than its largest radius can make it, flattened underneath.
    const eng::Bounds& b = liver->GetBounds();
    EXPECT_LT(2.0f * b.extents.x, 2.0f * 0.5f * 1.34f);
    EXPECT_GT(2.0f * b.extents.x, 0.3f);
    // The lump reaches less far below its origin than above it.
    EXPECT_LT(-b.Min().y, b.Max().y);
    const eng::Vec2 lo = Tissue::UV(TissueCell::Liver, 0.0f, 0.0f), hi = Tissue::UV(TissueCell::Liver, 1.0f, 1.0f);
    for (const eng::Vec2& uv : liver->UVs()) {
        EXPECT_GE(uv.x, lo.x - 1e-6f);
        EXPECT_LE(uv.x, hi.x + 1e-6f);
        EXPECT_GE(uv.y, lo.y - 1e-6f);
        EXPECT_LE(uv.y, hi.y + 1e-6f);
    }
}

}  // namespace
}  // namespace qm
