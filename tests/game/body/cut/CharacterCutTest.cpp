// The cuts on the two generated characters: every chain, square and tilted, closes into capped
// stumps; a tilted neck cut joins the head's and the body's edges; a bisected corpse has two capped
// halves; a deep slash opens the skin.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <span>

#include "engine/render/Mesh.h"
#include "game/body/cut/SeveredMesh.h"
#include "game/body/cut/SkinSlice.h"
#include "game/body/cut/StumpCap.h"
#include "game/core/BodyTables.h"
#include "support/CharacterBody.h"
#include "support/MeshChecks.h"

namespace qm {
namespace {

using test::CharacterBody;
using test::MeshChecks;

// Both characters are built once, on the first call whichever type it asks for, and then shared by
// the tests, since making them again for each cut would only repeat the work. Callers get a const
// reference, so a test that needs to change a body takes a copy, as the slash test does. A type
// other than Female gives the male.
const CharacterBody& Character(BodyType type) {
    static const CharacterBody male = CharacterBody::Make(BodyType::Male);
    static const CharacterBody female = CharacterBody::Make(BodyType::Female);
    return type == BodyType::Female ? female : male;
}

// Takes only the first Subs() triangle lists of each build. The lists after them hold the flesh,
// bone and vessels of the cap, and counting those as skin would hide the very edges the cap has to
// cover. The triangles are passed on as a view into the builds, so keep the builds alive while the
// surfaces are in use.
std::vector<MeshChecks::Surface> SkinOf(const std::vector<SkinBuild>& builds) {
    std::vector<MeshChecks::Surface> s;
    for (const SkinBuild& b : builds) s.push_back({b.pos, std::span(b.tris).first(static_cast<size_t>(b.Subs()))});
    return s;
}

// Open skin edges that no flesh cap edge covers to within the loops' weld distance.
int UncoveredBorder(const std::vector<MeshChecks::Surface>& skin, const SkinBuild& capped) {
    // The flesh is the first list after the skin's, at index Subs(). Only this one build is
    // searched, so pass the build that received the cap, which is the first one.
    const auto& flesh = capped.tris[static_cast<size_t>(capped.Subs())];
    std::vector<std::pair<eng::Vec3, eng::Vec3>> edges;
    // All three sides of each flesh triangle are gathered, inner ones as well as the rim, so a
    // skin edge counts as covered when it lies along any of them.
    for (size_t k = 0; k + 2 < flesh.size(); k += 3)
        for (size_t e = 0; e < 3; ++e) edges.emplace_back(capped.pos[flesh[k + e]], capped.pos[flesh[k + (e + 1) % 3]]);
    // Distance from a point to the nearest flesh edge. Clamping t keeps the foot of the
    // perpendicular between the edge's ends, and the small floor under the divisor keeps an edge
    // of zero length from dividing by zero. With no flesh at all the result stays 1e9, so a
    // missing cap leaves every open skin edge uncovered.
    auto dist = [&](eng::Vec3 p) {
        float best = 1e9f;
        for (const auto& [a, b] : edges) {
            const eng::Vec3 d = b - a;
            const float t = std::clamp(eng::Dot(p - a, d) / std::max(eng::LengthSquared(d), 1e-20f), 0.0f, 1.0f);
            best = std::min(best, eng::Length(a + d * t - p));
        }
        return best;
    };
    int uncovered = 0;
    for (const auto& e : MeshChecks::OpenEdges(skin)) {
        const eng::Vec3 a = MeshChecks::FromKey(e.first);
        const eng::Vec3 b = MeshChecks::FromKey(e.second);
        // The midpoint is tested as well as the ends, because an edge can touch the cap at both
        // ends and still run across a gap, for example where it cuts a corner of the cap's rim.
        if (dist(a) > 3e-4f || dist(b) > 3e-4f || dist((a + b) * 0.5f) > 3e-4f) ++uncovered;
    }
    return uncovered;
}

// Carries no state of its own; the parameter says which character a test runs on.
class CharacterCutTest : public ::testing::TestWithParam<BodyType> {};

// The baseline for the cut tests: with no open edge before a cut, an edge found open afterwards
// was made by the cut. The parts go into one list because the surface has to close as a whole,
// with the head's edges met by the body's.
TEST_P(CharacterCutTest, IntactCharacterIsOneClosedSurface) {
    const CharacterBody& c = Character(GetParam());
    std::vector<MeshChecks::Surface> all;
    for (const SkinPart& p : c.parts) all.push_back({p.pos, p.tris});
    EXPECT_EQ(MeshChecks::OpenEdges(all).size(), 0u);
}

TEST_P(CharacterCutTest, EveryChainSquareAndTiltedGivesCappedStumps) {
    const CharacterBody& c = Character(GetParam());
    // The bones that run along their own +y, at places along them that lie on the skin: the hand
    // and foot frames point elsewhere, so a cut along their +y meets no skin.
    struct Place {
        // A bone to cut, the two fractions of its length to cut at, and the leaning normal used
        // beside the square one. The default leans about 23 degrees from the bone's +y, the neck's
        // own about 24.
        Bone bone;
        float t[2];
        eng::Vec3 tilt = eng::Normalized(eng::Vec3(0.35f, 1.0f, 0.25f));
    };
    // Ten bones, two places and two normals make 40 cuts for each character.
    const Place places[] = {
        {Bone::UpperArmL, {0.3f, 0.65f}},
        {Bone::ForearmL, {0.3f, 0.65f}},
        {Bone::UpperArmR, {0.3f, 0.65f}},
        {Bone::ForearmR, {0.3f, 0.65f}},
        {Bone::ThighL, {0.3f, 0.65f}},
        {Bone::ShinL, {0.3f, 0.65f}},
        {Bone::ThighR, {0.3f, 0.65f}},
        {Bone::ShinR, {0.3f, 0.65f}},
        {Bone::Neck, {0.5f, 0.65f}, eng::Normalized(eng::Vec3(0.0f, 1.0f, 0.45f))},
        {Bone::Head, {0.2f, 0.3f}},
    };
    for (const Place& place : places) {
        const Bone bone = place.bone;
        {
            for (const float t : place.t) {
                // The normal is given in the bone's own frame, so k_Up is the square cut.
                for (const eng::Vec3& n : {eng::k_Up, place.tilt}) {
                    SCOPED_TRACE(testing::Message()
                                 << "bone " << static_cast<int>(bone) << " t " << t << " tilted " << (n != eng::k_Up));
                    // A fresh state for each cut, so that every stump is judged alone and earlier
                    // cuts do not pile up.
                    DismemberState state;
                    ASSERT_TRUE(state.ApplyCut(bone, t, n, false));
                    const std::vector<SkinBuild> builds = StumpBuilds(c.View(), state);
                    const SkinBuild& b0 = builds[0];
                    const int subs = b0.Subs();
                    // The open edges are looked for in the skin of all builds together, while the
                    // cap that must cover them lies in the first build alone.
                    EXPECT_EQ(UncoveredBorder(SkinOf(builds), b0), 0) << "the stump is not closed";
                    EXPECT_FALSE(b0.tris[static_cast<size_t>(subs + 1)].empty()) << "no bone";
                    // Among the bones in the table only the head is expected to show no vessels.
                    // The comparison below works both ways: a neck stump without vessels fails,
                    // and so does a head stump that has them.
                    const bool vessels = bone != Bone::HandL && bone != Bone::HandR && bone != Bone::FootL &&
                                         bone != Bone::FootR && bone != Bone::Head;
                    EXPECT_EQ(b0.tris[static_cast<size_t>(subs + 2)].empty(), !vessels);
                    // Nothing of the bones beyond the cut stays.
                    for (const SkinBuild& b : builds)
                        for (size_t s = 0; s < static_cast<size_t>(b.Subs()); ++s)
                            for (const uint32_t i : b.tris[s]) ASSERT_FALSE(IsDistalBone(b.dom[i], bone));
                }
            }
        }
    }
}

// Builds twice from one unchanged state and compares exactly, with no tolerance, so a result that
// depended on anything but the body and the state, such as the order of a container keyed by
// address, could show up here.
TEST_P(CharacterCutTest, SameBytesGiveTheSameMeshes) {
    const CharacterBody& c = Character(GetParam());
    DismemberState state;
    ASSERT_TRUE(state.ApplyCut(Bone::ForearmR, 0.4f, eng::Normalized(eng::Vec3(0.2f, 1.0f, -0.3f)), false));
    ASSERT_TRUE(state.ApplyCut(Bone::ShinL, 0.5f, eng::k_Up, true));
    const auto a = RebuildMeshes(c.View(), state);
    const auto b = RebuildMeshes(c.View(), state);
    // Must hold before the loop, which uses the first result's size to index both.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->Vertices(), b[i]->Vertices());
        EXPECT_EQ(a[i]->UVs(), b[i]->UVs());
        for (int s = 0; s < a[i]->SubMeshCount(); ++s)
            EXPECT_EQ(a[i]->GetSubMesh(s).indices, b[i]->GetSubMesh(s).indices);
    }
}

TEST_P(CharacterCutTest, TiltedNeckCutJoinsHeadAndBodyInOneLoop) {
    const CharacterBody& c = Character(GetParam());
    // Both parts are indexed below, the body first and the head second.
    ASSERT_EQ(c.parts.size(), 2u);
    DismemberState state;
    ASSERT_TRUE(state.ApplyCut(Bone::Neck, 0.5f, eng::Normalized(eng::Vec3(0.0f, 1.0f, 0.7f)), false));
    ChainSegments segs;
    // The segments gather in segs across both calls, so the size noted after the body's call tells
    // its share from the head's. The returned builds are not needed here.
    CutWithSegments(c.View(), c.parts[0], state, segs);
    const size_t fromBody = segs.lists[4].size();
    CutWithSegments(c.View(), c.parts[1], state, segs);
    EXPECT_GT(fromBody, 0u);
    EXPECT_GT(segs.lists[4].size(), fromBody) << "the head left no cut edge";
    // One loop is the proof that the two parts' cut edges meet end to end; two loops would mean
    // that head and body were each closed on their own.
    EXPECT_EQ(Loops(segs.lists[4]).size(), 1u);
    const std::vector<SkinBuild> builds = StumpBuilds(c.View(), state);
    EXPECT_EQ(UncoveredBorder(SkinOf(builds), builds[0]), 0);
}

// Cut ends that are not met by an even number of cut edges: a loop that does not close.
int OpenCutEnds(std::span<const SkinSegment> segments) {
    // Points are compared by key, not by raw floats, so ends that differ only by rounding count as
    // one point.
    std::map<MeshChecks::Point, int> ends;
    for (const SkinSegment& s : segments) {
        const MeshChecks::Point a = MeshChecks::Key(s.a);
        const MeshChecks::Point b = MeshChecks::Key(s.b);
        // Both ends fall on the same key, so the segment has no length at this precision and joins
        // nothing.
        if (a == b) continue;
        ++ends[a];
        ++ends[b];
    }
    int open = 0;
    // Three segments in a closed triangle give each corner a count of 2, so nothing is open; take
    // one away and two corners drop to 1, which gives 2.
    for (const auto& [point, count] : ends) open += count % 2;
    return open;
}

// Low on the neck the chest's skin reaches above the joint, and a tilted plane meets it on one side
// only: wherever the plane runs, the skin left open beside it must join the cut into one closed loop
// under the cap, head and body together.
TEST_P(CharacterCutTest, EveryNeckCutClosesIntoOneCappedLoop) {
    const CharacterBody& c = Character(GetParam());
    ASSERT_EQ(c.parts.size(), 2u);
    struct NeckCut {
        float t;
        float tilt;   // degrees the plane leans from square to the neck
        float about;  // degrees about the neck of the way it leans, from forward (+z) toward +x
    };
    const NeckCut cuts[] = {
        {0.08f, 0.0f, 0.0f},    {0.2f, 0.0f, 0.0f},     {0.35f, 0.0f, 0.0f},  {0.8f, 0.0f, 0.0f},
        {0.2f, 30.0f, 0.0f},    {0.2f, 30.0f, 180.0f},  {0.2f, 35.0f, 90.0f}, {0.2f, 35.0f, 270.0f},
        {0.35f, 25.0f, 45.0f},  {0.35f, 25.0f, 135.0f}, {0.5f, 40.0f, 90.0f}, {0.5f, 40.0f, 225.0f},
        {0.65f, 35.0f, 315.0f}, {0.1f, 20.0f, 60.0f},   {0.45f, 45.0f, 0.0f}, {0.6f, 30.0f, 200.0f},
    };
    const size_t neck = static_cast<size_t>(LimbChain::Neck);
    for (const NeckCut& k : cuts) {
        SCOPED_TRACE(testing::Message() << "t " << k.t << " tilt " << k.tilt << " about " << k.about);
        const float tilt = glm::radians(k.tilt);
        const float about = glm::radians(k.about);
        // A unit normal from the two angles. No tilt gives (0, 1, 0) whatever the direction; 30
        // degrees about 180 gives (0, 0.87, -0.5), leaning backward; 35 degrees about 90 gives
        // (0.57, 0.82, 0), leaning toward +x.
        const eng::Vec3 n(std::sin(tilt) * std::sin(about), std::cos(tilt), std::sin(tilt) * std::cos(about));
        DismemberState state;
        ASSERT_TRUE(state.ApplyCut(Bone::Neck, k.t, n, false));
        ChainSegments segs;
        // Both parts must add their segments before the loops are judged, since a neck loop may be
        // made of edges from each.
        for (const SkinPart& p : c.parts) CutWithSegments(c.View(), p, state, segs);
        EXPECT_EQ(OpenCutEnds(segs.lists[neck]), 0) << "the cut's edges do not close";
        EXPECT_EQ(Loops(segs.lists[neck]).size(), 1u) << "head and body are not one loop";
        const std::vector<SkinBuild> builds = StumpBuilds(c.View(), state);
        const SkinBuild& b0 = builds[0];
        const auto subs = static_cast<size_t>(b0.Subs());
        EXPECT_EQ(UncoveredBorder(SkinOf(builds), b0), 0) << "open skin is left beside the cap";
        EXPECT_FALSE(b0.tris[subs].empty()) << "no cap";
        EXPECT_FALSE(b0.tris[subs + 1].empty()) << "no bone";
        EXPECT_FALSE(b0.tris[subs + 2].empty()) << "no vessels";
        // The same state built again must give equal positions and indices, here for each of the
        // neck planes.
        const std::vector<SkinBuild> again = StumpBuilds(c.View(), state);
        for (size_t i = 0; i < builds.size(); ++i) {
            EXPECT_EQ(builds[i].pos, again[i].pos);
            EXPECT_EQ(builds[i].tris, again[i].tris);
        }
        // The head that comes off is closed the same way, from the other side.
        std::vector<SkinSegment> pieceSegs;
        std::vector<SkinBuild> piece;
        for (const SkinPart& p : c.parts) {
            // The build has to be in the list before SlicePart fills it through piece.back(),
            // while pieceSegs keeps growing over both parts.
            piece.emplace_back(p.SubCount());
            SlicePart(c.View(), p.Arrays(), state.neck, true, piece.back(), pieceSegs);
        }
        const auto pieceLoops = Loops(pieceSegs);
        EXPECT_EQ(pieceLoops.size(), 1u) << "the piece's edges are not one loop";
        // The cap comes after both parts are sliced, because its outline needs the edges of each.
        // It goes into the first build, where UncoveredBorder then looks for the flesh.
        StumpCap::AddCap(c.View(), piece[0], pieceLoops, state.neck, false, c.parts[0].SubCount());
        EXPECT_EQ(UncoveredBorder(SkinOf(piece), piece[0]), 0) << "open skin is left beside the piece's cap";
    }
}

TEST_P(CharacterCutTest, BisectedCorpseHasTwoCappedHalvesWithNoSkinBetween) {
    const CharacterBody& c = Character(GetParam());
    for (const TorsoCut& cut : {TorsoCut{Bone::Chest, 0.06f}, TorsoCut{Bone::Pelvis, 0.12f}}) {
        // No limb is lost beforehand, so the only stumps in the result are the two faces of this
        // cut.
        const BisectResult r = BuildBisected(c.View(), DismemberState{}, cut);
        ASSERT_TRUE(r.Ok()) << r.error;
        const eng::Mesh& m = *r.meshes[0];
        const int subs = c.parts[0].SubCount();
        // Each stub is 14 * 7 = 98 triangles, so the two halves together hold 196.
        EXPECT_EQ(m.GetSubMesh(subs + 1).indices.size() / 3, 2u * 14u * 7u) << "one trunk bone stub per half";
        for (int s = 0; s < m.SubMeshCount(); ++s) {
            const auto& t = m.GetSubMesh(s).indices;
            for (size_t k = 0; k + 2 < t.size(); k += 3) {
                // Counts the corners whose first bone belongs to the lower half. 0 or 3 keeps the
                // triangle on one side; 1 or 2 would stretch it between the halves as soon as they
                // move apart. The cap lists are checked along with the skin.
                int lower = 0;
                for (size_t j = 0; j < 3; ++j)
                    lower += SeveredMesh::IsLowerBone(c.layout.GameBone(m.BoneWeights()[t[k + j]].index[0])) ? 1 : 0;
                ASSERT_TRUE(lower == 0 || lower == 3) << "a triangle spans the halves";
            }
        }
    }
}

TEST_P(CharacterCutTest, DeepSlashOpensTheChest) {
    // A copy, because the hole is added to the body itself and the shared character must stay
    // whole for the other tests.
    CharacterBody c = Character(GetParam());
    // The point is set well forward of the chest bone; MakeSkinHole brings it to the nearest skin,
    // which the check on the normal confirms.
    const eng::Vec3 front = c.OnBone(Bone::Chest, 0.08f, eng::Vec3(0.0f, 0.0f, 0.2f));
    const auto hole = MakeSkinHole(c.View(), front, eng::k_Right, 0.14f, 0.04f);
    ASSERT_TRUE(hole.has_value());
    EXPECT_GT(hole->normal.z, 0.5f) << "the nearest skin faces forward";
    c.holes.push_back(*hole);
    // The view is taken after the hole is added, so that the build sees it.
    const std::vector<SkinBuild> builds = CurrentBuilds(c.View(), DismemberState{});
    const SkinBuild& b = builds[0];
    int skinOver = 0;
    for (size_t s = 0; s < static_cast<size_t>(b.Subs()); ++s) {
        for (size_t k = 0; k + 2 < b.tris[s].size(); k += 3) {
            const eng::Vec3 g = (b.pos[b.tris[s][k]] + b.pos[b.tris[s][k + 1]] + b.pos[b.tris[s][k + 2]]) / 3.0f;
            // A skin triangle counts as lying over the hole when its centre is within 0.02 of the
            // hole's centre; none may remain.
            skinOver += eng::Length(g - hole->center) < 0.02f ? 1 : 0;
        }
    }
    EXPECT_EQ(skinOver, 0);
    // No limb is cut here, so flesh in this list comes from the opening.
    EXPECT_FALSE(b.tris[static_cast<size_t>(b.Subs())].empty());
}

// Runs the seven tests once for each character, 14 cases in all; in the test names the suffix 0 is
// the male and 1 the female.
INSTANTIATE_TEST_SUITE_P(Characters, CharacterCutTest, ::testing::Values(BodyType::Male, BodyType::Female));

}  // namespace
}  // namespace qm
