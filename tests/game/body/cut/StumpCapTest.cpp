/*
 * Checks what closes a cut: a flesh disc with loose strands, bone stubs and vessels, written to
 * three consecutive lists from the given index on. Loops come either from slicing the test body,
 * through LoopsOf, or from plain circles whose triangle counts can be worked out in advance, and
 * the tests mostly count triangles per list. The last test compares the left and right anatomy
 * tables.
 */
#include "game/body/cut/StumpCap.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/body/cut/SkinSlice.h"
#include "support/SkinTestBody.h"

namespace qm {
namespace {

using test::SkinTestBody;

constexpr int k_StrandTriangles = 5 * 4 * 2;  // five ring gaps of four sides, two triangles each
constexpr int k_BoneStubTriangles = 14 * 7;

// The loops of one cut on the test body, and the cut.
struct CutLoops {
    LimbCut cut;
    CapLoops loops;
};

// The sliced skin is thrown away and only the segments are kept. They are gathered over the parts
// before Loops runs, so that a ring crossing from one mesh to another still closes.
CutLoops LoopsOf(const SkinTestBody& body, Bone bone, float t, eng::Vec3 n) {
    CutLoops c{LimbCut::Make(bone, t, n, false), {}};
    std::vector<SkinSegment> segs;
    for (const SkinPart& p : body.parts) {
        SkinBuild b(p.SubCount());
        SlicePart(body.View(), p.Arrays(), c.cut, false, b, segs);
    }
    c.loops = Loops(segs);
    return c;
}

int ListTriangles(const SkinBuild& b, int list) {
    return static_cast<int>(b.tris[static_cast<size_t>(list)].size() / 3);
}

TEST(StumpCap, SameBytesSameCapAndStumpDiffersFromPieceFace) {
    const SkinTestBody body = SkinTestBody::Make();
    const CutLoops c = LoopsOf(body, Bone::ForearmR, 0.4f, eng::Normalized(eng::Vec3(0.2f, 1.0f, 0.1f)));
    ASSERT_EQ(c.loops.size(), 1u);
    // The build has two skin lists, so flesh goes to list 2, bone to list 3 and vessels to list 4.
    // Each call starts with an empty build, which makes the results directly comparable.
    auto cap = [&](bool facingDistal) {
        SkinBuild b(2);
        StumpCap::AddCap(body.View(), b, c.loops, c.cut, facingDistal, 2);
        return b;
    };
    const SkinBuild stump = cap(true);
    const SkinBuild again = cap(true);
    const SkinBuild face = cap(false);
    EXPECT_EQ(stump.pos, again.pos);
    EXPECT_EQ(stump.tris, again.tris);
    // Four strands on the stump against three on the piece's face, over the same disc.
    EXPECT_EQ(ListTriangles(stump, 2) - ListTriangles(face, 2), k_StrandTriangles);
    // Two forearm bones, five vessels on both; the stump's bone stubs stand out further.
    EXPECT_EQ(ListTriangles(stump, 3), 2 * k_BoneStubTriangles);
    EXPECT_EQ(ListTriangles(face, 3), 2 * k_BoneStubTriangles);
    EXPECT_EQ(ListTriangles(stump, 4), 5 * 10 * 7);
    const CutFrame f = PlaneOf(body.View(), c.cut);
    // How far the bone list stands out of the plane. The sign is -1 for the piece's face, which
    // looks against the cut normal, so that both results are positive outward distances.
    auto reach = [&](const SkinBuild& b, float sign) {
        float most = 0.0f;
        for (const uint32_t i : b.tris[3]) most = std::max(most, sign * eng::Dot(f.normal, b.pos[i] - f.point));
        return most;
    };
    EXPECT_GT(reach(stump, 1.0f), reach(face, -1.0f) * 1.5f);
    // The caps face away from the side they close.
    int up = 0;
    int down = 0;
    for (size_t k = 0; k + 2 < stump.tris[2].size(); k += 3) {
        const eng::Vec3 a = stump.pos[stump.tris[2][k]];
        const eng::Vec3 n = eng::Cross(stump.pos[stump.tris[2][k + 1]] - a, stump.pos[stump.tris[2][k + 2]] - a);
        (eng::Dot(n, f.normal) > 0.0f ? up : down) += 1;
    }
    // A clear majority is asked for rather than all triangles, because the strands share this list
    // and their sides face in various directions.
    EXPECT_GT(up, 3 * down) << "the stump's disc faces along the cut normal";
    for (const eng::BoneWeight& w : stump.bw) {
        EXPECT_EQ(w.index[0], static_cast<int>(Bone::ForearmR));
        EXPECT_EQ(w.weight[0], 1.0f);
    }
}

TEST(StumpCap, HandCutGetsDiscOneStubAndNoVessels) {
    const SkinTestBody body = SkinTestBody::Make();
    const CutLoops c = LoopsOf(body, Bone::HandL, 0.3f, eng::k_Up);
    ASSERT_EQ(c.loops.size(), 1u);
    SkinBuild b(2);
    StumpCap::AddCap(body.View(), b, c.loops, c.cut, true, 2);
    EXPECT_EQ(ListTriangles(b, 3), k_BoneStubTriangles);
    EXPECT_EQ(ListTriangles(b, 4), 0);
    // Four strands alone would make 160 triangles; anything above that must come from the disc.
    EXPECT_GT(ListTriangles(b, 2), 4 * k_StrandTriangles);
}

// The first point is not repeated at the end: a loop closes from its last point back to its first.
// A repeated point would add an edge of no length and upset the counts.
CapLoops Circle(eng::Vec3 c, float r, int n) {
    std::vector<eng::Vec3> loop;
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * eng::k_Pi * static_cast<float>(i) / static_cast<float>(n);
        loop.push_back(c + eng::Vec3(r * std::cos(a), 0.0f, r * std::sin(a)));
    }
    return {loop};
}

TEST(StumpCap, LoopsAreCappedBySizeAndPlace) {
    const SkinTestBody body = SkinTestBody::Make();
    // Five gaps of 16 quads give 160 triangles and the fan adds 16, so a disc has 176. With the
    // four strands, one disc makes 336 in the flesh list and two make 528 - 16 = 512.
    const int flesh = 16 * 11;  // one disc of a 16-point loop: 5 ring gaps and the centre fan
    struct Case {
        const char* name;
        std::vector<CapLoops> loops;
        int discs;
    };
    const auto join = [](std::initializer_list<CapLoops> parts) {
        CapLoops all;
        for (const CapLoops& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const eng::Vec3 o(0.0f, 1.0f, 0.0f);
    // Size goes by area: a radius of 0.01 against 0.05 is 4 percent and is left out, while 0.045
    // is 81 percent and is capped. In the last case 0.04 is 64 percent, so only its place inside
    // the larger loop can rule it out.
    const Case cases[] = {
        {"two apart of like size", {join({Circle(o, 0.05f, 16), Circle(o + eng::Vec3(0.3f, 0, 0), 0.045f, 16)})}, 2},
        {"a small one under five percent",
         {join({Circle(o, 0.05f, 16), Circle(o + eng::Vec3(0.3f, 0, 0), 0.01f, 16)})},
         1},
        {"one centred inside a capped one",
         {join({Circle(o, 0.05f, 16), Circle(o + eng::Vec3(0.01f, 0, 0), 0.04f, 16)})},
         1},
    };
    for (const Case& k : cases) {
        SkinBuild b(1);
        StumpCap::AddCapAt(body.View(), b, k.loops[0], o, eng::k_Up, o, eng::k_Up, Bone::Chest, Bone::Chest, true, 1,
                           99);
        // Only the first capped loop gets strands, bones and vessels.
        EXPECT_EQ(ListTriangles(b, 1) - 4 * k_StrandTriangles, k.discs * flesh) << k.name;
        EXPECT_EQ(ListTriangles(b, 2), k_BoneStubTriangles) << k.name;
        EXPECT_EQ(ListTriangles(b, 3), 6 * 10 * 7) << k.name;
    }
}

TEST(StumpCap, DegenerateLoopVerticesTakeTheCapNormal) {
    // A loop folded onto a line has no area: its triangles are flat, so every normal falls back.
    SkinBuild b(1);
    std::vector<eng::Vec3> line;
    for (int i = 0; i < 6; ++i) line.emplace_back(0.0f, 0.0f, 0.0f);
    eng::Random rng(3);
    StumpCap::FleshCap(b, 1, line, eng::Vec3(0.0f), eng::k_Up, 0.0f, Bone::Chest, rng);
    ASSERT_GT(b.VertexCount(), 0);
    // Exact equality is right here, because the fallback is the very normal passed in, not a
    // computed one.
    for (const eng::Vec3& n : b.nrm) EXPECT_EQ(n, eng::k_Up);
}

TEST(StumpAnatomy, LeftTablesMirrorTheRight) {
    const eng::Vec3 left = StumpAnatomy::MainArtery(Bone::ForearmL);
    const eng::Vec3 right = StumpAnatomy::MainArtery(Bone::ForearmR);
    EXPECT_FLOAT_EQ(right.x, 0.42f * 0.033f);
    EXPECT_FLOAT_EQ(right.z, 0.5f * 0.033f);
    EXPECT_FLOAT_EQ(left.x, -right.x);
    EXPECT_FLOAT_EQ(left.z, right.z);
    // A hand has no vessels, so a zero offset is what stands for having no main artery.
    EXPECT_EQ(StumpAnatomy::MainArtery(Bone::HandL), eng::Vec3(0.0f));
    for (const Bone b : {Bone::UpperArmL, Bone::ThighL, Bone::ShinL}) {
        const auto l = StumpAnatomy::Of(b);
        // The right-hand bone comes three places after its left counterpart in Bone, so reordering
        // that enum would make this compare the wrong pairs.
        const auto r = StumpAnatomy::Of(static_cast<Bone>(static_cast<int>(b) + 3));
        ASSERT_EQ(l.size(), r.size());
        for (size_t i = 0; i < l.size(); ++i) {
            EXPECT_EQ(l[i].part, r[i].part);
            EXPECT_FLOAT_EQ(l[i].offset.x, -r[i].offset.x);
        }
    }
}

}  // namespace
}  // namespace qm
