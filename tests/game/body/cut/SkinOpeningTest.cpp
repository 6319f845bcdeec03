/*
 * Checks how oval openings are cut into skin, first on small flat sheets whose areas can be worked
 * out by hand, then on a whole test body. On the sheets a hand-made hole goes straight to CutHole,
 * or AddLining runs alone, and the resulting triangles are measured for area, facing, depth and
 * bone; list 0 is the skin and list 1 takes the rim or lining. On the body, MakeSkinHole turns a
 * point and a direction into a hole, which must be pushed into body.holes before CurrentBuilds and
 * RebuildMeshes can see it through body.View().
 */
#include "game/body/cut/SkinOpening.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Mesh.h"
#include "support/SkinTestBody.h"

namespace qm {
namespace {

using test::SkinTestBody;

// A flat square of skin in the x/z plane facing +y, 1 cm cells, and one cell far below facing away.
SkinBuild Sheet(int cells, Bone bone) {
    SkinBuild b(1);
    const float h = 0.01f;
    const float half = 0.5f * h * static_cast<float>(cells);
    for (int i = 0; i <= cells; ++i)
        for (int j = 0; j <= cells; ++j)
            b.Add(eng::Vec3(static_cast<float>(j) * h - half, 0.0f, static_cast<float>(i) * h - half), eng::k_Up,
                  eng::Vec2(0.0f), bone);
    for (int i = 0; i < cells; ++i) {
        for (int j = 0; j < cells; ++j) {
            // The row stride is cells + 1 because vertices sit on cell corners: with 12 cells, the
            // cell at i = 1, j = 0 has a = 13 and c = 26. Going from a to c (+z) and then to a + 1
            // (+x) winds the triangle to face +y, in agreement with the normals.
            const auto a = static_cast<uint32_t>(i * (cells + 1) + j);
            const auto c = a + static_cast<uint32_t>(cells + 1);
            b.tris[0].insert(b.tris[0].end(), {a, c, a + 1, a + 1, c, c + 1});
        }
    }
    return b;
}

// The centre stays at the origin because the rim check uses a vertex position directly as the
// direction outward from the hole.
SkinHole Hole(float halfLength, float halfWidth) {
    SkinHole h;
    h.center = eng::Vec3(0.0f);
    h.along = eng::k_Right;
    h.normal = eng::k_Up;
    h.halfLength = halfLength;
    h.halfWidth = halfWidth;
    return h;
}

// Inside the 12-sided outline of the hole (x along, z across as the sheet lies).
bool InsideOutline(eng::Vec3 p, const SkinHole& h) {
    const eng::Vec3 across = eng::Normalized(eng::Cross(h.normal, h.along));
    const float x = eng::Dot(p, h.along);
    const float y = eng::Dot(p, across);
    for (int k = 0; k < 12; ++k) {
        const float a0 = 2.0f * eng::k_Pi * static_cast<float>(k) / 12.0f;
        const float a1 = 2.0f * eng::k_Pi * static_cast<float>(k + 1) / 12.0f;
        const eng::Vec2 p0(std::cos(a0) * h.halfLength, std::sin(a0) * h.halfWidth);
        const eng::Vec2 p1(std::cos(a1) * h.halfLength, std::sin(a1) * h.halfWidth);
        // Positive on the inner side of a counter-clockwise edge, so one clearly negative value
        // puts the point outside. The value is edge length times distance: with edges near 1 cm,
        // the 1e-6 slack forgives about a tenth of a millimetre.
        const float cross = (p1.x - p0.x) * (y - p0.y) - (p1.y - p0.y) * (x - p0.x);
        if (cross < -1e-6f) return false;
    }
    return true;
}

TEST(SkinOpening, HoleKeepsExactlyTheSkinOutsideItsOutlineAndRimsIt) {
    const SkinBuild sheet = Sheet(12, Bone::Chest);
    const SkinHole h = Hole(0.032f, 0.017f);
    const SkinBuild cut = SkinOpening::CutHole(sheet, h, 1);
    double skinArea = 0.0;
    // A triangle is judged by its centroid, which lies strictly inside it, so skin that merely
    // touches the outline passes. Slivers under 1e-9 in area are exempt, as rounding can put their
    // centroids on either side.
    for (size_t k = 0; k + 2 < cut.tris[0].size(); k += 3) {
        const eng::Vec3 a = cut.pos[cut.tris[0][k]];
        const eng::Vec3 b = cut.pos[cut.tris[0][k + 1]];
        const eng::Vec3 c = cut.pos[cut.tris[0][k + 2]];
        const eng::Vec3 n = eng::Cross(b - a, c - a);
        EXPECT_GT(n.y, -1e-9f) << "a kept triangle turned over";
        skinArea += 0.5 * eng::Length(n);
        EXPECT_FALSE(InsideOutline((a + b + c) / 3.0f, h) && 0.5f * eng::Length(n) > 1e-9f) << "skin left in the hole";
    }
    // The 12-gon's area is 3 * a * b for an inscribed one of semi-axes a, b.
    const double holeArea = 3.0 * static_cast<double>(h.halfLength) * static_cast<double>(h.halfWidth);
    // With these sizes the hole takes 3 * 0.032 * 0.017 = 0.001632 out of 0.0144, leaving
    // 0.012768. Too much skin removed and too much kept both show up here.
    EXPECT_NEAR(skinArea, 0.12 * 0.12 - holeArea, 1e-7);
    // The rim lines the outline all round, one wall deep, facing into the hole.
    const auto& rim = cut.tris[1];
    ASSERT_FALSE(rim.empty());
    double rimArea = 0.0;
    for (size_t k = 0; k + 2 < rim.size(); k += 3) {
        const eng::Vec3 a = cut.pos[rim[k]];
        const eng::Vec3 n = eng::Cross(cut.pos[rim[k + 1]] - a, cut.pos[rim[k + 2]] - a);
        rimArea += 0.5 * eng::Length(n);
        EXPECT_LT(eng::Dot(n, a), 1e-9f) << "a rim quad faces away from the hole";
        for (size_t j = 0; j < 3; ++j) {
            const float y = cut.pos[rim[k + j]].y;
            EXPECT_TRUE(std::fabs(y) < 1e-6f || std::fabs(y + SkinOpening::k_Wall) < 1e-6f);
        }
    }
    double perimeter = 0.0;
    for (int k = 0; k < 12; ++k) {
        const float a0 = 2.0f * eng::k_Pi * static_cast<float>(k) / 12.0f;
        const float a1 = 2.0f * eng::k_Pi * static_cast<float>(k + 1) / 12.0f;
        perimeter +=
            std::hypot(h.halfLength * (std::cos(a1) - std::cos(a0)), h.halfWidth * (std::sin(a1) - std::sin(a0)));
    }
    // Perimeter times depth is the area of a single band, so a gap in the rim or a doubled quad
    // would break the equality even if every quad faces the right way.
    EXPECT_NEAR(rimArea, perimeter * SkinOpening::k_Wall, 1e-6);
}

// Only the normals are flipped, not the winding, so the refusal has to come from the vertex
// normals. The hole lies well within the 6 cm sheet, so unchanged counts mean that nothing was cut
// and no rim was added to list 1.
TEST(SkinOpening, SkinFacingAwayAndCapListsAreNeverCut) {
    SkinBuild sheet = Sheet(6, Bone::Chest);
    for (eng::Vec3& n : sheet.nrm) n = -n;  // the far side of a limb
    sheet.tris[1] = sheet.tris[0];          // and a cap list over the same place
    const SkinBuild cut = SkinOpening::CutHole(sheet, Hole(0.02f, 0.02f), 1);
    EXPECT_EQ(cut.tris[0].size(), sheet.tris[0].size());
    EXPECT_EQ(cut.tris[1].size(), sheet.tris[1].size());
}

TEST(SkinOpening, LiningTurnsInwardAndSkipsHandsAndFeet) {
    SkinBuild b = Sheet(4, Bone::Chest);
    SkinBuild hand = Sheet(2, Bone::HandL);
    // Taken before the hand's vertices are appended: the hand's own indices start at 0 and have to
    // be shifted by the 25 vertices of the chest sheet.
    const auto base = static_cast<uint32_t>(b.VertexCount());
    for (size_t i = 0; i < hand.pos.size(); ++i)
        b.Add(hand.pos[i] + eng::Vec3(1.0f, 0, 0), eng::k_Up, eng::Vec2(0.0f), Bone::HandL);
    for (const uint32_t i : hand.tris[0]) b.tris[0].push_back(i + base);
    const size_t skinTris = b.tris[0].size() / 3;
    SkinOpening::AddLining(b, 1);
    // The chest sheet has 32 triangles and the hand 8, so 40 skin triangles must give 32 lining
    // triangles.
    EXPECT_EQ(b.tris[1].size() / 3, skinTris - hand.tris[0].size() / 3);
    for (size_t k = 0; k + 2 < b.tris[1].size(); k += 3) {
        const eng::Vec3 a = b.pos[b.tris[1][k]];
        EXPECT_FLOAT_EQ(a.y, -SkinOpening::k_Wall);
        const eng::Vec3 n = eng::Cross(b.pos[b.tris[1][k + 1]] - a, b.pos[b.tris[1][k + 2]] - a);
        EXPECT_LT(n.y, 0.0f);
        EXPECT_EQ(b.dom[b.tris[1][k]], Bone::Chest);
    }
}

TEST(SkinOpening, OpeningsAreRefusedFarFromTheSkinAndPastSix) {
    SkinTestBody body = SkinTestBody::Make();
    const eng::Vec3 onChest = body.OnBone(Bone::Chest, 0.1f, eng::Vec3(0.0f, 0.0f, 0.115f));
    const auto h = MakeSkinHole(body.View(), onChest, eng::k_Right, 0.01f, 0.004f);
    ASSERT_TRUE(h.has_value());
    // The half sizes come out larger than half of the lengths asked for: 0.006 where half of 0.01
    // is 0.005, and 0.003 where half of 0.004 is 0.002.
    EXPECT_FLOAT_EQ(h->halfLength, 0.006f);
    EXPECT_FLOAT_EQ(h->halfWidth, 0.003f);
    EXPECT_NEAR(eng::Length(h->along), 1.0f, 1e-5f);
    EXPECT_NEAR(eng::Dot(h->along, h->normal), 0.0f, 1e-5f);
    EXPECT_GT(h->normal.z, 0.9f);
    EXPECT_FALSE(MakeSkinHole(body.View(), onChest + eng::Vec3(0.0f, 0.0f, 0.25f), eng::k_Right, 0.05f, 0.02f));
    // Along the skin normal the long axis falls back to one across it.
    const auto straight = MakeSkinHole(body.View(), onChest, eng::k_Forward, 0.05f, 0.02f);
    ASSERT_TRUE(straight.has_value());
    // A direction along the normal leaves nothing once flattened onto the skin. Normalising that
    // remainder would not give a unit vector, which this check would catch.
    EXPECT_NEAR(eng::Length(straight->along), 1.0f, 1e-5f);
    for (int i = 0; i < SkinOpening::k_MaxHoles; ++i) body.holes.push_back(*h);
    EXPECT_FALSE(MakeSkinHole(body.View(), onChest, eng::k_Right, 0.05f, 0.02f));
}

TEST(SkinOpening, DeepSlashOnTheBodyOpensTheSkinWithRimAndLining) {
    SkinTestBody body = SkinTestBody::Make();
    const eng::Vec3 onChest = body.OnBone(Bone::Chest, 0.1f, eng::Vec3(0.0f, 0.0f, 0.115f));
    const SkinHole h = *MakeSkinHole(body.View(), onChest, eng::k_Up, 0.12f, 0.04f);
    body.holes.push_back(h);
    const std::vector<SkinBuild> builds = CurrentBuilds(body.View(), DismemberState{});
    ASSERT_EQ(builds.size(), 2u);
    const int subs = body.parts[0].SubCount();
    for (size_t k = 0; k + 2 < builds[0].tris[0].size(); k += 3) {
        const auto& t = builds[0].tris[0];
        const eng::Vec3 g = (builds[0].pos[t[k]] + builds[0].pos[t[k + 1]] + builds[0].pos[t[k + 2]]) / 3.0f;
        // 1.5 cm is less than half of the 4 cm width asked for, so the bound holds in whichever
        // direction a kept triangle lies from the centre.
        EXPECT_GT(eng::Length(g - h.center), 0.015f) << "skin left over the opening";
    }
    EXPECT_GT(builds[0].tris[static_cast<size_t>(subs)].size() / 3, body.parts[0].tris[0].size() / 3)
        << "the lining and the rim go into the flesh list";
    EXPECT_TRUE(builds[1].tris[1].empty()) << "the head gets no lining";
    // No limb is cut here, yet meshes come back: a hole alone is enough to make the body be
    // rebuilt.
    const auto meshes = RebuildMeshes(body.View(), DismemberState{});
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0]->Name(), "BodyStump");
}

TEST(SkinOpening, SurfacePatchLiesOnTheSkinInTheBonesSpace) {
    const SkinTestBody body = SkinTestBody::Make();
    const eng::Vec3 onArm = body.OnBone(Bone::UpperArmL, 0.12f, eng::Vec3(0.0f, 0.0f, 0.05f));
    const auto patch =
        SurfacePatchMesh(body.View(), Bone::UpperArmL, onArm,
                         body.OnBone(Bone::UpperArmL, 1.0f) - body.OnBone(Bone::UpperArmL, 0.0f), 0.06f, 0.02f);
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->Name(), "WoundPatch");
    for (size_t i = 0; i < patch->Vertices().size(); ++i) {
        const eng::Vec3 p = patch->Vertices()[i];
        // In the upper arm's space the skin is a tube about +y of about 4 cm: the patch floats on it.
        const float r = std::hypot(p.x, p.z);
        // The patch vertices are in bone space, so the distance from the y axis is the radius on
        // the arm. The band from 3.6 to 4.8 cm allows for an uneven tube and a small lift off the
        // skin.
        EXPECT_NEAR(r, 0.042f, 0.006f);
        EXPECT_GT(patch->UVs()[i].x, -0.6f);
        EXPECT_LT(patch->UVs()[i].x, 1.6f);
    }
    // A patch with no length and no width yields an empty pointer instead of an empty mesh.
    EXPECT_FALSE(SurfacePatchMesh(body.View(), Bone::UpperArmL, onArm, eng::k_Up, 0.0f, 0.0f));
}

}  // namespace
}  // namespace qm
