/*
 * Checks the path from a limb cut to a closed stump. SlicePart clips one skin part at the cut
 * plane and reports the segments it leaves there, Loops welds those segments into ordered rings,
 * and StumpBuilds and RebuildMeshes deliver the capped result. CutWithSegments gathers segments
 * per limb chain, and body and head must add to the same ChainSegments before Loops runs, because
 * a neck cut can cross both meshes. The loops are first tested on hand-made segments; the later
 * tests mostly compare the open border of the skin with the loops or with the edges of the flesh
 * cap.
 */
#include "game/body/cut/SkinSlice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/math/Scalar.h"
#include "engine/render/Mesh.h"
#include "game/core/BodyTables.h"
#include "support/MeshChecks.h"
#include "support/SkinTestBody.h"

namespace qm {
namespace {

using test::MeshChecks;
using test::SkinTestBody;

// Stepping by 7 reaches each edge once only if n is not a multiple of 7; 48 qualifies. Odd steps
// are stored backwards, so k = 0 gives the edge 0 to 1 and k = 1 gives 8 to 7, and Loops can rely
// on neither order nor direction.
std::vector<SkinSegment> EllipseSegments(int n, float rx, float rz) {
    std::vector<eng::Vec3> p;
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * eng::k_Pi * static_cast<float>(i) / static_cast<float>(n);
        p.emplace_back(rx * std::cos(a), 0.0f, rz * std::sin(a));
    }
    std::vector<SkinSegment> segs;
    // Scrambled order and mixed directions, as clipped triangles leave them.
    for (int k = 0; k < n; ++k) {
        const int i = (k * 7) % n;
        const int j = (i + 1) % n;
        segs.push_back(k % 2 == 0 ? SkinSegment{p[static_cast<size_t>(i)], p[static_cast<size_t>(j)]}
                                  : SkinSegment{p[static_cast<size_t>(j)], p[static_cast<size_t>(i)]});
    }
    return segs;
}

// Returns -1 if no ellipse point is within 1e-6. With 48 points on the tested ellipse, neighbours
// are nearly 4 mm apart or more, so a match is never ambiguous.
int IndexOnEllipse(eng::Vec3 q, int n, float rx, float rz) {
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * eng::k_Pi * static_cast<float>(i) / static_cast<float>(n);
        if (eng::Length(q - eng::Vec3(rx * std::cos(a), 0.0f, rz * std::sin(a))) < 1e-6f) return i;
    }
    return -1;
}

TEST(SkinLoops, MirroredPointsOfAnEllipseWeldIntoOneOrderedLoop) {
    // Points mirrored through the centre are distinct points of the loop, never one weld.
    constexpr int k_N = 48;
    const auto loops = Loops(EllipseSegments(k_N, 0.05f, 0.03f));
    ASSERT_EQ(loops.size(), 1u);
    ASSERT_EQ(loops[0].size(), static_cast<size_t>(k_N));
    std::set<int> seen;
    for (size_t i = 0; i < loops[0].size(); ++i) {
        const int a = IndexOnEllipse(loops[0][i], k_N, 0.05f, 0.03f);
        const int b = IndexOnEllipse(loops[0][(i + 1) % loops[0].size()], k_N, 0.05f, 0.03f);
        ASSERT_GE(a, 0);
        seen.insert(a);
        // The loop may run either way round, so a step of 1 or of 47 is accepted. Wrapping also
        // covers the closing edge: from point 47 to point 0 the step is (0 - 47 + 48) % 48 = 1.
        const int step = (b - a + k_N) % k_N;
        EXPECT_TRUE(step == 1 || step == k_N - 1) << "points " << a << " and " << b << " are not neighbours";
    }
    // Together with the loop's size of 48, this proves that no point is visited twice.
    EXPECT_EQ(seen.size(), static_cast<size_t>(k_N));
}

TEST(SkinLoops, OpenChainsShortChainsAndCollapsedSegments) {
    const eng::Vec3 a(0.0f), b(0.01f, 0.0f, 0.0f), c(0.01f, 0.0f, 0.01f), d(0.0f, 0.0f, 0.01f);
    const eng::Vec3 tiny(0.00001f, 0.0f, 0.0f);  // welds onto a
    const eng::Vec3 e(0.02f, 0.01f, 0.0f);       // off the plane beside b
    // The sizes are points per expected loop, not segments: an open chain of three segments has
    // four points, while a closed loop has as many points as segments. The third value of a
    // segment marks it as open skin beside the plane rather than an edge on it.
    struct Case {
        const char* name;
        std::vector<SkinSegment> segs;
        std::vector<size_t> sizes;
    };
    const Case cases[] = {
        {"open chain of four points is kept", {{a, b}, {b, c}, {c, d}}, {4}},
        {"chain of two points is dropped", {{a, b}}, {}},
        {"collapsed segment is ignored", {{a, tiny}, {a, b}, {b, c}, {c, a}}, {3}},
        {"open skin beside the plane joins the loop", {{a, b}, {b, e, true}, {e, c, true}, {c, d}, {d, a}}, {5}},
        {"open skin reported from both sides of an edge cancels",
         {{a, b}, {b, e, true}, {e, b, true}, {b, c}, {c, d}, {d, a}},
         {4}},
        {"two squares are two loops",
         {{a, b},
          {b, c},
          {c, d},
          {d, a},
          {a + 1.0f, b + 1.0f},
          {b + 1.0f, c + 1.0f},
          {c + 1.0f, d + 1.0f},
          {d + 1.0f, a + 1.0f}},
         {4, 4}},
    };
    for (const Case& k : cases) {
        const auto loops = Loops(k.segs);
        ASSERT_EQ(loops.size(), k.sizes.size()) << k.name;
        // Loops are matched by position, which works here because the one case with two loops
        // expects the same size for both. A case with unequal sizes would also depend on the order
        // in which Loops returns them.
        for (size_t i = 0; i < loops.size(); ++i) EXPECT_EQ(loops[i].size(), k.sizes[i]) << k.name;
    }
}

struct CutCase {
    Bone bone;
    float t;
    eng::Vec3 normal;
};

// The body is built anew for each test, since the framework constructs a fresh fixture every time,
// so a test may change it without affecting the others.
class SkinCutTest : public ::testing::Test {
protected:
    SkinTestBody body = SkinTestBody::Make();

    static DismemberState StateOf(const CutCase& c) {
        DismemberState s;
        // EXPECT is used because ASSERT needs a function returning void. If the cut is refused,
        // the test is marked as failed but carries on with the state returned here.
        EXPECT_TRUE(s.ApplyCut(c.bone, c.t, c.normal, false));
        return s;
    }
    // Open edges of the skin that no flesh cap edge covers to within the loops' weld distance: the
    // skin's border must be exactly the rim of a cap.
    static int UncoveredBorder(const std::vector<MeshChecks::Surface>& skin, const SkinBuild& capped) {
        const auto& flesh = capped.tris[static_cast<size_t>(capped.Subs())];
        // Distance from a point to the nearest edge of a flesh triangle, with t clamped so that
        // the nearest point stays on the edge. The 1e-20 floor avoids dividing by zero on an edge
        // without length. If there is no flesh at all, the result stays at 1e9 and every border
        // edge counts as uncovered.
        auto distToFlesh = [&](eng::Vec3 p) {
            float best = 1e9f;
            for (size_t k = 0; k + 2 < flesh.size(); k += 3)
                for (size_t e = 0; e < 3; ++e) {
                    const eng::Vec3 a = capped.pos[flesh[k + e]];
                    const eng::Vec3 d = capped.pos[flesh[k + (e + 1) % 3]] - a;
                    const float t =
                        std::clamp(eng::Dot(p - a, d) / std::max(eng::LengthSquared(d), 1e-20f), 0.0f, 1.0f);
                    best = std::min(best, eng::Length(a + d * t - p));
                }
            return best;
        };
        int uncovered = 0;
        for (const auto& e : MeshChecks::OpenEdges(skin)) {
            const eng::Vec3 a = MeshChecks::FromKey(e.first);
            const eng::Vec3 b = MeshChecks::FromKey(e.second);
            // The midpoint is tested as well as the ends: a skin edge can have both ends on the
            // rim and still bridge a gap between them.
            if (distToFlesh(a) > 3e-4f || distToFlesh(b) > 3e-4f || distToFlesh((a + b) * 0.5f) > 3e-4f) ++uncovered;
        }
        return uncovered;
    }
    // Only the first Subs() lists are taken. The flesh, bone and vessel lists follow them, and
    // their edges would mix with the skin border being measured.
    static std::vector<MeshChecks::Surface> Skin(const std::vector<SkinBuild>& builds) {
        std::vector<MeshChecks::Surface> s;
        for (const SkinBuild& b : builds) s.push_back({b.pos, std::span(b.tris).first(static_cast<size_t>(b.Subs()))});
        return s;
    }
};

TEST_F(SkinCutTest, ForearmCutEndsOnThePlaneWithoutTheHand) {
    const LimbCut cut = LimbCut::Make(Bone::ForearmL, 0.5f, eng::k_Up, false);
    SkinBuild b(body.parts[0].SubCount());
    std::vector<SkinSegment> segs;
    SlicePart(body.View(), body.parts[0].Arrays(), cut, false, b, segs);
    const CutFrame f = PlaneOf(body.View(), cut);
    for (size_t s = 0; s < b.tris.size(); ++s) {
        for (const uint32_t i : b.tris[s]) {
            EXPECT_NE(b.dom[i], Bone::HandL);
            // The plane has no bounds, so skin elsewhere on the body may well lie beyond it. The
            // side is therefore checked only for vertices that belong to the cut forearm, and only
            // for those a triangle uses.
            if (b.dom[i] == Bone::ForearmL) {
                EXPECT_LE(eng::Dot(f.normal, b.pos[i] - f.point), 1e-5f);
            }
        }
    }
    const auto loops = Loops(segs);
    ASSERT_EQ(loops.size(), 1u);
    for (const eng::Vec3& p : loops[0]) EXPECT_NEAR(eng::Dot(f.normal, p - f.point), 0.0f, 1e-5f);
    // The clipped skin stays connected: its only border is the cut loop.
    const MeshChecks::Surface skin[] = {{b.pos, std::span(b.tris).first(static_cast<size_t>(b.Subs()))},
                                        {body.parts[1].pos, body.parts[1].tris}};
    // The untouched head is added so that the neck seam does not count as a border. What remains
    // must match the loop edge for edge, and a closed loop has as many edges as points.
    EXPECT_EQ(MeshChecks::OpenEdges(skin).size(), loops[0].size());
}

TEST_F(SkinCutTest, EveryChainSquareAndTiltedGivesOneClosedCappedStump) {
    const eng::Vec3 tilt = eng::Normalized(eng::Vec3(0.5f, 1.0f, 0.3f));
    const CutCase cases[] = {
        {Bone::UpperArmL, 0.4f, eng::k_Up}, {Bone::UpperArmR, 0.6f, tilt},
        {Bone::ForearmR, 0.3f, eng::k_Up},  {Bone::ForearmL, 0.7f, tilt},
        {Bone::ThighL, 0.5f, tilt},         {Bone::ThighR, 0.2f, eng::k_Up},
        {Bone::ShinL, 0.5f, eng::k_Up},     {Bone::ShinR, 0.8f, tilt},
        {Bone::Neck, 0.5f, eng::k_Up},      {Bone::Neck, 0.5f, eng::Normalized(eng::Vec3(0.0f, 1.0f, 0.6f))},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "bone " << static_cast<int>(c.bone) << " t " << c.t);
        const DismemberState state = StateOf(c);
        ChainSegments segs;
        // Both parts write into the same segs before the loop is built. For a neck cut the ring
        // may lie partly on each mesh, and either half alone would be an open chain.
        for (const SkinPart& p : body.parts) CutWithSegments(body.View(), p, state, segs);
        const LimbChain chain = LimbChains::ChainOf(c.bone);
        EXPECT_EQ(Loops(segs.lists[static_cast<int>(chain)]).size(), 1u);

        const std::vector<SkinBuild> builds = StumpBuilds(body.View(), state);
        ASSERT_EQ(builds.size(), 2u);
        // The skin's border after the cut is exactly the rim of the flesh disc: the stump is closed.
        const std::vector<MeshChecks::Surface> skin = Skin(builds);
        // Without an open border the count of uncovered edges would be zero for want of anything
        // to check, so this has to hold first.
        ASSERT_FALSE(MeshChecks::OpenEdges(skin).empty());
        const SkinBuild& b0 = builds[0];
        const int subs = b0.Subs();
        EXPECT_EQ(UncoveredBorder(skin, b0), 0);
        EXPECT_EQ(MeshChecks::TJunctions(skin), 0);
        EXPECT_FALSE(b0.tris[static_cast<size_t>(subs + 1)].empty()) << "no bone stub";
        EXPECT_FALSE(b0.tris[static_cast<size_t>(subs + 2)].empty()) << "no vessels";
        // Even for a neck cut, the cap belongs to the body's build alone; a second one on the head
        // would double the disc.
        EXPECT_TRUE(builds[1].tris[static_cast<size_t>(builds[1].Subs())].empty()) << "the head got a cap";
    }
}

TEST_F(SkinCutTest, TiltedNeckCutJoinsHeadAndBodyEdgesInOneLoop) {
    // Tilted so that the plane runs through the seam at mid-neck: part of the loop lies on each mesh.
    const DismemberState state = StateOf({Bone::Neck, 0.5f, eng::Normalized(eng::Vec3(0.0f, 1.0f, 0.8f))});
    ChainSegments segs;
    SkinBuild bodyBuild = CutWithSegments(body.View(), body.parts[0], state, segs);
    // The count has to be read between the two calls, because the head appends to the same neck
    // list.
    const size_t bodyCount = segs.lists[4].size();
    SkinBuild headBuild = CutWithSegments(body.View(), body.parts[1], state, segs);
    EXPECT_GT(bodyCount, 0u);
    EXPECT_GT(segs.lists[4].size(), bodyCount) << "the head mesh left no cut edge";
    const auto loops = Loops(segs.lists[4]);
    ASSERT_EQ(loops.size(), 1u);
    // The one loop runs over the seam both ways: points below it are the body's, above the head's,
    // and it closes on itself.
    int belowSeam = 0;
    int aboveSeam = 0;
    const std::vector<eng::Vec3>& loop = loops[0];
    for (size_t i = 0; i < loop.size(); ++i) {
        // The seam is at y = 1.5. Points within 1 mm of it count for neither mesh.
        belowSeam += loop[i].y < 1.499f ? 1 : 0;
        aboveSeam += loop[i].y > 1.501f ? 1 : 0;
        EXPECT_LT(eng::Length(loop[(i + 1) % loop.size()] - loop[i]), 0.02f);
    }
    EXPECT_GT(belowSeam, 5);
    EXPECT_GT(aboveSeam, 5);
    // A closed loop has one point per segment, so at most seven segments may have been welded away
    // or dropped.
    EXPECT_GT(loop.size() + 8, segs.lists[4].size()) << "only slivers may be left out";
    // Nothing of the head beyond the plane stays.
    const CutFrame f = PlaneOf(body.View(), state.neck);
    for (const auto& list : headBuild.tris)
        for (const uint32_t i : list) EXPECT_LE(eng::Dot(f.normal, headBuild.pos[i] - f.point), 1e-5f);
}

TEST_F(SkinCutTest, TwoLimbCutsKeepTheirOwnLoopsAndCaps) {
    DismemberState state;
    ASSERT_TRUE(state.ApplyCut(Bone::ForearmL, 0.5f, eng::k_Up, false));
    ASSERT_TRUE(state.ApplyCut(Bone::ThighR, 0.5f, eng::k_Up, true));  // hanging: cut just the same
    ChainSegments segs;
    CutWithSegments(body.View(), body.parts[0], state, segs);
    EXPECT_EQ(Loops(segs.lists[0]).size(), 1u);
    EXPECT_EQ(Loops(segs.lists[3]).size(), 1u);
    EXPECT_FALSE(segs.present[1]);
    const std::vector<SkinBuild> builds = StumpBuilds(body.View(), state);
    const std::vector<MeshChecks::Surface> skin = Skin(builds);
    // The border must be as long as the two loops together. If one cut damaged the other's skin,
    // or left a gap of its own, the sum would no longer match.
    EXPECT_EQ(MeshChecks::OpenEdges(skin).size(), Loops(segs.lists[0])[0].size() + Loops(segs.lists[3])[0].size());
    for (const uint32_t i : builds[0].tris[0]) {
        EXPECT_NE(builds[0].dom[i], Bone::HandL);
        EXPECT_NE(builds[0].dom[i], Bone::FootR);
    }
}

TEST_F(SkinCutTest, TriangleWhoseBonesDisagreeWithThePlaneGoesWholeToItsMajority) {
    // One triangle across a forearm's cut plane: a forearm corner and a hand corner below it, a
    // hand corner above. The distal flags (0, 1, 1) disagree with the sides (0, 0, 1).
    SkinTestBody one = body;
    // The part is made by hand and sliced on its own; the body only supplies the view, from which
    // the cut plane is placed.
    SkinPart p;
    p.name = "Body";
    const CutFrame f = PlaneOf(one.View(), LimbCut::Make(Bone::ForearmL, 0.5f, eng::k_Up, false));
    const eng::Vec3 below = f.point - f.normal * 0.01f;
    const eng::Vec3 above = f.point + f.normal * 0.01f;
    p.pos = {below, below + eng::Vec3(0.01f, 0.0f, 0.0f), above};
    p.nrm = std::vector<eng::Vec3>(3, eng::k_Forward);
    p.bw.resize(3);
    p.dom = {Bone::ForearmL, Bone::HandL, Bone::HandL};
    p.tris = {{0, 1, 2}};
    SkinBuild keep(1);
    std::vector<SkinSegment> segs;
    // Passing true keeps the distal side. Two of the three corners belong to the hand, so the
    // triangle has to arrive here whole, although two of its corners lie on the near side of the
    // plane.
    SlicePart(one.View(), p.Arrays(), LimbCut::Make(Bone::ForearmL, 0.5f, eng::k_Up, false), true, keep, segs);
    // Whole: all of its area, facing its own way, in parts that meet where the plane crosses its
    // edges. Nothing of it is cut onto the plane; the open skin it reports is what it holds on the
    // near side, which ordinary triangles beside it would not.
    const eng::Vec3 face = eng::Cross(p.pos[1] - p.pos[0], p.pos[2] - p.pos[0]);
    float area = 0.0f;
    for (size_t k = 0; k + 2 < keep.tris[0].size(); k += 3) {
        const eng::Vec3 a = keep.pos[keep.tris[0][k]];
        const eng::Vec3 n = eng::Cross(keep.pos[keep.tris[0][k + 1]] - a, keep.pos[keep.tris[0][k + 2]] - a);
        // The parts are compared with the direction of the original triangle. The area sum uses
        // lengths and would not notice a part that had been turned over.
        EXPECT_GT(eng::Dot(n, face), 0.0f) << "a part is turned over";
        area += 0.5f * eng::Length(n);
    }
    EXPECT_NEAR(area, 0.5f * eng::Length(face), 1e-9f) << "the distal majority takes the triangle whole";
    // Needed so that the checks below have something to run on; with no segments they would pass
    // without testing anything.
    EXPECT_FALSE(segs.empty());
    for (const SkinSegment& s : segs) {
        EXPECT_TRUE(s.beside) << "the plane cut into the triangle";
        EXPECT_LE(eng::Dot(f.normal, s.a - f.point), 1e-6f);
        EXPECT_LE(eng::Dot(f.normal, s.b - f.point), 1e-6f);
    }
}

TEST_F(SkinCutTest, ReplicatedBoneCodePastTheGameBonesIsNoCut) {
    DismemberState state;
    // The fields are set directly, bypassing ApplyCut, as state arriving from elsewhere would be.
    // Such a code must act as if there were no cut: vertex and triangle counts stay those of the
    // source parts, and neither stump nor severed piece is made.
    state.leftArm.boneCode = 17;
    state.leftArm.t = 125;
    state.neck.boneCode = 200;
    state.neck.t = 100;
    const std::vector<SkinBuild> builds = StumpBuilds(body.View(), state);
    ASSERT_EQ(builds.size(), 2u);
    for (size_t i = 0; i < builds.size(); ++i) {
        EXPECT_EQ(builds[i].VertexCount(), static_cast<int>(body.parts[i].pos.size()));
        EXPECT_EQ(builds[i].TriangleCount() * 3,
                  static_cast<int>(body.parts[i].tris[0].size() +
                                   (body.parts[i].tris.size() > 1 ? body.parts[i].tris[1].size() : 0)));
    }
    EXPECT_TRUE(RebuildMeshes(body.View(), state).empty()) << "the intact meshes stay";
    EXPECT_TRUE(SeveredPieceMeshes(body.View(), state.leftArm, body.RestSkin(), eng::Mat4(1.0f)).empty());
}

TEST_F(SkinCutTest, RebuildMakesStumpMeshesWithThreeCapSubmeshes) {
    // An empty result means that there is nothing to replace, which sets an uncut body apart from
    // one whose meshes were rebuilt.
    EXPECT_TRUE(RebuildMeshes(body.View(), DismemberState{}).empty());
    const DismemberState state = StateOf({Bone::UpperArmR, 0.5f, eng::k_Up});
    const auto meshes = RebuildMeshes(body.View(), state);
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0]->Name(), "BodyStump");
    EXPECT_EQ(meshes[1]->Name(), "HeadStump");
    EXPECT_EQ(meshes[0]->SubMeshCount(), body.parts[0].SubCount() + 3);
    // The head gets the three extra submeshes too, although its cap lists are empty, so both
    // meshes keep the same layout after a cut.
    EXPECT_EQ(meshes[1]->SubMeshCount(), body.parts[1].SubCount() + 3);
    EXPECT_EQ(meshes[0]->BindPoses().size(), body.bind.size());
    EXPECT_EQ(meshes[0]->GetIndexFormat(), eng::IndexFormat::UInt16);
    // The same bytes give the same meshes.
    const auto again = RebuildMeshes(body.View(), state);
    EXPECT_EQ(again[0]->Vertices(), meshes[0]->Vertices());
    EXPECT_EQ(again[0]->Normals(), meshes[0]->Normals());
    for (int s = 0; s < meshes[0]->SubMeshCount(); ++s)
        EXPECT_EQ(again[0]->GetSubMesh(s).indices, meshes[0]->GetSubMesh(s).indices);
}

TEST(SkinToMesh, LargeBuildsTakeLongIndices) {
    // The highest index is 65000, which would still fit in 16 bits, so the switch to long indices
    // has to come before the hard limit of 65536 vertices.
    SkinBuild b(1);
    for (int i = 0; i < 65001; ++i)
        b.Add(eng::Vec3(static_cast<float>(i), 0.0f, 0.0f), eng::k_Up, eng::Vec2(0.0f), Bone::Chest);
    b.tris[0] = {0, 1, 65000};
    const auto mesh = ToMesh(b, "Big", eng::Mesh());
    EXPECT_EQ(mesh->GetIndexFormat(), eng::IndexFormat::UInt32);
    EXPECT_EQ(mesh->GetSubMesh(0).indices, b.tris[0]);
}

TEST_F(SkinCutTest, CutAndCapVerticesFollowTheTwistBonesOfTheirBone) {
    const DismemberState state = StateOf({Bone::ForearmL, 0.75f, eng::k_Up});
    const std::vector<SkinBuild> builds = StumpBuilds(body.View(), state);
    const SkinBuild& b = builds[0];
    int onTwist = 0;
    for (size_t v = 0; v < b.bw.size(); ++v) {
        const eng::BoneWeight& w = b.bw[v];
        // Skin and cap vertices are both checked, since they share one build. A vertex may still
        // be partly weighted to the forearm bone; only a binding of practically full weight to it
        // fails.
        EXPECT_FALSE(w.index[0] == static_cast<int>(Bone::ForearmL) && w.weight[0] >= 0.999f)
            << "vertex " << v << " hangs on the bare forearm";
        // Indices from k_BoneCount upwards are extra bones, and GameBone maps them back to the
        // game bone they belong to. The count shows that the forearm really uses them, which the
        // check above would not prove by itself.
        onTwist += w.index[0] >= k_BoneCount && body.layout.GameBone(w.index[0]) == Bone::ForearmL ? 1 : 0;
    }
    EXPECT_GT(onTwist, 100);
}

}  // namespace
}  // namespace qm
