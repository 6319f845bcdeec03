#include "game/body/mesh/GoreMesh.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Mesh.h"
#include "game/body/mesh/MannequinMesh.h"
#include "game/config/SwordDefinition.h"

namespace qm {
namespace {

const SegmentProfile& Forearm() {
    static const SegmentProfile p(false, false,
                                  {{0.0f, 0.04f, 0.035f}, {0.12f, 0.035f, 0.03f}, {0.24f, 0.026f, 0.022f}});
    return p;
}

// Distance of a point from the profile's surface at its own height, measured out along the
// parametric angle (close enough for points near the surface).
float OffSurface(const SegmentProfile& p, eng::Vec3 q) {
    float rx = 0.0f, rz = 0.0f;
    p.Sample(q.y, rx, rz);
    const float theta = std::atan2(q.z / rz, q.x / rx);
    return eng::Dot(q - p.Point(q.y, theta), MannequinMesh::SurfaceNormal(p, q.y, theta));
}

TEST(GoreMesh, SegmentPatchHugsTheSurfaceAndStaysOnTheSegment) {
    const auto patch = GoreMesh::SegmentPatch(Forearm(), {0.0f, 0.1f, 0.04f}, eng::k_Up, 0.08f, 0.03f, 8, 4);
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->Name(), "WoundPatch");
    EXPECT_EQ(patch->VertexCount(), 9 * 5);
    EXPECT_EQ(patch->TriangleCount(), 8 * 4 * 2);
    for (const eng::Vec3& q : patch->Vertices()) EXPECT_NEAR(OffSurface(Forearm(), q), GoreMesh::Lift, 2e-4f);
    // Along the bone, u runs along the wound: the first and last columns are a patch length apart.
    const float span = patch->Vertices()[8].y - patch->Vertices()[0].y;
    EXPECT_NEAR(span, 0.08f, 0.01f);
    // Above the top key the patch is moved onto the top and its rows are held to the ends.
    const auto high = GoreMesh::SegmentPatch(Forearm(), {0.0f, 0.4f, 0.03f}, eng::k_Up, 0.1f, 0.02f, 4, 2);
    for (const eng::Vec3& q : high->Vertices()) EXPECT_LE(q.y, 0.24f + 1e-5f);
    // On a straight stretch a direction along the surface normal falls back to the one around it.
    const SegmentProfile straight(false, false, {{0.0f, 0.04f, 0.04f}, {0.2f, 0.04f, 0.04f}});
    const auto across = GoreMesh::SegmentPatch(straight, {0.0f, 0.1f, 0.04f}, eng::k_Forward, 0.04f, 0.01f, 4, 2);
    EXPECT_NEAR(across->Vertices()[4].y, across->Vertices()[0].y, 0.004f);
    for (const eng::Vec3& n : across->Normals()) EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y));
}

TEST(GoreMesh, EllipsoidAndFlatPatches) {
    const eng::Vec3 c(0.0f, 0.1f, 0.0f), radii(0.08f, 0.11f, 0.09f);
    const auto patch = GoreMesh::EllipsoidPatch(c, radii, {0.0f, 0.1f, 0.2f}, eng::k_Forward, 0.05f, 0.02f, 6, 3);
    for (const eng::Vec3& q : patch->Vertices()) {
        const eng::Vec3 d = (q - c) / radii;
        EXPECT_NEAR(eng::Length(d), 1.0f + GoreMesh::Lift / 0.09f, 0.01f);
    }
    // A zero normal faces up; the patch is 4 x 2 cells, lifted twice as far.
    const auto flat = GoreMesh::FlatPatch({0.1f, 0.2f, 0.3f}, eng::Vec3(0.0f), eng::k_Up, 0.06f, 0.02f);
    EXPECT_EQ(flat->VertexCount(), 15);
    EXPECT_EQ(flat->TriangleCount(), 16);
    for (const eng::Vec3& n : flat->Normals()) EXPECT_EQ(n, eng::k_Up);
    for (const eng::Vec3& q : flat->Vertices()) EXPECT_FLOAT_EQ(q.y, 0.2f + 2.0f * GoreMesh::Lift);
    const auto& t = flat->GetSubMesh(0).indices;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        const eng::Vec3 a = flat->Vertices()[t[k]];
        EXPECT_GT(eng::Cross(flat->Vertices()[t[k + 1]] - a, flat->Vertices()[t[k + 2]] - a).y, 0.0f) << "faces up";
    }
}

TEST(GoreMesh, BladeFilmCoversBothFaces) {
    const SwordDefinition sword;
    const auto film = GoreMesh::BladeFilm(sword, 12);
    EXPECT_EQ(film->Name(), "BladeFilm");
    EXPECT_TRUE(film->IsDynamic());
    EXPECT_EQ(film->VertexCount(), 2 * 9 * 13);
    EXPECT_EQ(film->TriangleCount(), 2 * 8 * 12 * 2);
    for (const eng::Color32& c : film->Colors()) EXPECT_EQ(c, (eng::Color32{255, 0, 0, 0}));
    int front = 0;
    const auto& t = film->GetSubMesh(0).indices;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        const eng::Vec3 a = film->Vertices()[t[k]];
        const eng::Vec3 n = eng::Cross(film->Vertices()[t[k + 1]] - a, film->Vertices()[t[k + 2]] - a);
        const bool frontFace = film->Vertices()[t[k]].z > 0.0f;
        if (eng::Length(n) > 1e-12f) {
            EXPECT_EQ(n.z > 0.0f, frontFace) << "each face of the film faces outward";
        }
        front += frontFace ? 1 : 0;
    }
    EXPECT_EQ(front, 8 * 12 * 2);
}

}  // namespace
}  // namespace qm
