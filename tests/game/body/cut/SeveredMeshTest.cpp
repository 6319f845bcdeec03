/*
 * Checks the meshes made when a limb or head comes off and when a corpse is cut in two, on a body
 * generated for tests. Each test builds its own body, describes a cut, asks for the meshes and
 * reads them back by submesh: first the part's skin lists, then flesh, bone and vessels. A severed
 * piece comes out posed and without bone weights, whereas a bisected body stays skinned, so its
 * tests follow the weights to tell the halves apart. Failures are covered too: both kinds answer
 * bad input with an empty list.
 */
#include "game/body/cut/SeveredMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Mesh.h"
#include "engine/system/Log.h"
#include "game/body/cut/SkinSlice.h"
#include "support/SkinTestBody.h"

namespace qm {
namespace {

using test::SkinTestBody;

TEST(SeveredPiece, ForearmPieceHoldsTheHandInThePoseAndIsCapped) {
    const SkinTestBody body = SkinTestBody::Make();
    const LimbCut cut = LimbCut::Make(Bone::ForearmL, 0.5f, eng::k_Up, false);
    // The pose of the moment: the whole body one metre to the right; the piece's root stands at the
    // cut, so the meshes come out in its space.
    const eng::Mat4 moved = glm::translate(eng::Mat4(1.0f), eng::Vec3(1.0f, 0.0f, 0.0f));
    // Every bone gets the same matrix, so the way a vertex is weighted cannot change where it
    // lands.
    const std::vector<eng::Mat4> skin(body.bindWorld.size(), moved);
    const CutFrame f = PlaneOf(body.View(), cut);
    // The pose moves a bind point p to p + (1, 0, 0), and this matrix takes away f.point + (1, 0,
    // 0), leaving p - f.point. The checks below can therefore use bind positions relative to the
    // cut.
    const eng::Mat4 rootFromWorld = glm::inverse(glm::translate(eng::Mat4(1.0f), f.point + eng::Vec3(1.0f, 0, 0)));
    const auto meshes = SeveredPieceMeshes(body.View(), cut, skin, rootFromWorld);
    ASSERT_EQ(meshes.size(), 2u);
    ASSERT_TRUE(meshes[0]);
    // A part with nothing beyond the cut keeps its place in the list as a null mesh, so an index
    // still names the same part.
    EXPECT_FALSE(meshes[1]) << "nothing of the head lies beyond a forearm cut";
    EXPECT_EQ(meshes[0]->Name(), "BodyPiece");
    // The pose is already worked into the vertices, so the piece needs no skeleton.
    EXPECT_TRUE(meshes[0]->BoneWeights().empty());
    EXPECT_EQ(meshes[0]->SubMeshCount(), body.parts[0].SubCount() + 3);
    const eng::Vec3 hand = body.OnBone(Bone::HandL, 0.05f) - f.point;
    bool hasHand = false;
    for (int sub = 0; sub < body.parts[0].SubCount(); ++sub) {
        for (const uint32_t i : meshes[0]->GetSubMesh(sub).indices) {
            const eng::Vec3 p = meshes[0]->Vertices()[i];
            // The cut point is the origin here, so the dot product is the signed distance from the
            // cut plane, positive toward the hand.
            EXPECT_GE(eng::Dot(p, f.normal), -1e-4f) << "the piece's skin reaches back over the cut";
            hasHand = hasHand || eng::Length(p - hand) < 0.03f;
        }
    }
    EXPECT_TRUE(hasHand);
    // The face of the piece: three strands and the short stubs of both forearm bones.
    const auto& bone = meshes[0]->GetSubMesh(body.parts[0].SubCount() + 1).indices;
    // Two stubs of 98 triangles each, one for each forearm bone.
    EXPECT_EQ(bone.size() / 3, 2u * 14u * 7u);
    float reach = 0.0f;
    // Measures how far the stubs stand out of the cut face, against the normal. Starting from 0
    // leaves out vertices inside the piece. The limit comes to about 0.0064.
    for (const uint32_t i : bone) reach = std::max(reach, -eng::Dot(meshes[0]->Vertices()[i], f.normal));
    EXPECT_LT(reach, 0.0075f * 0.5f * 1.45f + 0.001f);
}

TEST(SeveredPiece, HeadPieceHasBothPartsAndMissingBonesGiveNone) {
    const SkinTestBody body = SkinTestBody::Make();
    const LimbCut cut = LimbCut::Make(Bone::Neck, 0.3f, eng::k_Up, false);
    const auto meshes = SeveredPieceMeshes(body.View(), cut, body.RestSkin(), eng::Mat4(1.0f));
    ASSERT_EQ(meshes.size(), 2u);
    // Stops the test before either mesh is used, since a part may come back null.
    ASSERT_TRUE(meshes[0] && meshes[1]);
    EXPECT_EQ(meshes[1]->Name(), "HeadPiece");
    // Without the bones' transforms there is nothing to pose the piece with.
    const std::vector<eng::Mat4> tooFew(4, eng::Mat4(1.0f));
    // Four matrices do not cover the skeleton; the whole list is then empty, rather than holding a
    // null for each part.
    EXPECT_TRUE(SeveredPieceMeshes(body.View(), cut, tooFew, eng::Mat4(1.0f)).empty());
}

TEST(BisectedCorpse, TwoCappedHalvesEachOnItsOwnSideOfTheSkeleton) {
    SkinTestBody body = SkinTestBody::Make();
    DismemberState state;
    ASSERT_TRUE(state.ApplyCut(Bone::ThighL, 0.5f, eng::k_Up, false));  // a leg lost before
    const TorsoCut cut{Bone::Chest, 0.1234f};
    // Pins the seed for this cut to a fixed number, so a change in how it is worked out shows
    // here.
    EXPECT_EQ(SeveredMesh::BisectSeed(cut), 4124);
    const BisectResult r = BuildBisected(body.View(), state, cut);
    ASSERT_TRUE(r.Ok()) << r.error;
    ASSERT_EQ(r.meshes.size(), 2u);
    const eng::Mesh& m = *r.meshes[0];
    EXPECT_EQ(m.Name(), "BodyBisected");
    // The height of the cut in the bind pose, found from the same bone and distance that the cut
    // was given.
    const float planeY = body.OnBone(Bone::Chest, 0.1234f).y;
    // Every triangle hangs wholly on one half: no skin is stretched between pelvis and chest.
    const int subs = body.parts[0].SubCount();
    for (int s = 0; s < m.SubMeshCount(); ++s) {
        const auto& t = m.GetSubMesh(s).indices;
        for (size_t k = 0; k + 2 < t.size(); k += 3) {
            int lower = 0;
            for (size_t j = 0; j < 3; ++j) {
                const eng::BoneWeight& w = m.BoneWeights()[t[k + j]];
                bool onLower = false;
                bool onUpper = false;
                for (int q = 0; q < 4; ++q) {
                    // The first slot counts whatever its weight, so each corner lands on at least
                    // one half. A later slot without weight does not pull on the vertex, and its
                    // index must not decide the side.
                    if (q > 0 && w.weight[q] <= 0.0f) continue;
                    (SeveredMesh::IsLowerBone(body.layout.GameBone(w.index[q])) ? onLower : onUpper) = true;
                }
                // A corner weighted to both halves would be dragged between them when they part,
                // so this is checked for each corner before the triangle as a whole.
                EXPECT_FALSE(onLower && onUpper);
                lower += onLower ? 1 : 0;
            }
            EXPECT_TRUE(lower == 0 || lower == 3);
            if (s < subs && lower == 3) {
                for (size_t j = 0; j < 3; ++j) {
                    const eng::Vec3 p = m.Vertices()[t[k + j]];
                    // Only lower skin near the middle of the body and above 0.95 is held to the
                    // height of the cut.
                    if (std::fabs(p.x) < 0.16f && p.y > 0.95f) {
                        EXPECT_LE(p.y, planeY + 1e-4f);
                    }
                }
            }
        }
    }
    // Both halves and the old leg stump are capped: three flesh discs with their bones.
    const auto& bone = m.GetSubMesh(subs + 1).indices;
    // 3 * 98 = 294 triangles: one stub on each half and one in the thigh stump.
    EXPECT_EQ(bone.size() / 3, 3u * 14u * 7u);
    // Arms keep their own bones on the upper half.
    bool armOnArm = false;
    for (const eng::BoneWeight& w : m.BoneWeights())
        armOnArm = armOnArm || body.layout.GameBone(w.index[0]) == Bone::ForearmR;
    EXPECT_TRUE(armOnArm);
}

TEST(BisectedCorpse, AFailedBisectionWarnsAndShowsTheWholeBody) {
    const SkinTestBody body = SkinTestBody::Make();
    // Must exist before the call, so that the warning is caught.
    eng::LogCapture log;
    // A torso cut on the neck is refused, and the empty list tells the caller to keep showing the
    // whole body.
    EXPECT_TRUE(CorpseBisectedMeshes(body.View(), DismemberState{}, TorsoCut{Bone::Neck, 0.1f}).empty());
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, eng::LogLevel::Warning);
    // rfind with start 0 gives 0 only when the line begins with this text; the reason that follows
    // is left free.
    EXPECT_EQ(lines[0].text.rfind("[Quillmarch] bisected corpse mesh failed, whole body shown: ", 0), 0u);
    // The same body with a cut on the pelvis succeeds, so the refusal above was due to the cut and
    // not to the body.
    EXPECT_EQ(CorpseBisectedMeshes(body.View(), DismemberState{}, TorsoCut{Bone::Pelvis, 0.1f}).size(), 2u);
}

}  // namespace
}  // namespace qm
